// Opening documents, addresses and mails: through the shell hook, and through the desktop's
// opener that the library uses by default (a stand-in on PATH that notes its argument).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "file_fixture.h"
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

TEST(ShellOpen, NoErrorReportingServiceToLeave) {
  ClearOsLastError();
  EXPECT_FALSE(OsNoEmailsToMs(u"tarnik.exe"));
  EXPECT_EQ(OsLastError, u32{OS_ERROR_MOD_NOT_FOUND});
}

// A stand-in opener on PATH that notes what it was asked to open, one line each.
class DesktopOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    log = folder.At("opened.txt");
    InstallOpener("printf '%s\\n' \"$1\" >> '" + log + "'\n");
    UsePath(folder.path.string() + ":/usr/bin:/bin");
  }
  void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }
  void UsePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }
  void InstallOpener(const std::string& body) {
    WriteWhole(folder.At("xdg-open"), "#!/bin/sh\n" + body);
    ::chmod(folder.At("xdg-open").c_str(), 0755);
  }

  // The opener may still be running when the call returns: wait until it has written its
  // notes (or give up after a while).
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
  WriteWhole(folder.At("guide with blanks.pdf"), "%PDF");
  EXPECT_EQ(vo::os::OpenWithDesktop(folder.At("guide with blanks.pdf")), 0u);
  EXPECT_EQ(vo::os::OpenWithDesktop("mailto:someone@example.org?subject=Tarnik feedback"), 0u);
  EXPECT_EQ(Opened(2), folder.At("guide with blanks.pdf") + "\nmailto:someone@example.org?subject=Tarnik feedback\n");
}

TEST_F(DesktopOpener, RefusesMissingFilesAndAMissingOpener) {
  EXPECT_EQ(vo::os::OpenWithDesktop(folder.At("Tarnik_UserGuide.pdf")), u32{OS_ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(vo::os::OpenWithDesktop(folder.At("no folder/guide.pdf")), u32{OS_ERROR_PATH_NOT_FOUND});
  EXPECT_EQ(vo::os::OpenWithDesktop(""), u32{OS_ERROR_FILE_NOT_FOUND});
  UsePath(folder.At("empty"));
  EXPECT_EQ(vo::os::OpenWithDesktop("https://example.org"), u32{OS_ERROR_NOT_SUPPORTED});
  // Through the exported routine: a shell error with the reason kept.
  EXPECT_EQ(OsShellOpenA("https://example.org"), VO_ERR_SHELL_COMMAND);
  EXPECT_EQ(OsLastError, u32{OS_ERROR_NOT_SUPPORTED});
  EXPECT_EQ(vo_test::ReadWhole(log), "");  // nothing was started
}

// Addresses get "http://" unless they name their scheme; mails get "mailto:" and the subject.
// The opener is started without a shell: quotes, '$' and blanks reach it as they stand.
TEST_F(DesktopOpener, AddressesAndMailsReachTheOpener) {
  struct Case {
    std::function<ErrorCode()> call;
    const char* opened;
  } cases[] = {
      {[] { return OsOpenUrl(u"example.org/viza?set=1"); }, "http://example.org/viza?set=1"},
      {[] { return OsOpenUrl(u"http://example.org"); }, "http://example.org"},
      {[] { return OsOpenUrlA("https://example.org/Grüße"); }, "https://example.org/Grüße"},
      {[] { return OsOpenUrlA("ftp://files.example.org"); }, "ftp://files.example.org"},
      {[] { return OsOpenUrl(u"localhost:8080/a"); }, "http://localhost:8080/a"},
      {[] { return OsOpenUrl(nullptr); }, "http://"},
      {[] { return OsOpenUrlA("example.org/$(touch x)'\"`;a b"); }, "http://example.org/$(touch x)'\"`;a b"},
      {[] { return OsMailTo(u"someone@example.org", u"Tarnik feedback"); },
       "mailto:someone@example.org?subject=Tarnik feedback"},
      {[] { return OsMailTo(u"mailto:someone@example.org", u""); }, "mailto:someone@example.org"},
      {[] { return OsMailToA("someone@example.org", nullptr); }, "mailto:someone@example.org"},
      {[] { return OsMailToA("Jörg <j@example.org>", "a&b=c d"); }, "mailto:Jörg <j@example.org>?subject=a&b=c d"},
  };
  std::string expected;
  u64 lines = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 0u) << c.opened;
    expected += std::string(c.opened) + "\n";
    EXPECT_EQ(Opened(++lines), expected);
  }
  EXPECT_EQ(::access(folder.At("x").c_str(), F_OK), -1);  // no shell ran the '$(...)'
}

