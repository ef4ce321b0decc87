// Fits of relaxation-rate profiles measured by fast field cycling (rate against the proton
// Larmor frequency in MHz) and of general sums of typed terms, by the minimiser.
#pragma once

#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"

// Contributions of the aqua-ion model (the terms word).
enum : u32 {
  AQUA_INNER_DIPOLAR = 0x1,
  AQUA_INNER_SCALAR = 0x2,
  AQUA_OUTER_SPHERE = 0x8,
};

// Flag bits of the profile fits.
enum : u32 {
  PROFILE_HOLD_CONSTANT = 0x10000,  // the constant rate p_0 keeps its given value
  PROFILE_BOUNDS = 0x10000000,      // every free parameter outside [lo, hi] doubles the objective
};

// Term types of FfcProfileFit, with u = 2 pi nu tau (nu the abscissa in MHz, tau in
// microseconds) and the parameters of each term in order:
//   1 BPP          (c, tau)       c (1/(1 + u^2) + 4/(1 + 4u^2))
//   2 Cole-Davidson (c, tau, b)   c (D(u) + 4 D(2u)), D(u) = sin(b atan u)/(b u (1 + u^2)^(b/2)), D(0) = 1
//   3 Cole-Cole    (c, tau, b)    c (L(u) + 4 L(2u)), L(u) = sin(b pi/2) u^(b-1)/(1 + 2u^b cos(b pi/2) + u^(2b))
//   4 power law    (c, b)         c nu^(-b)
//   5 Solomon      (c, tau, e)    c (1/(1 + ((1 - e)u)^2) + 3/(1 + u^2) + 6/(1 + ((1 + e)u)^2))
//   6 aqua ion     (9 values)     the paramagnetic rate of AquaionsFfcProfileFit without its constant, its
//                                 parameters c, r, A, delta, tau_M, tau_v, tau_R, a, D in physical units
// Any other type adds nothing and takes no parameter. The terms depend on |tau| only; a fit
// returns tau positive.
enum : u32 {
  FFC_TERM_BPP = 1,
  FFC_TERM_COLE_DAVIDSON = 2,
  FFC_TERM_COLE_COLE = 3,
  FFC_TERM_POWER_LAW = 4,
  FFC_TERM_SOLOMON = 5,
  FFC_TERM_AQUA_ION = 6,
};

// Term types of MultiTermFunctionFit (u = B_k x, e = the first further value):
//   1 A exp(-u)   2 A exp(-u^2)   3 A exp(u^2)   4 A/(1 + u^2)   5 A |x|^B
//   6 A/(1 + u^2) + A/(0.25 + u^2)   7 A/(1 + |u|^e)
//   8 A/(1 + ((1 - e)u)^2) + 3A/(1 + u^2) + 6A/(1 + ((1 + e)u)^2)
// Any other type adds nothing, and its A and B are held.

// The paramagnetic relaxation of a metal aqua ion (S = 5/2) with a constant rate: p_0 .. p_9 =
// R_0, c, r, A, delta, tau_M, tau_v, tau_R, a, D in physical units; terms selects the
// contributions (AQUA_*). free[k] non-zero makes p_k free (p_0 only without
// PROFILE_HOLD_CONSTANT); under PROFILE_BOUNDS lo and hi bound the free parameters as the
// minimiser holds them (divided by the unit factors 1, 1, 3e-10, 1000, 1e10, 1e-7, 1e-9,
// 1e-10, 4e-10, 2e-9). residuals (y - model) when given. 73 counts as success; a failure
// leaves p in fit units. 22 for missing x or y or n = 0, 21 for missing p or free, or lo and
// hi under PROFILE_BOUNDS.
VO_API ErrorCode AquaionsFfcProfileFit(u32 flags, u32 terms, u64 n, const f64* x, const f64* y, f64* p,
                                       const u32* free, const f64* lo, const f64* hi, f64* residuals);
// Sum of (model_i - y_i/scale)^2 of the aqua-ion model. FitData: flags word = the terms,
// 1 = n, 2 = x, 3 = y, 11 = the scale, 12 = lo, 13 = hi; parameters p_0 .. p_9 in fit units.
VO_API u32 FfcAquaIonObjective(FitEngine* record);
// y_i/scale - model_i of the aqua-ion model at the record's parameters, into residuals.
VO_API u32 FfcAquaIonResiduals(FitEngine* record, f64* residuals);

// The profile R(nu) = p_0 + sum of T typed terms (FFC_TERM_*), parameters in p after p_0 in
// term order, free where free[k] is non-zero (p_0 only without PROFILE_HOLD_CONSTANT). word
// selects the aqua-ion contributions of type-6 terms; lo and hi bound the parameters under
// PROFILE_BOUNDS (as the minimiser holds them: type-6 values divided by their unit factors).
// residuals (y - model) when given. Minimiser as AquaionsFfcProfileFit's; the same statuses.
VO_API ErrorCode FfcProfileFit(u32 flags, u32 word, u64 n, const f64* x, const f64* y, u64 T, const u32* types,
                               f64* p, const u32* free, const f64* lo, const f64* hi, f64* residuals);
// Sum of (model_i - y_i/scale)^2 of the typed profile. FitData: flags word = the aqua-ion
// contributions, 1 = n, 2 = x, 3 = y, 4 = T, 8 = the types, 11 = the scale, 12 = lo, 13 = hi.
VO_API u32 FfcProfileObjective(FitEngine* record);

// y = offset + sum_k term_k with T typed terms of amplitude A_k and rate B_k and E further
// shared values; parameters offset, A, B, further, in this order. The offset is free without
// PROFILE_HOLD_CONSTANT (0x10000); further_k is free when furtherFree[k] is non-zero. Returns
// the minimiser's status as it is (73 included). 22 for missing x or y or n = 0, 21 for
// missing types, A, B or offset or T = 0, or further values (or their flags) missing for E > 0.
VO_API ErrorCode MultiTermFunctionFit(u32 flags, u64 n, const f64* x, const f64* y, u64 T, const u32* types, f64* A,
                                      f64* B, f64* offset, u64 E, f64* further, const u32* furtherFree);
// Sum of (model_i - y_i)^2 of the typed terms. FitData: flags word = the caller's flags, 1 = n,
// 2 = x, 3 = y, 4 = T, 5 = A, 6 = B, 7 = the offset's address, 8 = types, 9 = the further
// values, 10 = E.
VO_API u32 MultiTermObjective(FitEngine* record);

namespace vo {

// The model of one typed term of MultiTermFunctionFit at x (further: the first further value).
f64 MultiTermValue(u32 type, f64 A, f64 B, f64 x, f64 further);
// The aqua-ion rate without its constant at nu MHz, from the nine physical values c, r, A,
// delta, tau_M, tau_v, tau_R, a, D.
f64 AquaIonRate(const f64* physical, u32 terms, f64 nu);

}  // namespace vo
