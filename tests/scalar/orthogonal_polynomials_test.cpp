// Chebyshev polynomials of both kinds and generalised Laguerre polynomials: values, derivatives,
// antiderivatives, zeros, series and coefficient lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/orthogonal_polynomials.h"
#include "tests/scalar/reference_check.h"

using namespace scalar_test;

namespace {

const RefCase kOrthogonalReference[] = {
#include "tests/scalar/orthogonal_reference.inc"
};

#define WITH_U64(f) {#f, [](f64 x, f64 n, f64) { return f(x, AsU64(n)); }}
#define INDEX_DEGREE(f) {#f, [](f64 k, f64 n, f64) { return f(AsU64(k), AsU64(n)); }}

const EvaluatorTable& Orthogonal() {
  static const EvaluatorTable table = {
      WITH_U64(rChebyshevT), WITH_U64(rChebyshevU), WITH_U64(rChebyshevTA), WITH_U64(rChebyshevUA),
      WITH_U64(rChebyshevTD), WITH_U64(rChebyshevUD), INDEX_DEGREE(rChebyshevTRoot), INDEX_DEGREE(rChebyshevURoot),
      {"rChebyshevWeight", [](f64 x, f64, f64) { return rChebyshevWeight(x); }},
      WITH_U64(rCosNFromCos), WITH_U64(rSinNDivSinFromCos),
      {"rLaguerrePolynomial", [](f64 x, f64 n, f64 a) { return rLaguerrePolynomial(x, AsU64(n), a); }},
      {"rLaguerrePolyD", [](f64 x, f64 n, f64 a) { return rLaguerrePolyD(x, AsU64(n), a); }},
  };
  return table;
}

TEST(OrthogonalPolynomials, AgreeWithReferenceWithinStatedTolerance) {
  CheckReferenceTable(kOrthogonalReference, Orthogonal());
}

TEST(OrthogonalPolynomials, StatedSmallCases) {
  const f64 x = 0.37;
  const ExactCase cases[] = {
      {"rChebyshevT", x, 0, 0, 1.0},
      {"rChebyshevT", 0.5, 3, 0, -1.0},
      {"rChebyshevU", 1.0, 9, 0, 10.0},
      {"rChebyshevU", x, 0, 0, 1.0},
      {"rChebyshevTA", x, 0, 0, x},
      {"rChebyshevTA", x, 1, 0, x * x / 2.0},
      {"rChebyshevTD", x, 0, 0, 0.0},
      {"rChebyshevUD", x, 1, 0, 2.0},
      {"rChebyshevTRoot", 2, 2, 0, kNaN},
      {"rChebyshevURoot", 0, 0, 0, kNaN},
      {"rChebyshevURoot", 0, 1, 0, 0.0},  // the middle zero of an odd degree is exactly 0
      {"rChebyshevTRoot", 2, 5, 0, 0.0},
      {"rChebyshevWeight", 0, 0, 0, 1.0},
      {"rChebyshevWeight", 1.5, 0, 0, kNaN},
      {"rChebyshevWeight", -1.0000001, 0, 0, kNaN},
      {"rLaguerrePolynomial", x, 0, 2.5, 1.0},
      {"rLaguerrePolynomial", x, 1, 2.5, 1.0 + 2.5 - x},
      {"rLaguerrePolyD", x, 0, 2.5, 0.0},
      {"rLaguerrePolyD", x, 1, 2.5, -1.0},
      {"rCosNFromCos", 1.5, 3, 0, kNaN},
      {"rCosNFromCos", 0.2, 0, 0, 1.0},
      {"rSinNDivSinFromCos", 0.2, 0, 0, 0.0},
      {"rSinNDivSinFromCos", 0.2, 1, 0, 1.0},
      {"rSinNDivSinFromCos", -1.01, 4, 0, kNaN},
  };
  CheckExactTable(cases, Orthogonal());
  EXPECT_TRUE(WithinTolerance(rChebyshevTRoot(0, 2), std::cos(M_PI / 4), 1));
  EXPECT_TRUE(WithinTolerance(rChebyshevURoot(0, 2), 0.5, 1));
  EXPECT_TRUE(WithinTolerance(rChebyshevURoot(1, 2), -0.5, 1));
  EXPECT_TRUE(WithinTolerance(rChebyshevTA(x, 2), 2 * x * x * x / 3 - x, 4));
  EXPECT_TRUE(WithinTolerance(rChebyshevUA(x, 1), rChebyshevT(x, 2) / 2, 1));
  EXPECT_TRUE(WithinTolerance(rChebyshevWeight(0.6), 1.25, 2));
  EXPECT_TRUE(WithinTolerance(rLaguerrePolynomial(x, 2, 0.0), 1 - 2 * x + x * x / 2, 4));
}

// cos(n t) from both sides of the switch at degree 7, even and odd, and outside [-1, 1].
TEST(rChebyshevT, AgreesWithTheCosineForm) {
  for (f64 t : {0.1, 0.7, 1.3, 2.9}) {
    for (u64 n : {7u, 8u, 9u, 16u, 31u, 100u}) {
      EXPECT_TRUE(WithinTolerance(rChebyshevT(std::cos(t), n), std::cos(n * t), 0, 1e-13 * n)) << t << " " << n;
    }
  }
  EXPECT_TRUE(WithinTolerance(rChebyshevT(3.0, 8), std::cosh(8 * std::acosh(3.0)), 32));
  EXPECT_TRUE(WithinTolerance(rChebyshevT(-3.0, 9), -std::cosh(9 * std::acosh(3.0)), 32));
}

// Discrete orthogonality at the N zeros x_k of T_N: sum_k T_i(x_k) T_j(x_k) is N for
// i = j = 0, N/2 for i = j > 0 and 0 otherwise (i, j < N); with the weights sin^2 of the
// angles, the U_i are orthogonal at the zeros of U_N with norm (N + 1)/2.
TEST(OrthogonalPolynomials, ChebyshevDiscreteOrthogonality) {
  constexpr u64 N = 24;
  for (u64 i = 0; i < N; i += 3) {
    for (u64 j = 0; j < N; j += 2) {
      f64 t = 0, u = 0;
      for (u64 k = 0; k < N; ++k) {
        const f64 xt = rChebyshevTRoot(k, N), xu = rChebyshevURoot(k, N);
        t += rChebyshevT(xt, i) * rChebyshevT(xt, j);
        u += (1 - xu * xu) * rChebyshevU(xu, i) * rChebyshevU(xu, j);
      }
      const f64 tNorm = i != j ? 0.0 : (i == 0 ? N : N / 2.0);
      const f64 uNorm = i != j ? 0.0 : (N + 1) / 2.0;
      EXPECT_NEAR(t, tNorm, 1e-13) << i << " " << j;
      EXPECT_NEAR(u, uNorm, 1e-13) << i << " " << j;
    }
  }
}

// The differentiated recurrence stays finite and exact at the ends, where the closed form is 0/0.
TEST(rChebyshevUD, FiniteAtTheEndsOfTheInterval) {
  for (u64 n : {6u, 7u, 12u, 51u}) {
    const f64 end = n * (n + 1.0) * (n + 2.0) / 3.0;
    EXPECT_EQ(rChebyshevUD(1.0, n), end) << n;
    EXPECT_EQ(rChebyshevUD(-1.0, n), n % 2 == 1 ? end : -end) << n;
  }
  // next to the ends the derivative approaches that value smoothly
  EXPECT_TRUE(WithinTolerance(rChebyshevUD(1 - 1e-10, 6), 112.0, 0, 1e-6));
}

// A recurrence that outruns the largest double gives the infinity it stands for, not inf - inf.
TEST(OrthogonalPolynomials, OverflowGivesSignedInfinity) {
  EXPECT_EQ(rChebyshevU(1.5, 2000), kInf);
  EXPECT_EQ(rChebyshevU(-1.5, 2001), -kInf);
  EXPECT_EQ(rChebyshevT(-1e200, 7), -kInf);
  EXPECT_EQ(rChebyshevUD(2.0, 1200), kInf);
  EXPECT_EQ(rChebyshevTA(1.5, 1000), kInf);
  EXPECT_TRUE(std::isnan(rChebyshevU(kNaN, 20)));
}

TEST(OrthogonalPolynomials, SeriesSumTheirPolynomials) {
  const std::vector<f64> c = {0.5, -1, 2, 0.25, -0.125, 3};
  for (f64 x : {-0.9, 0.0, 0.4, 1.7}) {
    f64 t = 0, u = 0, l = 0;
    for (u64 k = 0; k < c.size(); ++k) {
      t += c[k] * rChebyshevT(x, k);
      u += c[k] * rChebyshevU(x, k);
      l += c[k] * rLaguerrePolynomial(x, k, 1.5);
    }
    EXPECT_TRUE(WithinTolerance(rChebyshevTSeries(x, c.data(), 5), t, 8, 1e-15)) << x;
    EXPECT_TRUE(WithinTolerance(rChebyshevUSeries(x, c.data(), 5), u, 8, 1e-15)) << x;
    EXPECT_TRUE(WithinTolerance(rLaguerreSeries(x, c.data(), 5, 1.5), l, 8, 1e-15)) << x;
  }
  for (auto series : {rChebyshevTSeries, rChebyshevUSeries}) {
    EXPECT_EQ(series(0.3, c.data(), 0), 0.5);
    EXPECT_TRUE(std::isnan(series(0.3, nullptr, 2)));
  }
  EXPECT_EQ(rLaguerreSeries(0.3, c.data(), 0, 1.0), 0.5);
  // a unit coefficient list picks one polynomial
  for (u64 k = 0; k <= 6; ++k) {
    std::vector<f64> e(7, 0.0);
    e[k] = 1.0;
    EXPECT_TRUE(WithinTolerance(rLaguerreSeries(2.25, e.data(), 6, -0.5), rLaguerrePolynomial(2.25, k, -0.5), 4, 1e-15));
  }
}

// The coefficients of T_n and U_n by their closed forms, in 128-bit integers:
// T_n: c_(n-2m) = (-1)^m 2^(n-2m-1) n/(n-m) C(n-m, m); U_n: c_(n-2m) = (-1)^m 2^(n-2m) C(n-m, m).
using i128 = __int128;

i128 Binomial(u64 n, u64 k) {
  i128 r = 1;
  for (u64 i = 1; i <= k; ++i) r = r * static_cast<i128>(n - k + i) / static_cast<i128>(i);
  return r;
}

std::vector<i128> ClosedFormCoefficients(u64 n, bool secondKind) {
  std::vector<i128> c(n + 1, 0);
  if (n == 0) {
    c[0] = 1;
    return c;
  }
  for (u64 m = 0; 2 * m <= n; ++m) {
    const i128 sign = m % 2 ? -1 : 1;
    const u64 power = n - 2 * m;
    if (secondKind) {
      c[n - 2 * m] = sign * (i128{1} << power) * Binomial(n - m, m);
    } else if (power == 0) {  // 2^(n-2m-1) = 1/2
      c[0] = sign * Binomial(n - m, m) * n / (2 * (n - m));
    } else {
      c[n - 2 * m] = sign * ((i128{1} << (power - 1)) * Binomial(n - m, m) * n / (n - m));
    }
  }
  return c;
}

TEST(ChebyshevFillPoly, StatedCoefficientLists) {
  std::vector<f64> c(5);
  ASSERT_EQ(rChebyshevTFillPoly(4, c.data()), VO_OK);
  EXPECT_EQ(c, (std::vector<f64>{1, 0, -8, 0, 8}));
  c.assign(3, 9);
  ASSERT_EQ(rChebyshevTFillPoly(2, c.data()), VO_OK);
  EXPECT_EQ(c, (std::vector<f64>{-1, 0, 2}));
  ASSERT_EQ(rChebyshevUFillPoly(2, c.data()), VO_OK);
  EXPECT_EQ(c, (std::vector<f64>{-1, 0, 4}));
  c.assign(4, 9);
  ASSERT_EQ(rChebyshevUFillPoly(3, c.data()), VO_OK);
  EXPECT_EQ(c, (std::vector<f64>{0, -4, 0, 8}));
  std::vector<i64> q(4, 9);
  ASSERT_EQ(rChebyshevUFillPolyIQ(3, q.data()), VO_OK);
  EXPECT_EQ(q, (std::vector<i64>{0, -4, 0, 8}));
  ASSERT_EQ(rChebyshevTFillPolyIQ(0, q.data()), VO_OK);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(rChebyshevTFillPoly(3, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(rChebyshevUFillPoly(3, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(rChebyshevTFillPolyIQ(3, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(rChebyshevUFillPolyIQ(3, nullptr), VO_ERR_MISSING_OUTPUT);
}

// Exact through the last degree whose coefficients fit in 63 bits; the real lists are those
// integers rounded, and summed as power series they give the polynomials.
TEST(ChebyshevFillPoly, IntegerListsExactUpToTheirLastDegree) {
  for (bool second : {false, true}) {
    const u64 last = second ? 51 : 52;
    for (u64 n = 0; n <= last; ++n) {
      std::vector<i64> q(n + 1, -7);
      std::vector<f64> r(n + 1, -7);
      ASSERT_EQ(second ? rChebyshevUFillPolyIQ(n, q.data()) : rChebyshevTFillPolyIQ(n, q.data()), VO_OK) << n;
      ASSERT_EQ(second ? rChebyshevUFillPoly(n, r.data()) : rChebyshevTFillPoly(n, r.data()), VO_OK) << n;
      const std::vector<i128> want = ClosedFormCoefficients(n, second);
      for (u64 i = 0; i <= n; ++i) {
        ASSERT_EQ(static_cast<i128>(q[i]), want[i]) << (second ? "U" : "T") << n << " c" << i;
        EXPECT_EQ(r[i], static_cast<f64>(q[i])) << n << " " << i;
      }
      if (n <= 20) {
        f64 sum = 0;
        const f64 x = 0.83;
        for (u64 i = n + 1; i-- > 0;) sum = sum * x + r[i];
        const f64 want_value = second ? rChebyshevU(x, n) : rChebyshevT(x, n);
        EXPECT_TRUE(WithinTolerance(sum, want_value, 0, 1e-9)) << n;
      }
    }
  }
}

// From degree 53 (T) and 52 (U) a coefficient passes 2^63: the integer lists say so and leave
// no partial list behind.
TEST(ChebyshevFillPoly, IntegerOverflowIsReported) {
  for (bool second : {false, true}) {
    const u64 n = second ? 52 : 53;
    std::vector<i64> q(n + 1, 5);
    EXPECT_EQ(second ? rChebyshevUFillPolyIQ(n, q.data()) : rChebyshevTFillPolyIQ(n, q.data()), VO_ERR_OVERFLOW);
    for (i64 v : q) EXPECT_EQ(v, 0);
    u32 status = VO_OK;
    i64* p = second ? rChebyshevUNewPolyIQ(&status, 70) : rChebyshevTNewPolyIQ(&status, 70);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(status, VO_ERR_OVERFLOW);
  }
}

TEST(ChebyshevFillPoly, NewFormsAllocateFillAndRefuse) {
  u32 status = 99;
  f64* t = rChebyshevTNewPoly(&status, 4);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(status, VO_OK);
  EXPECT_EQ(std::vector<f64>(t, t + 5), (std::vector<f64>{1, 0, -8, 0, 8}));
  Kill(t);
  i64* u = rChebyshevUNewPolyIQ(&status, 3);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(std::vector<i64>(u, u + 4), (std::vector<i64>{0, -4, 0, 8}));
  Kill(u);
  f64* l = rLaguerreNewPoly(nullptr, 2, 1.0);  // no status word wanted
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(std::vector<f64>(l, l + 3), (std::vector<f64>{3, -3, 0.5}));
  Kill(l);
  // a degree of 2^64 - 1 asks for 2^64 entries
  const u64 huge = std::numeric_limits<u64>::max();
  for (auto make : {rChebyshevTNewPoly, rChebyshevUNewPoly}) {
    status = VO_OK;
    EXPECT_EQ(make(&status, huge), nullptr);
    EXPECT_EQ(status, VO_ERR_ALLOC);
  }
  status = VO_OK;
  EXPECT_EQ(rChebyshevTNewPolyIQ(&status, huge), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  status = VO_OK;
  EXPECT_EQ(rLaguerreNewPoly(&status, huge, 0.0), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
}

TEST(rLaguerreFillPoly, StatedListsAndThePolynomialTheyHold) {
  std::vector<f64> c(3, 9);
  ASSERT_EQ(rLaguerreFillPoly(2, c.data(), 0.0), VO_OK);
  EXPECT_EQ(c, (std::vector<f64>{1, -2, 0.5}));
  ASSERT_EQ(rLaguerreFillPoly(2, c.data(), 1.0), VO_OK);
  EXPECT_EQ(c, (std::vector<f64>{3, -3, 0.5}));
  ASSERT_EQ(rLaguerreFillPoly(0, c.data(), 4.5), VO_OK);
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(rLaguerreFillPoly(2, nullptr, 0.0), VO_ERR_MISSING_OUTPUT);
  // alpha = -m (1 <= m <= n): the ratio of two coefficients is 0/0 at k = m; the list is
  // finite and still the polynomial, L_n^(-m)(x) = (n - m)!/n! (-x)^m L_(n-m)^(m)(x)
  constexpr u64 n = 7;
  for (f64 alpha : {-0.5, 0.0, 2.25, -1.0, -3.0, -7.0}) {
    std::vector<f64> l(n + 1);
    ASSERT_EQ(rLaguerreFillPoly(n, l.data(), alpha), VO_OK);
    for (f64 x : {0.0, 0.75, 3.0, 11.0}) {
      // the power form cancels: judge it against the size of its terms
      f64 sum = 0, scale = 0;
      for (u64 i = n + 1; i-- > 0;) {
        sum = sum * x + l[i];
        scale = scale * x + std::fabs(l[i]);
      }
      ASSERT_TRUE(std::isfinite(sum)) << alpha;
      f64 want = rLaguerrePolynomial(x, n, alpha);
      if (alpha <= -1.0) {
        const u64 m = static_cast<u64>(-alpha);
        want = rLaguerrePolynomial(x, n - m, static_cast<f64>(m));
        for (u64 i = n - m + 1; i <= n; ++i) want *= -x / static_cast<f64>(i);
      }
      EXPECT_TRUE(WithinTolerance(sum, want, 0, 32 * kEpsilon * scale)) << alpha << " " << x;
      EXPECT_TRUE(WithinTolerance(rLaguerrePolynomial(x, n, alpha), want, 64, 1e-300)) << alpha << " " << x;
    }
  }
  // L_3^(-2)(x) = -x^2/2 + x^3/6 ... exactly: c = {0, 0, 1/2, -1/6}
  c.assign(4, 9);
  ASSERT_EQ(rLaguerreFillPoly(3, c.data(), -2.0), VO_OK);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_EQ(c[2], 0.5);
  EXPECT_TRUE(WithinTolerance(c[3], -1.0 / 6.0, 1));
}

}  // namespace
