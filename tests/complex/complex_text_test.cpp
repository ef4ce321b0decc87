// Text forms of complex numbers: writing, parsing and their round trip, the console readers of
// values, arrays and matrices, and the console and file printers.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "complex/complex_text.h"
#include "runtime/console_capture.h"
#include "runtime/comma_locale.h"
#include "runtime/file_fixture.h"
#include "runtime/number_text.h"
#include "runtime/numflags.h"
#include "runtime/os/scripted_ui.h"

namespace {

using vo_test::PipeConsole;
// All bits set is the end index expected when the text holds no value at all, whether empty, blank
// or null.
constexpr u64 kNone = ~u64{0};

// Truncates each wide unit to char, which keeps ASCII text intact.
std::string Narrow(const wch* text) {
  std::string s;
  for (; *text; ++text) s += static_cast<char>(*text);
  return s;
}

// Widens each byte to one UTF-16 unit, which is enough for the ASCII test inputs.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Expected parts come from the library's real formatter, so these tests check the complex template
// around the parts rather than number formatting itself.
std::string RealText(f64 x, i32 digits) {
  char text[128];
  RealToBufferA(x, text, digits, 10);
  return text;
}

TEST(ComplexToBuffer, TemplateWithRealToBufferParts) {
  const COMPLEX z(1.5, -2);
  wch wide[vo::kComplexTextUnits];
  char narrow[vo::kComplexTextUnits];
  const std::string want = "(" + RealText(1.5, 6) + ", " + RealText(-2, 6) + ")";
  // Both writers return the number of units written, not counting the terminator.
  EXPECT_EQ(ComplexToBuffer(&z, wide, 6), want.size());
  EXPECT_EQ(Narrow(wide), want);
  EXPECT_EQ(ComplexToBufferA(&z, narrow, 6), want.size());
  EXPECT_EQ(std::string(narrow), want);
}

// However many digits are asked for, the text stays within kComplexTextUnits: digits beyond
// the 17 a double carries are not written.
TEST(ComplexToBuffer, NeverWritesPastItsBound) {
  const COMPLEX values[] = {{-1.2345678901234567e-300, 9.87654321e299},
                            {std::numeric_limits<f64>::quiet_NaN(), -std::numeric_limits<f64>::infinity()},
                            {-0.0, 1e-320}};
  for (const COMPLEX& z : values) {
    // Digit counts include 0, a negative value and 1 << 30, so the bound is checked for any
    // request.
    for (i32 digits : {0, 1, 17, 18, 1000, 1 << 30, -5}) {
      // Eight guard units past the bound are filled with '#' and must stay untouched.
      std::vector<wch> buffer(vo::kComplexTextUnits + 8, u'#');
      const u64 n = ComplexToBuffer(&z, buffer.data(), digits);
      // The count excludes the terminator, so n must lie below the bound and buffer[n] must be the
      // terminating zero.
      EXPECT_LT(n, vo::kComplexTextUnits);
      EXPECT_EQ(buffer[n], 0);
      for (u64 i = vo::kComplexTextUnits; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'#');
      // Any count above 17 must produce the same text as 17.
      if (digits > 17) {
        wch capped[vo::kComplexTextUnits];
        ComplexToBuffer(&z, capped, 17);
        EXPECT_EQ(Narrow(buffer.data()), Narrow(capped));
      }
    }
  }
}

TEST(StringToComplex, FlagsValuesAndEndIndex) {
  struct Case {
    const char* text;
    u32 flags;
    f64 re, im;  // NaN where the part stays undefined
    u64 end;
  };
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  // end is where parsing stopped: 6 for "(1, 2)", just past the closing parenthesis, and 3 for "
  // 1, 2", after the three blanks where a parenthesis was expected.
  const Case cases[] = {
      {"(1, 2)", 0, 1, 2, 6},
      {"(1, 2) x", NUM_ILLEGALCHAR, 1, 2, 6},
      {"1, 2", 0xB0, nan, nan, 0},
      {"   1, 2", 0xB0, nan, nan, 3},
      {"(1 2)", 0xA0, 1, nan, 3},
      {"  ( 3 ,4 )", 0, 3, 4, 10},
      {"(-1.5e3,+2.25)", 0, -1500, 2.25, 14},
      {"(1, 2", 0xA0, 1, 2, 5},
      {"(x, 2)", 0xB0, nan, nan, 1},
      {"(1e999, 2)", NUM_OVERFLOW | NUM_ILLEGALCHAR | NUM_NOSTRUCT, std::numeric_limits<f64>::infinity(), nan, 6},
      {"", 0xB0, nan, nan, kNone},
      {"    ", 0xB0, nan, nan, kNone},
  };
  for (const Case& c : cases) {
    // Each case runs through both the wide and the narrow parser, which must agree on flags, end
    // index and parts.
    for (bool wide : {true, false}) {
      // Starting from 7 + 7i shows that parts expected NaN are written as NaN by the parser and
      // not left alone.
      COMPLEX z(7, 7);
      u64 end = 12345;
      const std::u16string w = Wide(c.text);
      const u32 flags = wide ? StringToComplex(w.c_str(), &z, &end, 10) : StringToComplexA(c.text, &z, &end, 10);
      EXPECT_EQ(flags, c.flags) << c.text << wide;
      EXPECT_EQ(end, c.end) << c.text << wide;
      if (std::isnan(c.re)) {
        EXPECT_TRUE(std::isnan(z.re)) << c.text;
      } else if (!(c.flags & NUM_OVERFLOW)) {
        EXPECT_EQ(z.re, c.re) << c.text;
      }
      if (std::isnan(c.im)) {
        EXPECT_TRUE(std::isnan(z.im)) << c.text;
      } else {
        EXPECT_EQ(z.im, c.im) << c.text;
      }
    }
  }
  COMPLEX z;
  u64 end = 0;
  // A null text gets the same flags and end index as empty text.
  EXPECT_EQ(StringToComplex(nullptr, &z, &end, 10), 0xB0u);
  EXPECT_EQ(end, kNone);
  EXPECT_EQ(StringToComplexA("(1, 2)", nullptr, nullptr, 10), 0u);  // result and end optional
}

// Written with every digit and read back, each value comes back bit for bit, whatever the
// process's decimal separator.
TEST(StringToComplex, RoundTripInAnyLocale) {
  const COMPLEX values[] = {{0.1, -0.2},         {1.0 / 3.0, 2.0 / 3.0}, {-1e-300, 1e-305},
                            {1.7976931348623157e308, -0.0}, {123456789.123, -1e-7}, {0, 0}};
  for (bool comma : {false, true}) {
    if (comma) {
      const std::string& name = vo_test::CommaLocale::Name();
      // The comma pass is skipped when no locale with a comma decimal separator is available.
      if (name.empty()) continue;
      ASSERT_NE(setlocale(LC_NUMERIC, name.c_str()), nullptr);
    }
    for (const COMPLEX& v : values) {
      char text[vo::kComplexTextUnits];
      wch wide[vo::kComplexTextUnits];
      ComplexToBufferA(&v, text, 0);
      ComplexToBuffer(&v, wide, 0);
      COMPLEX a, b;
      EXPECT_EQ(StringToComplexA(text, &a, nullptr, 10), 0u) << text;
      EXPECT_EQ(StringToComplex(wide, &b, nullptr, 10), 0u) << text;
      for (const COMPLEX& r : {a, b}) {
        // EXPECT_EQ on doubles treats -0.0 and 0.0 as equal, so the sign of the zero in the -0
        // imaginary part is not checked here.
        EXPECT_EQ(r.re, v.re) << text;
        EXPECT_EQ(r.im, v.im) << text;
      }
    }
    // The numeric locale is set back to "C" after each pass, so later tests parse with a dot.
    setlocale(LC_NUMERIC, "C");
  }
}

TEST(CinComplex, OneLine) {
  {
    // Each block gets its own PipeConsole, whose text is the console input the reader sees.
    PipeConsole console("  (3, -4)\n");
    COMPLEX z;
    EXPECT_EQ(CinComplex(&z, u"z? "), 0u);
    EXPECT_TRUE(z == COMPLEX(3, -4));
  }
  {
    PipeConsole console("(3 -4)\n");
    COMPLEX z;
    // A malformed line still yields the real part parsed before the error, along with the same
    // flags StringToComplex gives for "(1 2)".
    EXPECT_EQ(CinComplexA(&z, "z? "), 0xA0u);
    EXPECT_EQ(z.re, 3.0);
  }
  {
    PipeConsole console("");
    COMPLEX z(1, 1);
    EXPECT_EQ(CinComplex(&z, nullptr), 0xB0u);  // an empty line at the end of the input
    // Both parts are overwritten with NaN, replacing the 1 + 1i set above.
    EXPECT_TRUE(std::isnan(z.re) && std::isnan(z.im));
  }
}

TEST(CinCArr, CountsMaximaAndShortLines) {
  std::vector<COMPLEX> a(4, COMPLEX(-9, -9));
  {
    PipeConsole console("(1, 2) (3, 4)  (5, 6)\n");
    u32 count = 0;
    // A maximum of 2 stops after two values; the third value on the line is not stored, and a[2]
    // keeps its sentinel.
    EXPECT_EQ(CinCArr(u"values: ", &count, a.data(), 2), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(a[0] == COMPLEX(1, 2) && a[1] == COMPLEX(3, 4) && a[2] == COMPLEX(-9, -9));
  }
  {
    PipeConsole console("(1, 2)\n");
    u32 count = 0;
    EXPECT_EQ(CinCArr(nullptr, &count, a.data(), 3), 0u);
    // A line with fewer values than the maximum gives that smaller count and status 0.
    EXPECT_EQ(count, 1u);
  }
  {
    PipeConsole console("(1, 2)\n(1, 2)\n");
    u32 count = 2;
    EXPECT_EQ(CinCArr(nullptr, &count, a.data(), 0), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(CinCArrA(nullptr, &count, a.data(), 0), VO_ERR_MISSING_ARGUMENT);
  }
  {
    PipeConsole console("(1, 2) oops (3, 4)\n");
    u32 count = 0;
    EXPECT_EQ(CinCArrA(nullptr, &count, a.data(), 4), 0u);
    EXPECT_EQ(count, 1u);  // the text that is no value ends the reading
  }
  u32 count = 0, two = 2;
  EXPECT_EQ(CinCArr(nullptr, &count, nullptr, 3), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CinCArr(nullptr, &count, a.data(), 0), VO_ERR_MISSING_ARGUMENT);
  // A null array, a zero maximum, a count above the maximum and a null count pointer all give
  // VO_ERR_MISSING_ARGUMENT.
  EXPECT_EQ(CinCArr(nullptr, &two, a.data(), 1), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CinCArr(nullptr, nullptr, a.data(), 1), VO_ERR_MISSING_ARGUMENT);
}

TEST(CinCMat, RowsTransposedIntoColumns) {
  {
    PipeConsole console("(1,0) (2,0)\n(3,0) (4,0)\n(5,0) (6,0)\n");
    // rows and cols come in as capacities. Three lines of two values give 3 x 2, stored column by
    // column, so m holds 1, 3, 5 and then 2, 4, 6.
    u32 rows = 3, cols = 4;
    std::vector<COMPLEX> m(12, COMPLEX(-1, -1));
    ASSERT_EQ(CinCMat(u"M:", &rows, &cols, m.data(), 1, 0), 0u);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(cols, 2u);
    const f64 want[] = {1, 3, 5, 2, 4, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m[i].re, want[i]) << i;
    // Only rows times cols entries are written, so m[6] keeps its sentinel.
    EXPECT_TRUE(m[6] == COMPLEX(-1, -1));
    // rfind at position 0 checks that the output begins with the prompt.
    EXPECT_EQ(console.Output().rfind("M:", 0), 0u);  // the prompt first
  }
  {
    // With exact, an unreadable second row of three is refused.
    PipeConsole console("(1,0) (2,0)\nnone\n(5,0) (6,0)\n");
    u32 rows = 3, cols = 2;
    std::vector<COMPLEX> m(6);
    EXPECT_EQ(CinCMatA("M:", &rows, &cols, m.data(), 1, 0), VO_ERR_MISSING_INPUT);
  }
  {
    // Without it the rows before the first bad one make the matrix.
    PipeConsole console("(1,1) (2,2)\n(3,3)\n");
    u32 rows = 3, cols = 2;
    std::vector<COMPLEX> m(6);
    ASSERT_EQ(CinCMatA(nullptr, &rows, &cols, m.data(), 0, 1), 0u);
    // The second line holds one value, so the matrix keeps only the full first row: 1 x 2.
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(cols, 2u);
  }
  {
    PipeConsole console("\n");
    u32 rows = 2, cols = 2, zero = 0;
    std::vector<COMPLEX> m(4);
    EXPECT_EQ(CinCMat(nullptr, &rows, &cols, m.data(), 0, 0), VO_ERR_MISSING_ARGUMENT);  // no values
    EXPECT_EQ(CinCMat(nullptr, &rows, &zero, m.data(), 0, 0), VO_ERR_MISSING_ARGUMENT);
    EXPECT_EQ(CinCMat(nullptr, &rows, &cols, nullptr, 0, 0), VO_ERR_MISSING_ARGUMENT);
  }
}

TEST(CoutComplex, PromptTextAndSuffixInOneWrite) {
  PipeConsole console;
  const COMPLEX z(1.5, -2);
  CoutComplex(u"z = ", &z, u"!", 3);
  CoutComplexA(nullptr, &z, "\n", 3);
  const std::string text = "(" + RealText(1.5, 3) + ", " + RealText(-2, 3) + ")";
  // Value and suffix follow the prompt directly; a null prompt writes nothing in front of the
  // value.
  EXPECT_EQ(console.Output(), "z = " + text + "!" + text + "\n");
}

TEST(CoutCArr, NumberedLinesToConsoleAndFile) {
  // The responder answers file dialogs with planned paths or cancellations and records each
  // request.
  vo::os::ScriptedUiResponder ui;
  vo_test::TempFolder folder;
  const COMPLEX a[] = {{1, 2}, {3.5, -4}};
  // Each element is one line that starts with a newline, then a blank, the index, a tab and the
  // value; no newline follows the last element.
  const std::string text = "\n 0\t(1, 2)\n 1\t(3.5, -4)";
  {
    PipeConsole console;
    // With mode 1 and no file handle the array goes to the console; mode 2 asks for a file through
    // the dialog.
    CoutCArr(u"A", 2, a, 1, kNoFileHandle);
    CoutCArrA("B", 2, a, 1, kNoFileHandle);
    EXPECT_EQ(console.Output(), "A" + text + "B" + text);
  }
  {
    // To a file asked for with the dialog: written and closed before the printer returns; the
    // prompt goes to the console only.
    const std::string path = folder.At("carr.txt");
    ui.PlanFile(path);
    PipeConsole console;
    CoutCArrA("A", 2, a, 2, kNoFileHandle);
    EXPECT_EQ(console.Output(), "A");
    EXPECT_EQ(vo_test::ReadWhole(path), text);
  }
  {
    // A cancelled dialog prints nothing to a file and, with bit 0 clear, only the prompt.
    ui.PlanFileCancel();
    PipeConsole console;
    CoutCArr(u"A", 2, a, 2, kNoFileHandle);
    EXPECT_EQ(console.Output(), "A");
  }
  // Each of the two mode-2 calls opened one dialog, the cancelled one included.
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kFileDialog).size(), 2u);
}

TEST(CoutCMat, OneLinePerRow) {
  const COMPLEX m[] = {{1, 0}, {3, 0}, {2, 0}, {4, -1}};  // rows ((1,0) (2,0)) and ((3,0) (4,-1))
  PipeConsole console;
  CoutCMat(u"M", 2, 2, m, 1, kNoFileHandle);
  CoutCMatA(nullptr, 2, 2, m, 1, kNoFileHandle);
  const std::string rows = " (1, 0)\t (2, 0)\t\n (3, 0)\t (4, -1)\t\n";
  // The storage is column by column, each value in a row line has a blank before it and a tab
  // after it, and the newline after the prompt appears only when a prompt is given.
  EXPECT_EQ(console.Output(), "M\n" + rows + rows);
}

}  // namespace
