#include "scalar/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "realarray/rarr.h"
#include "runtime/special_reals.h"
#include "scalar/distributions.h"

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

// The minimal standard generator's published check: from seed 1, the 10000th value.
TEST(UniformGenerator, MinimalStandardCheckValue) {
  i32 seed = 1;
  for (int i = 0; i < 10000; ++i) seed = vo::UniformGeneratorStep(seed);
  EXPECT_EQ(seed, 1043618065);
  // The seed a counter value of 0 gives is 1: the generator's stream starts from it.
  vo::SeedUniformGenerator(0);
  ReferenceGenerator ref(0);
  EXPECT_EQ(pRgUniform0(), ref.Next());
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

// Which variates draw a uniform when: the parameter checks come first and draw nothing; a
// Bernoulli trial draws one even when its outcome is certain.
TEST(OtherVariates, DrawsTheirUniformsAsDocumented) {
  vo::SeedUniformGenerator(31);
  ReferenceGenerator ref(31);
  EXPECT_EQ(pRgBernoulli(2.0), 0xFFFFFFFFu);
  EXPECT_TRUE(std::isnan(pRgExponential(-1.0)));
  EXPECT_EQ(pRgPoisson(-3.0), 0xFFFFFFFFu);
  EXPECT_EQ(pRgPoisson(5e9), 0xFFFFFFFFu);  // counts beyond 32 bits
  EXPECT_EQ(pRgUniform0(), ref.Next());       // nothing drawn so far
  EXPECT_EQ(pRgBernoulli(1.0), 1u);
  ref.Next();
  EXPECT_EQ(pRgBernoulli(0.0), 0u);
  ref.Next();
  EXPECT_EQ(pRgPoisson(0.0), 0u);
  ref.Next();
  EXPECT_EQ(pRgUniform0(), ref.Next());
  // The inversion variates are the quantile of one uniform.
  const f64 u = ref.Next();
  EXPECT_EQ(pRgStudent(4.0, 1.0, 2.0), pQfStudent(u, 4.0, 1.0, 2.0));
  EXPECT_EQ(pRgStudent0(4.0), pQfStudent0(ref.Next(), 4.0));
  EXPECT_EQ(pRgBeta(2.0, 3.0), pQfBeta(ref.Next(), 2.0, 3.0));
  EXPECT_EQ(pRgChiSquare(7), pQfChiSquare(ref.Next(), 7));
  EXPECT_EQ(pRgFisherSnedecor(3.0, 8.0), pQfFisherSnedecor(ref.Next(), 3.0, 8.0));
}

TEST(OtherVariates, SeededStreamsRepeat) {
  std::vector<f64> first, second;
  for (std::vector<f64>* run : {&first, &second}) {
    vo::SeedUniformGenerator(4711);
    for (int i = 0; i < 50; ++i) {
      run->push_back(pRgNormal0());
      run->push_back(pRgStudent0(2.5));
      run->push_back(pRgPoisson(123.4));
      run->push_back(pRgCauchy(1.0, 2.0));
    }
  }
  EXPECT_EQ(first, second);
}

// Kolmogorov-Smirnov checks of 100000 draws per family against its distribution function, at
// the level 0.001: the largest distance between the empirical and the true distribution
// function stays below 1.9495/sqrt(n) = 0.006165. (The stream is seeded, so the outcome is
// fixed; a wrong variate misses the bound by far.)
constexpr int kDraws = 100000;
constexpr f64 kCriticalDistance = 1.9495 / 316.22776601683796;

f64 KolmogorovDistance(std::vector<f64> draws, const std::function<f64(f64)>& cf) {
  std::sort(draws.begin(), draws.end());
  const f64 n = static_cast<f64>(draws.size());
  f64 distance = 0.0;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const f64 f = cf(draws[i]);
    distance = std::max({distance, f - i / n, (i + 1) / n - f});
  }
  return distance;
}

struct ContinuousFamily {
  const char* name;
  std::function<f64()> draw;
  std::function<f64(f64)> cf;
};

