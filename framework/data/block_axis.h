// The block axis of a data set: where each block lies along the set's second dimension, the
// gradient of each step before the VIZA transform and the diffusion coefficient of each row
// after it. A set states it as a grid from a first to a last value, in a unit, and, when its
// importer knew every step's gradient, as the value measured for each block; the measured
// values then place the blocks, since a gradient list need not be evenly spaced (a ramp even
// in g^2, a repeated first step). The projection's axis, the block read-out, the VIZA step and
// the Bruker export all take the blocks' values from this one type, which the acquisition
// accessor (acquisition_parameters.h) makes from the parameters and writes back to them.
#pragma once

#include <string>
#include <vector>

#include "realarray/grids.h"
#include "runtime/special_reals.h"
#include "runtime/vo_types.h"

namespace vo {

inline constexpr char kGradientUnit[] = "G/cm";     // the gradients an importer states
inline constexpr char kDiffusionUnit[] = "cm^2/s";  // the coefficients of the VIZA transform

struct BlockAxis {
  u64 grid = GRID_LIN;        // a grid type of realarray/grids.h
  f64 first = kNaN;           // the first block's place on the grid, and the last one's
  f64 last = kNaN;
  u64 count = 0;              // blocks
  std::string unit;           // empty: the set states none
  std::vector<f64> measured;  // one value per block, in block order; empty: the grid places them
  // Each measured value as the parameters state it, which a writer puts back to the last digit
  // (empty for an axis made otherwise: the writer then writes the numbers).
  std::vector<std::string> measuredText = {};

  bool IsMeasured() const { return !measured.empty(); }
  // Whether the set states both ends of its grid.
  bool HasRange() const { return !rIsNAN(first) && !rIsNAN(last); }
  // The value of block k: the one measured for it, else its point on the grid (a single block
  // lies at the first value: a grid of one point has no step). NaN past the last block.
  f64 Value(u64 k) const;
  // Value(k) of every block, in block order.
  std::vector<f64> Values() const;
  // The same blocks taken from the last to the first: the ends exchanged, the measured values
  // (and their texts) in the opposite order.
  BlockAxis Reversed() const;
};

}  // namespace vo
