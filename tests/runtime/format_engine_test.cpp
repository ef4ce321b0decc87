#include "runtime/format_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "runtime/memory.h"

namespace {

// The text a formatting call produced ("<null>" for a null result), released afterwards.
std::string Take(char* s) {
  std::string out = s ? s : "<null>";
  Kill(s);
  return out;
}

std::string Take(wch* s) {
  std::string out;
  if (!s) out = "<null>";
  for (const wch* p = s; p && *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
  Kill(s);
  return out;
}

struct Case {
  const char* what;
  std::function<char*()> bytes;
  std::function<wch*()> wide;
  std::string wantBytes;
  std::string wantWide;
};

// One format, both engines: the 8-bit literal and its u"" twin. The matrix mark is written
// as the escape \xA7 (a literal of its own, so no following digit joins the escape); in a
// u"" literal it is U+00A7.
#define SAME(want, fmt, ...) \
  Case{fmt, [=] { return NewSprintfA(fmt, ##__VA_ARGS__); }, [=] { return NewSprintf(u"" fmt, ##__VA_ARGS__); }, want, want}
#define BOTH(wantA, wantW, fmt, ...) \
  Case{fmt, [=] { return NewSprintfA(fmt, ##__VA_ARGS__); }, [=] { return NewSprintf(u"" fmt, ##__VA_ARGS__); }, wantA, wantW}
#define M "\xA7"

const u32 kAllOnes32 = 0xFFFFFFFF;
const u8 kByteB = 'B';
const f64 kSix[] = {1, 2, 3, 4, 5, 6};
const f64 kQuarter = 0.25;
const float kHalfFloat = 0.5f;
const COMPLEX kPair[] = {{1, -1}, {2, 0.5}};
const Qrat kThreeQuarters(3, 4);
const i16 kMinus2 = -2;
const u64 kPointerSlot = 0xBEEF;

TEST(FormatEngine, ConversionTable) {
  const COMPLEX z(1.5, -2.25);
  const Qrat q(-3, 4);
  const Case cases[] = {
      // Integers: always decimal, by value and by pointer, every size.
      SAME("-5 -5 7 7", "%d %i %u %x", -5, -5, 7u, 7u),
      SAME("255 8 255", "%x %o %X", 255, 8, 255),
      SAME("-1 255", "%hhd %hhu", 0x1FF, 0x1FF),
      SAME("-1 65535", "%hd %hu", 0xFFFF, 0xFFFF),
      SAME("-5", "%ld", -5),
      SAME("-9223372036854775808", "%lld", std::numeric_limits<i64>::min()),
      SAME("18446744073709551615", "%llu", ~u64{0}),
      SAME("-4294967296", "%l3d", i64{-4294967296}),
      SAME("4294967295 -1", "%&u %&d", &kAllOnes32, &kAllOnes32),
      SAME("-2 65534", "%&1d %&1u", &kMinus2, &kMinus2),
      SAME("4294967295", "%&2u", &kAllOnes32),
      // Refused sizes write nothing; a by-value argument is then not taken.
      SAME("[][7]", "[%l1f][%d]", 7),
      SAME("[][7]", "[%&1f][%d]", &kQuarter, 7),
      SAME("[][9]", "[%l4d][%d]", 9),
      // Reals: f F e scientific, g G a A fixed, by value and by pointer.
      BOTH("1.50000 1.50000 1.50000", "1.500000 1.500000 1.500000", "%f %F %e", 1.5, 1.5, 1.5),
      BOTH("1.23450e+2", "1.23450e+2", "%f", 123.45),
      SAME("1.500000 1.500000 1.500000 1.500000", "%g %G %a %A", 1.5, 1.5, 1.5, 1.5),
      SAME("0.250 0.5", "%.3&g %.1&2g", &kQuarter, &kHalfFloat),
      SAME("0.500", "%.3l2g", 0.5),  // a float argument arrives as a double
      SAME("0.96 199", "%.2g %.0g", 0.96875, 199.5),
      SAME("123", "%.0g", 123.0),
      SAME("     12.50|12.5", "%10.2g|%-.1g", 12.5, 12.5),
      SAME("   3.14", "%*.*g", 7, 2, 3.14159),
      SAME("NaN +INF -INF", "%g %g %e", std::numeric_limits<f64>::quiet_NaN(),
           std::numeric_limits<f64>::infinity(), -std::numeric_limits<f64>::infinity()),
      BOTH("0.00000", "0.000000", "%e", 0.0),
      // E and r: a real, or with a suffix of more than one element a column-major matrix.
      BOTH("1.00000e+2 100.0", "1.00000e+2 100.0", "%E %.1r", 100.0, 100.0),
      SAME("2.0|2.0", "%.1r" M "1|%.1r" M "1" M "1", 2.0, 2.0),
      BOTH("\n1.0\t3.0\t5.0\n2.0\t4.0\t6.0", "\n1.00\t3.00\t5.00\n2.00\t4.00\t6.00", "%.2E" M "2" M "3", kSix),
      SAME("\n1\t4\n2\t5\n3\t6", "%.0r" M "3" M "2", kSix),
      SAME("\n1.0 -1.0*i\t2.0 +0.5*i", "%.1C" M "1" M "2", kPair),
      // A matrix without elements, or one whose text could pass the limit (here 10^10
      // elements), is refused as an invalid conversion ('%' and the last character of the
      // conversion), its pointer taken.
      SAME("%3x", "%r" M "0" M "3x", kSix),
      SAME("%0|%0|7", "%E" M "4000000000" M "0|%C" M "3" M "0|%d", kSix, kPair, 7),
      SAME("%0", "%r" M "100000" M "100000", kSix),
      // Complex and rational values.
      BOTH("1.5000000000 -2.2500000000*i", "1.500000 -2.250000*i", "%C", z),
      BOTH("1.5000000000 -2.2500000000*i", "1.500000 -2.250000*i", "%Z", z),
      SAME("  1.0 -1.0*i", "%12.1&Z", &kPair[0]),
      SAME("- 3 / 4| 3 / 4", "%Q|%&Q", q, &kThreeQuarters),
      // Characters, strings, pointers, %n and '%'.
      SAME("A B", "%c %&c", 'A' + 256, &kByteB),
      SAME("abc", "%s", "abc"),
      SAME("ab", "a%sb", static_cast<const char*>(nullptr)),
      BOTH("0xBEEF 0xBEEF NULL", "0xBEEF 0xBEEF NULL", "%p %&p %p", reinterpret_cast<void*>(0xBEEF), &kPointerSlot,
           static_cast<void*>(nullptr)),
      SAME("100%", "100%%"),
      SAME("%d", "%%d"),
      SAME("%", "%5%"),
      SAME("a%", "a%"),
      SAME("a%", "a%-5.2&2l"),
      SAME("7x", "%d" M "4x", 7),
      // Invalid conversions: '%' and the last character; flags, width and modifiers dropped.
      SAME("%q", "%q"),
      SAME("%zu %jd %td %Lf", "%zu %jd %td %Lf"),
      SAME("%zu|9", "%*zu|%d", 5, 9),
      SAME("[%]", "[%]"),
      SAME("%M %O %T %V", "%M %O %T %V"),
      SAME("%2", "%M" M "2"),
      BOTH("%W", "%W", "%W"),
      // Widths and precisions beyond any sensible text are refused, not written.
      SAME("%g|%g|%E|%C", "%100000g|%.70000g|%100000E|%.99999C", 1.0, 1.0, 1.0, z),
      SAME("%g", "%*g", 4000000000u, 1.0),
      // Written counts that saturate to the code of '*' are over-large counts, not a request
      // for an argument.
      SAME("5|%g|6", "%99999999999d|%4294967294g|%.4294967295d", 5, 1.0, 6),
      // No text at all.
      SAME("<null>", ""),
      SAME("<null>", "%s%n", "", static_cast<u64*>(nullptr)),
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Take(c.bytes()), c.wantBytes) << "8-bit: " << c.what;
    EXPECT_EQ(Take(c.wide()), c.wantWide) << "wide: " << c.what;
  }
}

TEST(FormatEngine, StringConversionsDifferBetweenTheTwins) {
  const wch wide[] = u"wide";
  const char bytes[] = "by\xE9te";
  // 8-bit engine: s takes 8-bit text, ls a wide text cut to bytes, S prints a pointer.
  EXPECT_EQ(Take(NewSprintfA("%s|%ls|%lls", bytes, wide, wide)), "by\xE9te|wide|wide");
  char pointer[32];
  std::snprintf(pointer, sizeof pointer, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<u64>(wide)));
  EXPECT_EQ(Take(NewSprintfA("%S", wide)), pointer);
  // Wide engine: s (and ls) take 8-bit text widened as signed bytes, S wide text.
  wch* w = NewSprintf(u"%s|%ls|%S", bytes, "x", wide);
  ASSERT_NE(w, nullptr);
  const std::u16string got(w);
  EXPECT_EQ(got, std::u16string(u"by\uFFE9te|x|wide"));
  Kill(w);
  // A character is its low byte; the wide engine widens it as a signed byte.
  w = NewSprintf(u"%c", 0xE9);
  EXPECT_EQ(std::u16string(w), std::u16string(u"\uFFE9"));
  Kill(w);
  EXPECT_EQ(Take(NewSprintfA("%c", 0x1E9)), "\xE9");
  // A wide string by pointer with a size the wide s refuses takes the pointer and writes nothing.
  EXPECT_EQ(Take(NewSprintf(u"[%&1s]%d", wide, 4)), "[]4");
}

TEST(FormatEngine, CountStoresTheLengthSoFar) {
  u64 a = 99, b = 99, c = 99;
  EXPECT_EQ(Take(NewSprintfA("%nabc%n%d%n", &a, &b, 12345, &c)), "abc12345");
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 3u);
  EXPECT_EQ(c, 8u);
  u64 w = 0;
  EXPECT_EQ(Take(NewSprintf(u"%.1E" M "2%&n", kSix, &w)), "\n1.0\n2.0");
  EXPECT_EQ(w, 8u);
}

TEST(FormatEngine, ParseFormatSpecFields) {
  vo::FormatSpecA s;
  EXPECT_EQ(ParseFormatSpecA("%-12.5&3lE" M "3" M "4 tail", &s), 14u);
  EXPECT_EQ(s.flagChar, '-');
  EXPECT_EQ(s.width, 12u);
  EXPECT_EQ(s.precision, 5u);
  EXPECT_EQ(s.flags, vo::FORMAT_BY_POINTER);
  EXPECT_EQ(s.elementSize, 8u);
  EXPECT_EQ(s.modifier, 'l');
  EXPECT_EQ(s.conversion, 'E');
  EXPECT_EQ(s.rows, 3u);
  EXPECT_EQ(s.columns, 4u);
  EXPECT_EQ(ParseFormatSpecA("%*.*hhu", &s), 7u);
  EXPECT_EQ(s.width, vo::kFieldFromArgs);
  EXPECT_EQ(s.precision, vo::kFieldFromArgs);
  EXPECT_EQ(s.modifier, 'H');
  EXPECT_EQ(s.elementSize, 1u);
  EXPECT_EQ(ParseFormatSpecA("%.d", &s), 3u);
  EXPECT_EQ(s.precision, 0u);
  EXPECT_EQ(s.width, vo::kFieldNone);
  EXPECT_EQ(ParseFormatSpecA("%5zu", &s), 3u);
  EXPECT_EQ(s.conversion, 0);
  EXPECT_EQ(s.modifier, 'z');
  EXPECT_EQ(ParseFormatSpecA("%l3p", &s), 4u);
  EXPECT_EQ(s.elementSize, 8u);
  EXPECT_EQ(ParseFormatSpecA(nullptr, &s), 0u);
  EXPECT_EQ(ParseFormatSpecA("%d", nullptr), 0u) << "no record to fill";
  vo::FormatSpec w;
  EXPECT_EQ(ParseFormatSpec(u"%C\u00A72\u00A73", &w), 6u);
  EXPECT_EQ(w.rows, 2u);
  EXPECT_EQ(w.columns, 3u);
  EXPECT_EQ(w.elementSize, 1u);
  EXPECT_EQ(ParseFormatSpec(u"%ls", &w), 3u);
  EXPECT_EQ(w.elementSize, 1u);
  // Thirty digits at most are read for a width; the 31st is left in the text.
  const std::string longWidth = "%" + std::string(31, '1') + "d";
  EXPECT_EQ(ParseFormatSpecA(longWidth.c_str(), &s), 32u);
  EXPECT_EQ(s.conversion, 0);
}

// A literal run or a conversion far longer than 1024 units is written whole.
TEST(FormatEngine, LongTextsAreWrittenWhole) {
  const std::string run(5000, 'x');
  EXPECT_EQ(Take(NewSprintfA((run + "%d").c_str(), 1)), run + "1");
  EXPECT_EQ(Take(NewSprintfA("%3000g", 1.0)).size(), 3000u);
  std::vector<f64> big(300 * 300, 0.5);
  EXPECT_EQ(Take(NewSprintfA("%.1r" M "300" M "300", big.data())).size(), 300u * (1 + 300 * 3 + 299));
}

TEST(FormatEngine, AppendAndBuffer) {
  char* s = nullptr;
  SprintfAppendA(&s, "%d-", 1);
  SprintfAppendA(&s, "%s", "two");
  SprintfAppendA(&s, nullptr);
  EXPECT_STREQ(s, "1-two");
  Kill(s);
  wch* w = nullptr;
  SprintfAppend(&w, u"%u/%u", 3u, 4u);
  EXPECT_EQ(std::u16string(w), u"3/4");
  Kill(w);

  char buffer[8];
  EXPECT_EQ(SprintfToBufferA(buffer, sizeof buffer, "%d%s", 12345, "6789"), 7u);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(SprintfToBufferA(buffer, sizeof buffer, nullptr), 0u);
  EXPECT_STREQ(buffer, "");
  wch wbuf[64];
  EXPECT_EQ(SprintfToBuffer(wbuf, ~u64{0}, u"x=%.2g", 0.5), 6u);
  EXPECT_EQ(std::u16string(wbuf), u"x=0.50");
  EXPECT_EQ(NewSprintf(nullptr), nullptr);
  EXPECT_EQ(NewSprintfA(nullptr), nullptr);
}

}  // namespace
