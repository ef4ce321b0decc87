/*
 * Finds local extremes of a sampled signal by a streaming hysteresis test and builds labelled
 * special points on it. PpPickNextPeak feeds each point to two mirrored trackers in one PpState;
 * an extreme is confirmed only once the signal has moved more than delta away on both sides, and a
 * closing call with index VO_ALL flushes what is pending. PpFillLocalExtremesIarr turns
 * confirmations into +1/-1 flags, and PpNewSpecialPointsLabels runs it on a smoothed signal and
 * its first and second derivatives, ORs the results into bit labels and reconciles them.
 */
#include "realarray/peak_picking.h"

#include <new>

#include "integer/int_arrays.h"
#include "realarray/rarr.h"
#include "realarray/savitzky_golay.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// Both sides restart at p, so nothing is confirmed until the signal has moved more than delta from
// it.
void RestartAll(PpState* s, PpPoint p) {
  s->candidateMaximum = s->lowBeforeMaximum = s->lowSinceMaximum = p;
  s->candidateMinimum = s->highBeforeMinimum = s->highSinceMinimum = p;
}

// The maximum side: a candidate is confirmed once the signal has fallen more than delta
// below it and it stands more than delta above the low before it.
u32 TrackMaximum(PpState* s, PpPoint p) {
  u32 bits = 0;
  // With delta 1 and samples 0, 3, 1.5: at 3 the candidate becomes (1, 3) with the low since it
  // reset and the low before it still 0; at 1.5 the fall 1.5 and the rise 3 both exceed 1, so (1,
  // 3) is confirmed.
  if (p.value < s->lowSinceMaximum.value) {
    s->lowSinceMaximum = p;
    const f64 peak = s->candidateMaximum.value;
    if (peak - s->lowSinceMaximum.value > s->delta && peak - s->lowBeforeMaximum.value > s->delta) {
      s->maximum = s->candidateMaximum;
      bits = PP_CONFIRMED_MAXIMUM;
    }
    // A confirmation or a low under the low before the candidate restarts this side at p;
    // otherwise the candidate stays and a deeper fall may still confirm it.
    if (p.value < s->lowBeforeMaximum.value || bits) s->candidateMaximum = s->lowBeforeMaximum = s->lowSinceMaximum = p;
  } else if (p.value > s->candidateMaximum.value) {
    // A higher point replaces the candidate but keeps the low before it, so the rise is measured
    // from the last restart.
    s->candidateMaximum = s->lowSinceMaximum = p;
  }
  return bits;
}

// The mirror image for minima. Answers false when the call ends here (the last index is then
// already updated).
bool TrackMinimum(PpState* s, PpPoint p, u32* bits) {
  if (p.value > s->highSinceMinimum.value) {
    s->highSinceMinimum = p;
    const f64 valley = s->candidateMinimum.value;
    bool confirmed = false;
    if (s->highSinceMinimum.value - s->delta > valley && s->highBeforeMinimum.value - s->delta > valley) {
      s->minimum = s->candidateMinimum;
      *bits |= PP_CONFIRMED_MINIMUM;
      confirmed = true;
    }
    // A rise that confirms nothing and does not top the high before the candidate leaves the
    // candidate in place; last is set here because the caller returns at once.
    if (!(p.value > s->highBeforeMinimum.value) && !confirmed) {
      s->last = p.index;
      return false;
    }
    s->candidateMinimum = s->highBeforeMinimum = s->highSinceMinimum = p;
  } else if (p.value < s->candidateMinimum.value) {
    s->candidateMinimum = s->highSinceMinimum = p;
  }
  return true;
}

}  // namespace

VO_API PpState* PpStartPeakPicking(f64 delta) {
  PpState* s = new (std::nothrow) PpState{};
  if (!s) return nullptr;
  s->delta = delta;
  s->last = VO_ALL;
  return s;
}

VO_API u32 PpPickNextPeak(u64 index, f64 value, PpState* state) {
  if (!state) return 0;
  const bool closing = index == VO_ALL;
  // last starts at VO_ALL, so a first call with any index below VO_ALL starts the trackers there
  // and reports nothing.
  if (!closing && index <= state->last) {
    RestartAll(state, {index, value});
    state->last = index;
    return 0;
  }
  // The closing call pushes both sides past their last candidates: the maximum side sees the
  // smallest positive value, the minimum side the largest value.
  u32 bits = TrackMaximum(state, {index, closing ? ___MinReal : value});
  if (!TrackMinimum(state, {index, closing ? ___MaxReal : value}, &bits)) return bits;
  state->last = index;
  return bits;
}

