#include "spectra/baseline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "integer/int_arrays.h"
#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "realarray/rmat_eigen.h"
#include "realarray/sample_statistics.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "scalar/elementary.h"
#include "runtime/special_reals.h"
#include "spectra/phasing.h"
#include "spectra/sarr.h"
#include "spectra/sarr_arith.h"
#include "spectra/spectral_filters.h"
#include "realarray/vector_lanes.h"

using namespace vo;

namespace {

// One pass: B smoothed forward in place, a copy W smoothed backward, then B := min(B, W).
// Each smoothing is a chain of dependent operations, one point after the other; the two
// chains do not depend on each other, so they advance side by side in one loop and the
// processor works on both at once (each point gets the same operations as on its own).
void AblationPass(u64 n, f64* b, f64* w, f64 alpha) {
  for (u64 i = 0; i < n; ++i) w[i] = b[i];
  // The smoothed values so far stay in registers: read back from memory they would wait for
  // their own store at every point.
  f64 forward = b[0], backward = w[n - 1];
  for (u64 i = 1, j = n - 1; i < n; ++i, --j) {
    forward = forward + alpha * (b[i] - forward);
    backward = backward + alpha * (w[j - 1] - backward);
    b[i] = forward;
    w[j - 1] = backward;
  }
  for (u64 i = 0; i < n; ++i)
    if (w[i] < b[i]) b[i] = w[i];
}


// ---- Several arrays side by side --------------------------------------------------------------
//
// The chains of one array leave the processor waiting on each addition; G arrays of the same
// length run as the lanes of vectors, each lane doing exactly the operations of the single
// array's pass, so every array gets the same values bit for bit. The arrays are interleaved
// (point i of array g at i G + g) in two copies, B for the forward chains and W for the
// backward ones.
//
// A pass also takes the minimum on the way: from the middle step on, each chain reaches
// points that the other chain has already left, and writes min(backward, forward) into both
// copies there; until then each chain writes its raw values into its own copy, at points the
// other chain reads no longer (the forward chain into B below the middle, the backward one
// into W above it). After the pass both copies hold the minimum, the next pass's input, and
// neither a copy nor a separate minimum sweep is needed.

using vo::lanes::kLanes;
using vo::lanes::Load;
using vo::lanes::Splat;
using vo::lanes::Store;

constexpr u64 kGroup = 8;  // arrays side by side: four chains of vectors in AVX2

template <class V>
[[gnu::always_inline]] inline V Smoothed(V previous, V value, V alpha) {
  return previous + alpha * (value - previous);
}

// The smaller of backward and forward, as `w < b ? w : b` chooses.
template <class V>
[[gnu::always_inline]] inline V Lower(V backward, V forward) {
  return backward < forward ? backward : forward;
}

template <class V>
[[gnu::always_inline]] inline void AblationPassesInterleaved(u64 n, f64* b, f64* w, f64 alpha, u64 passes) {
  constexpr u64 L = kLanes<V>, K = kGroup / L, G = kGroup;
  const V a = Splat<V>(alpha);
  const u64 middle = n / 2;  // from step `middle` on, both chains meet points the other has left
  for (u64 p = 0; p < passes && n > 1; ++p) {
    V forward[K], backward[K];
    for (u64 k = 0; k < K; ++k) {
      forward[k] = Load<V>(b + k * L);
      backward[k] = Load<V>(w + (n - 1) * G + k * L);
    }
    u64 t = 1;
    for (; t < middle; ++t) {
      f64* bi = b + t * G;
      f64* wj = w + (n - 1 - t) * G;
      for (u64 k = 0; k < K; ++k) {
        forward[k] = Smoothed(forward[k], Load<V>(bi + k * L), a);
        backward[k] = Smoothed(backward[k], Load<V>(wj + k * L), a);
        Store<V>(bi + k * L, forward[k]);
        Store<V>(wj + k * L, backward[k]);
      }
    }
    if (n % 2 == 1) {  // the middle point of an odd length: both chains reach it at once
      f64 *bm = b + t * G, *wm = w + t * G;
      for (u64 k = 0; k < K; ++k) {
        forward[k] = Smoothed(forward[k], Load<V>(bm + k * L), a);
        backward[k] = Smoothed(backward[k], Load<V>(wm + k * L), a);
        const V lower = Lower(backward[k], forward[k]);
        Store<V>(bm + k * L, lower);
        Store<V>(wm + k * L, lower);
      }
      ++t;
    }
    for (; t < n; ++t) {
      const u64 i = t, j = n - 1 - t;
      f64 *bi = b + i * G, *wi = w + i * G, *bj = b + j * G, *wj = w + j * G;
      for (u64 k = 0; k < K; ++k) {
        forward[k] = Smoothed(forward[k], Load<V>(bi + k * L), a);
        backward[k] = Smoothed(backward[k], Load<V>(wj + k * L), a);
        const V atI = Lower(Load<V>(wi + k * L), forward[k]);
        const V atJ = Lower(backward[k], Load<V>(bj + k * L));
        Store<V>(bi + k * L, atI);
        Store<V>(wi + k * L, atI);
        Store<V>(bj + k * L, atJ);
        Store<V>(wj + k * L, atJ);
      }
    }
  }
}

__attribute__((target("avx2"))) void AblationPassesAvx2(u64 n, f64* b, f64* w, f64 alpha, u64 passes) {
  AblationPassesInterleaved<vo::lanes::V4>(n, b, w, alpha, passes);
}

void AblationPassesBaseline(u64 n, f64* b, f64* w, f64 alpha, u64 passes) {
  AblationPassesInterleaved<vo::lanes::V2>(n, b, w, alpha, passes);
}

// data[g][i] -= b[i kGroup + g] for the arrays of one group: point by point through all the
// arrays, so that the interleaved baseline is read in order, a cache line at a time.
// Puts point i of array g at i G + g in both copies; lanes without an array of their own run
// on zeros, and their results are not used.
void Interleave(u64 n, f64* const* data, u64 lanes, f64* b, f64* w) {
  const f64* in[kGroup];
  for (u64 g = 0; g < lanes; ++g) in[g] = data[g];
  if (lanes == kGroup) {
    for (u64 i = 0; i < n; ++i)
      for (u64 g = 0; g < kGroup; ++g) b[i * kGroup + g] = in[g][i];
  } else {
    for (u64 i = 0; i < n; ++i)
      for (u64 g = 0; g < kGroup; ++g) b[i * kGroup + g] = g < lanes ? in[g][i] : 0.0;
  }
  std::memcpy(w, b, n * kGroup * sizeof(f64));
}

void SubtractInterleaved(u64 n, f64* const* data, u64 lanes, const f64* b) {
  f64* out[kGroup];
  for (u64 g = 0; g < lanes; ++g) out[g] = data[g];
  if (lanes == kGroup) {
    for (u64 i = 0; i < n; ++i)
      for (u64 g = 0; g < kGroup; ++g) out[g][i] -= b[i * kGroup + g];
    return;
  }
  for (u64 i = 0; i < n; ++i)
    for (u64 g = 0; g < lanes; ++g) out[g][i] -= b[i * kGroup + g];
}

}  // namespace

