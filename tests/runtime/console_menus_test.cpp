/*
 * Checks the console menu runner and its lookup and markup helpers. A menu table starts with a
 * title entry, continues with items whose text begins with a hot key, and ends at a null text.
 * Each item calls Record with its number and the caller's context. The tests read keys from a
 * PipeConsole and check the printed menu, which handlers ran, the "Hit any key" waits, the beeps
 * recorded through a ScriptedUiResponder, and the keys left unread. The last tests cover
 * ConFindMenuItem and ConScipio lines for colour, clearing, titles and commands.
 */
#include "runtime/console_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console_capture.h"
#include "runtime/console_input.h"
#include "runtime/os/scripted_ui.h"

namespace {

using vo_test::PipeConsole;

// What the handlers saw: (argument, context) per call.
std::vector<std::pair<u32, u64>> g_calls;
// What Record returns. A test sets it to 22 to make every handler fail, and SetUp puts it back to
// 0.
ErrorCode g_answer = 0;

// The handler behind every menu item. It logs its argument and context, so tests can check which
// items ran and in what order.
ErrorCode Record(u32 argument, u64 context) {
  g_calls.emplace_back(argument, context);
  return g_answer;
}

// Entry 0 is the title and has no handler. Each item's text starts with its hot key and a blank,
// and the null entry ends the table.
const ConMenuItem kMenu[] = {
    {u"Files", nullptr, 0},
    {u"l Load", Record, 11},
    {u"d Drop", Record, 22},
    {nullptr, nullptr, 0},
};
// The 8-bit twin of kMenu, with the same items, for ConMenuA and ConFindMenuItemA.
const ConMenuItemA kMenuA[] = {
    {"Files", nullptr, 0},
    {"l Load", Record, 11},
    {"d Drop", Record, 22},
    {nullptr, nullptr, 0},
};

// The rule printed above and below the item list.
const std::string kRule = "\n -----------------------------------------------------------";

class ConsoleMenu : public testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_answer = 0;
  }
  vo::os::ScriptedUiResponder ui;  // records the beeps
  size_t Beeps() const { return ui.Of(vo::os::UiRequest::kToneBeep).size(); }
};

TEST_F(ConsoleMenu, ShowsTheTableAndRunsTheChosenHandler) {
  PipeConsole console("d\nq");
  // d runs Drop with its number 22 and the context 77. The newline after d answers the wait. Then
  // q matches no item, so it is echoed with " other" and ends the menu without a beep.
  EXPECT_EQ(ConMenu(kMenu, 0, 77), 0u);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], std::make_pair(u32{22}, u64{77}));
  // Each item is listed as its hot key, a tab and the rest of its text, followed by the line for
  // every other key.
  const std::string menu = "\nFiles" + kRule + "\n l\t Load\n d\t Drop\n other\t terminate" + kRule + "\n Your choice: ";
  EXPECT_EQ(console.Output(), menu + "d\n Hit any key to continue" + menu + "q other");
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(ConsoleMenu, FlagsAndKeys) {
  struct Case {
    const char* keys;
    u32 flags;
    std::vector<u32> handled;  // the arguments of the handlers that ran, in order
    size_t waits;              // "Hit any key" prompts
    size_t beeps;
    bool other;                // ended with " other"
    const char* leftOver;      // keys the menu did not read
  } cases[] = {
      {"l\nd\nx", 0, {11, 22}, 2, 0, true, ""},
      {" ", 0, {}, 0, 1, false, ""},                   // a blank beeps and ends the menu
      {"\x1b", 0, {}, 0, 1, false, ""},                 // so does a control key
      {"", 0, {}, 0, 1, false, ""},                     // the end of the input ends it too
      {"F", 0, {}, 0, 0, true, ""},                     // the title's first character is no hot key
      {"L", 0, {}, 0, 0, true, ""},                     // hot keys are case-sensitive
      {"dd", CON_MENU_ONE_PASS | CON_MENU_NO_WAIT, {22}, 0, 0, false, "d"},
      {"d\nd", CON_MENU_ONE_PASS, {22}, 1, 0, false, "d"},
      {"ldq", CON_MENU_NO_WAIT, {11, 22}, 0, 0, true, ""},
      {"l", 0, {11}, 1, 1, false, ""},                  // the input ends in the wait, then in the menu
  };
  // CON_MENU_ONE_PASS makes the menu return after the first handler, and CON_MENU_NO_WAIT skips
  // the wait after a handler. Without NO_WAIT, each newline answers a wait. Keys the menu did not
  // take are then collected with CinGetKeyA(1) until it returns 0 at the end of the input.
  for (const Case& c : cases) {
    g_calls.clear();
    vo::os::ScriptedUiResponder beeps;
    std::string left;
    std::string out;
    {
      PipeConsole console(c.keys);
      EXPECT_EQ(ConMenu(kMenu, c.flags, 0), 0u);
      while (const char key = CinGetKeyA(1)) left += key;
      out = console.Output();
    }
    std::vector<u32> handled;
    for (const auto& call : g_calls) handled.push_back(call.first);
    EXPECT_EQ(handled, c.handled) << c.keys;
    size_t waits = 0;
    for (size_t at = out.find("Hit any key"); at != std::string::npos; at = out.find("Hit any key", at + 1)) ++waits;
    EXPECT_EQ(waits, c.waits) << c.keys;
    EXPECT_EQ(beeps.Of(vo::os::UiRequest::kToneBeep).size(), c.beeps) << c.keys;
    // True when the output ends with the " other" echoed for a key that matches no item.
    EXPECT_EQ(out.size() >= 6 && out.compare(out.size() - 6, 6, " other") == 0, c.other) << c.keys;
    EXPECT_EQ(left, c.leftOver) << c.keys;
  }
}

