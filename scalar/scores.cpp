/*
 * Converts among probability, score and minus-log-probability, clamping each input into range
 * first and chaining mixed conversions through probability.
 */
#include "scalar/scores.h"

#include "runtime/cmath_names.h"

namespace {

// A NaN passes through unclamped.
f64 Clamp(f64 x, f64 lo, f64 hi) { return x < lo ? lo : (x > hi ? hi : x); }

constexpr f64 kProbabilityFloor = 3.72e-44;  // -ln of it is just above 100
constexpr f64 kScoreMlpCap = 100.0;

}  // namespace

VO_API f64 ssProbabilityToScore(f64 p) { return 2.0 * Clamp(p, 0.0, 1.0) - 1.0; }

VO_API f64 ssScoreToProbability(f64 s) { return (Clamp(s, -1.0, 1.0) + 1.0) / 2.0; }

VO_API f64 ssMlpToProbability(f64 m) { return c_Exp(-(m < 0 ? 0.0 : m)); }

VO_API f64 ssProbabilityToMlp(f64 p, f64 cap) {
  const f64 m = 0.0 - c_Log(Clamp(p, kProbabilityFloor, 1.0));  // certainty is +0
  return m > cap ? cap : m;
}

// For example, m = ln 2 and t = 1 give p = 0.5 and score 0, and a larger t pulls the score towards
// 1.
VO_API f64 ssMlpToScore(f64 m, f64 t) { return ssProbabilityToScore(c_Exp(-m * (1.0 / t))); }

// A score of -1 maps to probability 0, which the floor turns into about 100.00002 before the cap
// of 100 applies.
VO_API f64 ssScoreToMlp(f64 s, f64 t) { return t * ssProbabilityToMlp(ssScoreToProbability(s), kScoreMlpCap); }

VO_API f64 ssScoreQuality(f64 s, f64 w) {
  const f64 v = w > 0 ? w : 0.0;
  return Clamp(s, -1.0, 1.0) * v * v / (1.0 + v * v);
}
