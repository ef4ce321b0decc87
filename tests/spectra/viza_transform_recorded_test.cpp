// The Bayesian VIZA transform's output on a table of cases, bit for bit as recorded from the
// straightforward column-by-column form of the routine. Any rewrite of the loops (another
// order of the loops, blocking, vector code) must keep every column's order of summation,
// so it must keep these outputs exactly.
//
// The inputs are made with integer arithmetic, products and quotients only (no library
// function), so they are the same on every machine; the recorded value of a case is a 64-bit
// FNV-1a hash of the bit patterns of its nD x columns outputs (NaN counted as one pattern).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "spectra/viza_transform.h"

namespace {

// Uniform values in [-0.5, 0.5) from a 64-bit linear congruential generator.
class Lcg {
 public:
  explicit Lcg(u64 seed) : state_(seed) {}
  f64 Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<f64>(state_ >> 11) * 0x1p-53 - 0.5;
  }

 private:
  u64 state_;
};

enum class Factors { Linear, SqrtSpaced, List };

struct RecordedCase {
  const char* name;
  u32 mode;
  Factors factors;
  u64 columns, steps, nD;
  f64 dMin, dMax;  // trial grid, geometric from dMin to dMax
  f64 k;
  u64 seed;
  u64 hash;  // recorded output
};

// b from 2e4 to 6e5 s/cm^2: evenly spaced, with evenly spaced roots, or an uneven list.
std::vector<f64> GradientFactors(Factors kind, u64 steps) {
  std::vector<f64> b(steps);
  const f64 first = 2e4, last = 6e5;
  const f64 r0 = 141.4213562373095, r1 = 774.5966692414834;  // roots of first and last
  for (u64 i = 0; i < steps; ++i) {
    const f64 t = steps > 1 ? static_cast<f64>(i) / static_cast<f64>(steps - 1) : 0.0;
    switch (kind) {
      case Factors::Linear:
        b[i] = first + t * (last - first);
        break;
      case Factors::SqrtSpaced: {
        const f64 r = r0 + t * (r1 - r0);
        b[i] = r * r;
        break;
      }
      case Factors::List:
        b[i] = first + t * t * (last - first) + (i % 3 == 1 ? 1234.5 : 0.0);
        break;
    }
  }
  if (kind != Factors::List)  // the spaced modes read only the two ends
    for (u64 i = 1; i + 1 < steps; ++i) b[i] = -1e300;
  return b;
}

std::vector<f64> TrialGrid(f64 lo, f64 hi, u64 nD) {
  std::vector<f64> D(nD);
  // The ratio of neighbours as a root of hi/lo, by bisection on products alone.
  f64 ratio = 1.0;
  if (nD > 1) {
    f64 a = 1.0, z = hi / lo;
    for (int it = 0; it < 200; ++it) {
      const f64 mid = 0.5 * (a + z);
      f64 p = 1.0;
      for (u64 j = 1; j < nD; ++j) p *= mid;
      (p < hi / lo ? a : z) = mid;
    }
    ratio = a;
  }
  f64 v = lo;
  for (u64 d = 0; d < nD; ++d, v *= ratio) D[d] = v;
  return D;
}

// Columns of decays I0·q^i (q from the column's D) plus noise, and a few special columns:
// all zero, a negative first step, pure noise, and one NaN value.
std::vector<f64> Data(const RecordedCase& tc, const std::vector<f64>& b) {
  Lcg random(tc.seed);
  std::vector<f64> data(tc.steps * tc.columns);
  for (u64 c = 0; c < tc.columns; ++c) {
    const u64 kind = c % 11;
    const f64 height = 10.0 + 90.0 * (random.Next() + 0.5);
    const f64 noise = kind == 7 ? 5.0 : 0.02;
    // Decay per unit b of about 1e-7 to 3e-5 cm^2/s, applied as a first-order product so
    // that no exponential is needed: (1 - D b_i / steps)^steps approaches exp(-D b_i).
    const f64 D = 1e-7 * (1.0 + 300.0 * (random.Next() + 0.5) * (random.Next() + 0.5));
    for (u64 i = 0; i < tc.steps; ++i) {
      const f64 bi = tc.factors == Factors::List ? b[i] : 2e4 + static_cast<f64>(i) * 1e4;
      f64 base = 1.0 - D * bi / 64.0, decay = 1.0;
      if (base < 0.0) base = 0.0;
      for (int r = 0; r < 64; ++r) decay *= base;
      f64 v = height * decay + noise * random.Next();
      if (kind == 3) v = 0.0;
      if (kind == 5 && i == 0) v = -v;
      if (kind == 7) v = noise * random.Next();
      if (kind == 9 && i == tc.steps / 2 && c == 9) v = __builtin_nan("");
      data[i * tc.columns + c] = v;
    }
  }
  return data;
}

