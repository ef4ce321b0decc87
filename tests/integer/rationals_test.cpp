// Qrat arithmetic, the pair routines, variadic folds, means and the text form: against
// Python's fractions, with the overflows that the 64-bit parts cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integer/integer_reference.h"
#include "integer/rationals.h"
#include "runtime/numflags.h"

namespace {

using namespace integer_reference;
using vo::QratPower;
using vo::QratReciprocal;
using vo::QratReduce;

// The table pair goes in unreduced, since the constructors store what they are given.
Qrat Q(const Fraction& f) { return Qrat(f.num, f.den); }

// Compares numerator and denominator field by field, so 2/4 and 1/2 differ. A failure prints both
// values.
testing::AssertionResult Same(const Qrat& got, const Fraction& want) {
  if (got.num == want.num && got.den == want.den) return testing::AssertionSuccess();
  return testing::AssertionFailure() << got.num << "/" << got.den << " instead of " << want.num << "/" << want.den;
}
testing::AssertionResult Same(const Qrat& got, i64 num, i64 den) { return Same(got, Fraction{num, den}); }
testing::AssertionResult Same(const Qrat& got, const Qrat& want) { return Same(got, want.num, want.den); }

// Each operation is checked through the vo:: routine's flag and output, the operator, and the pair
// routine on raw i64 fields. Even when a row overflows, the output must equal the table's
// fraction.
TEST(Qrat, ArithmeticAgainstFractions) {
  for (const auto& r : kRationals) {
    SCOPED_TRACE(testing::Message() << r.a.num << "/" << r.a.den << " and " << r.b.num << "/" << r.b.den);
    const Qrat a = Q(r.a), b = Q(r.b);
    Qrat out(0);
    EXPECT_EQ(vo::QratAdd(a, b, &out), !r.sumOverflow);
    EXPECT_TRUE(Same(out, r.sum));
    EXPECT_TRUE(Same(a + b, r.sum));
    EXPECT_EQ(vo::QratSubtract(a, b, &out), !r.differenceOverflow);
    EXPECT_TRUE(Same(out, r.difference));
    Qrat c = a;
    c -= b;
    EXPECT_TRUE(Same(c, r.difference));
    EXPECT_EQ(vo::QratMultiply(a, b, &out), !r.productOverflow);
    EXPECT_TRUE(Same(out, r.product));
    c = a;
    c *= b;
    EXPECT_TRUE(Same(c, r.product));
    EXPECT_EQ(vo::QratDivide(a, b, &out), !r.quotientOverflow);
    EXPECT_TRUE(Same(out, r.quotient));
    EXPECT_TRUE(Same(a / b, r.quotient));
    // The pair routines do the same on the caller's fields and report the overflow.
    i64 num = r.a.num, den = r.a.den;
    EXPECT_EQ(iAddRatios(&num, &den, r.b.num, r.b.den), r.sumOverflow ? VO_ERR_OVERFLOW : VO_OK);
    EXPECT_TRUE(Same(Qrat(num, den), r.sum));
    num = r.a.num, den = r.a.den;
    EXPECT_EQ(iSubRatios(&num, &den, r.b.num, r.b.den), r.differenceOverflow ? VO_ERR_OVERFLOW : VO_OK);
    EXPECT_TRUE(Same(Qrat(num, den), r.difference));
    num = r.a.num, den = r.a.den;
    EXPECT_EQ(iMulRatios(&num, &den, r.b.num, r.b.den), r.productOverflow ? VO_ERR_OVERFLOW : VO_OK);
    EXPECT_TRUE(Same(Qrat(num, den), r.product));
    num = r.a.num, den = r.a.den;
    EXPECT_EQ(iDivRatios(&num, &den, r.b.num, r.b.den), r.quotientOverflow ? VO_ERR_OVERFLOW : VO_OK);
    EXPECT_TRUE(Same(Qrat(num, den), r.quotient));
    // Exact comparison, also where the cross products pass 64 bits.
    const bool less = static_cast<__int128>(r.a.num) * r.b.den < static_cast<__int128>(r.b.num) * r.a.den;
    EXPECT_EQ(a < b, less);
  }
}

TEST(Qrat, ValueTypeRules) {
  const Qrat stored(2, 4);
  EXPECT_TRUE(Same(stored, 2, 4));  // the constructors store what they are given
  // Arithmetic reduces although construction does not: 2/4 + 0/1 gives 1/2. Division by zero gives
  // 1/0 or -1/0 following the numerator's sign. Dividing 3/4 by -6 gives -3/24 = -1/8, with the
  // sign on the numerator.
  EXPECT_TRUE(Same(stored + Qrat(0, 1), 1, 2));
  EXPECT_TRUE(Same(-Qrat(1, 2), -1, 2));
  EXPECT_TRUE(Same(-Qrat(INT64_MIN, 1), 1, 0));  // 2^63 has no 64-bit numerator
  EXPECT_TRUE(Same(Qrat(1, 2) / Qrat(0, 1), 1, 0));
  EXPECT_TRUE(Same(Qrat(-1, 2) / Qrat(0, 1), -1, 0));
  EXPECT_TRUE(Same(Qrat(3, 4) / i64{-6}, -1, 8));
  EXPECT_TRUE(Same(Qrat(3, 4) / i64{0}, 1, 0));
  EXPECT_TRUE(Same(QratReciprocal(Qrat(-2, 3)), -3, 2));
  EXPECT_TRUE(Same(QratReciprocal(Qrat(0, 1)), 1, 0));
  EXPECT_TRUE(Same(QratReduce(Qrat(6, -4)), -3, 2));
  // The undefined rational stays undefined through any arithmetic.
  const Qrat undefined(1, 0);
  EXPECT_TRUE(Same(undefined + Qrat(3), 1, 0));
  EXPECT_TRUE(Same(Qrat(3) / undefined, 1, 0));
  EXPECT_TRUE(Same(undefined * Qrat(0), 1, 0));
  EXPECT_TRUE(Same(QratReciprocal(undefined), 1, 0));
  Qrat out(0);
  // The flag reports overflow only, so an undefined result still returns true.
  EXPECT_TRUE(vo::QratAdd(undefined, Qrat(1), &out));  // undefined, but nothing overflowed
  EXPECT_TRUE(Qrat(1, 3) < Qrat(1, 2));
  EXPECT_FALSE(Qrat(1, 2) < Qrat(2, 4));
  // -1/2 < -1/3 once 1/-3 has its sign moved, and 1/-2 is likewise -1/2.
  EXPECT_TRUE(Qrat(-1, 2) < Qrat(1, -3));
  EXPECT_TRUE(Qrat(1, -2) < Qrat(1, 3));  // compared in lowest terms, whatever the signs given
}

TEST(Qrat, PowersAgainstFractions) {
  for (const auto& r : kRationalPowers) {
    SCOPED_TRACE(testing::Message() << r.base.num << "/" << r.base.den << " ^ " << r.e);
    Qrat out(0);
    EXPECT_EQ(vo::QratRaise(Q(r.base), r.e, &out), !r.overflow);
    EXPECT_TRUE(Same(out, r.value));
    EXPECT_TRUE(Same(QratPower(Q(r.base), r.e), r.value));
  }
  // 0^-1 is undefined. e = 1 returns the base unreduced. Exponent 0 gives 1/1 even for the
  // undefined base.
  EXPECT_TRUE(Same(QratPower(Qrat(0, 1), -1), 1, 0));
  EXPECT_TRUE(Same(QratPower(Qrat(2, 4), 1), 2, 4));  // e = 1 copies the base as given
  EXPECT_TRUE(Same(QratPower(Qrat(1, 0), 0), 1, 1));
}

// result is what iReduceRatio must return. In these rows it is false where only a sign moved
// (3/-1) or nothing changed (INT64_MIN/1). A zero denominator becomes ±1/0 keeping the numerator's
// sign, and 0/0 becomes 1/0.
struct ReduceCase {
  i64 num, den;
  i64 wantNum, wantDen;
  bool result;
};

TEST(Qrat, ReduceRatio) {
  const ReduceCase cases[] = {
      {6, -4, -3, 2, true},
      {3, -1, -3, 1, false},  // signs flipped, no common factor: false
      {5, 0, 1, 0, true},
      {-5, 0, -1, 0, true},
      {0, 0, 1, 0, true},
      {0, 7, 0, 1, true},
      {0, -7, 0, 1, true},
      {INT64_MIN, INT64_MIN, 1, 1, true},
      {INT64_MIN, 2, -(i64{1} << 62), 1, true},
      {INT64_MIN, -1, 1, 0, true},  // 2^63 does not fit: undefined
      {1, INT64_MIN, -1, 0, true},  // nor does a denominator of 2^63
      {INT64_MIN, 1, INT64_MIN, 1, false},
  };
  for (const auto& c : cases) {
    i64 num = c.num, den = c.den;
    EXPECT_EQ(iReduceRatio(&num, &den), c.result) << c.num << "/" << c.den;
    EXPECT_TRUE(Same(Qrat(num, den), c.wantNum, c.wantDen)) << c.num << "/" << c.den;
  }
  // Null pointers give false. uReduceRatio turns 12/18 into 2/3, then reports false on the already
  // reduced pair, and also false for 0/0.
  EXPECT_FALSE(iReduceRatio(nullptr, nullptr));
  u64 a = 12, b = 18;
  EXPECT_TRUE(uReduceRatio(&a, &b));
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 3u);
  EXPECT_FALSE(uReduceRatio(&a, &b));
  a = 0, b = 0;
  EXPECT_FALSE(uReduceRatio(&a, &b));
  i64 num = 1, den = 6;
  // The pair routines return 0 on success: 1/6 + 1/3 = 3/6 = 1/2. A missing field is
  // VO_ERR_MISSING_ARGUMENT.
  EXPECT_EQ(iAddRatios(&num, &den, 1, 3), 0u);
  EXPECT_TRUE(Same(Qrat(num, den), 1, 2));
  EXPECT_EQ(iAddRatios(nullptr, &den, 1, 3), VO_ERR_MISSING_ARGUMENT);
}

