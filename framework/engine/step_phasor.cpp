// PHASOR: removes a phase that drifts with time from an FID. The pre-pass fits the phase of a
// reference block over a point window as a polynomial in the point offset; the main step
// turns every point of a block back by that polynomial, so with a reference child one
// polynomial corrects every block of a set.
#include "framework/data/vo_data.h"
#include "framework/engine/steps.h"
#include "realarray/rarr.h"
#include "runtime/integer_rounding.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"
#include "spectra/fid_correction.h"
#include "spectra/sarr_arith.h"

using namespace vo;

namespace {

constexpr u64 PHASOR_POLYNOMIAL = 1;
constexpr f64 kHalfPi = 1.5707963267948966;

// Whether the strongest point of the block's signal has a phase outside -pi/2 .. pi/2.
bool StrongestPointPointsBackward(const cVoData* node) {
  const f64* s = node->RowPointer(1);
  u64 at = VO_ALL;
  SArrMaxMagnitude(node->points, s, &at);
  if (at == VO_ALL) return false;
  return !rIsBetweenAtoB(rAzimuth(s[at], s[node->points + at]), -kHalfPi, kHalfPi);
}

}  // namespace

ErrorCode vo::PhasorPrePass(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  // The coefficients of an earlier run go first, so that a count never describes an array
  // of another length.
  Kill(task->coefs);
  task->coefCount = 0;
  const u64 count = GetEvpParameterAsQword(task, 2);
  if (count == VO_ALL) return VO_ERR_WRONG_INPUT_FORMAT;
  if (count == 0 || node->points == 0) return 0;  // nothing to fit, or an empty window
  if (ErrorCode status = RequireSignalRows(node)) return status;

  u64 first = GetEvpParameterAsQword(task, 0);
  u64 last = GetEvpParameterAsQword(task, 1);
  const u64 length = uNormalizeIndexWindow(&first, &last, node->points - 1, 0);
  if (length < count) return VO_ERR_ILLEGAL_ARGUMENT;
  task->ipoint = first;
  task->epoint = last;
  if (task->mode != PHASOR_POLYNOMIAL) return VO_ERR_UNKNOWN_TASK_MODE;

  const f64 zero = 0.0;
  u32 status = 0;
  task->coefs = NewRealArray(&status, count, &zero);
  if (!task->coefs) return status ? status : VO_ERR_ALLOC;
  task->coefCount = count;
  return SArrTdPhasorCalcCoefs(node->points, node->RowPointer(1), count, task->coefs, first, last);
}

ErrorCode vo::PhasorStep(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  if (GetEvpIpointEpoint(task, nullptr, nullptr, node->points) == 0) return 0;
  if (task->mode != PHASOR_POLYNOMIAL) return VO_ERR_UNKNOWN_TASK_MODE;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  if (task->coefCount == 0) return 0;  // no polynomial asked for: nothing to correct

  // The sign of the signal is judged before the correction: a block whose strongest point
  // pointed backward is turned by pi after it, so it keeps its sign.
  const bool flip = GetEvpParameterAsQword(task, 3) == 1 && StrongestPointPointsBackward(node);
  f64* s = node->RowPointer(1);
  const ErrorCode status =
      SArrTdPhasorApplyCoefs(node->points, s, s, task->coefCount, task->coefs, task->ipoint, task->epoint);
  if (status) return status;
  if (flip) RArrIpInvertSign(2 * node->points, s);
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}
