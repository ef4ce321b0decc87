// Opening documents and addresses with the desktop, through the shell hook and through the
// desktop's own opener, and the local clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "file_fixture.h"
#include "runtime/clocks.h"
#include "runtime/desktop.h"
#include "runtime/errors.h"
#include "runtime/os/desktop_opener.h"
#include "runtime/os/last_error.h"
#include "runtime/os/scripted_ui.h"

namespace {

using vo_test::TempFolder;
using vo_test::WriteWhole;

TEST(ShellOpen, HandsTheTargetToTheHookAndReportsItsAnswer) {
  vo::os::ScriptedUiResponder ui;
  ui.PlanShellStatus(0);
  ui.PlanShellStatus(OS_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OsShellOpen(u"/data/Grüße.pdf"), 0u);
  EXPECT_EQ(OsShellOpenA("mailto:someone@example.org"), VO_ERR_SHELL_COMMAND);
  EXPECT_EQ(OsLastError, OS_ERROR_FILE_NOT_FOUND);
  const auto opened = ui.Of(vo::os::UiRequest::kShellOpen);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].caption, "open");
  EXPECT_EQ(opened[0].text, "/data/Grüße.pdf");
  EXPECT_EQ(opened[1].text, "mailto:someone@example.org");
  // Nothing to open never reaches the desktop.
  EXPECT_EQ(OsShellOpen(nullptr), VO_ERR_SHELL_COMMAND);
  EXPECT_EQ(OsShellOpenA(""), VO_ERR_SHELL_COMMAND);
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kShellOpen).size(), 2u);
}

TEST(ShellOpen, HeadlessDefaultOpensNothing) {
  EXPECT_EQ(OsShellOpenA("/"), VO_ERR_SHELL_COMMAND);
  EXPECT_EQ(OsLastError, OS_ERROR_NOT_SUPPORTED);
}

// A stand-in opener on PATH that notes what it was asked to open.
class DesktopOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    log = folder.At("opened.txt");
    WriteWhole(folder.At("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    ::chmod(folder.At("xdg-open").c_str(), 0755);
  }
  void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }
  void UsePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

  // The opener runs detached: wait until it has written its note (or give up after a while).
  std::string Opened(u64 lines) {
    for (int i = 0; i < 500; ++i) {
      const std::string text = vo_test::ReadWhole(log);
      if (static_cast<u64>(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return vo_test::ReadWhole(log);
  }

  TempFolder folder;
  std::string savedPath, log;
};

TEST_F(DesktopOpener, OpensExistingPathsAndAddresses) {
  UsePath(folder.path.string() + ":/usr/bin:/bin");
  WriteWhole(folder.At("guide with blanks.pdf"), "%PDF");
  EXPECT_EQ(vo::os::OpenWithDesktop(folder.At("guide with blanks.pdf")), 0u);
  EXPECT_EQ(vo::os::OpenWithDesktop("mailto:someone@example.org?subject=Tarnik feedback"), 0u);
  // The two openers run side by side: either may write first.
  const std::string opened = Opened(2);
  const std::string guide = folder.At("guide with blanks.pdf") + "\n";
  const std::string mail = "mailto:someone@example.org?subject=Tarnik feedback\n";
  EXPECT_TRUE(opened == guide + mail || opened == mail + guide) << opened;
}

TEST_F(DesktopOpener, RefusesMissingFilesAndAMissingOpener) {
  UsePath(folder.path.string() + ":/usr/bin:/bin");
  EXPECT_EQ(vo::os::OpenWithDesktop(folder.At("Tarnik_UserGuide.pdf")), u32{OS_ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(vo::os::OpenWithDesktop(folder.At("no folder/guide.pdf")), u32{OS_ERROR_PATH_NOT_FOUND});
  EXPECT_EQ(vo::os::OpenWithDesktop(""), u32{OS_ERROR_FILE_NOT_FOUND});
  UsePath(folder.At("empty"));
  EXPECT_EQ(vo::os::OpenWithDesktop("https://example.org"), u32{OS_ERROR_NOT_SUPPORTED});
  EXPECT_EQ(vo_test::ReadWhole(log), "");  // nothing was started
}

TEST(Clocks, LocalTimeMatchesTheSystemClock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = std::time(nullptr);
    OsDateTime now{};
    tOsLocalTime(&now);
    if (std::time(nullptr) != before) continue;  // a second boundary passed meanwhile
    std::tm local{};
    ::localtime_r(&before, &local);
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.month, local.tm_mon + 1);
    EXPECT_EQ(now.day, local.tm_mday);
    EXPECT_EQ(now.dayOfWeek, local.tm_wday);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_EQ(now.minute, local.tm_min);
    EXPECT_EQ(now.second, local.tm_sec);
    EXPECT_LT(now.millisecond, 1000);
    return;
  }
  FAIL() << "the clock kept crossing second boundaries";
}

}  // namespace
