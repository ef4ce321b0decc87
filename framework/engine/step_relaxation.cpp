// Relaxometry: ILT turns a decay curve into a distribution of relaxation rates on a
// logarithmic grid (the regularised transform or the truncated-SVD inverse); FFCPROFILE fits
// the relaxation curve of every chosen zone with a sum of exponentials and collects the rates
// against the zones' fields into a relaxation-rate profile.
#include <algorithm>
#include <cstring>

#include "framework/context/app_context.h"
#include "framework/data/vo_data.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "realarray/grids.h"
#include "realarray/rarr.h"
#include "realarray/rarr_extremes.h"
#include "realarray/rarr_sort.h"
#include "realarray/rarr_sums.h"
#include "realarray/smoothing.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/special_reals.h"
#include "scalar/elementary.h"
#include "spectra/exp_fits.h"
#include "spectra/laplace.h"

using namespace vo;

namespace {

enum : u64 {
  ILT_REGULARISED = 1,
  ILT_TRUNCATED_SVD = 2,
};

constexpr u64 kStartComponents = 10;
// The most rates a grid may have: the transforms' time grows with the square of the count and
// beyond, and distributions of real decays are resolved by a few hundred points at most.
constexpr u64 kMaxRateGridPoints = 1000;
constexpr f64 kGridPointsPerDecade = 10.0;
constexpr u32 kStartFlags = 0x60002u;        // start values, scaled data, squares
constexpr u32 kTransformFlags = 0x80040002u;  // best-vertex reports, scaled data, squares

// The rate grid of an ILT run: from lower to upper, n points, logarithmic.
struct RateGrid {
  f64 lower, upper;
  u64 n;
  f64 pointsPerDecade;
};

// A rate limit from a time parameter (its inverse), or from the data when the parameter is
// missing. A limit that is no positive finite number cannot carry a logarithmic grid.
ErrorCode RateLimit(const Evp* task, u64 item, f64 defaultRate, f64* rate) {
  const f64 time = GetEvpParameterAsReal(task, item);
  const bool given = rIsNotNAN(time);
  *rate = given ? 1.0 / time : defaultRate;
  if (*rate > 0.0 && rIsNotNAN(*rate)) return 0;
  return given ? ErrorCode{VO_ERR_ILLEGAL_PARAMETERS} : ErrorCode{VO_ERR_ILLEGAL_DATA};
}

ErrorCode BuildRateGrid(const Evp* task, const f64* x, u64 first, u64 last, RateGrid* g) {
  if (ErrorCode status = RateLimit(task, 3, 5.0 / x[first], &g->upper)) return status;
  if (ErrorCode status = RateLimit(task, 4, 0.2 / x[last], &g->lower)) return status;
  if (g->lower > g->upper) {
    const f64 t = g->lower;
    g->lower = g->upper;
    g->upper = t;
  }
  const f64 decades = 1.0 + rLog10(g->upper / g->lower);
  g->n = GetEvpParameterAsQword(task, 2);
  if (g->n == 0 || g->n == VO_ALL) {
    // Limits far apart may ask for more decades than any count holds (infinitely many).
    const f64 wanted = kGridPointsPerDecade * decades;
    g->n = wanted < static_cast<f64>(kMaxRateGridPoints + 1) ? static_cast<u64>(wanted) : kMaxRateGridPoints + 1;
  }
  if (g->n == 0) g->n = 1;
  g->pointsPerDecade = static_cast<f64>(g->n) / decades;
  return 0;
}

// The grid's count and the memory of the transform over the window: its kernel and the
// factors of its decomposition (about three window-by-grid matrices and one grid-by-grid), with
// the step's own arrays. Both are checked before anything is allocated; the report says why.
ErrorCode CheckRateGrid(const RateGrid& g, u64 points, u64 length, Evp* task) {
  if (g.n > kMaxRateGridPoints) {
    SprintfAppendA(&task->report, " Rate grid: more than %llu points\n", kMaxRateGridPoints);
    return VO_ERR_ILLEGAL_PARAMETERS;
  }
  const u64 matrices = BytesOf(AddBytes(BytesOf(3, length), g.n), g.n);
  const u64 arrays = AddBytes(BytesOf(4, points), BytesOf(2, g.n));
  if (!FitsInMemory(BytesOf(AddBytes(matrices, arrays), sizeof(f64)))) {
    SprintfAppendA(&task->report, " Rate grid of %llu points over %llu data points: more memory than this machine has\n",
                   g.n, length);
    return VO_ERR_ALLOC;
  }
  return 0;
}

// The rates of the grid must be distinct: equal limits (or limits so close that grid points
// coincide) repeat one rate, the kernel's columns are then all equal, and neither transform
// has an answer on it. The report says why.
ErrorCode CheckDistinctRates(const f64* grid, u64 n, Evp* task) {
  for (u64 k = 1; k < n; ++k) {
    if (grid[k] > grid[k - 1]) continue;
    SprintfAppendA(&task->report, " Rate grid: %llu points repeat the rate %g; the two rate limits must differ\n", n,
                   grid[k]);
    return VO_ERR_ILLEGAL_PARAMETERS;
  }
  return 0;
}

// Whether the distribution and the fit over the window are all finite numbers.
bool IsFiniteResult(const f64* distribution, u64 n, const f64* fit, u64 length) {
  return std::none_of(distribution, distribution + n, rIsNAN) && std::none_of(fit, fit + length, rIsNAN);
}

// Arrays of one ILT run.
struct IltWork {
  f64* x = nullptr;
  f64* y = nullptr;
  f64* grid = nullptr;
  f64* distribution = nullptr;
  f64* fit = nullptr;
  f64* residual = nullptr;
  f64 amplitudes[kStartComponents];
  f64 rates[kStartComponents];
  ~IltWork() {
    Kill(residual);
    Kill(fit);
    Kill(distribution);
    Kill(grid);
    Kill(y);
    Kill(x);
  }
};

ErrorCode Allocate(const cVoData* node, const RateGrid& g, IltWork* w) {
  u32 status = 0;
  const u64 n = node->points;
  if ((w->x = RArrNewCopy(&status, n, node->RowPointer(0))) && (w->y = RArrNewCopy(&status, n, node->RowPointer(1))) &&
      (w->grid = NewRArrGrid(&status, GRID_LOG, g.lower, g.upper, g.n)) &&
      (w->distribution = RArrNew0(&status, g.n)) && (w->fit = NewRealArray(&status, n, &___NAN)) &&
      (w->residual = NewRealArray(&status, n, &___NAN)))
    return 0;
  return status ? status : ErrorCode{VO_ERR_ALLOC};
}

// Mode 1: the start components on their nearest grid points, smoothed when asked, refined by
// the regularised transform.
ErrorCode RegularisedTransform(IltWork& w, const RateGrid& g, u64 components, f64* offset, u64 first, u64 length,
                               f64* observerWord, AppContext* context) {
  for (u64 j = 0; j < components; ++j) {
    const u64 k = RArrGridIndex(w.rates[j], GRID_LOG, g.n, g.lower, g.upper);
    if (k < g.n) w.distribution[k] += w.amplitudes[j];  // a rate without an index goes nowhere
  }
  const f64 width = observerWord[1] * g.pointsPerDecade;
  if (width > 0.1)
    if (ErrorCode status = RArrGaussConvolution(g.n, w.distribution, width, w.distribution)) return status;
  if (ErrorCode status = InverseLaplaceTransform(ILT_MODEL_REGULARISED, kTransformFlags, length, w.x + first,
                                                 w.y + first, g.n, w.grid, w.distribution, offset, observerWord,
                                                 w.residual + first, FitProgressCallback, context))
    return status;
  for (u64 i = first; i < first + length; ++i) w.fit[i] = w.y[i] - w.residual[i];
  return 0;
}

// Mode 2: the truncated-SVD inverse of the decay less a little more than its offset.
ErrorCode SvdTransform(IltWork& w, const RateGrid& g, f64 offset, u64 points, u64 first, u64 length, f64 threshold) {
  const f64 o = 1.01 * offset;
  for (u64 i = 0; i < points; ++i) w.y[i] -= o;
  if (ErrorCode status =
          LaplaceInverseBySVD(w.x + first, w.y + first, length, w.grid, g.n, w.distribution, threshold, w.fit + first))
    return status;
  for (u64 i = 0; i < points; ++i) {
    w.fit[i] += o;
    w.y[i] += o;
  }
  for (u64 i = first; i < first + length; ++i) w.residual[i] = w.y[i] - w.fit[i];
  return 0;
}

// The distribution's weights scale factor; with discrete components in front of the list, as
// many as step parameter 0 says, scaled by their sum over their largest magnitude.
f64 WeightsScaleFactor(const cVoData* node, const f64* distribution, u64 n) {
  f64 factor = RArrAbsMax(n, distribution, nullptr) / 100.0;
  const f64 k = node->stepParameters[0];
  const cVoData* list = node->older;
  if (!(k > 0.0) || !list || !list->matrix || list->rows < 2) return factor;
  const u64 K = static_cast<u64>(k) < list->points ? static_cast<u64>(k) : list->points;
  const f64* amplitudes = list->RowPointer(1);
  return factor * RArrSum(K, amplitudes, 0) / RArrAbsMax(K, amplitudes, nullptr);
}

}  // namespace

