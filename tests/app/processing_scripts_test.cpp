// The task-script lines the processing drivers write, for both settings columns.
#include "app/core/processing_scripts.h"

#include <gtest/gtest.h>

#include "framework/engine_fixture.h"

namespace {

TEST(ProcessingScripts, DefaultLinesOfEverySet) {
  const ProcessingSetup defaults = DefaultProcessingSetup();
  for (u64 set : {0u, 1u}) {
    for (u32 column : {0u, 1u}) {
      EXPECT_EQ(FidProcessingLines(defaults, column, set), engine_test::DefaultFidScript(set));
      EXPECT_EQ(VizaLine(defaults, column, set), engine_test::DefaultVizaLine(set));
    }
  }
  EXPECT_EQ(QArrayLine(3, 0, 0, -1), "#QARRAY, 3, 2048, 1z0, , 0, -1\r\n");
  EXPECT_EQ(QArrayLine(2, 1, 341, 682), "#QARRAY, 2, 2048, 1z1, , 341, 682\r\n");
}

// Doubling a size that is not a power of two would never give one: such a size is doubled up
// to the next power of two. Powers of two and set sizes keep their lines.
TEST(ProcessingScripts, DoublingFillsUpToAPowerOfTwo) {
  ProcessingSetup s = DefaultProcessingSetup();
  const struct {
    u32 zeroFillPar;
    u64 points;
    const char* line;
  } cases[] = {
      {0, 500, "#ZEROFILL, 1, 0, 0z0, , 0, 1024\r\n"},  {0, 513, "#ZEROFILL, 1, 0, 0z0, , 0, 2048\r\n"},
      {0, 3, "#ZEROFILL, 1, 0, 0z0, , 0, 8\r\n"},       {0, 512, "#ZEROFILL, 1, 0, 0z0, , 1, 0\r\n"},
      {0, 0, "#ZEROFILL, 1, 0, 0z0, , 1, 0\r\n"},       {12, 500, "#ZEROFILL, 1, 0, 0z0, , 0, 4096\r\n"},
  };
  for (const auto& c : cases) {
    s.ZeroFillPar.value[0] = c.zeroFillPar;
    const std::string lines = FidProcessingLines(s, 0, 0, c.points);
    EXPECT_NE(lines.find(c.line), std::string::npos) << c.points << "\n" << lines;
  }
}

// Column 1 changed everywhere it can be: column 0 keeps writing the default lines.
TEST(ProcessingScripts, EachColumnWritesItsOwnSettings) {
  ProcessingSetup s = DefaultProcessingSetup();
  s.DoNorm.value[1] = 0;
  s.DoGroupDelay.value[1] = 0;
  s.DoApodStanning.value[1] = 0;
  s.DoApodExp.value[1] = 1;
  s.ApoExpPar.value[1] = 0.5;
  s.ApoGaussPar.value[1] = 3.25;
  s.DoApodSinc.value[1] = 1;
  s.ApoSincPar.value[1] = 12345678.0;
  s.ZeroFillPar.value[1] = 14;
  s.PhaseMode.value[1] = 1;
  s.BslnMode.value[1] = 1;
  s.BslnNCoeff.value[1] = 7;
  EXPECT_EQ(FidProcessingLines(s, 0, 0), engine_test::DefaultFidScript(0));
  EXPECT_EQ(FidProcessingLines(s, 1, 1),
            "#APODIZE, 5, 0, 0z1, , 0,-1, 3.25, 0.5\r\n"
            "#APODIZE, 6, 0, 0z1, , 0,-1, 1.23457e+07\r\n"
            "#ZEROFILL, 1, 0, 0z1, , 0, 16384\r\n"
            "#FOURIER, 1, 0, 0z1\r\n"
            "#PHASING, 2, 3, 1z1\r\n"
            "#BASELINE, 2, 0, 1z1, , 7, 1, 1\r\n");
  // Magnitude or power spectra tell the transform so.
  EXPECT_EQ(VizaLine(s, 1, 1), "#VIZA, 1, 0, 1z1, , 128, 2, 1e-08, 2.5e-05, 1, 1\r\n");
  EXPECT_EQ(VizaLine(s, 0, 1), "#VIZA, 1, 0, 1z1, , 128, 2, 1e-08, 2.5e-05, 1, 0\r\n");
}

// The last item of the VIZA line is 1 for the phase modes whose real part is no longer a
// phased spectrum ("Magnitude" and "Power"), 0 for "Auto".
TEST(ProcessingScripts, TheVizaLineFlagsMagnitudeAndPowerSpectra) {
  const struct {
    u32 phaseMode;
    const char* flag;
  } cases[] = {{0, "0"}, {1, "1"}, {2, "1"}};
  for (const auto& c : cases) {
    ProcessingSetup s = DefaultProcessingSetup();
    s.PhaseMode.value[0] = c.phaseMode;
    EXPECT_EQ(VizaLine(s, 0, 0), std::string("#VIZA, 1, 0, 1z0, , 128, 2, 1e-08, 2.5e-05, 1, ") + c.flag + "\r\n")
        << c.phaseMode;
  }
}

TEST(ProcessingScripts, WindowChoicesAndModesOutsideTheirRange) {
  struct Case {
    u8 exp, gauss;
    u32 phaseMode, baselineMode;
    const char* apodize;  // the lines after the Stanning window
    const char* phasing;
    const char* baseline;
  } cases[] = {
      {1, 0, 2, 0, "#APODIZE, 1, 0, 0z0, , 0,-1, 1\r\n", "#PHASING, 3, 3, 1z0\r\n", "#BASELINE, 1, 3, 1z0\r\n"},
      {0, 0, 3, 2, "", "#PHASING, 1, 3, 1z0\r\n", ""},
      {0, 1, 7, 9, "#APODIZE, 4, 0, 0z0, , 0,-1, 2\r\n", "#PHASING, 1, 3, 1z0\r\n", ""},
  };
  for (const auto& c : cases) {
    ProcessingSetup s = DefaultProcessingSetup();
    s.DoNorm.value[0] = s.DoGroupDelay.value[0] = s.DoZeroFill.value[0] = s.DoFFT.value[0] = 0;
    s.DoApodExp.value[0] = c.exp;
    s.DoApodGauss.value[0] = c.gauss;
    s.PhaseMode.value[0] = c.phaseMode;
    s.BslnMode.value[0] = c.baselineMode;
    EXPECT_EQ(FidProcessingLines(s, 0, 0),
              std::string("#APODIZE, 2, 9, 1z0, , 0,-1, 4\r\n") + c.apodize + c.phasing + c.baseline);
  }
  ProcessingSetup off = DefaultProcessingSetup();
  off.DoNorm.value[0] = off.DoGroupDelay.value[0] = off.DoApod.value[0] = off.DoZeroFill.value[0] = 0;
  off.DoFFT.value[0] = off.DoPhasing.value[0] = off.DoBaseline.value[0] = 0;
  EXPECT_EQ(FidProcessingLines(off, 0, 0), "");
}

}  // namespace
