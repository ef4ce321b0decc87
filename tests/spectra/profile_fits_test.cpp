// Relaxation-profile fits (aqua-ion model and typed profile terms) and fits of sums of typed
// terms.
#include "spectra/profile_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "fits_reference.inc"

namespace {

namespace ref = fits_reference;

constexpr f64 kPi = 3.14159265358979323846;
// Scale for each aqua-ion parameter, entry 0 belonging to the constant: a value in the fit's
// physical units divided by entry k gives the units of the reference arrays kAquaTruth, kAquaScipy
// and kAquaSigma, and a start in those units is multiplied by it.
constexpr f64 kAquaUnits[10] = {1.0, 1.0, 3e-10, 1000.0, 1e10, 1e-7, 1e-9, 1e-10, 4e-10, 2e-9};
// The model-flags argument with all three contributions on; passing 0 instead leaves only the
// constant p[0].
constexpr u32 kAllAquaTerms = AQUA_INNER_DIPOLAR | AQUA_INNER_SCALAR | AQUA_OUTER_SPHERE;

// Geometric grid from lo to hi: point i is lo*(hi/lo)^(i/(n-1)), so the first point is lo and the
// last is hi. It needs n of at least 2, since n = 1 divides zero by zero. LogGrid(0.01, 10, 12)
// steps by a factor of 1000^(1/11), about 1.87.
std::vector<f64> LogGrid(f64 lo, f64 hi, u64 n) {
  std::vector<f64> x(n);
  for (u64 i = 0; i < n; ++i) x[i] = lo * std::pow(hi / lo, static_cast<f64>(i) / static_cast<f64>(n - 1));
  return x;
}

// Copies a built-in array of any length N into a vector, so the reference tables can be used as
// spectra.
template <typename T, u64 N>
std::vector<f64> Vec(const T (&a)[N]) {
  return std::vector<f64>(std::begin(a), std::end(a));
}

// ---- Aqua-ion model ------------------------------------------------------------------------

TEST(AquaIonModel, MatchesTheIndependentComputation) {
  const std::vector<f64> x = Vec(ref::kAquaX);
  for (u64 i = 0; i < x.size(); ++i) {
    // The full rate is the constant kAquaTruthPhysical[0] plus AquaIonRate over the nine values
    // after it; the tolerance is relative, 1e-12 of each clean value.
    const f64 rate = ref::kAquaTruthPhysical[0] + vo::AquaIonRate(ref::kAquaTruthPhysical + 1, kAllAquaTerms, x[i]);
    EXPECT_NEAR(rate, ref::kAquaClean[i], 1e-12 * ref::kAquaClean[i]) << "point " << i;
  }
}

TEST(AquaionsFfcProfileFit, RecoversFreeParametersLikeScipy) {
  const std::vector<f64> x = Vec(ref::kAquaX), y = Vec(ref::kAquaY);
  // Only parameters 1, 4, 6 and 7 are fitted; the other six stay at the truth.
  const u64 freeIndex[4] = {1, 4, 6, 7};
  f64 p[10];
  u32 free[10] = {};
  for (u64 k = 0; k < 10; ++k) p[k] = ref::kAquaTruthPhysical[k];
  // Start a little away from the truth in every free parameter.
  const f64 start[4] = {1.6, 1.0, 1.8, 1.0};
  for (u64 j = 0; j < 4; ++j) {
    // Starts are given in reference units and scaled to physical ones: parameter 4 starts at 1.0 *
    // 1e10.
    p[freeIndex[j]] = start[j] * kAquaUnits[freeIndex[j]];
    free[freeIndex[j]] = 1;
  }
  std::vector<f64> residuals(x.size(), 0.0);
  // The two null arguments pass because PROFILE_BOUNDS is off; with it set they are refused (see
  // the next test).
  ASSERT_EQ(AquaionsFfcProfileFit(0, kAllAquaTerms, x.size(), x.data(), y.data(), p, free, nullptr, nullptr,
                                  residuals.data()),
            0u);
  for (u64 j = 0; j < 4; ++j) {
    const u64 k = freeIndex[j];
    // Converted back to reference units. The first check is against scipy at 5% of its sigma, the
    // second against the truth at 3 sigma.
    const f64 ours = p[k] / kAquaUnits[k];
    EXPECT_NEAR(ours, ref::kAquaScipy[j], 0.05 * ref::kAquaSigma[j]) << "parameter " << k;
    EXPECT_NEAR(ours, ref::kAquaTruth[j], 3.0 * ref::kAquaSigma[j]) << "parameter " << k;
  }
  // Held parameters come back in physical units, unchanged.
  EXPECT_EQ(p[0], ref::kAquaTruthPhysical[0]);
  // A tolerance of 1e-24 on a value on the scale of 3e-10 allows only a change at rounding level.
  EXPECT_NEAR(p[2], ref::kAquaTruthPhysical[2], 1e-24);
  for (u64 i = 0; i < x.size(); ++i) {
    f64 physical[9];
    for (u64 k = 0; k < 9; ++k) physical[k] = p[k + 1];
    // The residual is data minus model at the fitted parameters, y - p0 - rate, to 1e-9 relative.
    EXPECT_NEAR(residuals[i], y[i] - p[0] - vo::AquaIonRate(physical, kAllAquaTerms, x[i]), 1e-9 * y[i]);
  }
}

TEST(AquaionsFfcProfileFit, WithoutContributionsOnlyTheConstantIsFitted) {
  const std::vector<f64> x = LogGrid(0.01, 10.0, 12);
  std::vector<f64> y(x.size());
  // The values cycle 2.0, 2.1, 2.2; with 12 points there are four of each, so the least-squares
  // constant is 2.1.
  for (u64 i = 0; i < x.size(); ++i) y[i] = 2.0 + 0.1 * static_cast<f64>(i % 3);  // mean 2.1 (12 points)
  f64 p[10];
  u32 free[10];
  for (u64 k = 0; k < 10; ++k) {
    // Every other parameter is free but has no effect, since the contribution flags are 0.
    p[k] = kAquaUnits[k];
    free[k] = 1;
  }
  p[0] = 0.0;
  ASSERT_EQ(AquaionsFfcProfileFit(0, 0, x.size(), x.data(), y.data(), p, free, nullptr, nullptr, nullptr), 0u);
  EXPECT_NEAR(p[0], 2.1, 1e-3);
  // Holding the constant leaves it where it was.
  p[0] = 0.7;
  ASSERT_EQ(AquaionsFfcProfileFit(PROFILE_HOLD_CONSTANT, 0, x.size(), x.data(), y.data(), p, free, nullptr, nullptr,
                                  nullptr),
            0u);
  EXPECT_EQ(p[0], 0.7);
  // Zero points give VO_ERR_MISSING_ARGUMENT; no parameter array, or bounds asked for with none
  // given, gives VO_ERR_MISSING_PARAMETERS.
  EXPECT_EQ(AquaionsFfcProfileFit(0, 0, 0, x.data(), y.data(), p, free, nullptr, nullptr, nullptr),
            VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(AquaionsFfcProfileFit(0, 0, x.size(), x.data(), y.data(), nullptr, free, nullptr, nullptr, nullptr),
            VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(AquaionsFfcProfileFit(PROFILE_BOUNDS, 0, x.size(), x.data(), y.data(), p, free, nullptr, nullptr,
                                  nullptr),
            VO_ERR_MISSING_PARAMETERS);
}

TEST(FfcAquaIonObjective, EachFreeParameterOutOfBoundsDoublesTheValue) {
  const std::vector<f64> x = {1.0, 2.0}, y = {3.0, 4.0};
  f64 p[10] = {1.0, 1.0, 0.9, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  f64 lo[10], hi[10];
  for (u64 k = 0; k < 10; ++k) {
    lo[k] = 0.0;
    hi[k] = 10.0;
  }
  FitData data;
  FitDataInit(&data);
  data.flags = 0;  // no contribution: the model is the constant p_0
  // Fit-data words: 1 holds the point count, 2 and 3 the x and y arrays, 12 and 13 the lower and
  // upper bounds.
  vo::FitWord(data, 1) = 2;
  vo::FitWord(data, 2) = vo::AddressWord(x.data());
  vo::FitWord(data, 3) = vo::AddressWord(y.data());
  vo::FitWord(data, 12) = vo::AddressWord(lo);
  vo::FitWord(data, 13) = vo::AddressWord(hi);
  f64* params[10];
  u64 free[10];
  for (u64 k = 0; k < 10; ++k) {
    params[k] = &p[k];
    // A zero word marks a parameter as held; a free one carries its own address.
    free[k] = k == 9 ? 0 : vo::AddressWord(&p[k]);  // p_9 is held
  }
  struct Case {
    const char* name;
    u32 flags;
    std::vector<u64> outside;  // parameters moved out of bounds
    f64 factor;
  } cases[] = {
      {"bounds not in force", 0, {2, 3}, 1.0},
      {"none outside", PROFILE_BOUNDS, {}, 1.0},
      {"one outside", PROFILE_BOUNDS, {2}, 2.0},
      {"two outside", PROFILE_BOUNDS, {2, 5}, 4.0},
      {"a held parameter outside counts not", PROFILE_BOUNDS, {9}, 1.0},
      {"bounds in either order", PROFILE_BOUNDS, {}, 1.0},
  };
  // With the model the constant p0 = 1 this is (1-3)^2 + (1-4)^2 = 13, the value before any
  // penalty.
  const f64 base = (1.0 - 3.0) * (1.0 - 3.0) + (1.0 - 4.0) * (1.0 - 4.0);
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    f64 saved[10];
    for (u64 k = 0; k < 10; ++k) saved[k] = p[k];
    // 20 lies outside [0, 10]. Each free parameter outside doubles the value, so two give 13 * 4 =
    // 52.
    for (u64 k : tc.outside) p[k] = 20.0;
    // Reversing the bounds of parameter 4 must not count p[4] = 1 as outside. The swap is not
    // undone, which is harmless only because this case comes last.
    if (std::string(tc.name) == "bounds in either order") std::swap(lo[4], hi[4]);
    FitEngine engine{};
    FitEngineInit(&engine, tc.flags, nullptr, &data);
    ASSERT_EQ(FitEngineSetup(&engine, tc.flags, 10, params, free, FfcAquaIonObjective), 0u);
    ASSERT_EQ(FitEngineEvaluate(&engine), 0u);
    EXPECT_DOUBLE_EQ(engine.current, base * tc.factor);
    FitEngineFree(&engine);
    // Restores the parameters so that each case starts from the same values.
    for (u64 k = 0; k < 10; ++k) p[k] = saved[k];
  }
}

// ---- Profiles of typed terms ---------------------------------------------------------------

f64 Lorentz(f64 u) { return 1.0 / (1.0 + u * u); }

// The typed terms as the header writes them, computed here independently.
f64 TermValue(u32 type, const std::vector<f64>& v, f64 nu) {
  // u = 2 pi nu |v[1]|, taken as 0 for a term of one value. The power law ignores u and uses nu
  // directly.
  const f64 u = 2 * kPi * nu * std::abs(v.size() > 1 ? v[1] : 0.0);
  // Cole-Davidson shape sin(b atan w) / (b w (1+w^2)^(b/2)), taken as 1 at w = 0, where the
  // formula would divide by zero.
  auto cd = [](f64 w, f64 b) { return w == 0 ? 1.0 : std::sin(b * std::atan(w)) / (b * w * std::pow(1 + w * w, b / 2)); };
  // Cole-Cole shape sin(b pi/2) w^(b-1) / (1 + 2 w^b cos(b pi/2) + w^(2b)).
  auto cc = [](f64 w, f64 b) {
    return std::sin(b * kPi / 2) * std::pow(w, b - 1) / (1 + 2 * std::pow(w, b) * std::cos(b * kPi / 2) + std::pow(w, 2 * b));
  };
  switch (type) {
    case FFC_TERM_BPP:
      return v[0] * (Lorentz(u) + 4 * Lorentz(2 * u));
    case FFC_TERM_COLE_DAVIDSON:
      return v[0] * (cd(u, v[2]) + 4 * cd(2 * u, v[2]));
    case FFC_TERM_COLE_COLE:
      return v[0] * (cc(u, v[2]) + 4 * cc(2 * u, v[2]));
    case FFC_TERM_POWER_LAW:
      return v[0] * std::pow(nu, -v[1]);
    case FFC_TERM_SOLOMON:
      // Solomon sum with weights 1, 3 and 6 at (1-v2)u, u and (1+v2)u.
      return v[0] * (Lorentz((1 - v[2]) * u) + 3 * Lorentz(u) + 6 * Lorentz((1 + v[2]) * u));
    // Unknown types contribute nothing.
    default:
      return 0.0;
  }
}

// The fit moves the terms' parameters to where the data are, not only the constant: every
// term type recovers its parameters from exact data started away from them.
TEST(FfcProfileFit, FitsEveryTermType) {
  struct Case {
    const char* name;
    u32 type;
    std::vector<f64> truth, start;
  } cases[] = {
      {"BPP", FFC_TERM_BPP, {3.0, 0.05}, {2.0, 0.1}},
      {"Cole-Davidson", FFC_TERM_COLE_DAVIDSON, {3.0, 0.05, 0.6}, {2.5, 0.08, 0.8}},
      {"Cole-Cole", FFC_TERM_COLE_COLE, {0.5, 0.05, 0.7}, {0.4, 0.07, 0.8}},
      {"power law", FFC_TERM_POWER_LAW, {5.0, 0.4}, {3.0, 0.6}},
      {"Solomon", FFC_TERM_SOLOMON, {2.0, 0.02, 0.3}, {1.5, 0.03, 0.5}},
  };
  const std::vector<f64> x = LogGrid(0.01, 40.0, 30);
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<f64> y;
    // Every case adds the offset 0.5, which the fit must find in p[0].
    for (f64 nu : x) y.push_back(0.5 + TermValue(tc.type, tc.truth, nu));
    // Parameter layout: the constant first, then the term's values in the order TermValue reads
    // them.
    std::vector<f64> p = {0.3};
    p.insert(p.end(), tc.start.begin(), tc.start.end());
    std::vector<u32> free(p.size(), 1);
    std::vector<f64> residuals(x.size(), 9.0);
    const u32 types[1] = {tc.type};
    ASSERT_EQ(FfcProfileFit(0, 0, x.size(), x.data(), y.data(), 1, types, p.data(), free.data(), nullptr, nullptr,
                            residuals.data()),
              0u);
    EXPECT_NEAR(p[0], 0.5, 2e-3);
    // Relative tolerance of 0.5% on each term value.
    for (u64 k = 0; k < tc.truth.size(); ++k) EXPECT_NEAR(p[k + 1], tc.truth[k], 5e-3 * tc.truth[k]) << "value " << k;
    for (u64 i = 0; i < x.size(); ++i)
      EXPECT_NEAR(residuals[i], y[i] - p[0] - TermValue(tc.type, {p.begin() + 1, p.end()}, x[i]), 1e-12);
  }
}

TEST(FfcProfileFit, TwoBppTermsAgreeWithScipy) {
  const std::vector<f64> x = Vec(ref::kProfileBppX), y = Vec(ref::kProfileBppY);
  // Constant, then amplitude and v[1] for each of the two BPP terms.
  f64 p[5] = {0.3, 1.5, 0.3, 1.5, 0.02};
  const u32 free[5] = {1, 1, 1, 1, 1};
  const u32 types[2] = {FFC_TERM_BPP, FFC_TERM_BPP};
  ASSERT_EQ(FfcProfileFit(0, 0, x.size(), x.data(), y.data(), 2, types, p, free, nullptr, nullptr, nullptr), 0u);
  for (u64 k = 0; k < 5; ++k) {
    EXPECT_NEAR(p[k], ref::kProfileBppScipy[k], 0.05 * ref::kProfileBppSigma[k]) << "parameter " << k;
    EXPECT_NEAR(p[k], ref::kProfileBppTruth[k], 3.0 * ref::kProfileBppSigma[k]) << "parameter " << k;
  }
}

TEST(FfcProfileFit, AquaTermMatchesTheAquaIonFit) {
  // A type-6 term is the aqua-ion model without its constant, its values in physical units.
  const std::vector<f64> x = Vec(ref::kAquaX), y = Vec(ref::kAquaClean);
  f64 p[10];
  // Only p[4] is free, so the constant p[0] and the other eight values are held.
  u32 free[10] = {};
  for (u64 k = 0; k < 10; ++k) p[k] = ref::kAquaTruthPhysical[k];
  p[4] = 1.0e10;  // delta starts away from 1.2e10
  free[4] = 1;
  const u32 types[1] = {FFC_TERM_AQUA_ION};
  std::vector<f64> residuals(x.size());
  ASSERT_EQ(FfcProfileFit(0, kAllAquaTerms, x.size(), x.data(), y.data(), 1, types, p, free, nullptr, nullptr,
                          residuals.data()),
            0u);
  EXPECT_NEAR(p[4], 1.2e10, 1e-4 * 1.2e10);
  EXPECT_EQ(p[2], ref::kAquaTruthPhysical[2]) << "held values come back in physical units";
  // The data are noise-free, so a fit that converged leaves residuals near zero.
  for (f64 r : residuals) EXPECT_LT(std::abs(r), 1e-3);
}

TEST(FfcProfileFit, UnknownTypesTakeNoParameters) {
  // Type 9 is no term: the constant is followed at once by the BPP term's values.
  const std::vector<f64> x = LogGrid(0.01, 40.0, 20);
  std::vector<f64> y;
  for (f64 nu : x) y.push_back(1.0 + TermValue(FFC_TERM_BPP, {2.0, 0.05}, nu));
  // Three values are enough: type 9 takes none, so p[1] and p[2] belong to the BPP term.
  f64 p[3] = {0.5, 1.0, 0.1};
  const u32 free[3] = {1, 1, 1};
  const u32 types[2] = {9, FFC_TERM_BPP};
  ASSERT_EQ(FfcProfileFit(0, 0, x.size(), x.data(), y.data(), 2, types, p, free, nullptr, nullptr, nullptr), 0u);
  EXPECT_NEAR(p[0], 1.0, 1e-3);
  EXPECT_NEAR(p[1], 2.0, 1e-3);
  EXPECT_NEAR(p[2], 0.05, 1e-4);
}

// ---- Sums of typed terms -------------------------------------------------------------------

TEST(MultiTermFunctionFit, ExactExponentialWithOffset) {
  std::vector<f64> x, y;
  for (u64 i = 0; i < 40; ++i) {
    x.push_back(0.05 * static_cast<f64>(i));
    // Exact 2 e^(-3x) + 0.5 on x = 0 to 1.95 in steps of 0.05.
    y.push_back(2.0 * std::exp(-3.0 * x.back()) + 0.5);
  }
  // The second term has type 0: it keeps its values and adds nothing.
  const u32 types[2] = {1, 0};
  f64 A[2] = {1.0, 7.0}, B[2] = {1.0, 8.0}, offset = 0.0;
  const ErrorCode status =
      MultiTermFunctionFit(0, x.size(), x.data(), y.data(), 2, types, A, B, &offset, 0, nullptr, nullptr);
  // Hitting the call limit is accepted as long as the values reached are right.
  EXPECT_TRUE(status == 0 || status == VO_ERR_TOO_MANY_CALLS);
  EXPECT_NEAR(A[0], 2.0, 1e-3);
  EXPECT_NEAR(B[0], 3.0, 1e-3);
  EXPECT_NEAR(offset, 0.5, 1e-3);
  // The type-0 term's values come back exactly unchanged.
  EXPECT_EQ(A[1], 7.0);
  EXPECT_EQ(B[1], 8.0);
}

TEST(MultiTermFunctionFit, AgreesWithScipyOnNoisyCurves) {
  {
    SCOPED_TRACE("exponential with offset");
    const std::vector<f64> x = Vec(ref::kTermExpX), y = Vec(ref::kTermExpY);
    const u32 types[1] = {1};
    f64 A = 1.0, B = 1.0, offset = 0.0;
    ASSERT_EQ(MultiTermFunctionFit(0, x.size(), x.data(), y.data(), 1, types, &A, &B, &offset, 0, nullptr, nullptr),
              0u);
    const f64 ours[] = {A, B, offset};
    for (u64 k = 0; k < 3; ++k) EXPECT_NEAR(ours[k], ref::kTermExpScipy[k], 0.05 * ref::kTermExpSigma[k]) << k;
  }
  {
    SCOPED_TRACE("Gaussian plus exponential");
    const std::vector<f64> x = Vec(ref::kTermGaussExpX), y = Vec(ref::kTermGaussExpY);
    const u32 types[2] = {2, 1};
    f64 A[2] = {1.0, 1.0}, B[2] = {1.0, 1.0}, offset = 0.0;
    ASSERT_EQ(MultiTermFunctionFit(0, x.size(), x.data(), y.data(), 2, types, A, B, &offset, 0, nullptr, nullptr), 0u);
    // B[0] is compared by its magnitude, so the fit may return it with either sign.
    const f64 ours[] = {A[0], A[1], std::abs(B[0]), B[1], offset};
    for (u64 k = 0; k < 5; ++k)
      EXPECT_NEAR(ours[k], ref::kTermGaussExpScipy[k], 0.05 * ref::kTermGaussExpSigma[k]) << k;
  }
}

TEST(MultiTermFunctionFit, FurtherValuesAndTermTable) {
  // Weibull terms share the exponent e, the first further value, which is fitted with them.
  std::vector<f64> x, y;
  for (f64 nu : LogGrid(0.01, 100.0, 30)) {
    x.push_back(nu);
    // Exact data 3/(1 + (0.2 nu)^1.6) + 0.1, so the exponent 1.6 is the further value e.
    y.push_back(3.0 / (1.0 + std::pow(0.2 * nu, 1.6)) + 0.1);
  }
  const u32 types[1] = {7};
  f64 A = 2.0, B = 0.1, offset = 0.0, e = 2.0;
  // The further value is marked free, so the exponent is fitted together with A, B and the offset.
  const u32 eFree = 1;
  ASSERT_EQ(MultiTermFunctionFit(0, x.size(), x.data(), y.data(), 1, types, &A, &B, &offset, 1, &e, &eFree), 0u);
  EXPECT_NEAR(A, 3.0, 3e-3);
  EXPECT_NEAR(std::abs(B), 0.2, 3e-4);
  EXPECT_NEAR(e, 1.6, 3e-3);
  EXPECT_NEAR(offset, 0.1, 3e-3);

  struct Row {
    u32 type;
    // With B = 0.5 and x = 2, u = B x = 1 for every row.
    f64 expected;  // at A = 2, B = 0.5, x = 2 (u = 1), e = 0.5
  } rows[] = {
      {1, 2 * std::exp(-1.0)},
      {2, 2 * std::exp(-1.0)},
      {3, 2 * std::exp(1.0)},
      {4, 1.0},
      {5, 2 * std::sqrt(2.0)},
      {6, 1.0 + 2 / 1.25},
      {7, 1.0},
      {8, 2 / 1.25 + 3.0 + 12 / 3.25},
      {9, 0.0},
  };
  for (const Row& r : rows) EXPECT_NEAR(vo::MultiTermValue(r.type, 2.0, 0.5, 2.0, 0.5), r.expected, 1e-14) << r.type;
  EXPECT_NEAR(vo::MultiTermValue(5, 2.0, 0.5, -2.0, 0.0), 2 * std::sqrt(2.0), 1e-14) << "the sign of x is ignored";
}

TEST(MultiTermFunctionFit, ArgumentChecks) {
  const f64 x[3] = {0, 1, 2}, y[3] = {1, 2, 3};
  const u32 types[1] = {1};
  f64 A = 1, B = 1, offset = 0;
  // Zero points are refused before anything else.
  EXPECT_EQ(MultiTermFunctionFit(0, 0, x, y, 1, types, &A, &B, &offset, 0, nullptr, nullptr), VO_ERR_MISSING_ARGUMENT);
  // No terms, or a further value claimed with no array for it, gives VO_ERR_MISSING_PARAMETERS.
  EXPECT_EQ(MultiTermFunctionFit(0, 3, x, y, 0, types, &A, &B, &offset, 0, nullptr, nullptr),
            VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(MultiTermFunctionFit(0, 3, x, y, 1, types, &A, &B, &offset, 1, nullptr, nullptr),
            VO_ERR_MISSING_PARAMETERS);
}

}  // namespace
