/*
 * Console readers built on one line reader: ConReadLine writes the prompt in yellow, reads the
 * typed text in cyan, copies it into the caller's buffer and grooms it. The number readers pass
 * that line to a parser through ReadNumberWith, the range forms re-read refused lines in
 * ReadInRange, and lists go through ConReadList with the real parser. Keys come from
 * os::ConsoleReadKey, and every exported wide or 8-bit twin is one instantiation of these
 * templates over the unit type.
 */
#include "runtime/console_input.h"

#include <string>
#include <type_traits>
#include <vector>

#include "runtime/console_output.h"
#include "runtime/memory.h"
#include "runtime/number_parse.h"
#include "runtime/number_text.h"
#include "runtime/numflags.h"
#include "runtime/os/console.h"
#include "runtime/string_edit.h"
#include "runtime/strings.h"
#include "runtime/text_units.h"
#include "runtime/special_reals.h"

namespace vo {

namespace {

template <typename C>
using Units = std::basic_string<C>;

// CinRealA alone uses this buffer instead of kConsoleLineSize, so a long 8-bit real text fits in
// one line.
constexpr u32 kRealLineSizeA = 4096;

// A line buffer of the readers.
template <typename C>
struct Line {
  // The buffer is zero-filled, so Get returns a terminated empty text even before a Read.
  explicit Line(u32 size) : units(size, C(0)) {}
  // The groom flags depend on the unit type: wide lines are kept as typed, 8-bit lines are cleaned
  // up.
  ErrorCode Read(const C* prompt) { return ConReadLine<C>(prompt, units.data(), Size(), kConsoleGroom<C>); }
  u32 Size() const { return static_cast<u32>(units.size()); }
  const C* Get() const { return units.data(); }
  std::vector<C> units;
};

// ---- Numbers -------------------------------------------------------------------------------

constexpr u32 kIllegalInteger = NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_FRACTIONAL | NUM_OVERFLOW;
// Unlike the integer set this one lacks NUM_FRACTIONAL, because a fraction is a legal part of a
// real.
constexpr u32 kIllegalReal = NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_OVERFLOW;
// The number of lines ReadInRange tests, the first one included, before it returns the last
// refused value.
constexpr int kRangeTries = 4;

// Per value type: the answer when nothing valid was read, and the flags that make the range
// forms refuse a line.
template <typename T> struct NumberKind;
// Each integer kind adds its own width's overflow flag, so a number too wide for the type is
// refused as illegal by the range forms.
template <> struct NumberKind<u32> {
  static u32 None() { return 0xFFFFFFFFu; }
  static constexpr u32 kIllegal = kIllegalInteger | NUM_U32OVERFLOW;
};
template <> struct NumberKind<i32> {
  static i32 None() { return INT32_MIN; }
  static constexpr u32 kIllegal = kIllegalInteger | NUM_I32OVERFLOW;
};
template <> struct NumberKind<u64> {
  static u64 None() { return VO_ALL; }
  static constexpr u32 kIllegal = kIllegalInteger | NUM_U64OVERFLOW;
};
template <> struct NumberKind<i64> {
  static i64 None() { return INT64_MIN; }
  static constexpr u32 kIllegal = kIllegalInteger | NUM_I64OVERFLOW;
};
template <> struct NumberKind<f64> {
  static f64 None() { return ___NAN; }
  static constexpr u32 kIllegal = kIllegalReal;
};

// The flags start as NUM_UNDEFINED and take the parser's when a line was read. Nothing valid
// read gives the type's "none"; for reals any status bit does.
template <typename T, typename C, typename Parse>
T ReadNumberWith(const C* prompt, u32* flags, Parse parse, u32 lineSize) {
  Line<C> line(lineSize);
  u32 status = NUM_UNDEFINED;
  T value = NumberKind<T>::None();
  // A failed read leaves status at NUM_UNDEFINED and value at the type's none.
  if (line.Read(prompt) == VO_OK) {
    status = 0;
    value = parse(line.Get(), &status);
  }
  if (flags) *flags = status;
  // Integers keep the parsed value even with illegal or overflow bits set, leaving the check to
  // the caller's flags; a real with any status bit returns NaN while *flags still shows why.
  if ((status & NUM_UNDEFINED) || (std::is_floating_point_v<T> && status)) return NumberKind<T>::None();
  return value;
}

// Through a rounding parser (radix 10) or a strict integer parser.
template <typename T, typename C>
T ReadNumber(const C* prompt, u32* flags, T (*parse)(const C*, u32*, u64*, u32), u32 lineSize = kConsoleLineSize) {
  // The rounding parsers get radix 10 and a null pointer for the count of units used.
  return ReadNumberWith<T>(prompt, flags, [parse](const C* text, u32* f) { return parse(text, f, nullptr, 10); },
                           lineSize);
}
template <typename T, typename C>
T ReadNumber(const C* prompt, u32* flags, T (*parse)(const C*, u32*, u64*)) {
  return ReadNumberWith<T>(prompt, flags, [parse](const C* text, u32* f) { return parse(text, f, nullptr); },
                           kConsoleLineSize);
}

// The retry prompt of a refused line; null when the line was accepted.
const char* RetryPrompt(u32 status, u32 illegal) {
  // The illegal bits are checked first, so a line that is both illegal and out of limits is
  // answered with "Illegal!".
  if (status & illegal) return "    Illegal! Try again: ";
  if (status & NUM_ABOVELIMIT) return "    Too large! Try again: ";
  if (status & NUM_BELOWLIMIT) return "    Too small! Try again: ";
  return nullptr;
}

// Up to four lines; the value of the last line tested is returned, refused or not, unless
// it held no number at all (then the type's "none"). An accepted line clears the flags.
template <typename T, typename C>
T ReadInRange(const C* prompt, T min, T max, u32* flags, u32 (*test)(const C* text, T min, T max, T* value)) {
  // Reporting NUM_UNDEFINED up front makes a failed first read show as nothing read.
  if (flags) *flags = NUM_UNDEFINED;
  Line<C> line(kConsoleLineSize);
  if (line.Read(prompt) != VO_OK) return NumberKind<T>::None();
  T value = NumberKind<T>::None();
  u32 status = 0;
  // For example, three refused lines and an accepted fourth return the fourth value with flags 0;
  // a fourth refused line leaves the loop with its own status and value.
  for (int tested = 1;; ++tested) {
    status = test(line.Get(), min, max, &value);
    const char* retry = RetryPrompt(status, NumberKind<T>::kIllegal);
    if (!retry) {
      // Bits the test set on an accepted line, other than those that refuse it, are dropped.
      status = 0;
      break;
    }
    if (tested == kRangeTries) break;
    // The retry texts are ASCII and are widened to the unit type for the wide twins.
    if (line.Read(AsciiText<C>(retry).c_str()) != VO_OK) return NumberKind<T>::None();
  }
  if (flags) *flags = status;
  return (status & NUM_UNDEFINED) ? NumberKind<T>::None() : value;
}

// ---- Lists of reals ----------------------------------------------------------------------

// The element where no number was found receives the parser's NaN and is not counted.
template <typename C>
ErrorCode ReadReals(const C* prompt, u32* count, f64* array, u32 max) {
  // Stopping on NUM_UNDEFINED ends the list at the first place without a number, and the default
  // statuses apply.
  return ConReadList(prompt, count, array, max, NUM_UNDEFINED, StrToReal<C>);
}

// ---- Keys --------------------------------------------------------------------------------

template <typename C>
C GetKey(u32 any) {
  // The loop only repeats for a key without a character while any is 0.
  for (;;) {
    bool ended;
    // A wide unit type asks the console for a wide key value.
    const u32 key = os::ConsoleReadKey(sizeof(C) == 2, &ended);
    if (ended) return 0;  // the end of the input ends the wait, whatever `any` asks
    if (key != 0 || any) return static_cast<C>(key);
  }
}

// Keys that show as a character when echoed (a control key would move the cursor or start an
// escape sequence; a single byte above 127 is part of a longer character).
template <typename C>
bool IsEchoed(C key) {
  const u32 v = UnitValue(key);
  if (v < 32 || v == 127) return false;
  // Wide keys also exclude the C1 control range 0x80 to 0x9F; 8-bit keys are echoed only when they
  // are ASCII.
  return sizeof(C) == 2 ? (v < 0x80 || v > 0x9F) : v < 0x80;
}

// Grid types a grid answer selects (the answers 0 to 3 are the types 1 to 4).
constexpr u64 kGridLinear = 1;
// The grid type prompt accepts the answers 0 to kGridAnswers - 1.
constexpr u64 kGridAnswers = 4;

}  // namespace

template <typename C>
ErrorCode ConReadLine(const C* prompt, C* buffer, u32 size, u32 groom) {
  // Checked before any output, so a bad buffer writes no prompt and reads nothing.
  if (!buffer || size == 0) return VO_ERR_MISSING_OUTPUT;
  const C blank[2] = {C(' '), 0};
  ConSetTextColorID(CON_YELLOW);
  // The prompt is written between two blanks, and the rest of the screen line is then cleared.
  ConWriteJoined<C>({blank, prompt, blank});
  ConClearEndOfLine();
  ConSetTextColorID(CON_CYAN);
  Units<C> line;
  // Reading at most size - 1 units leaves room for the terminator StrToBuffer writes.
  os::ConsoleReadLine(&line, size - 1);
  ConSetTextColorID(CON_NORMAL);
  StrToBuffer<C>(line.c_str(), buffer, size);
  // Grooming runs in place on the caller's buffer after the copy.
  StrGroom<C>(buffer, groom);
  return VO_OK;
}

template <typename C>
C ConWaitKey(const C* prompt, u32 any) {
  // A null prompt writes nothing and the key is read straight away.
  if (prompt) {
    ConSetTextColorID(CON_YELLOW);
    ConWrite<C>(prompt);
  }
  const C key = GetKey<C>(any);
  ConSetTextColorID(CON_CYAN);
  // Only a key that shows as a character is echoed, so control keys never move the cursor.
  if (IsEchoed(key)) ConWriteCharacter<C>(key);
  ConSetTextColorID(CON_NORMAL);
  return key;
}

// Explicit instantiations let other files call the templates declared in the header with either
// unit type.
template ErrorCode ConReadLine<wch>(const wch*, wch*, u32, u32);
template ErrorCode ConReadLine<char>(const char*, char*, u32, u32);
template wch ConWaitKey<wch>(const wch*, u32);
template char ConWaitKey<char>(const char*, u32);

}  // namespace vo

