#include "spectra/exp_fits.h"

#include "realarray/rarr_extremes.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/elementary.h"
#include "scalar/distributions.h"

using namespace vo;

namespace {

// ---- Single-rate fits ----------------------------------------------------------------------

enum class Basis { kExponential, kGaussian };

f64 BasisValue(Basis basis, f64 x, f64 k) { return basis == Basis::kExponential ? rExp(-k * x) : rExp(-k * x * x); }

// The linear part at one rate: amplitude, offset, residual sum of squares and the number of
// sign changes along the residuals.
struct LinearSolution {
  f64 A = 0.0;
  f64 C = 0.0;
  f64 ssr = 0.0;
  u64 signChanges = 0;
};

class RateSearch {
 public:
  RateSearch(const f64* x, const f64* y, u64 n, Basis basis, bool withOffset)
      : x_(x), y_(y), n_(n), basis_(basis), withOffset_(withOffset) {}

  LinearSolution Solve(f64 k) const;
  // The rate of least residual: k walks up and down by the relative step s from 5.0, s
  // shrinking by 4 after each pair of walks until it is 1e-5 or less.
  f64 Search() const;

 private:
  const f64* x_;
  const f64* y_;
  u64 n_;
  Basis basis_;
  bool withOffset_;
};

LinearSolution RateSearch::Solve(f64 k) const {
  f64 sf = 0.0, sff = 0.0, sy = 0.0, sfy = 0.0;
  for (u64 i = 0; i < n_; ++i) {
    const f64 f = BasisValue(basis_, x_[i], k);
    sf += f;
    sff += f * f;
    sy += y_[i];
    sfy += f * y_[i];
  }
  LinearSolution s;
  const f64 N = static_cast<f64>(n_);
  if (withOffset_) {
    s.A = (N * sfy - sf * sy) / (N * sff - sf * sf);
    s.C = (sy - s.A * sf) / N;
  } else {
    s.A = sfy / sff;
  }
  bool previousNegative = false;
  for (u64 i = 0; i < n_; ++i) {
    const f64 r = y_[i] - s.A * BasisValue(basis_, x_[i], k) - s.C;
    s.ssr += r * r;
    const bool negative = r < 0.0;
    if (i > 0 && negative != previousNegative) ++s.signChanges;
    previousNegative = negative;
  }
  return s;
}

f64 RateSearch::Search() const {
  // A residual that keeps falling as the rate runs off to 0 or to infinity (data that no
  // decay describes) would walk on for ever; the walk ends long after the basis has
  // underflowed or the rate has left every useful range.
  constexpr u64 kMaxMoves = 100000;
  f64 k = 5.0;
  f64 best = Solve(k).ssr;
  u64 moves = 0;
  for (f64 s = 0.1; s > 1e-5 && moves < kMaxMoves; s /= 4.0) {
    for (f64 t; moves < kMaxMoves && (t = Solve(k * (1.0 + s)).ssr) < best; ++moves) {
      k *= 1.0 + s;
      best = t;
    }
    for (f64 t; moves < kMaxMoves && (t = Solve(k * (1.0 - s)).ssr) < best; ++moves) {
      k *= 1.0 - s;
      best = t;
    }
  }
  return k;
}

// The runs test: with R sign changes among N residuals, 1 - Phi(R) for the normal
// distribution of mean N/2 and standard deviation sqrt(N)/2.
f64 RunsPValue(u64 signChanges, u64 n) {
  const f64 N = static_cast<f64>(n);
  return 1.0 - pCfNormal(static_cast<f64>(signChanges), 0.5 * N, 0.5 * rSqrt(N));
}

// The relative uncertainty of the rate from the curvature of the residual sum around k.
f64 RelativeUncertainty(const RateSearch& search, f64 k, f64 ssr, u64 n) {
  const f64 plus = search.Solve(1.1 * k).ssr;
  const f64 minus = search.Solve(0.9 * k).ssr;
  const f64 variance = ssr / static_cast<f64>(n - 1);
  const f64 curvature = plus + minus - 2.0 * ssr;
  if (1e-4 * variance > curvature) return 10.0;
  return 0.1 * rSqrt(variance) / rSqrt(curvature);
}

struct SingleRateOut {
  f64* k;
  f64* dk;
  f64* A;
  f64* C;  // null for the two-parameter forms
  f64* p;
};

ErrorCode SingleRateFit(const f64* x, const f64* y, u64 first, u64 last, Basis basis, const SingleRateOut& out) {
  const bool withOffset = out.C != nullptr;
  if (!x || !y) return VO_ERR_MISSING_ARGUMENT;
  const u64 n = last >= first ? last - first + 1 : 0;
  f64 X = 0.0;
  for (u64 i = 0; i < n; ++i)
    if (rAbs(x[first + i]) > X) X = rAbs(x[first + i]);
  if (X == 0.0) return FIT_ERR_ZERO_ABSCISSA;

  if (n < (withOffset ? 3u : 2u)) {
    *out.k = 1e-6;
    if (out.dk) *out.dk = 1e-6;
    *out.A = 0.0;
    if (withOffset) *out.C = 0.0;
    return withOffset ? ErrorCode{VO_ERR_ILLEGAL_ARGUMENT} : ErrorCode{VO_ERR_EVAL_WINDOW_TOO_SMALL};
  }

  // The search runs on abscissae scaled into [-1, 1], so that its start rate and steps suit
  // any unit of x; the scaled copy leaves the caller's array alone.
  u32 status = 0;
  f64* scaled = NewRealArray(&status, n, nullptr);
  if (!scaled) return status ? status : ErrorCode{VO_ERR_ALLOC};
  for (u64 i = 0; i < n; ++i) scaled[i] = x[first + i] / X;

  const RateSearch search(scaled, y + first, n, basis, withOffset);
  const f64 k = search.Search();
  const LinearSolution s = search.Solve(k);
  const f64 relative = RelativeUncertainty(search, k, s.ssr, n);
  Kill(scaled);

  const f64 unit = basis == Basis::kExponential ? X : X * X;
  *out.k = k / unit;
  if (out.dk) *out.dk = k * relative / unit;
  *out.A = s.A;
  if (withOffset) *out.C = s.C;
  if (out.p) *out.p = RunsPValue(s.signChanges, n);
  return VO_OK;
}

bool MissingOutputs(const f64* k, const f64* A) { return !k || !A; }

}  // namespace

