/*
 * Exports the character helpers of runtime/chars.h as library functions, each in a wide form and,
 * with the A suffix, an 8-bit form. Most forward to the templates; the octal and binary digit
 * tests are written out here.
 */
#include "runtime/chars.h"

using namespace vo;

VO_API wch chDigitToHex(u64 value) { return HexDigit<wch>(value); }
VO_API char chDigitToHexA(u64 value) { return HexDigit<char>(value); }
VO_API u64 chHexToDigit(wch c) { return HexValue(c); }
VO_API u64 chHexToDigitA(char c) { return HexValue(c); }
VO_API bool chIsAnyLetter(wch c) { return IsCapLetter(c) || IsSmallLetter(c); }
VO_API bool chIsCapLetter(wch c) { return IsCapLetter(c); }
VO_API bool chIsSmallLetter(wch c) { return IsSmallLetter(c); }
VO_API bool chIsDecDigit(wch c) { return IsDecDigit(c); }
VO_API bool chIsOctalDigit(wch c) { return c >= '0' && c <= '7'; }
VO_API bool chIsBinaryDigit(wch c) { return c == '0' || c == '1'; }
// HexValue returns VO_ALL for a non-digit, so any other result means a valid digit.
VO_API bool chIsHexDigit(wch c) { return HexValue(c) != VO_ALL; }
VO_API wch chToUcase(wch c) { return ToUpper(c); }
VO_API char chToUcaseA(char c) { return ToUpper(c); }
VO_API wch chToLcase(wch c) { return ToLower(c); }
VO_API char chToLcaseA(char c) { return ToLower(c); }

// Writes the character and a terminator, so buffer needs room for two units; a null buffer is
// returned as it is, with nothing written.
VO_API wch* chToStringBuffer(wch* buffer, wch c) {
  if (buffer) {
    buffer[0] = c;
    buffer[1] = 0;
  }
  return buffer;
}

VO_API char* chToStringBufferA(char* buffer, char c) {
  if (buffer) {
    buffer[0] = c;
    buffer[1] = 0;
  }
  return buffer;
}
