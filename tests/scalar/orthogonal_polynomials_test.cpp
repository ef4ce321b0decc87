// Chebyshev polynomials of the first kind and their series.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scalar/orthogonal_polynomials.h"

namespace {

TEST(rChebyshevT, RecurrenceAndHalvingAgreeWithTheCosineForm) {
  for (f64 x : {-1.0, -0.73, 0.0, 0.31, 0.999, 1.0}) {
    for (u64 n : {0u, 1u, 2u, 5u, 7u, 8u, 9u, 16u, 31u, 100u}) {
      EXPECT_NEAR(rChebyshevT(x, n), std::cos(static_cast<f64>(n) * std::acos(x)), 1e-12 * (1 + n)) << x << " " << n;
    }
  }
  EXPECT_DOUBLE_EQ(rChebyshevT(2.0, 3), 4 * 8 - 3 * 2.0);  // outside [-1, 1] too
  EXPECT_DOUBLE_EQ(rChebyshevT(3.0, 8), std::cosh(8 * std::acosh(3.0)));
}

TEST(rChebyshevTSeries, SumsTheCoefficients) {
  const std::vector<f64> c = {0.5, -1, 2, 0.25};
  for (f64 x : {-0.9, 0.0, 0.4}) {
    f64 want = 0;
    for (u64 k = 0; k < c.size(); ++k) want += c[k] * rChebyshevT(x, k);
    EXPECT_NEAR(rChebyshevTSeries(x, c.data(), 3), want, 1e-15) << x;
  }
  EXPECT_EQ(rChebyshevTSeries(0.3, c.data(), 0), 0.5);
  EXPECT_TRUE(std::isnan(rChebyshevTSeries(0.3, nullptr, 2)));
}

}  // namespace
