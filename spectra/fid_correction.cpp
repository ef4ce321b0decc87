#include "spectra/fid_correction.h"

#include "realarray/grids.h"
#include "runtime/memory.h"
#include "runtime/integer_rounding.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"
#include "spectra/linear_fits.h"
#include "spectra/sarr.h"
#include "spectra/sarr_arith.h"

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kTwoPi = 6.283185307179586;

// Beyond this many half-turns between neighbours the whole turns are taken off in one step, so
// that a wild value cannot keep the turn-by-turn loop running for ages.
constexpr f64 kTurnByTurnLimit = 1024.0 * kTwoPi;


// value moved by whole turns until it lies within (-pi, pi) of previous, each step measured
// against the already unwrapped previous value. A step that no longer changes a huge value
// ends the loop; non-finite values are left as they are.
f64 UnwrapAgainst(f64 value, f64 previous) {
  if (rIsNAN(value) || rIsNAN(previous)) return value;
  const f64 jump = value - previous;
  if (rAbs(jump) > kTurnByTurnLimit) value -= kTwoPi * rRound(jump / kTwoPi);
  while (value - previous >= kPi) {
    const f64 next = value - kTwoPi;
    if (next == value) break;
    value = next;
  }
  while (value - previous <= -kPi) {
    const f64 next = value + kTwoPi;
    if (next == value) break;
    value = next;
  }
  return value;
}

// Horner's rule, highest coefficient first.
f64 PolynomialAt(const f64* coef, u64 ncoef, f64 u) {
  f64 value = coef[ncoef - 1];
  for (u64 k = ncoef - 1; k > 0; --k) value = value * u + coef[k - 1];
  return value;
}

f64 PowerBasis(f64 x, u64 k) { return ruPower(x, k); }

// Sums of one measuring round over the first m points.
struct DecaySums {
  f64 amplitude = 0.0, indexAmplitude = 0.0, power = 0.0, indexPower = 0.0;
};

DecaySums SumDecay(u64 n, const f64* s, u64 m) {
  DecaySums sums;
  for (u64 i = 0; i < m; ++i) {
    const f64 re = s[i];
    const f64 im = s[n + i];
    const f64 power = re * re + im * im;
    const f64 amplitude = rSqrt(power);
    const f64 index = static_cast<f64>(i);
    sums.amplitude += amplitude;
    sums.indexAmplitude += index * amplitude;
    sums.power += power;
    sums.indexPower += index * power;
  }
  return sums;
}

// The refining rounds over a decay whose first m points are measured. decay is written only
// on success.
ErrorCode MeasureDecay(u64 n, const f64* s, u64 m, f64* decay, u8* truncated) {
  for (bool firstRound = true;; firstRound = false) {
    const DecaySums sums = SumDecay(n, s, m);
    if (sums.power == 0.0) return VO_ERR_MISSING_INPUT;
    const f64 value = rSqrt((sums.indexAmplitude / sums.amplitude) * (2.0 * sums.indexPower / sums.power));
    // Infinite or NaN points leave nothing to measure (and no window to shrink to).
    if (rIsNAN(value)) return VO_ERR_ILLEGAL_DATA;
    const f64 span = static_cast<f64>(m);
    if (firstRound && truncated && 2.0 * value >= span) *truncated = 1;
    // A decay below 2/9 of a point leaves no window for another round; it stands as measured.
    const u64 next = 5.0 * value >= span ? 0 : static_cast<u64>(rFloor(4.5 * value));
    if (next == 0) {
      *decay = value;
      return VO_OK;
    }
    m = next;
  }
}

}  // namespace

VO_API ErrorCode SArrCorrectBrukerFid(u64 n, const f64* in, f64* out, u64 d) {
  if (!in || n < 2) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (d == 0) return VO_OK;
  if (d >= n / 2) return VO_ERR_ILLEGAL_ARGUMENT;
  if (in != out)
    if (const ErrorCode status = SArrCopy(n, in, out)) return status;
  f64* re = out;
  f64* im = out + n;
  // The first d points mirror the filter's leading response that overlaps the next d points.
  for (u64 k = 0; k < d; ++k) {
    re[d + k] -= re[d - 1 - k];
    im[d + k] -= im[d - 1 - k];
  }
  for (u64 i = 0; i + d < n; ++i) {
    re[i] = re[i + d];
    im[i] = im[i + d];
  }
  for (u64 i = n - d; i < n; ++i) re[i] = im[i] = 0.0;
  return VO_OK;
}

