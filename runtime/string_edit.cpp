/*
 * Edits null-terminated strings of either unit width in place; each template has a wide wrapper
 * and an A-suffixed byte wrapper. StrGroom runs its passes in a fixed order: the 7-bit mask, then
 * RewriteBlanks, then CutTrailingBlanks, then the case change, so control units turned into spaces
 * at the end are cut as well. Routines taking C** may get a new buffer back through StrAppend or
 * StrReplace. The others never lengthen the string.
 */
#include "runtime/string_edit.h"

#include "runtime/chars.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"
#include "runtime/text_units.h"

namespace vo {

namespace {

// Moves the units from `from` on, terminator included, down to `to`.
template <typename C>
void ShiftLeft(C* to, const C* from) {
  while ((*to++ = *from++)) {
  }
}

template <typename C>
constexpr bool IsControl(C c) {
  u32 v = UnitValue(c);
  return v >= 1 && v <= 31;
}

// The unit a control character becomes while grooming: itself when it is kept, else a space.
template <typename C>
C GroomedControl(C c, u32 flags) {
  // GROOM_KEEPCONTROLS keeps every control unit; otherwise CR, LF and tab each survive only under
  // their own flag.
  if (flags & GROOM_KEEPCONTROLS) return c;
  if ((c == '\r' && (flags & GROOM_KEEPCR)) || (c == '\n' && (flags & GROOM_KEEPLF)) ||
      (c == '\t' && (flags & GROOM_KEEPTAB)))
    return c;
  return C(' ');
}

template <typename C>
void RewriteBlanks(C* s, u32 flags) {
  // Compacts in place: w never passes r, since each read unit is written at most once. With no
  // flags, "  a\t\tb" becomes "a b": the leading spaces are dropped, both tabs turn into spaces,
  // and the second one is dropped because it follows a written space.
  bool started = flags & GROOM_KEEPLEADING;
  u64 w = 0;
  for (u64 r = 0; s[r]; ++r) {
    C c = IsControl(s[r]) ? GroomedControl(s[r], flags) : s[r];
    if (!IsBlank(c)) {
      started = true;
    } else {
      if (!started) continue;
      // Only runs of the space unit shrink; any other blank unit is written as it is.
      if (c == ' ' && !(flags & GROOM_KEEPSPACERUNS) && w > 0 && s[w - 1] == ' ') continue;
    }
    s[w++] = c;
  }
  s[w] = 0;
}

template <typename C>
void CutTrailingBlanks(C* s) {
  u64 n = TextLen(s);
  while (n > 0 && IsBlank(s[n - 1])) --n;
  s[n] = 0;
}

// The value of an escape's digits, kept to the width of the unit.
template <typename C>
C KeptToWidth(u64 value) {
  // A byte unit keeps the low 8 bits and a wide unit the low 16, so the hex digits 141 give 0x41
  // in a byte string.
  return static_cast<C>(sizeof(C) == 1 ? (value & 0xFF) : (value & 0xFFFF));
}

constexpr bool IsOctalDigit(u32 v) { return v >= '0' && v <= '7'; }

// Resolves the escape whose letter is at s[r] (just after the backslash); stores its unit in
// *out and returns the index after the sequence.
template <typename C>
u64 ResolveEscape(const C* s, u64 r, C* out) {
  C c = s[r];
  switch (UnitValue(c)) {
    case 'a': *out = C(7); return r + 1;
    case 'b': *out = C(8); return r + 1;
    case 'e': *out = C(27); return r + 1;
    case 'f': *out = C(12); return r + 1;
    case 'l': *out = C(16); return r + 1;
    case 'n': *out = C(10); return r + 1;
    case 'r': *out = C(13); return r + 1;
    case 't': *out = C(9); return r + 1;
    case 'v': *out = C(11); return r + 1;
    // Any number of hex digits may follow; with none, the letter itself is stored and only the
    // letter is consumed.
    case 'x':
    case 'u': {
      u64 i = r + 1, value = 0;
      while (HexValue(s[i]) != VO_ALL) value = value * 16 + HexValue(s[i++]);  // wraps harmlessly
      *out = (i == r + 1) ? c : KeptToWidth<C>(value);
      return i;
    }
    default:
      // At most three octal digits are read, starting at s[r] itself: "1012" after a backslash
      // gives 1*64+0*8+1 = 65 and leaves "2" as plain text.
      if (IsOctalDigit(UnitValue(c))) {
        u64 i = r, value = 0;
        while (i < r + 3 && IsOctalDigit(UnitValue(s[i]))) value = value * 8 + (UnitValue(s[i++]) - '0');
        *out = KeptToWidth<C>(value);
        return i;
      }
      *out = c;  // quotes, question mark, backslash and every other character stand for themselves
      return r + 1;
  }
}

}  // namespace

template <typename C>
bool StrDeleteSubString(C* s, const C* pattern, u64 n, u64 m, const u64* table) {
  // An m of 0 means measure the pattern and an n of 0 means measure s; a given table must come
  // from LocateSkipTable for this pattern. Only the first occurrence is removed.
  if (m == 0) m = TextLen(pattern);
  if (m == 0) return false;  // an empty pattern removes nothing
  C* at = const_cast<C*>(StrLocate<C>(s, pattern, n, m, table));
  if (!at) return false;
  ShiftLeft(at, at + m);
  return true;
}

template <typename C>
static C* ReplaceChrByChr(C* s, C from, C to) {
  if (!s || !from) return s;
  for (C* p = s; *p; ++p)
    if (*p == from) *p = to;
  return s;
}

template <typename C>
C* StrCutoffComments(C* s, const C* marker) {
  if (!s || TextLen(marker) == 0) return s;
  C* at = const_cast<C*>(StrLocate<C>(s, marker, 0, 0, nullptr));
  if (at) *at = 0;
  return s;
}

template <typename C>
static C* EnforceLastChr(C** s, C c) {
  // A unit at last + 1 is a trailing unit of value 32 or less and is overwritten, so with ';' "ab
  // " becomes "ab; ". With no visible unit, or with the last one ending the string, c is appended,
  // which may move *s.
  if (!s) return nullptr;
  u64 last = StrIndexLastNonWhite<C>(*s);
  if (last != VO_ALL) {
    if ((*s)[last] == c) return *s;
    if ((*s)[last + 1]) {  // a trailing blank follows: it makes room for c
      (*s)[last + 1] = c;
      return *s;
    }
  }
  const C text[2] = {c, C(0)};
  return StrAppend<C>(s, text);
}

template <typename C>
C* StrGroom(C* s, u32 flags) {
  if (!s || !*s || (flags & GROOM_UNTOUCHED)) return s;
  if constexpr (sizeof(C) == 1) {
    if (flags & GROOM_7BIT)
      for (C* p = s; *p; ++p) *p = C(u8(*p) & 0x7F);
  }
  // With all three keep flags set, RewriteBlanks would write every unit back unchanged, so the
  // pass is skipped.
  constexpr u32 kKeepsAll = GROOM_KEEPLEADING | GROOM_KEEPSPACERUNS | GROOM_KEEPCONTROLS;
  if ((flags & kKeepsAll) != kKeepsAll) RewriteBlanks(s, flags);
  if (!(flags & GROOM_KEEPTRAILING)) CutTrailingBlanks(s);
  if (flags & GROOM_TOUPPER) {
    for (C* p = s; *p; ++p) *p = ToUpper(*p);
  } else if (flags & GROOM_TOLOWER) {
    for (C* p = s; *p; ++p) *p = ToLower(*p);
  }
  return s;
}

template <typename C>
static C* RestoreEscapes(C* s) {
  if (!s) return s;
  // Each escape spans at least two units and yields one, so w never passes r.
  u64 r = 0, w = 0;
  while (s[r]) {
    if (s[r] != '\\') {
      s[w++] = s[r++];
      continue;
    }
    if (!s[r + 1]) break;  // a lone backslash at the end is dropped
    C unit;
    r = ResolveEscape(s, r + 1, &unit);
    s[w++] = unit;
  }
  s[w] = 0;
  return s;
}

template <typename C>
static C* NextAlphaCount(C** s) {
  if (!s) return nullptr;
  static const C kA[2] = {C('A'), C(0)};
  if (!*s) return StrReplace<C>(s, kA);
  // Counts in base 26 with A to Z as digits, rightmost first: "AZ" becomes "BA". Any unit at or
  // above 'Z' becomes 'A' and carries, so "ZZ" becomes "AA" and then gains an "A", giving "AAA".
  for (u64 i = TextLen(*s); i-- > 0;) {
    if (UnitValue((*s)[i]) < 'Z') {
      (*s)[i] = C((*s)[i] + 1);
      return *s;
    }
    (*s)[i] = C('A');  // carry one place left
  }
  // Reached when every unit carried or the string was empty; an empty string becomes "A".
  return StrAppend<C>(s, kA);
}

// Explicit instantiations for both unit widths of the templates declared in string_edit.h, so
// other files can link against them.
#define VO_INSTANTIATE(C)                                                        \
  template bool StrDeleteSubString<C>(C*, const C*, u64, u64, const u64*);       \
  template C* StrGroom<C>(C*, u32);                                              \
  template C* StrCutoffComments<C>(C*, const C*);
VO_INSTANTIATE(wch)
VO_INSTANTIATE(char)
#undef VO_INSTANTIATE

}  // namespace vo