TEST(VariateDistributions, KolmogorovSmirnovOfContinuousFamilies) {
  const ContinuousFamily families[] = {
      {"uniform", [] { return pRgUniform(3.0, 2.0); }, [](f64 x) { return pCfUniform(x, 3.0, 2.0); }},
      {"normal", [] { return pRgNormal(-1.0, 0.5); }, [](f64 x) { return pCfNormal(x, -1.0, 0.5); }},
      {"exponential", [] { return pRgExponential(2.5); }, [](f64 x) { return pCfExponential(x, 2.5); }},
      {"Cauchy", [] { return pRgCauchy(4.0, 0.1); }, [](f64 x) { return pCfCauchy(x, 4.0, 0.1); }},
      {"Beta 0.5 2", [] { return pRgBeta(0.5, 2.0); }, [](f64 x) { return pCfBeta(x, 0.5, 2.0); }},
      {"chi-square 3", [] { return pRgChiSquare(3); }, [](f64 x) { return pCfChiSquare(x, 3); }},
      {"F 5 12", [] { return pRgFisherSnedecor(5.0, 12.0); }, [](f64 x) { return pCfFisherSnedecor(x, 5.0, 12.0); }},
      {"Student 3", [] { return pRgStudent(3.0, 10.0, 2.0); }, [](f64 x) { return pCfStudent(x, 3.0, 10.0, 2.0); }},
      {"Student0 0.8", [] { return pRgStudent0(0.8); }, [](f64 x) { return pCfStudent0(x, 0.8); }},
  };
  vo::SeedUniformGenerator(20240601);
  for (const ContinuousFamily& family : families) {
    std::vector<f64> draws(kDraws);
    for (f64& d : draws) d = family.draw();
    const f64 distance = KolmogorovDistance(draws, family.cf);
    std::printf("Kolmogorov-Smirnov distance of 100000 %s draws: %.5f (bound %.5f)\n", family.name, distance,
                kCriticalDistance);
    EXPECT_LT(distance, kCriticalDistance) << family.name;
  }
}

// Counts: the empirical distribution function at every count against pCfPoisson, the same
// bound (conservative for a discrete distribution). The means span the multiplication method
// (below 10), the rejection method, and means beyond e^-lambda's underflow near 745.
TEST(VariateDistributions, KolmogorovSmirnovOfPoissonCounts) {
  vo::SeedUniformGenerator(777);
  for (f64 lambda : {0.3, 4.5, 10.0, 57.5, 1000.0, 2.5e6}) {
    std::vector<u32> draws(kDraws);
    for (u32& d : draws) d = pRgPoisson(lambda);
    std::sort(draws.begin(), draws.end());
    f64 distance = 0.0;
    std::size_t below = 0;  // draws <= k
    for (u32 k = draws.front(); k <= draws.back(); ++k) {
      while (below < draws.size() && draws[below] <= k) ++below;
      distance = std::max(distance, std::fabs(below / f64(kDraws) - pCfPoisson(k, lambda)));
    }
    std::printf("Kolmogorov-Smirnov distance of 100000 Poisson draws, mean %g: %.5f (bound %.5f)\n", lambda, distance,
                kCriticalDistance);
    EXPECT_LT(distance, kCriticalDistance) << lambda;
    // The range of the draws is the distribution's: nothing from an underflowed product.
    EXPECT_LT(std::fabs(draws[kDraws / 2] - lambda), 1.0 + 0.01 * std::sqrt(lambda) + 1.0) << lambda;
  }
  vo::SeedUniformGenerator(778);
  const u32 huge = pRgPoisson(4.0e9);
  EXPECT_NEAR(huge, 4.0e9, 10 * std::sqrt(4.0e9));
}

TEST(VariateDistributions, BernoulliFrequency) {
  vo::SeedUniformGenerator(99);
  int ones = 0;
  for (int i = 0; i < kDraws; ++i) ones += pRgBernoulli(0.3);
  EXPECT_LT(std::fabs(ones / f64(kDraws) - 0.3), kCriticalDistance);
}

}  // namespace
