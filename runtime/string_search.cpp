/*
 * Searches and compares null-terminated strings of either unit width; every index result is VO_ALL
 * when nothing is found. The scans treat units of value 32 or less as white, while the
 * leading-blank options use IsBlank. StrLocate and StrLocateEx are Boyer-Moore searches driven by
 * a 256-slot skip table. A caller that searches for one pattern many times can build the table
 * once with LocateSkipTable or LocateSkipTableEx and pass it in; otherwise each call builds one on
 * the stack. The templates are instantiated for wch and char and exported through wrappers, with A
 * marking the byte form.
 */
#include "runtime/string_search.h"

#include <vector>

#include "runtime/chars.h"
#include "runtime/text_units.h"

namespace vo {

namespace {

// These are bits of the flags argument: StrCompare reads all three, while LocateSkipTableEx and
// StrLocateEx read only kIgnoreCase.
constexpr u32 kIgnoreCase = 0x1;
constexpr u32 kSkipLeading = 0x2;
constexpr u32 kIgnoreTrailing = 0x4;

// The shift-table slot of a unit: the low byte of a wide unit, the value of a byte.
template <typename C>
constexpr u32 Slot(C c) {
  // Wide units that share a low byte share a slot. The table keeps the smallest shift among them,
  // so a shift may be short but never skips an occurrence.
  return UnitValue(c) & 0xFF;
}

template <typename C>
constexpr u32 FoldedValue(C c, bool ignoreCase) {
  return UnitValue(ignoreCase ? ToUpper(c) : c);
}

template <typename C>
bool HasNoVisibleUnit(const C* s) {
  for (; *s; ++s)
    if (UnitValue(*s) > 32) return false;
  return true;
}

template <typename C>
bool IsInSet(C c, const C* set) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

}  // namespace

template <typename C>
u64 StrIndex1stChr(const C* s, C c) {
  // A c of 0 is refused, so the terminator is never reported.
  if (!s || !c) return VO_ALL;
  for (u64 i = 0; s[i]; ++i)
    if (s[i] == c) return i;
  return VO_ALL;
}

template <typename C>
u64 StrIndexLastChr(const C* s, C c) {
  if (!s || !c) return VO_ALL;
  u64 last = VO_ALL;
  for (u64 i = 0; s[i]; ++i)
    if (s[i] == c) last = i;
  return last;
}

template <typename C>
static u64 CharCount(const C* s, C c) {
  if (!s || !c) return 0;
  u64 count = 0;
  for (; *s; ++s)
    if (*s == c) ++count;
  return count;
}

template <typename C>
u64 StrIndex1stNonWhite(const C* s) {
  if (!s) return VO_ALL;
  for (u64 i = 0; s[i]; ++i)
    if (UnitValue(s[i]) > 32) return i;
  return VO_ALL;
}

template <typename C>
u64 StrIndexLastNonWhite(const C* s) {
  if (!s) return VO_ALL;
  u64 last = VO_ALL;
  for (u64 i = 0; s[i]; ++i)
    if (UnitValue(s[i]) > 32) last = i;
  return last;
}

template <typename C>
u64 StrIndex1stOfChars(const C* s, const C* set, C* found) {
  // *found is cleared first, so it reads 0 after every miss or refused call.
  if (found) *found = 0;
  if (!s || !set || !*set) return VO_ALL;
  for (u64 i = 0; s[i]; ++i)
    if (IsInSet(s[i], set)) {
      if (found) *found = s[i];
      return i;
    }
  return VO_ALL;
}

template <typename C>
static u64 IndexLastOfChars(const C* s, const C* set, C* found) {
  if (found) *found = 0;
  if (!s || !set || !*set) return VO_ALL;
  u64 last = VO_ALL;
  for (u64 i = 0; s[i]; ++i)
    if (IsInSet(s[i], set)) last = i;
  if (found && last != VO_ALL) *found = s[last];
  return last;
}

template <typename C>
static u64 IndexNthItem(const C* s, u64 n, const C* separators) {
  static const C kComma[2] = {C(','), C(0)};
  // Null or empty separators mean a comma. Each step moves to just past the next separator, so
  // with "a,b,,c" an n of 3 gives 5, the index of c, and an n of 4 gives VO_ALL. An n of 0 gives
  // 0, and the result may be the terminator's index, as for "a," with an n of 1.
  if (!separators || !*separators) separators = kComma;
  if (!s) return VO_ALL;
  u64 start = 0;
  for (u64 k = 0; k < n; ++k) {
    u64 i = start;
    while (s[i] && !IsInSet(s[i], separators)) ++i;
    if (!s[i]) return VO_ALL;
    start = i + 1;
  }
  return start;
}

template <typename C>
bool StrStartsWith(const C* s, const C* prefix, bool skipBlanks) {
  if (!s) return false;
  // A null or empty prefix matches; skipBlanks skips blanks in s only.
  if (!prefix) return true;
  if (skipBlanks)
    while (IsBlank(*s)) ++s;
  for (; *prefix; ++prefix, ++s)
    if (*s != *prefix) return false;  // also stops at the end of s
  return true;
}

template <typename C>
bool StrEndsWith(const C* s, const C* suffix) {
  if (!s) return false;
  u64 m = TextLen(suffix);
  if (m == 0) return true;
  u64 n = TextLen(s);
  if (m > n) return false;
  for (u64 i = 0; i < m; ++i)
    if (s[n - m + i] != suffix[i]) return false;
  return true;
}

template <typename C>
i32 StrCompare(const C* a, const C* b, u32 flags, C wildcard) {
  // Null and empty count alike and sort before any other text.
  bool aEmpty = !a || !*a, bEmpty = !b || !*b;
  if (aEmpty) return bEmpty ? 0 : -1;
  if (bEmpty) return 1;
  if (flags & kSkipLeading) {
    while (IsBlank(*a)) ++a;
    while (IsBlank(*b)) ++b;
  }
  const bool trailingFree = flags & kIgnoreTrailing;
  for (;; ++a, ++b) {
    // With kIgnoreTrailing, a rest made only of units of 32 or less counts as nothing: "abc"
    // against "abc  " gives 0, and without the flag it gives -1.
    if (!*a) return (!*b || (trailingFree && HasNoVisibleUnit(b))) ? 0 : -1;
    if (!*b) return (trailingFree && HasNoVisibleUnit(a)) ? 0 : 1;
    // The wildcard acts only in a, where it matches any unit of b except its end; equal units skip
    // the case fold.
    if (*a == *b || (wildcard && *a == wildcard)) continue;
    // Results are only -1, 0 or 1, ordered by unit value after ToUpper when kIgnoreCase is set.
    u32 ca = FoldedValue(*a, flags & kIgnoreCase), cb = FoldedValue(*b, flags & kIgnoreCase);
    if (ca > cb) return 1;
    if (ca < cb) return -1;
  }
}

template <typename C>
void LocateSkipTable(const C* pattern, u64 m, u64* table) {
  // The table must hold 256 entries. Units absent from the pattern shift by m, and each unit gets
  // the distance from its last occurrence to the pattern's end: for "abcab", a gets 1, b gets 0
  // and c gets 2.
  for (int k = 0; k < 256; ++k) table[k] = m;
  for (u64 i = 0; i < m; ++i) table[Slot(pattern[i])] = m - 1 - i;
}

// Boyer-Moore search with the mismatched-character rule: compare from the pattern's end and,
// at a mismatch on text unit t, move by the larger of "one past the previous alignment" and
// the distance that brings the pattern's last occurrence of t under it.
template <typename C>
const C* StrLocate(const C* text, const C* pattern, u64 n, u64 m, const u64* table) {
  // An n or m of 0 means measure; a null or empty pattern matches at text. n must not exceed the
  // text's length, since units up to n - 1 are read without looking for the terminator.
  if (!text) return nullptr;
  if (!pattern) return text;
  if (n == 0) n = TextLen(text);
  if (m == 0) m = TextLen(pattern);
  if (n < m) return nullptr;
  if (m == 0) return text;
  u64 local[256];
  if (!table) {
    LocateSkipTable(pattern, m, local);
    table = local;
  }
  // i is the text index under pattern index j, so the current alignment starts at i - j.
  u64 i = m - 1, j = m - 1;
  for (;;) {
    while (text[i] != pattern[j]) {
      u64 skip = table[Slot(text[i])];
      // m - j moves the pattern one past its last start, which also keeps the search moving where
      // the table gives 0. For "abcab" in "xxabcab": 'c' at 4 meets the final b and the table says
      // 2, so i becomes 6. The units from 6 down to 2 then all agree, and the search returns text
      // + 2.
      i += (m - j > skip) ? m - j : skip;
      if (i >= n) return nullptr;
      j = m - 1;
    }
    if (j == 0) return text + i;
    --i;
    --j;
  }
}

template <typename C>
void LocateSkipTableEx(const C* pattern, u64 m, u32 flags, C wildcard, u64* table) {
  // Builds the same table as LocateSkipTable, with two additions. A wildcard at i lowers every
  // slot to its shift, since it matches any unit and no shift may carry the pattern past it. With
  // kIgnoreCase, the other ASCII case of a letter gets the same shift.
  for (int k = 0; k < 256; ++k) table[k] = m;
  for (u64 i = 0; i < m; ++i) {
    u64 shift = m - 1 - i;
    C c = pattern[i];
    if (wildcard && c == wildcard) {
      for (int k = 0; k < 256; ++k) table[k] = shift;
      continue;
    }
    table[Slot(c)] = shift;
    if (flags & kIgnoreCase) {
      if (IsCapLetter(c)) table[Slot(C(c + 32))] = shift;
      else if (IsSmallLetter(c)) table[Slot(C(c - 32))] = shift;
    }
  }
}

// The extended search: ASCII case folding and a wildcard unit that matches any unit.
// Leading and trailing wildcards are dropped from the pattern; the leading ones still have
// to lie inside the text, so the shortened pattern is only looked for from index k on and an
// occurrence never starts before the text.
template <typename C>
const C* StrLocateEx(const C* text, const C* pattern, u64 n, u64 m, u32 flags, C wildcard, const u64* table) {
  if (!text) return nullptr;
  if (!pattern) return text;
  if (m == 0) m = TextLen(pattern);
  if (m == 0) return text;
  if (n == 0) n = TextLen(text);
  // An empty pattern is settled before the text is measured, so it matches even an empty text.
  if (n == 0 || m > n) return nullptr;
  u64 k = 0;
  if (wildcard) {
    while (k < m && pattern[k] == wildcard) ++k;
    while (m > k && pattern[m - 1] == wildcard) --m;
  }
  const C* core = pattern + k;
  m -= k;
  // A pattern made only of wildcards matches at text, since m ≤ n was checked with its full
  // length.
  if (m == 0) return text;

  const bool ignoreCase = flags & kIgnoreCase;
  std::vector<C> folded;
  if (ignoreCase) {
    // The wildcard unit itself is never folded, so that a letter used as wildcard keeps its role.
    folded.assign(core, core + m);
    for (C& c : folded)
      if (!(wildcard && c == wildcard)) c = ToUpper(c);
    core = folded.data();
  }
  u64 local[256];
  if (!table) {
    LocateSkipTableEx(core, m, flags, wildcard, local);
    table = local;
  }

  const C* base = text + k;  // the first unit at which the shortened pattern may start
  const u64 limit = n - k;
  // Text units are folded one by one while the core is folded once. The skip table is indexed by
  // the unfolded unit, which is why LocateSkipTableEx fills both cases.
  auto agrees = [&](u64 i, u64 j) {
    return (wildcard && core[j] == wildcard) || FoldedValue(base[i], ignoreCase) == UnitValue(core[j]);
  };
  u64 i = m - 1, j = m - 1;
  for (;;) {
    while (!agrees(i, j)) {
      u64 skip = table[Slot(base[i])];
      i += (m - j > skip) ? m - j : skip;
      if (i >= limit) return nullptr;
      j = m - 1;
    }
    // i is the core's start within base, so base + i - k equals text + i, the start of the whole
    // pattern with its leading wildcards.
    if (j == 0) return base + i - k;
    --i;
    --j;
  }
}

// Explicit instantiations for both unit widths, so string_edit.cpp and string_lists.cpp can call
// these templates.
#define VO_INSTANTIATE(C)                                                                   \
  template u64 StrIndex1stChr<C>(const C*, C);                                              \
  template u64 StrIndexLastChr<C>(const C*, C);                                             \
  template u64 StrIndex1stNonWhite<C>(const C*);                                            \
  template u64 StrIndexLastNonWhite<C>(const C*);                                           \
  template u64 StrIndex1stOfChars<C>(const C*, const C*, C*);                               \
  template bool StrStartsWith<C>(const C*, const C*, bool);                                 \
  template bool StrEndsWith<C>(const C*, const C*);                                         \
  template i32 StrCompare<C>(const C*, const C*, u32, C);                                   \
  template void LocateSkipTable<C>(const C*, u64, u64*);                                    \
  template const C* StrLocate<C>(const C*, const C*, u64, u64, const u64*);                 \
  template void LocateSkipTableEx<C>(const C*, u64, u32, C, u64*);                          \
  template const C* StrLocateEx<C>(const C*, const C*, u64, u64, u32, C, const u64*);
VO_INSTANTIATE(wch)
VO_INSTANTIATE(char)
#undef VO_INSTANTIATE

}  // namespace vo

