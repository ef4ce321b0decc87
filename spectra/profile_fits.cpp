/*
 * Fits relaxation profiles with the simplex minimiser in three families: a constant plus the rate
 * of AquaIonRate, a constant plus a sequence of the term kinds of ProfileTermValue, and a constant
 * plus a sum of the simple terms of MultiTermValue. Each fit function packs the curve and its
 * parameter arrays into FitData words, lists which parameters are free, and runs the engine. The
 * matching objective reads the words back and sets record->current to the sum of squared
 * deviations of model from data. The two profile objectives divide y by data.scale and, under
 * PROFILE_BOUNDS, double the score once for each free parameter outside its bounds. Aqua-ion
 * parameters are fitted in scaled units near 1 and turned back into physical units when the fit
 * succeeds.
 */
#include "spectra/profile_fits.h"

#include "complex/complex.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/elementary.h"

using namespace vo;

namespace {

// The constant offset and the nine physical values P[0..8] that AquaIonRate reads.
constexpr u64 kAquaParameters = 10;
// Physical value = fit value x unit factor, so that the minimiser works on numbers near 1.
constexpr f64 kAquaUnits[kAquaParameters] = {1.0, 1.0, 3e-10, 1000.0, 1e10, 1e-7, 1e-9, 1e-10, 4e-10, 2e-9};
constexpr f64 kSpin = 2.5;
// 2.5 x 3.5 = 8.75, used by the zero-field-splitting and scalar terms.
constexpr f64 kSpinProduct = kSpin * (kSpin + 1.0);
constexpr f64 kTwoPiMega = 6283185.307179586;  // 2 pi 10^6: MHz to angular frequency
constexpr f64 kPi = 3.14159265358979323846;

// The outer-sphere spectral density at one frequency and electron relaxation rate.
f64 OuterSphereDensity(f64 omega, f64 electronRate, f64 tauD) {
  // z = sqrt(tauD (electronRate + i omega)); at z = 0 the ratio below is 1.
  const COMPLEX z = ComplexSqrt(COMPLEX(tauD * electronRate, omega * tauD), 0);
  const COMPLEX z2 = z * z;
  const COMPLEX numerator = 1.0 + z * 0.25;
  const COMPLEX denominator = 1.0 + z + z2 * (4.0 / 9.0) + z2 * z * (1.0 / 9.0);
  return (numerator / denominator).re;
}

// Largest term or sum, and whether p lies outside the interval of lo and hi (either order).
bool OutsideBounds(f64 p, f64 lo, f64 hi) {
  const f64 a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
  return p < a || p > b;
}

// Under PROFILE_BOUNDS each free parameter outside its bounds doubles the objective.
f64 BoundsPenalty(const FitEngine* record, const FitData& data, f64 current) {
  // Each free parameter out of range doubles the score, so two such parameters give 4 times the
  // sum; parameters held fixed are never checked. lo[k] and hi[k] follow the engine's parameter
  // order.
  if (!(record->flags & PROFILE_BOUNDS)) return current;
  const f64* lo = FitWordPointer<const f64>(data, 12);
  const f64* hi = FitWordPointer<const f64>(data, 13);
  if (!lo || !hi) return current;
  for (u64 k = 0; k < record->count; ++k)
    if (record->free[k] && OutsideBounds(*record->params[k], lo[k], hi[k])) current *= 2.0;
  return current;
}

struct Curve {
  u64 n;
  const f64* x;
  const f64* y;
};

bool ReadCurve(const FitData& data, Curve* c) {
  c->n = data.data[0];
  c->x = FitWordPointer<const f64>(data, 2);
  c->y = FitWordPointer<const f64>(data, 3);
  return c->x && c->y;
}

// The physical aqua-ion values p_1 .. p_9 from the fit values at params[first ..].
void AquaPhysical(f64* const* params, u64 first, f64* physical) {
  // With first = 1, physical[1] is params[2] x 3e-10, so a fit value of 1.0 becomes P[1] = 3e-10.
  for (u64 k = 0; k < kAquaParameters - 1; ++k) physical[k] = *params[first + k] * kAquaUnits[k + 1];
}

f64 AquaModel(const FitEngine* record, u32 terms, f64 x) {
  f64 physical[kAquaParameters - 1];
  AquaPhysical(record->params, 1, physical);
  // params[0] is the constant offset; its unit factor is 1.
  return *record->params[0] * kAquaUnits[0] + AquaIonRate(physical, terms, x);
}

}  // namespace

