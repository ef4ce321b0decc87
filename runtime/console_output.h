// Console output: texts, numbers, prompts and error lines in the console colours, and the
// screen and cursor control of console programs. Wide text goes out as UTF-8, 8-bit text as
// it is. Colours and screen control reach a terminal only; written to a file or a pipe, the
// output is the plain text. Every routine that changes the colour returns to the normal
// text (id 0) before it ends. A null string argument is skipped.
#pragma once

#include <cstdio>
#include <initializer_list>

#include "runtime/files.h"
#include "runtime/vo_types.h"

// Console colour identifiers; 0 and any id not named here are the normal text.
enum : u32 {
  CON_NORMAL = 0,
  CON_RED = 1,      // error lines
  CON_GREEN = 2,
  CON_BLUE = 3,
  CON_YELLOW = 4,   // prompts, menu hot keys
  CON_CYAN = 5,     // typed input and keys, menu titles
  CON_MAGENTA = 6,
  CON_GREY = 7,
};

// The colour of what follows; false when there is no terminal to colour.
VO_API bool ConSetTextColorID(u32 id);

// s1 .. s6 joined, in one write.
VO_API void Cout(const wch* s1, const wch* s2 = nullptr, const wch* s3 = nullptr, const wch* s4 = nullptr,
                 const wch* s5 = nullptr, const wch* s6 = nullptr);
VO_API void CoutA(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr, const char* s4 = nullptr,
                  const char* s5 = nullptr, const char* s6 = nullptr);
VO_API void CoutStr(const wch* s);
VO_API void CoutStrA(const char* s);
// The text of the library's formatting engine.
VO_API void Coutf(const wch* format, ...);
VO_API void CoutfA(const char* format, ...);
// As Cout, in the prompt colour.
VO_API void CoutPrompt(const wch* s1, const wch* s2 = nullptr, const wch* s3 = nullptr, const wch* s4 = nullptr,
                       const wch* s5 = nullptr, const wch* s6 = nullptr);
VO_API void CoutPromptA(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr,
                        const char* s4 = nullptr, const char* s5 = nullptr, const char* s6 = nullptr);
VO_API void CoutChr(wch c);
VO_API void CoutChrA(char c);

// Label, value, suffix in one write. The integer writers take a radix from 2 to 16 (capital
// letters); CoutDword and CoutLong put blanks before the digits up to `width` characters.
VO_API void CoutChar(const wch* label, wch c, const wch* suffix);
VO_API void CoutCharA(const char* label, char c, const char* suffix);
VO_API void CoutBool(const wch* label, bool b, const wch* suffix);
VO_API void CoutBoolA(const char* label, bool b, const char* suffix);
VO_API void CoutDword(const wch* label, u32 value, const wch* suffix, u32 width, u32 radix);
VO_API void CoutDwordA(const char* label, u32 value, const char* suffix, u32 width, u32 radix);
VO_API void CoutLong(const wch* label, i32 value, const wch* suffix, u32 width, u32 radix);
VO_API void CoutLongA(const char* label, i32 value, const char* suffix, u32 width, u32 radix);
// -2^63 and all ones are the integer routines' "no value": written as "_InvalidQLONG" and
// "_InvalidQWORD".
VO_API void CoutQlong(const wch* label, i64 value, const wch* suffix, u32 radix);
VO_API void CoutQlongA(const char* label, i64 value, const char* suffix, u32 radix);
VO_API void CoutQword(const wch* label, u64 value, const wch* suffix, u32 radix);
VO_API void CoutQwordA(const char* label, u64 value, const char* suffix, u32 radix);
// x with `digits` significant digits in the radix (RealToBuffer).
VO_API void CoutReal(const wch* label, f64 x, const wch* suffix, i32 digits, i32 radix);
VO_API void CoutRealA(const char* label, f64 x, const char* suffix, i32 digits, i32 radix);
// "NULL" for 0, "INVALID" for all ones, else "0x" and hexadecimal digits.
VO_API void CoutPointer(const wch* label, u64 pointer, const wch* suffix);
VO_API void CoutPointerA(const char* label, u64 pointer, const char* suffix);
// The name of every set status bit, each followed by a blank.
VO_API void CoutNumFlags(const wch* label, u32 flags, const wch* suffix);
VO_API void CoutNumFlagsA(const char* label, u32 flags, const char* suffix);
// An error line in red: " Error <code>: <text of the code>" for a code, the given text for
// code 0; then a newline, and with `wait` a key press.
VO_API void CoutError(ErrorCode code, const wch* text, u32 wait);
VO_API void CoutErrorA(ErrorCode code, const char* text, u32 wait);
// The bytes as binary (mode 1) or hexadecimal (mode 3) digits.
VO_API void CoutMemA(const char* label, const void* memory, u64 n, u32 mode);

// Screen and cursor control; nothing happens without a terminal.
VO_API void ConClear();
VO_API void ConClearEndOfLine();
VO_API void ConClearEndOfScreen();
// Blanks the cells from (x1, y1) up to, not including, (x2, y2), row after row; with `move`
// the cursor goes to (x1, y1).
VO_API void ConClearSection(u32 x1, u32 y1, u32 x2, u32 y2, bool move);
// get: the cursor's column and row into *x and *y; otherwise the cursor moves to (*x, *y).
// 0, or 5 with the system's error number in OsLastError when there is no terminal.
VO_API ErrorCode ConGetOrSetCursorLocation(u32* x, u32* y, bool get);

namespace vo {

// The twins' bodies, for code written once over the unit type (wch or char).
template <typename C> void ConWrite(const C* text);  // CoutStr
template <typename C> void ConWriteJoined(std::initializer_list<const C*> parts);  // Cout
template <typename C> void ConWriteCharacter(C c);  // CoutChr
template <typename C> void ConWriteError(ErrorCode code, const C* text, u32 wait);  // CoutError

// A printer's line in the twin's units, formatted with the C library's formatted print (its
// standard conversions, not the library's engine); the formats and numbers are plain ASCII.
inline constexpr u64 kPrintLineSize = 512;
template <typename C, typename... Args>
void FormatPrintLine(C (&line)[kPrintLineSize], const char* format, Args... args) {
  char text[kPrintLineSize];
  std::snprintf(text, kPrintLineSize, format, args...);
  for (u64 i = 0; i < kPrintLineSize; ++i) {
    line[i] = static_cast<C>(text[i]);
    if (text[i] == 0) break;
  }
}

// Where a printer writes its lines: the console (bit 0 of the destination word) and a file
// (bit 1). With bit 1 and no file given (a handle of 0 or all ones) a new file is asked for
// with FileCreateByDialog under the title "Specify a new output file name"; when none comes,
// bit 1 is dropped. A file asked for here is closed, with flushing, when the object ends.
enum : u32 { PRINT_TO_CONSOLE = 0x1, PRINT_TO_FILE = 0x2 };

template <typename C>
class PrintDestination {
 public:
  PrintDestination(u32 destination, FileHandle file);
  ~PrintDestination();
  PrintDestination(const PrintDestination&) = delete;
  PrintDestination& operator=(const PrintDestination&) = delete;

  bool ToConsole() const { return (destination_ & PRINT_TO_CONSOLE) != 0; }
  bool ToFile() const { return (destination_ & PRINT_TO_FILE) != 0; }
  void Write(const C* line) const;

 private:
  u32 destination_;
  FileHandle file_;
  bool ownFile_ = false;
};

}  // namespace vo
