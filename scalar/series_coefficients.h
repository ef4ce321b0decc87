// Numbers the series of the scalar toolkit are built from: x^n/n!. The harmonic numbers are the
// exported rHarmonicNumber (declared with the factorials, defined here beside their table), the
// Bernoulli numbers over factorials and zeta(n) - 1 the exported rBernoulliNumDivFact and
// ruRiemannZetaM1.
#pragma once

#include "runtime/vo_types.h"

namespace vo {

// x^n/n!: rEgfFactor (one factor x/k at a time) while the order is short, through ln Gamma
// beyond.
f64 PowerOverFactorial(f64 x, u64 n);

}  // namespace vo