// The output comes first, then the count, then the values. 1/2 + 1/3 + 1/6 = 1. 2/3 * 3/4 * -4/5 =
// -2/5. |-1/2| + |-1/3| = 5/6. 1/2 + 1/(-4) = 1/4. 1/4 + 1/4 = 1/2.
TEST(Qrat, VariadicFolds) {
  Qrat r(7);
  EXPECT_EQ(QratVaSum(&r, 1, Qrat(2, 4)), 0u);
  EXPECT_TRUE(Same(r, 2, 4));  // one value, as given
  EXPECT_EQ(QratVaSum(&r, 3, Qrat(1, 2), Qrat(1, 3), Qrat(1, 6)), 0u);
  EXPECT_TRUE(Same(r, 1, 1));
  EXPECT_EQ(QratVaProduct(&r, 3, Qrat(2, 3), Qrat(3, 4), Qrat(-4, 5)), 0u);
  EXPECT_TRUE(Same(r, -2, 5));
  EXPECT_EQ(QratVaSumAbs(&r, 2, Qrat(-1, 2), Qrat(-1, 3)), 0u);
  EXPECT_TRUE(Same(r, 5, 6));
  EXPECT_EQ(QratVaSumInv(&r, 2, Qrat(2), Qrat(-4)), 0u);
  EXPECT_TRUE(Same(r, 1, 4));
  EXPECT_EQ(QratVaSumSqr(&r, 2, Qrat(1, 2), Qrat(1, 2)), 0u);
  EXPECT_TRUE(Same(r, 1, 2));
  // A count of 0 reads nothing: the empty sum and the empty product.
  EXPECT_EQ(QratVaSum(&r, 0), 0u);
  EXPECT_TRUE(Same(r, 0, 1));
  EXPECT_EQ(QratVaSumSqr(&r, 0), 0u);
  EXPECT_TRUE(Same(r, 0, 1));
  EXPECT_EQ(QratVaProduct(&r, 0), 0u);
  EXPECT_TRUE(Same(r, 1, 1));
  EXPECT_EQ(QratVaSum(nullptr, 1, Qrat(1)), VO_ERR_MISSING_OUTPUT);
  // Partial results that do not fit are reported, not wrapped.
  const Qrat big(INT64_MAX, 1);
  // INT64_MAX + INT64_MAX overflows before -INT64_MAX could bring the sum back, and the output is
  // left as 1/0.
  EXPECT_EQ(QratVaSum(&r, 3, big, big, Qrat(-INT64_MAX, 1)), VO_ERR_OVERFLOW);
  EXPECT_TRUE(Same(r, 1, 0));
  // 2^-40 * 2^-40 needs a denominator of 2^80. (2^32)^2 is 2^64, and |INT64_MIN| is 2^63.
  EXPECT_EQ(QratVaProduct(&r, 2, Qrat(1, i64{1} << 40), Qrat(1, i64{1} << 40)), VO_ERR_OVERFLOW);
  EXPECT_EQ(QratVaSumSqr(&r, 1, Qrat(i64{1} << 32, 1)), VO_ERR_OVERFLOW);
  EXPECT_EQ(QratVaSumInv(&r, 2, Qrat(1), Qrat(INT64_MIN, 1)), VO_ERR_OVERFLOW);  // -1/2^63
  EXPECT_EQ(QratVaSumAbs(&r, 1, Qrat(INT64_MIN, 1)), VO_ERR_OVERFLOW);
  // Exact whenever the result fits, however large the cross products.
  EXPECT_EQ(QratVaSum(&r, 2, Qrat(1, i64{1} << 62), Qrat(1, i64{1} << 62)), 0u);
  // The cross-multiplied denominators reach 2^124, yet 2^-62 + 2^-62 = 2^-61 fits and must come
  // back exact.
  EXPECT_TRUE(Same(r, 1, i64{1} << 61));
}