VO_API ErrorCode RArrAblativeBc(u64 n, f64* data, f64* baseline, u64 width, u64 passes) {
  if (!data || n == 0) return VO_ERR_MISSING_INPUT;
  // The smoothing factor is 1.2345/width: a width of 0 would make it infinite.
  if (width < 1) return VO_ERR_ILLEGAL_ARGUMENT;
  u32 status = 0;
  f64* work = RArrNew(&status, n);
  if (status) return status;
  f64* b = baseline;
  if (!b) {
    b = RArrNewCopy(&status, n, data);
    if (status) {
      Kill(work);
      return status;
    }
  } else if (b != data) {
    for (u64 i = 0; i < n; ++i) b[i] = data[i];
  }
  const f64 alpha = 1.2345 / static_cast<f64>(width);
  for (u64 p = 0; p < passes; ++p) AblationPass(n, b, work, alpha);
  Kill(work);
  if (b != data) status = RArrSub2(n, b, data, 1.0);
  if (b != baseline) Kill(b);
  return status;
}

ErrorCode vo::AblativeBcOfArrays(u64 count, u64 n, f64* const* data, u64 width, u64 passes, bool avx2) {
  if (count == 0) return VO_OK;
  if (!data || n == 0) return VO_ERR_MISSING_INPUT;
  for (u64 g = 0; g < count; ++g)
    if (!data[g]) return VO_ERR_MISSING_INPUT;
  if (width < 1) return VO_ERR_ILLEGAL_ARGUMENT;
  if (!FitsInMemory(BytesOf(BytesOf(n, 2 * kGroup), sizeof(f64)))) return VO_ERR_ALLOC;
  // Scratch that the next correction takes again (a kept shared block): its pages are there.
  auto* b = static_cast<f64*>(NewSharedBlock(2 * kGroup * n * sizeof(f64), false));
  if (!b) return VO_ERR_ALLOC;
  f64* w = b + kGroup * n;
  const f64 alpha = 1.2345 / static_cast<f64>(width);
  for (u64 first = 0; first < count; first += kGroup) {
    const u64 lanes = count - first < kGroup ? count - first : kGroup;
    Interleave(n, data + first, lanes, b, w);
    if (avx2)
      AblationPassesAvx2(n, b, w, alpha, passes);
    else
      AblationPassesBaseline(n, b, w, alpha, passes);
    SubtractInterleaved(n, data + first, lanes, b);
  }
  ReleaseSharedBlock(b);
  return VO_OK;
}

// ---------------------------------------------------------------------------------------------
// Automatic phase and baseline correction.