VO_API void PpTerminatePeakPicking(PpState* state) { delete state; }

VO_API ErrorCode PpFillLocalExtremesIarr(u64 n, const f64* y, i32* flags, f64 delta, f64 scale, i32 which) {
  if (n == 0 || !y) return VO_ERR_MISSING_INPUT;
  if (!flags) return VO_ERR_MISSING_OUTPUT;
  PpState* state = PpStartPeakPicking(delta * scale);
  if (!state) return VO_ERR_ALLOC;
  // With which 0, a call confirming both kinds marks only the maximum; which > 0 keeps maxima
  // only, which < 0 minima only.
  auto mark = [&](u32 bits) {
    if ((bits & PP_CONFIRMED_MAXIMUM) && which >= 0) {
      flags[state->maximum.index] = 1;
    } else if ((bits & PP_CONFIRMED_MINIMUM) && which <= 0) {
      flags[state->minimum.index] = -1;
    }
  };
  for (u64 i = 0; i < n; ++i) {
    const u32 bits = PpPickNextPeak(i, y[i], state);
    // Each slot is cleared when the loop reaches it, before marks for earlier points are written.
    flags[i] = 0;
    mark(bits);
  }
  // The closing call confirms extremes still pending at the end of the data.
  mark(PpPickNextPeak(VO_ALL, 0.0, state));
  PpTerminatePeakPicking(state);
  return VO_OK;
}

VO_API ErrorCode PpNewLocalExtremesIarr(u64 n, const f64* y, i32** flags, f64 delta, f64 scale, i32 which) {
  if (!flags) return VO_ERR_MISSING_OUTPUT;
  *flags = nullptr;
  if (n == 0 || !y) return VO_ERR_MISSING_INPUT;
  u32 status = VO_OK;
  i32* f = reinterpret_cast<i32*>(IArrAlloc(&status, n, nullptr));
  if (!f) return status ? status : VO_ERR_ALLOC;
  status = PpFillLocalExtremesIarr(n, y, f, delta, scale, which);
  if (status != VO_OK) {
    Kill(f);
    return status;
  }
  *flags = f;
  return VO_OK;
}

namespace {

// Moves the label of a peak from a point without curvature evidence to the nearest point
// within w that has it (the lower one on equal distance); a pair of rising and falling
// inflections with no peak between loses both marks.
void Reconcile(u64 n, u64* labels, u64 w) {
  constexpr u64 kCurvature = PP_LABEL_CURVATURE_PEAK | PP_LABEL_CURVATURE_MINIMUM;
  constexpr u64 kPeak = PP_LABEL_PEAK | PP_LABEL_MAXIMUM;
  u64 pending = 0;
  bool havePending = false;
  for (u64 i = 1; i + 1 < n; ++i) {
    if (labels[i] & PP_LABEL_RISING_INFLECTION) {
      pending = i;
      havePending = true;
    }
    if (labels[i] & PP_LABEL_PEAK) havePending = false;
    if ((labels[i] & PP_LABEL_FALLING_INFLECTION) && havePending) {
      labels[pending] &= ~u64{PP_LABEL_RISING_INFLECTION};
      labels[i] &= ~u64{PP_LABEL_FALLING_INFLECTION};
      havePending = false;
    }
    // The search tries the lower side first at each distance: with w 3, a maximum at 10 and
    // curvature at 8 and 12, distance 2 finds 8. A found j of 0 counts as none.
    if ((labels[i] & PP_LABEL_MAXIMUM) && !(labels[i] & kCurvature)) {
      u64 j = 0;
      for (u64 d = 1; d <= w && j == 0; ++d) {
        if (d <= i && (labels[i - d] & kCurvature)) {
          j = i - d;
        } else if (i + d < n && (labels[i + d] & kCurvature)) {
          j = i + d;
        }
      }
      if (j != 0) {
        // The label lands on a point with curvature evidence, so it is not moved again when the
        // loop reaches j.
        labels[j] |= kPeak;
        labels[i] &= ~kPeak;
      }
    }
  }
}

// floor(2 + width/2), kept within 0..n (a NaN width counts as none).
u64 ReconcileWindow(f64 width, u64 n) {
  const f64 w = 2.0 + width / 2.0;
  // Width 10 gives 7; a NaN width or one below -2 gives 0, and anything of n or more becomes n.
  if (!(w >= 1.0)) return 0;
  return w >= static_cast<f64>(n) ? n : static_cast<u64>(w);
}

// Labels the confirmed extremes of one level: maxima get `maxBits`, minima `minBits(i)`.
template <typename MinBits>
ErrorCode LabelExtremes(u64 n, const f64* signal, f64 delta, f64 scale, i32* flags, u64* labels, u64 maxBits,
                        MinBits minBits) {
  // flags is reused for every level; which 0 asks for both maxima and minima.
  const ErrorCode status = PpFillLocalExtremesIarr(n, signal, flags, delta, scale, 0);
  if (status != VO_OK) return status;
  for (u64 i = 0; i < n; ++i) {
    if (flags[i] > 0) labels[i] |= maxBits;
    if (flags[i] < 0) labels[i] |= minBits(i);
  }
  return VO_OK;
}

}  // namespace

