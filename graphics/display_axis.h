// The display transform of an x axis: a block keeps its x values as point indices (or times),
// and shows them as (x - offset) x scale in a unit, such as the chemical shift of a spectrum in
// ppm. The data nodes, the steps that make their axes and the plots' read-outs share this one
// type, and the ppm axis of a spectrum is made in one place, from the frequencies of its
// acquisition.
#pragma once

#include "runtime/special_reals.h"
#include "runtime/vo_types.h"

namespace vo {

inline constexpr char kPpmUnit[] = "ppm";
inline constexpr char kSecondsUnit[] = "s";

struct DisplayAxis {
  f64 scale = 1.0;
  f64 offset = 0.0;
  const char* unit = nullptr;  // borrowed; null or empty: no unit

  // The shown value of the stored x value.
  f64 Shown(f64 x) const { return (x - offset) * scale; }
  bool HasUnit() const { return unit && *unit; }
  // Whether the axis shows chemical shifts: the one place that reads a unit text.
  bool IsPpm() const;
  // Whether a shown value has its frequency in Hz beside it: a ppm value times the reference
  // frequency in MHz, when one is known.
  bool ShowsHertz(f64 megahertz) const;
};

// The frequencies of an acquisition that place a spectrum's ppm axis; NaN where unknown.
struct SpectrometerFrequencies {
  f64 spectralWidth = kNaN;     // SW, Hz
  f64 baseFrequency = kNaN;     // SF (BF1), MHz: the frequency chemical shifts are referred to
  f64 carrierOffset = kNaN;     // F1 (O1), Hz above the base frequency
  f64 observeFrequency = kNaN;  // SYF1 (SFO1), MHz: only for the unreferenced axis
};

// Which ppm axis MakePpmAxis made.
enum class PpmAxisKind {
  kReferenced,    // referred to the carrier: SW, SF and F1 known
  kUnreferenced,  // SF or F1 missing: from SW/SYF1 at the first point down to 0 at the last
  kTooFewPoints,  // fewer than 2 points: the point axis, no unit
  kNoWidth,       // SW missing or 0, or neither SF with F1 nor SYF1 known: the point axis, no unit
};

// The display axis of a spectrum of `points` points as the forward transform leaves it:
// the carrier (zero frequency) at point n/2, frequencies falling with the point index, one
// point being SW/n Hz. Only the two ppm kinds carry the unit "ppm".
PpmAxisKind MakePpmAxis(const SpectrometerFrequencies& frequencies, u64 points, DisplayAxis* axis);

}  // namespace vo
