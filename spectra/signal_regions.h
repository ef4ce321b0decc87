// Signal regions of a spectrum: the points whose first derivative stands out of the noise,
// with short gaps closed and every region widened, so that a caller can keep only the
// columns that carry signal.
#pragma once

#include "runtime/vo_types.h"

// Writes flags[i] = 1 for a signal point of the n-point SArr s, 0 for a baseline point: a point
// whose first derivative (17-point cubic Savitzky-Golay) reaches threshold times the noise
// level of that derivative (its clipped standard deviation), before short gaps are closed
// and regions widened. mode 0 measures the magnitude, any other mode the real part.
// threshold <= 0 means 7 noise levels; window = 0 means n/50; the window is at least 10
// points, and a spectrum shorter than the window has no region. Every flag is written (zero
// first) once s and flags are there, whatever the outcome. 14 for a missing s, 18 for missing
// flags, otherwise the status of the working copy or of the Savitzky-Golay step.
VO_API ErrorCode SArrFindSignalRegions(u64 n, const f64* s, u32* flags, u32 mode, f64 threshold, u64 window);

namespace vo {
// The two closing steps of the search, on flags of n points (1 signal, 0 baseline).
// Flags every run of unflagged points shorter than w that lies between two flagged points; a
// run at either end of the spectrum stays as it is.
void FillSignalGaps(u32* flags, u64 n, u64 w);
// Widens every region by e points on both sides, within the spectrum.
void WidenSignalRegions(u32* flags, u64 n, u64 e);
}  // namespace vo
