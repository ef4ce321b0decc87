/*
 * Checks the two-argument means, the variadic sums, products and means, and the arithmetic and
 * geometric progression sums against exact or closely bounded values. Cases that expect NaN go
 * through CheckSameValues or SameValue, because NaN never compares equal under EXPECT_EQ. The
 * extreme-magnitude test relies on homogeneity: a mean of values near 1e300 or 1e-300 must come
 * out representable even where the squares or products of its inputs are not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scalar/means.h"
#include "scalar/progressions.h"
#include "runtime/special_reals.h"
#include "scalar/variadic.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kInf;
using scalar_test::kNaN;
using scalar_test::CheckSameValues;
using scalar_test::SameValue;
using scalar_test::WithinTolerance;

TEST(Means, DegenerateAndSignedCases) {
  // Signs decide the result. Mixed signs give NaN for the harmonic and geometric means. Two
  // negatives give H(-2, -6) = 2*12/(-8) = -3, and G(-4, -9) = sqrt(36) = 6. A zero argument gives
  // 0 where it is allowed.
  CheckSameValues({
      {"H(2, -2)", rMeanH(2, -2), kNaN},
      {"H(0, 5)", rMeanH(0, 5), 0.0},
      {"H(-2, -6)", rMeanH(-2, -6), -3.0},
      {"G(-4, -9)", rMeanG(-4, -9), 6.0},
      {"G(-4, 9)", rMeanG(-4, 9), kNaN},
      {"G(0, 9)", rMeanG(0, 9), 0.0},
      {"Hoelder(-3, 3, 2)", rMeanHoelder(-3, 3, 2), 3.0},
      {"HeroK(1, 8, 3)", rMeanHeroK(1, 8, 3), 3.75},
      {"HeroK(a, b, 0)", rMeanHeroK(2, 3, 0), kNaN},
      {"HeroK(a, b, 1)", rMeanHeroK(2, 3, 1), 2.5},
      {"AGM(0, 5)", rMeanAGM(0, 5), 0.0},
      {"AGM(-1, 5)", rMeanAGM(-1, 5), kNaN},
      {"MAGM(5, 0)", rMeanMAGM(5, 0), 0.0},
      {"MAGM(-1, 5)", rMeanMAGM(-1, 5), kNaN},
      {"H2(0, 3)", rMeanH2(0, 3), 0.0},
      {"Rms(0, 0)", rMeanRms(0, 0), 0.0},
      {"Lehmer(a, b, 0)", rMeanLehmer(2, 6, 0), rMeanH(2, 6)},
      {"LehmerI(a, b, 1)", rMeanLehmerI(2, 6, 1), 4.0},
      {"LehmerI(0, b, -2)", rMeanLehmerI(0, 6, -2), 0.0},
      {"HoelderI(0, b, -3)", rMeanHoelderI(0, 6, -3), 0.0},
  });
  // 4e-16 is about two units in the last place for a value near 1.46.
  EXPECT_NEAR(rMeanAGM(1, 2), 1.4567910310469068, 4e-16);
  for (f64 a : {0.5, 3.0, -2.0}) {
    for (f64 b : {1.5, 7.0, -4.0}) {
      // The loops include mixed-sign pairs, where G and H are NaN, so those two checks use
      // SameValue. Order 2 must equal the RMS exactly.
      EXPECT_EQ(rMeanHoelderI(a, b, 2), rMeanRms(a, b));
      EXPECT_TRUE(SameValue(rMeanHoelderI(a, b, 0), rMeanG(a, b)));
      EXPECT_TRUE(SameValue(rMeanHoelderI(a, b, -1), rMeanH(a, b)));
    }
  }
}

// The means are homogeneous, so scaled forms must neither overflow nor vanish where the mean
// itself is representable.
TEST(Means, ExtremeMagnitudesNeitherOverflowNorVanish) {
  const f64 big = 1e300, tiny = 1e-300;
  EXPECT_TRUE(WithinTolerance(rMeanA(big * 1.5, big * 1.1), 1.3e300, 4));
  // The product big * 4big = 4e600 would overflow, and tiny * 4tiny would underflow, so the
  // geometric mean must avoid forming the product directly.
  EXPECT_TRUE(WithinTolerance(rMeanG(big, big * 4), 2e300, 4));
  EXPECT_TRUE(WithinTolerance(rMeanG(tiny, tiny * 4), 2e-300, 4));
  EXPECT_TRUE(WithinTolerance(rMeanH(big, big), big, 4));
  EXPECT_TRUE(WithinTolerance(rMeanH(big, tiny), 2e-300, 4));
  // The squares of 1e300 overflow, so the RMS and H2 results must come from scaled inputs.
  EXPECT_TRUE(WithinTolerance(rMeanRms(big, big), big, 4));
  EXPECT_TRUE(WithinTolerance(rMeanH2(big, big), big, 4));
  // Homogeneity: AGM(c a, c b) = c AGM(a, b), here with c = 1e300.
  EXPECT_TRUE(WithinTolerance(rMeanAGM(big, big / 2), rMeanAGM(1, 0.5) * big, 8));
  EXPECT_TRUE(WithinTolerance(rMeanLehmerI(big, big, 5), big, 8));
  EXPECT_TRUE(WithinTolerance(rMeanHoelderI(tiny, tiny, -7), tiny, 8));
  // An order next to 0 gives the geometric mean, not 1.
  EXPECT_TRUE(WithinTolerance(rMeanHoelder(4, 9, 1e-300), 6, 8));
}

// Each variadic call takes the count of the values that follow. For example, MeanH(1, 2, 4) = 3/(1
// + 1/2 + 1/4) = 12/7, and SumLnAbs with a 0 gives NaN because ln 0 is not finite.
TEST(Variadic, SumsProductsAndMeans) {
  CheckSameValues({
      {"SumInv(2, 2)", rVaSumInv(2, 2.0, 2.0), 1.0},
      {"MeanH(1, 2, 4)", rVaMeanH(3, 1.0, 2.0, 4.0), 12.0 / 7.0},
      {"SumLnAbs with 0", rVaSumLnAbs(2, 1.0, 0.0), kNaN},
      {"SumInv with 0", rVaSumInv(3, 1.0, 0.0, 4.0), 0.0},
      {"MeanH with 0", rVaMeanH(2, 0.0, 4.0), 0.0},
      {"Sum", rVaSum(3, 1.0, 2.0, 4.5), 7.5},
      {"SumSquares", rVaSumSquares(2, 3.0, -4.0), 25.0},
      {"Product", rVaProduct(3, 2.0, -3.0, 0.5), -3.0},
      {"SumFunc", rVaSumFunc(2, [](f64 x) { return x * x; }, 3.0, 4.0), 25.0},
      {"ProductFunc", rVaProductFunc(2, [](f64 x) { return x + 1; }, 3.0, 4.0), 20.0},
      {"MeanA", rVaMeanA(4, 1.0, 2.0, 3.0, 6.0), 3.0},
      {"MeanRms(inf)", rVaMeanRms(2, 3.0, kInf), kInf},
      {"MeanRms(NaN)", rVaMeanRms(2, kNaN, 1.0), kNaN},
  });
  EXPECT_TRUE(WithinTolerance(rVaMeanRms(2, 3.0, 4.0), std::sqrt(12.5), 4));
  // The squares 9e400 and 16e400 overflow a double, and 9e-400 underflows; the result
  // sqrt(25e400/3) = 5e200/sqrt(3) is still representable.
  EXPECT_TRUE(WithinTolerance(rVaMeanRms(3, 3e200, -4e200, 0.0), 5e200 / std::sqrt(3.0), 4));
  EXPECT_TRUE(WithinTolerance(rVaMeanRms(2, 3e-200, 4e-200), 5e-200 / std::sqrt(2.0), 4));
}

// A count of 0 reads no value: empty sums are 0, empty products 1, empty means undefined.
TEST(Variadic, ACountOfZeroReadsNoValueAndNeverDividesByZero) {
  // A null callback is accepted when the count is 0; with one value to read, the same null
  // callback gives NaN.
  CheckSameValues({
      {"Sum", rVaSum(0), 0.0},
      {"SumSquares", rVaSumSquares(0), 0.0},
      {"SumLnAbs", rVaSumLnAbs(0), 0.0},
      {"Product", rVaProduct(0), 1.0},
      {"SumFunc", rVaSumFunc(0, nullptr), 0.0},
      {"ProductFunc", rVaProductFunc(0, nullptr), 1.0},
      {"MeanA", rVaMeanA(0), kNaN},
      {"MeanH", rVaMeanH(0), kNaN},
      {"MeanRms", rVaMeanRms(0), kNaN},
      {"SumFunc without f", rVaSumFunc(1, nullptr, 2.0), kNaN},
  });
}

// AriSum(4, 1, 2) sums 1, 3, 5, 7 = 16, and AriSumFl(4, 1, 7) gives the same terms from the first
// and last values. GeoSum(3, 1, 2) = 1 + 2 + 4 = 7. GeoSum(5, 3, 0) counts 0^0 as 1, so only the
// first term remains. GeoSumPow2(3, 1, 2) sums the squares 1 + 4 + 16 = 21.
TEST(Progressions, ClosedFormsAndDegenerateCases) {
  CheckSameValues({
      {"AriSum(4, 1, 2)", rAriSum(4, 1, 2), 16.0},
      {"AriSum(0, ...)", rAriSum(0, 1, 2), 0.0},
      {"AriSumFl(4, 1, 7)", rAriSumFl(4, 1, 7), 16.0},
      {"AriSumPow2(3, 1, 1)", rAriSumPow2(3, 1, 1), 14.0},
      {"GeoSum(3, 2, 1)", rGeoSum(3, 2, 1), 6.0},
      {"GeoSum(3, 1, 2)", rGeoSum(3, 1, 2), 7.0},
      {"GeoSum(5, 3, 0)", rGeoSum(5, 3, 0), 3.0},
      {"GeoSum(1, 3, 9)", rGeoSum(1, 3, 9), 3.0},
      {"GeoSumPow2(3, 1, 2)", rGeoSumPow2(3, 1, 2), 21.0},
      {"GeoSumFl(3, -1, 4)", rGeoSumFl(3, -1, 4), kNaN},
      {"GeoSumFl(3, 0, 4)", rGeoSumFl(3, 0, 4), kNaN},
      {"GeoSumFl(3, 2, 2)", rGeoSumFl(3, 2, 2), 6.0},
      {"GeoAri(3, 2, 1)", rGeoAri(3, 2, 1), 15.0},  // 1, 3, 7, 15
      {"GeoAri(4, 1, 0.5)", rGeoAri(4, 1, 0.5), 3.0},  // q = 1: 1 + n d, not 0/0
      {"GeoAri overflow", rGeoAri(2000, 2, 1), kNaN},
  });
  // GeoSumFl derives the ratio from its first and last terms: 1, 2, 4 sum to 7, and -8, -4, -2, -1
  // sum to -15. A first term of -1 or 0 with a last term of 4 gives no real ratio, hence the NaN
  // cases in the table above.
  EXPECT_TRUE(WithinTolerance(rGeoSumFl(3, 1, 4), 7.0, 4));
  EXPECT_TRUE(WithinTolerance(rGeoSumFl(4, -8, -1), -15.0, 4));
  // Terms of both signs: 10, 9, ..., -10 squared sum to 770 without cancellation.
  EXPECT_EQ(rAriSumPow2(21, 10, -1), 770.0);
  // A ratio next to 1: the closed form (1 - q^n)/(1 - q) would keep only 7 digits here.
  const f64 q = 1 + 0x1p-40;
  // With q = 1 + h and h = 2^-40, the sum of q^k for k = 0..9 is 10 + h * (0 + ... + 9) + h^2 *
  // C(10, 3) = 10 + 45h + 120h^2, up to the h^3 terms.
  EXPECT_TRUE(WithinTolerance(rGeoSum(10, 1, q), 10 + 45 * 0x1p-40 + 120 * 0x1p-80, 4));
}

}  // namespace
