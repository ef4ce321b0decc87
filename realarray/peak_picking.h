// Peak picking with hysteresis: a streaming picker fed one sample at a time that confirms a
// maximum or a minimum once the signal has moved away from it by more than a threshold on
// both sides; the confirmed extremes of an array as flags; and per-point labels of peaks,
// valleys, inflections and shoulders from a smoothed signal and its derivatives.
#pragma once

#include "runtime/vo_types.h"

// One tracked point: its sample index and value.
struct PpPoint {
  u64 index;
  f64 value;
};

// The streaming state. The caller may read the confirmed extremes after a confirmation.
struct PpState {
  PpPoint minimum;            // the last confirmed minimum
  PpPoint maximum;            // the last confirmed maximum
  f64 delta;                  // the hysteresis threshold
  u64 last;                   // the last index seen (all ones before the first sample)
  PpPoint candidateMaximum;
  PpPoint lowBeforeMaximum;   // the low before the candidate maximum
  PpPoint lowSinceMaximum;    // the lowest point since it
  PpPoint candidateMinimum;
  PpPoint highBeforeMinimum;  // the high before the candidate minimum
  PpPoint highSinceMinimum;   // the highest point since it
};

// Bits answered by PpPickNextPeak.
enum : u32 {
  PP_CONFIRMED_MINIMUM = 1,
  PP_CONFIRMED_MAXIMUM = 2,
};

// Label bits of PpNewSpecialPointsLabels.
enum : u64 {
  PP_LABEL_MAXIMUM = 0x1,
  PP_LABEL_MINIMUM = 0x2,
  PP_LABEL_RISING_INFLECTION = 0x10,
  PP_LABEL_FALLING_INFLECTION = 0x20,
  PP_LABEL_CURVATURE_PEAK = 0x100,     // a minimum of the second derivative at or below 0
  PP_LABEL_CURVATURE_MINIMUM = 0x200,  // a minimum of the second derivative above 0
  PP_LABEL_CURVATURE_MAXIMUM = 0x400,
  PP_LABEL_PEAK = 0x1000,              // every kind of peak
};

// A new state (null when it cannot be made); released by PpTerminatePeakPicking.
VO_API PpState* PpStartPeakPicking(f64 delta);
// Feeds sample (index, value); an index of all ones closes the stream. Answers the bits of
// the extremes this sample confirmed. An index not above the last one restarts the tracking.
VO_API u32 PpPickNextPeak(u64 index, f64 value, PpState* state);
VO_API void PpTerminatePeakPicking(PpState* state);
// flags[i] = 1 for a confirmed maximum, -1 for a confirmed minimum, 0 otherwise, with the
// hysteresis delta * scale; which >= 1 marks maxima only, <= -1 minima only.
VO_API ErrorCode PpFillLocalExtremesIarr(u64 n, const f64* y, i32* flags, f64 delta, f64 scale, i32 which);
// The same into a new array (*flags, null on failure).
VO_API ErrorCode PpNewLocalExtremesIarr(u64 n, const f64* y, i32** flags, f64 delta, f64 scale, i32 which);
// New label array (*labels) and, when asked for, the smoothed signal (*smoothed).
VO_API ErrorCode PpNewSpecialPointsLabels(u64 n, const f64* y, f64 noise, f64 factor, f64 width, u64** labels,
                                          f64** smoothed);