VO_API ErrorCode SArrTdPhasorCalcCoefs(u64 n, const f64* s, u64 ncoef, f64* coef, u64 first, u64 last) {
  if (!coef || ncoef == 0) return VO_ERR_MISSING_INPUT;
  if (!s || n == 0) return VO_ERR_MISSING_INPUT;
  const u64 m = uNormalizeIndexWindow(&first, &last, n - 1, 0);
  if (m < ncoef) return VO_ERR_ILLEGAL_ARGUMENT;

  u32 status = VO_OK;
  f64* work = SArrNew(&status, m);
  if (!work) return status != VO_OK ? status : VO_ERR_ALLOC;
  for (u64 i = 0; i < m; ++i) {
    work[i] = s[first + i];
    work[m + i] = s[n + first + i];
  }
  f64* abscissa = nullptr;
  status = SArrConvertToMagnitudeAndPhase(m, work, work);
  if (status == VO_OK) status = RArrRegularizePhase(m, work + m, work + m);
  if (status == VO_OK) abscissa = NewRArrGrid(&status, GRID_LIN, 0.0, static_cast<f64>(m - 1), m);
  // Phases as data, magnitudes as weights.
  if (status == VO_OK) status = MultiLinearFit(ncoef, coef, m, abscissa, work + m, work, PowerBasis);
  Kill(abscissa);
  Kill(work);
  return status;
}

VO_API ErrorCode SArrTdPhasorApplyCoefs(u64 n, const f64* in, f64* out, u64 ncoef, const f64* coef, u64 first,
                                        u64 last) {
  if (!coef || ncoef == 0) return VO_ERR_MISSING_INPUT;
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  uNormalizeIndexWindow(&first, &last, n - 1, 0);
  const f64 origin = static_cast<f64>(first);
  for (u64 i = 0; i < n; ++i) {
    const f64 phi = PolynomialAt(coef, ncoef, static_cast<f64>(i) - origin);
    const f64 c = rCos(-phi);
    const f64 sn = rSin(-phi);
    const f64 re = in[i];
    const f64 im = in[n + i];
    out[i] = re * c - im * sn;
    out[n + i] = re * sn + im * c;
  }
  return VO_OK;
}

VO_API ErrorCode RArrRegularizePhase(u64 n, const f64* in, f64* out) {
  if (!in) return VO_ERR_MISSING_ARGUMENT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  out[0] = in[0];
  for (u64 i = 1; i < n; ++i) out[i] = UnwrapAgainst(in[i], out[i - 1]);
  return VO_OK;
}

VO_API ErrorCode SArrMeanDecayInPoints(u64 n, const f64* s, u8 isSpectrum, f64* decay, u8* truncated) {
  if (decay) *decay = 0.0;
  if (truncated) *truncated = 0;
  if (!s) return VO_ERR_MISSING_INPUT;
  if (!decay) return VO_ERR_MISSING_OUTPUT;
  if (n < 2) return VO_ERR_ILLEGAL_ARGUMENT;
  if (!isSpectrum) return MeasureDecay(n, s, n, decay, truncated);

  // The decay of a spectrum is the first half of its inverse transform.
  u32 status = VO_OK;
  f64* timeDomain = NewSArrEval(&status, n, s, SARR_EVAL_FOURIER, 1.0, 0.0);
  if (!timeDomain) return status != VO_OK ? status : VO_ERR_ALLOC;
  status = MeasureDecay(n, timeDomain, n / 2, decay, truncated);
  Kill(timeDomain);
  return status;
}

VO_API f64 SArrMeanDecayInPhysicalUnits(u64 n, const f64* s, f64 x0, f64 x1, u8* truncated) {
  f64 decay = 0.0;
  if (SArrMeanDecayInPoints(n, s, 0, &decay, truncated) != VO_OK) return ___NAN;
  return x0 + decay * (x1 - x0) / static_cast<f64>(n - 1);
}

VO_API f64 SArrMeanLineWidthInPoints(u64 n, const f64* s, u8 isSpectrum) {
  f64 decay = 0.0;
  if (SArrMeanDecayInPoints(n, s, isSpectrum, &decay, nullptr) != VO_OK) return ___NAN;
  return static_cast<f64>(n) / (kPi * decay);
}
