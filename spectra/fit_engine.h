// The one nonlinear minimiser of the library. A caller fills a FitEngine record with the
// addresses of its parameters (each free or held), an objective and optionally an observer,
// and runs either a downhill simplex or a coordinate step search over the free parameters.
// The record writes through the parameter addresses, so after a run the caller's variables
// hold the best point found.
#pragma once

#include "runtime/vo_types.h"

struct FitEngine;

// Computes the objective at the current parameter values into record->current; a non-zero
// status ends the run.
typedef u32 (*FitObjective)(FitEngine* record);
// Progress callback. Event 63 passes two more arguments: const f64* vertex values and the
// const f64* vertex matrix (column k is vertex k). A non-zero answer aborts the run.
typedef u32 (*FitObserver)(FitEngine* record, u32 event, ...);

enum : u32 {
  FIT_EVENT_FIRST = 61,     // after the first evaluation of a run
  FIT_EVENT_EVALUATED = 62, // after every counted evaluation
  FIT_EVENT_NEW_BEST = 63,  // a new best simplex vertex (with FIT_REPORT_BEST)
  FIT_EVENT_END = 64,       // end of a simplex or step-search run; the answer is ignored
};

enum : u32 {
  FIT_NORM_MASK = 0xFFFF,        // residual norm selector of FitResidualNorm
  FIT_REPORT_BEST = 0x80000000,  // report every new best vertex (event 63)
};

enum : u64 {
  FIT_METHOD_NONE = 0,
  FIT_METHOD_SIMPLEX = 1,
  FIT_METHOD_STEP_SEARCH = 3,
};

struct FitEngine {
  u32 flags;            // passed through to the objective; see FIT_NORM_MASK, FIT_REPORT_BEST
  u64 count;            // number of parameters
  f64** params;         // owned copy of the parameter addresses
  u64* free;            // owned copy: the parameter's address when free, 0 when held
  u64 cap;              // evaluation cap (100000)
  f64 tolerance;        // stopping measure (1e-4)
  f64 step;             // initial step (0.2)
  u64 method;           // FIT_METHOD_*
  FitObjective objective;
  void* userData;       // the objective's data, a FitData record as a rule
  FitObserver observer; // or null
  void* observerData;   // the observer's own word; the minimiser never reads it
  f64 best;             // best objective value of the current run
  f64 current;          // value of the last evaluation
  u64 evaluations;      // evaluations counted in the current run
  u64 freeCount;        // number of free parameters
  f64** packed;         // owned: addresses of the free parameters in parameter order
};

// User data of the fitting objectives. Each fit documents the words it reads by number:
// word 0 is flags, words 1..10 are data[0..9], word 11 is scale, words 12..14 are more[0..2].
struct FitData {
  u32 flags;
  u64 data[10];
  f64 scale;
  u64 more[3];
};

VO_API ErrorCode FitEngineInit(FitEngine* record, u32 flags, FitObserver observer, void* userData);
VO_API ErrorCode FitEngineSetParameters(FitEngine* record, u64 count, f64* const* params, const u64* free);
VO_API ErrorCode FitEngineSetup(FitEngine* record, u32 flags, u64 count, f64* const* params, const u64* free,
                                FitObjective objective);
VO_API ErrorCode FitEnginePackFree(FitEngine* record);
VO_API ErrorCode FitEngineEvaluate(FitEngine* record);
VO_API ErrorCode FitEngineRun(FitEngine* record, u64 method);
VO_API f64 FitEngineGetParameter(const FitEngine* record, u64 k);
VO_API u32 FitEngineTestFlags(const FitEngine* record, u32 mask);
VO_API void FitEngineFree(FitEngine* record);
VO_API FitData* FitDataInit(FitData* data);
VO_API f64 FitResidualNorm(f64 r, u32 flags);

namespace vo {

// Data word k (1..10 or 12..14) of a FitData record as an unsigned word.
inline u64& FitWord(FitData& d, u32 k) { return k >= 12 ? d.more[k - 12] : d.data[k - 1]; }

template <typename T>
inline T* FitWordPointer(const FitData& d, u32 k) {
  return reinterpret_cast<T*>(k >= 12 ? d.more[k - 12] : d.data[k - 1]);
}

inline u64 AddressWord(const void* p) { return reinterpret_cast<u64>(p); }

// A record initialised for a curve: words 1, 2 and 3 = the point count, x and y.
inline void FitDataForCurve(FitData* d, u64 n, const f64* x, const f64* y) {
  FitDataInit(d);
  d->data[0] = n;
  d->data[1] = AddressWord(x);
  d->data[2] = AddressWord(y);
}

// The parameter addresses and free words of one fit, added in parameter order, and bound to a
// record in one call.
class FitParameterList {
 public:
  explicit FitParameterList(u64 capacity);
  ~FitParameterList();
  FitParameterList(const FitParameterList&) = delete;
  FitParameterList& operator=(const FitParameterList&) = delete;

  // False when the arrays could not be made.
  bool Ok() const { return params_ && free_; }
  void Add(f64* parameter, bool isFree);
  u64 Count() const { return count_; }
  // FitEngineSetup with the parameters added so far.
  ErrorCode Bind(FitEngine* record, u32 flags, FitObjective objective) const;

 private:
  f64** params_ = nullptr;
  u64* free_ = nullptr;
  u64 capacity_ = 0;
  u64 count_ = 0;
};

}  // namespace vo
