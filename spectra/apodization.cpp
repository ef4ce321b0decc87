#include "spectra/apodization.h"

#include <cstring>

#include "runtime/memory.h"
#include "scalar/elementary.h"
#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"
#include "spectra/sarr.h"

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kFourLn2 = 2.772588722239781;

struct TimeAxis {
  f64 start, step;
  f64 At(u64 i) const { return start + static_cast<f64>(i) * step; }
};

void Scale(u64 n, f64* data, f64 factor) {
  for (u64 i = 0; i < n; ++i) data[i] *= factor;
}

void SetZero(u64 from, u64 n, f64* data) {
  for (u64 i = from; i < n; ++i) data[i] = 0.0;
}

// (cos, sin) of c t_i for consecutive samples, advanced by one rotation per sample.
class PhaseRotor {
 public:
  PhaseRotor(f64 c, const TimeAxis& axis)
      : cos_(rCos(c * axis.start)), sin_(rSin(c * axis.start)), stepCos_(rCos(c * axis.step)), stepSin_(rSin(c * axis.step)) {}
  f64 Cos() const { return cos_; }
  f64 Sin() const { return sin_; }
  void Advance() {
    const f64 c = cos_ * stepCos_ - sin_ * stepSin_;
    sin_ = sin_ * stepCos_ + cos_ * stepSin_;
    cos_ = c;
  }

 private:
  f64 cos_, sin_, stepCos_, stepSin_;
};

void Exponential(u64 n, f64* data, const TimeAxis& axis, f64 lb) {
  f64 w = rExp(-kPi * lb * axis.start);
  const f64 ratio = rExp(-kPi * lb * axis.step);
  for (u64 i = 0; i < n; ++i, w *= ratio) data[i] *= w;
}

// The cut-off T must be positive: a window that ends at or before time 0 has no shape.
ErrorCode Stanning(u64 n, f64* data, const TimeAxis& axis, f64 tEnd, f64 factor, f64 unit) {
  f64 cutoff = tEnd;
  if (!rIsNAN(unit)) cutoff = unit * (factor == 0.0 ? 4.0 : factor);
  if (cutoff > tEnd) cutoff = tEnd;
  if (!(cutoff > 0.0)) return VO_ERR_ILLEGAL_ARGUMENT;
  for (u64 i = 0; i < n; ++i) {
    const f64 t = axis.At(i);
    if (t > cutoff) {
      data[i] *= 0.0;
    } else {
      const f64 c = rCos(kPi * t / (2.0 * cutoff));
      data[i] *= c * c;
    }
  }
  return VO_OK;
}

// The number of samples before the end time, ceil((end - start)/dt) clamped to [0, n]; a
// quotient that is not a number (a zero step at the end time itself) counts as none.
u64 SamplesBefore(u64 n, f64 end, const TimeAxis& axis) {
  const f64 m = rCeil((end - axis.start) / axis.step);
  if (!(m > 0.0)) return 0;
  if (m >= static_cast<f64>(n)) return n;
  return static_cast<u64>(m);
}

void Cos2Tmax(u64 n, f64* data, const TimeAxis& axis, f64 end) {
  if (end == 0.0) return SetZero(0, n, data);
  const u64 m = SamplesBefore(n, end, axis);
  PhaseRotor r(kPi / (2.0 * end), axis);
  for (u64 i = 0; i < m; ++i, r.Advance()) data[i] *= r.Cos() * r.Cos();
  SetZero(m, n, data);
}

// exp(-g t^2 - l t) with g = (pi p0)^2 / (4 ln 2): the ratio of neighbours changes by the
// constant factor exp(-2 g dt^2) from sample to sample.
void GaussLorentz(u64 n, f64* data, const TimeAxis& axis, f64 gaussLb, f64 lorentzLb) {
  const f64 g = (kPi * gaussLb) * (kPi * gaussLb) / kFourLn2;
  const f64 l = kPi * lorentzLb;
  const f64 t0 = axis.start, dt = axis.step;
  f64 w = rExp(-g * t0 * t0 - l * t0);
  const f64 q = rExp(-g * (2.0 * t0 * dt + dt * dt) - l * dt);
  const f64 r = rExp(-2.0 * g * dt * dt);
  f64 f = 1.0;
  for (u64 i = 0; i < n; ++i) {
    data[i] *= w;
    w *= q * f;
    f *= r;
  }
}

