// Integer arrays and rationals typed at the console and printed to the console, a file or
// both, captured through the console doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integer/int_console.h"
#include "runtime/console_capture.h"
#include "runtime/file_fixture.h"
#include "runtime/files.h"
#include "runtime/numflags.h"
#include "runtime/os/scripted_ui.h"

namespace {

using vo_test::PipeConsole;

// The 8-bit text as the wide form writes it into a file: UTF-16 code units.
std::string Utf16(const std::string& text) {
  // Each 8-bit character is followed by a zero byte, so plain ASCII text becomes little-endian
  // UTF-16: "T" becomes "T\0".
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

// Stops at the first element that is no number; that element is written but not counted.
TEST(CinIArr, ReadsUpToTheFirstNonNumber) {
  // The console double lives for the test's scope. Output returns everything printed, here
  // including the "Values" prompt.
  PipeConsole console("1 2 x 4\n");
  u32 count = 0;
  std::vector<i32> arr(5, 77);
  // The required count is 0 and the limit is 5. Reading stops at "x" with count 2, and arr[3]
  // still holds its 77 marker.
  EXPECT_EQ(CinIArr(u"Values", &count, arr.data(), 5), 0u);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(arr[0], 1);
  EXPECT_EQ(arr[1], 2);
  EXPECT_EQ(arr[3], 77);
  EXPECT_NE(console.Output().find("Values"), std::string::npos);
}

// count is the required number on entry (0 for none) and the number read on exit. max bounds how
// many values can be stored.
struct ReadCase {
  const char* line;
  u32 count;
  u32 max;
  u32 status;
  u32 countAfter;
};

TEST(CinIArr, RequiredCountsAndLimits) {
  // Traced: "1 2 x 4" with 3 required gives only two numbers, so the status is
  // VO_ERR_MISSING_ARGUMENT and count stays 3. A required count of 6 above max 5 is refused before
  // reading. With nothing required and max 0, nothing can be read.
  const ReadCase cases[] = {
      {"1 2 x 4\n", 3, 5, VO_ERR_MISSING_ARGUMENT, 3},  // fewer values than required
      {"1 2 3 4\n", 3, 5, VO_OK, 3},                    // the required number, the rest left
      {"1 2 3\n", 6, 5, VO_ERR_ILLEGAL_PARAMETERS, 6},  // refused before reading
      {"1 2 3\n", 0, 0, VO_ERR_MISSING_ARGUMENT, 0},
      {"1 3000000000 5\n", 0, 5, VO_OK, 1},  // beyond 32 bits ends the reading
      {"7 1.5 9\n", 0, 5, VO_OK, 1},         // so does a fraction
      {"\n", 0, 5, VO_OK, 0},
      {"1 2 3 4 5 6 7\n", 0, 3, VO_OK, 3},  // never more than max
  };
  for (const auto& c : cases) {
    PipeConsole console(c.line);
    u32 count = c.count;
    std::vector<i32> arr(8, 77);
    EXPECT_EQ(CinIArrA("> ", &count, arr.data(), c.max), c.status) << c.line;
    EXPECT_EQ(count, c.countAfter) << c.line;
    // Only the place just past the limit is checked; the limit is the required count when one is
    // given, otherwise max.
    const u32 limit = c.count ? c.count : c.max;
    if (limit < arr.size()) {
      EXPECT_EQ(arr[limit], 77) << "nothing written past the limit: " << c.line;
    }
  }
  u32 count = 0;
  // A null array or a null count each give VO_ERR_MISSING_ARGUMENT.
  EXPECT_EQ(CinIArr(u"", &count, nullptr, 5), VO_ERR_MISSING_ARGUMENT);
  i32 one;
  EXPECT_EQ(CinIArr(u"", nullptr, &one, 5), VO_ERR_MISSING_ARGUMENT);
}

// Each family reads its own range: the unsigned ones stop at a negative value, the 64-bit
// ones take what the 32-bit ones refuse.
TEST(CinIArr, EveryFamilyInBothForms) {
  // The unsigned 32-bit family takes 4294967294 and stops at -1, so count is 1. The signed 64-bit
  // family takes the first two values and stops at 2^64 - 1, which is above its range, so count is
  // 2.
  const std::string line = "4294967294 -1 18446744073709551615 9\n";
  {
    PipeConsole console(line);
    u32 count = 0, arr[4] = {};
    EXPECT_EQ(CinUArr(u"", &count, arr, 4), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(arr[0], 4294967294u);
  }
  {
    PipeConsole console(line);
    u32 count = 0;
    i64 arr[4] = {};
    EXPECT_EQ(CinIQArrA("", &count, arr, 4), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(arr[0], 4294967294);
    EXPECT_EQ(arr[1], -1);
  }
  {
    PipeConsole console("18446744073709549568 3 -2\n");  // exactly a double, below 2^64
    u32 count = 0;
    u64 arr[4] = {};
    // The unsigned 64-bit family takes both of the first values and stops at -2.
    EXPECT_EQ(CinUQArr(u"", &count, arr, 4), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(arr[0], 18446744073709549568ull);
    EXPECT_EQ(arr[1], 3u);
  }
  {
    PipeConsole console("-5 6\n");
    u32 count = 2;
    i32 arr[2] = {};
    // With max 0 and two values required, both values are still read and stored.
    EXPECT_EQ(CinIArrA("", &count, arr, 0), 0u);
    EXPECT_EQ(arr[0], -5);
    EXPECT_EQ(arr[1], 6);
  }
  {
    PipeConsole console("");  // the input has ended: an empty line
    u32 count = 0, arr[2] = {};
    EXPECT_EQ(CinUArrA("", &count, arr, 2), 0u);
    EXPECT_EQ(count, 0u);
  }
}

TEST(CinQrat, ReadsALine) {
  struct Case {
    const char* line;
    bool wide;
    i64 num, den;
    u32 flags;
  };
  const Case cases[] = {
      {"6/4\n", true, 3, 2, 0},
      {"6/4\n", false, 3, 2, 0},
      {"-10 / 4\n", false, -5, 2, 0},
      {"\n", true, 1, 0, NUM_UNDEFINED | NUM_NOSTRUCT},
      {"", false, 1, 0, NUM_UNDEFINED | NUM_NOSTRUCT},
      {"3/x\n", true, 3, 0, NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_NOSTRUCT},
  };
  for (const auto& c : cases) {
    PipeConsole console(c.line);
    // Qrat(9, 9) starts with fields that no case expects, so every expected field must have been
    // written.
    Qrat q(9, 9);
    // 6/4 comes back reduced to 3/2. Spaces around the slash are allowed. An empty line gives 1/0
    // with NUM_UNDEFINED | NUM_NOSTRUCT. "3/x" adds NUM_ILLEGALCHAR and keeps the numerator 3.
    const u32 flags = c.wide ? CinQrat(&q, u"q =", 0) : CinQratA(&q, "q =", 0);
    EXPECT_EQ(flags, c.flags) << c.line;
    EXPECT_EQ(q.num, c.num) << c.line;
    EXPECT_EQ(q.den, c.den) << c.line;
  }
}

TEST(CoutIArr, NumberedLinesOfEveryFamily) {
  const i32 signed32[] = {5, -2};
  const u32 unsigned32[] = {4294967295u};
  const i64 signed64[] = {INT64_MIN, INT64_MAX};
  const u64 unsigned64[] = {~u64{0}};
  PipeConsole console;
  // Each element prints as newline, space, index, space, value, with no trailing newline. A null
  // label prints nothing before the first element, and a null array prints only the label.
  CoutIArr(u"I", 2, signed32, 1, kNoFileHandle);
  CoutUArrA("U", 1, unsigned32, 1, kNoFileHandle);
  CoutIQArr(u"IQ", 2, signed64, 1, kNoFileHandle);
  CoutUQArrA("UQ", 1, unsigned64, 1, kNoFileHandle);
  CoutIArrA(nullptr, 2, signed32, 1, kNoFileHandle);
  CoutUQArr(u"none", 3, nullptr, 1, kNoFileHandle);
  EXPECT_EQ(console.Output(),
            "I\n 0 5\n 1 -2"
            "U\n 0 4294967295"
            "IQ\n 0 -9223372036854775808\n 1 9223372036854775807"
            "UQ\n 0 18446744073709551615"
            "\n 0 5\n 1 -2"
            "none");
}

// The destination word: the console, a file asked for with the save dialog (written and
// closed before the printer returns), or both; a cancelled dialog leaves the console only.
TEST(CoutIArr, ToTheConsoleAFileOrBoth) {
  // The responder answers each file dialog with the path planned for it and records every request.
  vo::os::ScriptedUiResponder ui;
  vo_test::TempFolder folder;
  const i64 values[] = {5, -2};
  const std::string text = "T\n 0 5\n 1 -2";
  // The file bit is set for dest 2 and 3, in both forms, so four paths are planned and four
  // dialogs are counted below.
  for (u32 dest : {1u, 2u, 3u}) {
    for (bool wide : {true, false}) {
      const std::string path = folder.At("array" + std::to_string(dest) + (wide ? "w" : "a"));
      if (dest & 2) ui.PlanFile(path);
      PipeConsole console;
      if (wide) CoutIQArr(u"T", 2, values, dest, kNoFileHandle);
      else CoutIQArrA("T", 2, values, dest, 0);
      EXPECT_EQ(console.Output(), dest & 1 ? text : "") << dest << wide;
      if (dest & 2) {
        EXPECT_EQ(vo_test::ReadWhole(path), wide ? Utf16(text) : text) << dest << wide;
      }
    }
  }
  const auto dialogs = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[0].caption, "Specify a new output file name");
  // Cancelled: both becomes the console alone, a file alone becomes nothing.
  ui.PlanFileCancel();
  ui.PlanFileCancel();
  PipeConsole console;
  CoutIQArrA("T", 2, values, 3, kNoFileHandle);
  CoutIQArr(u"X", 2, values, 2, kNoFileHandle);
  EXPECT_EQ(console.Output(), text);
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kFileDialog).size(), 6u);
}

TEST(CoutIArr, ToAFileTheCallerOpened) {
  vo_test::TempFolder folder;
  const std::string path = folder.At("given.txt");
  // With an open handle passed in, the printer writes to it and leaves it open, so the second call
  // appends. The null label makes that call's text start at its first newline: "\n 0 7".
  FileHandle file = FileOpenA(path.c_str(), FILE_READWRITE | FILE_CREATE);
  ASSERT_NE(file, kNoFileHandle);
  const u32 values[] = {7, 8};
  CoutUArrA("given", 2, values, 2, file);
  CoutUArrA(nullptr, 1, values, 2, file);
  ASSERT_TRUE(FileClose(&file, true));
  EXPECT_EQ(vo_test::ReadWhole(path), "given\n 0 7\n 1 8\n 0 7");
}

TEST(CoutIQMat, RowsOfTheColumnMajorBlock) {
  // The matrix is read column-major: 2 rows of {1,2,3,4} print as 1 3 and then 2 4. Every value is
  // followed by a tab and every row by a newline.
  const i64 m[] = {1, 2, 3, 4};
  const u64 u[] = {~u64{0}, 0, 5, 6, 7, 8};
  PipeConsole console;
  CoutIQMat(nullptr, 2, 2, m, 1, kNoFileHandle);
  CoutIQMatA("M", 2, 2, m, 1, kNoFileHandle);
  CoutUQMat(u"U", 2, 3, u, 1, kNoFileHandle);
  // Zero rows, or a null matrix, print the label only.
  CoutUQMatA("E", 0, 3, u, 1, kNoFileHandle);
  CoutIQMat(u"N", 2, 2, nullptr, 1, kNoFileHandle);
  EXPECT_EQ(console.Output(),
            "1\t3\t\n2\t4\t\n"
            "M1\t3\t\n2\t4\t\n"
            "U18446744073709551615\t5\t7\t\n0\t6\t8\t\n"
            "EN");
}

TEST(CoutIQArrMany, ArraysSideBySide) {
  const i64 a[] = {1, -2, 3}, b[] = {4, 5, 6};
  const u64 c[] = {~u64{0}, 9}, d[] = {1, 2};
  PipeConsole console;
  // The arrays are passed as a variadic list ended by a typed null. Row i takes element i of each
  // array in turn.
  CoutIQArrMany(u"AB", 3, 1, kNoFileHandle, a, b, static_cast<const i64*>(nullptr));
  CoutUQArrManyA("CD", 2, 1, kNoFileHandle, c, d, static_cast<const u64*>(nullptr));
  CoutIQArrManyA("A", 3, 1, kNoFileHandle, a, static_cast<const i64*>(nullptr));
  // A zero count, or a list with no arrays, prints nothing at all, not even the label.
  CoutUQArrMany(u"none", 0, 1, kNoFileHandle, c, static_cast<const u64*>(nullptr));
  CoutIQArrMany(u"none", 2, 1, kNoFileHandle, static_cast<const i64*>(nullptr));
  EXPECT_EQ(console.Output(),
            "AB1\t4\t\n-2\t5\t\n3\t6\t\n"
            "CD18446744073709551615\t1\t\n9\t2\t\n"
            "A1\t\n-2\t\n3\t\n");
}

TEST(CoutQrat, LabelTextSuffix) {
  PipeConsole console;
  // 255/16 in radix 16 prints FF/10. 6/-4 is reduced to -3/2 with the sign moved to the numerator.
  // A null suffix is left out, -3/0 prints as -1/0, and radix 1 prints only the label and the
  // suffix.
  CoutQrat(u"q = ", Qrat(255, 16), u";", 16);
  CoutQratA(" r = ", Qrat(6, -4), ";", 10);
  CoutQratA(" s = ", Qrat(5, 1), nullptr, 10);
  CoutQrat(u" u = ", Qrat(-3, 0), u";", 10);
  CoutQratA(" bad radix = ", Qrat(1, 2), ";", 1);
  EXPECT_EQ(console.Output(), "q = FF/10; r = -3/2; s = 5 u = -1/0; bad radix = ;");
}

}  // namespace