TEST(Qrat, Means) {
  // (1/2 + 1/3)/2 = 5/12, and the harmonic mean 2/(2 + 3) = 2/5. Lehmer's (a^p + b^p)/(a^(p-1) +
  // b^(p-1)) for 1 and 2 gives 3/2 at p = 1, 5/3 at p = 2 and 2/(3/2) = 4/3 at p = 0. A zero
  // value, an exponent of INT64_MIN or a sum that overflows gives 1/0.
  EXPECT_TRUE(Same(QratMeanA(Qrat(1, 2), Qrat(1, 3)), 5, 12));
  EXPECT_TRUE(Same(QratMeanH(Qrat(1, 2), Qrat(1, 3)), 2, 5));
  EXPECT_TRUE(Same(QratMeanLehmer(Qrat(1), Qrat(2), 1), 3, 2));
  EXPECT_TRUE(Same(QratMeanLehmer(Qrat(1), Qrat(2), 2), 5, 3));
  EXPECT_TRUE(Same(QratMeanLehmer(Qrat(1), Qrat(2), 0), 4, 3));  // the harmonic mean
  EXPECT_TRUE(Same(QratMeanH(Qrat(0), Qrat(1)), 1, 0));
  EXPECT_TRUE(Same(QratMeanLehmer(Qrat(2), Qrat(3), INT64_MIN), 1, 0));
  EXPECT_TRUE(Same(QratMeanA(Qrat(INT64_MAX, 1), Qrat(INT64_MAX, 1)), 1, 0));  // the sum does not fit
}

