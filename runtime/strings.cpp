#include "runtime/strings.h"

#include <malloc.h>

#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string>

#include "runtime/memory.h"
#include "runtime/text_units.h"

namespace vo {

template <typename C>
static C* AllocUnits(u64 n) {
  u32 status;
  if constexpr (sizeof(C) == 1) return reinterpret_cast<C*>(NewByteArray(&status, n, nullptr));
  else return NewWideCharArray(&status, n, nullptr);
}

template <typename C>
C* NewStr(u64 n, C fill) {
  if (n == VO_ALL) return nullptr;
  C* s = AllocUnits<C>(n + 1);
  if (!s) return nullptr;
  if (fill) {
    for (u64 i = 0; i < n; ++i) s[i] = fill;
    s[n] = 0;
  } else {
    s[0] = 0;
  }
  return s;
}

// Copies at most `count` units of `from`, stopping early at a terminator, into a new string.
template <typename C, typename From = C>
static C* NewCopyOf(const From* from, u64 count) {
  C* s = NewStr<C>(count, C(0));
  u64 i = 0;
  for (; i < count && from[i]; ++i) s[i] = ConvertUnit<C>(from[i]);
  s[i] = 0;
  return s;
}

// The text is measured only as far as the copy reaches (up to s[last]), not to its end.
template <typename C>
C* NewCopyStr(const C* s, u64 first, u64 last) {
  const u64 len = TextLenWithin(s, last == VO_ALL ? VO_ALL : last + 1);
  if (len == 0) return NewStr<C>(0, C(0));
  if (last > len - 1) last = len - 1;
  if (first > last) return NewStr<C>(0, C(0));
  return NewCopyOf<C>(s + first, last - first + 1);
}

template <typename C>
C* NewCopyStrEx(const C* s, u64 extra) {
  u64 len = TextLen(s);
  if (extra > VO_ALL - 1 - len) return nullptr;  // len + extra + 1 units would wrap around
  C* copy = NewStr<C>(len + extra, C(0));
  if (!copy) return nullptr;
  for (u64 i = 0; i < len; ++i) copy[i] = s[i];
  copy[len] = 0;
  return copy;
}

// Both ends are clamped to the string's length, so a section never reads past its terminator;
// and no unit at or past s[end] is read, so that copying line after line of a long text (a
// task script) costs each line only, never the rest of the text.
template <typename C>
C* NewCopyStrSection(const C* s, u64 first, u64 end) {
  if (!s) return nullptr;
  if (first == VO_ALL) first = 0;
  if (end != VO_ALL && end < first) return nullptr;
  first = TextLenWithin(s, first);  // a first past the terminator stands at the terminator
  const C* from = s + first;
  return NewCopyOf<C>(from, TextLenWithin(from, end == VO_ALL ? VO_ALL : end - first));
}

template <typename C>
static C* NewCopyItem(const C* list, u64 n, C separator) {
  if (!list) return nullptr;
  const C* start = list;
  for (u64 k = 0; k < n; ++k) {
    while (*start && *start != separator) ++start;
    if (!*start) return nullptr;  // fewer than n + 1 items
    ++start;
  }
  u64 len = 0;
  while (start[len] && start[len] != separator) ++len;
  return NewCopyOf<C>(start, len);
}

// Joins any number of strings: the lengths are measured in a first pass over the arguments,
// so there is no fixed table to overflow.
template <typename C>
static C* ConcatV(u64 count, va_list args) {
  va_list measure;
  va_copy(measure, args);
  u64 total = 0;
  for (u64 k = 0; k < count; ++k) total += TextLen(va_arg(measure, const C*));
  va_end(measure);
  C* s = NewStr<C>(total, C(0));
  u64 at = 0;
  for (u64 k = 0; k < count; ++k) {
    const C* part = va_arg(args, const C*);
    for (u64 i = 0, n = TextLen(part); i < n; ++i) s[at++] = part[i];
  }
  s[at] = 0;
  return s;
}

template <typename C>
C* StrAppend(C** s, const C* text) {
  if (!s) return nullptr;
  if (!*s || !**s) {
    C* copy = NewCopyStr(text);
    Kill(*s);
    *s = copy;
    return *s;
  }
  const u64 add = text ? std::char_traits<C>::length(text) : 0;
  if (add == 0) return *s;
  const u64 len = std::char_traits<C>::length(*s);
  // Every block comes from malloc. A text that is appended to line by line, such as a task's
  // report over thousands of blocks, would be copied whole at every line where realloc cannot
  // grow a block where it stands (always under the address sanitizer): when it must grow, it
  // grows by half again, and the next lines fill the room it has.
  const u64 need = (len + add + 1) * sizeof(C);
  if (malloc_usable_size(*s) < need) {
    void* grown = std::realloc(*s, need + need / 2);
    if (!grown) grown = std::realloc(*s, need);
    if (!grown) throw std::bad_alloc();
    *s = static_cast<C*>(grown);
  }
  std::char_traits<C>::copy(*s + len, text, add);
  (*s)[len + add] = 0;
  return *s;
}

template <typename C>
C* StrReplace(C** s, const C* text) {
  if (!s) return nullptr;
  if (*s == text) return *s;
  C* copy = NewCopyStr(text);
  Kill(*s);
  *s = copy;
  return *s;
}

template <typename C>
static bool IsEmptyText(const C* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (UnitValue(*s) > 32) return false;
  return true;
}

// Copies into a caller's buffer of `size` units (terminator included; all ones = no limit),
// converting units when the two forms differ.
template <typename To, typename From>
static u64 CopyToBuffer(const From* s, To* buffer, u64 size) {
  if (buffer && size) buffer[0] = 0;
  u64 len = TextLen(s);
  if (len == 0 || !buffer || size == 0) return 0;
  u64 n = (size == VO_ALL || len < size - 1) ? len : size - 1;
  for (u64 i = 0; i < n; ++i) buffer[i] = ConvertUnit<To>(s[i]);
  buffer[n] = 0;
  return n;
}

template <typename C>
u64 StrToBuffer(const C* s, C* buffer, u64 size) {
  return CopyToBuffer(s, buffer, size);
}

template <typename C>
static u64 SectionToBuffer(const C* s, u64 first, u64 last, C* buffer, u64 size) {
  if (buffer && size) buffer[0] = 0;
  const u64 len = TextLenWithin(s, last == VO_ALL ? VO_ALL : last + 1);
  if (len == 0 || !buffer || size == 0 || first == VO_ALL || first >= len) return 0;
  if (last == VO_ALL || last >= len) last = len - 1;
  if (last < first) return 0;
  u64 n = last - first + 1;
  if (size != VO_ALL && n > size - 1) n = size - 1;
  for (u64 i = 0; i < n; ++i) buffer[i] = s[first + i];
  buffer[n] = 0;
  return n;
}

#define VO_INSTANTIATE(C)                                         \
  template C* NewStr<C>(u64, C);                                  \
  template C* NewCopyStr<C>(const C*, u64, u64);                  \
  template C* NewCopyStrEx<C>(const C*, u64);                     \
  template C* NewCopyStrSection<C>(const C*, u64, u64);           \
  template C* StrAppend<C>(C**, const C*);                        \
  template C* StrReplace<C>(C**, const C*);                       \
  template u64 StrToBuffer<C>(const C*, C*, u64);
VO_INSTANTIATE(wch)
VO_INSTANTIATE(char)
#undef VO_INSTANTIATE

}  // namespace vo

