#include "spectra/fit_engine.h"

#include "integer/int_arrays.h"
#include "runtime/memory.h"
#include "scalar/elementary.h"
#include "runtime/special_reals.h"

namespace {

// Releases the owned arrays of a record; the pointers become null.
void ReleaseParameterArrays(FitEngine* r) {
  Kill(r->packed);
  Kill(r->free);
  Kill(r->params);
  r->freeCount = 0;
}

void LoadPoint(FitEngine* r, const f64* x) {
  for (u64 j = 0; j < r->freeCount; ++j) *r->packed[j] = x[j];
}

void ReadPoint(const FitEngine* r, f64* x) {
  for (u64 j = 0; j < r->freeCount; ++j) x[j] = *r->packed[j];
}

// Loads x and evaluates the objective there; the value goes to *value.
ErrorCode EvaluateAt(FitEngine* r, const f64* x, f64* value) {
  LoadPoint(r, x);
  const ErrorCode status = FitEngineEvaluate(r);
  *value = r->current;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Downhill simplex over the free parameters. The nf + 1 vertices are the columns of an
// nf x (nf + 1) matrix; the coordinate sums over all vertices are kept up to date so that no
// centroid is ever recomputed from scratch.

class Simplex {
 public:
  explicit Simplex(FitEngine* r) : r_(r), nf_(r->freeCount) {}
  ~Simplex() {
    Kill(p_);
    Kill(y_);
    Kill(sum_);
    Kill(trial_);
  }

  ErrorCode Run();

 private:
  f64& P(u64 j, u64 k) { return p_[k * nf_ + j]; }
  f64* Vertex(u64 k) { return p_ + k * nf_; }

  ErrorCode Allocate();
  ErrorCode BuildVertices();
  void RecomputeSums();
  void FindExtremes();
  ErrorCode Try(f64 f, f64* value, bool* replaced);
  ErrorCode Shrink();
  ErrorCode Iterate();
  u64 LowestVertex() const;
  ErrorCode Finish(ErrorCode status);

  FitEngine* r_;
  u64 nf_;
  f64* p_ = nullptr;
  f64* y_ = nullptr;
  f64* sum_ = nullptr;
  f64* trial_ = nullptr;
  bool built_ = false;
  u64 ilo_ = 0, ihi_ = 0, inhi_ = 0;
  f64 sigma_ = 0.5;
};

ErrorCode Simplex::Allocate() {
  u32 status = 0;
  const u64 columns = nf_ + 1;
  if (nf_ > (u64{1} << 28)) return VO_ERR_ALLOC;  // the vertex matrix could not be addressed
  p_ = NewRealArray(&status, nf_ * columns, nullptr);
  if (status) return status;
  y_ = NewRealArray(&status, columns, nullptr);
  if (status) return status;
  sum_ = NewRealArray(&status, nf_, nullptr);
  if (status) return status;
  trial_ = NewRealArray(&status, nf_, nullptr);
  return status;
}

void Simplex::RecomputeSums() {
  for (u64 j = 0; j < nf_; ++j) {
    f64 s = 0.0;
    for (u64 k = 0; k <= nf_; ++k) s += P(j, k);
    sum_[j] = s;
  }
}

// Vertex 0 is the start point (already evaluated); vertex k moves free parameter k - 1 by
// the initial step.
ErrorCode Simplex::BuildVertices() {
  ReadPoint(r_, Vertex(0));
  y_[0] = r_->current;
  for (u64 k = 1; k <= nf_; ++k) y_[k] = ___MaxReal;  // not evaluated yet: never the lowest
  for (u64 k = 1; k <= nf_; ++k) {
    for (u64 j = 0; j < nf_; ++j) P(j, k) = P(j, 0);
    P(k - 1, k) += r_->step;
  }
  built_ = true;
  for (u64 k = 1; k <= nf_; ++k) {
    const ErrorCode status = EvaluateAt(r_, Vertex(k), &y_[k]);
    if (status) {
      y_[k] = ___MaxReal;
      return status;
    }
  }
  RecomputeSums();
  return VO_OK;
}

// ilo: the first lowest value; ihi: the highest of the others, so that it differs from ilo
// even when all values are equal; inhi: the highest apart from ihi, searched from ilo on.
void Simplex::FindExtremes() {
  ilo_ = 0;
  for (u64 k = 1; k <= nf_; ++k)
    if (y_[k] < y_[ilo_]) ilo_ = k;
  ihi_ = ilo_ == 0 ? 1 : 0;
  for (u64 k = 0; k <= nf_; ++k)
    if (k != ilo_ && y_[k] > y_[ihi_]) ihi_ = k;
  inhi_ = ilo_;
  for (u64 k = 0; k <= nf_; ++k)
    if (k != ihi_ && y_[k] > y_[inhi_]) inhi_ = k;
}

u64 Simplex::LowestVertex() const {
  u64 lo = 0;
  for (u64 k = 1; k <= nf_; ++k)
    if (y_[k] < y_[lo]) lo = k;
  return lo;
}

// The trial point f·p_hi + ((1 - f)/nf)·(sum - p_hi) replaces vertex ihi when it is lower.
ErrorCode Simplex::Try(f64 f, f64* value, bool* replaced) {
  const f64 a = (1.0 - f) / static_cast<f64>(nf_);
  for (u64 j = 0; j < nf_; ++j) trial_[j] = f * P(j, ihi_) + a * (sum_[j] - P(j, ihi_));
  *replaced = false;
  const ErrorCode status = EvaluateAt(r_, trial_, value);
  if (status) return status;
  if (*value < y_[ihi_]) {
    y_[ihi_] = *value;
    for (u64 j = 0; j < nf_; ++j) {
      sum_[j] += trial_[j] - P(j, ihi_);
      P(j, ihi_) = trial_[j];
    }
    *replaced = true;
  }
  return VO_OK;
}

// Every vertex except ilo moves toward it: p := σ·p + (1 - σ)·p_ilo.
ErrorCode Simplex::Shrink() {
  for (u64 k = 0; k <= nf_; ++k) {
    if (k == ilo_) continue;
    for (u64 j = 0; j < nf_; ++j) P(j, k) = sigma_ * P(j, k) + (1.0 - sigma_) * P(j, ilo_);
    const ErrorCode status = EvaluateAt(r_, Vertex(k), &y_[k]);
    if (status) {
      y_[k] = ___MaxReal;
      return status;
    }
  }
  RecomputeSums();
  return VO_OK;
}

ErrorCode Simplex::Iterate() {
  u64 stall = 0;
  f64 mu = 1.0;  // the step measure: shrinks with contractions, grows with expansions
  const u64 stallLimit = 3 * nf_;
  for (;;) {
    FindExtremes();
    if (y_[ilo_] < r_->best) {
      r_->best = y_[ilo_];
      stall = 0;
      mu = 1.0;
      if ((r_->flags & FIT_REPORT_BEST) && r_->observer) {
        LoadPoint(r_, Vertex(ilo_));
        const u32 answer = r_->observer(r_, FIT_EVENT_NEW_BEST, static_cast<const f64*>(y_),
                                         static_cast<const f64*>(p_));
        if (answer) return answer;
      }
    }
    if (r_->evaluations > r_->cap) return VO_ERR_TOO_MANY_CALLS;
    if (mu < r_->tolerance) ++stall;
    if (stall >= stallLimit) return VO_OK;

    f64 reflected = 0.0, other = 0.0;
    bool replaced = false;
    ErrorCode status = Try(-1.0, &reflected, &replaced);
    if (status) return status;
    if (reflected < y_[ilo_]) {
      status = Try(2.0, &other, &replaced);
      if (status) return status;
      if (replaced) mu /= sigma_;
    } else if (reflected >= y_[inhi_]) {
      status = Try(0.5, &other, &replaced);
      if (status) return status;
      if (!replaced) {
        status = Shrink();
        if (status) return status;
      }
      mu *= sigma_;
    }
  }
}

// Whatever ended the run, the lowest vertex is loaded; after a regular end it is evaluated
// once more so that current and everything the objective derives match the parameters.
ErrorCode Simplex::Finish(ErrorCode status) {
  if (built_) LoadPoint(r_, Vertex(LowestVertex()));
  if (status != VO_OK && status != VO_ERR_TOO_MANY_CALLS) return status;
  const ErrorCode last = FitEngineEvaluate(r_);
  return last ? last : status;
}

ErrorCode Simplex::Run() {
  r_->evaluations = 0;
  ErrorCode status = FitEngineEvaluate(r_);
  if (status) return status;
  r_->best = r_->current;
  // Too few evaluations allowed to build a simplex: the start point is all there is.
  if (r_->cap < 2) return VO_ERR_TOO_MANY_CALLS;
  if (nf_ == 0) return Finish(VO_OK);
  status = Allocate();
  if (status) return status;
  sigma_ = rPow(0.5, 1.0 / static_cast<f64>(nf_));
  status = BuildVertices();
  if (status) return Finish(status);
  return Finish(Iterate());
}

// ---------------------------------------------------------------------------------------------
// Coordinate step search: each free parameter in turn walks downhill in steps of h; the step
// grows by 1.2 after a sweep that moved anything and halves otherwise, until it is no larger
// than the tolerance.

class StepSearch {
 public:
  explicit StepSearch(FitEngine* r) : r_(r), h_(r->step) {}
  ErrorCode Run();

 private:
  ErrorCode Probe(f64* x, f64 at, f64* value);
  ErrorCode SearchParameter(f64* x, bool* moved);

  FitEngine* r_;
  f64 h_;
};

// Evaluates parameter x at 'at' and puts it back. At the cap the parameter stays at the best
// position seen, which may be the point just evaluated.
ErrorCode StepSearch::Probe(f64* x, f64 at, f64* value) {
  const f64 home = *x;
  *x = at;
  const ErrorCode status = FitEngineEvaluate(r_);
  *value = r_->current;
  *x = home;
  if (status) return status;
  if (r_->evaluations >= r_->cap) {
    if (*value < r_->best) {
      *x = at;
      r_->best = *value;
    }
    r_->current = r_->best;
    return VO_ERR_TOO_MANY_CALLS;
  }
  return VO_OK;
}

ErrorCode StepSearch::SearchParameter(f64* x, bool* moved) {
  const f64 h = h_;
  f64 minus = 0.0, plus = 0.0;
  ErrorCode status = Probe(x, *x - h, &minus);
  if (!status) status = Probe(x, *x + h, &plus);
  while (!status && r_->best > minus) {
    *x -= h;
    plus = r_->best;
    r_->best = minus;
    *moved = true;
    status = Probe(x, *x - h, &minus);
  }
  while (!status && r_->best > plus) {
    *x += h;
    minus = r_->best;
    r_->best = plus;
    *moved = true;
    status = Probe(x, *x + h, &plus);
  }
  if (!status) r_->current = r_->best;
  return status;
}

ErrorCode StepSearch::Run() {
  r_->evaluations = 0;
  ErrorCode status = FitEngineEvaluate(r_);
  if (status) return status;
  r_->best = r_->current;
  if (r_->cap == 0) return VO_ERR_TOO_MANY_CALLS;
  while (h_ > r_->tolerance) {
    bool moved = false;
    for (u64 j = 0; j < r_->freeCount && !status; ++j) status = SearchParameter(r_->packed[j], &moved);
    if (status) break;
    h_ = moved ? 1.2 * h_ : 0.5 * h_;
  }
  return status;
}

}  // namespace

VO_API ErrorCode FitEngineInit(FitEngine* record, u32 flags, FitObserver observer, void* userData) {
  if (!record) return VO_ERR_MISSING_INPUT;
  record->flags = flags;
  record->count = 0;
  record->params = nullptr;
  record->free = nullptr;
  record->cap = 100000;
  record->tolerance = 1e-4;
  record->step = 0.2;
  record->method = FIT_METHOD_NONE;
  record->objective = nullptr;
  record->userData = userData;
  record->observer = observer;
  record->observerData = nullptr;
  record->best = 0.0;
  record->current = 0.0;
  record->evaluations = 0;
  record->freeCount = 0;
  record->packed = nullptr;
  return VO_OK;
}

VO_API ErrorCode FitEngineSetParameters(FitEngine* record, u64 count, f64* const* params, const u64* free) {
  if (!record || count == 0 || !params || !free) return VO_ERR_MISSING_INPUT;
  ReleaseParameterArrays(record);
  record->count = 0;
  u32 status = 0;
  auto* paramCopy = reinterpret_cast<f64**>(RPArrNew(&status, count));
  if (status) return status;
  u64* freeCopy = UQArrNew(&status, count);
  if (status) {
    Kill(paramCopy);
    return status;
  }
  for (u64 k = 0; k < count; ++k) {
    paramCopy[k] = params[k];
    freeCopy[k] = free[k];
  }
  record->params = paramCopy;
  record->free = freeCopy;
  record->count = count;
  return VO_OK;
}

VO_API ErrorCode FitEngineSetup(FitEngine* record, u32 flags, u64 count, f64* const* params, const u64* free,
                                FitObjective objective) {
  if (!record || count == 0 || !params || !free) return VO_ERR_MISSING_INPUT;
  record->flags = flags;
  record->objective = objective;
  return FitEngineSetParameters(record, count, params, free);
}

VO_API ErrorCode FitEnginePackFree(FitEngine* record) {
  if (!record) return VO_ERR_MISSING_INPUT;
  Kill(record->packed);
  record->freeCount = 0;
  if (record->count && !record->free) return VO_ERR_MISSING_INPUT;
  u64 n = 0;
  for (u64 k = 0; k < record->count; ++k)
    if (record->free[k]) ++n;
  if (n == 0) return VO_OK;
  u32 status = 0;
  auto* packed = reinterpret_cast<f64**>(RPArrNew(&status, n));
  if (status) return status;
  u64 j = 0;
  for (u64 k = 0; k < record->count; ++k)
    if (record->free[k]) packed[j++] = reinterpret_cast<f64*>(record->free[k]);
  record->packed = packed;
  record->freeCount = n;
  return VO_OK;
}

VO_API ErrorCode FitEngineEvaluate(FitEngine* record) {
  if (!record) return VO_ERR_MISSING_INPUT;
  if (!record->objective) return VO_ERR_ILLEGAL_ARGUMENT;
  const ErrorCode status = record->objective(record);
  if (status) return status;
  if (record->evaluations == 0 && record->observer) {
    const u32 answer = record->observer(record, FIT_EVENT_FIRST);
    if (answer) return answer;
  }
  record->evaluations += 1;
  return record->observer ? record->observer(record, FIT_EVENT_EVALUATED) : VO_OK;
}

VO_API ErrorCode FitEngineRun(FitEngine* record, u64 method) {
  if (!record) return VO_ERR_MISSING_INPUT;
  record->method = method;
  if (method == FIT_METHOD_NONE) return VO_OK;
  if (method != FIT_METHOD_SIMPLEX && method != FIT_METHOD_STEP_SEARCH) return VO_ERR_NOT_IMPLEMENTED;
  ErrorCode status = FitEnginePackFree(record);
  if (status) return status;
  if (method == FIT_METHOD_SIMPLEX) {
    Simplex simplex(record);
    status = simplex.Run();
  } else {
    status = StepSearch(record).Run();
  }
  if (record->observer) record->observer(record, FIT_EVENT_END);
  return status;
}

VO_API f64 FitEngineGetParameter(const FitEngine* record, u64 k) {
  if (!record || !record->params || k >= record->count || !record->params[k]) return ___NAN;
  return *record->params[k];
}

VO_API u32 FitEngineTestFlags(const FitEngine* record, u32 mask) { return record ? record->flags & mask : 0; }

VO_API void FitEngineFree(FitEngine* record) {
  if (!record) return;
  ReleaseParameterArrays(record);
  record->count = 0;
}

VO_API FitData* FitDataInit(FitData* data) {
  if (!data) return nullptr;
  data->flags = 0;
  for (u64& w : data->data) w = 0;
  data->scale = 1.0;
  for (u64& w : data->more) w = 0;
  return data;
}

VO_API f64 FitResidualNorm(f64 r, u32 flags) {
  const f64 a = rAbs(r);
  switch (flags & FIT_NORM_MASK) {
    case 0:
      return rSqrt(a);
    case 1:
    case 5:
      return a;
    case 3:
      return a * a * a;
    case 4:
      return (r * r) * (r * r);
    default:
      return r * r;
  }
}

vo::FitParameterList::FitParameterList(u64 capacity) : capacity_(capacity) {
  u32 status = 0;
  params_ = reinterpret_cast<f64**>(RPArrNew(&status, capacity));
  free_ = params_ ? UQArrNew(&status, capacity) : nullptr;
}

vo::FitParameterList::~FitParameterList() {
  Kill(free_);
  Kill(params_);
}

void vo::FitParameterList::Add(f64* parameter, bool isFree) {
  if (!Ok() || count_ >= capacity_) return;
  params_[count_] = parameter;
  free_[count_] = isFree ? AddressWord(parameter) : 0;
  ++count_;
}

ErrorCode vo::FitParameterList::Bind(FitEngine* record, u32 flags, FitObjective objective) const {
  if (!Ok()) return VO_ERR_ALLOC;
  return FitEngineSetup(record, flags, count_, params_, free_, objective);
}