// Copies each char of the text into one unit of C.
template <typename C>
std::basic_string<C> Units(const std::string& text) {
  return std::basic_string<C>(text.begin(), text.end());
}

// Two-byte units go to the wide routines, any other size to the A-suffixed ones. Parse passes 0
// for both trailing arguments, as every call here does.
template <typename C>
u64 ToBuffer(const Qrat& q, C* buf, u32 radix) {
  if constexpr (sizeof(C) == 2) return QratToBuffer(q, buf, radix);
  else return QratToBufferA(q, buf, radix);
}

template <typename C>
u32 Parse(const std::basic_string<C>& text, Qrat* q) {
  if constexpr (sizeof(C) == 2) return StringToQrat(text.c_str(), q, 0, 0);
  else return StringToQratA(text.c_str(), q, 0, 0);
}

template <typename C>
void CheckTexts() {
  for (const auto& r : kRationalTexts) {
    SCOPED_TRACE(testing::Message() << r.num << "/" << r.den << " radix " << r.radix);
    // A block of exactly the documented size: AddressSanitizer sees any unit written past it.
    std::vector<C> buf(vo::kQratTextSize, C('#'));
    const u64 n = ToBuffer(Qrat(r.num, r.den), buf.data(), r.radix);
    EXPECT_EQ(std::basic_string<C>(buf.data()), Units<C>(r.text));
    EXPECT_EQ(n, std::string(r.text).size());
    // Only decimal, defined texts are parsed back. Undefined ones print with "/0".
    if (r.radix != 10 || std::string(r.text).find("/0") != std::string::npos) continue;
    // Decimal texts read back to the same value in lowest terms.
    Qrat back(0);
    EXPECT_EQ(Parse(Units<C>(r.text), &back), 0u);
    EXPECT_TRUE(Same(back, QratReduce(Qrat(r.num, r.den))));
  }
  // Only the first unit starts as '#', the rest are zero. Radix 1 and 17 lie outside 2 to 16: both
  // calls must return 26, and radix 1 must leave an empty string. A null buffer returns 0.
  C buf[vo::kQratTextSize] = {C('#')};
  EXPECT_EQ(ToBuffer(Qrat(3), buf, 1), 26u);
  EXPECT_EQ(buf[0], C(0));
  EXPECT_EQ(ToBuffer(Qrat(3), buf, 17), 26u);  // digits above F have no letter
  EXPECT_EQ(ToBuffer(Qrat(3), static_cast<C*>(nullptr), 10), 0u);
}

