// Apodization: multiplying the samples of a free induction decay by a window function of time
// before the Fourier transform. Sample i lies at t_i = tStart + i dt, dt = (tEnd - tStart)/(n - 1);
// the two window parameters p0, p1 mean what the window table says. Windows are evaluated by
// recurrences, a few transcendental calls per block. Statuses: 14 missing data or parameters,
// 44 unknown window type, 26 a window parameter that leaves no window; the data are untouched
// whenever a status other than 0 comes back.
#pragma once

#include "runtime/vo_types.h"

// Window types, by the names the processing report prints.
enum ApodizationWindow : u32 {
  APOD_EXPONENTIAL = 1,        // p0 line broadening: exp(-pi p0 t)
  APOD_STANNING = 2,           // p0 factor (0: 4), p1 time unit: cos^2 up to the cut-off T = p0 p1
  APOD_COS2_TMAX = 3,          // p0 end time: cos^2(pi t / (2 p0)), 0 from p0 on
  APOD_GAUSS = 4,              // p0 line broadening: exp(-(pi p0)^2 t^2 / (4 ln 2))
  APOD_GAUSS_LORENTZ = 5,      // p0 Gaussian, p1 Lorentzian broadening
  APOD_SINC = 6,               // p0 frequency: sin(pi p0 t) / (pi p0 t)
  APOD_MAXWELL_BOLTZMANN = 7,  // p0 time scale: s e^-s, s = (t/p0)^2
  APOD_SMOOTHSTEP = 8,         // p0 time scale, p1 exponent k: x / (1 + x), x = (t/p0)^k
};

VO_API ErrorCode RArrApodization(u32 type, u64 n, f64* data, f64 tStart, f64 tEnd, const f64* params);
VO_API ErrorCode SArrTdApodize(u32 type, u64 n, f64* s, f64 tStart, f64 tEnd, const f64* params);

namespace vo {

// "Exponential", "Stanning", ... for types 1 to 8; null for any other type.
const char* ApodizationWindowName(u32 type);

// SArrTdApodize for spectra one after the other, with the same statuses and the same values:
// the window of a type that only multiplies is made once and serves every following call
// with the same type, length, time range and parameters (the blocks of one data set share
// them), instead of being made again for each spectrum.
class ApodizationWindows {
 public:
  ApodizationWindows() = default;
  ApodizationWindows(const ApodizationWindows&) = delete;
  ApodizationWindows& operator=(const ApodizationWindows&) = delete;
  ~ApodizationWindows();
  ErrorCode Apply(u32 type, u64 n, f64* s, f64 tStart, f64 tEnd, const f64* params);

 private:
  bool Holds(u32 type, u64 n, f64 tStart, f64 tEnd, const f64* params) const;
  f64* window_ = nullptr;
  u32 type_ = 0;
  u64 n_ = 0;
  f64 made_[4] = {};  // tStart, tEnd and the two parameters the window was made with
};

}  // namespace vo