using namespace vo;

VO_API u64 StringIndex1stChr(const wch* s, wch c) { return StrIndex1stChr(s, c); }
VO_API u64 StringIndex1stChrA(const char* s, char c) { return StrIndex1stChr(s, c); }
VO_API u64 StringIndexLastChr(const wch* s, wch c) { return StrIndexLastChr(s, c); }
VO_API u64 StringIndexLastChrA(const char* s, char c) { return StrIndexLastChr(s, c); }
VO_API bool StringIsChrPresent(const wch* s, wch c) { return StrIndex1stChr(s, c) != VO_ALL; }
VO_API bool StringIsChrPresentA(const char* s, char c) { return StrIndex1stChr(s, c) != VO_ALL; }
VO_API u64 StringCharCount(const wch* s, wch c) { return CharCount(s, c); }
VO_API u64 StringCharCountA(const char* s, char c) { return CharCount(s, c); }
VO_API u64 StringIndex1stNonWhite(const wch* s) { return StrIndex1stNonWhite(s); }
VO_API u64 StringIndex1stNonWhiteA(const char* s) { return StrIndex1stNonWhite(s); }
VO_API u64 StringIndexLastNonWhite(const wch* s) { return StrIndexLastNonWhite(s); }
VO_API u64 StringIndexLastNonWhiteA(const char* s) { return StrIndexLastNonWhite(s); }
VO_API u64 StringIndex1stOfChars(const wch* s, const wch* set, wch* found) { return StrIndex1stOfChars(s, set, found); }
VO_API u64 StringIndex1stOfCharsA(const char* s, const char* set, char* found) {
  return StrIndex1stOfChars(s, set, found);
}
VO_API u64 StringIndexLastOfChars(const wch* s, const wch* set, wch* found) { return IndexLastOfChars(s, set, found); }
VO_API u64 StringIndexLastOfCharsA(const char* s, const char* set, char* found) {
  return IndexLastOfChars(s, set, found);
}
VO_API u64 StringIndexNthItem(const wch* s, u64 n, const wch* separators) { return IndexNthItem(s, n, separators); }
VO_API u64 StringIndexNthItemA(const char* s, u64 n, const char* separators) { return IndexNthItem(s, n, separators); }
VO_API bool StringStartsWith(const wch* s, const wch* prefix, bool skipBlanks) {
  return StrStartsWith(s, prefix, skipBlanks);
}
VO_API bool StringStartsWithA(const char* s, const char* prefix, bool skipBlanks) {
  return StrStartsWith(s, prefix, skipBlanks);
}
VO_API bool StringEndsWith(const wch* s, const wch* suffix) { return StrEndsWith(s, suffix); }
VO_API bool StringEndsWithA(const char* s, const char* suffix) { return StrEndsWith(s, suffix); }

