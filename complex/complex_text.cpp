#include "complex/complex_text.h"

#include <algorithm>

#include "complex/carr.h"
#include "realarray/rmat_print.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/number_parse.h"
#include "runtime/number_text.h"
#include "runtime/numflags.h"
#include "runtime/string_search.h"

using namespace vo;

namespace {

// A double carries 17 significant decimal digits; more only pad the text with zeros.
constexpr i32 kMostDigits = 17;
constexpr u64 kNotFound = ~u64{0};

// The number writers and parsers of the twins.
u64 WriteReal(f64 x, wch* buffer, i32 digits) { return RealToBuffer(x, buffer, digits, 10); }
u64 WriteReal(f64 x, char* buffer, i32 digits) { return RealToBufferA(x, buffer, digits, 10); }
u64 FirstNonWhite(const wch* s) { return StringIndex1stNonWhite(s); }
u64 FirstNonWhite(const char* s) { return StringIndex1stNonWhiteA(s); }

// "(" re ", " im ")": each part goes through a scratch buffer of its own, so the text never
// takes more than kComplexTextUnits units whatever the digit count asked for.
template <typename C>
u64 WriteComplex(const COMPLEX* z, C* buffer, i32 digits) {
  if (!buffer) return 0;
  if (!z) {
    buffer[0] = 0;
    return 0;
  }
  if (digits > kMostDigits) digits = kMostDigits;
  static constexpr char kTemplate[] = "(/, /)";
  const f64 parts[2] = {z->re, z->im};
  u64 n = 0;
  int part = 0;
  for (const char* t = kTemplate; *t; ++t) {
    if (*t != '/') {
      buffer[n++] = static_cast<C>(*t);
      continue;
    }
    C scratch[64];
    const u64 length = WriteReal(parts[part++], scratch, digits);
    std::copy(scratch, scratch + length, buffer + n);
    n += length;
  }
  buffer[n] = 0;
  return n;
}

// Index of the first character above the blank at or after `from`; kNotFound when none.
template <typename C>
u64 SkipBlanksFrom(const C* text, u64 from) {
  const u64 i = FirstNonWhite(text + from);
  return i == kNotFound ? kNotFound : from + i;
}

template <typename C>
u32 ParseComplex(const C* text, COMPLEX* z, u64* end, u32 radix) {
  (void)radix;  // the reader takes decimal text; the radix is passed on for its callers' sake
  u32 flags = NUM_UNDEFINED | NUM_NOSTRUCT;
  COMPLEX value = ComplexNaN;
  u64 at = kNotFound;
  const auto finish = [&](u32 result) {
    if (z) *z = value;
    if (end) *end = at;
    return result;
  };
  at = text ? FirstNonWhite(text) : kNotFound;
  if (at == kNotFound) return finish(flags | NUM_NOSTRUCT | NUM_ILLEGALCHAR);
  if (text[at] != '(') return finish(flags | NUM_NOSTRUCT | NUM_ILLEGALCHAR);
  ++at;
  f64* slots[2] = {&value.re, &value.im};
  const C separators[2] = {',', ')'};
  for (int part = 0; part < 2; ++part) {
    u64 used = 0;
    *slots[part] = StrToReal(text + at, &flags, &used);
    at += used;
    if (flags & (NUM_UNDEFINED | NUM_OVERFLOW)) return finish(flags | NUM_NOSTRUCT);
    const u64 next = SkipBlanksFrom(text, at);
    if (next == kNotFound || text[next] != separators[part]) {
      if (next != kNotFound) at = next;
      return finish(flags | NUM_NOSTRUCT | NUM_ILLEGALCHAR);
    }
    at = next + 1;
  }
  // The reader marked the ")" as a character after its number; a text that ends there is clean.
  if (text[at] == 0) flags &= ~u32{NUM_ILLEGALCHAR};
  return finish(flags);
}

u32 ParseComplexFor(const wch* text, COMPLEX* z, u64* end) { return StringToComplex(text, z, end, 10); }
u32 ParseComplexFor(const char* text, COMPLEX* z, u64* end) { return StringToComplexA(text, z, end, 10); }

template <typename C>
u32 ReadComplex(COMPLEX* z, const C* prompt) {
  C line[kConsoleLineSize];
  COMPLEX value = ComplexNaN;
  u32 status = NUM_UNDEFINED;
  if (ConReadLine<C>(prompt, line, kConsoleLineSize, kConsoleGroom<C>) == VO_OK)
    status = ParseComplexFor(line, &value, nullptr);
  if (z) *z = value;
  return status;
}

// A value is read completely when nothing but the text after it is flagged; any other bit ends
// the reading.
constexpr u32 kNotReadCompletely = ~u32{NUM_ILLEGALCHAR | NUM_OPTIONS};

template <typename C>
ErrorCode ReadArray(const C* prompt, u32* count, COMPLEX* array, u32 max) {
  const auto parse = [](const C* at, u32* flags, u64* used) {
    COMPLEX value;
    *flags = ParseComplexFor(at, &value, used);
    return value;
  };
  // Fewer values than required: 14 in the wide form, 22 in the 8-bit one.
  const ListReadStatuses statuses{VO_ERR_MISSING_ARGUMENT, VO_ERR_ILLEGAL_INPUT,
                                  sizeof(C) == 2 ? VO_ERR_MISSING_INPUT : VO_ERR_MISSING_ARGUMENT};
  return ConReadList(prompt, count, array, max, kNotReadCompletely, parse, statuses);
}

// The rows are read with the wide reader in both forms; the first row's prompt is "\r\n "
// in the wide form and "\n " in the 8-bit one.
template <typename C>
ErrorCode ReadMatrix(const C* prompt, u32* rows, u32* cols, COMPLEX* array, i32 exact, i32 fixedCols) {
  if (!rows || !cols || *rows == 0 || *cols == 0 || !array) return VO_ERR_MISSING_ARGUMENT;
  if (prompt) ConWrite<C>(prompt);
  const wch* firstPrompt = sizeof(C) == 2 ? u"\r\n " : u"\n ";
  const auto transpose = [](COMPLEX* m, u32 width, u32 read) { return CMatTranspose(m, width, read, m); };
  return ReadMatrixByRows(firstPrompt, rows, cols, array, exact, fixedCols, CinCArr, transpose, VO_ERR_MISSING_INPUT);
}

template <typename C>
void PrintComplex(const C* prompt, const COMPLEX* z, const C* suffix, i32 digits) {
  C text[kComplexTextUnits];
  WriteComplex(z, text, digits);
  ConWriteJoined<C>({prompt, text, suffix});
}

template <typename C>
void PrintArray(const C* prompt, u32 n, const COMPLEX* array, u32 flags, FileHandle file) {
  const PrintDestination<C> out(flags, file);
  if (prompt) ConWrite<C>(prompt);
  if (!array) return;
  C line[kPrintLineSize];
  for (u32 i = 0; i < n; ++i) {
    FormatPrintLine(line, "\n %lu\t(%g, %g)", static_cast<unsigned long>(i), array[i].re, array[i].im);
    out.Write(line);
  }
}

template <typename C>
void PrintMatrix(const C* prompt, u32 rows, u32 cols, const COMPLEX* m, u32 flags, FileHandle file) {
  const PrintDestination<C> out(flags, file);
  static constexpr C kNewLine[] = {'\n', 0};
  if (prompt) {
    out.Write(prompt);
    out.Write(kNewLine);
  }
  if (!m) return;
  C line[kPrintLineSize];
  for (u32 i = 0; i < rows; ++i) {
    for (u32 j = 0; j < cols; ++j) {
      const COMPLEX& v = m[u64{j} * rows + i];
      FormatPrintLine(line, " (%g, %g)\t", v.re, v.im);
      out.Write(line);
    }
    out.Write(kNewLine);
  }
}

}  // namespace

