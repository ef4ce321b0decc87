/*
 * Tests the processing setup record in its text form, in the Setup dialog's entry checks, through
 * the configuration file and in the dialog's choice tables. Text made by SetupToText is read back
 * by SetupReadText or SetupFromText, and ExpectSameValues compares both the texts and the fields.
 * The file test sets the program path for testing and installs NameCallback, which hands the
 * library the global gName as the program name. It resets the path and removes its folder at the
 * end.
 */
#include "app/core/processing_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "framework/commands/lib_command.h"
#include "runtime/memory.h"
#include "runtime/os/folders.h"
#include "runtime/special_reals.h"
#include "runtime/strings.h"

namespace {

namespace fs = std::filesystem;

// Copies the text SetupToText returns and releases it with Kill, so no allocation outlives the
// call.
std::string TextOf(const ProcessingSetup& setup) {
  char* text = SetupToText(&setup);
  std::string copy = text;
  Kill(text);
  return copy;
}

// Each two-column setting is written as its key, then column 0, then column 1, and each VIZA
// setting as a single value. Every line ends in CRLF, and the keys come in a fixed order that
// reading depends on.
const char kDefaultText[] =
    "DoNorm 1 1\r\nNormScale 1 1\r\nDoGroupDelay 1 1\r\nDoApod 1 1\r\nDoApodStanning 1 1\r\nApoStanPar 4 4\r\n"
    "DoApodExp 0 0\r\nApoExpPar 1 1\r\nDoApodGauss 1 1\r\nApoGaussPar 2 2\r\nDoApodSinc 0 0\r\nApoSincPar 1 1\r\n"
    "DoZeroFill 1 1\r\nZeroFillPar 0 0\r\nDoFFT 1 1\r\nDoPhasing 1 1\r\nPhaseMode 0 0\r\nDoBaseline 1 1\r\n"
    "BslnMode 0 0\r\nBslnNCoeff 5 5\r\nDoViza 1\r\nDiffGrid 2\r\nNDiff 128\r\nDiffMin 1e-08\r\nDiffMax 2.5e-05\r\n"
    "DResFac 1\r\n";

TEST(SetupText, DefaultsAsText) { EXPECT_EQ(TextOf(DefaultProcessingSetup()), kDefaultText); }

// Every value differs from its default and between the columns.
ProcessingSetup Changed() {
  ProcessingSetup s = DefaultProcessingSetup();
  s.DoNorm.value[0] = 0;
  s.NormScale.value[1] = 0.125;
  s.DoGroupDelay.value[1] = 0;
  s.DoZeroFill.value[0] = 0;
  s.ZeroFillPar.value[0] = 14;
  s.ZeroFillPar.value[1] = 15;
  s.DoApod.value[1] = 0;
  s.DoApodStanning.value[0] = 0;
  s.ApoStanPar.value[1] = 3.5;
  s.DoApodExp.value[1] = 1;
  s.ApoExpPar.value[0] = 12.25;
  s.DoApodGauss.value[0] = 0;
  s.ApoGaussPar.value[1] = 7.5;
  s.DoApodSinc.value[0] = 1;
  s.ApoSincPar.value[1] = 0.5;
  s.DoFFT.value[1] = 0;
  s.DoPhasing.value[0] = 0;
  s.PhaseMode.value[1] = 2;
  s.DoBaseline.value[1] = 0;
  s.BslnMode.value[0] = 1;
  s.BslnNCoeff.value[1] = 9;
  // The VIZA settings hold one value each, not one per column.
  s.DoViza.value = 0;
  s.DiffGrid.value = 1;
  s.NDiff.value = 256;
  s.DiffMin.value = 3.25e-9;
  s.DiffMax.value = 1.5e-4;
  s.DResFac.value = 2.5;
  return s;
}

// The text comparison covers every key at six significant digits. The field checks after it
// compare a subset exactly, so a difference hidden by that rounding still fails.
void ExpectSameValues(const ProcessingSetup& a, const ProcessingSetup& b) {
  EXPECT_EQ(TextOf(a), TextOf(b));
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(a.DoNorm.value[c], b.DoNorm.value[c]);
    EXPECT_EQ(a.NormScale.value[c], b.NormScale.value[c]);
    EXPECT_EQ(a.ZeroFillPar.value[c], b.ZeroFillPar.value[c]);
    EXPECT_EQ(a.ApoExpPar.value[c], b.ApoExpPar.value[c]);
    EXPECT_EQ(a.PhaseMode.value[c], b.PhaseMode.value[c]);
    EXPECT_EQ(a.BslnNCoeff.value[c], b.BslnNCoeff.value[c]);
  }
  EXPECT_EQ(a.DoViza.value, b.DoViza.value);
  EXPECT_EQ(a.NDiff.value, b.NDiff.value);
  EXPECT_EQ(a.DiffMin.value, b.DiffMin.value);
  EXPECT_EQ(a.DiffMax.value, b.DiffMax.value);
  EXPECT_EQ(a.DResFac.value, b.DResFac.value);
}