namespace {

constexpr f64 kPi = 3.14159265358979323846;
constexpr u64 kEndHalfWidth = 16;  // each end window holds 2*16 + 1 points

// Abscissa of point i for the two bases: x in [-1, 1) for Chebyshev, the angle in [-pi/2, pi/2)
// for the Fourier series.
f64 ChebyshevX(u64 n, u64 i) { return 2.0 * (static_cast<f64>(i) - static_cast<f64>(n / 2)) / static_cast<f64>(n); }
f64 FourierAngle(u64 n, u64 i) { return kPi * (static_cast<f64>(i) - static_cast<f64>(n / 2)) / static_cast<f64>(n); }

// The Chebyshev series sum_{k<m} c_k T_k(x), with T_0 = 1, T_1 = x, T_k = 2x T_(k-1) - T_(k-2),
// from term 'from' on.
f64 ChebyshevSum(const f64* c, u64 m, f64 x, u64 from) {
  f64 sum = 0.0, t0 = 1.0, t1 = x;
  for (u64 k = 0; k < m; ++k) {
    const f64 t = k == 0 ? 1.0 : (k == 1 ? x : 2.0 * x * t1 - t0);
    if (k >= 2) {
      t0 = t1;
      t1 = t;
    }
    if (k >= from) sum += c[k] * t;
  }
  return sum;
}

// The Fourier series c_0 + sum_{j>=1} (c_(2j-1) sin(j theta) + c_(2j) cos(j theta)), terms with an
// index below m, from term 'from' on, at one angle (used for the window centres only).
f64 FourierSumAt(const f64* c, u64 m, f64 theta, u64 from) {
  f64 sum = from == 0 ? c[0] : 0.0;
  for (u64 j = 1; 2 * j - 1 < m; ++j) {
    const f64 a = static_cast<f64>(j) * theta;
    if (2 * j - 1 >= from) sum += c[2 * j - 1] * rSin(a);
    if (2 * j < m && 2 * j >= from) sum += c[2 * j] * rCos(a);
  }
  return sum;
}

f64 WindowMean(const f64* y, u64 first, u64 last) {
  f64 sum = 0.0;
  for (u64 i = first; i <= last; ++i) sum += y[i];
  return sum / static_cast<f64>(last - first + 1);
}

// Solves c_0 and c_1 so that the baseline passes through the mean of each end window.
void FitEnds(const PcBcState& st, const f64* y, f64* c, u64 m, bool chebyshev) {
  const u64 n = st.n;
  f64 uL, uR, restL, restR;
  if (chebyshev) {
    const f64 xL = ChebyshevX(n, st.leftCentre), xR = ChebyshevX(n, st.rightCentre);
    uL = xL;
    uR = xR;
    restL = ChebyshevSum(c, m, xL, 2);
    restR = ChebyshevSum(c, m, xR, 2);
  } else {
    const f64 tL = FourierAngle(n, st.leftCentre), tR = FourierAngle(n, st.rightCentre);
    uL = rSin(tL);
    uR = rSin(tR);
    restL = FourierSumAt(c, m, tL, 2);
    restR = FourierSumAt(c, m, tR, 2);
  }
  const f64 pL = WindowMean(y, st.leftFirst, st.leftLast) / st.S - restL;
  const f64 pR = WindowMean(y, st.rightFirst, st.rightLast) / st.S - restR;
  c[0] = (pL * uR - pR * uL) / (uR - uL);
  c[1] = (pR - pL) / (uR - uL);
}

void SubtractChebyshev(u64 n, f64* y, const f64* c, u64 m, f64 S) {
  for (u64 i = 0; i < n; ++i) y[i] -= S * ChebyshevSum(c, m, ChebyshevX(n, i), 0);
}

// The sines and cosines of j theta advance point by point with the rotation recurrence, from
// the angle -j pi/2 at the first point.
void SubtractFourier(u64 n, f64* y, const f64* c, u64 m, f64 S) {
  for (u64 i = 0; i < n; ++i) y[i] -= S * c[0];
  for (u64 j = 1; 2 * j - 1 < m; ++j) {
    const f64 cs = c[2 * j - 1], cc = 2 * j < m ? c[2 * j] : 0.0;
    const vo::RotationStep step = vo::MakeRotationStep(static_cast<f64>(j) * kPi / static_cast<f64>(n));
    const f64 start = -0.5 * static_cast<f64>(j) * kPi;
    f64 co = rCos(start), si = rSin(start);
    for (u64 i = 0; i < n; ++i) {
      y[i] -= S * (cs * si + cc * co);
      const f64 nc = co - (co * step.a + si * step.b);
      const f64 ns = si - (si * step.a - co * step.b);
      co = nc;
      si = ns;
    }
  }
}

}  // namespace

ErrorCode vo::PcBcApply(PcBcState& st, f64 ph0, f64 ph1, f64* coefficients, u64 m) {
  const u64 n = st.n;
  const ErrorCode status = (st.flags & PCBC_KEEP_PHASES) ? SArrCopy(n, st.in, st.out)
                                                          : SArrFdApplyPhases(n, st.in, st.out, ph0, ph1);
  if (status) return status;
  if (st.flags & PCBC_NO_BASELINE) return VO_OK;
  const bool chebyshev = (st.flags & PCBC_CHEBYSHEV) != 0;
  for (u64 half = 0; half < 2; ++half) {
    f64* y = st.out + half * n;
    f64* c = coefficients + half * m;
    if (!(st.flags & PCBC_FIXED_ENDS)) FitEnds(st, y, c, m, chebyshev);
    if (chebyshev)
      SubtractChebyshev(n, y, c, m, st.S);
    else
      SubtractFourier(n, y, c, m, st.S);
  }
  return VO_OK;
}

