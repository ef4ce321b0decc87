/*
 * Tests the console tabulation of a real function against scripted input. PipeConsole feeds the
 * answers in order: grid type, first end, last end, point count, then the destination, where 1
 * prints to the console, 2 writes only the file and 3 does both. ScriptedUiResponder answers and
 * records the file dialog. The fixture resets g_calls, so each test can check how many points were
 * computed, and a temporary folder holds the written files.
 */
#include "realarray/function_tables.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "runtime/comma_locale.h"
#include "runtime/console_capture.h"
#include "runtime/file_fixture.h"
#include "runtime/os/scripted_ui.h"

namespace {

using vo_test::PipeConsole;

// Counts calls of Twice, so a test can tell whether any point was computed before a refusal; SetUp
// sets it to 0 before each test.
int g_calls = 0;
f64 Twice(f64 x) {
  ++g_calls;
  return 2 * x;
}
// These take the extra parameter that the RD, RQ and RR variants pass on to each call.
f64 TimesDword(f64 x, u32 p) { return x * p; }
f64 PlusQword(f64 x, u64 p) { return x + static_cast<f64>(p); }
f64 PowerOf(f64 x, f64 p) { return std::pow(x, p); }

const std::string kHeader = "\n x\t\t f(x) \n";
const std::string kRule = "\n..................................................\n";
// The rows for Twice on kGrid: the linear grid 1 to 2 with three points gives x = 1, 1.5 and 2,
// and f(x) = 2, 3 and 4. Each row ends in CRLF, and a written file holds exactly these rows with
// no header or rule.
const std::string kLines = " 1\t2\r\n 1.5\t3\r\n 2\t4\r\n";
// Linear, from 1 to 2, three points, then the destination.
const std::string kGrid = "0\n1\n2\n3\n";

// The size check comes first because compare throws when its start lies past the end of the text.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class FunctionTable : public testing::Test {
 protected:
  void SetUp() override { g_calls = 0; }
  vo::os::ScriptedUiResponder ui;
  vo_test::TempFolder folder;
};

TEST_F(FunctionTable, ToTheConsole) {
  PipeConsole console(kGrid + "1\n");
  EXPECT_EQ(ConTabulateRFunctionR(Twice, u"2x"), 0u);
  const std::string out = console.Output();
  EXPECT_EQ(out.rfind("2x\n\n Data-grid specifications:", 0), 0u) << "the title first";
  EXPECT_TRUE(EndsWith(out, kHeader + kLines + kRule)) << out;
  EXPECT_EQ(g_calls, 3);
  EXPECT_TRUE(ui.Of(vo::os::UiRequest::kFileDialog).empty());
}

// Each pass plans the dialog's answer before the call. Destination 2 leaves only the closing rule
// on the console, while 3 also prints header and rows. Both passes open one dialog each, so two
// are recorded.
TEST_F(FunctionTable, ToAFileOrBoth) {
  for (const u32 destination : {2u, 3u}) {
    const std::string path = folder.At("table" + std::to_string(destination) + ".txt");
    ui.PlanFile(path);
    PipeConsole console(kGrid + std::to_string(destination) + "\n");
    EXPECT_EQ(ConTabulateRFunctionR(Twice, u"2x"), 0u);
    const std::string out = console.Output();
    EXPECT_EQ(vo_test::ReadWhole(path), kLines) << "the file is complete once the table returns";
    if (destination == 2) {
      EXPECT_TRUE(EndsWith(out, " \n" + kRule)) << "only the closing rule on the console";
      EXPECT_EQ(out.find(kHeader), std::string::npos);
    } else {
      EXPECT_TRUE(EndsWith(out, kHeader + kLines + kRule));
    }
  }
  const auto dialogs = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].caption, "Specify a new output file name");
}

