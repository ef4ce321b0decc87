// The complex elementary functions on their branch cuts against the C library's complex
// functions (signed zeros included), at their branch points and special values, identities
// over a grid, and the conventions and examples of the exports. Their accuracy against
// mpmath is checked in complex_scalar_reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "complex/complex.h"
#include "complex/complex_elementary.h"
#include "tests/complex/complex_reference_check.h"

namespace {

using namespace vo;

using complex_test::kInf;
using complex_test::kNaN;
using Std = std::complex<f64>;
using Unary = COMPLEX* (*)(COMPLEX*);

COMPLEX Call(Unary f, COMPLEX z) { return *f(&z); }
Std ToStd(COMPLEX z) { return Std(z.re, z.im); }

// The same value part by part: within `ulps` units of the larger part, and zero parts with
// the same sign.
::testing::AssertionResult SameSide(COMPLEX got, Std want, f64 ulps = 4) {
  const f64 scale = std::max(std::fabs(want.real()), std::fabs(want.imag()));
  const f64 allowed = ulps * complex_test::kEps * scale;
  auto near = [allowed](f64 a, f64 b) { return a == b || std::fabs(a - b) <= allowed; };
  const bool close = near(got.re, want.real()) && near(got.im, want.imag());
  const bool signs = std::signbit(got.re) == std::signbit(want.real()) && std::signbit(got.im) == std::signbit(want.imag());
  if (close && signs) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.re << ", " << got.im << ") want (" << want.real() << ", "
                                       << want.imag() << ")";
}

// Points on both sides of every cut of the elementary functions: the real and the imaginary
// axis with zero parts of both signs.
std::vector<COMPLEX> CutPoints() {
  const f64 values[] = {-3.0, -1.5, -1.0, -0.5, -0.0, 0.0, 0.5, 1.0, 1.5, 3.0};
  std::vector<COMPLEX> points;
  for (f64 v : values) {
    for (f64 zero : {0.0, -0.0}) {
      points.push_back(COMPLEX(v, zero));
      points.push_back(COMPLEX(zero, v));
    }
  }
  return points;
}

TEST(ComplexElementary, BranchCutsAsTheCLibraryDefinesThem) {
  struct Pair {
    const char* name;
    Unary ours;
    Std (*theirs)(Std);
  };
  const Pair pairs[] = {
      {"sqrt", [](COMPLEX* z) { return ccSqrt(z, 0); }, [](Std z) { return std::sqrt(z); }},
      {"log", [](COMPLEX* z) { return ccLog(z, 0); }, [](Std z) { return std::log(z); }},
      {"log1p", [](COMPLEX* z) { return ccLog1p(z, 0); }, [](Std z) { return std::log(1.0 + z); }},
      {"asin", ccAsin, [](Std z) { return std::asin(z); }},
      {"acos", ccAcos, [](Std z) { return std::acos(z); }},
      {"atan", ccAtan, [](Std z) { return std::atan(z); }},
      {"asinh", ccAsinh, [](Std z) { return std::asinh(z); }},
      {"acosh", ccAcosh, [](Std z) { return std::acosh(z); }},
      {"atanh", ccAtanh, [](Std z) { return std::atanh(z); }},
      // 1/z as conj(z)/|z|^2, which keeps the signs of zero parts (the library's complex
      // division by a complex 1 + 0i does not).
      {"acot", ccAcot, [](Std z) { return std::atan(std::conj(z) / std::norm(z)); }},
      {"acoth", ccAcoth, [](Std z) { return std::atanh(std::conj(z) / std::norm(z)); }},
  };
  for (const Pair& p : pairs) {
    for (COMPLEX z : CutPoints()) {
      const Std want = p.theirs(ToStd(z));
      // The branch points themselves (infinite values, an undefined 1/0) are checked below.
      if (!std::isfinite(want.real()) || !std::isfinite(want.imag())) continue;
      if (z.re == 0.0 && z.im == 0.0 && (std::string(p.name) == "acot" || std::string(p.name) == "acoth")) continue;
      EXPECT_TRUE(SameSide(Call(p.ours, z), want)) << p.name << "(" << z.re << ", " << z.im << ")";
    }
  }
  // The cube root's principal branch (k = 1) has its cut on the negative real axis too.
  COMPLEX above(-8.0, 0.0), below(-8.0, -0.0);
  EXPECT_TRUE(SameSide(*ccCbrt(&above, 1), Std(1.0, std::sqrt(3.0))));
  EXPECT_TRUE(SameSide(*ccCbrt(&below, 1), Std(1.0, -std::sqrt(3.0))));
}

TEST(ComplexElementary, BranchPointsAndSpecialValues) {
  struct Case {
    const char* name;
    COMPLEX got;
    COMPLEX want;
  };
  auto at = [](Unary f, f64 re, f64 im) { return Call(f, COMPLEX(re, im)); };
  const Case cases[] = {
      {"atanh(1)", at(ccAtanh, 1, 0), COMPLEX(kInf, 0)},
      {"atanh(-1 - 0i)", at(ccAtanh, -1, -0.0), COMPLEX(-kInf, -0.0)},
      {"asin(1)", at(ccAsin, 1, 0), COMPLEX(M_PI / 2, 0)},
      {"acos(-1)", at(ccAcos, -1, 0), COMPLEX(M_PI, -0.0)},
      {"acosh(1)", at(ccAcosh, 1, 0), COMPLEX(0, 0)},
      {"tan far up", at(ccTan, 1, 400), COMPLEX(0, 1)},
      {"tanh far right", at(ccTanh, 800, 1), COMPLEX(1, 0)},
      {"cot far up", at(ccCot, 1, 400), COMPLEX(0, -1)},
      {"cot(0)", at(ccCot, 0, 0), COMPLEX(kInf, -0.0)},
      {"1/(0 + 0i)", at(ccLogD, 0, 0), COMPLEX(kInf, -0.0)},
      {"acot(0)", at(ccAcot, 0, 0), COMPLEX(M_PI / 2, -0.0)},
      {"1/huge", at(ccLogD, 1e300, 1e300), COMPLEX(5e-301, -5e-301)},
      {"1/tiny", at(ccLogD, 1e-300, -1e-300), COMPLEX(5e299, 5e299)},
      {"log of a subnormal", at([](COMPLEX* z) { return ccLog(z, 0); }, 1e-310, 0), COMPLEX(std::log(1e-310), 0)},
      {"asin of a huge value", at(ccAsin, 0, 1e300), COMPLEX(0, std::log(2e300))},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameSide(c.got, ToStd(c.want), 8)) << c.name;
  }
}

