// String editing in place: delete a substring, replace a character, cut off a comment, force
// a final character, clean up blanks and control characters, turn escape sequences into
// characters and advance an alphabetic counter ("A" .. "Z", "AA" ..).
#pragma once

#include "runtime/vo_types.h"

// Options of StringGroom. With none of them a string becomes single-spaced text without
// leading or trailing blanks and without control characters.
enum : u32 {
  GROOM_7BIT = 0x1,            // 8-bit form only: clear the top bit of every byte first
  GROOM_KEEPLEADING = 0x2,
  GROOM_KEEPTRAILING = 0x4,
  GROOM_KEEPSPACERUNS = 0x8,
  GROOM_KEEPCONTROLS = 0x10,
  GROOM_KEEPCR = 0x20,         // when control characters become spaces
  GROOM_KEEPLF = 0x40,
  GROOM_KEEPTAB = 0x80,
  GROOM_TOUPPER = 0x100,
  GROOM_TOLOWER = 0x200,       // only without GROOM_TOUPPER
  GROOM_UNTOUCHED = 0x8000,
};

VO_API bool StringDeleteSubString(wch* s, const wch* pattern, u64 n, u64 m, const u64* table);
VO_API bool StringDeleteSubStringA(char* s, const char* pattern, u64 n, u64 m, const u64* table);
VO_API wch* StringReplaceChrByChr(wch* s, wch from, wch to);
VO_API char* StringReplaceChrByChrA(char* s, char from, char to);
VO_API wch* StringCutoffComments(wch* s, const wch* marker, u32 reserved);
VO_API char* StringCutoffCommentsA(char* s, const char* marker, u32 reserved);
VO_API wch* StringEnforceLastChr(wch** s, wch c);
VO_API char* StringEnforceLastChrA(char** s, char c);
VO_API wch* StringGroom(wch* s, u32 flags);
VO_API char* StringGroomA(char* s, u32 flags);
VO_API wch* StringRestoreEscapes(wch* s);
VO_API char* StringRestoreEscapesA(char* s);
VO_API wch* StringNextAlphaCount(wch** s);
VO_API char* StringNextAlphaCountA(char** s);

namespace vo {
template <typename C> bool StrDeleteSubString(C* s, const C* pattern, u64 n, u64 m, const u64* table);
template <typename C> C* StrGroom(C* s, u32 flags);
template <typename C> C* StrCutoffComments(C* s, const C* marker);
}  // namespace vo