using namespace vo;

VO_API wch* NewString(u64 n, wch fill) { return NewStr<wch>(n, fill); }
VO_API char* NewStringA(u64 n, u8 fill) { return NewStr<char>(n, static_cast<char>(fill)); }
VO_API wch* NewCopyString(const wch* s, u64 first, u64 last) { return NewCopyStr(s, first, last); }
VO_API char* NewCopyStringA(const char* s, u64 first, u64 last) { return NewCopyStr(s, first, last); }
VO_API wch* NewCopyStringEx(const wch* s, u64 extra) { return NewCopyStrEx(s, extra); }
VO_API char* NewCopyStringExA(const char* s, u64 extra) { return NewCopyStrEx(s, extra); }
VO_API wch* NewCopyStringSection(const wch* s, u64 first, u64 end) { return NewCopyStrSection(s, first, end); }
VO_API char* NewCopyStringSectionA(const char* s, u64 first, u64 end) { return NewCopyStrSection(s, first, end); }
VO_API wch* NewCopyStringItem(const wch* list, u64 n, wch separator) { return NewCopyItem(list, n, separator); }
VO_API char* NewCopyStringItemA(const char* list, u64 n, char separator) { return NewCopyItem(list, n, separator); }
VO_API wch* NewCopyStringAW(const char* s) { return s ? NewCopyOf<wch>(s, TextLen(s)) : nullptr; }
VO_API char* NewCopyStringWA(const wch* s) { return s ? NewCopyOf<char>(s, TextLen(s)) : nullptr; }

VO_API wch* NewStringsConcat(u64 count, ...) {
  va_list args;
  va_start(args, count);
  wch* s = ConcatV<wch>(count, args);
  va_end(args);
  return s;
}

VO_API char* NewStringsConcatA(u64 count, ...) {
  va_list args;
  va_start(args, count);
  char* s = ConcatV<char>(count, args);
  va_end(args);
  return s;
}

VO_API wch* StringAppend(wch** s, const wch* text) { return StrAppend(s, text); }
VO_API char* StringAppendA(char** s, const char* text) { return StrAppend(s, text); }
VO_API wch* StringReplace(wch** s, const wch* text) { return StrReplace(s, text); }
VO_API char* StringReplaceA(char** s, const char* text) { return StrReplace(s, text); }

VO_API u64 StringLen(const wch* s) { return TextLen(s); }
VO_API u64 StringLenA(const char* s) { return TextLen(s); }
VO_API bool StringIsEmpty(const wch* s) { return IsEmptyText(s); }
VO_API bool StringIsEmptyA(const char* s) { return IsEmptyText(s); }

VO_API u64 StringToBuffer(const wch* s, wch* buffer, u64 size) { return CopyToBuffer(s, buffer, size); }
VO_API u64 StringToBufferA(const char* s, char* buffer, u64 size) { return CopyToBuffer(s, buffer, size); }
VO_API u64 StringToBufferAW(const char* s, wch* buffer, u64 size) { return CopyToBuffer(s, buffer, size); }
VO_API u64 StringToBufferWA(const wch* s, char* buffer, u64 size) { return CopyToBuffer(s, buffer, size); }
VO_API u64 StringSectionToBuffer(const wch* s, u64 first, u64 last, wch* buffer, u64 size) {
  return SectionToBuffer(s, first, last, buffer, size);
}
VO_API u64 StringSectionToBufferA(const char* s, u64 first, u64 last, char* buffer, u64 size) {
  return SectionToBuffer(s, first, last, buffer, size);
}