// A log-polar grid from 1e-6 to 1e6 with the axes.
std::vector<COMPLEX> PolarGrid() {
  std::vector<COMPLEX> points;
  for (int e = -12; e <= 12; ++e)
    for (int j = 0; j < 24; ++j) points.push_back(ComplexPolar(std::pow(10.0, 0.5 * e), M_PI * j / 12.0));
  return points;
}

TEST(ComplexElementary, IdentitiesOverAGrid) {
  for (const COMPLEX& z : PolarGrid()) {
    const f64 size = cAbs(&z);
    if (size == 0.0 || size > 1e100 || size < 1e-100) continue;
    // e^(log z) = z: the logarithm's rounding is absolute, so the error grows with |log z|.
    const COMPLEX l = ComplexLog(z, 0);
    const f64 tol = (4.0 + 2.0 * cAbs(&l)) * complex_test::kEps;
    EXPECT_LE(complex_test::RelativeError(ComplexExp(l), z), tol) << z.re << ", " << z.im;
    const COMPLEX s = ComplexSqrt(z, 0), c = ComplexCbrt(z, 1);
    EXPECT_LE(complex_test::RelativeError(s * s, z), 4 * complex_test::kEps);
    EXPECT_LE(complex_test::RelativeError(c * c * c, z), 8 * complex_test::kEps);
    if (size < 10) {
      // sin^2 + cos^2 = 1, tan = sin/cos, up to the size of the terms.
      const COMPLEX sn = ComplexSin(z), cs = ComplexCos(z);
      const COMPLEX one = sn * sn + cs * cs;
      const f64 terms = cAbs2(&sn) + cAbs2(&cs);
      const COMPLEX residual = one - 1.0;
      EXPECT_LE(cAbs(&residual), 8 * complex_test::kEps * terms) << z.re << ", " << z.im;
      EXPECT_LE(complex_test::RelativeError(ComplexTan(z), sn / cs), 16 * complex_test::kEps);
      // The inverses undo the functions inside their principal strips.
      if (std::fabs(z.re) < 1.5) {
        EXPECT_LE(complex_test::RelativeError(ComplexAsin(ComplexSin(z)), z), 64 * complex_test::kEps * (1 + terms));
      }
      if (std::fabs(z.im) < 1.5) {
        EXPECT_LE(complex_test::RelativeError(ComplexAsinh(ComplexSinh(z)), z), 64 * complex_test::kEps * (1 + terms));
      }
    }
  }
}