// A cancelled dialog returns 1 with g_calls still 0 and no header or rule printed, so the
// destination is settled before any point is computed.
TEST_F(FunctionTable, CancelledFileComputesNothing) {
  ui.PlanFileCancel();
  PipeConsole console(kGrid + "3\n");
  EXPECT_EQ(ConTabulateRFunctionR(Twice, u"2x"), 1u);
  EXPECT_EQ(g_calls, 0);
  const std::string out = console.Output();
  EXPECT_EQ(out.find(kHeader), std::string::npos);
  EXPECT_EQ(out.find(kRule), std::string::npos);
}

// A grid that was not given ends the table before any point: the input ends after four
// refused grid types here.
TEST_F(FunctionTable, FailedGridComputesNothing) {
  // The three inputs are four refused grid types followed by an accepted one, no input at all, and
  // a count of 0 points. Each returns 15 before the destination prompt appears.
  for (const char* input : {"9\n9\n9\n9\n1\n", "", "0\n1\n2\n0\n"}) {
    PipeConsole console(input);
    EXPECT_EQ(ConTabulateRFunctionR(Twice, u"2x"), 15u) << input;
    EXPECT_EQ(console.Output().find("Print to"), std::string::npos);
  }
  EXPECT_EQ(g_calls, 0);
  // A null function returns 26 even with no scripted console in place.
  EXPECT_EQ(ConTabulateRFunctionR(nullptr, u"none"), 26u);
}

// Each lambda has no captures, so it converts to the plain function pointer in run. Worked values:
// RD with 3 gives 1·3, 1.5·3 and 2·3; RQ adds 2^40 = 1099511627776 over two points. The log grid
// from 1 to 100 gives 1, 10 and 100, and their square roots print with 15 significant digits.
TEST_F(FunctionTable, ParametersAndGridTypes) {
  struct Case {
    const char* input;
    u32 (*run)();
    const char* lines;
  } cases[] = {
      {"0\n1\n2\n3\n1\n", [] { return ConTabulateRFunctionRD(TimesDword, u"", 3); }, " 1\t3\r\n 1.5\t4.5\r\n 2\t6\r\n"},
      {"0\n1\n2\n2\n1\n", [] { return ConTabulateRFunctionRQ(PlusQword, u"", 1ull << 40); },
       " 1\t1099511627777\r\n 2\t1099511627778\r\n"},
      {"1\n1\n100\n3\n1\n", [] { return ConTabulateRFunctionRR(PowerOf, u"", 0.5); }, " 1\t1\r\n 10\t3.16227766016838\r\n 100\t10\r\n"},
      {"3\n1\n7\n3\n1\n", [] { return ConTabulateRFunctionRR(PowerOf, u"", 2.0); },
       " 1\t1\r\n 5\t25\r\n 7\t49\r\n"},  // square grid: evenly spaced squares
      {"0\n5\n9\n1\n1\n", [] { return ConTabulateRFunctionR(Twice, u""); }, " 5\t10\r\n"},  // one point: the first
  };
  for (const Case& c : cases) {
    PipeConsole console(c.input);
    EXPECT_EQ(c.run(), 0u) << c.input;
    EXPECT_TRUE(EndsWith(console.Output(), kHeader + c.lines + kRule)) << c.input << "\n" << console.Output();
  }
}

// Under a decimal-comma numeric locale the rows still use a point, as in "1.5". The locale is
// reset to "C" before checking, so later tests do not run under the comma.
TEST_F(FunctionTable, DecimalPointWhateverTheLocale) {
  const std::string& comma = vo_test::CommaLocale::Name();
  if (comma.empty()) GTEST_SKIP() << "no decimal-comma locale available";
  ASSERT_NE(setlocale(LC_NUMERIC, comma.c_str()), nullptr);
  PipeConsole console(kGrid + "1\n");
  EXPECT_EQ(ConTabulateRFunctionR(Twice, u""), 0u);
  setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(EndsWith(console.Output(), kHeader + kLines + kRule));
}

}  // namespace
