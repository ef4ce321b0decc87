#include "graphics/display_axis.h"

#include <cstring>

#include "runtime/special_reals.h"

namespace {

bool Usable(f64 value) { return !rIsNAN(value) && value != 0.0; }

// Point i lies at F1 + SW/2 - i SW/n Hz above the base frequency SF and shows
// (F1 + SW/2 - i SW/n) / SF ppm: scale -SW/(n SF), offset n/2 + n F1/SW.
vo::DisplayAxis ReferencedPpmAxis(const vo::SpectrometerFrequencies& f, f64 n) {
  return {-f.spectralWidth / (n * f.baseFrequency), n / 2.0 + n * f.carrierOffset / f.spectralWidth, vo::kPpmUnit};
}

// The older axis, which knows neither the carrier nor the reference: SW/SYF1 ppm at the first
// point down to 0 at the last.
vo::DisplayAxis UnreferencedPpmAxis(const vo::SpectrometerFrequencies& f, f64 n) {
  const f64 last = n - 1.0;
  return {-(f.spectralWidth / f.observeFrequency) / last, last, vo::kPpmUnit};
}

}  // namespace

bool vo::DisplayAxis::IsPpm() const { return unit && std::strcmp(unit, kPpmUnit) == 0; }

bool vo::DisplayAxis::ShowsHertz(f64 megahertz) const { return !rIsNAN(megahertz) && IsPpm(); }

vo::PpmAxisKind vo::MakePpmAxis(const SpectrometerFrequencies& frequencies, u64 points, DisplayAxis* axis) {
  *axis = DisplayAxis{};
  if (points < 2) return PpmAxisKind::kTooFewPoints;
  const f64 n = static_cast<f64>(points);
  const bool widthKnown = Usable(frequencies.spectralWidth);
  if (widthKnown && Usable(frequencies.baseFrequency) && !rIsNAN(frequencies.carrierOffset)) {
    *axis = ReferencedPpmAxis(frequencies, n);
    return PpmAxisKind::kReferenced;
  }
  if (!widthKnown || !Usable(frequencies.observeFrequency)) return PpmAxisKind::kNoWidth;
  // A folder without F1 or SF (an older import, a hand-made set) still gets a ppm axis, only
  // not one referred to the carrier; the caller says so.
  *axis = UnreferencedPpmAxis(frequencies, n);
  return PpmAxisKind::kUnreferenced;
}
