/*
 * Writes texts, labelled numbers, prompts and error lines to the console by turning each value
 * into units of the caller's type (wch or char), joining label, value and suffix, and handing the
 * result to the OS console in a single write, with wide text converted to UTF-8 on the way. The
 * bodies are templates over the unit type; the exported Cout twins only forward to them, and the
 * explicit instantiations near the end provide the wch and char versions other files link against.
 * Prompt and error writers set a colour and set the normal colour again before they return.
 * PrintDestination sends each printer line to the console, a file, or both. The screen routines
 * send terminal escape sequences, blank cell ranges row by row, and report cursor failures through
 * OsLastError.
 */
#include "runtime/console_output.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "runtime/console_input.h"
#include "runtime/errors.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/number_text.h"
#include "runtime/numflags.h"
#include "runtime/os/console.h"
#include "runtime/os/last_error.h"
#include "runtime/os/utf.h"
#include "runtime/text_units.h"

namespace vo {

namespace {

template <typename C>
using Units = std::basic_string<C>;

// Wide text leaves as UTF-8; 8-bit text is passed on as it is.
template <typename C>
void WriteUnits(const C* text, u64 n) {
  // An empty run makes no call to the console at all.
  if (n == 0) return;
  if constexpr (sizeof(C) == 2) {
    // Exactly n units are copied, so the text does not need a terminator at n.
    os::ConsoleWrite(os::ToUtf8(std::u16string(text, n)));
  } else {
    os::ConsoleWrite(std::string_view(text, n));
  }
}

template <typename C>
void WriteLabelled(const C* label, const Units<C>& value, const C* suffix) {
  ConWriteJoined<C>({label, value.c_str(), suffix});
}

// Blanks before the digits up to the width.
template <typename C>
Units<C> Padded(const C* digits, u64 length, u32 width) {
  // For digits "42" (length 2) and width 5 the result is "   42". A width at or below the length
  // adds no blanks and never cuts digits.
  Units<C> text(width > length ? width - length : 0, C(' '));
  return text.append(digits, length);
}

template <typename C>
void WriteUnsigned(const C* label, u64 value, const C* suffix, u32 width, u32 radix) {
  C digits[72];
  // n is the count of digits written; it is passed on as the length, so no terminator is relied
  // on.
  const u64 n = UnsignedToBuffer<C>(value, digits, radix);
  WriteLabelled<C>(label, Padded<C>(digits, n, width), suffix);
}

template <typename C>
void WriteSigned(const C* label, i64 value, const C* suffix, u32 width, u32 radix) {
  C digits[72];
  const u64 n = SignedToBuffer<C>(value, digits, radix);
  WriteLabelled<C>(label, Padded<C>(digits, n, width), suffix);
}

// -2^63 and all ones are the integer routines' "no value".
template <typename C>
void WriteQlong(const C* label, i64 value, const C* suffix, u32 radix) {
  // The sentinel is tested before WriteSigned so it never reaches the digit routine; width 0 means
  // the digits are written without padding.
  if (value == INT64_MIN) WriteLabelled<C>(label, AsciiText<C>("_InvalidQLONG"), suffix);
  else WriteSigned<C>(label, value, suffix, 0, radix);
}

template <typename C>
void WriteQword(const C* label, u64 value, const C* suffix, u32 radix) {
  if (value == VO_ALL) WriteLabelled<C>(label, AsciiText<C>("_InvalidQWORD"), suffix);
  else WriteUnsigned<C>(label, value, suffix, 0, radix);
}

template <typename C>
void WriteReal(const C* label, f64 x, const C* suffix, i32 digits, i32 radix) {
  // The capacity is computed with a negative digit count treated as 0, but the digit count itself
  // is passed to the conversion unchanged.
  std::vector<C> text(RealTextCapacity(digits < 0 ? 0 : digits));
  if constexpr (sizeof(C) == 2) RealToBuffer(x, text.data(), digits, static_cast<u32>(radix));
  else RealToBufferA(x, text.data(), digits, static_cast<u32>(radix));
  ConWriteJoined<C>({label, text.data(), suffix});
}

template <typename C>
void WriteBool(const C* label, bool b, const C* suffix) {
  WriteLabelled<C>(label, AsciiText<C>(b ? "true" : "false"), suffix);
}

template <typename C>
void WritePointer(const C* label, u64 pointer, const C* suffix) {
  C text[24];
  PointerText<C>(pointer, text);
  ConWriteJoined<C>({label, text, suffix});
}

template <typename C>
void WriteCharacter(const C* label, C c, const C* suffix) {
  const C text[2] = {c, 0};
  ConWriteJoined<C>({label, text, suffix});
}

// The status bits by name; each overflow name stands for one bit of its pair and is written
// once for every bit of the pair that is set.
struct FlagName {
  u32 bit;
  const char* name;
};
constexpr FlagName kFlagNames[] = {
    {NUM_UNDEFINED, "NUM_UNDEFINED "},
    {NUM_ILLEGALCHAR, "NUM_ILLEGALCHAR "},
    {NUM_FRACTIONAL, "NUM_FRACTIONAL "},
    {NUM_NOSTRUCT, "NUM_NOSTRUCT "},
    {NUM_OVERFLOW, "NUM_OVERFLOW "},
    {NUM_UNDERFLOW, "NUM_UNDERFLOW "},
    {NUM_PRECISIONLIM, "NUM_PRECISIONLIM "},
    {NUM_U64OVERFLOW_ABOVE, "NUM_U64OVERFLOW "},
    {NUM_I64OVERFLOW_ABOVE, "NUM_I64OVERFLOW "},
    {NUM_U32OVERFLOW_ABOVE, "NUM_U32OVERFLOW "},
    {NUM_I32OVERFLOW_ABOVE, "NUM_I32OVERFLOW "},
    {NUM_U64OVERFLOW_BELOW, "NUM_U64OVERFLOW "},
    {NUM_I64OVERFLOW_BELOW, "NUM_I64OVERFLOW "},
    {NUM_U32OVERFLOW_BELOW, "NUM_U32OVERFLOW "},
    {NUM_I32OVERFLOW_BELOW, "NUM_I32OVERFLOW "},
    {NUM_ABOVELIMIT, "NUM_ABOVELIMIT "},
    {NUM_BELOWLIMIT, "NUM_BELOWLIMIT "},
    {NUM_BADRADIX, "NUM_BADRADIX "},
};

template <typename C>
void WriteNumFlags(const C* label, u32 flags, const C* suffix) {
  Units<C> names;
  // Names follow table order, not bit order. For flags holding NUM_OVERFLOW and NUM_BADRADIX the
  // text is "NUM_OVERFLOW NUM_BADRADIX " with its trailing blank; flags of 0 give an empty text,
  // so only the label and suffix are written.
  for (const FlagName& f : kFlagNames)
    if (flags & f.bit) names += AsciiText<C>(f.name);
  WriteLabelled<C>(label, names, suffix);
}

template <typename C>
void WritePrompt(std::initializer_list<const C*> parts) {
  // The result of the colour calls is ignored, so without a terminal the prompt is still written
  // as plain text.
  ConSetTextColorID(CON_YELLOW);
  ConWriteJoined<C>(parts);
  ConSetTextColorID(CON_NORMAL);
}

template <typename C>
void WriteFormatted(const C* format, va_list args) {
  // The caller owns the va_list and calls va_start and va_end around this call; the formatted text
  // is a new allocation, freed after the write.
  C* text;
  if constexpr (sizeof(C) == 2) text = NewVsprintf(format, args);
  else text = NewVsprintfA(format, args);
  ConWrite<C>(text);
  KillString(reinterpret_cast<void**>(&text));
}

}  // namespace

template <typename C>
void ConWrite(const C* text) {
  WriteUnits(text, TextLen(text));
}

template <typename C>
void ConWriteJoined(std::initializer_list<const C*> parts) {
  u64 given = 0;
  // Only non-null parts are counted. With at most one, no joined copy is built; with two or more,
  // the parts are joined, skipping the nulls, so that label, value and suffix reach the console in
  // one write.
  for (const C* part : parts) given += part != nullptr;
  if (given <= 1) {  // one text needs no joined copy
    for (const C* part : parts) ConWrite<C>(part);
    return;
  }
  Units<C> joined;
  for (const C* part : parts)
    if (part) joined += part;
  WriteUnits(joined.data(), joined.size());
}

template <typename C>
void ConWriteCharacter(C c) {
  WriteUnits(&c, 1);
}

template <typename C>
void ConWriteError(ErrorCode code, const C* text, u32 wait) {
  // When a code is given, the text argument is ignored: code 5 writes " Error 5: ", the library's
  // text for code 5 and a newline.
  ConSetTextColorID(CON_RED);
  if (code != 0) {
    // The temporary strings from AsciiText live until the end of the full expression, so their
    // c_str pointers stay valid for the whole call.
    WriteUnsigned<C>(AsciiText<C>(" Error ").c_str(), code, AsciiText<C>(": ").c_str(), 0, 10);
    if constexpr (sizeof(C) == 2) ConWriteJoined<C>({VoErrorString(code), u"\n"});
    else ConWriteJoined<C>({VoErrorStringA(code), "\n"});
  } else {
    ConWriteJoined<C>({text, AsciiText<C>("\n").c_str()});
  }
  // The normal colour is set again before the wait, so the key prompt is not written in red.
  ConSetTextColorID(CON_NORMAL);
  if (wait) ConWaitKey<C>(AsciiText<C>("\n Hit any key to continue").c_str(), 0);
}

template <typename C>
PrintDestination<C>::PrintDestination(u32 destination, FileHandle file) : destination_(destination), file_(file) {
  // Returns early unless writing to a file without a usable handle; a caller's handle (neither 0
  // nor kNoFileHandle) is kept and never closed here.
  if (!ToFile() || (file_ != 0 && file_ != kNoFileHandle)) return;
  file_ = FileCreateByDialog(u"Specify a new output file name", nullptr);
  ownFile_ = file_ != kNoFileHandle;
  // When the dialog gives no file, the file bit is dropped, so Write and ToFile behave as
  // console-only from then on.
  if (!ownFile_) destination_ &= ~PRINT_TO_FILE;
}

template <typename C>
PrintDestination<C>::~PrintDestination() {
  // Only a file opened by the dialog is closed; a handle passed in by the caller is left open.
  if (ownFile_) FileClose(&file_, true);
}

template <typename C>
void PrintDestination<C>::Write(const C* line) const {
  // The same line goes to the console first and then to the file.
  if (ToConsole()) ConWrite<C>(line);
  if (!ToFile()) return;
  if constexpr (sizeof(C) == 2) FileWrite(file_, line);
  else FileWriteA(file_, line);
}

// The template bodies live only in this file, so these instantiations are the only ones other
// files can link against: wch and char.
#define VO_INSTANTIATE(C)                                                  \
  template void ConWrite<C>(const C*);                                     \
  template void ConWriteJoined<C>(std::initializer_list<const C*>);        \
  template void ConWriteCharacter<C>(C);                                   \
  template void ConWriteError<C>(ErrorCode, const C*, u32);                \
  template class PrintDestination<C>;
VO_INSTANTIATE(wch)
VO_INSTANTIATE(char)
#undef VO_INSTANTIATE

}  // namespace vo