f64 vo::AquaIonRate(const f64* P, u32 terms, f64 nu) {
  const f64 c = P[0], r = P[1], A = P[2], delta = P[3], tauM = P[4], tauV = P[5], tauR = P[6], a = P[7], D = P[8];
  const f64 omegaI = kTwoPiMega * nu;
  const f64 omegaS = rAbs(658.2276 * omegaI);

  // Electron relaxation by the modulated zero-field splitting.
  const f64 B = 0.04 * (4.0 * kSpinProduct - 3.0) * delta * delta;
  // With kSpinProduct = 8.75, B above is 0.04 x 32 x delta^2 = 1.28 delta^2; q is (omegaS tauV)^2,
  // and 4q enters for the doubled frequency.
  const f64 q = omegaS * omegaS * tauV * tauV;
  const f64 rate1e = B * tauV * (1.0 / (1.0 + q) + 4.0 / (1.0 + 4.0 * q));
  const f64 rate2e = 0.5 * B * tauV * (3.0 + 5.0 / (1.0 + q) + 2.0 / (1.0 + 4.0 * q));

  // Rates add: each correlation time is the reciprocal of a sum of reciprocals, and tauE2 leaves
  // out the rotation rate 1/tauR. A zero tauM or tauR makes its reciprocal infinite and the time
  // 0.
  const f64 tauC1 = 1.0 / (1.0 / tauM + rate1e + 1.0 / tauR);
  const f64 tauC2 = 1.0 / (1.0 / tauM + rate2e + 1.0 / tauR);
  const f64 tauE2 = 1.0 / (1.0 / tauM + rate2e);

  f64 inner = 0.0;
  // terms is a bit mask, so any mix of the inner dipolar, inner scalar and outer-sphere
  // contributions can be summed.
  if (terms & AQUA_INNER_DIPOLAR) {
    const f64 r3 = r * r * r;
    const f64 cdd = 2.872017e-43 / (r3 * r3);
    inner += cdd * (3.0 * tauC1 / (1.0 + omegaI * omegaI * tauC1 * tauC1) +
                    7.0 * tauC2 / (1.0 + omegaS * omegaS * tauC2 * tauC2));
  }
  if (terms & AQUA_INNER_SCALAR) {
    const f64 csc = 0.6666666 * kSpinProduct * A * A;
    inner += csc * tauE2 / (1.0 + omegaS * omegaS * tauE2 * tauE2);
  }
  // Without a selected contribution the inner-sphere rate is 0 (its 1/inner is infinite).
  const f64 innerRate = inner != 0.0 ? 1.8001e-5 * c / (1.0 / inner + tauM) : 0.0;

  f64 outerRate = 0.0;
  if (terms & AQUA_OUTER_SPHERE) {
    // The outer rate below divides by a D, so neither a nor D may be 0.
    const f64 tauD = a * a / D;
    const f64 j1 = OuterSphereDensity(omegaI, rate1e, tauD);
    const f64 j2 = OuterSphereDensity(omegaS, rate2e, tauD);
    outerRate = 3.219839e-19 / (a * D) * (3.0 * j1 + 7.0 * j2);
  }
  return innerRate + outerRate;
}

VO_API u32 FfcAquaIonObjective(FitEngine* record) {
  if (!record || !record->userData || record->count < kAquaParameters) return VO_ERR_MISSING_INPUT;
  const FitData& data = *static_cast<const FitData*>(record->userData);
  Curve c;
  if (!ReadCurve(data, &c)) return VO_ERR_MISSING_INPUT;
  f64 sum = 0.0;
  for (u64 i = 0; i < c.n; ++i) {
    // The model is compared with y / data.scale, and the selected contributions come from
    // data.flags.
    const f64 d = AquaModel(record, data.flags, c.x[i]) - c.y[i] / data.scale;
    sum += d * d;
  }
  record->current = BoundsPenalty(record, data, sum);
  return 0;
}