ErrorCode vo::IltStep(cVoData* node, Evp* task, AppContext* context) {
  if (task->mode == 0) return 0;
  // Progress events name the curve.
  if (context) context->argument = reinterpret_cast<u64>(node);
  u64 first = 0, last = 0;
  const u64 length = GetEvpIpointEpoint(task, &first, &last, node->points);
  if (length < 4) return VO_ERR_EVAL_WINDOW_TOO_SMALL;
  if (task->mode != ILT_REGULARISED && task->mode != ILT_TRUNCATED_SVD) return VO_ERR_UNKNOWN_TASK_MODE;
  if (!node->matrix || node->rows < 2) return VO_ERR_MISSING_INPUT;

  RateGrid g{};
  if (ErrorCode status = BuildRateGrid(task, node->RowPointer(0), first, last, &g)) return status;
  if (ErrorCode status = CheckRateGrid(g, node->points, length, task)) return status;
  IltWork w;
  if (ErrorCode status = Allocate(node, g, &w)) return status;
  if (ErrorCode status = CheckDistinctRates(w.grid, g.n, task)) return status;
  // Parameters 5 to 8: the SVD threshold, the smoothing width per decade and two more values
  // that travel with the transform for its observer.
  f64 extra[4];
  for (u64 k = 0; k < 4; ++k) {
    const f64 v = GetEvpParameterAsReal(task, 5 + k);
    extra[k] = rIsNAN(v) ? 0.0 : v;
  }

  u64 components = kStartComponents;
  f64 offset = 0.0;
  if (ErrorCode status = MultiExpAutoFit(kStartFlags, length, w.x + first, w.y + first, &components, w.amplitudes,
                                         w.rates, &offset, nullptr, nullptr, nullptr, nullptr))
    return status;
  ErrorCode status =
      task->mode == ILT_REGULARISED
          ? RegularisedTransform(w, g, components, &offset, first, length, extra, context)
          : SvdTransform(w, g, offset, node->points, first, length, extra[0]);
  // A transform that leaves values that are no finite numbers has found no solution, whatever
  // it answered; the solve by SVD refuses such a solution itself.
  if (status == 0 && !IsFiniteResult(w.distribution, g.n, w.fit + first, length)) status = VO_ERR_NO_SOLUTION;
  if (status == VO_ERR_NO_SOLUTION)
    SprintfAppendA(&task->report, " The transform gave values that are no finite numbers\n");
  if (status) return status;

  if (ErrorCode e = node->SetResultRow(w.fit)) return e;
  if (ErrorCode e = node->StoreAttachedCurve(w.grid, w.distribution, g.n)) return e;
  SetEvpFlags(task, EVP_CHANGED);

  SprintfAppendA(&task->report, " Mode: %s\n Components: %u\n",
                 task->mode == ILT_REGULARISED ? "VoILT" : "Truncated SVD", static_cast<u32>(g.n));
  SprintfAppendA(&task->report, " Weights scale factor: %g\n", WeightsScaleFactor(node, w.distribution, g.n));
  SprintfAppendA(&task->report, " Residuals RMS: %g\n", RArrRMS(length, w.residual + first));
  return 0;
}