using namespace vo;

VO_API bool StringDeleteSubString(wch* s, const wch* pattern, u64 n, u64 m, const u64* table) {
  return StrDeleteSubString(s, pattern, n, m, table);
}
VO_API bool StringDeleteSubStringA(char* s, const char* pattern, u64 n, u64 m, const u64* table) {
  return StrDeleteSubString(s, pattern, n, m, table);
}
VO_API wch* StringReplaceChrByChr(wch* s, wch from, wch to) { return ReplaceChrByChr(s, from, to); }
VO_API char* StringReplaceChrByChrA(char* s, char from, char to) { return ReplaceChrByChr(s, from, to); }
// The third argument is not used.
VO_API wch* StringCutoffComments(wch* s, const wch* marker, u32) { return StrCutoffComments(s, marker); }
VO_API char* StringCutoffCommentsA(char* s, const char* marker, u32) { return StrCutoffComments(s, marker); }
VO_API wch* StringEnforceLastChr(wch** s, wch c) { return EnforceLastChr(s, c); }
VO_API char* StringEnforceLastChrA(char** s, char c) { return EnforceLastChr(s, c); }
VO_API wch* StringGroom(wch* s, u32 flags) { return StrGroom(s, flags); }
VO_API char* StringGroomA(char* s, u32 flags) { return StrGroom(s, flags); }
VO_API wch* StringRestoreEscapes(wch* s) { return RestoreEscapes(s); }
VO_API char* StringRestoreEscapesA(char* s) { return RestoreEscapes(s); }
VO_API wch* StringNextAlphaCount(wch** s) { return NextAlphaCount(s); }
VO_API char* StringNextAlphaCountA(char** s) { return NextAlphaCount(s); }