// Rewards real parts at or above zero and imaginary parts that are small and symmetric.
u32 vo::PcBcObjective(FitEngine* record) {
  if (!record || !record->userData || !record->params || record->count < 4) return VO_ERR_MISSING_INPUT;
  PcBcState& st = *static_cast<PcBcState*>(record->userData);
  const u64 m = (record->count - 2) / 2;
  ErrorCode status = PcBcApply(st, *record->params[0], *record->params[1], record->params[2], m);
  if (status) return status;
  const u64 B = st.bins;
  status = SArrHistogram(st.n, st.out, st.histogram, B, st.binWidth, 0);
  if (status) return status;
  const f64* hRe = st.histogram;
  const f64* hIm = st.histogram + B;
  const f64* wRe = st.weights;
  const f64* wIm = st.weights + B;
  f64 score = 0.0;
  for (u64 k = 0; k < B; ++k) score += hRe[k] * wRe[k] + hIm[k] * wIm[k];
  for (u64 k = 0; k < B / 2; ++k) score -= rAbs(hIm[k] - hIm[B - 1 - k]);
  record->current = -score / static_cast<f64>(B);
  return VO_OK;
}

ErrorCode vo::PcBcHistogramWeights(u64 bins, f64* weights) {
  if (bins < 4 || !weights) return VO_ERR_MISSING_INPUT;
  const f64 h = static_cast<f64>(bins / 2);
  const f64 a = 75.0 / h, b = 30.0 / h;
  for (u64 k = 0; k < bins; ++k) {
    const f64 x = (static_cast<f64>(k) - h) / h;
    f64 re;
    if (x < 0) {
      // Falls from 1 at 0 to -4 at -a, then linearly to -100 at -1; with a >= 1 the second piece
      // has no room (a = 1 exactly would divide 0 by 0 at x = -1).
      re = x > -a ? 1.0 + x * h / 15.0 : (a < 1.0 ? -4.0 - 96.0 * (a + x) / (a - 1.0) : -4.0);
    } else {
      re = (x < b ? 1.0 - x / b : 0.0) - 20.0 * (1.0 - (x - 1.0) * (x - 1.0)) + 21.0 * x * x * x * x;
    }
    const f64 ax = rAbs(x);
    weights[k] = re;
    weights[bins + k] = (ax < b ? 1.0 - ax / b : 0.0) + 20.0 * (1.0 - ax) * (1.0 - ax);
  }
  return VO_OK;
}

namespace {

// The work blocks of one SArrPcBc call, released on every path.
struct PcBcBlocks {
  f64* coefficients = nullptr;
  f64* histogram = nullptr;
  f64* weights = nullptr;
  f64** params = nullptr;
  u64* free = nullptr;
  ~PcBcBlocks() {
    Kill(coefficients);
    Kill(histogram);
    Kill(weights);
    Kill(params);
    Kill(free);
  }
};

u64 BinCount(f64 largest, f64 binWidth) {
  f64 q = rRound(largest / binWidth);
  if (!(q <= 5000.0)) q = 5000.0;  // NaN too
  if (q < 0) q = 0;
  return static_cast<u64>(q) | 1;
}

// Scores the trial values of one parameter (objective called directly, not counted) and keeps
// the first lowest.
ErrorCode ScanPhase(FitEngine* engine, f64* phase, i32 firstK, i32 lastK) {
  f64 bestScore = 0.0, bestPhase = 0.0;
  for (i32 k = firstK; k <= lastK; ++k) {
    *phase = static_cast<f64>(k) * kPi / 16.0;
    const ErrorCode status = PcBcObjective(engine);
    if (status) return status;
    if (k == firstK || engine->current < bestScore) {
      bestScore = engine->current;
      bestPhase = *phase;
    }
  }
  *phase = bestPhase;
  return VO_OK;
}

ErrorCode FinalOutput(PcBcState& st, f64 ph0, f64 ph1, f64* coefficients, u64 m) {
  if (st.flags & PCBC_CORRECTED) return PcBcApply(st, ph0, ph1, coefficients, m);
  const u64 n = st.n;
  ErrorCode status = SArrZero(n, st.out);
  if (status) return status;
  PcBcState baselineOnly = st;
  baselineOnly.in = st.out;
  baselineOnly.flags |= PCBC_KEEP_PHASES;
  status = PcBcApply(baselineOnly, ph0, ph1, coefficients, m);
  if (status || (st.flags & PCBC_NO_BASELINE)) return status;
  return SArrIpMulByReal(n, st.out, -1.0, -1.0);
}

}  // namespace