// ---- FFCPROFILE ------------------------------------------------------------------------------

namespace {

constexpr u64 kProfileRates = 18;  // the rates a zone's fit leaves in its step parameters

bool IsRelaxationExperiment(const char* name) {
  if (!name) return false;
  for (const char* known : {"PP/S", "PP1E/S", "NP/S", "NP1E/S"})
    if (std::strcmp(name, known) == 0) return true;
  return false;
}

// Parameters 1, 2, ... name the zones up to the first missing one; an index past the last zone
// is passed over. Without any, the zones of the relaxation experiments are used.
u64 MarkZones(const cVoData* set, const Evp* task, u8* marked) {
  const u64 zones = set->ChildCount();
  bool named = false;
  for (u64 item = 1;; ++item) {
    const u64 z = GetEvpParameterAsQword(task, item);
    if (z == VO_ALL) break;
    named = true;
    if (z < zones) marked[z] = 1;
  }
  if (!named) {
    u64 z = 0;
    for (const cVoData* zone = set->FirstChild(); zone; zone = zone->NextSibling(), ++z)
      if (IsRelaxationExperiment(zone->experiment)) marked[z] = 1;
  }
  u64 count = 0;
  for (u64 z = 0; z < zones; ++z) count += marked[z];
  return count;
}

// The sum-of-exponentials fit of one zone's relaxation curve, run on the zone itself, so that
// the rates the profile takes are always the zone's own fresh ones.
ErrorCode FitZone(cVoData* zone, u64 z, u64 K, AppContext* context) {
  Evp fit;
  InitEvp(&fit);
  fit.id = EVP_FIT;
  fit.mode = 3;
  fit.level = zone->Height();
  fit.zone = z;
  fit.parameters = NewSprintfA("0,-1, %lli", static_cast<i64>(K));
  ErrorCode status = fit.parameters ? RunEvp(zone, &fit, context) : ErrorCode{VO_ERR_ALLOC};
  // A fit that returned without changing the zone has fitted nothing.
  if (status == 0 && !TestEvpFlags(&fit, EVP_CHANGED)) status = VO_ERR_MISSING_INPUT;
  ReleaseEvp(&fit);
  return status;
}

f64 ZoneField(cVoData* zone) {
  const cVoData* owner = zone->FindWithParameters();
  return owner ? owner->parameters.GetReal("BRLX") : ___NAN;
}

class Profile {
 public:
  ~Profile() { Kill(values_); }
  ErrorCode Allocate(u64 columns, u64 rows) {
    u32 status = 0;
    values_ = NewRealArray(&status, columns * rows, &___NAN);
    columns_ = columns;
    rows_ = rows;
    return values_ ? ErrorCode{VO_OK} : ErrorCode{VO_ERR_ALLOC};
  }
  bool Allocated() const { return values_ != nullptr; }
  f64* Row(u64 r) { return values_ + r * columns_; }
  // Every row in the ascending order of the fields in row 0.
  ErrorCode SortByField() {
    u32 status = 0;
    f64* fields = RArrNewCopy(&status, columns_, Row(0));
    if (!fields) return status ? status : ErrorCode{VO_ERR_ALLOC};
    for (u64 r = 1; r < rows_; ++r) {
      std::memcpy(Row(0), fields, columns_ * sizeof(f64));
      RArrHeapSortR(Row(0), columns_, Row(r), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (rows_ == 1) RArrHeapSortR(Row(0), columns_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Kill(fields);
    return 0;
  }
  ErrorCode MoveInto(cVoData* node) {
    if (ErrorCode status = node->Allocate(columns_, rows_, 0, Row(0)[0], Row(0)[columns_ - 1])) return status;
    if (!node->matrix) return VO_ERR_ALLOC;
    std::memcpy(node->matrix, values_, columns_ * rows_ * sizeof(f64));
    for (u64 r = 0; r < rows_; ++r) node->rowFlags[r] = 1;
    return 0;
  }

 private:
  f64* values_ = nullptr;
  u64 columns_ = 0;
  u64 rows_ = 0;
};

}  // namespace

ErrorCode vo::FfcProfileStep(cVoData* node, Evp* task, AppContext* context) {
  if (task->mode == 0) return 0;
  const u64 zones = node->ChildCount();
  if (zones < 2) return VO_ERR_ILLEGAL_DATA;
  u64 K = GetEvpParameterAsQword(task, 0);
  if (K == 0) return 0;

  u32 status = 0;
  u8* marked = NewByteArray(&status, zones, nullptr);
  if (!marked) return status ? status : ErrorCode{VO_ERR_ALLOC};
  MemZero(marked, zones);
  const u64 columns = MarkZones(node, task, marked);
  Profile profile;
  ErrorCode result = columns == 0 ? ErrorCode{VO_ERR_MISSING_INPUT} : ErrorCode{VO_OK};
  u64 column = 0, z = 0;
  for (cVoData* zone = node->FirstChild(); zone && result == 0; zone = zone->NextSibling(), ++z) {
    if (!marked[z]) continue;
    if (!zone->matrix) {
      OsMessagefA(MSG_ERROR, "Need to build Relax curve in zone %u", static_cast<u32>(z + 1));
      result = VO_ERR_MISSING_INPUT;
      break;
    }
    if ((result = FitZone(zone, z, K, context))) break;
    const f64 found = zone->stepParameters[0];  // the count this fit found
    const u64 fitted = found >= 1.0 && found < 1e18 ? static_cast<u64>(found) : 0;
    if (!profile.Allocated()) {
      if (K == VO_ALL) K = fitted;
      if ((result = profile.Allocate(columns, K + 1))) break;
      SprintfAppendA(&task->report, " Components: %u\n", static_cast<u32>(K));
      SprintfAppendA(&task->report, " # BRLX [MHz]  Rates [1/s]\n");
    }
    const f64 field = ZoneField(zone);
    profile.Row(0)[column] = field;
    SprintfAppendA(&task->report, " %3u %10.5g", static_cast<u32>(z + 1), field);
    // Rates beyond what this zone's fit found (or what its step parameters hold) stay NaN.
    for (u64 r = 1; r <= K; ++r) {
      const bool own = r <= fitted && r <= kProfileRates;
      profile.Row(r)[column] = own ? zone->stepParameters[1 + r] : ___NAN;
      if (r <= kProfileRates) SprintfAppendA(&task->report, " %10g", profile.Row(r)[column]);
    }
    SprintfAppendA(&task->report, "\n");
    ++column;
  }
  Kill(marked);
  if (result) return result;
  if ((result = profile.SortByField())) return result;
  if ((result = profile.MoveInto(node))) return result;
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}
