// The process-wide uniform random generator and the random variates built on it.
// Park-Miller minimal standard (16807 mod 2^31 - 1, Schrage's decomposition) behind a
// 32-entry Bays-Durham shuffle, seeded from the clock on the first draw. Every variate draws
// its first uniform before anything else, after its parameter checks; the inversion variates
// (Beta, chi-square, F, Student) are the quantile of one uniform and pass their parameters to
// the quantile unchecked.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 pRgUniform0();
VO_API f64 pRgUniform(f64 centre, f64 width);
VO_API f64 pRgNormal0();
VO_API f64 pRgNormal(f64 mean, f64 sigma);
VO_API f64 pRgExponential0();
VO_API f64 pRgExponential(f64 lambda);
VO_API f64 pRgCauchy0();
VO_API f64 pRgCauchy(f64 location, f64 scale);
VO_API u32 pRgBernoulli(f64 p);
// A Poisson count; 0xFFFFFFFF for lambda < 0 and for a mean whose counts would not fit 32 bits.
VO_API u32 pRgPoisson(f64 lambda);
VO_API f64 pRgBeta(f64 a, f64 b);
VO_API f64 pRgChiSquare(u64 n);
VO_API f64 pRgFisherSnedecor(f64 d1, f64 d2);
VO_API f64 pRgStudent(f64 nu, f64 mu, f64 sigma);
VO_API f64 pRgStudent0(f64 nu);

namespace vo {
// Seeds the generator as its first draw would, from a chosen counter value instead of the
// clock, and forgets any cached normal deviate: tests use it for reproducible streams.
void SeedUniformGenerator(u64 counterValue);
// One step of the congruential generator behind the shuffle: the seed that follows `seed`.
i32 UniformGeneratorStep(i32 seed);
}  // namespace vo
