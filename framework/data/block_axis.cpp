/*
 * Evaluates a BlockAxis: Value prefers the measured list over the grid, Values gathers it for
 * every block, and Reversed mirrors the axis.
 */
#include "framework/data/block_axis.h"

#include <algorithm>

f64 vo::BlockAxis::Value(u64 k) const {
  if (IsMeasured()) return k < measured.size() ? measured[k] : kNaN;
  if (k >= count) return kNaN;
  return count == 1 ? first : RArrGridValue(k, grid, count, first, last);
}

std::vector<f64> vo::BlockAxis::Values() const {
  std::vector<f64> values(count);
  // Sized by count, so blocks beyond a shorter measured list read NaN.
  for (u64 k = 0; k < count; ++k) values[k] = Value(k);
  return values;
}

vo::BlockAxis vo::BlockAxis::Reversed() const {
  BlockAxis reversed = *this;
  reversed.first = last;
  reversed.last = first;
  std::reverse(reversed.measured.begin(), reversed.measured.end());
  std::reverse(reversed.measuredText.begin(), reversed.measuredText.end());
  return reversed;
}