TEST_F(ConsoleMenu, UnknownKeyBeepsAtEightHundredEightyHertz) {
  PipeConsole console(" ");
  ConMenu(kMenu, 0, 0);
  const auto tones = ui.Of(vo::os::UiRequest::kToneBeep);
  ASSERT_EQ(tones.size(), 1u);
  // An unknown key is recorded as one tone request, with 880 as its code and 300 as its value.
  EXPECT_EQ(tones[0].code, 880u);
  EXPECT_EQ(tones[0].value, 300u);
}

TEST_F(ConsoleMenu, HandlerErrorsAreShownAndTheMenuGoesOn) {
  // Every handler fails with 22. The menu shows each error, waits, and carries on until q.
  g_answer = 22;
  PipeConsole console("l\nd\nq");
  EXPECT_EQ(ConMenu(kMenu, 0, 0), 0u) << "the wide menu always answers 0";
  EXPECT_EQ(g_calls.size(), 2u);
  const std::string out = console.Output();
  EXPECT_NE(out.find("l Error 22: Missing argument(s)\n\n Hit any key"), std::string::npos);
}

TEST_F(ConsoleMenu, EightBitMenuAnswersTheLastHandlersCode) {
  struct Case {
    const char* keys;
    u32 flags;
    ErrorCode expected;
  } cases[] = {{"l\nq", 0, 22}, {"d", CON_MENU_ONE_PASS | CON_MENU_NO_WAIT, 22}, {"q", 0, 0}, {"", 0, 0}};
  // The 8-bit menu returns the code of the last handler that ran, even when a later q ended the
  // menu, and 0 when no handler ran. The error line is printed exactly when a handler failed.
  for (const Case& c : cases) {
    g_answer = 22;
    PipeConsole console(c.keys);
    EXPECT_EQ(ConMenuA(kMenuA, c.flags, 0), c.expected) << c.keys;
    const std::string out = console.Output();
    EXPECT_EQ(out.find(" Error 22: Missing argument(s)\n") != std::string::npos, c.expected != 0) << c.keys;
  }
}

TEST_F(ConsoleMenu, ClearsTheScreenAsItsFlagsSay) {
  const std::string clear = "\x1b[H\x1b[J";
  struct Case {
    u32 flags;
    size_t clears;
  } cases[] = {{0, 0}, {CON_MENU_CLEAR_BEFORE, 2}, {CON_MENU_CLEAR_CHOSEN, 1},
               {CON_MENU_CLEAR_BEFORE | CON_MENU_CLEAR_CHOSEN, 3}};
  for (const Case& c : cases) {
    // The screen is a terminal, so the clearing escapes are actually written; keys still come from
    // the pipe.
    PipeConsole console("l\nq", true);  // keys from a pipe, the screen a terminal
    ConMenu(kMenu, c.flags, 0);
    const std::string out = console.Output();
    size_t clears = 0;
    for (size_t at = out.find(clear); at != std::string::npos; at = out.find(clear, at + 1)) ++clears;
    // CON_MENU_CLEAR_BEFORE clears before each of the two times the menu is shown.
    // CON_MENU_CLEAR_CHOSEN clears once, after the choice that ran a handler. Both together give
    // 3.
    EXPECT_EQ(clears, c.clears) << c.flags;
    if (c.flags == CON_MENU_CLEAR_CHOSEN) {
      EXPECT_LT(out.find("Your choice"), out.find(clear));
    }
  }
}