VO_API i32 StringsCompare(const wch* a, const wch* b, u32 flags, wch wildcard) {
  return StrCompare(a, b, flags, wildcard);
}
VO_API i32 StringsCompareA(const char* a, const char* b, u32 flags, char wildcard) {
  return StrCompare(a, b, flags, wildcard);
}

VO_API void StringLocateSkipTable(const wch* pattern, u64 m, u64* table) { LocateSkipTable(pattern, m, table); }
VO_API void StringLocateSkipTableA(const char* pattern, u64 m, u64* table) { LocateSkipTable(pattern, m, table); }
VO_API const wch* StringLocateSubString(const wch* text, const wch* pattern, u64 n, u64 m, const u64* table) {
  return StrLocate(text, pattern, n, m, table);
}
VO_API const char* StringLocateSubStringA(const char* text, const char* pattern, u64 n, u64 m, const u64* table) {
  return StrLocate(text, pattern, n, m, table);
}
VO_API void StringLocateSkipTableEx(const wch* pattern, u64 m, u32 flags, wch wildcard, u64* table) {
  LocateSkipTableEx(pattern, m, flags, wildcard, table);
}
VO_API void StringLocateSkipTableExA(const char* pattern, u64 m, u32 flags, char wildcard, u64* table) {
  LocateSkipTableEx(pattern, m, flags, wildcard, table);
}
VO_API const wch* StringLocateSubStringEx(const wch* text, const wch* pattern, u64 n, u64 m, u32 flags,
                                          wch wildcard, const u64* table) {
  return StrLocateEx(text, pattern, n, m, flags, wildcard, table);
}
VO_API const char* StringLocateSubStringExA(const char* text, const char* pattern, u64 n, u64 m, u32 flags,
                                            char wildcard, const u64* table) {
  return StrLocateEx(text, pattern, n, m, flags, wildcard, table);
}