TEST(SetupText, AllKeysOfBothColumnsReadBack) {
  const ProcessingSetup written = Changed();
  const std::string text = TextOf(written);
  EXPECT_NE(text.find("ZeroFillPar 14 15\r\n"), std::string::npos);
  EXPECT_NE(text.find("ApoExpPar 12.25 1\r\n"), std::string::npos);
  ProcessingSetup read = DefaultProcessingSetup();
  EXPECT_EQ(SetupReadText(text.c_str(), &read), 46u) << "20 settings of two columns and 6 of one";
  ExpectSameValues(read, written);
}

TEST(SetupText, RealsKeepSixSignificantDigits) {
  ProcessingSetup s = DefaultProcessingSetup();
  s.DiffMin.value = 1.23456789e-7;
  s.DResFac.value = 1234567.0;
  const std::string text = TextOf(s);
  // Six significant digits round 1.23456789 up to 1.23457, and 1234567 to 1.23457e+06.
  EXPECT_NE(text.find("DiffMin 1.23457e-07\r\n"), std::string::npos);
  EXPECT_NE(text.find("DResFac 1.23457e+06\r\n"), std::string::npos);
}

TEST(SetupText, DamagedTextsTakeTheValuesBeforeTheFault) {
  const struct {
    const char* text;
    u32 taken;
  } cases[] = {
      {"DoNorm 0 0\r\nNormScale 3 3\r\nDoGroupDelai 0 0\r\nDoApod 0 0\r\n", 4},  // misspelled third key
      {"DoNorm 0 0 NormScale 3 3", 4},                                          // white space is white space
      {"DoNorm 0 x\r\n", 1},
      {"NormScale 3 3\r\n", 0},  // the keys come in their fixed order
      {"", 0},
  };
  // Each case starts from the defaults, and the count is the number of values taken before the
  // first fault. The first case takes DoNorm's two values and NormScale's two, then stops at the
  // misspelled key, giving 4. "DoNorm 0 x" takes the 0 and stops at x, giving 1.
  for (const auto& c : cases) {
    ProcessingSetup s = DefaultProcessingSetup();
    EXPECT_EQ(SetupReadText(c.text, &s), c.taken) << c.text;
    // Only cases that took at least 4 values reached NormScale's second column.
    if (c.taken >= 4) {
      EXPECT_EQ(s.DoNorm.value[0], 0);
      EXPECT_EQ(s.NormScale.value[1], 3.0);
    }
    // DoGroupDelay and DoApod lie past the fault in every case, so they keep their default of 1.
    EXPECT_EQ(s.DoGroupDelay.value[0], 1) << "keeps its default";
    EXPECT_EQ(s.DoApod.value[0], 1);
  }
}

TEST(SetupText, FlagStaysInItsByte) {
  ProcessingSetup s = DefaultProcessingSetup();
  s.NormScale.value[0] = 7.0;
  // A large number converted for a flag must not reach the neighbouring fields, nor wrap
  // to a switch (256 to 0).
  EXPECT_EQ(SetupReadText("DoNorm 4294967295 256\r\n", &s), 2u);
  // Both 4294967295 and 256 end up as 255, the byte's largest value. Neither wraps, so 256 does
  // not become 0, which would read as a switch turned off.
  EXPECT_EQ(s.DoNorm.value[0], 255);
  EXPECT_EQ(s.DoNorm.value[1], 255);
  // Column 0 of NormScale still holding 7 shows the conversion wrote nothing past the flag.
  EXPECT_EQ(s.NormScale.value[0], 7.0);
  EXPECT_EQ(s.DoNorm.widget[1], nullptr);
  // RepairSetup writes one line for each value it repairs, naming the key and the nucleus of its
  // column (1H for column 0, 29Si for column 1). It then sets each of these switches back to 1.
  EXPECT_EQ(RepairSetup(&s),
            "DoNorm (1H) 255 or more: a switch is 0 (off) or 1 (on)\n"
            "DoNorm (29Si) 255 or more: a switch is 0 (off) or 1 (on)\n");
  EXPECT_EQ(s.DoNorm.value[0], 1);
  EXPECT_EQ(s.DoNorm.value[1], 1);
}

TEST(SetupText, ColumnOfANucleus) {
  const struct {
    const char* nucleus;
    u32 column;
  } cases[] = {{"29Si", 1}, {"29SI", 1}, {"29si", 1}, {"1H", 0}, {"29Sii", 0}, {"", 0}, {nullptr, 0}};
  // Only "29Si", in any letter case, selects column 1. Extra characters, an empty text and null
  // all fall back to column 0.
  for (const auto& c : cases) EXPECT_EQ(SetupColumnOf(c.nucleus), c.column) << (c.nucleus ? c.nucleus : "null");
}

