#include "spectra/baseline.h"

#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "runtime/memory.h"

namespace {

// One pass: B smoothed forward in place, a copy W smoothed backward, then B := min(B, W).
void AblationPass(u64 n, f64* b, f64* w, f64 alpha) {
  for (u64 i = 0; i < n; ++i) w[i] = b[i];
  for (u64 i = 1; i < n; ++i) b[i] = b[i - 1] + alpha * (b[i] - b[i - 1]);
  for (u64 i = n - 1; i > 0; --i) w[i - 1] = w[i] + alpha * (w[i - 1] - w[i]);
  for (u64 i = 0; i < n; ++i)
    if (w[i] < b[i]) b[i] = w[i];
}

}  // namespace

VO_API ErrorCode RArrAblativeBc(u64 n, f64* data, f64* baseline, u64 width, u64 passes) {
  if (!data || n == 0) return VO_ERR_MISSING_INPUT;
  // The smoothing factor is 1.2345/width: a width of 0 would make it infinite.
  if (width < 1) return VO_ERR_ILLEGAL_ARGUMENT;
  u32 status = 0;
  f64* work = RArrNew(&status, n);
  if (status) return status;
  f64* b = baseline;
  if (!b) {
    b = RArrNewCopy(&status, n, data);
    if (status) {
      Kill(work);
      return status;
    }
  } else if (b != data) {
    for (u64 i = 0; i < n; ++i) b[i] = data[i];
  }
  const f64 alpha = 1.2345 / static_cast<f64>(width);
  for (u64 p = 0; p < passes; ++p) AblationPass(n, b, work, alpha);
  Kill(work);
  if (b != data) status = RArrSub2(n, b, data, 1.0);
  if (b != baseline) Kill(b);
  return status;
}