using namespace vo;

VO_API ErrorCode CinToBuffer(const wch* prompt, wch* buffer, u32 size, u32 groom) {
  return ConReadLine(prompt, buffer, size, groom);
}
VO_API ErrorCode CinToBufferA(const char* prompt, char* buffer, u32 size, u32 groom) {
  return ConReadLine(prompt, buffer, size, groom);
}

namespace {
template <typename C>
C* NewLine(const C* prompt) {
  Line<C> line(kConsoleLineSize);
  // The copy outlives the local buffer; a failed read gives null instead of an empty string.
  return line.Read(prompt) == VO_OK ? NewCopyStr<C>(line.Get()) : nullptr;
}
}  // namespace

VO_API wch* CinNewString(const wch* prompt) { return NewLine(prompt); }
VO_API char* CinNewStringA(const char* prompt) { return NewLine(prompt); }

// ---- Numbers ---------------------------------------------------------------------------------

VO_API u32 CinDword(const wch* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToDword); }
VO_API u32 CinDwordA(const char* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToDwordA); }
VO_API i32 CinLong(const wch* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToLong); }
VO_API i32 CinLongA(const char* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToLongA); }
VO_API i64 CinQlong(const wch* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToQlongStrict); }
VO_API i64 CinQlongA(const char* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToQlongStrictA); }
VO_API u64 CinQword(const wch* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToQwordStrict); }
VO_API u64 CinQwordA(const char* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToQwordStrictA); }
VO_API f64 CinReal(const wch* prompt, u32* flags) { return ReadNumber(prompt, flags, StringToReal); }
// The 8-bit real reader alone reads into the larger kRealLineSizeA buffer.
VO_API f64 CinRealA(const char* prompt, u32* flags) {
  return ReadNumber(prompt, flags, StringToRealA, kRealLineSizeA);
}