// The examples of the functions' documentation, the conventions of the library included.
TEST(ComplexElementary, DocumentedExamples) {
  auto value = [](auto f, COMPLEX z, auto... args) {
    f(&z, args...);
    return z;
  };
  EXPECT_TRUE(SameSide(value(ccExp, COMPLEX(0, M_PI)), Std(-1, 1.2246467991473532e-16)));
  const COMPLEX overflow = value(ccExp, COMPLEX(1000, 0));
  EXPECT_TRUE(std::isnan(overflow.re) && std::isnan(overflow.im));  // rExp's NaN beyond its range
  EXPECT_TRUE(value(ccExp, COMPLEX(-1000, 0)) == COMPLEX(0, 0));
  EXPECT_TRUE(value(ccExpm1, COMPLEX(1e-20, 0)) == COMPLEX(1e-20, 0));
  EXPECT_TRUE(SameSide(value(ccLog, COMPLEX(-1, 0), i64{0}), Std(0, M_PI)));
  EXPECT_TRUE(SameSide(value(ccLog, COMPLEX(-1, 0), i64{-1}), Std(0, -M_PI)));
  EXPECT_TRUE(std::isnan(value(ccLog, COMPLEX(0, 0), i64{0}).re));
  EXPECT_TRUE(SameSide(value(ccLog1p, COMPLEX(1e-3, 0), i64{1}), Std(std::log1p(1e-3), 2 * M_PI)));
  EXPECT_TRUE(SameSide(value(ccLog1p, COMPLEX(1e-4, 0), i64{1}), Std(std::log1p(1e-4), 2 * M_PI)));
  EXPECT_TRUE(value(ccCbrt, COMPLEX(8, 0), i64{1}) == COMPLEX(2, 0));
  EXPECT_TRUE(SameSide(value(ccCbrt, COMPLEX(8, 0), i64{0}), Std(-1, -std::sqrt(3.0)), 8));
  EXPECT_TRUE(SameSide(value(ccCbrt, COMPLEX(8, 0), i64{2}), Std(-1, std::sqrt(3.0)), 8));
  EXPECT_TRUE(value(ccCbrt, COMPLEX(8, 0), i64{-4}) == value(ccCbrt, COMPLEX(8, 0), i64{0}));
  EXPECT_TRUE(SameSide(value(ccrRoot, COMPLEX(), -8.0, u64{3}, u64{0}), Std(1, std::sqrt(3.0)), 8));
  EXPECT_NEAR(value(ccrRoot, COMPLEX(), -8.0, u64{3}, u64{1}).re, -2.0, 1e-15);
  EXPECT_TRUE(std::isnan(value(ccrRoot, COMPLEX(), 5.0, u64{0}, u64{0}).re));
  EXPECT_TRUE(value(ccrRoot, COMPLEX(), 0.0, u64{5}, u64{2}) == COMPLEX(0, 0));
  EXPECT_TRUE(value(ccrSqrt, COMPLEX(), -4.0, u64{0}) == COMPLEX(0, 2));
  const COMPLEX negated = value(ccrSqrt, COMPLEX(), -4.0, u64{1});
  EXPECT_TRUE(negated == COMPLEX(0, -2) && std::signbit(negated.re));
  const COMPLEX nanRoot = value(ccrSqrt, COMPLEX(), kNaN, u64{0});
  EXPECT_TRUE(nanRoot.re == 0.0 && std::isnan(nanRoot.im));
  EXPECT_TRUE(SameSide(value(ccRootOfUnity, COMPLEX(), u64{4}, u64{5}), Std(6.123233995736766e-17, 1)));
  EXPECT_TRUE(value(ccRootOfUnity, COMPLEX(), u64{1}, u64{7}) == COMPLEX(1, 0));
  EXPECT_TRUE(SameSide(value(ccRootOfMinusOne, COMPLEX(), u64{2}, u64{0}), Std(6.123233995736766e-17, 1)));
  EXPECT_TRUE(value(ccRootOfMinusOne, COMPLEX(), u64{0}, u64{3}) == COMPLEX(1, 0));
  EXPECT_TRUE(value(ccRootOfMinusOne, COMPLEX(), u64{1}, u64{3}) == COMPLEX(-1, 0));
  // Derivatives and antiderivatives of log z: +720/z^7, -120/z^6, log z itself for n = 0.
  const COMPLEX z(1.5, -0.5);
  const Std sz = ToStd(z);
  EXPECT_TRUE(SameSide(value(ccLogAD, z, i64{7}, i64{0}), 720.0 / std::pow(sz, 7), 64));
  EXPECT_TRUE(SameSide(value(ccLogAD, z, i64{6}, i64{0}), -120.0 / std::pow(sz, 6), 64));
  EXPECT_TRUE(value(ccLogAD, z, i64{0}, i64{1}) == value(ccLog, z, i64{1}));
  EXPECT_EQ(ciAbsPower(&z, 0), 1.0);
  const COMPLEX zero(0, 0), threeFour(3, 4);
  EXPECT_EQ(ciAbsPower(&zero, 0), 1.0);
  EXPECT_EQ(ciAbsPower(&threeFour, 2), 25.0);
  EXPECT_EQ(crAbsPower(&zero, 0.0), 1.0);
  EXPECT_TRUE(value(cciArgPower, threeFour, i64{2}) == COMPLEX(15, 20));
  const COMPLEX zeroPower = value(cciArgPower, zero, i64{0});
  EXPECT_TRUE(std::isnan(zeroPower.re) && std::isnan(zeroPower.im));
  // A null address is handed back without a write.
  EXPECT_EQ(ccExp(nullptr), nullptr);
  EXPECT_EQ(ccLogAD(nullptr, 3, 0), nullptr);
}

// Powers of 0: 0 to a power with a positive real part is 0; any other power stays undefined.
TEST(ComplexElementary, PowersOfZero) {
  const COMPLEX two(2, 0), spiral(0.5, 3), imaginary(0, 1), negative(-1, 0);
  COMPLEX z(0, 0);
  EXPECT_TRUE(*ccPower(&z, &two) == COMPLEX(0, 0));
  z = COMPLEX(0, 0);
  EXPECT_TRUE(*ccPower(&z, &spiral) == COMPLEX(0, 0));
  z = COMPLEX(0, 0);
  EXPECT_TRUE(*ccrPower(&z, 2.5) == COMPLEX(0, 0));
  for (const COMPLEX* w : {&imaginary, &negative}) {
    z = COMPLEX(0, 0);
    const COMPLEX p = *ccPower(&z, w);
    EXPECT_TRUE(std::isnan(p.re) || std::isinf(p.re));
  }
  z = COMPLEX(0, 0);
  EXPECT_TRUE(std::isnan(ccrPower(&z, 0.0)->re));
  // cc functions take their operand's value first: the exponent may be the base's own address.
  COMPLEX self(2, 0);
  EXPECT_NEAR(ccPower(&self, &self)->re, 4.0, 1e-15);
}

}  // namespace
