// Characteristic functions phi(t) = E[exp(i t X)] and moment-generating functions
// M(t) = E[exp(t X)] of distributions whose parameters mean what they mean in the
// distribution functions. Invalid parameters give (___NAN, 0) and ___NAN; so does a t at which
// the expectation diverges. Stateless.
#pragma once

#include "runtime/complex_value.h"
#include "runtime/vo_types.h"

// COMPLEX is returned by value like the two doubles it holds (its copy is trivial); clang notes
// only that its constructors make it more than a C struct.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
VO_API COMPLEX pcChfBernoulli(f64 t, f64 p);
VO_API COMPLEX pcChfCauchy(f64 t, f64 x0, f64 gamma);
VO_API COMPLEX pcChfExponential(f64 t, f64 lambda);
VO_API COMPLEX pcChfNormal(f64 t, f64 mu, f64 sigma);
VO_API COMPLEX pcChfPoisson(f64 t, f64 lambda);
VO_API COMPLEX pcChfUniform(f64 t, f64 c, f64 w);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

VO_API f64 pMgfBernoulli(f64 t, f64 p);
// Always ___NAN: the Cauchy distribution has no moment-generating function.
VO_API f64 pMgfCauchy(f64 t, f64 x0, f64 gamma);
VO_API f64 pMgfExponential(f64 t, f64 lambda);
VO_API f64 pMgfNormal(f64 t, f64 mu, f64 sigma);
VO_API f64 pMgfPoisson(f64 t, f64 lambda);
VO_API f64 pMgfUniform(f64 t, f64 c, f64 w);
// e^(mu t) B(1 - s t, 1 + s t) for |t| < 1/s.
VO_API f64 pMGFLogistic(f64 t, f64 mu, f64 s);
// The Weibull function for k >= 1: its power series in t lambda, or where that cancels or
// converges too slowly, the defining integral. ___NAN where the expectation diverges
// (k = 1, t lambda >= 1) or neither converges.
VO_API f64 pMGfWeibull(f64 t, f64 k, f64 lambda);
