// Strings: heap arrays of code units ended by a zero unit, wide (UTF-16, no suffix) and
// 8-bit (suffix A). Creation, whole and partial copies, joining, copies into caller
// buffers and conversion between the two forms.
#pragma once

#include "runtime/vo_types.h"

VO_API wch* NewString(u64 n, wch fill);
VO_API char* NewStringA(u64 n, u8 fill);
VO_API wch* NewCopyString(const wch* s, u64 first, u64 last);
VO_API char* NewCopyStringA(const char* s, u64 first, u64 last);
VO_API wch* NewCopyStringEx(const wch* s, u64 extra);
VO_API char* NewCopyStringExA(const char* s, u64 extra);
VO_API wch* NewCopyStringSection(const wch* s, u64 first, u64 end);
VO_API char* NewCopyStringSectionA(const char* s, u64 first, u64 end);
VO_API wch* NewCopyStringItem(const wch* list, u64 n, wch separator);
VO_API char* NewCopyStringItemA(const char* list, u64 n, char separator);
VO_API wch* NewCopyStringAW(const char* s);
VO_API char* NewCopyStringWA(const wch* s);
VO_API wch* NewStringsConcat(u64 count, ...);
VO_API char* NewStringsConcatA(u64 count, ...);

VO_API wch* StringAppend(wch** s, const wch* text);
VO_API char* StringAppendA(char** s, const char* text);
VO_API wch* StringReplace(wch** s, const wch* text);
VO_API char* StringReplaceA(char** s, const char* text);

VO_API u64 StringLen(const wch* s);
VO_API u64 StringLenA(const char* s);
VO_API bool StringIsEmpty(const wch* s);
VO_API bool StringIsEmptyA(const char* s);

VO_API u64 StringToBuffer(const wch* s, wch* buffer, u64 size);
VO_API u64 StringToBufferA(const char* s, char* buffer, u64 size);
VO_API u64 StringToBufferAW(const char* s, wch* buffer, u64 size);
VO_API u64 StringToBufferWA(const wch* s, char* buffer, u64 size);
VO_API u64 StringSectionToBuffer(const wch* s, u64 first, u64 last, wch* buffer, u64 size);
VO_API u64 StringSectionToBufferA(const char* s, u64 first, u64 last, char* buffer, u64 size);

// The same routines for C++ callers that are themselves written once over the unit type
// (explicitly instantiated for wch and char).
namespace vo {
template <typename C> C* NewStr(u64 n, C fill);
template <typename C> C* NewCopyStr(const C* s, u64 first = 0, u64 last = VO_ALL);
template <typename C> C* NewCopyStrEx(const C* s, u64 extra);
template <typename C> C* NewCopyStrSection(const C* s, u64 first, u64 end);
template <typename C> C* StrAppend(C** s, const C* text);
template <typename C> C* StrReplace(C** s, const C* text);
template <typename C> u64 StrToBuffer(const C* s, C* buffer, u64 size);
}  // namespace vo
