// Spectral arrays: constructors, copies, conversions, the half exchange and the real-to-complex
// conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/memory.h"
#include "spectra/sarr.h"

namespace {

// Stored in status before a call, so the test can tell whether the call wrote the status at all.
constexpr u32 kUntouched = 0xDEADBEEF;

TEST(SArrNew, SizesAndStatus) {
  u32 status = kUntouched;
  // Zero points is not an error: the result is null with status 0. A size too large to allocate
  // gives null with VO_ERR_ALLOC.
  EXPECT_EQ(SArrNew(&status, 0), nullptr);
  EXPECT_EQ(status, 0u);
  status = kUntouched;
  EXPECT_EQ(SArrNew(&status, u64{1} << 62), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  status = kUntouched;
  EXPECT_EQ(CFArrNew(&status, u64{1} << 62), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);

  // SArrNew0 zeroes all 2n values, both halves.
  f64* s = SArrNew0(&status, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(status, 0u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i], 0.0);
  // SArrKill takes the address of the pointer and sets it to null after freeing.
  SArrKill(reinterpret_cast<void**>(&s));
  EXPECT_EQ(s, nullptr);
}

TEST(SArrNew, CopyAndFromTwoRArrs) {
  const f64 src[4] = {1, 2, 3, 4};
  u32 status = kUntouched;
  // The copy duplicates both halves, 2n values.
  f64* c = SArrNewCopy(&status, 2, src);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::vector<f64>(c, c + 4), std::vector<f64>(src, src + 4));
  Kill(c);

  const f64 re[2] = {5, 6}, im[2] = {7, 8};
  // The first array becomes the real half and the second the imaginary half.
  f64* t = SArrNewFromTwoRArrs(&status, 2, re, im);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(std::vector<f64>(t, t + 4), (std::vector<f64>{5, 6, 7, 8}));
  Kill(t);

  // A missing half: nothing is left allocated and the copy's status is reported.
  EXPECT_EQ(SArrNewFromTwoRArrs(&status, 2, re, nullptr), nullptr);
  EXPECT_EQ(status, VO_ERR_MISSING_INPUT);
}

TEST(SArrNew, FromFloats) {
  const f32 floats[3] = {1.5f, -2.0f, 0.25f};
  u32 status = kUntouched;
  // Unlike SArrNew, a zero count or a null input returns null without writing the status.
  EXPECT_EQ(NewSArrFromFArr(&status, 0, floats), nullptr);
  EXPECT_EQ(status, kUntouched);  // n = 0 and a missing input leave the status word alone
  EXPECT_EQ(NewSArrFromFArr(&status, 3, nullptr), nullptr);
  EXPECT_EQ(status, kUntouched);
  f64* s = NewSArrFromFArr(&status, 3, floats);
  ASSERT_NE(s, nullptr);
  // The floats become the real parts, widened to double, and the imaginary half is zeroed.
  EXPECT_EQ(std::vector<f64>(s, s + 6), (std::vector<f64>{1.5, -2.0, 0.25, 0, 0, 0}));
  Kill(s);
}

TEST(CFArr, ConversionsBothWays) {
  const f64 s[6] = {1.0, 1.0 / 3.0, 1e300, 2.0, -1e300, -0.5};
  u32 status = kUntouched;
  // Conversion interleaves the split halves per point and narrows to float. Point 1 is 1/3 - 1e300
  // i, and 1e300 lies outside float range, so such parts become infinities of matching sign: -inf
  // there and +inf for the real part of point 2.
  f32* cf = NewCFArrFromSArr(&status, 3, s);
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(status, 0u);
  const f32 inf = std::numeric_limits<f32>::infinity();
  const std::vector<f32> expected = {1.0f, 2.0f, 1.0f / 3.0f, -inf, inf, -0.5f};
  EXPECT_EQ(std::vector<f32>(cf, cf + 6), expected);

  // Converting back splits again, so back[3] is the imaginary part of point 0 and back[4] the -inf
  // imaginary part of point 1.
  f64* back = NewSArrFromCFArr(&status, 3, cf);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[0], 1.0);
  EXPECT_EQ(back[1], static_cast<f64>(1.0f / 3.0f));
  EXPECT_EQ(back[3], 2.0);
  EXPECT_EQ(back[4], -static_cast<f64>(inf));

  f64 r[3];
  // CFArrCopyToRArr keeps only the real part of each point, so r[2] is the infinite real part of
  // point 2.
  EXPECT_EQ(CFArrCopyToRArr(3, cf, r), 0u);
  EXPECT_EQ(r[2], static_cast<f64>(inf));
  Kill(back);
  CFArrKill(reinterpret_cast<void**>(&cf));