VO_API u64 ComplexToBuffer(const COMPLEX* z, wch* buffer, i32 digits) { return WriteComplex(z, buffer, digits); }
VO_API u64 ComplexToBufferA(const COMPLEX* z, char* buffer, i32 digits) { return WriteComplex(z, buffer, digits); }

VO_API u32 StringToComplex(const wch* text, COMPLEX* z, u64* end, u32 radix) { return ParseComplex(text, z, end, radix); }
VO_API u32 StringToComplexA(const char* text, COMPLEX* z, u64* end, u32 radix) {
  return ParseComplex(text, z, end, radix);
}

VO_API u32 CinComplex(COMPLEX* z, const wch* prompt) { return ReadComplex(z, prompt); }
VO_API u32 CinComplexA(COMPLEX* z, const char* prompt) { return ReadComplex(z, prompt); }

VO_API ErrorCode CinCArr(const wch* prompt, u32* count, COMPLEX* array, u32 max) {
  return ReadArray(prompt, count, array, max);
}
VO_API ErrorCode CinCArrA(const char* prompt, u32* count, COMPLEX* array, u32 max) {
  return ReadArray(prompt, count, array, max);
}

VO_API ErrorCode CinCMat(const wch* prompt, u32* rows, u32* cols, COMPLEX* array, i32 exact, i32 fixed_cols) {
  return ReadMatrix(prompt, rows, cols, array, exact, fixed_cols);
}
VO_API ErrorCode CinCMatA(const char* prompt, u32* rows, u32* cols, COMPLEX* array, i32 exact, i32 fixed_cols) {
  return ReadMatrix(prompt, rows, cols, array, exact, fixed_cols);
}

VO_API void CoutComplex(const wch* prompt, const COMPLEX* z, const wch* suffix, i32 digits) {
  PrintComplex(prompt, z, suffix, digits);
}
VO_API void CoutComplexA(const char* prompt, const COMPLEX* z, const char* suffix, i32 digits) {
  PrintComplex(prompt, z, suffix, digits);
}

VO_API void CoutCArr(const wch* prompt, u32 n, const COMPLEX* array, u32 flags, FileHandle file) {
  PrintArray(prompt, n, array, flags, file);
}
VO_API void CoutCArrA(const char* prompt, u32 n, const COMPLEX* array, u32 flags, FileHandle file) {
  PrintArray(prompt, n, array, flags, file);
}

VO_API void CoutCMat(const wch* prompt, u32 rows, u32 cols, const COMPLEX* m, u32 flags, FileHandle file) {
  PrintMatrix(prompt, rows, cols, m, flags, file);
}
VO_API void CoutCMatA(const char* prompt, u32 rows, u32 cols, const COMPLEX* m, u32 flags, FileHandle file) {
  PrintMatrix(prompt, rows, cols, m, flags, file);
}
