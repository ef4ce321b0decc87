/*
 * Reads the acquisition values of a set's parameter text as numbers and writes its block axis
 * back. Single values go through cVoAsciPars::GetReal, so a missing key reads as NaN. The gradient
 * list is parsed here by ReadListNumbers, which both GradientList and ReadBlockAxis use, each
 * keeping different parts of what it reads. Writing takes two steps: TextOf turns an axis into
 * texts, then WriteBlockAxis sets the keys in a fixed order and stops at the first key that fails.
 */
#include "framework/data/acquisition_parameters.h"

#include <string_view>
#include <utility>
#include <vector>

#include "framework/data/grid_parameter.h"
#include "runtime/number_parse.h"
#include "runtime/number_text.h"
#include "runtime/special_reals.h"
#include "runtime/status_table.h"

vo::SpectrometerFrequencies vo::AcquisitionParameters::Frequencies() const {
  return {Real(kSpectralWidthKey), Real(kBaseFrequencyKey), Real(kCarrierOffsetKey), Real(kObserveFrequencyKey)};
}

bool vo::AcquisitionParameters::StatesDiffusionDelays() const {
  // A key that stands with an empty value is still located, so this answers true for it even
  // though its value reads as NaN.
  return parameters_.LocateKey(kGradientPulseLengthKey) != VO_ALL && parameters_.LocateKey(kDiffusionDelayKey) != VO_ALL;
}

bool vo::AcquisitionParameters::HasGradientList() const { return parameters_.LocateKey(kGradientListKey) != VO_ALL; }

namespace {

// The numbers of a gradient list, which stand separated by blanks, tabs or commas up to the
// end of the value: each one's index, value and text go to `take`. 25 unless there are
// exactly `count`.
template <typename Take>
ErrorCode ReadListNumbers(const char* p, u64 count, Take take) {
  u64 read = 0;
  for (;;) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    // The list ends at the end of the text, at a carriage return or at a second value's "=".
    if (*p == 0 || *p == '=' || *p == '\r') break;
    u32 flags = 0;
    u64 used = 0;
    const f64 value = StringToRealA(p, &flags, &used, 0);
    // A number past `count` fails at once rather than being read and dropped: with count 3, "1 2 3
    // 4" fails on the 4.
    if (used == 0 || rIsNAN(value) || read == count) return VO_ERR_ILLEGAL_PARAMETERS;
    take(read++, value, std::string_view(p, used));
    p += used;
  }
  // Too few numbers, such as "1 2" for a count of 3, fail here.
  return read == count ? 0 : VO_ERR_ILLEGAL_PARAMETERS;
}

}  // namespace

ErrorCode vo::AcquisitionParameters::GradientList(u64 count, f64* out) const {
  const u64 at = parameters_.LocateKey(kGradientListKey);
  if (at == VO_ALL) return VO_ERR_MISSING_PARAMETERS;
  return ReadListNumbers(parameters_.Text() + at, count, [out](u64 i, f64 value, std::string_view) { out[i] = value; });
}

u64 vo::AcquisitionParameters::BlockGrid() const { return GridTypeOfParameter(parameters_, kBlockGridKey); }

std::string vo::AcquisitionParameters::BlockUnit() const {
  // FindKey needs a buffer of kReadLimit + 1 characters.
  char unit[cVoAsciPars::kReadLimit + 1];
  return parameters_.FindKey(kBlockUnitKey, unit, nullptr) == VO_ALL ? std::string() : std::string(unit);
}

vo::BlockAxisKind vo::AcquisitionParameters::ReadBlockAxis(u64 count, BlockAxis* axis) const {
  *axis = BlockAxis{BlockGrid(), FirstGradient(), LastGradient(), count, BlockUnit(), {}, {}};
  // At this point the axis already holds BINI, BEND, the grid and the unit, so every later return
  // keeps them.
  const u64 at = parameters_.LocateKey(kGradientListKey);
  if (at != VO_ALL) {
    std::vector<f64> values(count);
    std::vector<std::string> texts(count);
    const auto take = [&](u64 i, f64 value, std::string_view text) {
      values[i] = value;
      texts[i] = text;
    };
    // A list that does not fit leaves measured and measuredText empty rather than half filled.
    if (ReadListNumbers(parameters_.Text() + at, count, take)) return BlockAxisKind::kListDoesNotFit;
    axis->measured = std::move(values);
    axis->measuredText = std::move(texts);
    if (axis->IsMeasured()) return BlockAxisKind::kMeasured;
  }
  return axis->HasRange() ? BlockAxisKind::kGrid : BlockAxisKind::kNoRange;
}

// ---- Writing the block axis ----------------------------------------------------------------

namespace {

std::string NumberText(f64 value) {
  char text[64];
  RealToBufferA(value, text, 0, 10);
  return text;
}

ErrorCode SetStatedKey(cVoAsciPars* parameters, const char* key, const std::string& value) {
  // An empty text means the key was not stated, so its line is left as it stands.
  return value.empty() ? ErrorCode{0} : parameters->SetKey(key, value.c_str());
}

// Every line of an old list goes, so that no later reader finds one.
ErrorCode RemoveGradientList(cVoAsciPars* parameters) {
  // The loop goes on until no line of the key is left, and the first failing delete ends it.
  while (parameters->LocateKey(kGradientListKey) != VO_ALL)
    if (ErrorCode e = parameters->DeleteKey(kGradientListKey)) return e;
  return 0;
}

}  // namespace

vo::BlockAxisText vo::TextOf(const BlockAxis& axis) {
  BlockAxisText text{NumberText(axis.first), NumberText(axis.last), {}, RArrGridNameFromTypeA(axis.grid), axis.unit};
  // The stated texts are used only when there is one per value; otherwise each value is formatted
  // afresh, so measured {1.5, 3} with texts {"1.50", "3"} gives "1.50 3".
  const bool stated = axis.measuredText.size() == axis.measured.size();
  for (u64 k = 0; k < axis.measured.size(); ++k)
    text.measured += (k ? " " : "") + (stated ? axis.measuredText[k] : NumberText(axis.measured[k]));
  return text;
}

ErrorCode vo::WriteBlockAxis(const BlockAxisText& text, cVoAsciPars* parameters) {
  if (ErrorCode e = parameters->SetKey(kFirstGradientKey, text.first.c_str())) return e;
  if (ErrorCode e = parameters->SetKey(kLastGradientKey, text.last.c_str())) return e;
  // An empty list text removes any old list instead of writing an empty one.
  if (ErrorCode e = text.measured.empty() ? RemoveGradientList(parameters)
                                          : parameters->SetKey(kGradientListKey, text.measured.c_str()))
    return e;
  if (ErrorCode e = SetStatedKey(parameters, kBlockGridKey, text.grid)) return e;
  return SetStatedKey(parameters, kBlockUnitKey, text.unit);
}
