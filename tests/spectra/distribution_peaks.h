// The peaks of a rate distribution, as the inverse Laplace tests count them: each run of
// neighbouring grid points above a tenth of the largest amplitude is one peak, at its largest
// point (a shoulder is no peak of its own).
#pragma once

#include <vector>

#include "runtime/vo_types.h"

namespace spectra_test {

inline std::vector<u64> DistributionPeaks(const f64* a, u64 n) {
  f64 top = 0;
  for (u64 k = 0; k < n; ++k)
    if (a[k] > top) top = a[k];
  std::vector<u64> peaks;
  for (u64 k = 0; k < n;) {
    if (!(a[k] > 0.1 * top)) {
      ++k;
      continue;
    }
    u64 best = k;
    for (; k < n && a[k] > 0.1 * top; ++k)
      if (a[k] > a[best]) best = k;
    peaks.push_back(best);
  }
  return peaks;
}

}  // namespace spectra_test
