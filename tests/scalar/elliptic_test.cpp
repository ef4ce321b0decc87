/*
 * Tests the elliptic integrals (Carlson forms, complete and incomplete Legendre forms, nomes) and
 * the Jacobi elliptic functions and their inverses. An accuracy map runs through a name-keyed
 * table of four-argument lambdas. Routines that return values through output pointers are split
 * into one entry per output, and an error status from them is turned into NaN. The other tests
 * call routines directly for closed forms, domain edges, NaN and infinite input, and refusals that
 * leave outputs untouched. Each test holds a PipeConsole while it runs, and some compare its
 * Output() with the step counts the routines print.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scalar/elliptic_integrals.h"
#include "scalar/jacobi_elliptic.h"
#include "tests/runtime/console_capture.h"
#include "tests/scalar/accuracy_map.h"

using namespace scalar_test;

namespace {

const MapRow kEllipticMap[] = {
#include "tests/scalar/elliptic_reference.inc"
};

// These adapters follow the elementary ones but take four arguments, dropping the ones the routine
// lacks.
#define ONE(f) {#f, [](f64 x, f64, f64, f64) { return f(x); }}
#define TWO(f) {#f, [](f64 x, f64 y, f64, f64) { return f(x, y); }}
#define THREE(f) {#f, [](f64 x, f64 y, f64 z, f64) { return f(x, y, z); }}
// rSnCnDn returns 0 on success after filling sn, cn and dn; any other status becomes NaN.
// Otherwise the entry returns the output chosen by the stringified tag, so "rSnCnDn.cn" returns
// v[1]. The -7 fill makes an unwritten output visible.
#define JACOBI_OUTPUT(which)                                       \
  {"rSnCnDn." #which, [](f64 m, f64 u, f64, f64) {                 \
     f64 v[3] = {-7, -7, -7};                                      \
     if (rSnCnDn(m, u, &v[0], &v[1], &v[2]) != 0) return kNaN;     \
     const std::string name = #which;                              \
     return name == "sn" ? v[0] : name == "cn" ? v[1] : v[2];      \
   }}
// This works the same way for the pair F and E, taking (k, phi); the tag "F" selects f and any
// other tag selects e.
#define INCOMPLETE_OUTPUT(which)                                  \
  {"rIncompleteElliptics." #which, [](f64 k, f64 phi, f64, f64) { \
     f64 f = -7, e = -7;                                          \
     if (rIncompleteElliptics(k, phi, &f, &e) != 0) return kNaN;  \
     return std::string(#which) == "F" ? f : e;                   \
   }}

// rCarlsonIntegralRj is written out because it is the only routine using all four arguments.
const EvaluatorTable4& EllipticFunctions() {
  static const EvaluatorTable4 table = {
      TWO(rCarlsonIntegralRc), THREE(rCarlsonIntegralRf),
      {"rCarlsonIntegralRj", [](f64 x, f64 y, f64 z, f64 p) { return rCarlsonIntegralRj(x, y, z, p); }},
      ONE(rEllipticK), ONE(rEllipticKm), ONE(rEllipticE), ONE(rEllipticEm), TWO(rEllipticP), TWO(rEllipticPm),
      INCOMPLETE_OUTPUT(F), INCOMPLETE_OUTPUT(E), TWO(rIncompleteEllipticF), TWO(rIncompleteEllipticE),
      THREE(rIncompleteEllipticP), ONE(rEllipticNomeQ), ONE(rEllipticNomeQ1),
      JACOBI_OUTPUT(sn), JACOBI_OUTPUT(cn), JACOBI_OUTPUT(dn), TWO(rSn), TWO(rCn), TWO(rDn), TWO(rCd), TWO(rCs),
      TWO(rDc), TWO(rDs), TWO(rNc), TWO(rNd), TWO(rNs), TWO(rSc), TWO(rSd), TWO(rSnInv), TWO(rCnInv),
      TWO(rDnInv), TWO(rIncompleteEllipticFm),
  };
  return table;
}

TEST(EllipticAccuracy, EveryRoutineWithinItsToleranceOnBothSidesOfEveryMethodSwitch) {
  // The console is held for the whole map, so the step counts printed during the run go into it
  // rather than into the test's own output.
  vo_test::PipeConsole console;
  CheckAccuracyMap(kEllipticMap, EllipticFunctions());
}

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kHalfPi = 1.5707963267948966;

TEST(EllipticIntegrals, ClosedFormsAndDomainEdges) {
  vo_test::PipeConsole console;
  const f64 n = kNaN;
  // R_C(0, y) = π/(2√y), so y = 1/4 gives π. For x > y, R_C(x, y) = artanh(√((x−y)/x))/√(x−y),
  // which at (2, 1) is artanh(1/√2) = ln(1 + √2).
  EXPECT_TRUE(WithinTolerance(rCarlsonIntegralRc(0, 0.25), kPi, 4));
  EXPECT_TRUE(WithinTolerance(rCarlsonIntegralRc(2, 1), std::log(1 + std::sqrt(2.0)), 4));
  // Km at 0.25 must equal K at 0.5, so K takes the modulus k and Km the parameter m = k².
  EXPECT_TRUE(WithinTolerance(rEllipticKm(0.25), rEllipticK(0.5), 4));
  // A characteristic n = 0, the first argument, reduces the third-kind integral to K.
  EXPECT_TRUE(WithinTolerance(rEllipticP(0, 0.6), rEllipticK(0.6), 8));
  // At amplitude π/2 the incomplete integrals become the complete ones.
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticF(0.6, kHalfPi), rEllipticK(0.6), 8));
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticE(0.6, kHalfPi), rEllipticE(0.6), 8));
  // P takes (n, phi, k) and F takes (k, phi); with n = 0 they must agree.
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticP(0, 1.1, 0.6), rIncompleteEllipticF(0.6, 1.1), 8));
  // At k = 0 both integrands are 1, so F and E equal the amplitude itself.
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticF(0, 1.3), 1.3, 2));
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticE(0, 1.3), 1.3, 2));
  // F is odd in the amplitude.
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticF(0.4, -0.9), -rIncompleteEllipticF(0.4, 0.9), 2));
  // every negative amplitude, by whole periods: F(-pi, k) = -2 K(k), E(-pi, k) = -2 E(k)
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticF(0.6, -kPi), -2 * rEllipticK(0.6), 8));
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticE(0.6, -kPi), -2 * rEllipticE(0.6), 8));
  // At k = 1, F(φ) = artanh(sin φ) diverges at -π/2, so an amplitude of -2, beyond it, gives -∞
  // exactly.
  EXPECT_EQ(rIncompleteEllipticF(1, -2), -kInf);
  // The nome at parameter 1/2 is e^{-π}, because K and K' are equal there; the two nome routines
  // must also agree bit for bit at that point.
  EXPECT_TRUE(WithinTolerance(rEllipticNomeQ(0.5), std::exp(-kPi), 8));
  EXPECT_EQ(rEllipticNomeQ(0.5), rEllipticNomeQ1(0.5));
  // Each got value is computed while the array is built, inside the console. SameValue is used
  // because EXPECT_EQ can never pass a NaN row. P diverges when n sin²φ = 1: n = 1 at φ = π/2, and
  // n = 4 at φ = asin 0.5, where 4 · 0.25 = 1. At k = 1, K and P are infinite, and P is -∞ for n =
  // 2 > 1.
  const struct {
    const char* what;
    f64 got, want;
  } cases[] = {
      {"rCarlsonIntegralRc(1, 0)", rCarlsonIntegralRc(1, 0), n},
      {"rCarlsonIntegralRc(-1, 1)", rCarlsonIntegralRc(-1, 1), n},
      {"rCarlsonIntegralRf(0, 0, 1)", rCarlsonIntegralRf(0, 0, 1), n},
      {"rCarlsonIntegralRj(1, 2, 3, 0)", rCarlsonIntegralRj(1, 2, 3, 0), n},
      {"rEllipticK(0)", rEllipticK(0), kHalfPi},
      {"rEllipticK(1)", rEllipticK(1), kInf},
      {"rEllipticK(-0.5)", rEllipticK(-0.5), n},
      {"rEllipticKm(1)", rEllipticKm(1), kInf},
      {"rEllipticKm(-0.5)", rEllipticKm(-0.5), n},
      {"rEllipticE(0)", rEllipticE(0), kHalfPi},
      {"rEllipticE(1)", rEllipticE(1), 1},
      {"rEllipticEm(1)", rEllipticEm(1), 1},
      {"rEllipticEm(1.5)", rEllipticEm(1.5), n},
      {"rEllipticP(1, 0.5): divergent", rEllipticP(1, 0.5), kInf},
      {"rEllipticP(0.5, 1)", rEllipticP(0.5, 1), kInf},
      {"rEllipticP(2, 1)", rEllipticP(2, 1), -kInf},
      {"rEllipticP(0.3, 1.5)", rEllipticP(0.3, 1.5), n},
      {"rEllipticP(NaN, 0.5): NaN, nothing uninitialised", rEllipticP(n, 0.5), n},
      {"rEllipticPm(0.3, 1.5)", rEllipticPm(0.3, 1.5), n},
      {"rIncompleteEllipticF(0.5, 1.6)", rIncompleteEllipticF(0.5, 1.6), n},
      {"rIncompleteEllipticE(1.2, 1)", rIncompleteEllipticE(1.2, 1), n},
      {"rIncompleteEllipticP(0.3, -0.1, 0.5)", rIncompleteEllipticP(0.3, -0.1, 0.5), n},
      {"rIncompleteEllipticP(1, pi/2, 0.5): divergent", rIncompleteEllipticP(1, kHalfPi, 0.5), kInf},
      {"rIncompleteEllipticP(4, pi/6, 0.5): divergent", rIncompleteEllipticP(4, std::asin(0.5), 0.5), kInf},
      {"rEllipticNomeQ(0)", rEllipticNomeQ(0), 0},
      {"rEllipticNomeQ(1)", rEllipticNomeQ(1), 1},
      {"rEllipticNomeQ1(0)", rEllipticNomeQ1(0), 1},
      {"rEllipticNomeQ(1.5)", rEllipticNomeQ(1.5), n},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameValue(c.got, c.want)) << c.what;
}

// The faults of the original methods, each where it showed (values from mpmath).
TEST(EllipticIntegrals, FormerlyWrongValuesNowKeepTheirDigits) {
  vo_test::PipeConsole console;
  // the loop stopped with the mean, before the series: 2.356 instead of 2.221 at k = 0
  EXPECT_TRUE(WithinTolerance(rEllipticP(0.5, 0), 0x1.1c5831add62e4p+1, 16));
  // n = -10 with k = 0.3 tests a large negative characteristic.
  EXPECT_TRUE(WithinTolerance(rEllipticP(-10, 0.3), 0x1.ea42363de22e7p-2, 16));
  // the principal value for n > 1
  EXPECT_TRUE(WithinTolerance(rEllipticP(2, 0.5), -0x1.ee7906310ff0dp-4, 16));
  // at k = 1 the Landen sequence never settles and gave F = phi: F(phi, 1) = atanh(sin phi)
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticF(1, 1.2), std::atanh(std::sin(1.2)), 16));
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticE(1, 1.2), std::sin(1.2), 16));
  // at the largest amplitude, pi/2 rounded down: atanh(sin phi) = ln(4/cos^2 phi)/2 to within 1e-32
  const f64 c = std::cos(kHalfPi);
  // cos(kHalfPi) is about 6.1e-17, not 0, so 4/c² stays finite and the expected value is about
  // ln(2/c) ≈ 38.0.
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticF(1, kHalfPi), 0.5 * std::log(4 / (c * c)), 16));
  // At k = 1, E(φ) = sin φ, which is 1 to within rounding here.
  EXPECT_TRUE(WithinTolerance(rIncompleteEllipticE(1, kHalfPi), 1, 4));
}

// A NaN argument once passed the checks of R_F and R_J and kept their duplication running for
// ever; infinite arguments are outside the domain.
TEST(EllipticIntegrals, NaNArgumentsEndWithNaN) {
  vo_test::PipeConsole console;
  // NaN and both infinities are run through every argument position; the -bad call also gives R_J
  // a p of +∞ when bad is -∞, and -NaN when it is NaN.
  for (f64 bad : {kNaN, kInf, -kInf}) {
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRc(bad, 1)));
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRc(1, bad)));
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRf(bad, 1, 2)));
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRf(1, bad, 2)));
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRf(1, 2, bad)));
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRj(bad, 1, 2, 3)));
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRj(1, 2, 3, bad)));
    EXPECT_TRUE(std::isnan(rCarlsonIntegralRj(1, 2, 3, -bad)));
    EXPECT_TRUE(std::isnan(rIncompleteEllipticP(0.5, bad, 0.5)));
    EXPECT_TRUE(std::isnan(rIncompleteEllipticP(bad, 1, 0.5)));
    EXPECT_TRUE(SameValue(rEllipticP(bad, 0.5), std::isnan(bad) ? bad : 0.0)) << bad;  // infinite n: the integrand vanishes
  }
  EXPECT_TRUE(std::isnan(rEllipticP(kNaN, 0.5)));
  f64 f = -7, e = -7;
  // The status is VO_ERR_ILLEGAL_ARGUMENT for a NaN modulus, a NaN amplitude and an amplitude of
  // 1.6, beyond π/2. The -7 checks after all three calls show that neither output is written on
  // any of them.
  EXPECT_EQ(rIncompleteElliptics(kNaN, 1, &f, &e), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rIncompleteElliptics(0.5, kNaN, &f, &e), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rIncompleteElliptics(0.5, 1.6, &f, &e), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(f, -7);
  EXPECT_EQ(e, -7);
  EXPECT_TRUE(std::isnan(rEllipticK(kNaN)));
  EXPECT_TRUE(std::isnan(rEllipticNomeQ1(kNaN)));
}

// The one line a counting routine writes: the label followed by its count in radix 10; returns
// the count (-1 when the text is anything else).
long long CountLine(const std::string& text, const std::string& label) {
  // With the label "\n terms =  ", the text "\n terms =  17" yields 17, but "\n terms =  17\n" or
  // any second printed line yields -1, so a match also shows that only one line was printed.
  if (text.compare(0, label.size(), label) != 0) return -1;
  const std::string digits = text.substr(label.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(digits);
}

// Each block opens its own PipeConsole, so its Output() holds only what the calls in that block
// printed.
TEST(EllipticIntegrals, IterationCountsGoToTheConsole) {
  {
    vo_test::PipeConsole console;
    rEllipticP(0.3, 0.5);
    const std::string text = console.Output();
    // Greater than 2 means the series summed at least three terms.
    EXPECT_GT(CountLine(text, "\n terms =  "), 2) << text;
  }
  {
    vo_test::PipeConsole console;
    rIncompleteEllipticF(0, 1.3);
    rIncompleteEllipticE(0, 1.3);
    // At k = 0 no steps are needed, and the lines from the two calls follow each other with no
    // trailing newline.
    EXPECT_EQ(console.Output(), "\n Iterative steps= 0\n Iterative steps= 0");
  }
  {
    vo_test::PipeConsole console;
    rEllipticP(0.3, 1.5);
    rEllipticPm(0.3, 1.5);
    rIncompleteEllipticF(0.5, 1.6);
    rEllipticK(0.5);
    // Refused arguments print nothing, and rEllipticK prints no count even for a valid argument.
    EXPECT_EQ(console.Output(), "");
  }
}

TEST(JacobiElliptic, ZeroParameterGivesTheCircularFunctions) {
  vo_test::PipeConsole console;
  // The absolute allowance 1e-15 · |u| grows with u and reaches 1e-13 at u = 100.
  for (f64 u : {-7.0, -1.0, 0.3, 2.5, 4.0, 100.0}) {
    f64 s, c, d;
    ASSERT_EQ(rSnCnDn(0, u, &s, &c, &d), 0);
    EXPECT_TRUE(WithinTolerance(s, std::sin(u), 4, 1e-15 * std::fabs(u))) << u;
    EXPECT_TRUE(WithinTolerance(c, std::cos(u), 4, 1e-15 * std::fabs(u))) << u;
    // At m = 0, dn is exactly 1.
    EXPECT_EQ(d, 1);
  }
  // These signs check the quadrant: 2.5 lies in (π/2, π), where cos < 0, and 4 lies in (π, 3π/2),
  // where sin and cos are both negative.
  f64 s, c, d;
  rSnCnDn(0, 2.5, &s, &c, &d);
  EXPECT_LT(c, 0);
  rSnCnDn(0, 4, &s, &c, &d);
  EXPECT_LT(s, 0);
  EXPECT_LT(c, 0);
}

TEST(JacobiElliptic, ValuesQuadrantsAndRefusals) {
  vo_test::PipeConsole console;
  // sn(u | 0.5) to twelve places
  const f64 us[] = {0.2, 0.7, 1.0, 1.5};
  const f64 sns[] = {0.198021742982, 0.624340090966, 0.803001824896, 0.968176015676};
  // The references have twelve decimals, hence an absolute bound of 5e-13 rather than ulps.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rSn(0.5, us[i]), sns[i], 5e-13) << us[i];
  // k here holds the quarter period K at m = 0.5, not a modulus. sn and cn repeat after 4K, so
  // shifting u by 4K must give the same values.
  const f64 k = rEllipticKm(0.5);
  EXPECT_NEAR(rSn(0.5, 4 * k + 1.0), rSn(0.5, 1.0), 1e-14);
  EXPECT_NEAR(rCn(0.5, 4 * k + 1.0), rCn(0.5, 1.0), 1e-14);
  // negative u: sn odd, cn and dn even (it used to stay at the low end of [0, K])
  f64 s, c, d;
  ASSERT_EQ(rSnCnDn(0.5, -1.0, &s, &c, &d), 0);
  EXPECT_TRUE(WithinTolerance(s, -0x1.9b230e211c374p-1, 8));
  EXPECT_TRUE(WithinTolerance(c, 0x1.3123d736ab190p-1, 8));
  EXPECT_TRUE(WithinTolerance(d, 0x1.a5755bdab35bap-1, 8));
  // m = 1 and negative m, which have no finite quarter period of their own
  EXPECT_TRUE(WithinTolerance(rSn(1, 0.8), std::tanh(0.8), 4));
  EXPECT_TRUE(WithinTolerance(rCn(1, 0.8), 1 / std::cosh(0.8), 4));
  EXPECT_TRUE(WithinTolerance(rDn(-1, 0.8) * rDn(-1, 0.8), 1 + rSn(-1, 0.8) * rSn(-1, 0.8), 8));
  EXPECT_EQ(rSn(0.7, 0), 0.0);
  // cs = cn/sn, and sn(0) = 0, which gives NaN rather than infinity.
  EXPECT_TRUE(std::isnan(rCs(0.7, 0)));  // a zero divisor
  // The outputs are set to -7 first, so the checks afterwards show that no refusal wrote any of
  // them. m of 1.5 or -1.5, NaN m, NaN u and infinite u are all refused.
  s = c = d = -7;
  EXPECT_EQ(rSnCnDn(1.5, 1, &s, &c, &d), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rSnCnDn(-1.5, 1, &s, &c, &d), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rSnCnDn(kNaN, 1, &s, &c, &d), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rSnCnDn(0.5, kNaN, &s, &c, &d), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rSnCnDn(0.5, kInf, &s, &c, &d), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(s, -7);
  EXPECT_EQ(c, -7);
  EXPECT_EQ(d, -7);
  EXPECT_TRUE(std::isnan(rSn(1.5, 1)));
  EXPECT_TRUE(std::isnan(rSd(0.5, kNaN)));
}

TEST(JacobiElliptic, InversesAndTheirDomains) {
  vo_test::PipeConsole console;
  // At m = 0, sn is sin, so the inverse of sin(π/4) is π/4.
  EXPECT_TRUE(WithinTolerance(rSnInv(0, std::sin(0.25 * kPi)), 0.25 * kPi, 4));
  // Round trips, each allowed 16 eps of u plus what one rounding of the function value moves u:
  // |t du/dt| = sn/(cn dn) for sn, cn/(sn dn) for cn, the targets' condition.
  for (f64 m : {0.2, 0.9, 0.99}) {
    for (f64 u : {1e-9, 0.4, 1.1}) {
      const f64 s = rSn(m, u), c = rCn(m, u), d = rDn(m, u);
      // At m = 0.2 and u = 1e-9, s ≈ 1e-9 and c, d ≈ 1. That makes snSlack about 16e-9 eps while
      // cnSlack is about 1.6e10 eps, since cn is flat near 0 and one rounding of c moves u far
      // more.
      const f64 snSlack = 16 * kEpsilon * s / (c * d), cnSlack = 16 * kEpsilon * c / (s * d);
      EXPECT_TRUE(WithinTolerance(rSnInv(m, s), u, 16, snSlack)) << m << " " << u;
      EXPECT_TRUE(WithinTolerance(rCnInv(m, c), u, 16, cnSlack)) << m << " " << u;
      // rIncompleteEllipticFm takes (sin φ, m), the reverse order of rSnInv, and inverts sn the
      // same way.
      EXPECT_TRUE(WithinTolerance(rIncompleteEllipticFm(s, m), u, 16, snSlack)) << m << " " << u;
    }
  }
  const f64 n = kNaN;
  const struct {
    const char* what;
    f64 got, want;
  } cases[] = {
      {"rSnInv(0.5, 1.2)", rSnInv(0.5, 1.2), n},    {"rSnInv(0.5, -0.1)", rSnInv(0.5, -0.1), n},
      {"rCnInv(0.5, 1.1)", rCnInv(0.5, 1.1), n},    {"rDnInv(0.5, 0.5)", rDnInv(0.5, 0.5), n},
      {"rDnInv(0.5, 1.01)", rDnInv(0.5, 1.01), n},  {"rSnInv(1.5, 0.5)", rSnInv(1.5, 0.5), n},
      {"rSnInv(-0.5, 0.5)", rSnInv(-0.5, 0.5), n},  {"rSnInv(0.5, NaN)", rSnInv(0.5, n), n},
      {"rSnInv(1, 1)", rSnInv(1, 1), kInf},         {"rSnInv(0.3, 0)", rSnInv(0.3, 0), 0},
      {"rDnInv(0, 1)", rDnInv(0, 1), 0.25 * kPi},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameValue(c.got, c.want)) << c.what;
}

TEST(JacobiElliptic, EveryEvaluationWritesItsStepCount) {
  {
    vo_test::PipeConsole console;
    rSn(0.5, 1.0);
    const std::string text = console.Output();
    EXPECT_GT(CountLine(text, "\n Iterative steps= "), 0) << text;
  }
  {
    vo_test::PipeConsole console;  // the first midpoint of [0, K] already meets the target
    EXPECT_TRUE(WithinTolerance(rSnInv(0, std::sin(0.25 * kPi)), 0.25 * kPi, 4));
    // The output is exactly one line with a count of 0, since the first midpoint already meets the
    // target.
    EXPECT_EQ(console.Output(), "\n Iterative steps= 0");
  }
  {
    vo_test::PipeConsole console;
    rCnInv(0.5, 0.5);
    const std::string text = console.Output();
    EXPECT_GT(CountLine(text, "\n Iterative steps= "), 0) << text;
  }
  {
    vo_test::PipeConsole console;
    rSnInv(0.5, 1.2);
    rDnInv(0.5, 0.5);
    rSn(1.5, 1);
    // Refused arguments, for the inverses and for rSn alike, print no step count.
    EXPECT_EQ(console.Output(), "");
  }
}

}  // namespace
