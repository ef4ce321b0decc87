#include "scalar/random.h"

#include "runtime/processes.h"
#include "scalar/elementary.h"
#include "runtime/special_reals.h"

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

}  // namespace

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

// Multiplication method: count uniforms until their product falls to e^-lambda.
VO_API u32 pRgPoisson(f64 lambda) {
  if (lambda < 0.0) return 0xFFFFFFFFu;
  const f64 limit = rExp(-lambda);
  f64 product = 1.0;
  u32 k = 0;
  do {
    ++k;
    product *= pRgUniform0();
  } while (product > limit);
  return k - 1;
}
