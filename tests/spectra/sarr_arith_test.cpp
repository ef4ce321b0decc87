// Spectral arithmetic: point-wise operations, measures, normalisation and the operation codes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "runtime/memory.h"
#include "spectra/sarr.h"
#include "spectra/sarr_arith.h"
#include "runtime/integer_rounding.h"
#include "scalar/random.h"
#include "runtime/special_reals.h"
#include "spectra/fid_correction.h"

namespace {

using Block = std::vector<f64>;

// Three points: 3 + 4i, -1 + 0i, 0 - 2i.
const Block kInput = {3, -1, 0, 4, 0, -2};

// One row of the point-wise table: a name for failure messages, a closure that runs one routine on
// three points from an input pointer into an output pointer, and the six values expected back in
// split order, three real parts then three imaginary parts.
struct PointwiseCase {
  const char* name;
  std::function<ErrorCode(const f64*, f64*)> run;
  Block expected;
};

const f64 kPi = 3.141592653589793;

// Each expected row is worked from kInput. "mul by complex i" turns 3 + 4i into -4 + 3i and 0 - 2i
// into 2 + 0i. "mul by real" scales the real half by 2 and the imaginary half by -1. "times
// itself" gives (3 + 4i)^2 = -7 + 24i. The phase of -1 + 0i is pi and that of 0 - 2i is -pi/2, as
// atan2 gives them.
const PointwiseCase kPointwise[] = {
    {"add const", [](const f64* i, f64* o) { return SArrAddConst(3, i, o, 1, -1); }, {4, 0, 1, 3, -1, -3}},
    {"mul by real", [](const f64* i, f64* o) { return SArrMulByReal(3, i, o, 2, -1); }, {6, -2, 0, -4, 0, 2}},
    {"mul by complex i", [](const f64* i, f64* o) { return SArrMulByComplex(3, i, o, 0, 1); }, {-4, 0, 2, 3, -1, 0}},
    {"invert sign", [](const f64* i, f64* o) { return SArrInvertSign(3, i, o); }, {-3, 1, 0, -4, 0, 2}},
    {"swap", [](const f64* i, f64* o) { return SArrSwapRealAndImaginary(3, i, o); }, {4, 0, -2, 3, -1, 0}},
    {"magnitude", [](const f64* i, f64* o) { return SArrReplaceRealByMagnitude(3, i, o); }, {5, 1, 2, 4, 0, -2}},
    {"power", [](const f64* i, f64* o) { return SArrReplaceRealByPower(3, i, o); }, {25, 1, 4, 4, 0, -2}},
    {"magnitude and phase", [](const f64* i, f64* o) { return SArrConvertToMagnitudeAndPhase(3, i, o); },
     {5, 1, 2, std::atan2(4.0, 3.0), kPi, -kPi / 2}},
    {"power and phase", [](const f64* i, f64* o) { return SArrConvertToPowerAndPhase(3, i, o); },
     {25, 1, 4, std::atan2(4.0, 3.0), kPi, -kPi / 2}},
    {"times itself", [](const f64* i, f64* o) { return SArrMulBySArr(3, i, o); }, {-7, 1, -4, 24, 0, 0}},
};

// Out of place, then in place (output = input), give the same.
TEST(SArrPointwise, OutOfPlaceAndInPlace) {
  for (const PointwiseCase& c : kPointwise) {
    // Prefilling with 99 exposes any value the routine leaves unwritten. The product case reads
    // the output as its second operand, so there the output must start as a copy of the input for
    // the square to come out.
    Block out = (std::string(c.name) == "times itself") ? kInput : Block(6, 99.0);
    ASSERT_EQ(c.run(kInput.data(), out.data()), 0u) << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-15) << c.name << " " << i;
    Block same = kInput;
    // Passing the same buffer as input and output checks that each routine reads a point before it
    // overwrites it.
    ASSERT_EQ(c.run(same.data(), same.data()), 0u) << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(same[i], c.expected[i], 1e-15) << c.name << " in place " << i;
    // A null pointer on either side is refused with its own status code.
    EXPECT_EQ(c.run(nullptr, out.data()), VO_ERR_MISSING_INPUT) << c.name;
    EXPECT_EQ(c.run(kInput.data(), nullptr), VO_ERR_MISSING_OUTPUT) << c.name;
  }
}