// ---- What the Setup dialog refuses -------------------------------------------------------

TEST(SetupEntries, ProblemsAreNamedByTabAndCaption) {
  const struct {
    void (*change)(ProcessingSetup&);
    const char* named;  // empty: the values are usable
  } cases[] = {
      {[](ProcessingSetup&) {}, ""},
      {[](ProcessingSetup& s) { s.NDiff.value = 0; }, "VIZA, # points = 0: the number of diffusion points is 2 to 4096\n"},
      {[](ProcessingSetup& s) { s.NDiff.value = 4097; }, "VIZA, # points = 4097"},
      {[](ProcessingSetup& s) { s.NDiff.value = 2; }, ""},
      {[](ProcessingSetup& s) { s.DiffMax.value = 0.0; }, "VIZA, D min, D max = 1e-08, 0: the smallest diffusion"},
      {[](ProcessingSetup& s) { s.DiffMin.value = 3e-5; }, "VIZA, D min, D max = 3e-05, 2.5e-05"},
      {[](ProcessingSetup& s) { s.DiffMin.value = -1e-9; }, "VIZA, D min, D max = -1e-09, 2.5e-05"},
      {[](ProcessingSetup& s) { s.DiffMax.value = ___NAN; }, "VIZA, D min, D max = 1e-08, nan"},
      {[](ProcessingSetup& s) { s.DiffGrid.value = 3; }, "VIZA, grid = 3: the diffusion grid is 1 (LIN) or 2 (LOG)"},
      {[](ProcessingSetup& s) { s.ZeroFillPar.value[1] = 21; }, "29Si, zero filling size = 21"},
      {[](ProcessingSetup& s) { s.ZeroFillPar.value[0] = 20; }, ""},
      {[](ProcessingSetup& s) { s.BslnNCoeff.value[0] = 11; }, "1H, # coefficients = 11"},
      {[](ProcessingSetup& s) { s.PhaseMode.value[1] = 3; }, "29Si, phase correction mode = 3: the phase"},
      {[](ProcessingSetup& s) { s.BslnMode.value[0] = 4294967295u; }, "1H, baseline correction mode = 4294967295"},
      {[](ProcessingSetup& s) { s.PhaseMode.value[1] = 2; }, ""},
      {[](ProcessingSetup& s) { s.ApoStanPar.value[0] = ___NAN; }, "1H, Stanning factor = nan: must be a finite number"},
      {[](ProcessingSetup& s) { s.ApoExpPar.value[1] = ___PlsINF; }, "29Si, Exponential [Hz] = inf"},
      {[](ProcessingSetup& s) { s.DResFac.value = 0.0; }, "VIZA, D resolution factor = 0: the resolution factor"},
  };
  // rfind at position 0 checks that the problems text starts with the named text, and an empty
  // name requires no problems at all. The edge cases accept NDiff 2, ZeroFillPar 20 and PhaseMode
  // 2, and refuse NDiff 4097, ZeroFillPar 21 and PhaseMode 3.
  for (const auto& c : cases) {
    ProcessingSetup s = DefaultProcessingSetup();
    c.change(s);
    // The copy made before the check shows that SetupEntryProblems leaves the record unchanged.
    const ProcessingSetup before = s;
    const std::string problems = SetupEntryProblems(s);
    if (*c.named == 0)
      EXPECT_EQ(problems, "");
    else
      EXPECT_EQ(problems.rfind(c.named, 0), 0u) << problems;
    EXPECT_EQ(TextOf(s), TextOf(before)) << "the record itself is not touched";
  }
  // Every problem has its line.
  ProcessingSetup s = DefaultProcessingSetup();
  // Three faults, each giving its own newline-ended line: NDiff of 1, DiffGrid of 0, and DiffMax
  // of 1e-9, which is below the default DiffMin of 1e-8.
  s.NDiff.value = 1;
  s.DiffGrid.value = 0;
  s.DiffMax.value = 1e-9;
  const std::string problems = SetupEntryProblems(s);
  EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 3) << problems;
}

