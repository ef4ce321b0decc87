// Code-unit traits shared by the wide and 8-bit text routines: each routine is written once
// as a template over the unit type C (wch or char) and exported under both names.
#pragma once

#include <string>

#include "runtime/vo_types.h"

namespace vo {

// The value of a unit for tests and ordering: 8-bit units count as 0..255.
template <typename C>
constexpr u32 UnitValue(C c) {
  if constexpr (sizeof(C) == 1) return static_cast<u8>(c);
  else return static_cast<u16>(c);
}

// A blank is any unit from 1 to 32: every control character and the space.
template <typename C>
constexpr bool IsBlank(C c) {
  u32 v = UnitValue(c);
  return v >= 1 && v <= 32;
}

template <typename C>
inline u64 TextLen(const C* s) {
  if (!s) return 0;
  u64 n = 0;
  while (s[n]) ++n;
  return n;
}

// The length of s, counted no further than `limit` units: no unit at or past s[limit] is read,
// so that taking a piece of a long text costs the piece only (all ones: the whole length).
template <typename C>
inline u64 TextLenWithin(const C* s, u64 limit) {
  if (!s) return 0;
  u64 n = 0;
  while (n < limit && s[n]) ++n;
  return n;
}

// 8-bit to wide widens each byte as a signed character; wide to 8-bit keeps the low byte.
constexpr wch WidenUnit(char c) { return static_cast<wch>(static_cast<i16>(static_cast<signed char>(c))); }
constexpr char NarrowUnit(wch c) { return static_cast<char>(static_cast<u8>(c & 0xFF)); }

template <typename To, typename From>
constexpr To ConvertUnit(From c) {
  if constexpr (sizeof(To) == sizeof(From)) return static_cast<To>(c);
  else if constexpr (sizeof(To) == 2) return WidenUnit(c);
  else return NarrowUnit(c);
}

// Plain ASCII text in a twin's unit type, so that a twin's fixed texts are written once.
template <typename C>
std::basic_string<C> AsciiText(const char* text) {
  std::basic_string<C> out;
  for (; *text; ++text) out += static_cast<C>(static_cast<u8>(*text));
  return out;
}

}  // namespace vo