VO_API u32 FfcAquaIonResiduals(FitEngine* record, f64* residuals) {
  if (!record || !record->userData || record->count < kAquaParameters) return VO_ERR_MISSING_INPUT;
  if (!residuals) return VO_ERR_MISSING_OUTPUT;
  const FitData& data = *static_cast<const FitData*>(record->userData);
  Curve c;
  if (!ReadCurve(data, &c)) return VO_ERR_MISSING_INPUT;
  // Residuals are data less model, the opposite sign of the deviation the objective squares.
  for (u64 i = 0; i < c.n; ++i) residuals[i] = c.y[i] / data.scale - AquaModel(record, data.flags, c.x[i]);
  return 0;
}

namespace {

// The settings every profile fit shares: no observer, cap 100000, step 0.5, tolerance 1e-5,
// the simplex; 73 counts as success.
ErrorCode RunProfileFit(FitEngine* engine, const FitParameterList& list, u32 flags, FitObjective objective) {
  engine->cap = 100000;
  engine->step = 0.5;
  engine->tolerance = 1e-5;
  ErrorCode status = list.Bind(engine, flags, objective);
  if (status == 0) status = FitEngineRun(engine, FIT_METHOD_SIMPLEX);
  return status == VO_ERR_TOO_MANY_CALLS ? ErrorCode{VO_OK} : status;
}

ErrorCode CheckCurve(u64 n, const f64* x, const f64* y) {
  // n = 0 counts as a missing curve.
  return (!x || !y || n == 0) ? ErrorCode{VO_ERR_MISSING_ARGUMENT} : ErrorCode{VO_OK};
}

}  // namespace

VO_API ErrorCode AquaionsFfcProfileFit(u32 flags, u32 terms, u64 n, const f64* x, const f64* y, f64* p,
                                       const u32* free, const f64* lo, const f64* hi, f64* residuals) {
  if (ErrorCode status = CheckCurve(n, x, y)) return status;
  // lo and hi are required only under PROFILE_BOUNDS.
  if (!p || !free || ((flags & PROFILE_BOUNDS) && (!lo || !hi))) return VO_ERR_MISSING_PARAMETERS;
  // Into fit units before the run: a physical p[2] of 3e-10 becomes 1.0.
  for (u64 k = 0; k < kAquaParameters; ++k) p[k] /= kAquaUnits[k];

  FitData data;
  FitDataForCurve(&data, n, x, y);
  data.flags = terms;
  FitWord(data, 12) = AddressWord(lo);
  FitWord(data, 13) = AddressWord(hi);

  FitParameterList list(kAquaParameters);
  // The offset is free only when free[0] says so and PROFILE_HOLD_CONSTANT is not set.
  list.Add(&p[0], free[0] && !(flags & PROFILE_HOLD_CONSTANT));
  for (u64 k = 1; k < kAquaParameters; ++k) list.Add(&p[k], free[k] != 0);
  FitEngine engine{};
  FitEngineInit(&engine, flags, nullptr, &data);
  ErrorCode status = RunProfileFit(&engine, list, flags, FfcAquaIonObjective);
  if (status == 0 && residuals) {
    // Taken before FitEngineFree, while the engine still reaches the fitted parameters.
    status = FfcAquaIonResiduals(&engine, residuals);
  }
  FitEngineFree(&engine);
  if (status) return status;
  // Physical units are restored only after success.
  for (u64 k = 0; k < kAquaParameters; ++k) p[k] *= kAquaUnits[k];
  return VO_OK;
}

// ---- Profile of typed terms ----------------------------------------------------------------