  status = kUntouched;
  // Here both a zero count and a null input write status 0, unlike NewSArrFromFArr.
  EXPECT_EQ(NewCFArrFromSArr(&status, 0, s), nullptr);
  EXPECT_EQ(status, 0u);
  status = kUntouched;
  EXPECT_EQ(NewSArrFromCFArr(&status, 2, nullptr), nullptr);
  EXPECT_EQ(status, 0u);
}

// Statuses of the copy and fill routines, one table.
struct StatusCase {
  const char* name;
  // The call receives the two shared buffers and may ignore either.
  ErrorCode (*run)(f64* a, f64* b);
  ErrorCode expected;
};

// Two zeroed buffers of eight doubles each, enough for four points, shared by all cases.
f64 gA[8], gB[8];

// The table pins down rules that differ between routines. SArrCopy accepts n = 0 even with null
// pointers, while SArrSkipFill and SArrToCFArrCopy refuse n = 0 as a missing input. SArrSkipFill
// also reports a null array as a missing input and a zero stride as illegal.
const StatusCase kStatusCases[] = {
    {"copy missing out", [](f64* a, f64*) { return SArrCopy(4, a, nullptr); }, VO_ERR_MISSING_OUTPUT},
    {"copy missing in", [](f64*, f64* b) { return SArrCopy(4, nullptr, b); }, VO_ERR_MISSING_INPUT},
    {"copy n = 0", [](f64*, f64*) { return SArrCopy(0, nullptr, nullptr); }, 0},
    {"real into imag missing in", [](f64*, f64* b) { return SArrCopyRealIntoImag(4, nullptr, b); }, VO_ERR_MISSING_INPUT},
    {"real into imag missing out", [](f64* a, f64*) { return SArrCopyRealIntoImag(4, a, nullptr); }, VO_ERR_MISSING_OUTPUT},
    {"imag into real missing in", [](f64*, f64* b) { return SArrCopyImagIntoReal(4, nullptr, b); }, VO_ERR_MISSING_INPUT},
    {"imag into real missing out", [](f64* a, f64*) { return SArrCopyImagIntoReal(4, a, nullptr); }, VO_ERR_MISSING_OUTPUT},
    {"fill from two missing s", [](f64* a, f64* b) { return SArrFillFromTwoRArrs(4, nullptr, a, b); }, VO_ERR_MISSING_OUTPUT},
    {"fill from two missing re", [](f64* a, f64* b) { return SArrFillFromTwoRArrs(4, a, nullptr, b); }, VO_ERR_MISSING_INPUT},
    {"fill missing s", [](f64*, f64*) { return SArrFill(4, nullptr, 1.0); }, VO_ERR_MISSING_OUTPUT},
    {"skip fill n = 0", [](f64* a, f64*) { return SArrSkipFill(0, a, 0, 1, 1, 1); }, VO_ERR_MISSING_INPUT},
    {"skip fill missing s", [](f64*, f64*) { return SArrSkipFill(4, nullptr, 0, 1, 1, 1); }, VO_ERR_MISSING_INPUT},
    {"skip fill stride 0", [](f64* a, f64*) { return SArrSkipFill(4, a, 0, 0, 1, 1); }, VO_ERR_ILLEGAL_ARGUMENT},
    {"to CFArr n = 0", [](f64* a, f64*) { return SArrToCFArrCopy(0, a, reinterpret_cast<f32*>(gB)); }, VO_ERR_MISSING_INPUT},
    {"to CFArr missing cf", [](f64* a, f64*) { return SArrToCFArrCopy(4, a, nullptr); }, VO_ERR_MISSING_OUTPUT},
    {"from CFArr missing s", [](f64* a, f64*) { return CFArrToSArrCopy(4, reinterpret_cast<f32*>(a), nullptr); }, VO_ERR_MISSING_OUTPUT},
    {"CFArr to RArr missing r", [](f64* a, f64*) { return CFArrCopyToRArr(4, reinterpret_cast<f32*>(a), nullptr); }, VO_ERR_MISSING_OUTPUT},
    {"swap halfs missing s", [](f64*, f64*) { return SArrSwapHalfs(4, nullptr); }, VO_ERR_MISSING_INPUT},
    {"real to complex FID missing s", [](f64*, f64*) { return SArrRealToComplexFID(4, nullptr); }, VO_ERR_MISSING_INPUT},
    {"real to complex spectrum n = 3", [](f64* a, f64*) { return SArrRealToComplexSpectrum(3, a); }, VO_ERR_ILLEGAL_ARGUMENT},
};

TEST(SArrStatus, Table) {
  for (const StatusCase& c : kStatusCases) EXPECT_EQ(c.run(gA, gB), c.expected) << c.name;
}