VO_API ErrorCode SArrPcBc(u64 n, const f64* in, f64* out, u64 flags, f64* ph0, f64* ph1, u64 ncoef, f64 noise) {
  if (ph0) *ph0 = ___NAN;
  if (ph1) *ph1 = ___NAN;
  if (!in || n == 0) return VO_ERR_MISSING_INPUT;
  if (!out || !ph0 || !ph1) return VO_ERR_MISSING_OUTPUT;
  // The end windows need 33 points each and two distinct centres; the bins need a positive width.
  if (n < 2 * kEndHalfWidth + 2 || !(noise > 0) || rIsNAN(noise)) return VO_ERR_ILLEGAL_ARGUMENT;
  if (ncoef > (u64{1} << 20)) return VO_ERR_ILLEGAL_ARGUMENT;  // far beyond any smooth baseline

  const f64 largest = SArrMaxMagnitude(n, in, nullptr);
  const f64 binWidth = 0.25 * noise;
  const u64 B = BinCount(largest, binWidth);
  const u64 m = ncoef < 2 ? 2 : ncoef;
  const u64 P = 2 * m + 2;

  PcBcBlocks blocks;
  u32 status = 0;
  blocks.coefficients = SArrNew0(&status, m);
  if (!status) blocks.histogram = SArrNew(&status, B);
  if (!status) blocks.weights = SArrNew(&status, B);
  if (!status) blocks.params = reinterpret_cast<f64**>(RPArrNew0(&status, P));
  if (!status) blocks.free = UQArrNew0(&status, P);
  if (status) return status;

  blocks.params[0] = ph0;
  blocks.params[1] = ph1;
  for (u64 k = 0; k < 2 * m; ++k) blocks.params[2 + k] = blocks.coefficients + k;
  for (u64 k = 0; k < P; ++k) {
    const bool isPhase = k < 2;
    const bool held = isPhase ? (flags & PCBC_KEEP_PHASES) : (flags & PCBC_NO_BASELINE);
    blocks.free[k] = held ? 0 : vo::AddressWord(blocks.params[k]);
  }

  PcBcState st{};
  st.n = n;
  st.flags = flags & ~u64{PCBC_FIXED_ENDS};
  st.in = in;
  st.out = out;
  st.S = 10.0 * noise;
  st.binWidth = binWidth;
  st.bins = B;
  st.histogram = blocks.histogram;
  st.edgeFraction = 0.0;
  st.weights = blocks.weights;
  st.leftFirst = 0;
  st.leftCentre = kEndHalfWidth;
  st.leftLast = 2 * kEndHalfWidth;
  st.rightFirst = n - 2 * kEndHalfWidth - 1;
  st.rightCentre = n - kEndHalfWidth - 1;
  st.rightLast = n - 1;

  FitEngine engine{};
  FitEngineInit(&engine, 0, nullptr, &st);
  status = FitEngineSetup(&engine, 0, P, blocks.params, blocks.free, &PcBcObjective);
  if (!status) status = PcBcHistogramWeights(B, blocks.weights);
  if (!status) {
    *ph0 = 0.0;
    *ph1 = 0.0;
    status = ScanPhase(&engine, ph0, 0, 16);
  }
  if (!status) status = ScanPhase(&engine, ph1, -16, 16);
  if (!status) {
    engine.step = 0.2;
    engine.tolerance = 1e-6;
    engine.cap = 1000;
    status = FitEngineRun(&engine, FIT_METHOD_SIMPLEX);
    if (status == VO_ERR_TOO_MANY_CALLS) status = VO_OK;
  }
  st.flags |= PCBC_FIXED_ENDS;
  if (!status) status = FinalOutput(st, *ph0, *ph1, blocks.coefficients, m);
  FitEngineFree(&engine);
  return status;
}

// ---------------------------------------------------------------------------------------------
// A baseline fitted only where the spectrum holds no signal.
//
// The fit runs on short runs of points: the baseline points of each run give one mean per
// half, at the mean of their abscissae, weighed by their number. Least squares over the runs'
// means is least squares over their points to within the curvature of the baseline along a
// run, and its cost no longer grows with the points.
//
// Where lines cover most of the width, the baseline points lie in islands with wide gaps, and
// a series of many terms fitted on the islands swings freely in the gaps. How far it can swing
// is a property of the islands alone: the fit is linear in the run means, baseline(x) =
// sum_r l_r(x) mean_r, and an error e at every run moves the baseline at x by up to
// sum_r |l_r(x)| e (the fit's Lebesgue function). The series keeps only as many terms as the
// islands can carry without that amplification growing far beyond the one of the same series
// fitted on every point of the width.

namespace {

constexpr u64 kRuns = 1024;  // runs of points at most
// The noise level is the spread of the baseline points about the fit, recomputed over those
// within three spreads until it settles: the wings of tall lines beyond their signal regions
// would otherwise count as noise. The pass limit only guards against a clipping that swaps
// between two sets of points.
constexpr f64 kNoiseClip = 3.0;
constexpr u64 kNoiseClipPasses = 100;
// A series is trusted while its largest amplification over the width stays within five times
// the one the same series has on a spectrum free of lines.
constexpr f64 kAmplificationLimit = 5.0;
constexpr u64 kFreeWidthKept = 64;  // amplifications of spectra free of lines kept for the next plans
constexpr u64 kAmplificationProbes = 64;   // abscissae, ends included, the amplification is read at

// T_0(x) .. T_(m-1)(x).
void ChebyshevTerms(f64 x, u64 m, f64* t) {
  for (u64 k = 0; k < m; ++k) t[k] = k == 0 ? 1.0 : (k == 1 ? x : 2.0 * x * t[k - 1] - t[k - 2]);
}

// The series of both halves at every point (of the real one alone without cIm): the terms
// advance a stretch of points at a time, each point's terms serving both halves, so that the
// points run side by side in vector lanes.
constexpr u64 kStretch = 256;

// The series at the points [first, first + count) of n, count at most kStretch, into r (and m).
template <bool kBothHalves>
void EvaluateStretchOf(u64 n, u64 first, u64 count, const f64* cRe, const f64* cIm, u64 k, f64* r, f64* m) {
  f64 x[kStretch], before[kStretch], last[kStretch];
  for (u64 i = 0; i < count; ++i) {
    x[i] = ChebyshevX(n, first + i);
    before[i] = 1.0;
    last[i] = x[i];
    r[i] = cRe[0] + (k > 1 ? cRe[1] * x[i] : 0.0);
    if constexpr (kBothHalves) m[i] = cIm[0] + (k > 1 ? cIm[1] * x[i] : 0.0);
  }
  for (u64 j = 2; j < k; ++j)
    for (u64 i = 0; i < count; ++i) {
      const f64 t = 2.0 * x[i] * last[i] - before[i];
      before[i] = last[i];
      last[i] = t;
      r[i] += cRe[j] * t;
      if constexpr (kBothHalves) m[i] += cIm[j] * t;
    }
}

template <bool kBothHalves>
void EvaluateSeriesOf(u64 n, const f64* cRe, const f64* cIm, u64 k, f64* re, f64* im) {
  for (u64 first = 0; first < n; first += kStretch) {
    const u64 count = n - first < kStretch ? n - first : kStretch;
    EvaluateStretchOf<kBothHalves>(n, first, count, cRe, cIm, k, re + first, kBothHalves ? im + first : nullptr);
  }
}

void EvaluateSeries(u64 n, const f64* cRe, const f64* cIm, u64 k, f64* re, f64* im) {
  if (cIm)
    EvaluateSeriesOf<true>(n, cRe, cIm, k, re, im);
  else
    EvaluateSeriesOf<false>(n, cRe, cIm, k, re, im);
}

// The series of both halves taken from s (2n values), a stretch of points at a time through a
// buffer of the stretch's values, so that s is read and written once.
void SubtractSeries(u64 n, const f64* cRe, const f64* cIm, u64 k, f64* s) {
  f64 re[kStretch], im[kStretch];
  for (u64 first = 0; first < n; first += kStretch) {
    const u64 count = n - first < kStretch ? n - first : kStretch;
    EvaluateStretchOf<true>(n, first, count, cRe, cIm, k, re, im);
    for (u64 i = 0; i < count; ++i) {
      s[first + i] -= re[i];
      s[n + first + i] -= im[i];
    }
  }
}

}  // namespace

