/*
 * Tests the string-to-number parsers in tables. Each row goes through both the 8-bit (…A) and the
 * 16-bit entry point, and checks the value, the flags word left behind and the consumed count.
 * ParserTables runs every table once in the "C" locale and once under a decimal-comma LC_NUMERIC,
 * so each row also shows the parsers ignore the process locale. ParseRounded and ParseStrict fold
 * the 32- and 64-bit, signed and unsigned routines into one u64 result, so one table can mix them.
 * Every call starts with consumed at kUnset, so a row can tell an untouched count from a written
 * zero.
 */
#include "runtime/number_parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "runtime/comma_locale.h"
#include "runtime/numflags.h"

namespace {

constexpr f64 kInf = std::numeric_limits<f64>::infinity();
constexpr u64 kUnset = 0xABCDull;  // what a consumed count holds when nothing is written

// Widens one byte to one 16-bit unit, so both forms see the same number of characters and consumed
// counts can be shared by the 8-bit and wide runs of a row; "\xE9" gives a single non-ASCII unit.
std::u16string Wide(const char* s) {
  std::u16string w;
  for (; *s; ++s) w += char16_t(u8(*s));
  return w;
}

// Every parser table runs twice: in the "C" locale, and with LC_NUMERIC set to a locale whose
// decimal separator is a comma, which must change nothing.
class ParserTables : public testing::TestWithParam<bool> {
 protected:
  // A false parameter keeps the "C" locale. The strtod check proves the comma locale really took
  // effect, so a row that then passes shows the parser read '.' on its own and not through the
  // locale.
  void SetUp() override {
    if (!GetParam()) return;
    const std::string& name = vo_test::CommaLocale::Name();
    if (name.empty()) GTEST_SKIP() << "no decimal-comma locale available (localedef missing)";
    ASSERT_NE(setlocale(LC_NUMERIC, name.c_str()), nullptr);
    // The process's own conversions now read a comma: the parsers below must not.
    ASSERT_EQ(strtod("0,5", nullptr), 0.5);
  }
  // Runs after every test, skipped or not, so suites that follow start in the "C" locale again.
  void TearDown() override { setlocale(LC_NUMERIC, "C"); }
};

// Names the runs /C and /DecimalComma in the test output.
INSTANTIATE_TEST_SUITE_P(Locale, ParserTables, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "DecimalComma" : "C";
                         });

// flagsIn is the word passed in and flagsOut the word expected back. consumed counts characters
// read, leading whitespace included, e.g. 7 for "  3.5e2".
struct RealCase {
  const char* text;
  f64 value;  // NaN: any NaN
  u32 flagsIn, flagsOut;
  u64 consumed;
};

// Blanks alone give consumed 0, yet "  abc" gives 2: the blanks before a non-number are counted.
// "1,5" stops at the comma with value 1 and consumed 1 in both locales.
TEST_P(ParserTables, StringToReal) {
  const f64 nan = std::nan("");
  const RealCase cases[] = {
      {"  3.5e2", 350, 0, 0, 7},
      {"3.5 ", 3.5, 0, 0x20, 3},
      {"   ", nan, 0, 0x10, 0},
      {"", nan, 0, 0x10, 0},
      {"abc", nan, 0, 0x30, 0},
      {"  abc", nan, 0, 0x30, 2},
      {"1e999", kInf, 0, 0x100, 5},
      {"-1e999", -kInf, 0, 0x100, 6},
      {"1.7976931348623157e308", 1.7976931348623157e308, 0, 0, 22},
      {"1e-400", 0, 0, 0, 6},  // underflow to zero is no overflow
      {"1,5", 1, 0, 0x20, 1},  // a comma is never a decimal separator
      {"2.5", 2.5, 0, 0, 3},
      {"-0.25", -0.25, 0, 0, 5},
      {"+.5", 0.5, 0, 0, 3},
      {"0x1p4", 16, 0, 0, 5},
      {"inf", kInf, 0, 0, 3},
      {"-Infinity", -kInf, 0, 0, 9},
      {"nan", nan, 0, 0, 3},
      {"\t\n12", 12, 0, 0, 4},
      {"1e", 1, 0, 0x20, 1},
      {"5\x01", 5, 0, 0x20, 1},
      {"1.5\xE9", 1.5, 0, 0x20, 3},
      {"7", 7, 0x3, 0x3, 1},         // the options stay in the word
      {"x", nan, 0x1, 0x31, 0},
      {"-", nan, 0, 0x30, 0},
  };
  for (const auto& c : cases) {
    for (int wide = 0; wide < 2; ++wide) {
      u32 flags = c.flagsIn;
      u64 consumed = kUnset;
      std::u16string w = Wide(c.text);
      f64 v = wide ? StringToReal(w.c_str(), &flags, &consumed, 10) : StringToRealA(c.text, &flags, &consumed, 10);
      // NaN never compares equal, so a NaN row only asks for some NaN.
      if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(v)) << c.text;
      else EXPECT_EQ(v, c.value) << c.text << (wide ? " wide" : " 8-bit");
      EXPECT_EQ(flags, c.flagsOut) << c.text << (wide ? " wide" : " 8-bit");
      // One expected count serves both forms because Wide makes one unit per byte.
      EXPECT_EQ(consumed, c.consumed) << c.text;
    }
  }
  // A null string returns 0.0, ORs 0x10 into the caller's 0x1, and leaves consumed as it was.
  u32 flags = 0x1;
  u64 consumed = kUnset;
  EXPECT_EQ(StringToReal(nullptr, &flags, &consumed, 10), 0.0);
  EXPECT_EQ(flags, 0x11u);
  EXPECT_EQ(consumed, kUnset);
  // Null flags and consumed pointers are accepted when only the value is wanted.
  EXPECT_EQ(StringToRealA("4.25", nullptr, nullptr, 10), 4.25);
}