VO_API u32 CinDwordMm(const wch* prompt, u32 min, u32 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForDword);
}
VO_API u32 CinDwordMmA(const char* prompt, u32 min, u32 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForDwordA);
}
VO_API i32 CinLongMm(const wch* prompt, i32 min, i32 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForLong);
}
VO_API i32 CinLongMmA(const char* prompt, i32 min, i32 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForLongA);
}
VO_API i64 CinQlongMm(const wch* prompt, i64 min, i64 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForQlong);
}
VO_API i64 CinQlongMmA(const char* prompt, i64 min, i64 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForQlongA);
}
VO_API u64 CinQwordMm(const wch* prompt, u64 min, u64 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForQword);
}
VO_API u64 CinQwordMmA(const char* prompt, u64 min, u64 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForQwordA);
}
VO_API f64 CinRealMm(const wch* prompt, f64 min, f64 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForReal);
}
VO_API f64 CinRealMmA(const char* prompt, f64 min, f64 max, u32* flags) {
  return ReadInRange(prompt, min, max, flags, StringTestForRealA);
}

// ---- Lists, grids, destinations, bytes -------------------------------------------------------

VO_API ErrorCode CinRArr(const wch* prompt, u32* count, f64* array, u32 max) {
  return ReadReals(prompt, count, array, max);
}
VO_API ErrorCode CinRArrA(const char* prompt, u32* count, f64* array, u32 max) {
  return ReadReals(prompt, count, array, max);
}

