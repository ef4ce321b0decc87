// Densities, mass functions, distribution functions and quantiles of fourteen probability
// distributions. Stateless scalar routines: the point (x, k or the probability p) first, then
// the location, then the scale or shape parameters. Names: pDf density, pMf mass function,
// pCf P(X <= x), pCfU P(X > x), pQf the quantile; a trailing 0 marks the standard form.
//
// Invalid parameters and probabilities outside [0, 1] give ___NAN; a quantile at p = 0 or 1
// of an unbounded support gives ___MnsINF or ___PlsINF, and a density pole ___PlsINF. A
// probability is always tested before any parameter. A NaN parameter fails no test and comes
// out of the formula as NaN. Counts (Poisson and Bernoulli outcomes, chi-square degrees of
// freedom) are u64.
//
// Every value keeps its relative precision in the tails: the lower tails are computed
// directly, never as 1 less the upper one, and quantiles below the median never as the
// reflection of one above it.
#pragma once

#include "runtime/vo_types.h"

// Normal, mean mu and standard deviation sigma (sigma = 0 is refused by the density and the
// distribution function; the quantile does not check it).
VO_API f64 pDfNormal0(f64 z);
VO_API f64 pDfNormal(f64 x, f64 mu, f64 sigma);
VO_API f64 pCfNormal0(f64 z);
VO_API f64 pCfNormal(f64 x, f64 mu, f64 sigma);
VO_API f64 pQfNormal0(f64 p);
VO_API f64 pQfNormal(f64 p, f64 mu, f64 sigma);

// Cauchy, location x0 and half width at half maximum gamma > 0 (not checked by the quantile).
VO_API f64 pDfCauchy0(f64 z);
VO_API f64 pDfCauchy(f64 x, f64 x0, f64 gamma);
VO_API f64 pCfCauchy0(f64 z);
VO_API f64 pCfCauchy(f64 x, f64 x0, f64 gamma);
VO_API f64 pQfCauchy0(f64 p);
VO_API f64 pQfCauchy(f64 p, f64 x0, f64 gamma);

// Exponential, rate lambda > 0. The standard density refuses z < 0, the distribution
// function gives 0 there.
VO_API f64 pDfExponential0(f64 z);
VO_API f64 pDfExponential(f64 x, f64 lambda);
VO_API f64 pCfExponential0(f64 z);
VO_API f64 pCfExponential(f64 x, f64 lambda);
VO_API f64 pQfExponential0(f64 p);
VO_API f64 pQfExponential(f64 p, f64 lambda);

// Uniform on [c - w/2, c + w/2], centre c and width w != 0; the density is 1/2 of its inner
// value at the two ends.
VO_API f64 pDfUniform0(f64 z);
VO_API f64 pDfUniform(f64 x, f64 c, f64 w);
VO_API f64 pCfUniform0(f64 z);
VO_API f64 pCfUniform(f64 x, f64 c, f64 w);
VO_API f64 pQfUniform0(f64 p);
VO_API f64 pQfUniform(f64 p, f64 c, f64 w);

// Logistic, location mu and scale s > 0.
VO_API f64 pDfLogistic(f64 x, f64 mu, f64 s);
VO_API f64 pCfLogistic(f64 x, f64 mu, f64 s);
VO_API f64 pCfULogistic(f64 x, f64 mu, f64 s);
VO_API f64 pQfLogistic(f64 p, f64 mu, f64 s);

// Weibull, shape k >= 0 and scale lambda >= 0; x < 0 lies outside the support.
VO_API f64 pDfWeibull(f64 x, f64 k, f64 lambda);
VO_API f64 pCfWeibull(f64 x, f64 k, f64 lambda);
VO_API f64 pCfUWeibull(f64 x, f64 k, f64 lambda);

// Maxwell-Boltzmann speeds of scale a > 0, for x > 0.
VO_API f64 pDfMaxwellBoltzmann(f64 x, f64 a);
VO_API f64 pCfMaxwellBoltzmann(f64 x, f64 a);

// Student's t with real degrees of freedom nu > 0, location mu and scale sigma > 0 (the
// quantile checks neither).
VO_API f64 pDfStudent(f64 x, f64 nu, f64 mu, f64 sigma);
VO_API f64 pDfStudent0(f64 t, f64 nu);
VO_API f64 pCfStudent(f64 x, f64 nu, f64 mu, f64 sigma);
VO_API f64 pCfStudent0(f64 t, f64 nu);
VO_API f64 pQfStudent(f64 p, f64 nu, f64 mu, f64 sigma);
VO_API f64 pQfStudent0(f64 p, f64 nu);

// Chi-square with n > 0 degrees of freedom; the density at 0 of n = 1 is the pole, ___NAN.
VO_API f64 pDfChiSquare(f64 x, u64 n);
VO_API f64 pCfChiSquare(f64 x, u64 n);
VO_API f64 pQfChiSquare(f64 p, u64 n);

// Fisher-Snedecor F with real degrees of freedom d1, d2 > 0. The density below 5 eps is its
// value at 0: 1 for d1 = 2, 0 above, ___PlsINF below.
VO_API f64 pDfFisherSnedecor(f64 x, f64 d1, f64 d2);
VO_API f64 pCfFisherSnedecor(f64 x, f64 d1, f64 d2);
VO_API f64 pQfFisherSnedecor(f64 p, f64 d1, f64 d2);

// Beta on [0, 1], shapes a, b > 0.
VO_API f64 pDfBeta(f64 x, f64 a, f64 b);
VO_API f64 pCfBeta(f64 x, f64 a, f64 b);
VO_API f64 pQfBeta(f64 p, f64 a, f64 b);

// Poisson counts of mean lambda >= 0, and the continuous Poisson, whose real outcome x
// takes the place of the count in the same formulas.
VO_API f64 pMfPoisson(u64 k, f64 lambda);
VO_API f64 pMfPoisson0(u64 k);
VO_API f64 pCfPoisson(u64 k, f64 lambda);
VO_API f64 pCfPoisson0(u64 k);
VO_API f64 pMfContPoisson(f64 x, f64 lambda);
VO_API f64 pCfContPoisson(f64 x, f64 lambda);

// Bernoulli trial of success probability p in [0, 1].
VO_API f64 pMfBernoulli(u64 k, f64 p);
VO_API f64 pCfBernoulli(u64 k, f64 p);

namespace vo {
// A standard score carried beyond double precision, z = hi + lo: the rounding of (x - mu)/sigma
// would otherwise be magnified z^2 times by exp(-z^2/2).
struct SplitScore {
  f64 hi;
  f64 lo;
};
SplitScore StandardScore(f64 x, f64 mu, f64 sigma);
// exp(-z^2/2)/sqrt(2 pi) with z^2 formed exactly, and the lower tail Phi(z) with its relative
// precision kept however far below the mean z lies.
f64 NormalDensity(SplitScore z);
f64 NormalLowerTail(SplitScore z);

// The quantile of an unbounded support where p is not inside (0, 1): ___MnsINF at 0,
// ___PlsINF at 1, ___NAN elsewhere (true, *value set); false for 0 < p < 1.
bool UnboundedQuantileEnd(f64 p, f64* value);

// The rational approximation of the upper standard normal quantile at a tail probability
// q in (0, 0.5] (absolute error below 4.5e-4): a start for the exact quantile, and the
// confidence factor of the parameter half-widths.
f64 NormalQuantileRough(f64 q);
}  // namespace vo