TEST(Qrat, TextInBothFormsAndEveryRadix) {
  CheckTexts<wch>();
  CheckTexts<char>();
}

struct ParseCase {
  const char* text;
  i64 num, den;
  u32 flags;
};

template <typename C>
void CheckParsing() {
  // Spaces are allowed and the sign moves to the numerator. Trailing junk sets ILLEGALCHAR and
  // NOSTRUCT but keeps what was read, unreduced 6/4 or 7/0. An empty or unfinished text gives 1/0
  // with UNDEFINED. "5/0" reads as 1/0 with no flag at all.
  const ParseCase cases[] = {
      {"3", 3, 1, 0},
      {"6/4", 3, 2, 0},
      {" 6 / -4 ", -3, 2, 0},
      {"6/4x", 6, 4, NUM_ILLEGALCHAR | NUM_NOSTRUCT},
      {"7x", 7, 0, NUM_ILLEGALCHAR | NUM_NOSTRUCT},
      {"", 1, 0, NUM_UNDEFINED | NUM_NOSTRUCT},
      {"x", 1, 0, NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_NOSTRUCT},
      {"3/", 3, 0, NUM_UNDEFINED | NUM_NOSTRUCT},
      {"5/0", 1, 0, 0},
      // The whole 64-bit range, not only 32 bits.
      {"3000000000", 3000000000, 1, 0},
      {"3000000000/7", 3000000000, 7, 0},
      {"9223372036854775807/-4294967296", -INT64_MAX, i64{1} << 32, 0},
      {"-9223372036854775807/9223372036854775806", -INT64_MAX, INT64_MAX - 1, 0},
  };
  for (const auto& c : cases) {
    Qrat q(99, 99);
    EXPECT_EQ(Parse(Units<C>(c.text), &q), c.flags) << c.text;
    EXPECT_TRUE(Same(q, c.num, c.den)) << c.text;
  }
  // A numerator beyond 64 bits is refused like any unreadable one.
  Qrat q(0);
  const u32 flags = Parse(Units<C>("99999999999999999999/3"), &q);
  EXPECT_TRUE(flags & NUM_OVERFLOW);
  EXPECT_TRUE(flags & NUM_NOSTRUCT);
  EXPECT_EQ(q.den, 0);
  // With no output to write, the flags are UNDEFINED and NOSTRUCT.
  EXPECT_EQ(Parse(Units<C>("1/2"), static_cast<Qrat*>(nullptr)), u32{NUM_UNDEFINED | NUM_NOSTRUCT});
}

TEST(Qrat, ParsingInBothForms) {
  CheckParsing<wch>();
  CheckParsing<char>();
}

// Any value printed in any radix from 2 to 16 reads back (in decimal) to itself.
TEST(Qrat, PrintParseRoundTrips) {
  // A 64-bit linear congruential step modulo 2^64 from a fixed seed, so every run draws the same
  // 500 pairs.
  u64 x = 0x853C49E6748FEA9Bull;
  const auto next = [&x] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
  };
  for (int i = 0; i < 500; ++i) {
    // The numerator keeps a random count of 0 to 62 low bits cut off, spreading magnitudes from
    // full width down to small. The denominator is shifted at least one bit before the cast, so it
    // is nonnegative before the 1 is added.
    const i64 num = static_cast<i64>(next()) >> (next() % 63);
    const i64 den = static_cast<i64>(next() >> (1 + next() % 63)) + 1;
    // Reduced first, because parsing returns lowest terms and Same compares fields.
    const Qrat q = QratReduce(Qrat(num, den));
    char text[vo::kQratTextSize];
    QratToBufferA(q, text, 10);
    Qrat back(0);
    ASSERT_EQ(StringToQratA(text, &back, 0, 0), 0u) << text;
    EXPECT_TRUE(Same(back, q.num, q.den)) << text;
    wch wide[vo::kQratTextSize];
    // Radix steps 2, 9 and 16. These wide texts are only held to the buffer size, not parsed back.
    for (u32 radix = 2; radix <= 16; radix += 7) {
      const u64 n = QratToBuffer(q, wide, radix);
      EXPECT_LT(n, vo::kQratTextSize);
    }
  }
}

}  // namespace