namespace {

// Parameters a term takes after the shared offset; an unknown type takes none and adds 0 to the
// model.
u64 ProfileTermSize(u32 type) {
  switch (type) {
    case FFC_TERM_BPP:
    case FFC_TERM_POWER_LAW:
      return 2;
    case FFC_TERM_COLE_DAVIDSON:
    case FFC_TERM_COLE_COLE:
    case FFC_TERM_SOLOMON:
      return 3;
    case FFC_TERM_AQUA_ION:
      return kAquaParameters - 1;
    default:
      return 0;
  }
}

// The value of one term of the Cole-Davidson density, normalised to 1 at u = 0.
f64 ColeDavidson(f64 u, f64 b) {
  // The formula is 0/0 at u = 0; its limit is 1, because sin(b atan u) is close to b u there.
  if (u == 0.0) return 1.0;
  return rSin(b * rAtan(u)) / (b * u * rPow(1.0 + u * u, 0.5 * b));
}

f64 ColeCole(f64 u, f64 b) {
  const f64 ub = rPow(u, b);
  // With b = 1 this is 1 / (1 + u^2), the Lorentz value.
  return rSin(0.5 * b * kPi) * rPow(u, b - 1.0) / (1.0 + 2.0 * ub * rCos(0.5 * b * kPi) + ub * ub);
}

f64 Lorentz(f64 u) { return 1.0 / (1.0 + u * u); }

// One term at nu MHz; v holds its parameters in fit units.
f64 ProfileTermValue(u32 type, u32 aquaTerms, const f64* v, f64 nu) {
  // v[0] is the amplitude and v[1] the correlation time, except for the power law, whose v[1] is
  // the exponent and which leaves u unused. The first three kinds add the value at 2u with weight
  // 4; Solomon weighs (1 - v[2]) u, u and (1 + v[2]) u by 1, 3 and 6.
  const f64 u = 2.0 * kPi * nu * v[1];
  switch (type) {
    case FFC_TERM_BPP:
      return v[0] * (Lorentz(u) + 4.0 * Lorentz(2.0 * u));
    case FFC_TERM_COLE_DAVIDSON:
      return v[0] * (ColeDavidson(u, v[2]) + 4.0 * ColeDavidson(2.0 * u, v[2]));
    case FFC_TERM_COLE_COLE:
      return v[0] * (ColeCole(u, v[2]) + 4.0 * ColeCole(2.0 * u, v[2]));
    case FFC_TERM_POWER_LAW:
      return v[0] * rPow(nu, -v[1]);
    case FFC_TERM_SOLOMON:
      return v[0] * (Lorentz((1.0 - v[2]) * u) + 3.0 * Lorentz(u) + 6.0 * Lorentz((1.0 + v[2]) * u));
    case FFC_TERM_AQUA_ION: {
      f64 physical[kAquaParameters - 1];
      // An aqua-ion block holds P[0..8] in fit units, converted as AquaPhysical converts them; the
      // offset is not part of the term.
      for (u64 k = 0; k + 1 < kAquaParameters; ++k) physical[k] = v[k] * kAquaUnits[k + 1];
      return AquaIonRate(physical, aquaTerms, nu);
    }
    default:
      return 0.0;
  }
}

f64 ProfileModel(const FitEngine* record, const FitData& data, f64 nu) {
  // Parameters are read in order, offset first and then each term's block: with types BPP and
  // Solomon the blocks are params[1..2] and params[3..5].
  const u64 T = data.data[3];
  const u32* types = FitWordPointer<const u32>(data, 8);
  f64 values[kAquaParameters];
  f64 model = *record->params[0];
  u64 next = 1;
  for (u64 t = 0; t < T; ++t) {
    const u64 size = ProfileTermSize(types[t]);
    for (u64 k = 0; k < size; ++k) values[k] = *record->params[next + k];
    model += ProfileTermValue(types[t], data.flags, values, nu);
    next += size;
  }
  return model;
}

// Every term with a correlation time depends on its magnitude only; the fit answers with the
// positive one.
void MakeCorrelationTimesPositive(u64 T, const u32* types, f64* p) {
  // Only the second parameter of each block, its correlation time, is replaced by its magnitude;
  // power-law and aqua-ion blocks are left as they are.
  u64 next = 1;
  for (u64 t = 0; t < T; ++t) {
    const u32 type = types[t];
    if (type == FFC_TERM_BPP || type == FFC_TERM_COLE_DAVIDSON || type == FFC_TERM_COLE_COLE ||
        type == FFC_TERM_SOLOMON)
      p[next + 1] = rAbs(p[next + 1]);
    next += ProfileTermSize(type);
  }
}

// Type-6 parameters travel in physical units and are fitted in the aqua-ion fit units.
void ScaleAquaTerms(u64 T, const u32* types, f64* p, bool toFitUnits) {
  u64 next = 1;
  for (u64 t = 0; t < T; ++t) {
    // Each aqua-ion block is divided or multiplied by the same unit factors as P[0..8] of the
    // aqua-ion fit.
    if (types[t] == FFC_TERM_AQUA_ION)
      for (u64 k = 0; k + 1 < kAquaParameters; ++k) {
        if (toFitUnits)
          p[next + k] /= kAquaUnits[k + 1];
        else
          p[next + k] *= kAquaUnits[k + 1];
      }
    next += ProfileTermSize(types[t]);
  }
}

}  // namespace

