// Single-character routines: ASCII classification, case conversion and hexadecimal digits.
#pragma once

#include "runtime/vo_types.h"

// Only the low four bits of value count, so 26 gives 'A'; the digits are uppercase.
VO_API wch chDigitToHex(u64 value);
VO_API char chDigitToHexA(u64 value);
// Returns the digit's value, or VO_ALL for any other character.
VO_API u64 chHexToDigit(wch c);
VO_API u64 chHexToDigitA(char c);
// Letters and digits are tested by ASCII ranges only, so letters of other alphabets count as
// neither.
VO_API bool chIsAnyLetter(wch c);
VO_API bool chIsCapLetter(wch c);
VO_API bool chIsSmallLetter(wch c);
VO_API bool chIsDecDigit(wch c);
VO_API bool chIsOctalDigit(wch c);
VO_API bool chIsBinaryDigit(wch c);
VO_API bool chIsHexDigit(wch c);
// Only the ASCII letters change case; every other character is returned as it is.
VO_API wch chToUcase(wch c);
VO_API char chToUcaseA(char c);
VO_API wch chToLcase(wch c);
VO_API char chToLcaseA(char c);
VO_API wch* chToStringBuffer(wch* buffer, wch c);
VO_API char* chToStringBufferA(char* buffer, char c);

namespace vo {
template <typename C> constexpr bool IsCapLetter(C c) { return c >= 'A' && c <= 'Z'; }
template <typename C> constexpr bool IsSmallLetter(C c) { return c >= 'a' && c <= 'z'; }
template <typename C> constexpr bool IsDecDigit(C c) { return c >= '0' && c <= '9'; }
// Moves by the distance between the two ASCII cases.
template <typename C> constexpr C ToUpper(C c) { return IsSmallLetter(c) ? C(c - 'a' + 'A') : c; }
template <typename C> constexpr C ToLower(C c) { return IsCapLetter(c) ? C(c - 'A' + 'a') : c; }
// The value of a hexadecimal digit, all ones for any other character.
template <typename C> constexpr u64 HexValue(C c) {
  if (IsDecDigit(c)) return u64(c - '0');
  if (c >= 'A' && c <= 'F') return u64(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return u64(c - 'a' + 10);
  return VO_ALL;
}
// Masking to four bits keeps the index inside the 16 digits for any value.
template <typename C> constexpr C HexDigit(u64 value) { return C("0123456789ABCDEF"[value & 0xF]); }
}  // namespace vo