TEST(SArrCopy, HalvesIntoEachOther) {
  f64 s[6] = {1, 2, 3, 4, 5, 6};
  // Copying the imaginary half over the real half works with one buffer as both source and
  // destination.
  EXPECT_EQ(SArrCopyImagIntoReal(3, s, s), 0u);  // in = out
  EXPECT_EQ(std::vector<f64>(s, s + 6), (std::vector<f64>{4, 5, 6, 4, 5, 6}));
  f64 t[6] = {1, 2, 3, 0, 0, 0};
  f64 u[6] = {9, 9, 9, 9, 9, 9};
  // Only the imaginary half of the output is written; its real half keeps the 9s.
  EXPECT_EQ(SArrCopyRealIntoImag(3, t, u), 0u);
  EXPECT_EQ(std::vector<f64>(u, u + 6), (std::vector<f64>{9, 9, 9, 1, 2, 3}));
}

TEST(SArrFill, FillsSkipFillsAndZeroes) {
  f64 s[8] = {};
  // Starting at index 1 with stride 2 writes 7 into points 1 and 3 of the real half, and -7 into
  // the same points of the imaginary half.
  EXPECT_EQ(SArrSkipFill(4, s, 1, 2, 7, -7), 0u);
  EXPECT_EQ(std::vector<f64>(s, s + 8), (std::vector<f64>{0, 7, 0, 7, 0, -7, 0, -7}));
  EXPECT_EQ(SArrFill(4, s, 2.5), 0u);
  EXPECT_EQ(std::vector<f64>(s, s + 8), std::vector<f64>(8, 2.5));
  EXPECT_EQ(SArrZero(4, s), 0u);
  EXPECT_EQ(std::vector<f64>(s, s + 8), std::vector<f64>(8, 0.0));
}

TEST(SArrSwapHalfs, EachHalfOnItsOwn) {
  f64 s[8] = {0, 1, 2, 3, 10, 11, 12, 13};
  // Each half is rotated by n/2 on its own, so 0, 1, 2, 3 becomes 2, 3, 0, 1, and the imaginary
  // half moves the same way.
  EXPECT_EQ(SArrSwapHalfs(4, s), 0u);
  EXPECT_EQ(std::vector<f64>(s, s + 8), (std::vector<f64>{2, 3, 0, 1, 12, 13, 10, 11}));
}

// A causal FID with a real first point (the Nyquist point real as well) is recovered whole from
// the real part of its spectrum, and the real part comes back unchanged.
TEST(SArrRealToComplex, RebuildsTheSpectrumFromItsRealPart) {
  // For each power of two from 2 to 4096, the signal fills only its first n/2 points plus the
  // Nyquist point, with a zero first imaginary part. The tolerance grows with the square root of n
  // to allow for rounding in the transforms.
  for (u64 n = 2; n <= 4096; n *= 2) {
    std::vector<f64> fid(2 * n, 0.0);
    for (u64 j = 0; j < n / 2; ++j) {
      fid[j] = std::exp(-3.0 * j / n) * std::cos(0.7 * j);
      fid[n + j] = j == 0 ? 0.0 : std::exp(-3.0 * j / n) * std::sin(0.7 * j);
    }
    fid[n / 2] = 0.125;  // the Nyquist point: its own mirror, kept by the fold
    std::vector<f64> spectrum = fid;
    ASSERT_EQ(SArrFT(n, spectrum.data(), 0), 0u);
    std::vector<f64> rebuilt = spectrum;
    std::fill(rebuilt.begin() + n, rebuilt.end(), 0.0);
    // The imaginary half is zeroed, so the routine must rebuild it from the real half alone.
    ASSERT_EQ(SArrRealToComplexSpectrum(n, rebuilt.data()), 0u);
    for (u64 i = 0; i < 2 * n; ++i) EXPECT_NEAR(rebuilt[i], spectrum[i], 1e-13 * std::sqrt(n)) << "n=" << n << " i=" << i;

    std::vector<f64> halfFid = spectrum;
    std::fill(halfFid.begin() + n, halfFid.end(), 0.0);
    // The same real spectrum given to SArrRealToComplexFID must return the original time-domain
    // signal.
    ASSERT_EQ(SArrRealToComplexFID(n, halfFid.data()), 0u);
    for (u64 i = 0; i < 2 * n; ++i) EXPECT_NEAR(halfFid[i], fid[i], 1e-13) << "n=" << n << " i=" << i;
  }
}

TEST(SArrRealToComplex, OnePointStaysInBounds) {
  f64 s[2] = {3.0, 0.0};
  // With one point both routines must leave the point unchanged and stay within the two values.
  EXPECT_EQ(SArrRealToComplexFID(1, s), 0u);
  EXPECT_EQ(s[0], 3.0);
  EXPECT_EQ(s[1], 0.0);
  EXPECT_EQ(SArrRealToComplexSpectrum(1, s), 0u);
  EXPECT_EQ(s[0], 3.0);
  EXPECT_EQ(s[1], 0.0);
}

}  // namespace
