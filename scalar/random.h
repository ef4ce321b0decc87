// The process-wide uniform random generator and the variates drawn directly from it.
// Park-Miller minimal standard (16807 mod 2^31 - 1, Schrage's decomposition) behind a
// 32-entry Bays-Durham shuffle, seeded from the clock on the first draw.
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
VO_API u32 pRgPoisson(f64 lambda);

namespace vo {
// Seeds the generator as its first draw would, from a chosen counter value instead of the
// clock, and forgets any cached normal deviate: tests use it for reproducible streams.
void SeedUniformGenerator(u64 counterValue);
}  // namespace vo
