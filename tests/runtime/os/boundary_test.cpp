#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/memory.h"
#include "runtime/os/command_line.h"
#include "runtime/os/last_error.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"

namespace {

using namespace vo::os;

TEST(Utf, RoundTripsAndReplacements) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"acqus", "acqus"},
      {u"Grüße", "Gr\xC3\xBC\xC3\x9F" "e"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(c.wide), c.utf8);
    EXPECT_EQ(ToUtf16(c.utf8), c.wide);
  }
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // unpaired surrogate
  EXPECT_EQ(ToUtf16("a\xFF" "b"), u"a\uFFFDb");                             // not a lead byte
  EXPECT_EQ(ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");                          // overlong
  EXPECT_EQ(ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");                          // cut short
  EXPECT_EQ(ToUtf8(static_cast<const wch*>(nullptr)), "");
  wch* s = NewWideFromUtf8("µs");
  EXPECT_EQ(std::u16string(s), u"µs");
  Kill(s);
}

TEST(CommandLine, SplitTable) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   a  ", {"prog", "a"}},
      {"\"C:/Program Files/x\" -v", {"C:/Program Files/x", "-v"}},
      {"p \"a b\"c d", {"p", "a bc", "d"}},
      {"p a\\b \\\\server", {"p", "a\\b", "\\\\server"}},   // lone backslashes are literal
      {"p \"a\\\"b\"", {"p", "a\"b"}},                       // \" is a quote
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},                  // \\" is a backslash, then the end quote
      {"p \"\"", {"p", ""}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLine, QuotingRoundTrips) {
  std::vector<std::string> args = {"prog", "plain", "with blank", "", "quote\"inside", "trail\\", "a\\\\\"b"};
  EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args);
  EXPECT_EQ(QuoteArgument("plain"), "plain");
  EXPECT_EQ(QuoteArgument("a b"), "\"a b\"");
}

TEST(UiHooks, InstallFallsBackToDefaultsAndRestores) {
  static int boxes = 0;
  UiHooks mine;
  mine.messageBox = [](void*, const MessageBoxRequest&) -> u32 { ++boxes; return IDNO; };
  UiHooks previous = InstallUiHooks(mine);
  EXPECT_EQ(MessageBox("t", "c", MB_YESNO), u32(IDNO));
  EXPECT_EQ(boxes, 1);
  std::string folder = "unchanged";
  EXPECT_FALSE(FolderDialog({"t", 0}, &folder));  // a missing hook answers as the default
  EXPECT_EQ(folder, "unchanged");
  // The clipboard and the opener are the defaults (the display's clipboard is tested where
  // no other test process can take it meanwhile).
  const UiHooks installed = CurrentUiHooks();
  EXPECT_EQ(installed.clipboardSetText, DefaultUiHooks().clipboardSetText);
  EXPECT_EQ(installed.clipboardGetText, DefaultUiHooks().clipboardGetText);
  EXPECT_EQ(ShellOpen("open", "/no such folder/x.pdf"), u32{OS_ERROR_PATH_NOT_FOUND});
  EXPECT_EQ(PumpEvents(), 0u);
  InstallUiHooks(previous);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox("t", "c", MB_YESNO | 0x100), u32(IDNO));  // the default button, here the second
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes, 1);
}

}  // namespace