TEST_F(ConsoleMenu, EmptyTables) {
  PipeConsole console("l");
  const ConMenuItem onlyEnd[] = {{nullptr, nullptr, 0}};
  EXPECT_EQ(ConMenu(nullptr, 0, 0), 0u);
  EXPECT_EQ(ConMenuA(nullptr, 0, 0), 0u);
  EXPECT_EQ(ConMenu(onlyEnd, 0, 0), 0u);
  // A null table and a table with only the end entry print nothing and return 0.
  EXPECT_EQ(console.Output(), "");
  const ConMenuItem titleOnly[] = {{u"T", nullptr, 0}, {nullptr, nullptr, 0}};
  PipeConsole again("T");
  EXPECT_EQ(ConMenu(titleOnly, 0, 0), 0u);
  // A table with only a title still prompts. T is not a hot key there, so it ends the menu as "
  // other".
  EXPECT_NE(again.Output().find("T other"), std::string::npos);
}

TEST(ConsoleMenuFind, FirstItemWhoseTextBeginsWithTheKey) {
  const ConMenuItem table[] = {{u"\tTitle", nullptr, 0}, {u"a one", nullptr, 0}, {u"", nullptr, 0},
                               {u"a again", nullptr, 0}, {nullptr, nullptr, 0}};
  // A key finds the first entry whose text begins with it, the title included: the tab finds index
  // 0, and a finds 1, not 3. Empty text never matches. No match, a key of 0 or a null table gives
  // 0xFFFFFFFF.
  const std::pair<wch, u32> cases[] = {{u'\t', 0}, {u'a', 1}, {u'b', 0xFFFFFFFF}, {0, 0xFFFFFFFF}};
  for (const auto& [key, index] : cases) EXPECT_EQ(ConFindMenuItem(key, table), index) << int(key);
  EXPECT_EQ(ConFindMenuItem(u'a', nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(ConFindMenuItemA('d', kMenuA), 2u);
  EXPECT_EQ(ConFindMenuItemA('F', kMenuA), 0u);
}

// ---- Markup ----------------------------------------------------------------------------------

TEST(ConsoleMarkup, ColoursTitleAndClearing) {
  struct Case {
    const char* line;
    const char* terminal;  // what a terminal gets
    const char* plain;     // what a pipe gets
  } cases[] = {
      {"Cprun", "\x1b[93mrun", "run"},  // the colour stays set
      {"Cefail", "\x1b[91mfail", "fail"},
      {"Cggrey", "\x1b[37mgrey", "grey"},
      {"Chhi", "\x1b[92mhi", "hi"},
      {"Ciin", "\x1b[96min", "in"},
      {"Cmme", "\x1b[96mme", "me"},
      {"Czx", "\x1b[0mx", "x"},
      {"C", "\x1b[0m", ""},  // no letter, no text
      {"Xs", "\x1b[H\x1b[J", ""},
      {"X", "", ""},
      {"Xt", "", ""},
      {"TMy title", "\x1b]0;My title\a", ""},
      {"Tbad\a\x1b]2;x", "\x1b]0;bad]2;x\a", ""},  // control characters cannot end the title
      {"Q", "", ""},
      {"", "", ""},
  };
  // Each line runs twice: in 8-bit form onto a terminal, where the escapes appear, and widened
  // unit by unit onto a pipe, where only the plain text remains.
  for (const Case& c : cases) {
    {
      PipeConsole terminal("", true);
      // Colour, clearing and title lines all return 0, and so does an empty line.
      EXPECT_EQ(ConScipioA(c.line), 0u);
      EXPECT_EQ(terminal.Output(), c.terminal) << c.line;
    }
    {
      std::u16string wide;
      for (const char* p = c.line; *p; ++p) wide += char16_t(*p);
      PipeConsole pipe;
      EXPECT_EQ(ConScipio(wide.c_str()), 0u);
      EXPECT_EQ(pipe.Output(), c.plain) << c.line;
    }
  }
  EXPECT_EQ(ConScipio(nullptr), 0u);
  EXPECT_EQ(ConScipioA(nullptr), 0u);
}

TEST(ConsoleMarkup, CommandsAnswerTheirExitStatus) {
  // An S line runs the rest as a command and returns its exit status. A command ended by a signal
  // gives 0xFFFFFFFF.
  EXPECT_EQ(ConScipio(u"Sexit 3"), 3u);
  EXPECT_EQ(ConScipioA("Strue"), 0u);
  EXPECT_EQ(ConScipioA("Skill -9 $$"), 0xFFFFFFFFu) << "a command that did not exit on its own";
}

}  // namespace
