// Probabilities of combined independent events. The probabilities are taken as they come,
// none is checked; a null array of events gives ___NAN. Stateless.
#pragma once

#include "runtime/vo_types.h"

// All, none and at least one of n events (1, 1 and 0 for n = 0).
VO_API f64 pAllOfEvents(u64 n, const f64* p);
VO_API f64 pNoneOfEvents(u64 n, const f64* p);
VO_API f64 pAtLeastOneOfEvents(u64 n, const f64* p);
// Exactly k of n events: 0 for k > n.
VO_API f64 pExactlyKofEvents(u64 k, u64 n, const f64* p);
VO_API f64 pAtLeastOneOfTwoEvents(f64 a, f64 b);
VO_API f64 pExactlyOneOfTwoEvents(f64 a, f64 b);
VO_API f64 pNeitherOfTwoEvents(f64 a, f64 b);
// a b + (1 - a)(1 - b): two independent binary outcomes agree.
VO_API f64 pSymBilinearForm(f64 a, f64 b);
// a b/(a b + (1 - a)(1 - b)): two independent estimates of one binary outcome combined.
VO_API f64 pConditionalProbability(f64 a, f64 b);