u64 Hash(const std::vector<f64>& values) {
  u64 h = 0xcbf29ce484222325ull;
  for (f64 v : values) {
    u64 bits;
    if (v != v) {
      bits = 0x7ff8000000000000ull;
    } else {
      std::memcpy(&bits, &v, sizeof bits);
    }
    for (int byte = 0; byte < 8; ++byte) {
      h ^= (bits >> (8 * byte)) & 0xff;
      h *= 0x100000001b3ull;
    }
  }
  return h;
}

constexpr u32 kLinear = VIZA_B_LINEAR, kSqrt = VIZA_B_SQRT_SPACED, kExplicit = 0, kOther = 7;

const RecordedCase kCases[] = {
    {"linear, 37 columns, 16 steps, 128 trials", kLinear, Factors::Linear, 37, 16, 128, 1e-8, 2.5e-5, 1.0, 1,
     0xec2c9b2856aa74baull},
    {"square-root spaced, 37 columns, 32 steps", kSqrt, Factors::SqrtSpaced, 37, 32, 128, 1e-8, 2.5e-5, 1.0, 2,
     0x125bcb662f8d95f4ull},
    {"explicit list, 37 columns, 32 steps", kExplicit, Factors::List, 37, 32, 128, 1e-8, 2.5e-5, 1.0, 3,
     0x57f0e59b55e2f883ull},
    {"explicit, trials whose decay vanishes", kExplicit, Factors::List, 23, 12, 40, 1e-7, 1.0, 0.05, 4,
     0xa9955961952adf12ull},
    {"linear, trials whose decay vanishes", kLinear, Factors::Linear, 23, 12, 40, 1e-7, 1.0, 3.0, 5,
     0x4c10410aa8df570bull},
    {"square-root, trials whose decay vanishes", kSqrt, Factors::SqrtSpaced, 23, 12, 40, 1e-7, 1.0, 1.0, 6,
     0x2587fb312048f86full},
    {"one column, two steps, sharp", kLinear, Factors::Linear, 1, 2, 5, 1e-6, 1e-5, 10.0, 7, 0x2ae32e07a36d2497ull},
    {"square-root, 1000 columns, 12 steps", kSqrt, Factors::SqrtSpaced, 1000, 12, 64, 1e-8, 2.5e-5, 1.0, 8,
     0x0bed7e5379a22bb2ull},
    {"explicit, 515 columns, 7 steps, k = 0", kExplicit, Factors::List, 515, 7, 33, 1e-8, 2.5e-5, 0.0, 9,
     0xc6c44ec4b7633031ull},
    {"any other mode is explicit, 64 steps", kOther, Factors::List, 130, 64, 128, 1e-9, 1e-4, 0.3, 10,
     0x593582eaf9b1b6c3ull},
    {"linear, 4099 columns, 20 steps", kLinear, Factors::Linear, 4099, 20, 128, 1e-8, 2.5e-5, 1.0, 11,
     0xeb1188408faa26dbull},
};

TEST(VizaTransformRecorded, OutputsAreBitIdenticalToTheRecord) {
  for (const RecordedCase& tc : kCases) {
    const std::vector<f64> b = GradientFactors(tc.factors, tc.steps);
    const std::vector<f64> D = TrialGrid(tc.dMin, tc.dMax, tc.nD);
    const std::vector<f64> data = Data(tc, b);
    std::vector<f64> out(tc.nD * tc.columns, -7.0);
    ASSERT_EQ(RArrBayesianVizaTransform(tc.columns, tc.steps, data.data(), tc.mode, b.data(), tc.nD, out.data(),
                                        D.data(), tc.k),
              0u)
        << tc.name;
    const u64 hash = Hash(out);
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, tc.hash) << tc.name << ": output hash " << text;
    // The baseline kernel, whatever the processor offers, gives the same bits.
    std::vector<f64> baseline(tc.nD * tc.columns, -7.0);
    ASSERT_EQ(vo::BayesianVizaTransform(tc.columns, tc.steps, data.data(), tc.mode, b.data(), tc.nD,
                                        baseline.data(), D.data(), tc.k, false),
              0u);
    EXPECT_EQ(Hash(baseline), tc.hash) << tc.name << ": baseline kernel";
  }
}

}  // namespace