TEST_F(DesktopOpener, AMailWithoutAddressOpensNothing) {
  EXPECT_EQ(OsMailTo(nullptr, u"subject"), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(OsMailTo(u"", u"subject"), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(OsMailToA(nullptr, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(vo_test::ReadWhole(log), "");
}

// The opener's exit code says why it failed; the caller gets a shell error with that reason.
TEST_F(DesktopOpener, AFailingOpenerIsAShellError) {
  struct Case {
    int exitCode;
    u32 reason;
  } cases[] = {
      {1, OS_ERROR_INVALID_PARAMETER},
      {2, OS_ERROR_FILE_NOT_FOUND},
      {3, OS_ERROR_NOT_SUPPORTED},
      {4, OS_ERROR_GEN_FAILURE},
      {127, OS_ERROR_GEN_FAILURE},
  };
  for (const Case& c : cases) {
    InstallOpener("exit " + std::to_string(c.exitCode) + "\n");
    EXPECT_EQ(OsOpenUrl(u"example.org"), VO_ERR_SHELL_COMMAND) << c.exitCode;
    EXPECT_EQ(OsLastError, c.reason) << c.exitCode;
  }
  // An opener that cannot be run at all.
  WriteWhole(folder.At("xdg-open"), "not a program");
  EXPECT_EQ(OsMailTo(u"someone@example.org", nullptr), VO_ERR_SHELL_COMMAND);
  EXPECT_EQ(OsLastError, u32{OS_ERROR_GEN_FAILURE});
}

// A relative name that begins with '-' reaches the opener as "./name", never as an option;
// other names, and addresses, reach it as they stand. The opener notes how many arguments it
// got and the first.
TEST_F(DesktopOpener, ANameLikeAnOptionReachesTheOpenerAsAPath) {
  InstallOpener("printf '%s %s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
  for (const char* name : {"--help", "-x.pdf", "a-b.pdf"}) WriteWhole(folder.At(name), "%PDF");
  char* saved = ::getcwd(nullptr, 0);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(::chdir(folder.path.c_str()), 0);
  EXPECT_EQ(OsShellOpenA("--help"), 0u);
  EXPECT_EQ(OsShellOpen(u"-x.pdf"), 0u);
  EXPECT_EQ(OsShellOpenA("a-b.pdf"), 0u);
  EXPECT_EQ(OsShellOpenA((folder.path / "--help").c_str()), 0u);
  EXPECT_EQ(Opened(4), "1 ./--help\n1 ./-x.pdf\n1 a-b.pdf\n1 " + folder.At("--help") + "\n");
  EXPECT_EQ(::chdir(saved), 0);
  std::free(saved);
}

// An opener that keeps running (a viewer it runs itself) does not hold the caller.
TEST_F(DesktopOpener, TheCallerDoesNotWaitForABusyOpener) {
  const std::string gate = folder.At("gate");
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  InstallOpener("printf '%s\\n' \"$1\" >> '" + log + "'\nread line < '" + gate + "'\necho ended >> '" + log + "'\n");
  EXPECT_EQ(OsOpenUrl(u"example.org"), 0u);
  EXPECT_EQ(Opened(1), "http://example.org\n");  // started, and still waiting at the gate
  const int fd = ::open(gate.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "go\n", 3), 3);
  ::close(fd);
  EXPECT_EQ(Opened(2), "http://example.org\nended\n");
}

}  // namespace