ErrorCode vo::OffSignalFit::Plan(u64 points, const u32* signal, u64 m) {
  if (!signal || points == 0) return VO_ERR_MISSING_INPUT;
  if (m == 0 || m > kRuns) return VO_ERR_ILLEGAL_ARGUMENT;
  n = points;
  asked = m;
  terms = 0;
  width = (n + kRuns - 1) / kRuns;
  runs = (n + width - 1) / width;
  std::vector<f64> everyX, everyWeight;  // the runs with every point a baseline point
  try {
    x.assign(runs, 0.0);
    weight.assign(runs, 0.0);
    everyX.assign(runs, 0.0);
    everyWeight.assign(runs, 0.0);
  } catch (const std::bad_alloc&) {
    return VO_ERR_ALLOC;
  }
  u64 filled = 0;
  for (u64 r = 0; r < runs; ++r) {
    const u64 first = r * width, last = first + width < n ? first + width : n;
    f64 count = 0.0, sx = 0.0, all = 0.0;
    for (u64 i = first; i < last; ++i) {
      all += ChebyshevX(n, i);
      if (signal[i]) continue;
      count += 1.0;
      sx += ChebyshevX(n, i);
    }
    weight[r] = count;
    x[r] = count > 0.0 ? sx / count : 0.0;
    everyWeight[r] = static_cast<f64>(last - first);
    everyX[r] = all / everyWeight[r];
    filled += count > 0.0;
  }
  // A series needs more runs than terms; of those, the most that the islands can carry. The
  // amplification on a spectrum free of lines depends on the number of points alone: the
  // values found are kept for the next plans.
  struct Known {
    u64 points, terms;
    f64 amplification;
  };
  thread_local std::vector<Known> freeWidth;
  auto freeAmplification = [&](u64 k) {
    for (const Known& known : freeWidth)
      if (known.points == n && known.terms == k) return known.amplification;
    if (freeWidth.size() >= kFreeWidthKept) freeWidth.erase(freeWidth.begin());
    freeWidth.push_back({n, k, Amplification(everyX.data(), everyWeight.data(), k, nullptr)});
    return freeWidth.back().amplification;
  };
  for (u64 k = m < filled ? m : (filled ? filled - 1 : 0); k > 0; --k) {
    std::vector<f64> candidate;
    const f64 here = Amplification(x.data(), weight.data(), k, &candidate);
    if (here <= kAmplificationLimit * freeAmplification(k)) {
      terms = k;
      inverse = std::move(candidate);
      break;
    }
  }
  flags = signal;
  return VO_OK;
}

