// Smaller spectral routines: convolution and Savitzky-Golay filtering of both halves of an
// SArr, the resolution booster built on the second derivative, the two-half histogram of the
// automatic baseline correction, the complex autocorrelation, the effective number of peaks
// of a stick spectrum, and three exported placeholders.
#pragma once

#include "runtime/vo_types.h"

VO_API ErrorCode SArrHistogram(u64 n, const f64* s, f64* hist, u64 bins, f64 width, u64 skip);
VO_API ErrorCode SArrAutoCorr(u64 n, const f64* in, f64* out, u32 raw);
VO_API ErrorCode RArrEffectivePeaks(u64 n, const f64* amp, const f64* pos, f64 width, f64* result, u32 unused,
                                    u32 k);
VO_API ErrorCode RArrArtifactRemoval(f64* data, i32 first, i32 last, const void* params);
VO_API ErrorCode SArrArtifactRemoval(f64* s, u32 n, i32 mode, const void* params);
VO_API ErrorCode RArrMonotoneFilter(u64 a, u64 b, u64 c, u64 d);
