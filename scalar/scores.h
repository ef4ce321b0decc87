// Conversions between three ways of stating how well something matches: a probability p in
// [0, 1], a minus-log-probability m = -ln p (0 for certainty) and a score s = 2p - 1 in [-1, 1].
// Out-of-range inputs are clamped, never reported.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 ssProbabilityToScore(f64 p);
VO_API f64 ssScoreToProbability(f64 s);
// e^-max(m, 0).
VO_API f64 ssMlpToProbability(f64 m);
// -ln p with p clamped to [3.72e-44, 1] (so at most 100.0000204), then limited to cap.
VO_API f64 ssProbabilityToMlp(f64 p, f64 cap);
// The score of the probability e^(-m/t): t acts as a temperature.
VO_API f64 ssMlpToScore(f64 m, f64 t);
// t ssProbabilityToMlp(ssScoreToProbability(s), 100).
VO_API f64 ssScoreToMlp(f64 s, f64 t);
// s w^2/(1 + w^2) with s clamped to [-1, 1] and w to w >= 0: the score shrunk towards 0 for a
// small weight.
VO_API f64 ssScoreQuality(f64 s, f64 w);