// count is how many reals are read, and consumed is where reading stopped. In "1 2.5  -3x" three
// numbers are read and reading stops before 'x' (9). In " 1e3\t2 " it stops right after '2' (6),
// so the trailing blank is not counted.
TEST_P(ParserTables, NumberOfRealItems) {
  struct Case {
    const char* text;
    u64 count, consumed;
  } cases[] = {
      {"1 2.5  -3x", 3, 9}, {"1,2", 1, 1}, {"", 0, 0}, {"   ", 0, 0}, {"1.5 2,5", 2, 5}, {" 1e3\t2 ", 2, 6},
  };
  for (const auto& c : cases) {
    u64 consumed = kUnset;
    EXPECT_EQ(NumberOfRealItemsInStringA(c.text, &consumed), c.count) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
    std::u16string w = Wide(c.text);
    consumed = kUnset;
    EXPECT_EQ(NumberOfRealItemsInString(w.c_str(), &consumed), c.count) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  u64 consumed = kUnset;
  // Unlike StringToReal, a null string here writes 0 to consumed.
  EXPECT_EQ(NumberOfRealItemsInString(nullptr, &consumed), 0u);
  EXPECT_EQ(consumed, 0u);
}

// The integers through the real parser, each value widened to i64/u64 bits for one table.
enum Routine { kDword, kLong, kQlong, kQword };

// Signed 32-bit results go through i64 so they sign-extend: -3 becomes the u64 bits of i64(-3),
// which is how the table spells it. A null text reaches both forms as nullptr. The final return
// only serves a Routine outside the four.
u64 ParseRounded(Routine r, bool wide, const char* text, u32* flags, u64* consumed) {
  std::u16string w = text ? Wide(text) : std::u16string();
  const wch* t = text ? w.c_str() : nullptr;
  switch (r) {
    case kDword: return wide ? StringToDword(t, flags, consumed, 10) : StringToDwordA(text, flags, consumed, 10);
    case kLong:
      return u64(i64(wide ? StringToLong(t, flags, consumed, 10) : StringToLongA(text, flags, consumed, 10)));
    case kQlong:
      return u64(wide ? StringToQlong(t, flags, consumed, 10) : StringToQlongA(text, flags, consumed, 10));
    case kQword: return wide ? StringToQword(t, flags, consumed, 10) : StringToQwordA(text, flags, consumed, 10);
  }
  return 0;
}

// Halves round away from zero: "2.5" gives 3, "-2.5" gives -3, "0.5" gives 1. Out-of-range long
// values clamp to ±2147483647. "9007199254740993" comes back as 9007199254740992, because a double
// cannot hold 2^53+1.
TEST_P(ParserTables, IntegersThroughTheRealParser) {
  struct Case {
    Routine routine;
    const char* text;
    u32 flagsIn;
    u64 value;
    u32 flagsOut;
    u64 consumed;
  } cases[] = {
      {kDword, "12abc", 0, 12, 0, 2},
      {kDword, "2.5", 0, 3, 0x40, 3},
      {kDword, "-1", 0, 0, 0x20200, 2},
      {kDword, "x", 0, 0, 0x30, 0},
      {kDword, "   ", 0, 0, 0x10, 0},
      {kDword, "1e999", 0, 0xFFFFFFFE, 0x10100, 5},
      {kDword, "4294967294.5", 0, 0xFFFFFFFE, 0x10100, 12},
      {kDword, " 7 ", 0x1, 7, 0x1, 2},
      {kDword, "x", 0x2, 0, 0x32, 0},
      {kLong, "-2.5", 0, u64(i64(-3)), 0x40, 4},
      {kLong, "3e9", 0, 2147483647, 0x1100, 3},
      {kLong, "-3e9", 0, u64(i64(-2147483647)), 0x2200, 4},
      {kLong, "1,5", 0, 1, 0, 1},
      {kLong, "0.5", 0, 1, 0x40, 3},
      {kQlong, "-1e300", 0, u64(-INT64_MAX), 0x8200, 6},
      {kQlong, "9007199254740993", 0, 9007199254740992ull, 0x400, 16},
      {kQlong, "-42", 0, u64(i64(-42)), 0, 3},
      {kQword, "1.8e19", 0, 18000000000000000000ull, 0x400, 6},
      {kQword, "-0.1", 0, 0, 0x80200, 4},
      {kQword, "1e20", 0, 0xFFFFFFFFFFFFFFFEull, 0x40100, 4},
      {kQword, "abc", 0, 0, 0x30, 0},
      {kQword, "nan", 0, 0, 0x80200, 3},
  };
  for (const auto& c : cases) {
    for (int wide = 0; wide < 2; ++wide) {
      u32 flags = c.flagsIn;
      u64 consumed = kUnset;
      EXPECT_EQ(ParseRounded(c.routine, wide, c.text, &flags, &consumed), c.value) << c.text;
      EXPECT_EQ(flags, c.flagsOut) << c.text << (wide ? " wide" : " 8-bit");
      EXPECT_EQ(consumed, c.consumed) << c.text;
    }
  }
  // Null text with a null consumed pointer gives 0 and sets flags to exactly 0x10 for every width.
  for (Routine r : {kDword, kLong, kQlong, kQword}) {
    u32 flags = 0;
    EXPECT_EQ(ParseRounded(r, false, nullptr, &flags, nullptr), 0u);
    EXPECT_EQ(flags, 0x10u);
  }
}

enum StrictRoutine { kQwordStrict, kQlongStrict, kDwordStrict, kLongStrict };

// The strict routines take no radix. In the table, the rows with flagsIn 0x1 are the ones that
// read the 0x, 0b and 0o prefixes.
u64 ParseStrict(StrictRoutine r, bool wide, const char* text, u32* flags, u64* consumed) {
  std::u16string w = text ? Wide(text) : std::u16string();
  const wch* t = text ? w.c_str() : nullptr;
  switch (r) {
    case kQwordStrict: return wide ? StringToQwordStrict(t, flags, consumed) : StringToQwordStrictA(text, flags, consumed);
    case kQlongStrict:
      return u64(wide ? StringToQlongStrict(t, flags, consumed) : StringToQlongStrictA(text, flags, consumed));
    case kDwordStrict: return wide ? StringToDwordStrict(t, flags, consumed) : StringToDwordStrictA(text, flags, consumed);
    case kLongStrict:
      return u64(i64(wide ? StringToLongStrict(t, flags, consumed) : StringToLongStrictA(text, flags, consumed)));
  }
  return 0;
}

// "0b102" reads 0b10 = 2 and stops at '2' (consumed 4). Trailing blanks are swallowed without a
// flag ("12  " consumes 4, "  0x1F " 7), but "12 34" stops at 3. All blanks consume 3 here, where
// StringToReal gave 0. "+-7" is read and "-+7" is refused.
TEST_P(ParserTables, StrictIntegers) {
  struct Case {
    StrictRoutine routine;
    const char* text;
    u32 flagsIn;
    u64 value;
    u32 flagsOut;
    u64 consumed;
  } cases[] = {
      {kQwordStrict, "  0x1F ", 0x1, 31, 0x1, 7},
      {kQwordStrict, "  0x1F ", 0, 0, 0x20, 3},  // '0' is a digit, 'x' is not
      {kQwordStrict, "0b102", 0x1, 2, 0x21, 4},
      {kQwordStrict, "0o17", 0x1, 15, 0x1, 4},
      {kQwordStrict, "0XfF", 0x1, 255, 0x1, 4},
      {kQwordStrict, "0", 0x1, 0, 0x1, 1},
      {kQwordStrict, "007", 0x1, 7, 0x1, 3},
      {kQwordStrict, "0X", 0x1, 0, 0x11, 2},
      {kQwordStrict, "0b", 0x1, 0, 0x11, 2},
      {kQwordStrict, "18446744073709551615", 0, ~u64{0}, 0x15000, 20},
      {kQwordStrict, "18446744073709551616", 0, 0xFFFFFFFFFFFFFFFEull, 0x55100, 20},
      {kQwordStrict, "18446744073709551616", 0x2, 0, 0x55102, 20},
      {kQwordStrict, "0x10000000000000000", 0x1, 0xFFFFFFFFFFFFFFFEull, 0x55101, 19},
      {kQwordStrict, "-18446744073709551616", 0, 0x8000000000000001ull, 0xD5100, 21},
      {kQwordStrict, "9223372036854775808", 0, 0x8000000000000000ull, 0x15000, 19},
      {kQwordStrict, "4294967296", 0, 0x100000000ull, 0x11000, 10},
      {kQwordStrict, "2147483648", 0, 0x80000000ull, 0x1000, 10},
      {kQwordStrict, "2147483647", 0, 0x7FFFFFFF, 0, 10},
      {kQwordStrict, "+-7", 0, ~u64{0} - 6, 0x80000, 3},  // negative into unsigned: flagged
      {kQwordStrict, "-+7", 0, 0, 0x30, 1},
      {kQwordStrict, "-0", 0, 0, 0, 2},
      {kQwordStrict, "12 34", 0, 12, 0x20, 3},
      {kQwordStrict, "12  ", 0, 12, 0, 4},
      {kQwordStrict, "1,5", 0, 1, 0x20, 1},
      {kQwordStrict, "", 0, 0, 0x10, 0},
      {kQwordStrict, "   ", 0, 0, 0x10, 3},
      {kQwordStrict, "\xE9", 0, 0, 0x30, 0},
      {kQwordStrict, "0x1F", 0x2, 0, 0x22, 1},  // without the prefix option
      {kQlongStrict, "-5", 0, u64(i64(-5)), 0, 2},
      {kQlongStrict, "9223372036854775807", 0, u64(INT64_MAX), 0x11000, 19},
      {kQlongStrict, "9223372036854775808", 0, u64(INT64_MAX), 0x15100, 19},
      {kQlongStrict, "9223372036854775808", 0x2, 0x8000000000000000ull, 0x15102, 19},
      {kQlongStrict, "-9223372036854775808", 0, u64(-INT64_MAX), 0x15100, 20},
      {kQlongStrict, "9999999999999999999", 0, u64(INT64_MAX), 0x15100, 19},  // never negative
      {kQlongStrict, "18446744073709551616", 0, u64(INT64_MAX), 0x55100, 20},
      {kQlongStrict, "0x7f", 0x1, 127, 0x1, 4},
      {kDwordStrict, "4294967296", 0, 0xFFFFFFFF, 0x11100, 10},
      {kDwordStrict, "4294967296", 0x2, 0, 0x11102, 10},
      {kDwordStrict, "4294967295", 0, 0xFFFFFFFF, 0x1000, 10},
      {kDwordStrict, "-1", 0, 0xFFFFFFFF, 0x20000, 2},  // negative into unsigned: flagged
      {kDwordStrict, "  0x10", 0x1, 16, 0x1, 6},
      {kDwordStrict, "12;", 0, 12, 0x20, 2},
      {kLongStrict, "-3000000000", 0, u64(i64(-2147483647)), 0x1100, 11},
      {kLongStrict, "3000000000", 0, 2147483647, 0x1100, 10},
      {kLongStrict, "3000000000", 0x2, u64(i64(-1294967296)), 0x1102, 10},
      {kLongStrict, "-2147483647", 0, u64(i64(-2147483647)), 0, 11},
      {kLongStrict, "9999999999999999999", 0, 2147483647, 0x15100, 19},
      {kLongStrict, "12x", 0, 12, 0x20, 2},
      {kLongStrict, "-0b11", 0x1, u64(i64(-3)), 0x1, 5},
  };
  for (const auto& c : cases) {
    for (int wide = 0; wide < 2; ++wide) {
      u32 flags = c.flagsIn;
      u64 consumed = kUnset;
      EXPECT_EQ(ParseStrict(c.routine, wide, c.text, &flags, &consumed), c.value)
          << c.text << " routine " << c.routine;
      EXPECT_EQ(flags, c.flagsOut) << c.text << " routine " << c.routine << (wide ? " wide" : " 8-bit");
      EXPECT_EQ(consumed, c.consumed) << c.text << " routine " << c.routine;
    }
  }
  // Null input is tried through the wide form only: 0x10 is ORed into the caller's word and
  // consumed stays unwritten.
  for (StrictRoutine r : {kQwordStrict, kQlongStrict, kDwordStrict, kLongStrict}) {
    u32 flags = 0x1;
    u64 consumed = kUnset;
    EXPECT_EQ(ParseStrict(r, true, nullptr, &flags, &consumed), 0u);
    EXPECT_EQ(flags, 0x11u);
    EXPECT_EQ(consumed, kUnset);
  }
}

// Each StringTestFor* returns a flags word and stores the parsed value through its last pointer,
// even when a limit flag is returned ("7" against 1..5 still stores 7). Refused text stores 0.
TEST_P(ParserTables, RangeTests) {
  u32 d = 99;
  EXPECT_EQ(StringTestForDwordA("7", 1, 5, &d), u32{NUM_ABOVELIMIT});
  EXPECT_EQ(d, 7u);
  EXPECT_EQ(StringTestForDword(u"x", 1, 5, &d), 0x30u);
  EXPECT_EQ(d, 0u);
  EXPECT_EQ(StringTestForDword(u"0", 1, 5, &d), u32{NUM_BELOWLIMIT});
  EXPECT_EQ(StringTestForDword(u"3", 1, 5, &d), 0u);
  EXPECT_EQ(d, 3u);
  // 5.5 rounds to 6, above the upper limit 5, yet only the rounding bit comes back.
  EXPECT_EQ(StringTestForDword(u"5.5", 1, 5, &d), 0x40u);  // rounded: no limit test
  EXPECT_EQ(d, 6u);
  EXPECT_EQ(StringTestForDwordA("-1", 1, 5, &d), 0x20200u);
  // A null result pointer is accepted.
  EXPECT_EQ(StringTestForDwordA("3", 1, 5, nullptr), 0u);

  i32 l = 0;
  EXPECT_EQ(StringTestForLong(u"-7", -5, 5, &l), u32{NUM_BELOWLIMIT});
  EXPECT_EQ(l, -7);
  EXPECT_EQ(StringTestForLongA("6", -5, 5, &l), u32{NUM_ABOVELIMIT});
  // 3e10 overflows the long, and the overflow bits come back in place of any limit flag.
  EXPECT_EQ(StringTestForLongA("3e10", -5, 5, &l), 0x1100u);

  i64 q = 0;
  // -9e18 fits an i64, so it is stored, and the precision and below-limit flags combine.
  EXPECT_EQ(StringTestForQlong(u"-9e18", -1, 1, &q), u32{NUM_PRECISIONLIM | NUM_BELOWLIMIT});
  EXPECT_EQ(q, -9000000000000000000);

  u64 uq = 0;
  EXPECT_EQ(StringTestForQword(u"1e20", 0, 10, &uq), 0x40100u);
  EXPECT_EQ(uq, 0xFFFFFFFFFFFFFFFEull);
  // 18e18 fits a u64 (the maximum is about 1.84e19), so only the limit test fails.
  EXPECT_EQ(StringTestForQwordA("18e18", 0, 10, &uq), u32{NUM_PRECISIONLIM | NUM_ABOVELIMIT});
  EXPECT_EQ(StringTestForQwordA("4", 5, 10, &uq), u32{NUM_BELOWLIMIT});

  f64 r = 0;
  EXPECT_EQ(StringTestForReal(u"2.5", 0, 2, &r), u32{NUM_ABOVELIMIT});
  EXPECT_EQ(r, 2.5);
  EXPECT_EQ(StringTestForRealA("-1", 0, 2, &r), u32{NUM_BELOWLIMIT});
  EXPECT_EQ(StringTestForRealA("1e999", 0, 2, &r), 0x100u);
  // The read stops at the comma and stores 1.0, inside 0..2, so only the stop bit comes back.
  EXPECT_EQ(StringTestForRealA("1,5", 0, 2, &r), 0x20u);
  EXPECT_EQ(r, 1.0);
  EXPECT_EQ(StringTestForRealA("1.5", 0, 2, &r), 0u);
  EXPECT_EQ(r, 1.5);
  // A NaN read from the text is in no range, whatever the case of its letters.
  for (const char* nan : {"nan", "nAn", "-NaN", " nan(1) "}) {
    SCOPED_TRACE(nan);
    const u32 flags = StringTestForRealA(nan, -1e3, 1e3, &r);
    EXPECT_NE(flags, 0u);
    EXPECT_TRUE(std::isnan(r));
  }
  // Through the wide form a plain "nan" is reported as below the limit and nothing more.
  EXPECT_EQ(StringTestForReal(u"nan", -1e3, 1e3, &r), u32{NUM_BELOWLIMIT});
}

}  // namespace
