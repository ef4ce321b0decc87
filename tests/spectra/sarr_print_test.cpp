/*
 * Checks that CoutSArr and its narrow twin CoutSArrA print each point of a split array as a line
 * of index, real part and imaginary part: to the console when flag bit 1 is set, and to a file
 * when bit 2 is set. Without a file handle the routines ask for a path through a file dialog,
 * answered here by a scripted UI responder. A cancelled dialog still leaves the console output. A
 * handle that is passed in is written without a dialog, and empty or null input prints nothing and
 * asks nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/console_capture.h"
#include "runtime/file_fixture.h"
#include "runtime/files.h"
#include "runtime/os/scripted_ui.h"
#include "spectra/sarr.h"

namespace {

using vo_test::PipeConsole;

// Two points: 1 - 0.5i and 0.25 + 2i.
const f64 kPoints[] = {1.0, 0.25, -0.5, 2.0};
// Each line begins with a newline and a space, then the index, real part and imaginary part
// separated by tabs with fifteen decimals, read from the split layout of kPoints.
const std::string kText =
    "\n 0\t1.000000000000000\t-0.500000000000000"
    "\n 1\t0.250000000000000\t2.000000000000000";

TEST(SArrPrint, ConsoleFileOrBoth) {
  vo::os::ScriptedUiResponder ui;
  vo_test::TempFolder folder;
  for (const u32 flags : {1u, 2u, 3u}) {
    for (const bool wide : {true, false}) {
      const std::string path = folder.At("points" + std::to_string(flags) + (wide ? "w" : "a"));
      // The planned path answers the next file dialog. When the flags ask for no file it goes
      // unused, so it is cleared below to keep it from answering a later dialog.
      ui.PlanFile(path);
      PipeConsole console;
      if (wide) CoutSArr(2, kPoints, flags, kNoFileHandle);
      else CoutSArrA(2, kPoints, flags, kNoFileHandle);
      EXPECT_EQ(console.Output(), flags & 1 ? kText : "") << flags;
      if (!(flags & 2)) {
        ui.files.clear();
        continue;
      }
      // The wide form writes its file in UTF-16, as every wide file routine does; the file it
      // asked for is closed when it returns.
      std::string expected;
      // As tested here, each character becomes itself followed by a zero byte.
      for (char c : kText) expected += wide ? std::string{c, '\0'} : std::string{c};
      EXPECT_EQ(vo_test::ReadWhole(path), expected) << flags << wide;
    }
  }
  // Flags 2 and 3, in both forms, make four dialogs.
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kFileDialog).size(), 4u) << "one dialog per printing to a file";
}

TEST(SArrPrint, CancelledFileStillPrintsToTheConsole) {
  vo::os::ScriptedUiResponder ui;
  ui.PlanFileCancel();
  PipeConsole console;
  CoutSArrA(2, kPoints, 3, kNoFileHandle);
  EXPECT_EQ(console.Output(), kText);
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kFileDialog).size(), 1u);
}

TEST(SArrPrint, GivenFileIsWrittenAndLeftOpen) {
  vo::os::ScriptedUiResponder ui;
  vo_test::TempFolder folder;
  const std::string path = folder.At("given.txt");
  FileHandle file = FileOpenA(path.c_str(), FILE_READWRITE | FILE_CREATE_NEW);
  ASSERT_NE(file, kNoFileHandle);
  CoutSArrA(2, kPoints, 2, file);
  // Writing after the print succeeds only because the routine left the handle it was given open.
  EXPECT_TRUE(FileWriteA(file, "\nend"));
  EXPECT_TRUE(FileClose(&file, true));
  EXPECT_EQ(vo_test::ReadWhole(path), kText + "\nend");
  EXPECT_TRUE(ui.Of(vo::os::UiRequest::kFileDialog).empty());
}

TEST(SArrPrint, NothingToPrintAsksNothing) {
  vo::os::ScriptedUiResponder ui;
  PipeConsole console;
  CoutSArr(0, kPoints, 3, kNoFileHandle);
  CoutSArrA(2, nullptr, 3, kNoFileHandle);
  EXPECT_EQ(console.Output(), "");
  EXPECT_TRUE(ui.Of(vo::os::UiRequest::kFileDialog).empty());
}

}  // namespace
