// The acquisition parameters of a data set as numbers: its frequencies, the delays and pulse
// widths of the diffusion sequence and its gradients. The parameter text stays the saved form
// (the importers write it, a user may edit it); this reader is the one place that knows which
// keys hold these values and how they read, so that a step asks for the gradient list or a
// delay instead of parsing text itself. A missing key reads as NaN.
#pragma once

#include "framework/data/asci_pars.h"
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
// The gradient list's key, kGradientListKey, stands with the data kinds.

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

 private:
  f64 Real(const char* key) const { return parameters_.GetReal(key); }

  const cVoAsciPars& parameters_;
};

}  // namespace vo