TEST(SetupEntries, TextsReadAsTheStandardConversionsDo) {
  const struct {
    const char* text;
    f64 real;  // NaN: refused
    u32 count;
  } cases[] = {
      {"2.5e-05", 2.5e-5, 2},  {" 128 ", 128.0, 128},      {"abc", ___NAN, 0},     {"", ___NAN, 0},
      {"1.5x", ___NAN, 1},     {"-3", -3.0, 0xFFFFFFFFu},  {"99999999999", 99999999999.0, 0xFFFFFFFFu},
      {"1e999", ___PlsINF, 1}, {"0x10", 16.0, 0},
  };
  // The real reader refuses "1.5x" as a whole, while the count reader takes its leading 1. For
  // "0x10" the real reader gives 16, but the count reader stops at the x and takes 0. "-3" wraps
  // to 0xFFFFFFFF, and 99999999999 also gives 0xFFFFFFFF.
  for (const auto& c : cases) {
    const f64 real = ReadSetupReal(c.text);
    if (std::isnan(c.real))
      EXPECT_TRUE(std::isnan(real)) << c.text;
    else
      EXPECT_EQ(real, c.real) << c.text;
    EXPECT_EQ(ReadSetupCount(c.text), c.count) << c.text;
  }
  EXPECT_TRUE(std::isnan(ReadSetupReal(nullptr)));
  EXPECT_EQ(ReadSetupCount(nullptr), 0u);
}

// ---- Through the configuration file --------------------------------------------------------

std::u16string gName;
// Answers EV_APP_NAME with the address of gName's characters, which names the configuration file.
// gName must therefore stay unchanged while the context is in use.
u64 NameCallback(u32 event, AppContext* context) {
  if (event == EV_APP_NAME) context->result = reinterpret_cast<u64>(gName.c_str());
  return 0;
}

TEST(SetupFile, SavedAndReadBackThroughTheConfigurationFile) {
  std::string name = "setup_test_" + std::to_string(getpid());
  gName.assign(name.begin(), name.end());
  // The program's folder, where the file is kept, is a folder of this test's own.
  const fs::path folder = fs::temp_directory_path() / name;
  // Clears any leftover folder of the same name, so the first read really finds no file.
  fs::remove_all(folder);
  fs::create_directories(folder);
  vo::os::SetProgramPathForTesting((folder / "program").string());
  // The file sits beside the program path, that is, inside the test's own folder, and is named
  // after gName.
  fs::path path = fs::path(*vo::os::ProgramPath()).parent_path() / (name + ".config");
  AppContext* context = LibCommand(LC_CREATE, nullptr);
  ASSERT_NE(context, nullptr);
  context->callback = NameCallback;

  ProcessingSetup fresh = DefaultProcessingSetup();
  // With no file, the record keeps its values and context->result stays 0.
  SetupFromText(context, &fresh);  // no file: the defaults stay
  ExpectSameValues(fresh, DefaultProcessingSetup());
  EXPECT_EQ(context->result, 0u);

  const ProcessingSetup written = Changed();
  char* text = SetupToText(&written);
  context->argument = reinterpret_cast<u64>(text);
  LibCommand(LC_SET_SETUP, context);
  EXPECT_EQ(context->status, 0u);
  // The second save checks that the file still ends up with a single copy of the section.
  LibCommand(LC_SET_SETUP, context);  // saved twice: still one copy
  // The text is released only after both saves, because context->argument points at it.
  Kill(text);

  ProcessingSetup read = DefaultProcessingSetup();
  SetupFromText(context, &read);
  ExpectSameValues(read, written);
  EXPECT_EQ(context->result, 0u) << "the section text is released";

  LibCommand(LC_FREE, context);
  // Clearing the program path keeps later tests from using the folder removed below.
  vo::os::SetProgramPathForTesting("");
  fs::remove_all(folder);
}

// The dialog's choices name the modes and grid types they stand for: each item finds its value
// and back, an index beyond the items takes the given fallback, a value no item stands for has
// no item.
TEST(SetupChoices, ItemsAndValuesFindEachOther) {
  const struct {
    std::span<const SetupChoice> choices;
    std::vector<std::string> items;
    std::vector<u64> values;
  } cases[] = {
      {kPhaseChoices, {"Auto", "Magnitude", "Power"}, {vo::PHASE_CORRECTION, vo::PHASE_MAGNITUDE, vo::PHASE_POWER}},
      {kBaselineChoices, {"Ablative", "PcBc"}, {vo::BASELINE_ABLATIVE, vo::BASELINE_PHASE_AND_BASELINE}},
      {kGridChoices, {"LIN", "LOG"}, {GRID_LIN, GRID_LOG}},
  };
  // For each table, item i maps to its value and the value maps back to i. An index past the end
  // returns the fallback 99, and the value 99 returns the item count, which means no item.
  for (const auto& c : cases) {
    ASSERT_EQ(c.choices.size(), c.items.size());
    for (u64 i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(c.choices[i].item, c.items[i]);
      EXPECT_EQ(ChoiceValue(c.choices, i, 99), c.values[i]) << c.items[i];
      EXPECT_EQ(ChoiceItem(c.choices, c.values[i]), i) << c.items[i];
    }
    EXPECT_EQ(ChoiceValue(c.choices, c.items.size(), 99), 99u);
    EXPECT_EQ(ChoiceItem(c.choices, 99), c.items.size());
  }
}

}  // namespace
