// The acquisition parameters of a data set as numbers: its frequencies, the delays and pulse
// widths of the diffusion sequence and its block axis. The parameter text stays the saved form
// (the importers write it, a user may edit it); this reader is the one place that knows which
// keys hold these values and how they read, so that a step asks for the block axis or a delay
// instead of parsing text itself, and the block axis is written back through it too. A
// missing key reads as NaN.
#pragma once

#include <string>

#include "framework/data/asci_pars.h"
#include "framework/data/block_axis.h"
#include "framework/data/data_kinds.h"
#include "graphics/display_axis.h"
#include "runtime/vo_types.h"

namespace vo {

// The keys of the values, as the importers write them.
inline constexpr char kSpectralWidthKey[] = "SW";            // Hz
inline constexpr char kBaseFrequencyKey[] = "SF";            // MHz (BF1)
inline constexpr char kCarrierOffsetKey[] = "F1";            // Hz (O1)
inline constexpr char kObserveFrequencyKey[] = "SYF1";       // MHz (SFO1)
inline constexpr char kGradientPulseLengthKey[] = "LITDEL";  // s
inline constexpr char kDiffusionDelayKey[] = "BIGDEL";       // s
inline constexpr char kRecoveryDelayKey[] = "GREC";          // s
inline constexpr char kDiffusionTimeKey[] = "DIFFT";         // s
inline constexpr char kPulse90Key[] = "PW90";                // us
inline constexpr char kPulse180Key[] = "PW180";              // us
inline constexpr char kGradientPulseKey[] = "PGRAD";         // us
inline constexpr char kFirstGradientKey[] = "BINI";          // the unit of BUNIT
inline constexpr char kLastGradientKey[] = "BEND";
inline constexpr char kBlockGridKey[] = "BGRD";              // a grid's name (realarray/grids.h)
inline constexpr char kBlockUnitKey[] = "BUNIT";
// The gradient list's key, kGradientListKey, stands with the data kinds.

// Which block axis AcquisitionParameters::ReadBlockAxis made.
enum class BlockAxisKind {
  kMeasured,        // the gradient list holds one number per block: each block at its own value
  kGrid,            // no list: the blocks on the grid from BINI to BEND
  kListDoesNotFit,  // a list that is not one number per block: the grid, which a display can
                    // still show, but no block's measured value is known
  kNoRange,         // neither a list nor both BINI and BEND: no block has a value
};

class AcquisitionParameters {
 public:
  // Reads `parameters`, which must outlive the reader.
  explicit AcquisitionParameters(const cVoAsciPars& parameters) : parameters_(parameters) {}

  // SW, SF, F1 and SYF1: what places a spectrum's ppm axis.
  SpectrometerFrequencies Frequencies() const;
  // SYF1, the frequency the ppm read-outs turn into Hz with.
  f64 ObserveFrequency() const { return Real(kObserveFrequencyKey); }

  // The delays of the diffusion sequence, s: the gradient pulse length delta, the diffusion
  // delay Delta, the gradient recovery delay and the diffusion time of the pulse program.
  f64 GradientPulseLength() const { return Real(kGradientPulseLengthKey); }
  f64 DiffusionDelay() const { return Real(kDiffusionDelayKey); }
  f64 RecoveryDelay() const { return Real(kRecoveryDelayKey); }
  f64 DiffusionTime() const { return Real(kDiffusionTimeKey); }
  // Whether delta and Delta are stated at all (an import of an unknown pulse program states
  // them without a value, which reads as NaN).
  bool StatesDiffusionDelays() const;

  // The pulse widths, us: the 90 and 180 degree pulses and the gradient pulse.
  f64 Pulse90() const { return Real(kPulse90Key); }
  f64 Pulse180() const { return Real(kPulse180Key); }
  f64 GradientPulseWidth() const { return Real(kGradientPulseKey); }

  // The gradients: the first and last strength of the ramp, and the list of every step's
  // strength where the set has one.
  f64 FirstGradient() const { return Real(kFirstGradientKey); }
  f64 LastGradient() const { return Real(kLastGradientKey); }
  bool HasGradientList() const;
  // The list's `count` numbers into out: 0; 21 when the set has no list; 25 when the list does
  // not hold exactly `count` numbers (a word that is no number, a NaN or an infinity, too few
  // or too many). out may be written on a failure.
  ErrorCode GradientList(u64 count, f64* out) const;

  // The block axis of a set of `count` blocks: the grid BGRD names (linear when it names
  // none), BINI, BEND, the unit BUNIT, and the gradient list's values when it holds one
  // number per block.
  BlockAxisKind ReadBlockAxis(u64 count, BlockAxis* axis) const;
  u64 BlockGrid() const;
  // BUNIT, "" when the set states none.
  std::string BlockUnit() const;

 private:
  f64 Real(const char* key) const { return parameters_.GetReal(key); }

  const cVoAsciPars& parameters_;
};

// A block axis as the texts its keys hold.
struct BlockAxisText {
  std::string first, last;  // BINI and BEND
  std::string measured;     // the gradient list, its values separated by blanks; "": no list
  std::string grid, unit;   // BGRD and BUNIT; "": not stated, so not written
};

// The texts of an axis: each number with every digit that reads back as the same number, the
// grid by its name (realarray/grids.h).
BlockAxisText TextOf(const BlockAxis& axis);
// Writes a block axis into a set's parameters, each key's line moved to the end, in the order
// BINI, BEND, gradient list, BGRD, BUNIT. An axis without measured values removes a list the
// set held, which would describe blocks it no longer has. An importer passes the texts of its
// files as they stand; every other writer passes the axis. The status of the first key that
// cannot be written (the parameters are then partly written).
ErrorCode WriteBlockAxis(const BlockAxisText& text, cVoAsciPars* parameters);
inline ErrorCode WriteBlockAxis(const BlockAxis& axis, cVoAsciPars* parameters) {
  return WriteBlockAxis(TextOf(axis), parameters);
}

}  // namespace vo
