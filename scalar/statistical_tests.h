// A chi-square goodness-of-fit test, confidence half-widths of fitted parameters, and the
// inverse-variance combination of normal measurements with its consistency score and the
// search for the error inflation that makes them consistent. Stateless.
#pragma once

#include "runtime/vo_types.h"

// chi2 = sum (obs_i - model_i)^2/variance over m points; *pValue = P(chi-square of dof
// degrees of freedom > chi2), *reduced = chi2/dof when reduced is given. 25 for dof = 0 or
// m = 0, 14 for a null obs or model or a zero variance, 18 for a null pValue.
VO_API ErrorCode pTestChiSquare(u64 dof, u64 m, const f64* obs, const f64* model, f64 variance, f64* pValue,
                                f64* reduced);
// Half-widths out_i = sqrt((F - 1) a_i s C_ii) of m parameters fitted to n points, at the
// probability p, from the factors a, the scale s and the m x m matrix C. 25 for n < 2, p
// outside [0, 1], s < 0, m = 0 or a null a or C; 18 for a null out.
VO_API ErrorCode pAnovaTest(u64 n, f64 p, const f64* a, f64 s, const f64* C, u64 m, f64* out);
// -ln of the product of the n normal densities N(mu_i, sigma_i) at x; ___NAN for a null array.
VO_API f64 pDfNormalCombiMlp(f64 x, u32 n, const f64* mu, const f64* sigma);
// The mean of the n measurements x_i weighted by 1/(s_i f)^2, its standard deviation and the
// consistency score (which uses the uninflated s_i). 14 for a null x or s, 18 for a null
// output.
VO_API ErrorCode pNormalBayCombi(u32 n, const f64* x, const f64* s, f64* mean, f64* sd, f64* score, f64 f);
// The combination at f = 1 (sd0, score0), then the smallest inflation factor f on a ladder of
// growth steps shrinking from 2 towards 1 at which the score falls below the threshold, with
// the mean, sd and score that belong to it. 25 when the score at f = 1 is not finite (a zero,
// infinite or NaN standard error among the inputs), turns NaN on the way, or the threshold is
// NaN: the search would never end. 18 for a null output.
VO_API ErrorCode pNormalBayCombiCor(u32 n, const f64* x, const f64* s, f64* mean, f64* sd0, f64* sd, f64* score0,
                                    f64* score, f64* f, f64 threshold);