// The in-place forms are chained on one buffer, so each expected block is the running result.
// Adding 1 + 1i, scaling the halves by 2 and 1, multiplying by 1 + 0i and negating turn 3 + 4i
// into -8 - 5i. Its power 64 + 25 = 89 then replaces the real part, while the imaginary half stays
// -5, -1, 1.
TEST(SArrPointwise, InPlaceTwins) {
  Block s = kInput;
  EXPECT_EQ(SArrIpAddConst(3, s.data(), 1, 1), 0u);
  EXPECT_EQ(SArrIpMulByReal(3, s.data(), 2, 1), 0u);
  EXPECT_EQ(SArrIpMulByComplex(3, s.data(), 1, 0), 0u);
  EXPECT_EQ(SArrIpInvertSign(3, s.data()), 0u);
  EXPECT_EQ(s, (Block{-8, 0, -2, -5, -1, 1}));
  EXPECT_EQ(SArrIpReplaceRealByPower(3, s.data()), 0u);
  EXPECT_EQ(s, (Block{89, 1, 5, -5, -1, 1}));
  EXPECT_EQ(SArrIpReplaceRealByMagnitude(3, s.data()), 0u);
  // The magnitude step reads the real part just set, so the first point becomes the length of 89 -
  // 5i.
  EXPECT_NEAR(s[0], std::hypot(89.0, -5.0), 1e-13);

  Block i = {0, 1};  // the point 0 + 1i squared is -1
  EXPECT_EQ(SArrIpMulBySArr(1, i.data()), 0u);
  EXPECT_EQ(i, (Block{-1, 0}));
}

TEST(SArrPointwise, MagnitudeOfHugePartsStaysFinite) {
  // Squaring 3e300 goes past the double range, so a plain square root of the sum of squares would
  // give infinity. The routine must avoid that to return 5e300.
  Block s = {3e300, 4e300};
  EXPECT_EQ(SArrIpReplaceRealByMagnitude(1, s.data()), 0u);
  EXPECT_NEAR(s[0], 5e300, 1e286);
}

