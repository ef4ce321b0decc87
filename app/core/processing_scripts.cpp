#include "app/core/processing_scripts.h"

#include "framework/engine/step_fields.h"
#include "spectra/apodization.h"

using vo::TaskLine;

namespace {

// The power of two that is at least twice n (n at most 2^62), for a size doubled up to one.
u64 DoubledToAPowerOfTwo(u64 n) {
  u64 size = 1;
  while (size < 2 * n) size <<= 1;
  return size;
}

bool IsPowerOfTwo(u64 n) { return n != 0 && (n & (n - 1)) == 0; }

// The reference blocks of the steps that measure once for the whole set: the strongest block
// for the scale and the apodization's decay time, the first for the phases and the baseline.
constexpr u32 kEachFromStrongest = EVP_EACH_CHILD | EVP_REF_STRONGEST;
constexpr u32 kEachFromFirst = EVP_EACH_CHILD | EVP_REF_FIRST;

// A window function over the whole row with its first parameter.
std::string ApodizeLine(u64 mode, u32 flags, u64 level, u64 set, f64 p0) {
  return TaskLine(EVP_APODIZE, mode, flags, level, set).Default("window").Real("p0", p0).Text();
}

// The PHASING mode of the column's phase choice; a choice the dialog does not offer is Auto.
u64 PhaseModeOf(const ProcessingSetup& s, u32 c) {
  return ChoiceValue(kPhaseChoices, s.PhaseMode.value[c], kPhaseChoices[0].value);
}

}  // namespace

std::string FidProcessingLines(const ProcessingSetup& s, u32 c, u64 set, u64 points) {
  using namespace vo;
  std::string script;
  if (s.DoNorm.value[c])
    script += TaskLine(EVP_NORMALIZE, EVP_RUN, kEachFromStrongest, LEVEL_SET, set).Default("scale").Text();
  if (s.DoGroupDelay.value[c]) script += TaskLine(EVP_GROUPDELAY, EVP_RUN, 0, LEVEL_BLOCK, set).Text();
  if (s.DoApod.value[c]) {
    const bool exp = s.DoApodExp.value[c], gauss = s.DoApodGauss.value[c];
    if (s.DoApodStanning.value[c])
      script += ApodizeLine(APOD_STANNING, kEachFromStrongest, LEVEL_SET, set, s.ApoStanPar.value[c]);
    if (exp && gauss)
      script += TaskLine(EVP_APODIZE, APOD_GAUSS_LORENTZ, 0, LEVEL_BLOCK, set)
                    .Default("window")
                    .Real("p0", s.ApoGaussPar.value[c])
                    .Real("p1", s.ApoExpPar.value[c])
                    .Text();
    else if (exp)
      script += ApodizeLine(APOD_EXPONENTIAL, 0, LEVEL_BLOCK, set, s.ApoExpPar.value[c]);
    else if (gauss)
      script += ApodizeLine(APOD_GAUSS, 0, LEVEL_BLOCK, set, s.ApoGaussPar.value[c]);
    if (s.DoApodSinc.value[c]) script += ApodizeLine(APOD_SINC, 0, LEVEL_BLOCK, set, s.ApoSincPar.value[c]);
  }
  if (s.DoZeroFill.value[c]) {
    // 0 doubles the size; k asks for 2^k points (k beyond 63 names no size at all).
    const u32 k = s.ZeroFillPar.value[c];
    TaskLine line(EVP_ZEROFILL, EVP_RUN, 0, LEVEL_BLOCK, set);
    if (k == 0 && points != 0 && points <= (u64{1} << 62) && !IsPowerOfTwo(points))
      line.Count("doublings", 0).Count("size", DoubledToAPowerOfTwo(points));
    else if (k == 0)
      line.Default("doublings").Default("size");
    else
      line.Count("doublings", 0).Count("size", k > 63 ? 0 : u64{1} << k);
    script += line.Text();
  }
  if (s.DoFFT.value[c]) script += TaskLine(EVP_FOURIER, EVP_RUN, 0, LEVEL_BLOCK, set).Text();
  if (s.DoPhasing.value[c]) {
    script += TaskLine(EVP_PHASING, PhaseModeOf(s, c), kEachFromFirst, LEVEL_SET, set).Text();
  }
  if (s.DoBaseline.value[c]) {
    // A choice the dialog does not offer writes no line.
    const u64 mode = ChoiceValue(kBaselineChoices, s.BslnMode.value[c], 0);
    if (mode == BASELINE_ABLATIVE)
      script += TaskLine(EVP_BASELINE, BASELINE_ABLATIVE, kEachFromFirst, LEVEL_SET, set).Text();
    if (mode == BASELINE_PHASE_AND_BASELINE)
      script += TaskLine(EVP_BASELINE, BASELINE_PHASE_AND_BASELINE, 0, LEVEL_SET, set)
                    .Count("coefficients", s.BslnNCoeff.value[c])
                    .Count("phases", s.DoPhasing.value[c])
                    .Count("baseline", s.DoBaseline.value[c])
                    .Text();
  }
  return script;
}

std::string VizaLine(const ProcessingSetup& s, u32 c, u64 set) {
  const u64 phaseMode = PhaseModeOf(s, c);
  const bool magnitudeOrPower = phaseMode == vo::PHASE_MAGNITUDE || phaseMode == vo::PHASE_POWER;
  return TaskLine(EVP_VIZA, vo::EVP_RUN, 0, vo::LEVEL_SET, set)
      .Count("NDiff", s.NDiff.value)
      .Count("DiffGrid", s.DiffGrid.value)
      .Real("DiffMin", s.DiffMin.value)
      .Real("DiffMax", s.DiffMax.value)
      .Real("DResFac", s.DResFac.value)
      .Count("Magnitude", magnitudeOrPower ? 1 : 0)
      .Text();
}

std::string QArrayLine(u32 mode, u64 set, i64 from, i64 to) {
  return TaskLine(EVP_QARRAY, mode, EVP_WHOLE_ROW, vo::LEVEL_SET, set).Signed("first", from).Signed("last", to).Text();
}
