// Console and file text of real arrays and matrices, and the matrix typed at the console.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "realarray/rmat_print.h"
#include "runtime/console_capture.h"
#include "runtime/console_output.h"
#include "runtime/file_fixture.h"
#include "runtime/os/scripted_ui.h"

namespace {

using vo_test::PipeConsole;
using Vec = std::vector<f64>;

// One matrix value as the printers lay it out: a blank and a field of 20.
std::string Field(f64 v) {
  char text[64];
  std::snprintf(text, sizeof text, " %20.13g", v);
  return text;
}

// The 8-bit text as the wide form writes it into a file: UTF-16 code units.
std::string Utf16(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

TEST(CoutRArr, NumberedLinesToTheConsoleAFileOrBoth) {
  vo::os::ScriptedUiResponder ui;
  vo_test::TempFolder folder;
  const Vec x = {0.5, 2};
  const std::string text = "Values\n 0               0.5\n 1                 2";
  for (u32 flags : {1u, 2u, 3u}) {
    for (bool wide : {true, false}) {
      const std::string path = folder.At("array" + std::to_string(flags) + (wide ? "w" : "a"));
      if (flags & 2) ui.PlanFile(path);
      PipeConsole console;
      if (wide) CoutRArr(u"Values", 2, x.data(), flags, kNoFileHandle);
      else CoutRArrA("Values", 2, x.data(), flags, kNoFileHandle);
      EXPECT_EQ(console.Output(), flags & 1 ? text : "") << flags << wide;
      // The file asked for is written and closed before the printer returns.
      if (flags & 2) {
        EXPECT_EQ(vo_test::ReadWhole(path), wide ? Utf16(text) : text) << flags << wide;
      }
    }
  }
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kFileDialog).size(), 4u);
}

TEST(CoutRMat, RowsInBothForms) {
  const Vec a = {1, 4, 2.5, -5};  // rows (1, 2.5) and (4, -5)
  const std::string v1 = Field(1), v2 = Field(2.5), v3 = Field(4), v4 = Field(-5);
  {
    PipeConsole console;
    CoutRMat(nullptr, 2, 2, a.data(), 1, kNoFileHandle);
    EXPECT_EQ(console.Output(), v1 + "\t" + v2 + "\n" + v3 + "\t" + v4 + "\n");
  }
  {
    PipeConsole console;
    CoutRMatA("M", 2, 2, a.data(), 1, kNoFileHandle);
    EXPECT_EQ(console.Output(), "M" + v1 + "\t" + v2 + "\t\n" + v3 + "\t" + v4 + "\t\n");
  }
  {
    PipeConsole console;
    CoutRMatA("M", 0, 2, a.data(), 1, kNoFileHandle);
    CoutRMat(u"N", 2, 2, nullptr, 1, kNoFileHandle);
    EXPECT_EQ(console.Output(), "MN");  // the titles only
  }
}

TEST(CoutRArrs, ArraysAsColumns) {
  const Vec a = {1, 2}, b = {3, 4};
  const std::string one = Field(1), two = Field(2), three = Field(3), four = Field(4);
  {
    PipeConsole console;
    CoutRArrsA(nullptr, 2, 1, kNoFileHandle, a.data(), b.data(), static_cast<const f64*>(nullptr));
    EXPECT_EQ(console.Output(), one + "\t" + three + "\t\n" + two + "\t" + four + "\t\n");
  }
  {
    PipeConsole console;
    CoutRArrs(u"T", 2, 1, kNoFileHandle, a.data(), static_cast<const f64*>(nullptr));
    CoutRArrs(u"T", 0, 1, kNoFileHandle, a.data(), static_cast<const f64*>(nullptr));
    CoutRArrs(u"T", 2, 1, kNoFileHandle, static_cast<const f64*>(nullptr));
    EXPECT_EQ(console.Output(), "T" + one + "\n" + two + "\n");
  }
}

TEST(CinRMat, ReadsRowsAndTransposes) {
  {
    PipeConsole console("1 2\n3 4\n5 6\n");
    u32 rows = 3, cols = 4;
    Vec buffer(12, -1.0);
    ASSERT_EQ(CinRMatA("Matrix", &rows, &cols, buffer.data(), 1, 0), 0u);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(cols, 2u);
    EXPECT_EQ(Vec(buffer.begin(), buffer.begin() + 6), (Vec{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(buffer[6], -1.0);  // nothing written past what was read
  }
  {
    PipeConsole console("1 2\n3 4\n");
    u32 rows = 3, cols = 4;
    Vec buffer(12);
    EXPECT_EQ(CinRMat(u"Matrix", &rows, &cols, buffer.data(), 1, 0), VO_ERR_MISSING_ARGUMENT);
  }
  {
    // Without exact, the lines read make the matrix; a line of another width ends the input.
    PipeConsole console("1 2\n3 4\n5\n7 8\n");
    u32 rows = 4, cols = 2;
    Vec buffer(8, -1.0);
    ASSERT_EQ(CinRMat(u"Matrix", &rows, &cols, buffer.data(), 0, 0), 0u);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 2u);
    EXPECT_EQ(Vec(buffer.begin(), buffer.begin() + 4), (Vec{1, 3, 2, 4}));
  }
  {
    // A fixed width requires every line to be that wide; more numbers than the width never
    // spill over the caller's buffer.
    PipeConsole console("1 2 3\n4 5 6 7 8 9\n");
    u32 rows = 2, cols = 3;
    Vec buffer(7, -1.0);
    ASSERT_EQ(CinRMatA(nullptr, &rows, &cols, buffer.data(), 0, 1), 0u);
    EXPECT_EQ(buffer[6], -1.0);
    EXPECT_EQ(cols, 3u);
  }
  {
    PipeConsole console("");
    u32 rows = 2, cols = 0;
    Vec buffer(4);
    EXPECT_EQ(CinRMatA(nullptr, &rows, &cols, buffer.data(), 0, 0), VO_ERR_MISSING_ARGUMENT);
    cols = 2;
    EXPECT_EQ(CinRMatA(nullptr, &rows, &cols, nullptr, 0, 0), VO_ERR_MISSING_ARGUMENT);
    EXPECT_EQ(CinRMatA(nullptr, &rows, &cols, buffer.data(), 0, 0), VO_ERR_MISSING_ARGUMENT);  // no first line
  }
}

}  // namespace