TEST(SArrMeasures, MaximaAndMeans) {
  // Starting at 7 shows that the calls overwrite the index, also when they fail.
  u64 index = 7;
  const Block tie = {3, 4, 4, 3};  // 3 + 4i and 4 + 3i: equal power, the first wins
  EXPECT_EQ(SArrMaxPower(2, tie.data(), &index), 25.0);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(SArrMaxMagnitude(2, tie.data(), &index), 5.0);

  // No points, a null input and all-NaN powers each return NaN with the index set to VO_ALL.
  EXPECT_TRUE(std::isnan(SArrMaxPower(0, tie.data(), &index)));
  EXPECT_EQ(index, VO_ALL);
  EXPECT_TRUE(std::isnan(SArrMaxMagnitude(2, nullptr, &index)));
  EXPECT_EQ(index, VO_ALL);
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  const Block nans = {nan, nan, 0, 0};
  EXPECT_TRUE(std::isnan(SArrMaxPower(2, nans.data(), &index)));
  EXPECT_EQ(index, VO_ALL);
  // A single NaN point is passed over, so the point 1 + 1i wins with power 2 at index 1.
  const Block oneNan = {nan, 1, 0, 1};
  EXPECT_EQ(SArrMaxPower(2, oneNan.data(), &index), 2.0);
  EXPECT_EQ(index, 1u);

  // Lengths past the vector lanes, with the maximum (tied, after NaNs, infinite) in every
  // position modulo the lanes: the first point of largest power, as a plain scan finds it.
  for (u64 n : {9u, 16u, 17u, 37u}) {
    for (u64 peak = 0; peak < n; ++peak) {
      for (int variant = 0; variant < 3; ++variant) {
        Block s(2 * n);
        // Background powers are at most (0.25 * 4)^2 + (0.5 * 2)^2 = 2, far below the peak's
        // 100^2, so only the planted values compete.
        for (u64 i = 0; i < n; ++i) s[i] = 0.25 * static_cast<f64>(i % 5), s[n + i] = -0.5 * static_cast<f64>(i % 3);
        // NaN real parts are planted at every third point before the peak, so the routine must
        // skip NaN powers without losing the position of the real maximum.
        for (u64 i = 0; i < peak; i += 3) s[i] = nan;
        // Variant 2 uses an infinite peak, whose infinite power must still be found and returned.
        const f64 top = variant == 2 ? std::numeric_limits<f64>::infinity() : 100.0;
        s[peak] = top;
        // Variant 1 plants a second peak two points later with the same imaginary part, so the two
        // powers tie exactly and the earlier index must be reported.
        if (variant == 1 && peak + 2 < n) s[peak + 2] = top, s[n + peak + 2] = s[n + peak];
        u64 expected = VO_ALL;
        f64 largest = -1;
        // The reference scan uses a strict comparison, so a NaN power never replaces the running
        // maximum and a tie keeps the first index. largest starts at -1 because any valid power is
        // at least 0.
        for (u64 i = 0; i < n; ++i) {
          const f64 p = s[i] * s[i] + s[n + i] * s[n + i];
          if (p > largest) largest = p, expected = i;
        }
        EXPECT_EQ(SArrMaxPower(n, s.data(), &index), largest) << n << " " << peak << " " << variant;
        EXPECT_EQ(index, expected) << n << " " << peak << " " << variant;
      }
    }
  }

  const Block rms = {3, 0, 4, 0};  // 3 + 4i and 0: sqrt(12.5), not 2.5
  // The mean magnitude is the square root of the mean power: the powers 25 and 0 average 12.5.
  EXPECT_DOUBLE_EQ(SArrMeanMagnitude(2, rms.data()), std::sqrt(12.5));
  EXPECT_EQ(SArrMeanPower(2, rms.data()), 12.5);
  // An empty array or a null input gives NaN rather than a status code.
  EXPECT_TRUE(std::isnan(SArrMeanPower(0, rms.data())));
  EXPECT_TRUE(std::isnan(SArrMeanMagnitude(2, nullptr)));
}

TEST(SArrNormalizeMagnitude, TargetsAndFailures) {
  const Block in = {0, 4, 0, 0};  // largest magnitude 4
  Block out(4, 9.0);
  f64 target = 2;
  // Every part is scaled by target over the largest magnitude, here 2 / 4 = 0.5. The largest
  // magnitude is then handed back through the same pointer, so target reads 4 afterwards.
  EXPECT_EQ(SArrNormalizeMagnitude(2, in.data(), out.data(), &target), 0u);
  EXPECT_EQ(out, (Block{0, 2, 0, 0}));
  EXPECT_EQ(target, 4.0);

  // A target of zero is accepted and zeroes the whole output.
  target = 0;
  EXPECT_EQ(SArrNormalizeMagnitude(2, in.data(), out.data(), &target), 0u);
  EXPECT_EQ(out, Block(4, 0.0));

  const Block zeros(4, 0.0);
  target = 1;
  // With every magnitude zero there is nothing to scale against. The call fails with
  // VO_ERR_OVERFLOW and still reports the largest magnitude, 0, through target.
  EXPECT_EQ(SArrNormalizeMagnitude(2, zeros.data(), out.data(), &target), VO_ERR_OVERFLOW);
  EXPECT_EQ(target, 0.0);

  EXPECT_EQ(SArrNormalizeMagnitude(2, nullptr, out.data(), &target), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrNormalizeMagnitude(2, in.data(), nullptr, &target), VO_ERR_MISSING_OUTPUT);
}

// ---- Operation codes ----

struct EvalCase {
  // The operation code given to the dispatcher; p0 and p1 are its two parameters, whose meaning
  // depends on the code.
  u32 code;
  f64 p0, p1;
  ErrorCode status;
  Block expected;  // empty: not compared
};

