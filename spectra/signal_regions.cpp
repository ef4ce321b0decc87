#include "spectra/signal_regions.h"

#include <cstring>

#include "realarray/savitzky_golay.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "realarray/sample_statistics.h"
#include "runtime/special_reals.h"
#include "spectra/sarr.h"
#include "spectra/sarr_arith.h"

using namespace vo;

namespace {

constexpr u64 kMinimumWindow = 10;
constexpr f64 kDefaultThreshold = 7.0;

// Savitzky-Golay settings of the derivative.
constexpr u64 kFilterOrder = 3;
constexpr u64 kFilterPoints = 17;

// The noise level is the spread of the derivative itself over the points that are not signal:
// its standard deviation, recomputed over the values below kNoiseClippingFactor times the
// previous spread until the spread settles (a few passes on plain noise, some twenty when a
// solvent line thousands of times the noise inflates the first spreads). The pass limit only
// guards against a clipping that swaps between two sets of points.
constexpr f64 kNoiseClippingFactor = 3.0;
constexpr u64 kNoiseClippingPassLimit = 100;

u64 EffectiveWindow(u64 n, u64 window) {
  const u64 w = window != 0 ? window : n / 50;  // 2 % of the points
  return w > kMinimumWindow ? w : kMinimumWindow;
}

// Index of the first flagged point at or after i, n when there is none.
u64 NextFlagged(const u32* flags, u64 n, u64 i) {
  while (i < n && flags[i] == 0) ++i;
  return i;
}

// Index of the first unflagged point at or after i, n when there is none.
u64 NextUnflagged(const u32* flags, u64 n, u64 i) {
  while (i < n && flags[i] != 0) ++i;
  return i;
}

void FlagRange(u32* flags, u64 from, u64 to) {
  for (u64 i = from; i < to; ++i) flags[i] = 1;
}

}  // namespace

namespace vo {

void FillSignalGaps(u32* flags, u64 n, u64 w) {
  u64 gapStart = NextUnflagged(flags, n, NextFlagged(flags, n, 0));
  while (gapStart < n) {
    const u64 gapEnd = NextFlagged(flags, n, gapStart);
    if (gapEnd == n) return;
    if (gapEnd - gapStart < w) FlagRange(flags, gapStart, gapEnd);
    gapStart = NextUnflagged(flags, n, gapEnd);
  }
}

void WidenSignalRegions(u32* flags, u64 n, u64 e) {
  u64 i = 0;
  while (i < n) {
    const u64 a = NextFlagged(flags, n, i);
    if (a == n) return;
    const u64 b = NextUnflagged(flags, n, a);
    const u64 before = a > e ? a - e : 0;
    const u64 after = n - b > e ? b + e : n;
    FlagRange(flags, before, a);
    FlagRange(flags, b, after);
    i = after;
  }
}

}  // namespace vo

namespace {

// The derivative at the points of each end comes from an off-centre coefficient set, which
// passes more of the noise than the central set does (the outermost 17-point cubic set 3.5
// times as much): a point there is signal only when it reaches the limit raised by the ratio
// of the two sets' norms. Held to the central limit, about every tenth spectrum of plain
// noise would begin or end with a false region. Sets that pass less noise keep the limit.
ErrorCode HoldEndsToTheirNoise(u64 n, const f64* derivative, u32* flags, f64 limit) {
  const u64 points = kFilterPoints > n ? (n - 1) | 1 : kFilterPoints;  // as the filter shortens it
  const u64 half = points / 2;
  f64 centralNorm = 0.0;
  for (u64 k = 0; k <= half; ++k) {
    u32 status = VO_OK;
    f64 norm = 0.0;
    f64* set = NewSGcoefficients(1, points, kFilterOrder, -static_cast<f64>(k), &norm, &status);
    if (!set) return status != VO_OK ? status : VO_ERR_ALLOC;
    Kill(set);
    if (k == 0) {
      centralNorm = norm;
      continue;
    }
    if (!(norm > centralNorm)) continue;
    // Offset -k serves point half - k at the start; the mirrored set +k point n - 1 - half + k.
    const f64 raised = limit * (norm / centralNorm);
    const u64 front = half - k, back = n - 1 - half + k;
    flags[front] = rAbs(derivative[front]) >= raised ? 1 : 0;
    flags[back] = rAbs(derivative[back]) >= raised ? 1 : 0;
  }
  return VO_OK;
}

// Marks the points whose derivative magnitude reaches the threshold times the noise level of
// the derivative, on the working copy. The threshold is measured on what it tests: apodization
// and zero filling make the noise of a spectrum smooth and correlated from point to point, so
// a level taken from the spectrum (the residual of a smoothing, say) says little about the
// noise of its derivative and lets a quarter of pure noise pass as signal.
ErrorCode FlagSteepPoints(u64 n, f64* work, u32* flags, u32 mode, f64 threshold) {
  ErrorCode status = VO_OK;
  if (mode == 0) {
    status = SArrIpReplaceRealByMagnitude(n, work);
    if (status != VO_OK) return status;
  }
  f64 norm = 0.0;
  status = RArrSavitskyGolayEx(n, work, work, &norm, 0.0, 1, kFilterOrder, kFilterPoints, 0, nullptr);
  if (status != VO_OK) return status;
  const f64 noise = pRArrStdThreshold(n, work, kNoiseClippingFactor, kNoiseClippingPassLimit);
  const f64 limit = threshold * noise;
  for (u64 i = 0; i < n; ++i) flags[i] = rAbs(work[i]) >= limit ? 1 : 0;
  return HoldEndsToTheirNoise(n, work, flags, limit);
}

}  // namespace

VO_API ErrorCode SArrFindSignalRegions(u64 n, const f64* s, u32* flags, u32 mode, f64 threshold, u64 window) {
  if (!s) return VO_ERR_MISSING_INPUT;
  if (!flags) return VO_ERR_MISSING_OUTPUT;
  // Every flag gets a defined value, also when the spectrum is too short or a step fails.
  for (u64 i = 0; i < n; ++i) flags[i] = 0;
  const u64 w = EffectiveWindow(n, window);
  if (threshold <= 0.0) threshold = kDefaultThreshold;
  if (n < w) return VO_OK;

  // A working copy of the spectrum, a shared block that the next search takes again.
  if (n > ~u64{0} / (2 * sizeof(f64))) return VO_ERR_ALLOC;
  auto* work = static_cast<f64*>(vo::NewSharedBlock(2 * n * sizeof(f64), false));
  if (!work) return VO_ERR_ALLOC;
  std::memcpy(work, s, 2 * n * sizeof(f64));
  const ErrorCode status = FlagSteepPoints(n, work, flags, mode, threshold);
  vo::ReleaseSharedBlock(work);
  if (status != VO_OK) {
    for (u64 i = 0; i < n; ++i) flags[i] = 0;
    return status;
  }
  vo::FillSignalGaps(flags, n, w);
  vo::WidenSignalRegions(flags, n, w / 3);
  return VO_OK;
}
