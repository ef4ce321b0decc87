// String search and comparison: positions of characters, character sets and list items,
// prefix and suffix tests, the three-way comparison with its options, and the substring
// search (Boyer-Moore with the mismatched-character rule, driven by a 256-entry shift table
// that a caller may build once and reuse for many searches of the same pattern).
// Index results count units from the start; all ones means "not found".
#pragma once

#include "runtime/vo_types.h"

VO_API u64 StringIndex1stChr(const wch* s, wch c);
VO_API u64 StringIndex1stChrA(const char* s, char c);
VO_API u64 StringIndexLastChr(const wch* s, wch c);
VO_API u64 StringIndexLastChrA(const char* s, char c);
VO_API bool StringIsChrPresent(const wch* s, wch c);
VO_API bool StringIsChrPresentA(const char* s, char c);
VO_API u64 StringCharCount(const wch* s, wch c);
VO_API u64 StringCharCountA(const char* s, char c);
VO_API u64 StringIndex1stNonWhite(const wch* s);
VO_API u64 StringIndex1stNonWhiteA(const char* s);
VO_API u64 StringIndexLastNonWhite(const wch* s);
VO_API u64 StringIndexLastNonWhiteA(const char* s);
VO_API u64 StringIndex1stOfChars(const wch* s, const wch* set, wch* found);
VO_API u64 StringIndex1stOfCharsA(const char* s, const char* set, char* found);
VO_API u64 StringIndexLastOfChars(const wch* s, const wch* set, wch* found);
VO_API u64 StringIndexLastOfCharsA(const char* s, const char* set, char* found);
VO_API u64 StringIndexNthItem(const wch* s, u64 n, const wch* separators);
VO_API u64 StringIndexNthItemA(const char* s, u64 n, const char* separators);
VO_API bool StringStartsWith(const wch* s, const wch* prefix, bool skipBlanks);
VO_API bool StringStartsWithA(const char* s, const char* prefix, bool skipBlanks);
VO_API bool StringEndsWith(const wch* s, const wch* suffix);
VO_API bool StringEndsWithA(const char* s, const char* suffix);

// flags: 1 ignore ASCII case, 2 skip the leading blanks of both, 4 trailing blanks do not count.
VO_API i32 StringsCompare(const wch* a, const wch* b, u32 flags, wch wildcard);
VO_API i32 StringsCompareA(const char* a, const char* b, u32 flags, char wildcard);

VO_API void StringLocateSkipTable(const wch* pattern, u64 m, u64* table);
VO_API void StringLocateSkipTableA(const char* pattern, u64 m, u64* table);
VO_API const wch* StringLocateSubString(const wch* text, const wch* pattern, u64 n, u64 m, const u64* table);
VO_API const char* StringLocateSubStringA(const char* text, const char* pattern, u64 n, u64 m,
                                          const u64* table);
VO_API void StringLocateSkipTableEx(const wch* pattern, u64 m, u32 flags, wch wildcard, u64* table);
VO_API void StringLocateSkipTableExA(const char* pattern, u64 m, u32 flags, char wildcard, u64* table);
VO_API const wch* StringLocateSubStringEx(const wch* text, const wch* pattern, u64 n, u64 m, u32 flags,
                                          wch wildcard, const u64* table);
VO_API const char* StringLocateSubStringExA(const char* text, const char* pattern, u64 n, u64 m, u32 flags,
                                            char wildcard, const u64* table);

// The same routines for C++ callers written once over the unit type (instantiated for wch
// and char).
namespace vo {
template <typename C> u64 StrIndex1stChr(const C* s, C c);
template <typename C> u64 StrIndexLastChr(const C* s, C c);
template <typename C> u64 StrIndex1stNonWhite(const C* s);
template <typename C> u64 StrIndexLastNonWhite(const C* s);
template <typename C> u64 StrIndex1stOfChars(const C* s, const C* set, C* found);
template <typename C> bool StrStartsWith(const C* s, const C* prefix, bool skipBlanks);
template <typename C> bool StrEndsWith(const C* s, const C* suffix);
template <typename C> i32 StrCompare(const C* a, const C* b, u32 flags, C wildcard);
template <typename C> void LocateSkipTable(const C* pattern, u64 m, u64* table);
template <typename C> const C* StrLocate(const C* text, const C* pattern, u64 n, u64 m, const u64* table);
template <typename C> void LocateSkipTableEx(const C* pattern, u64 m, u32 flags, C wildcard, u64* table);
template <typename C>
const C* StrLocateEx(const C* text, const C* pattern, u64 n, u64 m, u32 flags, C wildcard, const u64* table);
}  // namespace vo