// Rows worked from kInput. Code 2 fills the real half with p0 and the imaginary half with p1, and
// code 4 scales the halves by p0 and p1. Codes 5 and 7 take the absolute value and the square of
// each part separately. Code 16 reverses the order of the points in both halves. Code 31
// multiplies by p0 + p1 i, turning 3 + 4i into -8 + 6i.
const EvalCase kEvalCases[] = {
    {1, 0, 0, 0, {3, -1, 0, 4, 0, -2}},
    {2, 7, 8, 0, {7, 7, 7, 8, 8, 8}},
    {3, 1, -1, 0, {4, 0, 1, 3, -1, -3}},
    {4, 2, 3, 0, {6, -2, 0, 12, 0, -6}},
    {5, 0, 0, 0, {3, 1, 0, 4, 0, 2}},
    {6, 0, 0, 0, {-3, 1, 0, -4, 0, 2}},
    {7, 0, 0, 0, {9, 1, 0, 16, 0, 4}},
    {16, 0, 0, 0, {0, -1, 3, -2, 0, 4}},
    {25, 0, 0, 0, {5, 1, 2, 4, 0, -2}},
    {27, 10, 0, 0, {6, -2, 0, 8, 0, -4}},
    {28, 0, 0, 0, {25, 1, 4, 4, 0, -2}},
    {30, 0, 0, 0, {4, 0, -2, 3, -1, 0}},
    {31, 0, 2, 0, {-8, 0, 4, 6, -2, 0}},
    {37, 0, 0, 0, {0, 0, 0, 3, -1, 0}},  // the other half of out is left alone
    {38, 0, 0, 0, {4, 0, -2, 0, 0, 0}},
    {0, 0, 0, VO_ERR_UNKNOWN_COMMAND, {}},
    {33, 0, 0, VO_ERR_UNKNOWN_COMMAND, {}},
    {42, 0, 0, VO_ERR_UNKNOWN_COMMAND, {}},
    {34, 0, 0, VO_ERR_ILLEGAL_ARGUMENT, {}},  // three points cannot be transformed
};

TEST(SArrEval, CodesTable) {
  for (const EvalCase& c : kEvalCases) {
    // The output is zeroed for each case, which is what codes 37 and 38 leave in the half they do
    // not write.
    Block out(6, 0.0);
    EXPECT_EQ(SArrEval(3, kInput.data(), out.data(), c.code, c.p0, c.p1), c.status) << "code " << c.code;
    // Failing codes carry no expected block, so only their status is checked.
    if (!c.expected.empty()) {
      EXPECT_EQ(out, c.expected) << "code " << c.code;
    }
  }
}

TEST(SArrEval, FourierAndProductCodes) {
  const Block in = {1, 2, 3, 4, 0, -1, 0.5, 2};
  // Code 34 must match SArrFT run in place, with any non-zero p0 selecting direction 1 and zero
  // selecting 0.
  for (f64 p0 : {0.0, 1.0}) {
    Block byCode(8), direct = in;
    ASSERT_EQ(SArrEval(4, in.data(), byCode.data(), 34, p0, 0), 0u);
    ASSERT_EQ(SArrFT(4, direct.data(), p0 != 0 ? 1 : 0), 0u);
    EXPECT_EQ(byCode, direct) << "p0=" << p0;
  }
  // Code 36 multiplies the output by the input point by point, reading out as an operand. (1 +
  // 0i)(0 + 1i) gives 0 + 1i, and the other points, multiplied by 1, come through unchanged.
  Block out = {0, 1, 1, 1, 1, 0, 0, 0};  // out := in * out
  ASSERT_EQ(SArrEval(4, in.data(), out.data(), 36, 0, 0), 0u);
  EXPECT_EQ(out, (Block{0, 2, 3, 4, 1, -1, 0.5, 2}));

  Block spectrum = {1, 0, 0, 0, 0, 0, 0, 0};
  Block viaCode(8), direct = spectrum;
  // Code 32 must give the same as SArrRealToComplexSpectrum applied in place.
  ASSERT_EQ(SArrEval(4, spectrum.data(), viaCode.data(), 32, 0, 0), 0u);
  ASSERT_EQ(SArrRealToComplexSpectrum(4, direct.data()), 0u);
  EXPECT_EQ(viaCode, direct);
}