// sin(a t)/(a t), which is 1 at t = 0 (the limit of the quotient). The rotation carries the
// sine with an absolute error that grows along the block; dividing by a small a t would
// magnify it, so where |a t| < 1 (an axis that crosses zero) the sine is taken directly.
void Sinc(u64 n, f64* data, const TimeAxis& axis, f64 frequency) {
  if (frequency == 0.0) return;
  const f64 a = kPi * frequency;
  PhaseRotor r(a, axis);
  for (u64 i = 0; i < n; ++i, r.Advance()) {
    const f64 at = a * axis.At(i);
    if (at == 0.0) continue;  // window value 1
    data[i] *= (at < 1.0 && at > -1.0) ? rSin(at) / at : r.Sin() / at;
  }
}

// s e^-s with s = q t^2 (q = 1/p0^2), carried by a recurrence of the exponential and the two
// increments of s, three exponentials per block.
void MaxwellBoltzmann(u64 n, f64* data, const TimeAxis& axis, f64 scale) {
  if (scale == 0.0) return SetZero(0, n, data);
  const f64 q = 1.0 / (scale * scale);
  const f64 t0 = axis.start, dt = axis.step;
  const f64 a = q * t0 * t0;
  const f64 b = q * dt * (2.0 * t0 + dt);
  const f64 c2 = 2.0 * q * dt * dt;
  const f64 e = rExp(-a);
  f64 u = a * e, v = b * e, c = c2 * e;
  f64 rho = rExp(-b);
  const f64 e2 = rExp(-c2);
  for (u64 i = 0; i < n; ++i) {
    data[i] *= u;
    u = (u + v) * rho;
    v = (v + c) * rho;
    c *= rho;
    rho *= e2;
  }
}

// x/(1 + x) with x = (t/p0)^k; written as 1/(1 + 1/x) once x exceeds 1, so that a power too
// large for a double gives 1 instead of infinity over infinity.
ErrorCode Smoothstep(u64 n, f64* data, const TimeAxis& axis, f64 scale, f64 exponent) {
  if (scale == 0.0) return VO_OK;
  const u64 k = uRealRoundToQword(exponent, nullptr);
  if (k == 0) {
    Scale(n, data, 0.5);
    return VO_OK;
  }
  if (scale < 0.0) return VO_ERR_ILLEGAL_ARGUMENT;
  f64 t = axis.start;
  for (u64 i = 0; i < n; ++i, t += axis.step) {
    const f64 x = ruPower(t / scale, k);
    data[i] *= x > 1.0 ? 1.0 / (1.0 + 1.0 / x) : x / (1.0 + x);
  }
  return VO_OK;
}

}  // namespace

const char* vo::ApodizationWindowName(u32 type) {
  static const char* const kNames[] = {"Exponential", "Stanning", "Cos2Tmax", "Gauss",
                                       "Gauss-Lorentz", "Sinc", "Maxwell-Boltzmann", "Smoothstep"};
  return (type >= 1 && type <= 8) ? kNames[type - 1] : nullptr;
}

VO_API ErrorCode RArrApodization(u32 type, u64 n, f64* data, f64 tStart, f64 tEnd, const f64* params) {
  if (!data) return VO_ERR_MISSING_INPUT;
  if (n < 2) return VO_OK;
  if (type < APOD_EXPONENTIAL || type > APOD_SMOOTHSTEP) return VO_ERR_UNKNOWN_ID;
  if (!params) return VO_ERR_MISSING_INPUT;
  const TimeAxis axis{tStart, (tEnd - tStart) / static_cast<f64>(n - 1)};
  const f64 p0 = params[0], p1 = params[1];
  switch (type) {
    case APOD_EXPONENTIAL:
      Exponential(n, data, axis, p0);
      return VO_OK;
    case APOD_STANNING:
      return Stanning(n, data, axis, tEnd, p0, p1);
    case APOD_COS2_TMAX:
      Cos2Tmax(n, data, axis, p0);
      return VO_OK;
    case APOD_GAUSS:
      GaussLorentz(n, data, axis, p0, 0.0);
      return VO_OK;
    case APOD_GAUSS_LORENTZ:
      GaussLorentz(n, data, axis, p0, p1);
      return VO_OK;
    case APOD_SINC:
      Sinc(n, data, axis, p0);
      return VO_OK;
    case APOD_MAXWELL_BOLTZMANN:
      MaxwellBoltzmann(n, data, axis, p0);
      return VO_OK;
    default:
      return Smoothstep(n, data, axis, p0, p1);
  }
}

