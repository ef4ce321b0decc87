#include "framework/data/acquisition_parameters.h"

#include "runtime/number_parse.h"
#include "runtime/special_reals.h"
#include "runtime/status_table.h"

vo::SpectrometerFrequencies vo::AcquisitionParameters::Frequencies() const {
  return {Real(kSpectralWidthKey), Real(kBaseFrequencyKey), Real(kCarrierOffsetKey), Real(kObserveFrequencyKey)};
}

bool vo::AcquisitionParameters::StatesDiffusionDelays() const {
  return parameters_.LocateKey(kGradientPulseLengthKey) != VO_ALL && parameters_.LocateKey(kDiffusionDelayKey) != VO_ALL;
}

bool vo::AcquisitionParameters::HasGradientList() const { return parameters_.LocateKey(kGradientListKey) != VO_ALL; }

// The list's numbers stand separated by blanks, tabs or commas, up to the end of the value.
ErrorCode vo::AcquisitionParameters::GradientList(u64 count, f64* out) const {
  const u64 at = parameters_.LocateKey(kGradientListKey);
  if (at == VO_ALL) return VO_ERR_MISSING_PARAMETERS;
  const char* p = parameters_.Text() + at;
  u64 read = 0;
  for (;;) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    if (*p == 0 || *p == '=' || *p == '\r') break;
    u32 flags = 0;
    u64 used = 0;
    const f64 value = StringToRealA(p, &flags, &used, 0);
    if (used == 0 || rIsNAN(value) || read == count) return VO_ERR_ILLEGAL_PARAMETERS;
    out[read++] = value;
    p += used;
  }
  return read == count ? 0 : VO_ERR_ILLEGAL_PARAMETERS;
}
