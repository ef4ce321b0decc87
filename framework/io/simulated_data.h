// Simulated relaxometry data (data type 12): free induction decays, relaxation series and
// echo trains made from the parameters of a data set instead of read from a file, for testing
// the evaluation steps and for demonstrations.
//
// The set's parameter EXP names the experiment: "S1P" (one FID), "SR/S" (saturation
// recovery), "IR/S" (inversion recovery), "CPMG" (one echo train), "ANGLE" (a pulse-length
// series) or "Phantom decay" (FIDs with growing noise). Every block is a node of 3 rows
// (x, real, imaginary) and BS points on a linear x grid.
#pragma once

#include <vector>

#include "framework/data/vo_data.h"
#include "runtime/vo_types.h"

namespace vo {

// One component of the relaxation: a time (s), a weight and a log-normal width in decades
// (0 for a single time).
struct RelaxationComponent {
  f64 time;
  f64 weight;
  f64 width;
};

// Fills the last child of `node` (the set the loader appended, carrying the caller's
// parameters) with the blocks of its experiment and marks it as simulated data. 22 without a
// node, 23 without a child, 21 without EXP or without a value the experiment needs, 25 for a
// value it cannot use, 12 or 28 for a list that is absent or short, 0x80001 when a block
// cannot be made. An EXP that names no experiment leaves an empty set and succeeds.
ErrorCode SimulateRelaxometryData(cVoData* node);

// The relaxation factor R(g): the weighted mean of exp(-g / T) over the components, a wide
// component spread over 13 times of its log-normal distribution (from -3 to 3 deviations)
// that together carry the component's weight.
f64 RelaxationFactor(const std::vector<RelaxationComponent>& components, f64 g);

}  // namespace vo