namespace {

// Every window but the cut-offs of Cos2Tmax and Maxwell-Boltzmann, which set points to zero,
// only multiplies.
bool OnlyMultiplies(u32 type) { return type != APOD_COS2_TMAX && type != APOD_MAXWELL_BOLTZMANN; }

// The window of a multiplying type on an array of ones; null with the status on failure.
f64* NewWindow(u32 type, u64 n, f64 tStart, f64 tEnd, const f64* params, ErrorCode* status) {
  u32 allocation = VO_OK;
  const f64 one = 1.0;
  f64* window = NewRealArray(&allocation, n, &one);
  if (!window) {
    *status = allocation != VO_OK ? allocation : VO_ERR_ALLOC;
    return nullptr;
  }
  *status = RArrApodization(type, n, window, tStart, tEnd, params);
  if (*status != VO_OK) Kill(window);
  return window;
}

// Both halves of s times the window.
void MultiplyHalves(u64 n, f64* s, const f64* window) {
  for (u64 i = 0; i < n; ++i) {
    s[i] *= window[i];
    s[n + i] *= window[i];
  }
}

}  // namespace

// The window runs on a copy, half by half, and reaches s only when both halves succeeded.
VO_API ErrorCode SArrTdApodize(u32 type, u64 n, f64* s, f64 tStart, f64 tEnd, const f64* params) {
  if (!s) return VO_ERR_MISSING_INPUT;
  // A window that only multiplies (every one but the cut-offs of Cos2Tmax and Maxwell-Boltzmann,
  // which set points to zero) is made once, on an array of ones, and then multiplies both
  // halves: the same products as windowing each half, with half the window's arithmetic (a
  // cosine per point for Stanning) and no copy of the data. It fails, if at all, before any
  // point changes.
  if (n != 0 && OnlyMultiplies(type)) {
    ErrorCode e = VO_OK;
    f64* window = NewWindow(type, n, tStart, tEnd, params, &e);
    if (!window) return e;
    MultiplyHalves(n, s, window);
    Kill(window);
    return VO_OK;
  }
  u32 status = VO_OK;
  f64* copy = SArrNewCopy(&status, n, s);
  if (status != VO_OK) return status;
  ErrorCode e = RArrApodization(type, n, copy, tStart, tEnd, params);
  if (e == VO_OK) e = RArrApodization(type, n, copy + n, tStart, tEnd, params);
  if (e == VO_OK) e = SArrCopy(n, copy, s);
  Kill(copy);
  return e;
}

vo::ApodizationWindows::~ApodizationWindows() { Kill(window_); }

// The same bits of every argument: a window made with -0 or a NaN parameter serves only
// calls with the same bits.
bool vo::ApodizationWindows::Holds(u32 type, u64 n, f64 tStart, f64 tEnd, const f64* params) const {
  const f64 asked[4] = {tStart, tEnd, params[0], params[1]};
  return window_ && type == type_ && n == n_ && std::memcmp(asked, made_, sizeof asked) == 0;
}

ErrorCode vo::ApodizationWindows::Apply(u32 type, u64 n, f64* s, f64 tStart, f64 tEnd, const f64* params) {
  if (!s) return VO_ERR_MISSING_INPUT;
  // Windows that are not made on their own, and the checks RArrApodization makes before it
  // reads the parameters, go the single spectrum's way.
  if (n < 2 || !OnlyMultiplies(type) || type < APOD_EXPONENTIAL || type > APOD_SMOOTHSTEP || !params)
    return SArrTdApodize(type, n, s, tStart, tEnd, params);
  if (!Holds(type, n, tStart, tEnd, params)) {
    Kill(window_);
    ErrorCode status = VO_OK;
    window_ = NewWindow(type, n, tStart, tEnd, params, &status);
    if (!window_) return status;
    type_ = type;
    n_ = n;
    const f64 made[4] = {tStart, tEnd, params[0], params[1]};
    std::memcpy(made_, made, sizeof made);
  }
  MultiplyHalves(n, s, window_);
  return VO_OK;
}