using namespace vo;

VO_API bool ConSetTextColorID(u32 id) { return os::ConsoleSetColour(id); }

VO_API void Cout(const wch* s1, const wch* s2, const wch* s3, const wch* s4, const wch* s5, const wch* s6) {
  ConWriteJoined<wch>({s1, s2, s3, s4, s5, s6});
}
VO_API void CoutA(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5, const char* s6) {
  ConWriteJoined<char>({s1, s2, s3, s4, s5, s6});
}
VO_API void CoutStr(const wch* s) { ConWrite(s); }
VO_API void CoutStrA(const char* s) { ConWrite(s); }

// The va_list is started and ended here because WriteFormatted only consumes it.
VO_API void Coutf(const wch* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(format, args);
  va_end(args);
}
VO_API void CoutfA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(format, args);
  va_end(args);
}

VO_API void CoutPrompt(const wch* s1, const wch* s2, const wch* s3, const wch* s4, const wch* s5, const wch* s6) {
  WritePrompt<wch>({s1, s2, s3, s4, s5, s6});
}
VO_API void CoutPromptA(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5,
                        const char* s6) {
  WritePrompt<char>({s1, s2, s3, s4, s5, s6});
}

VO_API void CoutChr(wch c) { ConWriteCharacter(c); }
VO_API void CoutChrA(char c) { ConWriteCharacter(c); }

