// The utility commands that reach the desktop and the clock, and the four-word error-text
// request as an application builds it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/commands/lib_command.h"
#include "framework/data/vo_data.h"
#include "framework/utility/utility_commands.h"
#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/os/utf.h"
#include "runtime/strings.h"

using namespace vo;

namespace {

u32 gFailures = 0;
u64 CountFailures(u32 event, AppContext*) {
  if (event == EV_COMMAND_FAILED) ++gFailures;
  return 0;
}

// Six decimal numbers separated by "-", "-", " ", ":", ":", none with a leading zero.
bool IsUnpaddedDateTime(const std::string& text) {
  const char separators[] = {'-', '-', ' ', ':', ':', 0};
  u64 at = 0;
  for (char separator : separators) {
    const u64 start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start || (at - start > 1 && text[start] == '0')) return false;
    if (separator == 0) return at == text.size();
    if (at >= text.size() || text[at] != separator) return false;
    ++at;
  }
  return false;
}

class UtilityCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    gFailures = 0;
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    context->callback = CountFailures;
  }
  void TearDown() override { LibCommand(LC_FREE, context); }
  ErrorCode Run(u32 code, const void* argument) {
    context->argument = reinterpret_cast<u64>(argument);
    LibCommand(code, context);
    return context->status;
  }
  AppContext* context = nullptr;
  vo::os::ScriptedUiResponder ui;
};

// The record as an application lays it out: code in the first word, a word the commands do
// not read, then the wide and the 8-bit text pointers.
TEST_F(UtilityCommands, ErrorTextFillsTheThirdAndFourthWordOfAFourWordRecord) {
  const struct {
    u32 code;
    const char* text;
  } cases[] = {{21, "Missing parameters"}, {10, "Unknown command"}, {0x80001, "Allocation failure"}, {999, "Unnamed error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    u64 words[4] = {c.code, 0xDEADBEEFull, 0, 0};
    EXPECT_EQ(Run(LC_ERROR_TEXT_A, words), 0u);
    EXPECT_EQ(words[1], 0xDEADBEEFull);
    EXPECT_EQ(words[2], 0u);
    ASSERT_NE(words[3], 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(words[3]), c.text);
    EXPECT_EQ(Run(LC_ERROR_TEXT, words), 0u);
    ASSERT_NE(words[2], 0u);
    EXPECT_EQ(vo::os::ToUtf8(reinterpret_cast<const wch*>(words[2])), c.text);
  }
}

TEST_F(UtilityCommands, ShellOpenPassesTheTargetAndItsStatus) {
  ui.PlanShellStatus(0);
  ui.PlanShellStatus(2);  // the desktop found no such file
  EXPECT_EQ(Run(LC_SHELL_OPEN, u"https://example.org"), 0u);
  EXPECT_EQ(Run(LC_SHELL_OPEN, u"/nowhere/guide.pdf"), VO_ERR_SHELL_COMMAND);  // "Shell command error"
  EXPECT_EQ(Run(LC_SHELL_OPEN, u""), VO_ERR_UNDEFINED_FILE);
  EXPECT_EQ(Run(LC_SHELL_OPEN, nullptr), VO_ERR_UNDEFINED_FILE);
  const auto opened = ui.Of(vo::os::UiRequest::kShellOpen);
  ASSERT_EQ(opened.size(), 2u);  // an empty or missing target opens nothing
  EXPECT_EQ(opened[0].text, "https://example.org");
  EXPECT_EQ(opened[1].text, "/nowhere/guide.pdf");
  EXPECT_EQ(gFailures, 3u);
}

TEST_F(UtilityCommands, OpenFolderOpensTheSetsFolderAndNeverFails) {
  EXPECT_EQ(Run(LC_OPEN_FOLDER, reinterpret_cast<const void*>(0)), 0u);  // no data
  context->dataRoot = new cVoData(0);
  auto* set = new cVoData(0);
  context->dataRoot->AddChild(set);
  EXPECT_EQ(Run(LC_OPEN_FOLDER, reinterpret_cast<const void*>(0)), 0u);  // a set without a folder
  set->folder = vo::NewCopyStr<wch>(u"/data/viza/1/");
  ui.PlanShellStatus(3);  // even when the desktop cannot show it
  EXPECT_EQ(Run(LC_OPEN_FOLDER, reinterpret_cast<const void*>(0)), 0u);
  EXPECT_EQ(Run(LC_OPEN_FOLDER, reinterpret_cast<const void*>(1)), 0u);  // no such set
  const auto opened = ui.Of(vo::os::UiRequest::kShellOpen);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].text, "/data/viza/1/");
  EXPECT_EQ(gFailures, 0u);
}

TEST_F(UtilityCommands, LocalTimeTextHasNoLeadingZeros) {
  const struct {
    OsDateTime time;
    const char* text;
  } cases[] = {
      {{2026, 3, 4, 5, 9, 7, 3, 999}, "2026-3-5 9:7:3"},
      {{1999, 12, 5, 31, 23, 59, 59, 0}, "1999-12-31 23:59:59"},
      {{2000, 1, 6, 1, 0, 0, 0, 0}, "2000-1-1 0:0:0"},
  };
  for (const auto& c : cases) {
    char* text = NewLocalTimeText(c.time);
    EXPECT_STREQ(text, c.text);
    Kill(text);
  }
  EXPECT_EQ(Run(LC_LOCAL_TIME, nullptr), 0u);
  ASSERT_NE(context->result, 0u);
  const std::string now = reinterpret_cast<const char*>(context->result);
  EXPECT_TRUE(IsUnpaddedDateTime(now)) << now;
  EXPECT_EQ(Run(LC_FREE_ARRAY, &context->result), 0u);
  EXPECT_EQ(context->result, 0u);
}

}  // namespace
