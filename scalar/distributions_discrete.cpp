// Poisson counts, the continuous Poisson distribution and Bernoulli trials.
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/distributions.h"
#include "scalar/gamma.h"
#include "scalar/incomplete_gamma_beta.h"

namespace {

constexpr f64 k1DivE = 0.36787944117144233;

// lambda^x e^-lambda/Gamma(x + 1) for lambda > 0 and x >= 0: from the power itself while its
// factors are numbers (a power rounds once, where exp(x ln lambda) would carry x |ln lambda|
// eps), else as the incomplete Gamma prefactor lambda^(x+1) e^-lambda/Gamma(x + 1) over
// lambda, which combines the large terms of x ln lambda - lambda - ln Gamma(x + 1) before they
// are evaluated.
constexpr f64 kPoissonPowerLimit = 100.0;

f64 PoissonTerm(f64 x, f64 lambda) {
  if (x == 0.0) return std::exp(-lambda);
  if (std::isinf(lambda)) return 0.0;
  if (x < kPoissonPowerLimit && lambda < kPoissonPowerLimit) {
    const f64 power = std::pow(lambda, x);
    const f64 term = power * std::exp(-lambda) * r1DivGamma(x + 1.0);
    if (std::isnormal(power) && std::isnormal(term)) return term;
  }
  return vo::GammaIncPrefactor(x + 1.0, lambda) / lambda;
}

}  // namespace

VO_API f64 pMfPoisson(u64 k, f64 lambda) {
  if (lambda < 0.0) return ___NAN;
  if (lambda == 0.0) return k == 0 ? 1.0 : 0.0;
  return PoissonTerm(static_cast<f64>(k), lambda);
}

VO_API f64 pMfPoisson0(u64 k) { return k1DivE * r1DivGamma(static_cast<f64>(k) + 1.0); }

VO_API f64 pCfPoisson(u64 k, f64 lambda) {
  if (lambda < 0.0) return ___NAN;
  if (lambda == 0.0) return 1.0;
  return rGammaIncQ(static_cast<f64>(k) + 1.0, lambda);
}

VO_API f64 pCfPoisson0(u64 k) { return rGammaIncQ(static_cast<f64>(k) + 1.0, 1.0); }

VO_API f64 pMfContPoisson(f64 x, f64 lambda) {
  if (lambda < 0.0 || x < 0.0) return ___NAN;
  if (lambda <= vo::kMinReal) return x > vo::kMinReal ? 0.0 : 1.0;
  return PoissonTerm(x, lambda);
}

VO_API f64 pCfContPoisson(f64 x, f64 lambda) {
  if (lambda < 0.0) return ___NAN;
  if (lambda == 0.0) return 1.0;
  if (x < 0.0) return 0.0;
  return rGammaIncQ(x + 1.0, lambda);
}

VO_API f64 pMfBernoulli(u64 k, f64 p) {
  if (p < 0.0 || p > 1.0) return ___NAN;
  if (k == 0) return 1.0 - p;
  return k == 1 ? p : 0.0;
}

VO_API f64 pCfBernoulli(u64 k, f64 p) {
  if (p < 0.0 || p > 1.0) return ___NAN;
  return k == 0 ? 1.0 - p : 1.0;
}
