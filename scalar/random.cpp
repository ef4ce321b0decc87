#include "scalar/random.h"

#include <cmath>

#include "runtime/processes.h"
#include "runtime/special_reals.h"
#include "scalar/distributions.h"
#include "scalar/elementary.h"

namespace {

constexpr i32 kMultiplier = 16807;
constexpr i32 kModulus = 2147483647;
constexpr i32 kSchrageQuotient = 127773;
constexpr i32 kSchrageRemainder = 2836;
constexpr i32 kTableSize = 32;
constexpr i32 kSlotDivisor = 67108864;  // 1 + (m - 1) / 32
constexpr f64 kOutputScale = vo::FromBits(0x3E00000000200000ull);

struct UniformRandomState {
  bool seeded = false;
  i32 seed = 0;
  i32 last = 0;
  i32 table[kTableSize] = {};
};

struct NormalCache {
  bool hasValue = false;
  f64 value = 0.0;
};

// From this mean on the multiplication method gives way to transformed rejection: its cost
// grows with the mean, and e^-lambda underflows near 745.
constexpr f64 kPoissonRejectionStart = 10.0;
// Counts of a larger mean would not fit the 32-bit result (mean + 10 standard deviations
// stays below 2^32 - 1).
constexpr f64 kPoissonLargestMean = 4.0e9;

UniformRandomState gUniform;
NormalCache gNormal;

// One congruential step within signed 32 bits.
void Advance(i32& seed) {
  const i32 k = seed / kSchrageQuotient;
  seed = kMultiplier * (seed - k * kSchrageQuotient) - kSchrageRemainder * k;
  if (seed < 0) seed += kModulus;
}

void Seed(u64 counterValue) {
  gUniform.seeded = true;
  gUniform.seed = static_cast<i32>((static_cast<u32>(counterValue) >> 1) + 1);
  for (i32 j = kTableSize + 7; j >= 0; --j) {  // the first eight steps warm the generator up
    Advance(gUniform.seed);
    if (j < kTableSize) gUniform.table[j] = gUniform.seed;
  }
  gUniform.last = gUniform.table[0];
}

f64 OutputCap() {
  static const f64 cap = 1.0 - vo::k2Eps;
  return cap;
}

// The multiplication method: count uniforms until their product falls to e^-lambda.
u32 PoissonByMultiplication(f64 lambda) {
  const f64 limit = rExp(-lambda);
  f64 product = 1.0;
  u32 k = 0;
  do {
    ++k;
    product *= pRgUniform0();
  } while (product > limit);
  return k - 1;
}

// Hormann's transformed rejection with squeeze (PTRS) for lambda >= 10: a pair of uniforms
// per trial, accepted about 9 times in 10, most of them by the squeeze without a logarithm.
u32 PoissonByRejection(f64 lambda) {
  const f64 root = std::sqrt(lambda);
  const f64 b = 0.931 + 2.53 * root;
  const f64 a = -0.059 + 0.02483 * b;
  const f64 lnInverseAlpha = std::log(1.1239 + 1.1328 / (b - 3.4));
  const f64 squeeze = 0.9277 - 3.6224 / (b - 2.0);
  for (;;) {
    const f64 u = pRgUniform0() - 0.5;
    const f64 v = pRgUniform0();
    const f64 us = 0.5 - std::fabs(u);  // positive: the uniforms never reach 0 or 1
    const f64 k = std::floor((2.0 * a / us + b) * u + lambda + 0.43);
    if (k < 0.0 || k > 4294967294.0) continue;
    if (us >= 0.07 && v <= squeeze) return static_cast<u32>(k);
    if (us < 0.013 && v > us) continue;
    const f64 lnHat = std::log(v) + lnInverseAlpha - std::log(a / (us * us) + b);
    if (lnHat <= std::log(pMfPoisson(static_cast<u64>(k), lambda))) return static_cast<u32>(k);
  }
}

}  // namespace

i32 vo::UniformGeneratorStep(i32 seed) {
  Advance(seed);
  return seed;
}

void vo::SeedUniformGenerator(u64 counterValue) {
  Seed(counterValue);
  gNormal = NormalCache{};
}

VO_API f64 pRgUniform0() {
  if (!gUniform.seeded) Seed(VoRandomSeed());
  const f64 cap = OutputCap();
  Advance(gUniform.seed);
  const i32 slot = gUniform.last / kSlotDivisor;
  gUniform.last = gUniform.table[slot];
  gUniform.table[slot] = gUniform.seed;
  const f64 result = gUniform.last * kOutputScale;
  return result > cap ? cap : result;
}

VO_API f64 pRgUniform(f64 centre, f64 width) { return centre + width * (pRgUniform0() - 0.5); }

// Marsaglia's polar method: each accepted pair gives two deviates, the second one cached.
VO_API f64 pRgNormal0() {
  if (gNormal.hasValue) {
    gNormal.hasValue = false;
    return gNormal.value;
  }
  f64 x, y, s;
  do {
    x = 2.0 * pRgUniform0() - 1.0;
    y = 2.0 * pRgUniform0() - 1.0;
    s = x * x + y * y;
  } while (s > 1.0 || s < 1e-20);
  const f64 f = rSqrt(-2.0 * rLog(s) / s);
  gNormal.value = x * f;
  gNormal.hasValue = true;
  return y * f;
}

VO_API f64 pRgNormal(f64 mean, f64 sigma) { return mean + sigma * pRgNormal0(); }
VO_API f64 pRgExponential0() { return -rLog(pRgUniform0()); }

VO_API f64 pRgExponential(f64 lambda) {
  if (!(lambda > 0.0)) return ___NAN;
  return -rLog(pRgUniform0()) / lambda;
}

VO_API f64 pRgCauchy0() { return rTan(3.141592653589793 * (pRgUniform0() - 0.5)); }
VO_API f64 pRgCauchy(f64 location, f64 scale) { return location + scale * pRgCauchy0(); }

VO_API u32 pRgBernoulli(f64 p) {
  if (p < 0.0 || p > 1.0) return 0xFFFFFFFFu;
  return p > pRgUniform0() ? 1u : 0u;
}

VO_API u32 pRgPoisson(f64 lambda) {
  if (lambda < 0.0 || lambda > kPoissonLargestMean) return 0xFFFFFFFFu;
  return lambda >= kPoissonRejectionStart ? PoissonByRejection(lambda) : PoissonByMultiplication(lambda);
}

VO_API f64 pRgBeta(f64 a, f64 b) { return pQfBeta(pRgUniform0(), a, b); }
VO_API f64 pRgChiSquare(u64 n) { return pQfChiSquare(pRgUniform0(), n); }
VO_API f64 pRgFisherSnedecor(f64 d1, f64 d2) { return pQfFisherSnedecor(pRgUniform0(), d1, d2); }
VO_API f64 pRgStudent(f64 nu, f64 mu, f64 sigma) { return pQfStudent(pRgUniform0(), nu, mu, sigma); }
VO_API f64 pRgStudent0(f64 nu) { return pRgStudent(nu, 0.0, 1.0); }
