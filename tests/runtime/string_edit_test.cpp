/*
 * Tests the text editors of the string runtime, each through its 8-bit routine ending in A and its
 * wide twin, both fed the same cases widened unit by unit. In-place routines work on a mutable
 * copy of the input, and null input comes back as null or false. Routines that may grow the text
 * take the address of a pointer to a library-allocated block, which Kill frees afterwards. The
 * tables cover blank and case grooming, comment cut-off, substring deletion, character
 * replacement, escape restoration, a forced final character and a letter counter.
 */
#include "runtime/string_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/memory.h"
#include "runtime/strings.h"

namespace {

// Each byte is read as unsigned, so a high byte such as 0xE9 becomes the unit 0x00E9 instead of a
// sign-extended value.
std::u16string Wide(const char* s) {
  std::u16string w;
  for (; *s; ++s) w += char16_t(u8(*s));
  return w;
}

// A library copy of an 8-bit text, so that the routines that may replace the block can.
char* Owned(const char* s) { return NewCopyStringA(s, 0, ~u64{0}); }
wch* OwnedW(const char* s) { return NewCopyString(Wide(s).c_str(), 0, ~u64{0}); }

TEST(StringGroom, Table) {
  const char* sample = "  a\t\tb   c  ";
  // By this table, flag 0 trims both ends and folds each run of blanks into one space. The flags
  // 0x2 and 0x4 each keep one leading or trailing blank. 0x100 and 0x200 change case, with 0x100
  // winning when both are set, and 0x1E or 0x8000 leave the text untouched.
  struct Case {
    const char* in;
    u32 flags;
    const char* out;
  } cases[] = {
      {sample, 0, "a b c"},
      {sample, 0x80, "a\t\tb c"},
      {sample, 0x2, " a b c"},
      {sample, 0x4, "a b c "},
      {sample, 0x6, " a b c "},
      {sample, 0x100, "A B C"},
      {sample, 0x8, "a  b   c"},
      {sample, 0x10, "a\t\tb c"},
      {sample, 0x1A, "  a\t\tb   c"},  // no rewriting pass, only the trailing blanks go
      {sample, 0x1E, sample},
      {sample, 0x8000, sample},
      {"Line1\r\nLine2\r\n", 0x60, "Line1\r\nLine2"},
      {"Line1\r\nLine2\r\n", 0x64, "Line1\r\nLine2\r\n"},
      {"Line1\r\nLine2", 0x20, "Line1\r Line2"},
      {"Line1\r\nLine2", 0, "Line1 Line2"},
      {"MiXed Case", 0x200, "mixed case"},
      {"MiXed Case", 0x300, "MIXED CASE"},
      {"   ", 0, ""},
      {"\t\r\n", 0x2, ""},
      {" \x01x \x7F", 0, "x \x7F"},
      {"a \t b", 0x4, "a b"},
      {"", 0, ""},
  };
  // Each case edits a fresh copy, because the routine writes in place. The wide twin must give the
  // same text as the 8-bit routine.
  for (const auto& c : cases) {
    std::string a = c.in;
    EXPECT_EQ(std::string(StringGroomA(a.data(), c.flags)), c.out) << "8-bit flags " << c.flags << " in [" << c.in << "]";
    std::u16string w = Wide(c.in);
    EXPECT_EQ(std::u16string(StringGroom(w.data(), c.flags)), Wide(c.out)) << "wide flags " << c.flags;
  }
  EXPECT_EQ(StringGroom(nullptr, 0), nullptr);
}

TEST(StringGroom, EightBitHighBytes) {
  std::string a = " \xE9t\xE9 ";
  EXPECT_EQ(std::string(StringGroomA(a.data(), 0)), "\xE9t\xE9");  // ordinary characters
  a = " \xE9t\xE9 ";
  // Flag 0x1 clears the top bit of each byte before grooming: 0xE9 becomes 0x69, 'i', and 0xA0
  // becomes 0x20, a blank that is then folded.
  EXPECT_EQ(std::string(StringGroomA(a.data(), 0x1)), "iti");
  a = "\xA0x\xA0\xA0y";  // 0xA0 becomes a space once the top bit is cleared
  EXPECT_EQ(std::string(StringGroomA(a.data(), 0x1)), "x y");
  a = "\xE9";
  EXPECT_EQ(std::string(StringGroomA(a.data(), 0x100)), "\xE9");
  // Wide units above 0xFF are ordinary characters as well.
  std::u16string w = u"  \x0100\x3000 ";
  EXPECT_EQ(std::u16string(StringGroom(w.data(), 0)), u"\x0100\x3000");
}

TEST(StringCutoffComments, Table) {
  struct Case {
    const char* in;
    const char* marker;
    const char* out;
  } cases[] = {
      {"x = 1 // note", "//", "x = 1 "},
      {"x = 1 // note", "#", "x = 1 // note"},
      {"// all of it", "//", ""},
      {"a/b/c", "//", "a/b/c"},
      {"x # y # z", "#", "x "},
      {"abc", "", "abc"},
      {"", "//", ""},
      {"ab/", "//", "ab/"},
  };
  // The text is cut at the first full marker. An empty marker, or a partial marker at the end such
  // as "ab/", leaves the text whole.
  for (const auto& c : cases) {
    std::string a = c.in;
    EXPECT_EQ(std::string(StringCutoffCommentsA(a.data(), c.marker, 0)), c.out) << c.in;
    std::u16string w = Wide(c.in), m = Wide(c.marker);
    EXPECT_EQ(std::u16string(StringCutoffComments(w.data(), m.c_str(), 0)), Wide(c.out)) << c.in;
  }
  EXPECT_EQ(StringCutoffComments(nullptr, u"//", 0), nullptr);
  std::u16string w = u"keep";
  EXPECT_EQ(StringCutoffComments(w.data(), nullptr, 0), w.data());
  EXPECT_EQ(w, u"keep");
}

TEST(StringDeleteSubString, Table) {
  // Only the first occurrence is removed, so "abcabc" loses its first "bc". n limits the text that
  // is searched: within 4 units, "abd" starting at index 3 is out of reach. An empty pattern
  // removes nothing.
  struct Case {
    const char* in;
    const char* pattern;
    u64 n;
    bool removed;
    const char* out;
  } cases[] = {
      {"a, b, c", "b, ", 0, true, "a, c"},
      {"a, b, c", "x", 0, false, "a, b, c"},
      {"abcabc", "bc", 0, true, "aabc"},
      {"abcabd", "abd", 4, false, "abcabd"},
      {"abc", "abc", 0, true, ""},
      {"abc", "", 0, false, "abc"},
  };
  for (const auto& c : cases) {
    std::string a = c.in;
    EXPECT_EQ(StringDeleteSubStringA(a.data(), c.pattern, c.n, 0, nullptr), c.removed) << c.in;
    EXPECT_EQ(std::string(a.c_str()), c.out);
    std::u16string w = Wide(c.in), p = Wide(c.pattern);
    EXPECT_EQ(StringDeleteSubString(w.data(), p.c_str(), c.n, 0, nullptr), c.removed) << c.in;
    EXPECT_EQ(std::u16string(w.c_str()), Wide(c.out));
  }
  EXPECT_FALSE(StringDeleteSubString(nullptr, u"a", 0, 0, nullptr));
  std::string a = "x--y";
  EXPECT_TRUE(StringDeleteSubStringA(a.data(), "--z", 0, 2, nullptr));  // m takes part of the pattern
  EXPECT_STREQ(a.c_str(), "xy");
}

TEST(StringReplaceChrByChr, Table) {
  std::u16string w = u"a.b.c";
  EXPECT_EQ(StringReplaceChrByChr(w.data(), u'.', u'/'), w.data());
  EXPECT_EQ(w, u"a/b/c");
  EXPECT_EQ(std::u16string(StringReplaceChrByChr(w.data(), 0, u'x')), u"a/b/c");
  EXPECT_EQ(StringReplaceChrByChr(nullptr, u'a', u'b'), nullptr);
  std::string a = "\xE9-\xE9";
  EXPECT_STREQ(StringReplaceChrByChrA(a.data(), '\xE9', 'e'), "e-e");
}

TEST(StringRestoreEscapes, Table) {
  // Hex escapes take every following hex digit, so \x41d becomes unit 0x41D and the 8-bit result
  // keeps its low byte 0x1D. Octal escapes take at most three digits: \777 is 0x1FF, likewise cut
  // to 0xFF. An unknown escape, or one without digits, yields its letter, and a lone final
  // backslash is dropped.
  struct Case {
    const char16_t* in;
    std::u16string wide;  // units of the result, embedded zeros included
    std::string narrow;
  } cases[] = {
      {u"a\\tb\\101c\\x41g\\q\\", u"a\tbAcAgq", "a\tbAcAgq"},
      {u"\\0A", std::u16string(u"\0A", 2), std::string("\0A", 2)},
      {u"\\x41d", u"\x041D", "\x1D"},
      {u"\\\"\\'\\?\\\\", u"\"'?\\", "\"'?\\"},
      {u"\\a\\b\\e\\f\\l\\n\\r\\t\\v", u"\a\b\x1B\f\x10\n\r\t\v", "\a\b\x1B\f\x10\n\r\t\v"},
      {u"\\xg\\uZ", u"xguZ", "xguZ"},
      {u"\\u00e9!", u"\x00E9!", "\xE9!"},
      {u"\\1234", u"S4", "S4"},  // at most three octal digits
      {u"\\777", u"\x01FF", "\xFF"},
      {u"\\8", u"8", "8"},
      {u"plain", u"plain", "plain"},
      {u"\\", u"", ""},
  };
  for (const auto& c : cases) {
    std::u16string w = c.in;
    StringRestoreEscapes(w.data());
    // The result is shorter than the input, so it is read up to and including the terminator the
    // routine wrote. This also checks the embedded zero in the \0A case.
    EXPECT_EQ(std::u16string(w.c_str(), c.wide.size() + 1), c.wide + u'\0') << (&c - cases);
    std::string a;
    for (const char16_t* p = c.in; *p; ++p) a += char(*p);
    StringRestoreEscapesA(a.data());
    EXPECT_EQ(std::string(a.c_str(), c.narrow.size() + 1), c.narrow + '\0') << (&c - cases);
  }
  EXPECT_EQ(StringRestoreEscapes(nullptr), nullptr);
}

TEST(StringEnforceLastChr, Table) {
  // A ';' is added unless the last non-blank already is one. If blanks follow the last non-blank,
  // the first of them is replaced, so the length stays the same; an all-blank or empty text gets
  // the character appended, and null gets a new one-character string.
  struct Case {
    const char* in;  // null for no string
    const char* out;
  } cases[] = {
      {"abc", "abc;"}, {"abc;  ", "abc;  "}, {"abc  ", "abc; "}, {"abc \t ", "abc;\t "},
      {"", ";"},       {"  ", "  ;"},        {nullptr, ";"},    {"a;b", "a;b;"},
  };
  for (const auto& c : cases) {
    // The routine takes the address of the pointer because it may replace the block; hence the
    // library copy and the Kill afterwards.
    char* a = c.in ? Owned(c.in) : nullptr;
    EXPECT_STREQ(StringEnforceLastChrA(&a, ';'), c.out) << (c.in ? c.in : "null");
    Kill(a);
    wch* w = c.in ? OwnedW(c.in) : nullptr;
    EXPECT_EQ(std::u16string(StringEnforceLastChr(&w, u';')), Wide(c.out));
    Kill(w);
  }
  EXPECT_EQ(StringEnforceLastChr(nullptr, u';'), nullptr);
}

// The counter written in letters: 1 is "A", 26 "Z", 27 "AA".
std::string Letters(u64 k) {
  std::string s;
  // Bijective base 26 with no zero digit: for 703, 702 mod 26 gives 'A' and k becomes 27, then 26
  // mod 26 gives 'A' and k becomes 1, giving "AAA".
  for (; k > 0; k = (k - 1) / 26) s.insert(s.begin(), char('A' + (k - 1) % 26));
  return s;
}

TEST(StringNextAlphaCount, RunsThroughTheLetterCounter) {
  wch* w = nullptr;
  char* a = nullptr;
  // Starting from null, 800 steps pass the carries from "Z" to "AA" and from "ZZ" to "AAA" at 703.
  for (u64 k = 1; k <= 800; ++k) {
    StringNextAlphaCount(&w);
    StringNextAlphaCountA(&a);
    ASSERT_STREQ(a, Letters(k).c_str()) << k;
    ASSERT_EQ(std::u16string(w), Wide(Letters(k).c_str()));
  }
  Kill(w);
  Kill(a);
  EXPECT_EQ(Letters(703), "AAA");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", "A"}, {"A", "B"}, {"Z", "AA"}, {"AZ", "BA"}, {"ZZ", "AAA"}};
  for (const auto& c : cases) {
    char* s = Owned(c.in);
    EXPECT_STREQ(StringNextAlphaCountA(&s), c.out);
    Kill(s);
  }
  EXPECT_EQ(StringNextAlphaCount(nullptr), nullptr);
}

}  // namespace
