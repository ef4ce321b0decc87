// The console as a terminal: text goes out as UTF-8 bytes on standard output, colours and
// screen control as ANSI escape sequences, and those only while standard output is a
// terminal (a file or a pipe receives plain text). Input comes from standard input through
// one buffer of our own, so that the rest of a line that a reader cut stays for the next
// reader; single keys come from the terminal in raw mode, or as the next character when
// standard input is a file or a pipe. The end of the input never blocks: every reader
// returns with what it has.
//
// Screen coordinates are columns and rows from 0 at the top left of the visible screen.
#pragma once

#include <string>
#include <string_view>

#include "runtime/vo_types.h"

namespace vo::os {

// The descriptors the console reads and writes: 0 and 1 unless a test points them at a pipe
// or a pseudo-terminal. Setting them drops whatever input was buffered from the old ones and
// returns the old pair.
struct ConsoleDescriptors {
  int input = 0;
  int output = 1;
};
ConsoleDescriptors SetConsoleDescriptors(ConsoleDescriptors descriptors);

// Whether the output is a terminal (escape sequences go out) and the input one (keys are
// read in raw mode).
bool ConsoleOutputIsTerminal();
bool ConsoleInputIsTerminal();

// Writes the bytes whatever the output is; interrupted and partial writes are continued.
void ConsoleWrite(std::string_view bytes);
// Writes an escape sequence when the output is a terminal; false (nothing written) otherwise
// or when the write failed. A failure leaves its reason in the thread's last-error value.
bool ConsoleControl(std::string_view sequence);

// Console colour identifiers: 1 bright red, 2 bright green, 3 bright blue, 4 yellow, 5 bright
// cyan, 6 bright magenta, 7 grey; 0 and every other id the terminal's normal text.
bool ConsoleSetColour(u32 id);
// The window title; control characters are left out so the text cannot end the sequence.
bool ConsoleSetTitle(std::string_view utf8);

// Size of the visible screen in cells (80 x 24 for a terminal that does not tell); false when
// the output is no terminal.
bool ConsoleScreenSize(u32* width, u32* height);
// Asks the terminal where the cursor is (the answer comes through the input, which must be
// the terminal too); false when there is no terminal or it does not answer in time.
bool ConsoleCursor(u32* x, u32* y);
bool ConsoleMoveCursor(u32 x, u32 y);
// Blanks `count` cells from (x, y) along the row without moving the cursor.
bool ConsoleBlankCells(u32 x, u32 y, u32 count);

// One line of input without its line end ("\n" or "\r\n"). At most `limit` characters are
// taken: UTF-16 units for the wide reader (a character is never split), bytes for the 8-bit
// one (a UTF-8 sequence is not split when it can be helped). A line that fills the limit
// exactly still loses its line end; the rest of a longer line stays for the next read.
// Returns false when the input was at its end before the first byte (the line is empty).
bool ConsoleReadLine(std::u16string* line, u64 limit);
bool ConsoleReadLine(std::string* line, u64 limit);

// Whether the input has been read to its end: the last attempt to read more found none (or
// failed) and nothing read is left. Never blocks. A terminal may deliver more after an end of
// file was typed; the next read that gets some clears it.
bool ConsoleInputEnded();

// One key press: the character as a UTF-16 unit (wide) or a byte. From a terminal it is read
// in raw mode after typed-ahead input was dropped, and keys that send an escape sequence
// (arrows, function keys) give 0; from a file or pipe it is the next character. At the end
// of the input the result is 0 and *ended is set.
u32 ConsoleReadKey(bool wide, bool* ended);

}  // namespace vo::os
