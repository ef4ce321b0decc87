// Apodization windows: each window against its closed form, the refused and degenerate
// parameters, and the line shapes that exponential and Gaussian broadening give a pure tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "spectra/apodization.h"
#include "spectra/sarr.h"

using namespace vo;

namespace {

using Block = std::vector<f64>;
using Real = long double;

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr Real kPiL = 3.141592653589793238462643383279503L;

// The windows written directly, in long double.
Real ClosedForm(u32 type, Real t, Real p0, Real p1, Real tEnd) {
  const Real g = (kPiL * p0) * (kPiL * p0) / (4 * std::log(2.0L));
  switch (type) {
    case 1: return std::exp(-kPiL * p0 * t);
    case 2: {
      Real cutoff = std::isnan(p1) ? tEnd : p1 * (p0 == 0 ? 4 : p0);
      cutoff = std::min(cutoff, tEnd);
      if (t > cutoff) return 0;
      const Real c = std::cos(kPiL * t / (2 * cutoff));
      return c * c;
    }
    case 3: {
      if (t >= p0) return 0;  // the samples from the end time on (for the tables below)
      const Real c = std::cos(kPiL * t / (2 * p0));
      return c * c;
    }
    case 4: return std::exp(-g * t * t);
    case 5: return std::exp(-g * t * t - kPiL * p1 * t);
    case 6: return t == 0 ? 1 : std::sin(kPiL * p0 * t) / (kPiL * p0 * t);
    case 7: {
      const Real s = (t / p0) * (t / p0);
      return s * std::exp(-s);
    }
    default: {
      const Real x = std::pow(t / p0, std::round(p1));
      return x / (1 + x);
    }
  }
}

struct WindowCase {
  u32 type;
  u64 n;
  f64 tStart, tEnd, p0, p1;
  f64 relTol;  // relative to the window's largest value over the block
};

// Tolerance 1e-11 of the window's largest value for the windows that run on recurrences (their
// errors grow along the block, yet stay near 1e-12 here), 1e-13 for those evaluated per sample.
const WindowCase kWindows[] = {
    {1, 4096, 0.0, 0.4095, 5.0, 0, 1e-11},
    {1, 65536, 0.001, 2.0, 1.5, 0, 1e-11},
    {1, 1000, -0.1, 0.9, -0.3, 0, 1e-11},  // negative broadening: the window grows
    {2, 4096, 0.0, 1.0, 0, kNaN, 1e-13},
    {2, 1024, 0.0, 1.0, 2.0, 0.2, 1e-13},
    {3, 4096, 0.0, 4.095, 3.0, 0, 1e-11},
    {3, 1000, 0.25, 1.0, 1.5, 0, 1e-11},
    {4, 1024, 0.0, 1.023, 3.0, 0, 1e-11},
    {4, 4096, 0.01, 0.5, 10.0, 0, 1e-11},
    {5, 2048, 0.0, 0.5, 4.0, 2.5, 1e-11},
    {6, 4096, 0.0, 1.0, 7.0, 0, 1e-11},
    {6, 1001, -0.5, 0.5, 3.0, 0, 1e-11},
    {7, 1024, 0.0, 3.0, 1.0, 0, 1e-11},
    {7, 4096, 0.2, 5.0, 0.7, 0, 1e-11},
    {8, 1024, 0.0, 2.0, 0.5, 3.0, 1e-13},
    {8, 1000, 0.0, 10.0, 1.0, 1.6, 1e-13},  // exponent 2 after rounding
};

TEST(RArrApodization, WindowsFollowTheirClosedForms) {
  for (const WindowCase& c : kWindows) {
    Block data(c.n, 1.0);
    const f64 params[2] = {c.p0, c.p1};
    ASSERT_EQ(RArrApodization(c.type, c.n, data.data(), c.tStart, c.tEnd, params), 0u) << "type " << c.type;
    const Real dt = (static_cast<Real>(c.tEnd) - c.tStart) / (c.n - 1);
    std::vector<Real> expected(c.n);
    Real largest = 0;
    for (u64 i = 0; i < c.n; ++i) {
      expected[i] = ClosedForm(c.type, c.tStart + i * dt, c.p0, c.p1, c.tEnd);
      largest = std::max(largest, std::abs(expected[i]));
    }
    f64 worst = 0;
    for (u64 i = 0; i < c.n; ++i) {
      worst = std::max(worst, static_cast<f64>(std::abs(data[i] - expected[i]) / largest));
    }
    EXPECT_LE(worst, c.relTol) << "type " << c.type << " n " << c.n;
  }
}

// ---- Statuses and degenerate parameters ----

TEST(RArrApodization, OnePointAndUnknownTypes) {
  const f64 params[2] = {1.0, 1.0};
  for (u32 type = 0; type <= 9; ++type) {
    f64 one = 3.0;
    EXPECT_EQ(RArrApodization(type, 1, &one, 0, 1, params), 0u) << type;
    EXPECT_EQ(one, 3.0) << type;
  }
  for (u32 type : {0u, 9u, 100u}) {
    Block data = {1, 2, 3};
    EXPECT_EQ(RArrApodization(type, 3, data.data(), 0, 1, params), VO_ERR_UNKNOWN_ID);
    EXPECT_EQ(data, (Block{1, 2, 3}));
  }
  EXPECT_EQ(RArrApodization(1, 3, nullptr, 0, 1, params), VO_ERR_MISSING_INPUT);
  Block data = {1, 2, 3};
  EXPECT_EQ(RArrApodization(1, 3, data.data(), 0, 1, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(data, (Block{1, 2, 3}));
}

struct ShapeCase {
  const char* name;
  u32 type;
  f64 tStart, tEnd, p0, p1;
  ErrorCode status;
  Block expected;  // the window over six samples of ones
};

const f64 kC1 = std::pow(std::cos(M_PI * 1 / 9), 2), kC2 = std::pow(std::cos(M_PI * 2 / 9), 2);
const f64 kC3 = std::pow(std::cos(M_PI * 3 / 9), 2), kC4 = std::pow(std::cos(M_PI * 4 / 9), 2);

const ShapeCase kShapes[] = {
    {"exponential without broadening", 1, 0, 5, 0, 0, 0, {1, 1, 1, 1, 1, 1}},
    {"gauss without broadening", 4, 0, 5, 0, 0, 0, {1, 1, 1, 1, 1, 1}},
    {"stanning whole block", 2, 0, 5, 0, kNaN, 0,
     {1, std::pow(std::cos(M_PI / 10), 2), std::pow(std::cos(M_PI * 2 / 10), 2), std::pow(std::cos(M_PI * 3 / 10), 2),
      std::pow(std::cos(M_PI * 4 / 10), 2), std::pow(std::cos(M_PI / 2), 2)}},
    {"stanning unit 0.25 tEnd", 2, 0, 5, 0, 1.25, 0,
     {1, std::pow(std::cos(M_PI / 10), 2), std::pow(std::cos(M_PI * 2 / 10), 2), std::pow(std::cos(M_PI * 3 / 10), 2),
      std::pow(std::cos(M_PI * 4 / 10), 2), std::pow(std::cos(M_PI / 2), 2)}},
    {"stanning unit 0.1 tEnd", 2, 0, 5, 0, 0.5, 0, {1, std::pow(std::cos(M_PI / 4), 2), 0, 0, 0, 0}},
    {"stanning cut-off at 0", 2, 0, 0, 0, kNaN, VO_ERR_ILLEGAL_ARGUMENT, {}},
    {"stanning negative unit", 2, 0, 5, 2, -1, VO_ERR_ILLEGAL_ARGUMENT, {}},
    {"cos2tmax end 4.5", 3, 0, 5, 4.5, 0, 0, {1, kC1, kC2, kC3, kC4, 0}},
    {"cos2tmax end 0", 3, 0, 5, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
    {"cos2tmax end before start", 3, 1, 6, 0.5, 0, 0, {0, 0, 0, 0, 0, 0}},
    {"sinc frequency 0", 6, 0, 5, 0, 0, 0, {1, 1, 1, 1, 1, 1}},
    {"sinc at t = 0 is 1", 6, 0, 5, 0.5, 0, 0,
     {1, std::sin(M_PI / 2) / (M_PI / 2), 0, std::sin(1.5 * M_PI) / (1.5 * M_PI), 0, std::sin(2.5 * M_PI) / (2.5 * M_PI)}},
    {"maxwell-boltzmann scale 0", 7, 0, 5, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
    {"smoothstep scale 0", 8, 0, 5, 0, 2, 0, {1, 1, 1, 1, 1, 1}},
    {"smoothstep k 0 halves", 8, 0, 5, 1, 0.4, 0, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
    {"smoothstep k 0 negative scale", 8, 0, 5, -1, -3, 0, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
    {"smoothstep negative scale", 8, 0, 5, -1, 2, VO_ERR_ILLEGAL_ARGUMENT, {}},
    {"smoothstep NaN exponent", 8, 0, 5, 1, kNaN, 0, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
    {"smoothstep power beyond doubles", 8, 0, 5, 1e-300, 2, 0, {0, 1, 1, 1, 1, 1}},
};

TEST(RArrApodization, ShapesAndRefusals) {
  for (const ShapeCase& c : kShapes) {
    Block data(6, 1.0);
    const f64 params[2] = {c.p0, c.p1};
    EXPECT_EQ(RArrApodization(c.type, 6, data.data(), c.tStart, c.tEnd, params), c.status) << c.name;
    const Block expected = c.status == 0 ? c.expected : Block(6, 1.0);  // refused: untouched
    for (u64 i = 0; i < 6; ++i) EXPECT_NEAR(data[i], expected[i], 1e-14) << c.name << " sample " << i;
  }
}

TEST(SArrTdApodize, BothHalvesOrNeither) {
  Block s = {1, 1, 1, 2, 2, 2};
  const f64 params[2] = {1.0, 0.0};
  EXPECT_EQ(SArrTdApodize(1, 3, s.data(), 0, 2, params), 0u);
  const f64 w1 = std::exp(-M_PI), w2 = std::exp(-2 * M_PI);
  const Block expected = {1, w1, w2, 2, 2 * w1, 2 * w2};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i], expected[i], 1e-15) << i;

  Block t = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(SArrTdApodize(9, 3, t.data(), 0, 2, params), VO_ERR_UNKNOWN_ID);
  EXPECT_EQ(t, (Block{1, 2, 3, 4, 5, 6}));
  const f64 negative[2] = {-1.0, 2.0};
  EXPECT_EQ(SArrTdApodize(8, 3, t.data(), 0, 2, negative), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(t, (Block{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(SArrTdApodize(1, 3, nullptr, 0, 2, params), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdApodize(1, 0, t.data(), 0, 2, params), VO_ERR_MISSING_INPUT);
}

// Both halves get exactly what the window does to a real array, bit for bit, signed zeros,
// infinities and NaN included: every window of the table and the degenerate ones that set
// points to zero (Cos2Tmax ending at 0, Maxwell-Boltzmann of scale 0) or leave them (Smoothstep
// of scale 0) or halve them (Smoothstep of exponent 0).
TEST(SArrTdApodize, EachHalfAsTheRealWindowMakesIt) {
  std::vector<WindowCase> cases(std::begin(kWindows), std::end(kWindows));
  cases.push_back({3, 64, 0.0, 1.0, 0.0, 0, 0});
  cases.push_back({7, 64, 0.0, 1.0, 0.0, 0, 0});
  cases.push_back({8, 64, 0.0, 1.0, 0.0, 2.0, 0});
  cases.push_back({8, 64, 0.0, 1.0, 0.5, 0.0, 0});
  const f64 special[] = {-0.0, kNaN, std::numeric_limits<f64>::infinity(), -1e300, 0.0};
  for (const WindowCase& c : cases) {
    Block s(2 * c.n);
    for (u64 i = 0; i < 2 * c.n; ++i)
      s[i] = i % 17 == 3 ? special[(i / 17) % 5] : std::sin(0.7 * static_cast<f64>(i)) - 0.2;
    Block re(s.begin(), s.begin() + c.n), im(s.begin() + c.n, s.end());
    const f64 params[2] = {c.p0, c.p1};
    ASSERT_EQ(RArrApodization(c.type, c.n, re.data(), c.tStart, c.tEnd, params), 0u);
    ASSERT_EQ(RArrApodization(c.type, c.n, im.data(), c.tStart, c.tEnd, params), 0u);
    ASSERT_EQ(SArrTdApodize(c.type, c.n, s.data(), c.tStart, c.tEnd, params), 0u);
    re.insert(re.end(), im.begin(), im.end());
    u64 differing = 0;
    for (u64 i = 0; i < 2 * c.n; ++i)
      differing += !(std::memcmp(&s[i], &re[i], sizeof(f64)) == 0 || (std::isnan(s[i]) && std::isnan(re[i])));
    EXPECT_EQ(differing, 0u) << "type " << c.type << " n " << c.n;
  }
}

// ---- Line shapes ----

// A tone of 125 Hz sampled every millisecond for 1024 points, windowed, zero-filled to 16384
// points (0.061 Hz per point) and transformed. The first point is halved before the
// transform, as usual, so that the sum is the trapezoid rule of the continuous transform and
// the absorption line carries no offset.
Block BroadenedSpectrum(u32 window, f64 lb) {
  constexpr u64 kAcquired = 1024, kFilled = 16384;
  constexpr f64 dt = 1e-3, f0 = 125.0;
  Block fid(2 * kAcquired);
  for (u64 j = 0; j < kAcquired; ++j) {
    fid[j] = std::cos(2 * M_PI * f0 * j * dt);
    fid[kAcquired + j] = std::sin(2 * M_PI * f0 * j * dt);
  }
  const f64 params[2] = {lb, 0.0};
  EXPECT_EQ(SArrTdApodize(window, kAcquired, fid.data(), 0.0, (kAcquired - 1) * dt, params), 0u);
  Block s(2 * kFilled, 0.0);
  for (u64 j = 0; j < kAcquired; ++j) s[j] = fid[j], s[kFilled + j] = fid[kAcquired + j];
  s[0] *= 0.5, s[kFilled] *= 0.5;
  EXPECT_EQ(SArrFT(kFilled, s.data(), 0), 0u);
  s.resize(kFilled);  // the absorption (real) part
  return s;
}

struct Line {
  u64 peak;
  f64 height;
  f64 fwhmHz;
};

// Full width at half height, the crossings found by linear interpolation between points.
Line MeasureLine(const Block& re, f64 hzPerPoint) {
  u64 peak = 0;
  for (u64 k = 1; k < re.size(); ++k) {
    if (re[k] > re[peak]) peak = k;
  }
  const f64 half = re[peak] / 2;
  u64 l = peak, r = peak;
  while (l > 0 && re[l] > half) --l;
  while (r + 1 < re.size() && re[r] > half) ++r;
  const f64 left = l + (half - re[l]) / (re[l + 1] - re[l]);
  const f64 right = (r - 1) + (re[r - 1] - half) / (re[r - 1] - re[r]);
  return {peak, re[peak], (right - left) * hzPerPoint};
}

constexpr f64 kHzPerPoint = 1000.0 / 16384;

TEST(LineBroadening, ExponentialGivesLorentzianOfWidthLB) {
  for (f64 lb : {2.0, 5.0, 20.0}) {
    const Block re = BroadenedSpectrum(APOD_EXPONENTIAL, lb);
    const Line line = MeasureLine(re, kHzPerPoint);
    EXPECT_EQ(line.peak, 8192u - 2048u) << lb;  // 125 Hz from the centre, on the negative side
    EXPECT_NEAR(line.fwhmHz, lb, 0.01 * lb) << lb;
    // Lorentzian: one full width away from the centre, 1/(1 + 2^2) of the height.
    const u64 offset = static_cast<u64>(std::lround(lb / kHzPerPoint));
    EXPECT_NEAR(re[line.peak + offset] / line.height, 0.2, 0.01 * 0.2) << lb;
    EXPECT_NEAR(re[line.peak - offset] / line.height, 0.2, 0.01 * 0.2) << lb;
  }
}

TEST(LineBroadening, GaussianGivesGaussianOfWidthLB) {
  for (f64 lb : {3.0, 5.0, 20.0}) {
    const Block re = BroadenedSpectrum(APOD_GAUSS, lb);
    const Line line = MeasureLine(re, kHzPerPoint);
    EXPECT_EQ(line.peak, 8192u - 2048u) << lb;
    EXPECT_NEAR(line.fwhmHz, lb, 0.01 * lb) << lb;
    // Gaussian: one full width away from the centre, 2^-4 of the height.
    const u64 offset = static_cast<u64>(std::lround(lb / kHzPerPoint));
    const f64 exact = std::exp(-4 * std::log(2.0) * std::pow(offset * kHzPerPoint / lb, 2));
    EXPECT_NEAR(re[line.peak + offset] / line.height, exact, 0.01 * exact) << lb;
    EXPECT_NEAR(re[line.peak - offset] / line.height, exact, 0.01 * exact) << lb;
  }
}

// Spectra windowed one after the other with a kept window: each gets exactly what
// SArrTdApodize gives it alone, and the same status, while the type, the length, the time range
// or a parameter changes between calls, for cut-off windows, a NaN parameter, a refused
// parameter and an unknown type too.
TEST(ApodizationWindows, EachSpectrumAsSArrTdApodizeMakesIt) {
  struct Call {
    u32 type;
    u64 n;
    f64 tStart, tEnd, p0, p1;
  };
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  const Call calls[] = {
      {APOD_STANNING, 300, 0.0, 0.3, 4.0, 0.05},  {APOD_STANNING, 300, 0.0, 0.3, 4.0, 0.05},
      {APOD_STANNING, 300, 0.0, 0.3, 4.0, 0.06},  {APOD_STANNING, 301, 0.0, 0.3, 4.0, 0.06},
      {APOD_GAUSS, 301, 0.0, 0.3, 2.0, 0.0},      {APOD_GAUSS, 301, 0.001, 0.3, 2.0, 0.0},
      {APOD_GAUSS, 301, 0.001, 0.3, 2.0, nan},    {APOD_GAUSS, 301, 0.001, 0.3, 2.0, nan},
      {APOD_COS2_TMAX, 301, 0.0, 0.3, 0.1, 0.0},  {APOD_MAXWELL_BOLTZMANN, 301, 0.0, 0.3, 0.1, 0.0},
      {APOD_EXPONENTIAL, 1, 0.0, 0.3, 2.0, 0.0},  {APOD_EXPONENTIAL, 301, 0.0, 0.3, 2.0, 0.0},
      {APOD_SMOOTHSTEP, 301, 0.0, 0.3, 0.0, 2.0}, {99, 301, 0.0, 0.3, 2.0, 0.0},
      {APOD_EXPONENTIAL, 301, 0.0, 0.3, 2.0, 0.0},
  };
  ApodizationWindows windows;
  u64 index = 0;
  for (const Call& c : calls) {
    SCOPED_TRACE(testing::Message() << "call " << index++ << " type " << c.type << " n " << c.n);
    Block kept(2 * c.n), alone(2 * c.n);
    for (u64 i = 0; i < 2 * c.n; ++i) kept[i] = alone[i] = std::sin(0.37 * static_cast<f64>(i)) + 0.5;
    const f64 params[2] = {c.p0, c.p1};
    const ErrorCode expected = SArrTdApodize(c.type, c.n, alone.data(), c.tStart, c.tEnd, params);
    EXPECT_EQ(windows.Apply(c.type, c.n, kept.data(), c.tStart, c.tEnd, params), expected);
    EXPECT_EQ(std::memcmp(kept.data(), alone.data(), kept.size() * sizeof(f64)), 0);
  }
  EXPECT_EQ(windows.Apply(APOD_GAUSS, 4, nullptr, 0.0, 1.0, nullptr), VO_ERR_MISSING_INPUT);
}

TEST(ApodizationWindowName, Names) {
  EXPECT_STREQ(ApodizationWindowName(1), "Exponential");
  EXPECT_STREQ(ApodizationWindowName(5), "Gauss-Lorentz");
  EXPECT_STREQ(ApodizationWindowName(8), "Smoothstep");
  EXPECT_EQ(ApodizationWindowName(0), nullptr);
  EXPECT_EQ(ApodizationWindowName(9), nullptr);
}

}  // namespace
