// The console commands of LibCommand: printing, markup and menus for console front ends.
#include <gtest/gtest.h>

#include <string>

#include "framework/commands/lib_command.h"
#include "runtime/console_capture.h"
#include "runtime/console_menus.h"

namespace {

using vo_test::PipeConsole;

// Remember stores what the menu handler receives in these globals, so the test can check them
// after LC_CON_MENU returns.
AppContext* g_seen = nullptr;
u32 g_argument = 0;

// The handler gets the context as a u64 and casts it back to the AppContext pointer. Returning 0
// lets the menu go on normally.
ErrorCode Remember(u32 argument, u64 context) {
  g_argument = argument;
  g_seen = reinterpret_cast<AppContext*>(context);
  return 0;
}

class ConsoleCommands : public testing::Test {
 protected:
  void SetUp() override { context = LibCommand(LC_CREATE, nullptr); }
  void TearDown() override { LibCommand(LC_FREE, context); }
  // The status comes from context->status after the call, not from LibCommand's return value. The
  // argument pointer travels as a u64 in context->argument.
  u32 Run(u32 code, const void* argument) {
    context->argument = reinterpret_cast<u64>(argument);
    LibCommand(code, context);
    return context->status;
  }
  AppContext* context = nullptr;
};

TEST_F(ConsoleCommands, PrintAndMarkup) {
  PipeConsole console;
  // The wide text must come out as UTF-8, with é becoming the bytes C3 A9. The final expectation
  // shows that each markup call adds only "marked" to the output, and that the two null arguments
  // add nothing.
  EXPECT_EQ(Run(LC_CON_PRINT, u"wide \u00E9 "), 0u);
  EXPECT_EQ(Run(LC_CON_PRINT_A, "narrow "), 0u);
  EXPECT_EQ(Run(LC_CON_MARKUP, u"Cpmarked"), 0u);
  EXPECT_EQ(Run(LC_CON_MARKUP, u"Sexit 4"), 0u) << "what the command answers is not passed on";
  EXPECT_EQ(Run(LC_CON_PRINT, nullptr), 0u);
  EXPECT_EQ(Run(LC_CON_MARKUP, nullptr), 0u);
  EXPECT_EQ(console.Output(), "wide \xC3\xA9 narrow marked");
}

// The flags travel in the title item's argument; the handlers receive the context.
TEST_F(ConsoleCommands, MenuTakesItsFlagsFromTheTitle) {
  const ConMenuItem menu[] = {
      {u"Tools", nullptr, CON_MENU_ONE_PASS | CON_MENU_NO_WAIT},
      {u"r Run", Remember, 5},
      {nullptr, nullptr, 0},
  };
  // "rr" is the scripted key input. The item's key is r, so the first r runs the handler once, and
  // a one-pass menu reads no further.
  PipeConsole console("rr");
  EXPECT_EQ(Run(LC_CON_MENU, menu), 0u);
  EXPECT_EQ(g_seen, context);
  EXPECT_EQ(g_argument, 5u);
  const std::string out = console.Output();
  EXPECT_EQ(out.find("Hit any key"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 2), "r\n") << "one pass, a newline, no wait";
  // A null menu is accepted and yields status 0.
  EXPECT_EQ(Run(LC_CON_MENU, nullptr), 0u);
}

}  // namespace
