#include "runtime/strings.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/memory.h"

namespace {

// Takes ownership of a returned string and gives back its text (null stays distinguishable).
template <typename C>
std::basic_string<C> Take(C* s, bool* wasNull = nullptr) {
  if (wasNull) *wasNull = (s == nullptr);
  std::basic_string<C> text = s ? std::basic_string<C>(s) : std::basic_string<C>();
  Kill(s);
  return text;
}

TEST(NewString, FillAndRoom) {
  EXPECT_EQ(Take(NewString(5, u'x')), u"xxxxx");
  wch* room = NewString(5, 0);
  EXPECT_EQ(room[0], 0);
  room[4] = u'a';  // room for five units
  Kill(room);
  EXPECT_EQ(Take(NewStringA(3, 'y')), "yyy");
  EXPECT_EQ(NewString(VO_ALL, u'x'), nullptr);
}

TEST(NewCopyString, Ranges) {
  struct Case { const char* s; u64 first, last; const char* want; } cases[] = {
      {"hello", 1, 3, "ell"}, {"hello", 3, 100, "lo"}, {"hello", 4, 2, ""},
      {"hello", 0, VO_ALL, "hello"}, {"", 0, VO_ALL, ""}, {"hello", 7, VO_ALL, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Take(NewCopyStringA(c.s, c.first, c.last)), c.want) << c.s << " " << c.first;
    wch* w = NewCopyStringAW(c.s);
    EXPECT_EQ(Take(NewCopyStringWA(Take(NewCopyString(w, c.first, c.last)).c_str())), c.want);
    Kill(w);
  }
  bool wasNull = true;
  EXPECT_EQ(Take(NewCopyString(nullptr, 0, VO_ALL), &wasNull), u"");
  EXPECT_FALSE(wasNull);
}

TEST(NewCopyStringEx, RoomForMore) {
  wch* s = NewCopyStringEx(u"ab", 3);
  EXPECT_EQ(std::u16string(s), u"ab");
  s[4] = u'z';  // block of 2 + 3 + 1 units
  Kill(s);
  EXPECT_EQ(Take(NewCopyStringExA(nullptr, 0)), "");
  // Room that cannot be counted (length + extra wraps around) is refused, not undersized.
  EXPECT_EQ(NewCopyStringExA("abc", VO_ALL - 1), nullptr);
  EXPECT_EQ(NewCopyStringEx(u"abc", VO_ALL - 3), nullptr);
}

TEST(NewCopyStringSection, EndExcludedAndClamped) {
  struct Case { u64 first, end; bool null; const char* want; } cases[] = {
      {1, 3, false, "el"}, {1, VO_ALL, false, "ello"}, {1, 0, true, ""}, {VO_ALL, 2, false, "he"},
      {2, 99, false, "llo"}, {9, 12, false, ""}, {5, VO_ALL, false, ""}};
  for (const auto& c : cases) {
    bool wasNull = false;
    EXPECT_EQ(Take(NewCopyStringSectionA("hello", c.first, c.end), &wasNull), c.want) << c.first << "," << c.end;
    EXPECT_EQ(wasNull, c.null);
    EXPECT_EQ(Take(NewCopyStringSection(u"hello", c.first, c.end), &wasNull).size(), std::string(c.want).size());
  }
  EXPECT_EQ(NewCopyStringSection(nullptr, 0, 1), nullptr);
}

// Units placed at the very end of a readable page, with an unreadable page right behind
// them and no terminator: a routine that reads one unit past the piece it was asked for stops
// the test with a memory fault. So a copy of a piece of a long text is shown to cost the piece
// only, never a measurement of the rest of the text.
template <typename C>
class GuardedUnits {
 public:
  explicit GuardedUnits(const std::basic_string<C>& units) {
    page_ = static_cast<u64>(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    base_ = static_cast<char*>(map);
    if (::mprotect(base_ + page_, page_, PROT_NONE) != 0) return;
    units_ = reinterpret_cast<C*>(base_ + page_) - units.size();
    std::memcpy(units_, units.data(), units.size() * sizeof(C));
  }
  ~GuardedUnits() {
    if (base_) ::munmap(base_, 2 * page_);
  }
  const C* get() const { return units_; }

 private:
  u64 page_ = 0;
  char* base_ = nullptr;
  C* units_ = nullptr;
};

TEST(NewCopyStringSection, ReadsNothingPastItsEnd) {
  // A task script's lines: each copied as the runner copies it, from its start for its length.
  const std::string script = "#NORMALIZE, 1#FOURIER, 1#";
  const GuardedUnits<char> narrow(script);
  const GuardedUnits<wch> wide(std::u16string(script.begin(), script.end()));
  ASSERT_NE(narrow.get(), nullptr);
  ASSERT_NE(wide.get(), nullptr);
  const u64 n = script.size();
  struct Case { u64 first, end; const char* want; } cases[] = {
      {0, n, "#NORMALIZE, 1#FOURIER, 1#"}, {1, 13, "NORMALIZE, 1"}, {14, n - 1, "FOURIER, 1"},
      {n, n, ""}, {VO_ALL, 9, "#NORMALIZ"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Take(NewCopyStringSectionA(narrow.get(), c.first, c.end)), c.want) << c.first << "," << c.end;
    const std::string want = c.want;
    EXPECT_EQ(Take(NewCopyStringSection(wide.get(), c.first, c.end)), std::u16string(want.begin(), want.end()));
  }
  // The whole-range copies of the other section routines stop at their last unit too.
  EXPECT_EQ(Take(NewCopyStringA(narrow.get(), 14, n - 2)), "FOURIER, 1");
  EXPECT_EQ(Take(NewCopyString(wide.get(), 0, n - 1)).size(), n);
  char buffer[64];
  EXPECT_EQ(StringSectionToBufferA(narrow.get(), 1, n - 1, buffer, sizeof buffer), n - 1);
  EXPECT_EQ(std::string(buffer), script.substr(1));
  wch wideBuffer[8];
  EXPECT_EQ(StringSectionToBuffer(wide.get(), 1, n - 1, wideBuffer, 8), 7u);
  EXPECT_EQ(std::u16string(wideBuffer), u"NORMALI");
}

TEST(NewCopyStringItem, NumberedFromZero) {
  struct Case { u64 n; bool null; const char* want; } cases[] = {
      {0, false, "a"}, {1, false, "b"}, {2, false, ""}, {3, false, "c"}, {4, true, ""}};
  for (const auto& c : cases) {
    bool wasNull = false;
    EXPECT_EQ(Take(NewCopyStringItemA("a,b,,c", c.n, ','), &wasNull), c.want) << c.n;
    EXPECT_EQ(wasNull, c.null) << c.n;
  }
  EXPECT_EQ(Take(NewCopyStringItem(u"x;yy", 1, u';')), u"yy");
  EXPECT_EQ(NewCopyStringItem(nullptr, 0, u','), nullptr);
}

TEST(Conversion, AllByteValuesBothWays) {
  char bytes[256];
  for (int i = 1; i < 256; ++i) bytes[i - 1] = static_cast<char>(i);
  bytes[255] = 0;
  wch* wide = NewCopyStringAW(bytes);
  for (int i = 1; i < 256; ++i) {
    const wch expected = i < 0x80 ? wch(i) : wch(0xFF00 | i);
    EXPECT_EQ(wide[i - 1], expected) << i;
  }
  char* back = NewCopyStringWA(wide);
  EXPECT_EQ(std::string(back), std::string(bytes));
  wch buffer[300];
  EXPECT_EQ(StringToBufferAW(bytes, buffer, VO_ALL), 255u);
  EXPECT_EQ(std::u16string(buffer), std::u16string(wide));
  char narrow[300];
  EXPECT_EQ(StringToBufferWA(buffer, narrow, sizeof narrow), 255u);
  EXPECT_EQ(std::string(narrow), std::string(bytes));
  Kill(wide);
  Kill(back);
  EXPECT_EQ(NewCopyStringAW(nullptr), nullptr);
  EXPECT_EQ(NewCopyStringWA(nullptr), nullptr);
  // Units above 0xFF keep only their low byte.
  EXPECT_EQ(Take(NewCopyStringWA(u"\u0141\u20AC")), "\x41\xAC");
}

TEST(NewStringsConcat, JoinsAndSkipsNulls) {
  EXPECT_EQ(Take(NewStringsConcat(3, u"ab", nullptr, u"cd")), u"abcd");
  EXPECT_EQ(Take(NewStringsConcatA(0)), "");
  EXPECT_EQ(Take(NewStringsConcatA(2, "x", "")), "x");
}

TEST(NewStringsConcat, MoreThanAHundredStrings) {
  // 120 arguments: more than any fixed table of 100 entries could hold.
#define V10 "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"
  std::string joined = Take(NewStringsConcatA(120, V10, V10, V10, V10, V10, V10, V10, V10, V10, V10, V10, V10));
#undef V10
  EXPECT_EQ(joined.size(), 120u);
  EXPECT_EQ(joined.substr(0, 12), "abcdefghijab");
}

TEST(StringAppend, EmptyTargetsAndTexts) {
  wch* s = NewString(0, 0);
  EXPECT_EQ(std::u16string(StringAppend(&s, u"ab")), u"ab");
  wch* same = s;
  EXPECT_EQ(StringAppend(&s, u""), same);
  EXPECT_EQ(StringAppend(&s, nullptr), same);
  EXPECT_EQ(std::u16string(StringAppend(&s, u"cd")), u"abcd");
  Kill(s);
  char* t = nullptr;
  EXPECT_EQ(std::string(StringAppendA(&t, nullptr)), "");
  Kill(t);
  EXPECT_EQ(StringAppend(nullptr, u"x"), nullptr);
}

// A text appended to line by line grows by half again when it must grow, so its block moves
// a few dozen times over 10000 lines, not at every line (under the address sanitizer realloc
// moves every block it grows).
TEST(StringAppend, LineByLineTheBlockMovesRarely) {
  char* s = NewCopyStringA("x", 0, VO_ALL);
  std::string want = "x";
  int moves = 0;
  for (int i = 0; i < 10000; ++i) {
    const auto before = reinterpret_cast<std::uintptr_t>(s);
    StringAppendA(&s, "line\n");
    want += "line\n";
    if (reinterpret_cast<std::uintptr_t>(s) != before) ++moves;
  }
  EXPECT_EQ(std::string(s), want);
  EXPECT_LT(moves, 40);
  Kill(s);
}

TEST(StringReplace, ReplacesUnlessSameText) {
  char* s = NewCopyStringA("old", 0, VO_ALL);
  EXPECT_EQ(std::string(StringReplaceA(&s, "new")), "new");
  char* same = s;
  EXPECT_EQ(StringReplaceA(&s, s), same);
  EXPECT_EQ(std::string(StringReplaceA(&s, nullptr)), "");
  Kill(s);
  EXPECT_EQ(StringReplaceA(nullptr, "x"), nullptr);
}

TEST(LengthAndEmptiness, NullAndBlanks) {
  EXPECT_EQ(StringLen(nullptr), 0u);
  EXPECT_EQ(StringLen(u"abc"), 3u);
  EXPECT_EQ(StringLenA("\xE9\xE9"), 2u);
  EXPECT_TRUE(StringIsEmpty(nullptr));
  EXPECT_TRUE(StringIsEmpty(u" \t\r\n\x01 "));
  EXPECT_FALSE(StringIsEmpty(u"  !"));
  EXPECT_FALSE(StringIsEmptyA("\xA0"));  // bytes above 127 are ordinary characters
}

TEST(StringToBuffer, SizesCountTheTerminator) {
  struct Case { u64 size; u64 copied; const char* want; } cases[] = {
      {3, 2, "he"}, {1, 0, ""}, {6, 5, "hello"}, {100, 5, "hello"}, {VO_ALL, 5, "hello"}};
  for (const auto& c : cases) {
    char buffer[16] = "zzzzzzzzzzzzzzz";
    EXPECT_EQ(StringToBufferA("hello", buffer, c.size), c.copied) << c.size;
    EXPECT_STREQ(buffer, c.want);
    wch wide[16];
    EXPECT_EQ(StringToBuffer(u"hello", wide, c.size), c.copied);
    char narrow[16];
    EXPECT_EQ(StringToBufferWA(u"hello", narrow, c.size), c.copied);
    EXPECT_STREQ(narrow, c.want);
  }
  char untouched[4] = "abc";
  EXPECT_EQ(StringToBufferA("hello", untouched, 0), 0u);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_EQ(StringToBufferA(nullptr, untouched, 4), 0u);
  EXPECT_STREQ(untouched, "");
}

TEST(StringSectionToBuffer, BothEndsIncluded) {
  struct Case { u64 first, last, size, copied; const char* want; } cases[] = {
      {1, VO_ALL, 100, 4, "ello"}, {1, 2, 100, 2, "el"}, {5, VO_ALL, 100, 0, ""}, {VO_ALL, 2, 100, 0, ""},
      {3, 1, 100, 0, ""}, {0, 99, 100, 5, "hello"}, {1, 4, 3, 2, "el"}, {0, 4, VO_ALL, 5, "hello"}};
  for (const auto& c : cases) {
    char buffer[16] = "zzz";
    EXPECT_EQ(StringSectionToBufferA("hello", c.first, c.last, buffer, c.size), c.copied) << c.first << "," << c.last;
    EXPECT_STREQ(buffer, c.want);
    wch wide[16];
    EXPECT_EQ(StringSectionToBuffer(u"hello", c.first, c.last, wide, c.size), c.copied);
  }
}

}  // namespace
