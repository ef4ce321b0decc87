#include "scalar/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realarray/rarr.h"
#include "runtime/special_reals.h"

namespace {

// The reference stream, written out from the generator's definition: Park-Miller steps in
// 64-bit arithmetic (no Schrage trick) and the 32-entry shuffle.
struct ReferenceGenerator {
  i64 seed;
  i64 last;
  i64 table[32];
  explicit ReferenceGenerator(u64 counter) {
    seed = i64((u32(counter) >> 1) + 1);
    for (int j = 39; j >= 0; --j) {
      seed = seed * 16807 % 2147483647;
      if (j < 32) table[j] = seed;
    }
    last = table[0];
  }
  f64 Next() {
    seed = seed * 16807 % 2147483647;
    const i64 slot = last / 67108864;
    last = table[slot];
    table[slot] = seed;
    return f64(last) * vo::FromBits(0x3E00000000200000ull);
  }
};

TEST(UniformGenerator, MatchesTheDefinitionForSeveralSeeds) {
  for (u64 counter : {0ull, 1ull, 12345ull, 65535ull}) {
    vo::SeedUniformGenerator(counter);
    ReferenceGenerator ref(counter);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(pRgUniform0(), ref.Next()) << "seed " << counter << " draw " << i;
  }
}

TEST(UniformGenerator, StaysStrictlyInsideTheUnitInterval) {
  vo::SeedUniformGenerator(777);
  f64 lo = 1, hi = 0, sum = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const f64 u = pRgUniform0();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    sum += u;
  }
  EXPECT_GT(lo, 0.0);
  EXPECT_LT(hi, 1.0);
  EXPECT_NEAR(sum / n, 0.5, 0.005);
  const f64 u = pRgUniform(10.0, 4.0);
  EXPECT_GE(u, 8.0);
  EXPECT_LE(u, 12.0);
}

TEST(NormalVariates, PolarMethodWithItsCachedPartner) {
  vo::SeedUniformGenerator(42);
  ReferenceGenerator ref(42);
  f64 x, y, s;
  do {
    x = 2 * ref.Next() - 1;
    y = 2 * ref.Next() - 1;
    s = x * x + y * y;
  } while (s > 1 || s < 1e-20);
  const f64 f = std::sqrt(-2 * std::log(s) / s);
  EXPECT_NEAR(pRgNormal0(), y * f, 1e-15);
  EXPECT_NEAR(pRgNormal0(), x * f, 1e-15);  // the cached partner: no uniform drawn
  EXPECT_EQ(pRgUniform0(), ref.Next());

  vo::SeedUniformGenerator(4321);
  const int n = 100000;
  f64 sum = 0, sum2 = 0;
  for (int i = 0; i < n; ++i) {
    const f64 v = pRgNormal(3.0, 2.0);
    sum += v;
    sum2 += v * v;
  }
  const f64 mean = sum / n;
  EXPECT_NEAR(mean, 3.0, 0.03);
  EXPECT_NEAR(std::sqrt(sum2 / n - mean * mean), 2.0, 0.03);
}

TEST(OtherVariates, ParameterChecksAndRanges) {
  vo::SeedUniformGenerator(9);
  EXPECT_TRUE(std::isnan(pRgExponential(0)));
  EXPECT_TRUE(std::isnan(pRgExponential(-2)));
  for (int i = 0; i < 1000; ++i) {
    const f64 e = pRgExponential0();
    ASSERT_TRUE(std::isfinite(e));
    ASSERT_GT(e, 0.0);
  }
  EXPECT_EQ(pRgBernoulli(1.5), 0xFFFFFFFFu);
  EXPECT_EQ(pRgBernoulli(-0.1), 0xFFFFFFFFu);
  EXPECT_EQ(pRgBernoulli(1.0), 1u);
  EXPECT_EQ(pRgBernoulli(0.0), 0u);
  EXPECT_EQ(pRgPoisson(0.0), 0u);
  EXPECT_EQ(pRgPoisson(-1.0), 0xFFFFFFFFu);
  f64 sum = 0;
  for (int i = 0; i < 20000; ++i) sum += pRgPoisson(4.0);
  EXPECT_NEAR(sum / 20000, 4.0, 0.06);
  // The Cauchy variate is the tangent of a uniform angle: its median is the location.
  int below = 0;
  for (int i = 0; i < 20000; ++i) below += pRgCauchy(5.0, 2.0) < 5.0;
  EXPECT_NEAR(below / 20000.0, 0.5, 0.02);
}

TEST(ArrayNoise, OneNormalDrawPerElementInIndexOrder) {
  const std::vector<f64> in = {1, 2, 3, 4, 5};
  std::vector<f64> out(5), want(5);
  vo::SeedUniformGenerator(2024);
  for (size_t i = 0; i < in.size(); ++i) want[i] = in[i] + pRgNormal(0.0, 0.5);
  vo::SeedUniformGenerator(2024);
  EXPECT_EQ(RArrAddNoise(5, in.data(), out.data(), 0.5), 0u);
  EXPECT_EQ(out, want);
  vo::SeedUniformGenerator(2024);
  std::vector<f64> viaEval(5);
  EXPECT_EQ(RArrEval(5, in.data(), viaEval.data(), 41, 0.5), 0u);
  EXPECT_EQ(viaEval, want);
  vo::SeedUniformGenerator(2024);
  std::vector<f64> inPlace = in;
  EXPECT_EQ(RArrIpAddNoise(5, inPlace.data(), 0.5), 0u);
  EXPECT_EQ(inPlace, want);
  EXPECT_EQ(RArrAddNoise(2, nullptr, out.data(), 1.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrAddNoise(2, in.data(), nullptr, 1.0), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