VO_API ErrorCode MonoExp2ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* p) {
  if (MissingOutputs(k, A)) return VO_ERR_MISSING_OUTPUT;
  return SingleRateFit(x, y, first, last, Basis::kExponential, {k, dk, A, nullptr, p});
}

VO_API ErrorCode MonoExp3ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* C,
                                f64* p) {
  if (MissingOutputs(k, A) || !C) return VO_ERR_MISSING_OUTPUT;
  return SingleRateFit(x, y, first, last, Basis::kExponential, {k, dk, A, C, p});
}

VO_API ErrorCode MonoGaus2ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* p) {
  if (MissingOutputs(k, A)) return VO_ERR_MISSING_OUTPUT;
  return SingleRateFit(x, y, first, last, Basis::kGaussian, {k, dk, A, nullptr, p});
}

VO_API ErrorCode MonoGaus3ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* C,
                                 f64* p) {
  if (MissingOutputs(k, A) || !C) return VO_ERR_MISSING_OUTPUT;
  return SingleRateFit(x, y, first, last, Basis::kGaussian, {k, dk, A, C, p});
}

// ---- Multi-exponential fit -----------------------------------------------------------------

namespace {

// The weight of point i under EXPFIT_WEIGHT_SPACING: the distance to the next point for the
// first, to the previous one for the others (1 for a single point).
f64 Spacing(const f64* x, u64 n, u64 i) {
  if (n < 2) return 1.0;
  return i == 0 ? rAbs(x[1] - x[0]) : rAbs(x[i] - x[i - 1]);
}

// With norm bit 0 or 2 the objectives take their largest term instead of the sum.
bool TakesLargestTerm(u32 flags) { return (flags & 0x5u) != 0; }

f64 MultiExpModel(f64 offset, u64 m, const f64* a, const f64* r, f64 x) {
  f64 v = offset;
  for (u64 j = 0; j < m; ++j) v += a[j] * rExp(-r[j] * x);
  return v;
}

// rms of model - y over the points and, when asked, the residuals themselves.
f64 MultiExpResiduals(u64 n, const f64* x, const f64* y, f64 offset, u64 m, const f64* a, const f64* r,
                      f64* residuals) {
  f64 squares = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 d = MultiExpModel(offset, m, a, r, x[i]) - y[i];
    squares += d * d;
    if (residuals) residuals[i] = d;
  }
  return rSqrt(squares / static_cast<f64>(n));
}

}  // namespace