VO_API void CoutChar(const wch* label, wch c, const wch* suffix) { WriteCharacter(label, c, suffix); }
VO_API void CoutCharA(const char* label, char c, const char* suffix) { WriteCharacter(label, c, suffix); }
VO_API void CoutBool(const wch* label, bool b, const wch* suffix) { WriteBool(label, b, suffix); }
VO_API void CoutBoolA(const char* label, bool b, const char* suffix) { WriteBool(label, b, suffix); }

VO_API void CoutDword(const wch* label, u32 value, const wch* suffix, u32 width, u32 radix) {
  WriteUnsigned(label, value, suffix, width, radix);
}
VO_API void CoutDwordA(const char* label, u32 value, const char* suffix, u32 width, u32 radix) {
  WriteUnsigned(label, value, suffix, width, radix);
}
VO_API void CoutLong(const wch* label, i32 value, const wch* suffix, u32 width, u32 radix) {
  WriteSigned(label, value, suffix, width, radix);
}
VO_API void CoutLongA(const char* label, i32 value, const char* suffix, u32 width, u32 radix) {
  WriteSigned(label, value, suffix, width, radix);
}

VO_API void CoutQlong(const wch* label, i64 value, const wch* suffix, u32 radix) {
  WriteQlong(label, value, suffix, radix);
}
VO_API void CoutQlongA(const char* label, i64 value, const char* suffix, u32 radix) {
  WriteQlong(label, value, suffix, radix);
}
VO_API void CoutQword(const wch* label, u64 value, const wch* suffix, u32 radix) {
  WriteQword(label, value, suffix, radix);
}
VO_API void CoutQwordA(const char* label, u64 value, const char* suffix, u32 radix) {
  WriteQword(label, value, suffix, radix);
}

