/*
 * Console menus over a table whose entry 0 is the title and whose later entries each begin with
 * their hot key, ended by an entry with a null text. RunMenu repeats a cycle of showing the table,
 * waiting for one key, finding the entry whose first character matches and calling its handler
 * with the entry's argument and the caller's context. Markup reads single lines whose first letter
 * picks an action: a text colour, a shell command, the console title or a screen clear.
 */
#include "runtime/console_menus.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/message_boxes.h"
#include "runtime/os/console.h"
#include "runtime/os/utf.h"
#include "runtime/text_units.h"

namespace vo {

namespace {

template <typename C>
using Units = std::basic_string<C>;

// The menu table of a twin: wide or 8-bit texts.
template <typename C>
using MenuItem = std::conditional_t<sizeof(C) == 2, ConMenuItem, ConMenuItemA>;

// The rule written under the title and again under the terminate line.
constexpr const char* kRule = "\n -----------------------------------------------------------";  // 59 dashes
constexpr u32 kUnknownKeyBeepMs = 300;
constexpr u32 kUnknownKeyBeepHz = 880;

template <typename C>
u32 FindItem(C key, const MenuItem<C>* table) {
  // A key of 0, which the end of the input gives, never selects an entry.
  if (!table || key == 0) return 0xFFFFFFFFu;  // no text begins with the terminator
  // The search starts at entry 0, so the title's first character matches too, and RunMenu treats
  // that as no choice.
  for (u32 i = 0; table[i].text; ++i)
    if (table[i].text[0] == key) return i;
  return 0xFFFFFFFFu;
}

template <typename C>
void ShowMenu(const MenuItem<C>* table) {
  const Units<C> rule = AsciiText<C>(kRule);
  ConSetTextColorID(CON_CYAN);
  ConWriteJoined<C>({AsciiText<C>("\n").c_str(), table[0].text, rule.c_str()});
  ConSetTextColorID(CON_NORMAL);
  for (const MenuItem<C>* item = table + 1; item->text; ++item) {
    const C* text = item->text;
    // Each hot key shows on its own line after a blank, in the prompt colour, and the text after
    // it follows a tab.
    const C hotKey[4] = {C('\n'), C(' '), text[0], 0};
    ConSetTextColorID(CON_YELLOW);
    ConWrite<C>(hotKey);
    ConSetTextColorID(CON_NORMAL);
    // An empty text has no hot key to skip and is written as it is.
    ConWriteJoined<C>({AsciiText<C>("\t").c_str(), text[0] ? text + 1 : text});
  }
  ConSetTextColorID(CON_YELLOW);
  ConWrite<C>(AsciiText<C>("\n other\t terminate").c_str());
  ConSetTextColorID(CON_NORMAL);
  ConWrite<C>(rule.c_str());
}

// Returns the code of the last handler that ran (0 when none ran). The end of the input
// reads as a key without a character, which ends the menu.
template <typename C>
ErrorCode RunMenu(const MenuItem<C>* table, u32 flags, u64 context) {
  // A null table or one without a title shows nothing and returns at once.
  if (!table || !table[0].text) return VO_OK;
  ErrorCode last = VO_OK;
  for (;;) {
    if (flags & CON_MENU_CLEAR_BEFORE) ConClear();
    ShowMenu<C>(table);
    const C key = ConWaitKey<C>(AsciiText<C>("\n Your choice: ").c_str(), 0);
    const u32 index = FindItem<C>(key, table);
    if (index == 0xFFFFFFFFu || index == 0) {
      // A printable key above the blank is answered with " other"; a blank, a control key or 0
      // gets a beep instead.
      if (UnitValue(key) > 32) ConWrite<C>(AsciiText<C>(" other").c_str());
      else OsBeep(kUnknownKeyBeepMs, kUnknownKeyBeepHz);
      return last;
    }
    if (flags & CON_MENU_CLEAR_CHOSEN) ConClear();
    const MenuItem<C>& item = table[index];
    // An entry with a null handler counts as a successful run.
    last = item.handler ? item.handler(item.argument, context) : VO_OK;
    if (last != VO_OK) ConWriteError<C>(last, AsciiText<C>("\n").c_str(), 0);
    if (flags & CON_MENU_NO_WAIT) ConWrite<C>(AsciiText<C>("\n").c_str());
    else ConWaitKey<C>(AsciiText<C>("\n Hit any key to continue").c_str(), 0);
    // Without CON_MENU_ONE_PASS the menu is shown again after each handler.
    if (flags & CON_MENU_ONE_PASS) return last;
  }
}

u32 ColourOfLetter(u32 letter) {
  switch (letter) {
    case 'e': return CON_RED;
    case 'g': return CON_GREY;
    case 'h': return CON_GREEN;
    case 'i':
    case 'm': return CON_CYAN;
    case 'p': return CON_YELLOW;
    default: return CON_NORMAL;
  }
}

template <typename C>
std::string Utf8(const C* text) {
  // Wide texts are converted to UTF-8 because the shell and the console title take 8-bit strings.
  if constexpr (sizeof(C) == 2) return os::ToUtf8(text);
  else return text;
}

// The exit status of the command, as the command interpreter reports it; all ones when it
// could not be started or did not exit on its own.
u32 RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  // std::system gives -1 when no command interpreter could be started, and WIFEXITED is false when
  // the command ended by a signal.
  if (status == -1 || !WIFEXITED(status)) return 0xFFFFFFFFu;
  return static_cast<u32>(WEXITSTATUS(status));
}

template <typename C>
u32 Markup(const C* line) {
  if (!line) return 0;
  switch (UnitValue(line[0])) {
    case 'C':
      // The letter after 'C' picks the colour; an unknown letter, or none at all, resets to the
      // normal colour.
      ConSetTextColorID(ColourOfLetter(UnitValue(line[1])));
      if (line[1]) ConWrite<C>(line + 2);  // "C" alone has no text to write
      return 0;
    case 'S':
      // Everything after 'S' is run as a shell command, and its exit status is the result.
      return RunCommand(Utf8(line + 1));
    case 'T':
      os::ConsoleSetTitle(Utf8(line + 1));
      return 0;
    case 'X':
      // Only the exact pair "Xs" clears the screen; any other text after 'X' does nothing.
      if (line[1] == C('s')) ConClear();
      return 0;
    default:
      // Any other first letter, an empty line included, does nothing and gives 0.
      return 0;
  }
}

}  // namespace

}  // namespace vo

using namespace vo;

VO_API u32 ConFindMenuItem(wch key, const ConMenuItem* table) { return FindItem<wch>(key, table); }
VO_API u32 ConFindMenuItemA(char key, const ConMenuItemA* table) { return FindItem<char>(key, table); }

VO_API ErrorCode ConMenu(const ConMenuItem* table, u32 flags, u64 context) {
  // The wide twin discards the last handler's code and always reports VO_OK, whereas the 8-bit
  // twin returns it.
  RunMenu<wch>(table, flags, context);
  return VO_OK;
}
VO_API ErrorCode ConMenuA(const ConMenuItemA* table, u32 flags, u64 context) {
  return RunMenu<char>(table, flags, context);
}

VO_API u32 ConScipio(const wch* line) { return Markup(line); }
VO_API u32 ConScipioA(const char* line) { return Markup(line); }