// The largest sum_r |l_r(x)| over the width for the weighted fit of k terms on the runs at
// abscissae `at` with weights w (runs of weight 0 take no part); NaN for a singular fit.
// inverseOut, when given, receives the inverse of the normal matrix (k x k).
f64 vo::OffSignalFit::Amplification(const f64* at, const f64* w, u64 k, std::vector<f64>* inverseOut) const {
  // The runs that take part: their weights, and their terms a term at a time (terms[i R + r]),
  // so that the sums over the runs run in vector lanes.
  std::vector<f64> weights, t(k);
  for (u64 r = 0; r < runs; ++r)
    if (w[r] != 0.0) weights.push_back(w[r]);
  const u64 R = weights.size();
  std::vector<f64> terms(k * R), normal(k * k, 0.0), c(k), l(R);
  for (u64 r = 0, taking = 0; r < runs; ++r) {
    if (w[r] == 0.0) continue;
    ChebyshevTerms(at[r], k, t.data());
    for (u64 i = 0; i < k; ++i) {
      terms[i * R + taking] = t[i];
      for (u64 j = 0; j < k; ++j) normal[i * k + j] += w[r] * t[i] * t[j];
    }
    ++taking;
  }
  if (RMatInvert(normal.data(), k, nullptr, 0)) return ___NAN;
  f64 largest = 0.0;
  for (u64 p = 0; p <= kAmplificationProbes; ++p) {
    ChebyshevTerms(-1.0 + 2.0 * static_cast<f64>(p) / static_cast<f64>(kAmplificationProbes), k, t.data());
    for (u64 i = 0; i < k; ++i) {
      c[i] = 0.0;
      for (u64 j = 0; j < k; ++j) c[i] += normal[i * k + j] * t[j];
    }
    for (u64 r = 0; r < R; ++r) l[r] = c[0] * terms[r];
    for (u64 i = 1; i < k; ++i)
      for (u64 r = 0; r < R; ++r) l[r] += c[i] * terms[i * R + r];
    f64 sum = 0.0;
    for (u64 r = 0; r < R; ++r) sum += weights[r] * std::fabs(l[r]);
    if (!(sum <= largest)) largest = sum;  // NaN too
  }
  if (inverseOut) *inverseOut = std::move(normal);
  return largest;
}

// The halves' normal-equation sums from the runs' sums of baseline values.
ErrorCode vo::OffSignalFit::Sums(const f64* s, f64* bRe, f64* bIm, f64* squares) const {
  if (!s) return VO_ERR_MISSING_INPUT;
  if (!bRe || !bIm) return VO_ERR_MISSING_OUTPUT;
  const u64 k = terms;
  f64 t[kRuns];
  for (u64 i = 0; i < k; ++i) bRe[i] = bIm[i] = 0.0;
  f64 sq = 0.0;
  for (u64 r = 0; r < runs; ++r) {
    if (weight[r] == 0.0) continue;
    const u64 first = r * width, last = first + width < n ? first + width : n;
    f64 sre = 0.0, sim = 0.0;
    for (u64 i = first; i < last; ++i) {
      if (flags[i]) continue;
      sre += s[i];
      sim += s[n + i];
      sq += s[i] * s[i];
    }
    ChebyshevTerms(x[r], k, t);
    for (u64 i = 0; i < k; ++i) {
      bRe[i] += sre * t[i];
      bIm[i] += sim * t[i];
    }
  }
  if (squares) *squares = sq;
  return VO_OK;
}

std::vector<f64> vo::OffSignalFit::InverseFor(u64 k) const {
  if (k == 0 || k > terms) return {};
  if (k == terms) return inverse;
  std::vector<f64> result;
  if (rIsNAN(Amplification(x.data(), weight.data(), k, &result))) return {};
  return result;
}

ErrorCode vo::OffSignalFit::Coefficients(const f64* s, f64* cRe, f64* cIm) const {
  if (!cRe || !cIm) return VO_ERR_MISSING_OUTPUT;
  const u64 k = terms;
  f64 bRe[kRuns], bIm[kRuns];
  if (ErrorCode status = Sums(s, bRe, bIm, nullptr)) return status;
  for (u64 i = 0; i < k; ++i) {
    cRe[i] = 0.0;
    cIm[i] = 0.0;
    for (u64 j = 0; j < k; ++j) {
      cRe[i] += inverse[i * k + j] * bRe[j];
      cIm[i] += inverse[i * k + j] * bIm[j];
    }
  }
  return VO_OK;
}

void vo::OffSignalFit::Evaluate(const f64* cRe, const f64* cIm, f64* baseline, u64 k) const {
  if (k == 0) {
    for (u64 i = 0; i < (cIm ? 2 * n : n); ++i) baseline[i] = 0.0;
    return;
  }
  EvaluateSeries(n, cRe, cIm, k, baseline, cIm ? baseline + n : nullptr);
}

void vo::OffSignalFit::Subtract(const f64* cRe, const f64* cIm, u64 k, f64* s) const {
  if (k > 0) SubtractSeries(n, cRe, cIm, k, s);
}

u64 vo::OffSignalFit::BaselinePoints() const {
  f64 points = 0.0;
  for (u64 r = 0; r < runs; ++r) points += weight[r];
  return static_cast<u64>(points);
}

ErrorCode vo::OffSignalFit::Fit(const f64* s, f64* baseline, f64* noise) {
  if (!s) return VO_ERR_MISSING_INPUT;
  if (!baseline && !noise) return VO_ERR_MISSING_OUTPUT;
  if (noise) *noise = 0.0;
  if (baseline)
    for (u64 i = 0; i < 2 * n; ++i) baseline[i] = 0.0;
  if (terms == 0) return VO_OK;
  f64 cRe[kRuns] = {}, cIm[kRuns] = {};
  if (ErrorCode status = Coefficients(s, cRe, cIm)) return status;
  if (baseline) Evaluate(cRe, cIm, baseline, terms);
  if (!noise) return VO_OK;
  try {
    residual.resize(n);
  } catch (const std::bad_alloc&) {
    return VO_ERR_ALLOC;
  }
  // Without a baseline asked for, the real one goes where the residuals go, which fill it from
  // the start, never beyond the point they are taken from.
  const f64* real = baseline;
  if (!real) {
    Evaluate(cRe, nullptr, residual.data(), terms);
    real = residual.data();
  }
  u64 count = 0;
  for (u64 i = 0; i < n; ++i)
    if (!flags[i]) residual[count++] = s[i] - real[i];
  const f64 spread = pRArrStdThreshold(count, residual.data(), kNoiseClip, kNoiseClipPasses);
  *noise = rIsNAN(spread) ? 0.0 : spread;
  return VO_OK;
}