VO_API u32 FfcProfileObjective(FitEngine* record) {
  if (!record || !record->userData || record->count == 0) return VO_ERR_MISSING_INPUT;
  const FitData& data = *static_cast<const FitData*>(record->userData);
  Curve c;
  // T = 0 fits the constant alone and needs no types array.
  if (!ReadCurve(data, &c) || (data.data[3] && !FitWordPointer<const u32>(data, 8))) return VO_ERR_MISSING_INPUT;
  f64 sum = 0.0;
  for (u64 i = 0; i < c.n; ++i) {
    const f64 d = ProfileModel(record, data, c.x[i]) - c.y[i] / data.scale;
    sum += d * d;
  }
  record->current = BoundsPenalty(record, data, sum);
  return 0;
}

VO_API ErrorCode FfcProfileFit(u32 flags, u32 word, u64 n, const f64* x, const f64* y, u64 T, const u32* types,
                               f64* p, const u32* free, const f64* lo, const f64* hi, f64* residuals) {
  if (ErrorCode status = CheckCurve(n, x, y)) return status;
  if (!p || !free || (T && !types) || ((flags & PROFILE_BOUNDS) && (!lo || !hi))) return VO_ERR_MISSING_PARAMETERS;
  // Example: BPP plus Solomon gives 1 + 2 + 3 = 6 entries, which p, free, lo and hi must each
  // hold.
  u64 count = 1;
  for (u64 t = 0; t < T; ++t) count += ProfileTermSize(types[t]);

  FitData data;
  FitDataForCurve(&data, n, x, y);
  data.flags = word;
  FitWord(data, 4) = T;
  FitWord(data, 8) = AddressWord(types);
  FitWord(data, 12) = AddressWord(lo);
  FitWord(data, 13) = AddressWord(hi);

  FitParameterList list(count);
  list.Add(&p[0], free[0] && !(flags & PROFILE_HOLD_CONSTANT));
  for (u64 k = 1; k < count; ++k) list.Add(&p[k], free[k] != 0);
  // Scaled after the list is built and before the run; after success the blocks are scaled back
  // and their correlation times made positive.
  ScaleAquaTerms(T, types, p, true);
  FitEngine engine{};
  FitEngineInit(&engine, flags, nullptr, &data);
  ErrorCode status = RunProfileFit(&engine, list, flags, FfcProfileObjective);
  if (status == 0 && residuals)
    for (u64 i = 0; i < n; ++i) residuals[i] = y[i] - ProfileModel(&engine, data, x[i]);
  FitEngineFree(&engine);
  if (status) return status;
  ScaleAquaTerms(T, types, p, false);
  MakeCorrelationTimesPositive(T, types, p);
  return VO_OK;
}

// ---- Sums of typed terms -------------------------------------------------------------------