TEST(SArrEval, FidCorrectionAndNoiseCodes) {
  const Block fid = {8, 1, 2, 3, 4, 5, 6, 7, 0, 1, 0, 1, 0, 1, 0, 1};
  // The delays cover a fraction, an exact half, a negative value and NaN. Both the status and the
  // output must agree with the direct call given the delay that uRealRoundToDword derives from p0.
  for (f64 p0 : {0.0, 2.4, 2.5, -3.0, vo::kNaN}) {
    Block byCode(16), direct(16);
    u32 flags = 0;
    // The rounding flags are not checked; only the rounded delay is passed on.
    const u64 delay = uRealRoundToDword(p0, &flags);
    EXPECT_EQ(SArrEval(8, fid.data(), byCode.data(), 35, p0, 0), SArrCorrectBrukerFid(8, fid.data(), direct.data(), delay))
        << p0;
    EXPECT_EQ(byCode, direct) << p0;
  }
  // Noise of deviation p0 on the real half and p1 on the imaginary half, one draw per point.
  Block noisy(16), want = fid;
  // Seeding with the same value before both paths makes them draw the same normal sequence.
  vo::SeedUniformGenerator(99);
  // Real parts take their draws first, in point order, then the imaginary half, following the
  // split layout; exact equality needs SArrEval to draw in that order.
  for (int i = 0; i < 8; ++i) want[i] += pRgNormal(0.0, 0.5);
  for (int i = 8; i < 16; ++i) want[i] += pRgNormal(0.0, 0.0);
  vo::SeedUniformGenerator(99);
  ASSERT_EQ(SArrEval(8, fid.data(), noisy.data(), 41, 0.5, 0.0), 0u);
  EXPECT_EQ(noisy, want);
}

TEST(SArrEval, AllocatingAndMatrixForms) {
  u32 status = 99;
  // Six points cannot go through code 34, so the allocating form returns null and reports
  // VO_ERR_ILLEGAL_ARGUMENT through the status pointer.
  EXPECT_EQ(NewSArrEval(&status, 6, std::vector<f64>(12, 1.0).data(), 34, 0, 0), nullptr);
  EXPECT_EQ(status, VO_ERR_ILLEGAL_ARGUMENT);
  // Code 6 negates every part into a new three-point array, which the caller frees with Kill.
  f64* s = NewSArrEval(&status, 3, kInput.data(), 6, 0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Block(s, s + 6), (Block{-3, 1, 0, -4, 0, 2}));
  Kill(s);

  // Two rows of two points each: the per-half add runs on every row.
  const Block rows = {1, 2, 3, 4, 5, 6, 7, 8};
  Block out(8);
  // Each row is its own two-point array, real parts then imaginary parts. Code 3 therefore adds 10
  // to the first two values of each row and 100 to the last two.
  EXPECT_EQ(SMatEvalC(2, 2, rows.data(), out.data(), 3, 10, 100), 0u);
  EXPECT_EQ(out, (Block{11, 12, 103, 104, 15, 16, 107, 108}));
  f64* m = nullptr;
  // The allocating matrix form returns its status and hands the new array back through m.
  EXPECT_EQ(NewSMatEvalC(2, 2, rows.data(), &m, 3, 10, 100), 0u);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Block(m, m + 8), out);
  Kill(m);
  // On failure m is left null, so nothing needs freeing.
  EXPECT_EQ(NewSMatEvalC(2, 2, rows.data(), &m, 42, 0, 0), VO_ERR_UNKNOWN_COMMAND);
  EXPECT_EQ(m, nullptr);
  // A null destination pointer is reported as a missing output.
  EXPECT_EQ(NewSMatEvalC(2, 2, rows.data(), nullptr, 1, 0, 0), VO_ERR_MISSING_OUTPUT);
}

struct CFArrCase {
  u32 code;
  f64 p0, p1;
  // Single-precision parts, interleaved as real then imaginary for each point.
  std::vector<f32> expected;
};