VO_API u32 MultiExpObjective(FitEngine* record) {
  if (!record || !record->userData || record->count == 0) return VO_ERR_MISSING_INPUT;
  const FitData& data = *static_cast<const FitData*>(record->userData);
  const u64 n = data.data[0];
  const f64* x = FitWordPointer<const f64>(data, 2);
  const f64* y = FitWordPointer<const f64>(data, 3);
  if (!x || !y) return VO_ERR_MISSING_INPUT;
  const u64 m = (record->count - 1) / 2;
  f64* const* p = record->params;
  for (u64 j = 0; j < m; ++j)
    if (*p[1 + j] < 0.0) *p[1 + j] = 0.0;

  const f64 offset = *p[0];
  const f64 s = data.scale;
  const bool largest = TakesLargestTerm(record->flags);
  const bool weighted = (record->flags & EXPFIT_WEIGHT_SPACING) != 0;
  f64 total = 0.0;
  for (u64 i = 0; i < n; ++i) {
    f64 model = offset;
    for (u64 j = 0; j < m; ++j) model += *p[1 + j] * rExp(-rExp(*p[1 + m + j]) * x[i]);
    f64 term = FitResidualNorm(model - y[i] / s, record->flags);
    if (weighted) term *= Spacing(x, n, i);
    if (largest) {
      if (term > total) total = term;
    } else {
      total += term;
    }
  }
  record->current = total;
  return 0;
}

VO_API ErrorCode MultiExpFit(u32 flags, u64 n, const f64* x, const f64* y, u64 m, f64* a, f64* r, f64* offset,
                             f64* rms, f64* residuals, FitObserver observer) {
  if (!x || !y || n == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!a || !r || !offset || m == 0) return VO_ERR_MISSING_PARAMETERS;
  const bool holdOffset = (flags & EXPFIT_HOLD_OFFSET) != 0;
  const f64 heldOffset = *offset;
  const f64 M = static_cast<f64>(m);

  if (flags & EXPFIT_START_VALUES) {
    if (!holdOffset) *offset = y[n - 1];
    for (u64 j = 0; j < m; ++j) {
      a[j] = (y[0] - y[n - 1]) / M;
      r[j] = M - static_cast<f64>(j) * (M - 1.0 / M) / M;
    }
  }
  f64 s = 1.0;
  if (flags & EXPFIT_SCALE_DATA) {
    s = y[0] - y[n - 1];
    if (s == 0.0) s = 1.0;
  }
  *offset /= s;
  for (u64 j = 0; j < m; ++j) {
    a[j] = a[j] / s > 0.0 ? a[j] / s : 0.0;
    r[j] = rLog(r[j] > 1e-5 ? r[j] : 1e-5);
  }

  FitData data;
  FitDataForCurve(&data, n, x, y);
  data.scale = s;

  const u64 P = 2 * m + 1;
  FitParameterList list(P);
  list.Add(offset, !holdOffset);
  for (u64 j = 0; j < m; ++j) list.Add(&a[j], true);
  for (u64 j = 0; j < m; ++j) list.Add(&r[j], true);

  FitEngine engine{};
  FitEngineInit(&engine, flags, observer, &data);
  engine.cap = 35 * P * P * P + 30 * P * P + 25 * P;
  engine.step = 0.2;
  engine.tolerance = 0.001;
  ErrorCode status = list.Bind(&engine, flags, MultiExpObjective);
  if (status == 0) status = FitEngineRun(&engine, FIT_METHOD_SIMPLEX);
  FitEngineFree(&engine);
  if (status != 0 && status != VO_ERR_TOO_MANY_CALLS) return status;

  // A held offset comes back exactly as given, not as the product of a division and a
  // multiplication.
  *offset = holdOffset ? heldOffset : *offset * s;
  for (u64 j = 0; j < m; ++j) {
    a[j] *= s;
    r[j] = rExp(r[j]);
  }
  const f64 fitRms = MultiExpResiduals(n, x, y, *offset, m, a, r, residuals);
  if (rms) *rms = fitRms;
  return VO_OK;
}