f64 vo::MultiTermValue(u32 type, f64 A, f64 B, f64 x, f64 e) {
  // u = B x. Type 4 with A = 2, B = 1, x = 1 gives 2 / (1 + 1) = 1; types outside 1..8 give 0.
  const f64 u = B * x;
  switch (type) {
    case 1:
      return A * rExp(-u);
    case 2:
      return A * rExp(-u * u);
    case 3:
      return A * rExp(u * u);
    case 4:
      return A / (1.0 + u * u);
    case 5:
      return A * rPow(x, B);  // |x|^B
    case 6:
      // At u = 0 this gives A + 4A = 5A.
      return A / (1.0 + u * u) + A / (0.25 + u * u);
    case 7:
      return A / (1.0 + rPow(u, e));  // |u|^e
    case 8: {
      // e spreads the outer arguments to (1 - e) u and (1 + e) u, weighted 1, 3 and 6.
      const f64 lo = (1.0 - e) * u, hi = (1.0 + e) * u;
      return A / (1.0 + lo * lo) + 3.0 * A / (1.0 + u * u) + 6.0 * A / (1.0 + hi * hi);
    }
    default:
      return 0.0;
  }
}

VO_API u32 MultiTermObjective(FitEngine* record) {
  if (!record || !record->userData) return VO_ERR_MISSING_INPUT;
  const FitData& data = *static_cast<const FitData*>(record->userData);
  Curve c;
  const u64 T = data.data[3];
  const f64* A = FitWordPointer<const f64>(data, 5);
  const f64* B = FitWordPointer<const f64>(data, 6);
  const f64* offset = FitWordPointer<const f64>(data, 7);
  const u32* types = FitWordPointer<const u32>(data, 8);
  const f64* further = FitWordPointer<const f64>(data, 9);
  if (!ReadCurve(data, &c) || !offset || (T && (!A || !B || !types))) return VO_ERR_MISSING_INPUT;
  // Only further[0] is read, as the e that types 7 and 8 share; without further or with E = 0, e
  // is 0.
  const f64 e = further && data.data[9] ? further[0] : 0.0;
  f64 sum = 0.0;
  for (u64 i = 0; i < c.n; ++i) {
    // No scale and no bounds penalty: the raw y values are fitted.
    f64 model = *offset;
    for (u64 k = 0; k < T; ++k) model += MultiTermValue(types[k], A[k], B[k], c.x[i], e);
    const f64 d = model - c.y[i];
    sum += d * d;
  }
  record->current = sum;
  return 0;
}

VO_API ErrorCode MultiTermFunctionFit(u32 flags, u64 n, const f64* x, const f64* y, u64 T, const u32* types, f64* A,
                                      f64* B, f64* offset, u64 E, f64* further, const u32* furtherFree) {
  if (ErrorCode status = CheckCurve(n, x, y)) return status;
  // T = 0 is refused here, while FfcProfileFit accepts it.
  if (!types || !A || !B || !offset || T == 0 || (E && (!further || !furtherFree))) return VO_ERR_MISSING_PARAMETERS;
  FitData data;
  FitDataForCurve(&data, n, x, y);
  data.flags = flags;
  FitWord(data, 4) = T;
  FitWord(data, 5) = AddressWord(A);
  FitWord(data, 6) = AddressWord(B);
  FitWord(data, 7) = AddressWord(offset);
  FitWord(data, 8) = AddressWord(types);
  FitWord(data, 9) = AddressWord(further);
  FitWord(data, 10) = E;

  // Order: offset, every A, every B, then the further values; a term of type 0 keeps its A and B
  // fixed.
  FitParameterList list(1 + 2 * T + E);
  list.Add(offset, !(flags & PROFILE_HOLD_CONSTANT));
  for (u64 k = 0; k < T; ++k) list.Add(&A[k], types[k] != 0);
  for (u64 k = 0; k < T; ++k) list.Add(&B[k], types[k] != 0);
  for (u64 k = 0; k < E; ++k) list.Add(&further[k], furtherFree[k] != 0);
  FitEngine engine{};
  // Engine flags are 0, and no cap, step or tolerance is set here.
  FitEngineInit(&engine, 0, nullptr, &data);
  ErrorCode status = list.Bind(&engine, 0, MultiTermObjective);
  if (status == 0) status = FitEngineRun(&engine, FIT_METHOD_SIMPLEX);
  FitEngineFree(&engine);
  // The engine's status goes back as it is; unlike RunProfileFit, VO_ERR_TOO_MANY_CALLS is not
  // turned into VO_OK.
  return status;
}