VO_API ErrorCode CinRArrGrid(u64* type, f64* min, f64* max, u64* points) {
  // All four outputs are checked before any prompt is written, and none is written unless every
  // answer is accepted.
  if (!type || !min || !max || !points) return VO_ERR_MISSING_OUTPUT;
  Cout(u"\n\n Data-grid specifications:");
  u32 flags;
  const u64 answer = CinQwordMm(u"\n   Grid type (0..lin, 1..log, 2..inverse, 3..square):", 0, kGridAnswers - 1, &flags);
  // An accepted answer clears the flags, so any bit left means four refusals or an unread line.
  if (flags) return VO_ERR_ILLEGAL_DATA;
  // Answer 0 maps to kGridLinear, 3 to grid type 4.
  const u64 gridType = answer + 1;
  // Logarithmic, inverse and square grids need a positive first value; a linear one does not.
  const f64 lowest = gridType == kGridLinear ? -___MaxReal : ___MinReal;
  const f64 first = CinRealMm(u"  Minimum value :", lowest, ___MaxReal, &flags);
  if (flags || IsNaN(first)) return VO_ERR_ILLEGAL_DATA;
  // The last value's lower limit is the first value, so last is never below first.
  const f64 last = CinRealMm(u"  Maximum value :", first, ___MaxReal, &flags);
  if (flags || IsNaN(last)) return VO_ERR_ILLEGAL_DATA;
  // VO_ALL is the none value of a u64 reader, so the range stops one short of it and a result of
  // VO_ALL means nothing valid.
  const u64 count = CinQwordMm(u"  Total points  :", 1, VO_ALL - 1, &flags);
  if (flags || count == VO_ALL) return VO_ERR_ILLEGAL_DATA;
  *type = gridType;
  *min = first;
  *max = last;
  *points = count;
  return VO_OK;
}

VO_API u32 CinOutputDestination() {
  // No flags are asked for; a line with no number yields all ones, which is neither 1 nor 2 and so
  // selects both destinations.
  const u32 answer =
      CinDword(u"\n Print to:\n 1      only console\n 2      only file\n other  both console and file\n", nullptr);
  Cout(u"\n");
  return (answer == PRINT_TO_CONSOLE || answer == PRINT_TO_FILE) ? answer : PRINT_TO_CONSOLE | PRINT_TO_FILE;
}

VO_API wch CinGetKey(u32 any) { return GetKey<wch>(any); }
VO_API char CinGetKeyA(u32 any) { return GetKey<char>(any); }
VO_API wch CinWaitKbHit(const wch* prompt, u32 any) { return ConWaitKey(prompt, any); }
VO_API char CinWaitKbHitA(const char* prompt, u32 any) { return ConWaitKey(prompt, any); }

VO_API ErrorCode CinMemA(const char* prompt, u8* destination, u64 capacity, u32 mode) {
  char* line = CinNewStringA(prompt);
  u64 count = capacity;
  // count starts at the capacity and is passed to MemFromAsci by pointer together with the mode.
  const ErrorCode status = MemFromAsci(mode, line, destination, &count);
  // The line is released whatever status MemFromAsci returned.
  KillString(reinterpret_cast<void**>(&line));
  return status;
}