// One point 3 + 4i.
const CFArrCase kCFArrCases[] = {
    {1, 0, 0, {3, 4}},   {2, 0.5, -1, {0.5f, -1}}, {3, 1, 2, {4, 6}},         {4, 2, 0.5, {6, 2}},
    {5, 0, 0, {3, 4}},   {25, 0, 0, {5, 4}},       {28, 0, 0, {25, 4}},       {30, 0, 0, {4, 3}},
    {31, 0, 1, {-4, 3}}, {37, 0, 0, {3, 3}},       {38, 0, 0, {4, 4}},        {99, 0, 0, {3, 4}},
    {26, 0, 0, {5, static_cast<f32>(std::atan2(4.0, 3.0))}},
};

TEST(CFArrEval, CodesTable) {
  const f32 in[2] = {3, 4};
  for (const CFArrCase& c : kCFArrCases) {
    f32 out[2] = {-9, -9};
    // Every code in this table returns 0, including 99, which leaves the output a copy of the
    // input instead of reporting an unknown command as SArrEval does.
    EXPECT_EQ(CFArrEval(1, in, out, c.code, c.p0, c.p1), 0u) << "code " << c.code;
    EXPECT_EQ(std::vector<f32>(out, out + 2), c.expected) << "code " << c.code;
  }
  f32 out[2];
  // Null input or output are still refused with their own codes.
  EXPECT_EQ(CFArrEval(1, nullptr, out, 1, 0, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(CFArrEval(1, in, nullptr, 1, 0, 0), VO_ERR_MISSING_OUTPUT);
}

TEST(CFArrEval, AddedNoiseDrawsPerPoint) {
  const f32 in[4] = {1, 2, 3, 4};
  f32 out[4];
  vo::SeedUniformGenerator(5);
  f32 want[4];
  for (int i = 0; i < 2; ++i) {
    // Draws alternate real then imaginary for each point, following the interleaved layout, with
    // deviation p0 on real parts and p1 on imaginary parts; exact equality needs CFArrEval to draw
    // in the same order.
    want[2 * i] = static_cast<f32>(in[2 * i] + pRgNormal(0.0, 0.25));
    want[2 * i + 1] = static_cast<f32>(in[2 * i + 1] + pRgNormal(0.0, 0.5));
  }
  vo::SeedUniformGenerator(5);
  ASSERT_EQ(CFArrEval(2, in, out, 41, 0.25, 0.5), 0u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

TEST(CFArrEval, AllocatingConversions) {
  const f32 cf[4] = {1, 2, 3, 4};  // 1 + 2i, 3 + 4i
  u32 status = 99;
  // The conversion splits the interleaved points into real and imaginary halves and applies the
  // code on the way. Code 6 negates, so 1 + 2i and 3 + 4i become reals -1, -3 and imaginaries -2,
  // -4.
  f64* s = NewSArrFromCFArrEval(&status, 2, cf, 6, 0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Block(s, s + 4), (Block{-1, -3, -2, -4}));
  // Going back, code 30 swaps the parts before interleaving, so -1 - 2i becomes -2 - 1i.
  f32* back = NewCFArrFromSArrEval(&status, 2, s, 30, 0, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<f32>(back, back + 4), (std::vector<f32>{-2, -1, -4, -3}));
  Kill(s);
  Kill(back);

  // Three points cannot go through code 34, so null comes back with VO_ERR_ILLEGAL_ARGUMENT.
  EXPECT_EQ(NewSArrFromCFArrEval(&status, 3, std::vector<f32>(6, 1.0f).data(), 34, 0, 0), nullptr);
  EXPECT_EQ(status, VO_ERR_ILLEGAL_ARGUMENT);
  status = 99;
  // An empty array or a null input returns null with status 0, not a missing-input code.
  EXPECT_EQ(NewSArrFromCFArrEval(&status, 0, cf, 1, 0, 0), nullptr);
  EXPECT_EQ(status, 0u);
  status = 99;
  EXPECT_EQ(NewCFArrFromSArrEval(&status, 2, nullptr, 1, 0, 0), nullptr);
  EXPECT_EQ(status, 0u);
}

}  // namespace
