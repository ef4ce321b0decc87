/*
 * Exercises the search routines of the string runtime: character positions, prefixes and suffixes,
 * three-way comparison under case, blank and wildcard flags, and substring location with a shift
 * table. Wide routines are paired with 8-bit twins ending in A and held to the same results, with
 * bytes above 127 read as unsigned characters. The substring searches take a text length n and a
 * pattern length m, where 0 means measure up to the terminator, plus an optional shift table built
 * by the caller. A brute-force search written here defines the expected wildcard and case rules,
 * and thousands of seeded random texts and patterns must give the same positions from the library.
 */
#include "runtime/string_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/chars.h"

namespace {

// All ones is the "not found" result of every index routine tested here.
constexpr u64 kNone = ~u64{0};

TEST(CharacterPositions, Table) {
  struct Case {
    const wch* s;
    wch c;
    u64 first, last, count;
  } cases[] = {
      {u"a=b=c", u'=', 1, 3, 2},
      {u"abc", u'x', kNone, kNone, 0},
      {u"abc", 0, kNone, kNone, 0},
      {nullptr, u'a', kNone, kNone, 0},
      {u"", u'a', kNone, kNone, 0},
      {u"aaa", u'a', 0, 2, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringIndex1stChr(c.s, c.c), c.first);
    EXPECT_EQ(StringIndexLastChr(c.s, c.c), c.last);
    EXPECT_EQ(StringCharCount(c.s, c.c), c.count);
    EXPECT_EQ(StringIsChrPresent(c.s, c.c), c.count > 0);
  }
  EXPECT_EQ(StringIndexLastChrA("x\xE9y\xE9", '\xE9'), 3u);
  EXPECT_EQ(StringCharCountA("x\xE9y\xE9", '\xE9'), 2u);
}

TEST(CharacterPositions, NonWhite) {
  // Control units such as \x01 and \x1F count as blanks, like space, tab and line breaks. Null or
  // all-blank text gives all ones.
  struct Case {
    const wch* s;
    u64 first, last;
  } cases[] = {
      {u"ab  ", 0, 1},      {u"   ", kNone, kNone}, {u"\t x\r\n", 2, 2},
      {nullptr, kNone, kNone}, {u"", kNone, kNone},  {u"\x01" u"a\x1F", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringIndex1stNonWhite(c.s), c.first);
    EXPECT_EQ(StringIndexLastNonWhite(c.s), c.last);
  }
  // Bytes above 127 are ordinary characters, never blanks.
  EXPECT_EQ(StringIndex1stNonWhiteA(" \xA0"), 1u);
  EXPECT_EQ(StringIndexLastNonWhiteA("\x80  "), 0u);
}

TEST(CharacterPositions, SetsOfChars) {
  // The found unit is written even on a miss, as 0, including for a null text or set. A null
  // out-pointer is accepted.
  struct Case {
    const wch* s;
    const wch* set;
    u64 first;
    wch foundFirst;
    u64 last;
    wch foundLast;
  } cases[] = {
      {u"a=b;c", u"=;", 1, u'=', 3, u';'},
      {u"abc", u"xyz", kNone, 0, kNone, 0},
      {u"abc", u"", kNone, 0, kNone, 0},
      {u"abc", nullptr, kNone, 0, kNone, 0},
      {nullptr, u"a", kNone, 0, kNone, 0},
      {u"cab", u"c", 0, u'c', 0, u'c'},
  };
  for (const auto& c : cases) {
    wch found = u'?';
    EXPECT_EQ(StringIndex1stOfChars(c.s, c.set, &found), c.first);
    EXPECT_EQ(found, c.foundFirst);
    found = u'?';
    EXPECT_EQ(StringIndexLastOfChars(c.s, c.set, &found), c.last);
    EXPECT_EQ(found, c.foundLast);
    EXPECT_EQ(StringIndex1stOfChars(c.s, c.set, nullptr), c.first);
  }
  char found = 0;
  EXPECT_EQ(StringIndexLastOfCharsA("a=b;c", "=;", &found), 3u);
  EXPECT_EQ(found, ';');
}

TEST(CharacterPositions, NthItem) {
  // Items are numbered from 0, and the result is the index where the item starts. A null or empty
  // separator set behaves like ','. The empty item after the last comma of ",," still counts, so n
  // = 2 gives index 2.
  struct Case {
    const wch* s;
    u64 n;
    const wch* separators;
    u64 expected;
  } cases[] = {
      {u"a,bb,ccc", 2, nullptr, 5}, {u"a,bb,ccc", 3, nullptr, kNone}, {u"a,bb,ccc", 0, nullptr, 0},
      {u"a,bb,ccc", 1, u"", 2},     {u"a;b c", 2, u"; ", 4},          {u",,", 2, nullptr, 2},
      {u",,", 3, nullptr, kNone},   {nullptr, 0, nullptr, kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(StringIndexNthItem(c.s, c.n, c.separators), c.expected) << c.n;
  EXPECT_EQ(StringIndexNthItemA("a,bb,ccc", 2, nullptr), 5u);
}

TEST(PrefixAndSuffix, Table) {
  // The third argument skips leading blanks of the text before matching. A null or empty prefix
  // matches any non-null text, while a null text matches nothing.
  EXPECT_TRUE(StringStartsWith(u"  key=1", u"key", true));
  EXPECT_FALSE(StringStartsWith(u"  key=1", u"key", false));
  EXPECT_TRUE(StringStartsWith(u"key", u"key", false));
  EXPECT_FALSE(StringStartsWith(u"ke", u"key", false));
  EXPECT_TRUE(StringStartsWith(u"abc", nullptr, false));
  EXPECT_TRUE(StringStartsWith(u"abc", u"", false));
  EXPECT_FALSE(StringStartsWith(nullptr, u"", false));
  EXPECT_TRUE(StringStartsWithA("\t\xE9x", "\xE9", true));

  EXPECT_TRUE(StringEndsWith(u"ab", u"ab"));
  EXPECT_FALSE(StringEndsWith(u"b", u"ab"));
  EXPECT_FALSE(StringEndsWith(u"", u"a"));
  EXPECT_TRUE(StringEndsWith(u"abc", u""));
  EXPECT_TRUE(StringEndsWith(u"abc", nullptr));
  EXPECT_FALSE(StringEndsWith(nullptr, u"a"));
  EXPECT_TRUE(StringEndsWithA("x.txt", ".txt"));
  EXPECT_FALSE(StringEndsWithA("x.txt", ".TXT"));
}

// Each row gives the result for flags 0 to 7 (1 case, 2 leading blanks, 4 trailing blanks).
TEST(StringsCompare, FlagMatrix) {
  // Empty and null compare equal, and null sorts below any text. An all-blank text stays greater
  // than the empty one under every flag, yet equals a shorter all-blank text once either trim flag
  // is on.
  struct Case {
    const wch* a;
    const wch* b;
    i32 expected[8];
  } cases[] = {
      {u"abc", u"ABC", {1, 0, 1, 0, 1, 0, 1, 0}},
      {u"  ab", u"ab", {-1, -1, 0, 0, -1, -1, 0, 0}},
      {u"ab  ", u"ab", {1, 1, 1, 1, 0, 0, 0, 0}},
      {u"ab", u"ab \t", {-1, -1, -1, -1, 0, 0, 0, 0}},
      {u"  Ab ", u"aB", {-1, -1, -1, 1, -1, -1, -1, 0}},
      {u"ab", u"ab\t\tx", {-1, -1, -1, -1, -1, -1, -1, -1}},
      {u"a", u"B", {1, -1, 1, -1, 1, -1, 1, -1}},
      {u"b", u"A", {1, 1, 1, 1, 1, 1, 1, 1}},
      {u"   ", u"", {1, 1, 1, 1, 1, 1, 1, 1}},
      {u"   ", u"  ", {1, 1, 0, 0, 0, 0, 0, 0}},
      {u"", nullptr, {0, 0, 0, 0, 0, 0, 0, 0}},
      {nullptr, u"y", {-1, -1, -1, -1, -1, -1, -1, -1}},
      {u"x", u"", {1, 1, 1, 1, 1, 1, 1, 1}},
      {u"same", u"same", {0, 0, 0, 0, 0, 0, 0, 0}},
      {u"\x0101", u"\x00FF", {1, 1, 1, 1, 1, 1, 1, 1}},  // units compare unsigned, not by low byte
  };
  for (const auto& c : cases)
    for (u32 flags = 0; flags < 8; ++flags)
      EXPECT_EQ(StringsCompare(c.a, c.b, flags, 0), c.expected[flags])
          << "flags " << flags << " row " << (&c - cases);
}

TEST(StringsCompare, Wildcard) {
  struct Case {
    const wch* a;
    const wch* b;
    u32 flags;
    i32 expected;
  } cases[] = {
      {u"a?c", u"abc", 0, 0}, {u"abc", u"a?c", 0, 1}, {u"a?", u"abc", 0, -1}, {u"a?", u"abc", 4, -1},
      {u"?BC", u"abc", 1, 0}, {u"??", u"a", 0, 1},    {u"a?c", u"a", 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(StringsCompare(c.a, c.b, c.flags, u'?'), c.expected) << (&c - cases);
  EXPECT_EQ(StringsCompare(u"a?c", u"abc", 0, 0), -1);  // without a wildcard '?' is an ordinary unit
}

TEST(StringsCompare, EightBitOrdersHighBytesAfterAscii) {
  // Bytes compare unsigned, so 0xE9 sorts after 'z', and case folding moves only ASCII letters.
  EXPECT_EQ(StringsCompareA("\xE9", "z", 0, 0), 1);
  EXPECT_EQ(StringsCompareA("z", "\xE9", 1, 0), -1);
  EXPECT_EQ(StringsCompareA("  x\xFF ", "X\xFF", 7, 0), 0);
  EXPECT_EQ(StringsCompareA("a*c", "abc", 0, '*'), 0);
}

TEST(LocateSubString, Examples) {
  const wch* t = u"abcabd";
  EXPECT_EQ(StringLocateSubString(t, u"abd", 0, 0, nullptr), t + 3);
  EXPECT_EQ(StringLocateSubString(u"abc", u"abcd", 0, 0, nullptr), nullptr);
  EXPECT_EQ(StringLocateSubString(t, u"", 0, 0, nullptr), t);
  EXPECT_EQ(StringLocateSubString(t, nullptr, 0, 0, nullptr), t);
  EXPECT_EQ(StringLocateSubString(nullptr, u"a", 0, 0, nullptr), nullptr);
  // n limits the text that is searched: within 4 units, "abca", the match at 3 is out of reach.
  EXPECT_EQ(StringLocateSubString(t, u"abd", 4, 0, nullptr), nullptr);
  EXPECT_EQ(StringLocateSubString(t, u"abdXX", 0, 3, nullptr), t + 3);  // m limits the pattern
  const char* ta = "x\xE9yz";
  EXPECT_EQ(StringLocateSubStringA(ta, "\xE9y", 0, 0, nullptr), ta + 1);
}

TEST(LocateSubString, SkipTable) {
  u64 table[256];
  // Each slot holds m - 1 minus the last index of that unit in the pattern, and m for absent
  // units: 'b', last at 1, gives 4 - 1 - 1 = 2, and 'a', last at 3, gives 0.
  StringLocateSkipTable(u"abca", 4, table);
  EXPECT_EQ(table['a'], 0u);
  EXPECT_EQ(table['b'], 2u);
  EXPECT_EQ(table['c'], 1u);
  EXPECT_EQ(table['z'], 4u);
  StringLocateSkipTable(u"\x0141", 1, table);  // wide units use their low byte
  EXPECT_EQ(table[0x41], 0u);
  StringLocateSkipTableA("\xE9", 1, table);
  EXPECT_EQ(table[0xE9], 0u);
}

TEST(LocateSubString, SkipTableEx) {
  u64 table[256];
  // In the Ex table every slot is capped by the shift of the last wildcard, here at index 2,
  // giving 4 - 1 - 2 = 1; 'c' after it still gets 0. With folding on, 'a' and 'A' share 3 and 'B'
  // takes 2 from 'b'.
  StringLocateSkipTableEx(u"Ab?c", 4, 1, u'?', table);
  EXPECT_EQ(table['c'], 0u);
  EXPECT_EQ(table['z'], 1u);  // everything at most the wildcard's shift
  EXPECT_EQ(table['A'], 1u);  // overwritten by the later wildcard
  StringLocateSkipTableEx(u"Abxc", 4, 1, 0, table);
  EXPECT_EQ(table['A'], 3u);
  EXPECT_EQ(table['a'], 3u);
  EXPECT_EQ(table['B'], 2u);
  EXPECT_EQ(table['z'], 4u);
  StringLocateSkipTableEx(u"Abxc", 4, 0, 0, table);
  EXPECT_EQ(table['a'], 4u);
}

TEST(LocateSubStringEx, Examples) {
  const wch* t = u"xxHELLO";
  EXPECT_EQ(StringLocateSubStringEx(t, u"hello", 0, 0, 1, 0, nullptr), t + 2);
  EXPECT_EQ(StringLocateSubStringEx(t, u"hello", 0, 0, 0, 0, nullptr), nullptr);
  const wch* u = u"ab12cd";
  EXPECT_EQ(StringLocateSubStringEx(u, u"??12", 0, 0, 0, u'?', nullptr), u);
  const wch* v = u"abcd";
  EXPECT_EQ(StringLocateSubStringEx(v, u"cd??", 0, 0, 0, u'?', nullptr), v + 2);
  EXPECT_EQ(StringLocateSubStringEx(u"abc", u"bc??", 0, 0, 0, u'?', nullptr), nullptr);
  EXPECT_EQ(StringLocateSubStringEx(v, u"???", 0, 0, 0, u'?', nullptr), v);
  EXPECT_EQ(StringLocateSubStringEx(v, u"", 0, 0, 0, 0, nullptr), v);
  EXPECT_EQ(StringLocateSubStringEx(u"", u"a", 0, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(StringLocateSubStringEx(nullptr, u"a", 0, 0, 0, 0, nullptr), nullptr);
  const char* a = "LOG: Error 42";
  EXPECT_EQ(StringLocateSubStringExA(a, "error ?2", 0, 0, 1, '?', nullptr), a + 5);
}

// Leading wildcards must lie inside the text: an occurrence of the rest of the pattern too
// close to the start is not a match, and the result never points before the text.
TEST(LocateSubStringEx, LeadingWildcardsNeverPointBeforeText) {
  const wch* t = u"xx12ab12";
  // The first "12", at index 2, has only two units before it for three leading wildcards. The
  // match therefore comes from the "12" at index 6 and is reported at 6 - 3 = 3.
  EXPECT_EQ(StringLocateSubStringEx(t, u"???12", 0, 0, 0, u'?', nullptr), t + 3);
  EXPECT_EQ(StringLocateSubStringEx(u"ab12cd", u"????12", 0, 0, 0, u'?', nullptr), nullptr);
  const char* a = "12ab";
  EXPECT_EQ(StringLocateSubStringExA(a, "*12", 0, 0, 0, '*', nullptr), nullptr);
}

TEST(LocateSubStringEx, LetterWildcardKeepsItsRoleWithCaseFolding) {
  const wch* t = u"abQd";
  // With case folding on, the letter wildcard 'x' still matches any unit, here 'Q', instead of
  // being folded into a literal 'X'.
  EXPECT_EQ(StringLocateSubStringEx(t, u"bxd", 0, 0, 1, u'x', nullptr), t + 1);
}

// ---- checked against a naive search on generated text ----

template <typename C>
u32 Fold(C c, bool ignoreCase) {
  // Units are read unsigned, so high bytes and wide units never fold; only ASCII 'a' to 'z' move
  // to upper case.
  u32 v = sizeof(C) == 1 ? u32(u8(c)) : u32(u16(c));
  return (ignoreCase && v >= 'a' && v <= 'z') ? v - 32 : v;
}

// The position of the first occurrence, all ones for none.
template <typename C>
u64 NaiveLocateEx(const std::basic_string<C>& text, const std::basic_string<C>& pattern, bool ignoreCase,
                  C wildcard) {
  u64 n = text.size(), m = pattern.size();
  if (m == 0) return 0;
  if (n == 0 || m > n) return kNone;
  // Leading and trailing wildcards are stripped, and only the core between them is compared. The
  // core starts no earlier than k, so the leading wildcards fall inside the text, while the
  // trailing ones may run past its end.
  u64 k = 0, end = m;
  if (wildcard) {
    while (k < end && pattern[k] == wildcard) ++k;
    while (end > k && pattern[end - 1] == wildcard) --end;
  }
  // A pattern made only of wildcards matches at the start.
  if (end == k) return 0;
  u64 core = end - k;
  for (u64 p = k; p + core <= n; ++p) {
    bool match = true;
    for (u64 j = 0; j < core && match; ++j) {
      C pc = pattern[k + j];
      match = (wildcard && pc == wildcard) || Fold(text[p + j], ignoreCase) == Fold(pc, ignoreCase);
    }
    // The reported position is where the leading wildcards begin, not where the core matched.
    if (match) return p - k;
  }
  return kNone;
}

template <typename C>
std::basic_string<C> RandomText(std::mt19937& rng, const std::basic_string<C>& alphabet, u64 len) {
  std::basic_string<C> s;
  std::uniform_int_distribution<u64> pick(0, alphabet.size() - 1);
  for (u64 i = 0; i < len; ++i) s += alphabet[pick(rng)];
  return s;
}

// A pattern that is often present: a piece of the text, some units swapped in case or
// replaced by the wildcard.
template <typename C>
std::basic_string<C> RandomPattern(std::mt19937& rng, const std::basic_string<C>& text,
                                   const std::basic_string<C>& alphabet, C wildcard) {
  std::uniform_int_distribution<u64> len(1, 7);
  std::basic_string<C> p;
  // A third of the patterns, and all of them for an empty text, are random, so misses occur. The
  // rest are cut from the text; substr shortens those that reach its end.
  if (rng() % 3 == 0 || text.empty()) {
    p = RandomText(rng, alphabet, len(rng));
  } else {
    u64 from = rng() % text.size();
    p = text.substr(from, len(rng));
  }
  for (C& c : p) {
    u32 r = rng() % 8;
    if (r == 0 && wildcard) c = wildcard;
    else if (r == 1) c = C(vo::ToUpper(c));
    else if (r == 2) c = C(vo::ToLower(c));
  }
  return p;
}

template <typename C>
void CheckAgainstNaive(const std::basic_string<C>& alphabet, C wildcard) {
  // A fixed seed makes every round reproducible, so a failing round number identifies its inputs.
  std::mt19937 rng(1234);
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    auto text = RandomText(rng, alphabet, rng() % 40);
    auto pattern = RandomPattern(rng, text, alphabet, wildcard);
    for (u32 flags = 0; flags < 2; ++flags) {
      // The wildcard is live only on odd rounds, so on even rounds the same generated wildcard
      // characters are searched as ordinary units.
      C w = (round % 2) ? wildcard : C(0);
      u64 expected = NaiveLocateEx(text, pattern, flags == 1, w);
      const C* got = nullptr;
      if constexpr (sizeof(C) == 1) got = StringLocateSubStringExA(text.c_str(), pattern.c_str(), 0, 0, flags, w, nullptr);
      else got = StringLocateSubStringEx(text.c_str(), pattern.c_str(), 0, 0, flags, w, nullptr);
      u64 at = got ? u64(got - text.c_str()) : kNone;
      ASSERT_EQ(at, expected) << "round " << round << " flags " << flags;
      found += at != kNone;
      if (flags == 0 && w == 0) {
        // The plain search must agree too, also with a table built once by the caller.
        u64 plain = text.find(pattern);
        if (plain == std::basic_string<C>::npos) plain = pattern.empty() ? 0 : kNone;
        u64 table[256];
        const C* p1;
        const C* p2;
        if constexpr (sizeof(C) == 1) {
          StringLocateSkipTableA(pattern.c_str(), pattern.size(), table);
          p1 = StringLocateSubStringA(text.c_str(), pattern.c_str(), 0, 0, nullptr);
          p2 = StringLocateSubStringA(text.c_str(), pattern.c_str(), 0, 0, table);
        } else {
          StringLocateSkipTable(pattern.c_str(), pattern.size(), table);
          p1 = StringLocateSubString(text.c_str(), pattern.c_str(), 0, 0, nullptr);
          p2 = StringLocateSubString(text.c_str(), pattern.c_str(), 0, 0, table);
        }
        if (text.empty()) continue;  // an empty text means "measure it", which the naive find does not model
        ASSERT_EQ(p1 ? u64(p1 - text.c_str()) : kNone, plain) << "round " << round;
        // A table supplied by the caller must give the very same pointer as the table the routine
        // builds itself.
        ASSERT_EQ(p2, p1);
      }
    }
  }
  EXPECT_GT(found, 1000);  // the generator must produce plenty of hits, not only misses
}

TEST(LocateSubStringEx, AgreesWithNaiveSearchWide) {
  // 0x0141 and 0x0161 share their low bytes with 'A' and 'a': they share shift-table slots.
  CheckAgainstNaive<wch>(u"abAB?c\x0141\x0161", u'?');
}

TEST(LocateSubStringEx, AgreesWithNaiveSearchEightBit) {
  // 0xE1 and 0xC1 differ by the 0x20 of an ASCII case pair, yet the fold must keep them apart. The
  // wildcard is also in the alphabet, so it occurs in the text.
  CheckAgainstNaive<char>("abAB*c\xE1\xC1", '*');
}

TEST(LocateSubStringEx, CallerTableForPreparedPattern) {
  u64 table[256];
  StringLocateSkipTableEx(u"HEL?O", 5, 1, u'?', table);
  const wch* t = u"say hello, HELLO";
  EXPECT_EQ(StringLocateSubStringEx(t, u"HEL?O", 0, 0, 1, u'?', table), t + 4);
  // n bounds the text: the first 9 units, "say hello", just hold the match at 4, while 8 units cut
  // it short.
  EXPECT_EQ(StringLocateSubStringEx(t, u"HEL?O", 9, 0, 1, u'?', table), t + 4);
  EXPECT_EQ(StringLocateSubStringEx(t, u"HEL?O", 8, 0, 1, u'?', table), nullptr);
}

}  // namespace
