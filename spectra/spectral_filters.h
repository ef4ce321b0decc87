// Smaller spectral routines: convolution and Savitzky-Golay filtering of both halves of an
// SArr, the resolution booster built on the second derivative, the two-half histogram of the
// automatic baseline correction, the complex autocorrelation, the effective number of peaks
// of a stick spectrum, and three exported placeholders.
#pragma once

#include "realarray/savitzky_golay.h"
#include "runtime/vo_types.h"

// Flags of the spectral Savitzky-Golay routines: SG_KEEP_WINDOW (1) uses the caller's order and
// points; SG_UNSCALED_DERIVATIVE (2) leaves a derivative per sample instead of per line width.
enum : u32 {
  SG_REAL_ONLY = 4,  // filter the real half only
};

VO_API ErrorCode SArrConvolute(u64 n, const f64* in, f64* out, u64 m, const f64* h);
VO_API ErrorCode SArrSavitskyGolay(u64 n, const f64* in, f64* out, f64 width, u64 deriv, u64* order, u64* points,
                                   f64* norm, u32 flags);
VO_API ErrorCode SArrResolutionBooster(u64 n, const f64* in, f64* out, f64 width, f64 noise, f64 k, u64 mode,
                                       u64* order, u64* points, f64* norm, u32 flags);
VO_API ErrorCode SArrHistogram(u64 n, const f64* s, f64* hist, u64 bins, f64 width, u64 skip);
VO_API ErrorCode SArrAutoCorr(u64 n, const f64* in, f64* out, u32 raw);
VO_API ErrorCode RArrEffectivePeaks(u64 n, const f64* amp, const f64* pos, f64 width, f64* result, u32 unused,
                                    u32 k);
VO_API ErrorCode RArrArtifactRemoval(f64* data, i32 first, i32 last, const void* params);
VO_API ErrorCode SArrArtifactRemoval(f64* s, u32 n, i32 mode, const void* params);
VO_API ErrorCode RArrMonotoneFilter(u64 a, u64 b, u64 c, u64 d);