VO_API void CoutReal(const wch* label, f64 x, const wch* suffix, i32 digits, i32 radix) {
  WriteReal(label, x, suffix, digits, radix);
}
VO_API void CoutRealA(const char* label, f64 x, const char* suffix, i32 digits, i32 radix) {
  WriteReal(label, x, suffix, digits, radix);
}
VO_API void CoutPointer(const wch* label, u64 pointer, const wch* suffix) { WritePointer(label, pointer, suffix); }
VO_API void CoutPointerA(const char* label, u64 pointer, const char* suffix) { WritePointer(label, pointer, suffix); }
VO_API void CoutNumFlags(const wch* label, u32 flags, const wch* suffix) { WriteNumFlags(label, flags, suffix); }
VO_API void CoutNumFlagsA(const char* label, u32 flags, const char* suffix) { WriteNumFlags(label, flags, suffix); }

VO_API void CoutError(ErrorCode code, const wch* text, u32 wait) { ConWriteError(code, text, wait); }
VO_API void CoutErrorA(ErrorCode code, const char* text, u32 wait) { ConWriteError(code, text, wait); }

VO_API void CoutMemA(const char* label, const void* memory, u64 n, u32 mode) {
  char* text = nullptr;
  u64 length = 0;
  // The length that comes back is not used; the text is written through CoutA as a terminated
  // string and freed afterwards.
  NewAsciFromMem(mode, static_cast<const u8*>(memory), n, &text, &length);
  CoutA(label, text);
  KillString(reinterpret_cast<void**>(&text));
}

// ---- Screen and cursor ---------------------------------------------------------------------

VO_API void ConClear() { os::ConsoleControl("\x1b[H\x1b[J"); }
// ESC [K erases from the cursor to the end of its line; ConClear above sends ESC [H to move the
// cursor home and then ESC [J, which erases from the cursor to the end of the screen.
VO_API void ConClearEndOfLine() { os::ConsoleControl("\x1b[K"); }
VO_API void ConClearEndOfScreen() { os::ConsoleControl("\x1b[J"); }

VO_API void ConClearSection(u32 x1, u32 y1, u32 x2, u32 y2, bool move) {
  u32 width, height;
  if (!os::ConsoleScreenSize(&width, &height)) return;
  // Coordinates beyond the screen are clamped to the last column or row. They are then turned into
  // linear cell indexes, row times width plus column.
  x1 = std::min(x1, width - 1);
  x2 = std::min(x2, width - 1);
  y1 = std::min(y1, height - 1);
  y2 = std::min(y2, height - 1);
  const u64 from = u64{y1} * width + x1;
  const u64 to = u64{y2} * width + x2;
  // A reversed or empty range does nothing; in that case the cursor is not moved either, even with
  // move set.
  if (from >= to) return;
  // The run of cells, one row at a time: the cell (x2, y2) itself stays.
  for (u64 cell = from; cell < to;) {
    const u32 x = static_cast<u32>(cell % width);
    const u32 y = static_cast<u32>(cell / width);
    // Each step blanks at most the rest of one row. With width 80, from (70, 2) to (5, 3): from is
    // 230 and to is 245. The first step blanks 10 cells of row 2 from column 70; the second blanks
    // 5 cells of row 3 from column 0, leaving (5, 3) untouched.
    const u64 count = std::min<u64>(width - x, to - cell);
    os::ConsoleBlankCells(x, y, static_cast<u32>(count));
    cell += count;
  }
  // The cursor goes to the clamped start, not to the values passed in.
  if (move) os::ConsoleMoveCursor(x1, y1);
}

VO_API ErrorCode ConGetOrSetCursorLocation(u32* x, u32* y, bool get) {
  // The last error is cleared first, so whatever is recorded on failure comes from this call only.
  ClearOsLastError();
  // The null test comes first, so neither pointer is dereferenced when either one is null.
  const bool done = x && y && (get ? os::ConsoleCursor(x, y) : os::ConsoleMoveCursor(*x, *y));
  if (done) return VO_OK;
  // A null pointer is turned into the system's invalid-parameter error before RecordOsLastError
  // copies the thread's error into OsLastError.
  if (!x || !y) OsSetThreadLastError(OS_ERROR_INVALID_PARAMETER);
  RecordOsLastError();
  return VO_ERR_CONSOLE;
}