// ---- Automatic number of components --------------------------------------------------------

namespace {

// A copy of a solution of m components, to come back to when a later fit does worse.
class KeptSolution {
 public:
  KeptSolution(u64 capacity, u64 n, bool withResiduals) {
    u32 status = 0;
    a_ = NewRealArray(&status, capacity, nullptr);
    r_ = NewRealArray(&status, capacity, nullptr);
    if (withResiduals) residuals_ = NewRealArray(&status, n, nullptr);
    ok_ = a_ && r_ && (residuals_ || !withResiduals);
    n_ = n;
  }
  ~KeptSolution() {
    Kill(a_);
    Kill(r_);
    Kill(residuals_);
  }
  bool Ok() const { return ok_; }
  void Keep(u64 m, const f64* a, const f64* r, f64 offset, f64 rms, const f64* residuals) {
    MemCopy(a_, a, m * sizeof(f64));
    MemCopy(r_, r, m * sizeof(f64));
    if (residuals_ && residuals) MemCopy(residuals_, residuals, n_ * sizeof(f64));
    m_ = m;
    offset_ = offset;
    rms_ = rms;
  }
  void Restore(f64* a, f64* r, f64* offset, f64* rms, f64* residuals) const {
    MemCopy(a, a_, m_ * sizeof(f64));
    MemCopy(r, r_, m_ * sizeof(f64));
    if (residuals_ && residuals) MemCopy(residuals, residuals_, n_ * sizeof(f64));
    *offset = offset_;
    *rms = rms_;
  }
  f64 Rms() const { return rms_; }

 private:
  f64* a_ = nullptr;
  f64* r_ = nullptr;
  f64* residuals_ = nullptr;
  bool ok_ = false;
  u64 n_ = 0;
  u64 m_ = 0;
  f64 offset_ = 0.0;
  f64 rms_ = 0.0;
};

}  // namespace

VO_API ErrorCode MultiExpAutoFit(u32 flags, u64 n, const f64* x, const f64* y, u64* count, f64* a, f64* r,
                                 f64* offset, f64* rms, f64* residuals, FitObserver observer, void*) {
  if (!count) return VO_ERR_MISSING_PARAMETERS;
  const u64 capacity = *count;
  // Arrays that hold no component leave no room for the first one.
  if (capacity == 0) return VO_ERR_ILLEGAL_PARAMETERS;
  f64 current = 0.0;
  ErrorCode status = MultiExpFit(flags, n, x, y, 1, a, r, offset, &current, residuals, observer);
  if (status == 0 && rms) *rms = current;
  if (status != 0 || capacity < 2) return status;

  KeptSolution kept(capacity, n, residuals != nullptr);
  if (!kept.Ok()) return VO_ERR_ALLOC;
  const u32 refitFlags = flags & ~u32{EXPFIT_START_VALUES};
  u64 m = 1;
  for (;;) {
    kept.Keep(m, a, r, *offset, current, residuals);
    a[m] = 0.33 * RArrAbsMin(m, a, nullptr);
    r[m] = 3.0 * RArrMax(m, r, nullptr);
    f64 grown = 0.0;
    status = MultiExpFit(refitFlags, n, x, y, m + 1, a, r, offset, &grown, residuals, observer);
    if (status) {
      *count = 0;
      return status;
    }
    if (grown <= 0.85 * kept.Rms()) {
      // The new component earns its place.
      ++m;
      current = grown;
      if (m == capacity) break;
      continue;
    }
    // It does not: back to m components, fitted afresh; the kept solution wins when the
    // fresh one is worse.
    status = MultiExpFit(flags, n, x, y, m, a, r, offset, &current, residuals, observer);
    if (status) {
      *count = 0;
      return status;
    }
    if (current > kept.Rms()) kept.Restore(a, r, offset, &current, residuals);
    break;
  }
  *count = m;
  if (rms) *rms = current;
  return VO_OK;
}