ErrorCode vo::BaselineOffSignal(u64 n, const f64* s, const u32* signal, u64 m, f64* baseline, f64* noise) {
  if (!s || !signal || n == 0) return VO_ERR_MISSING_INPUT;
  if (!baseline || !noise) return VO_ERR_MISSING_OUTPUT;
  OffSignalFit fit;
  if (ErrorCode e = fit.Plan(n, signal, m)) return e;
  return fit.Fit(s, baseline, noise);
}

namespace {

constexpr u64 kLocalSegments = 128;   // segments of the width with a median each
constexpr u64 kLocalFewest = 16;    // points of a segment at least
constexpr f64 kRounding = 1e-12;    // of the local baseline: a rise no line makes, without noise
constexpr u64 kNoiseSamples = 16384;  // points the noise level is read from at most
constexpr u64 kSettledShare = 4096;   // the search has settled once at most this share of the points joins
constexpr f64 kHalfNormalMedian = 0.6744897501960817;  // the median of |x| for a unit normal x

// The median of the values (reordered).
f64 MedianOf(std::vector<f64>& v) {
  const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

// The local baseline of a spectrum: the medians of its segments' points not flagged, at the segments'
// centres, joined by straight lines and held beyond the outer centres. A segment with fewer than
// kLocalFewest points left (and not wholly free) takes no part. Only the segments whose flags
// changed are read again.
class LocalBaseline {
 public:
  LocalBaseline(u64 n, const f64* y) : n_(n), y_(y), width_(std::max(kLocalFewest, n / kLocalSegments)) {
    const u64 segments = (n + width_ - 1) / width_;
    level_.assign(segments, 0.0);
    holds_.assign(segments, false);
    dirty_.assign(segments, true);
  }
  void Flagged(u64 i) { dirty_[i / width_] = true; }
  // False when no segment takes part.
  bool At(const u32* flags, std::vector<f64>& local) {
    for (u64 p = 0; p < level_.size(); ++p) {
      if (!dirty_[p]) continue;
      dirty_[p] = false;
      const u64 first = p * width_, end = std::min(n_, first + width_);
      values_.clear();
      for (u64 i = first; i < end; ++i)
        if (!flags[i]) values_.push_back(y_[i]);
      holds_[p] = !(values_.size() < kLocalFewest && values_.size() < end - first) && !values_.empty();
      if (holds_[p]) level_[p] = MedianOf(values_);
    }
    std::vector<f64> at, level;
    for (u64 p = 0; p < level_.size(); ++p)
      if (holds_[p]) {
        at.push_back(0.5 * static_cast<f64>(p * width_ + std::min(n_, (p + 1) * width_) - 1));
        level.push_back(level_[p]);
      }
    if (at.empty()) return false;
    local.resize(n_);
    u64 segment = 0;
    for (u64 i = 0; i < n_; ++i) {
      const f64 x = static_cast<f64>(i);
      while (segment + 1 < at.size() && at[segment + 1] <= x) ++segment;
      if (x <= at.front() || segment + 1 == at.size()) {
        local[i] = x <= at.front() ? level.front() : level.back();
        continue;
      }
      const f64 t = (x - at[segment]) / (at[segment + 1] - at[segment]);
      local[i] = level[segment] + t * (level[segment + 1] - level[segment]);
    }
    return true;
  }

 private:
  u64 n_;
  const f64* y_;
  u64 width_;
  std::vector<f64> level_, values_;
  std::vector<bool> holds_, dirty_;
};

}  // namespace

f64 vo::FlagLinesAboveLocalBaseline(u64 n, const f64* y, u32* flags, f64 raisedBy, u64 passes, f64 known) {
  if (!y || !flags || n == 0) return 0.0;
  LocalBaseline baseline(n, y);
  // Work kept from one call to the next: a series asks for it spectrum after spectrum.
  thread_local std::vector<f64> local, below;
  // The median of the distances below reads every point up to kNoiseSamples, evenly spread
  // beyond: it is as sure from them as from all.
  const u64 stride = n > kNoiseSamples ? n / kNoiseSamples : 1;
  f64 noise = 0.0;
  for (u64 pass = 0; pass <= passes; ++pass) {
    if (!baseline.At(flags, local)) return 0.0;
    below.clear();
    for (u64 i = 0; i < n; i += stride)
      if (!flags[i] && y[i] < local[i]) below.push_back(local[i] - y[i]);
    noise = below.empty() ? 0.0 : MedianOf(below) / kHalfNormalMedian;
    if (known > 0.0 && (noise == 0.0 || known < noise)) noise = known;
    if (pass == passes) break;
    u64 raised = 0;
    for (u64 i = 0; i < n; ++i)
      if (!flags[i] && y[i] - local[i] > raisedBy * noise && y[i] - local[i] > kRounding * std::fabs(local[i])) {
        flags[i] = 1;
        baseline.Flagged(i);
        ++raised;
      }
    // A few points more change neither the segments' medians nor the noise level.
    if (raised <= n / kSettledShare) break;
  }
  return noise;
}