VO_API ErrorCode PpNewSpecialPointsLabels(u64 n, const f64* y, f64 noise, f64 factor, f64 width, u64** labels,
                                          f64** smoothed) {
  if (smoothed) *smoothed = nullptr;
  if (labels) *labels = nullptr;
  if (n == 0 || !y) return VO_ERR_MISSING_INPUT;
  if (!labels) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  const u64 zero = 0;
  u64* lab = IQArrAlloc(&status, n, &zero);
  f64* smooth = lab ? RArrNew(&status, n) : nullptr;
  f64* d1 = smooth ? RArrNew(&status, n) : nullptr;
  f64* d2 = d1 ? RArrNew(&status, n) : nullptr;
  i32* flags = d2 ? reinterpret_cast<i32*>(IArrAlloc(&status, n, nullptr)) : nullptr;
  if (!flags && status == VO_OK) status = VO_ERR_ALLOC;
  f64 h0 = 0.0, h1 = 0.0, h2 = 0.0;
  // Level one smooths over half the width; its extremes are peaks and minima, with delta the noise
  // times h0 from the filter, scaled by factor.
  if (status == VO_OK) status = RArrSavitskyGolay(n, y, smooth, width / 2, 0, nullptr, nullptr, &h0, 0, 0.0);
  if (status == VO_OK)
    status = LabelExtremes(n, smooth, noise * h0, factor, flags, lab, PP_LABEL_PEAK | PP_LABEL_MAXIMUM,
                           [](u64) { return u64{PP_LABEL_MINIMUM}; });
  // Level two is the first derivative; its maxima and minima mark rising and falling inflections,
  // with the scale fixed at 7.
  if (status == VO_OK) status = RArrSavitskyGolay(n, y, d1, width, 1, nullptr, nullptr, &h1, 0, 0.0);
  if (status == VO_OK)
    status = LabelExtremes(n, d1, noise * h1, 7.0, flags, lab, PP_LABEL_RISING_INFLECTION,
                           [](u64) { return u64{PP_LABEL_FALLING_INFLECTION}; });
  if (status == VO_OK) status = RArrSavitskyGolay(n, y, d2, width, 2, nullptr, nullptr, &h2, 0, 0.0);
  // In level three a minimum of the second derivative that is still positive marks a curvature
  // minimum; any other marks a peak with curvature evidence.
  if (status == VO_OK)
    status = LabelExtremes(n, d2, noise * h2, 7.0, flags, lab, PP_LABEL_CURVATURE_MAXIMUM, [d2](u64 i) {
      return d2[i] > 0.0 ? u64{PP_LABEL_CURVATURE_MINIMUM} : u64{PP_LABEL_PEAK | PP_LABEL_CURVATURE_PEAK};
    });
  if (status == VO_OK) {
    // On success the labels, and the smoothed signal when asked for, pass to the caller and their
    // locals are nulled before the releases below.
    Reconcile(n, lab, ReconcileWindow(width, n));
    *labels = lab;
    lab = nullptr;
    if (smoothed) {
      *smoothed = smooth;
      smooth = nullptr;
    }
  }
  Kill(flags);
  Kill(d2);
  Kill(d1);
  Kill(smooth);
  Kill(lab);
  return status;
}
