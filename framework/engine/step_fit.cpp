// FIT: a model fitted to the curve a node holds (row 0 abscissa, row 1 ordinate) over a point
// window. The fitted curve becomes the node's result row, the model's values its step
// parameters, and the report lists them. Nothing of the node changes unless the whole step
// succeeds.
#include <cstring>
#include <new>

#include "framework/context/app_context.h"
#include "framework/data/vo_data.h"
#include "framework/engine/steps.h"
#include "realarray/rarr_extremes.h"
#include "realarray/rarr_sort.h"
#include "realarray/rarr_sums.h"
#include "realarray/shape_statistics.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/special_reals.h"
#include "scalar/elementary.h"
#include "spectra/exp_fits.h"
#include "spectra/linear_fits.h"
#include "spectra/profile_fits.h"

using namespace vo;

namespace {

enum : u64 {
  FIT_LINE = 1,
  FIT_POLYNOMIAL = 2,
  FIT_EXPONENTIALS = 3,
  FIT_GAUSSIAN = 4,
  FIT_GAUSSIAN_EXPONENTIAL = 5,
  FIT_BPP = 6,
  FIT_WEIBULL = 7,
  FIT_SOLOMON = 8,
  FIT_SBM = 9,
};

constexpr u64 kStepParameters = cVoData::kStepParameters;
constexpr u64 kAutomaticComponents = 10;    // the most components the automatic count finds
constexpr u64 kStoredRates = 18;            // step parameters 2 .. 19
// The most components a sum of exponentials may be given. The minimiser's evaluation cap
// grows as the cube of its 2K + 1 parameters and every evaluation with K, so a count a few
// digits too long would keep a script busy for days; 20 lies above the rates the step
// stores (a relaxation profile reads its rows beyond them as NaN) and far above what any
// decay can resolve.
constexpr u64 kMostPresetComponents = 20;
constexpr u64 kStoredCoefficients = 19;     // step parameters 1 .. 19
constexpr u32 kExponentialFlags = 0x80060002u;  // best-vertex reports, start values, scaling, squares

// What a mode computes before anything of the node changes: the curve over the whole row (NaN
// outside the window), the residual, the step parameters to store and, for the sum of
// exponentials on a data set, the component list.
struct FitWork {
  FitWork(cVoData* n, Evp* t, AppContext* c) : node(n), task(t), context(c) {}

  cVoData* node;
  Evp* task;
  AppContext* context;
  u64 first = 0, last = 0, length = 0;
  const f64* x = nullptr;
  const f64* y = nullptr;
  f64* fit = nullptr;
  f64* residual = nullptr;
  f64 parameters[kStepParameters] = {};
  // Sum of exponentials: the components sorted by rate, and their count.
  f64* rates = nullptr;
  f64* amplitudes = nullptr;
  u64 components = 0;

  const f64* X() const { return x + first; }
  const f64* Y() const { return y + first; }
  f64* Fit() { return fit + first; }
  f64* Residual() { return residual + first; }
  f64 ResidualRms() const { return RArrRMS(length, residual + first); }
  f64 ResidualSpread() const { return rSqrt(RArrVariance(length, residual + first, nullptr)); }
};

void Report(FitWork& w, const char* format, auto... values) { SprintfAppendA(&w.task->report, format, values...); }

// The model at every point of the window, with residual = fit - y.
template <typename Model>
void FillWindow(FitWork& w, Model model) {
  for (u64 i = w.first; i <= w.last; ++i) {
    w.fit[i] = model(w.x[i]);
    w.residual[i] = w.fit[i] - w.y[i];
  }
}

// ---- Mode 1: straight line -----------------------------------------------------------------

ErrorCode FitLine(FitWork& w) {
  f64 a = 0.0, b = 0.0;
  if (ErrorCode status = LinearRegression(w.X(), w.Y(), w.length, &a, &b, nullptr)) return status;
  FillWindow(w, [&](f64 x) { return a * x + b; });
  // R^2 over the pairs the regression used.
  f64 count = 0.0, sum = 0.0;
  for (u64 i = w.first; i <= w.last; ++i)
    if (rIsNotNAN(w.x[i]) && rIsNotNAN(w.y[i])) {
      count += 1.0;
      sum += w.y[i];
    }
  const f64 mean = sum / count;
  f64 squares = 0.0, spread = 0.0;
  for (u64 i = w.first; i <= w.last; ++i)
    if (rIsNotNAN(w.x[i]) && rIsNotNAN(w.y[i])) {
      squares += w.residual[i] * w.residual[i];
      spread += (w.y[i] - mean) * (w.y[i] - mean);
    }
  Report(w, " Linear fit: y = a * x + b\n");
  Report(w, " a: %15.4g\n b: %15.4g\n", a, b);
  Report(w, " R^2: %13.4g\n", 1.0 - squares / spread);
  w.parameters[0] = a;
  w.parameters[1] = b;
  return 0;
}

// ---- Mode 2: polynomial --------------------------------------------------------------------

ErrorCode FitPolynomial(FitWork& w) {
  const u64 degree = GetEvpParameterAsQword(w.task, 2);
  if (degree == VO_ALL) {
    OsMessageA(MSG_ERROR, "Missing polynomial degree.", nullptr);
    return VO_ERR_MISSING_PARAMETERS;
  }
  // More coefficients than points make the normal equations singular; refusing here also
  // keeps an absurd degree from sizing the work matrices.
  if (degree >= w.length) return VO_ERR_ILLEGAL_ARGUMENT;
  const u64 m = degree + 1;
  u32 status = 0;
  f64* coef = NewRealArray(&status, m, nullptr);
  if (!coef) return status ? status : ErrorCode{VO_ERR_ALLOC};
  status = MultiLinearFit(m, coef, w.length, w.X(), w.Y(), nullptr, ruPower);
  if (status == 0) {
    FillWindow(w, [&](f64 x) {
      f64 v = 0.0;
      for (u64 k = 0; k < m; ++k) v += coef[k] * ruPower(x, k);
      return v;
    });
    Report(w, " Polynomial fit: y = Sum_k (a_k * x^k)\n Order %llu\n", degree);
    for (u64 k = 0; k < m; ++k) Report(w, " a%llu: %g\n", k, coef[k]);
    Report(w, " Residuals RMS: %g\n", w.ResidualRms());
    w.parameters[0] = static_cast<f64>(m);
    for (u64 k = 0; k < m && k < kStoredCoefficients; ++k) w.parameters[1 + k] = coef[k];
  }
  Kill(coef);
  return status;
}

// ---- Mode 3: sum of exponential decays -----------------------------------------------------

ErrorCode FitExponentials(FitWork& w) {
  if (w.length < 4) return VO_ERR_EVAL_WINDOW_TOO_SMALL;
  const u64 given = GetEvpParameterAsQword(w.task, 2);
  const bool automatic = given == VO_ALL;
  if (!automatic && given > kMostPresetComponents) {
    OsMessageA(MSG_ERROR, "Too many components", nullptr);
    return VO_ERR_ILLEGAL_PARAMETERS;
  }
  u64 count = automatic ? kAutomaticComponents : given;
  u32 status = 0;
  w.amplitudes = NewRealArray(&status, count ? count : 1, nullptr);
  w.rates = w.amplitudes ? NewRealArray(&status, count ? count : 1, nullptr) : nullptr;
  if (!w.rates) return status ? status : ErrorCode{VO_ERR_ALLOC};
  // Progress events say which curve is being fitted.
  if (w.context) w.context->argument = w.node->IndexAmongSiblings();

  f64 offset = 0.0, rms = 0.0;
  status = automatic ? MultiExpAutoFit(kExponentialFlags, w.length, w.X(), w.Y(), &count, w.amplitudes, w.rates,
                                       &offset, &rms, w.Residual(), w.task->fitObserver, w.context)
                     : MultiExpFit(kExponentialFlags, w.length, w.X(), w.Y(), count, w.amplitudes, w.rates, &offset,
                                   &rms, w.Residual(), w.task->fitObserver);
  if (status) return status;
  for (u64 i = w.first; i <= w.last; ++i) w.fit[i] = w.y[i] + w.residual[i];
  RArrHeapSortR(w.rates, count, w.amplitudes, nullptr, nullptr, nullptr, nullptr, nullptr);
  w.components = count;

  w.parameters[0] = static_cast<f64>(count);
  w.parameters[1] = offset;
  for (u64 j = 0; j < count && j < kStoredRates; ++j) w.parameters[2 + j] = w.rates[j];
  const f64 total = RArrSum(count, w.amplitudes, 0);
  Report(w, automatic ? " Components Found: %u\n" : " Components Preset: %u\n", static_cast<u32>(count));
  Report(w, " Weights[%%],  Rates[1/s], T[s]:\n");
  for (u64 j = 0; j < count; ++j)
    Report(w, " %9.3g, %9.4g, %9.4g\n", 100.0 * w.amplitudes[j] / total, w.rates[j], 1.0 / w.rates[j]);
  Report(w, " Weights scale factor: %10.4g\n", total / 100.0);
  Report(w, " Offset estimate: %10.4g\n", offset);
  Report(w, " RMS of residues: %10.4g\n", rms);
  return 0;
}

// On a data set the attached node lists the components: the new ones first, then what the
// older list held beyond its own discrete components (a rate distribution).
ErrorCode StoreComponentList(cVoData* set, const FitWork& w, f64 oldCount) {
  const u64 K = w.components;
  const u64 kOld = rIsNAN(oldCount) || oldCount < 0.0 ? 0 : static_cast<u64>(oldCount);
  const cVoData* older = set->older;
  const u64 pOld = older && older->matrix && older->rows >= 2 ? older->points : 0;
  const u64 kept = pOld > kOld ? pOld - kOld : 0;
  const u64 total = K + kept;
  u32 status = 0;
  f64* list = NewRealArray(&status, 2 * total, nullptr);
  if (!list) return status ? status : ErrorCode{VO_ERR_ALLOC};
  f64* rates = list;
  f64* amplitudes = list + total;
  std::memcpy(rates, w.rates, K * sizeof(f64));
  std::memcpy(amplitudes, w.amplitudes, K * sizeof(f64));
  if (kept) {
    std::memcpy(rates + K, older->RowPointer(0) + kOld, kept * sizeof(f64));
    std::memcpy(amplitudes + K, older->RowPointer(1) + kOld, kept * sizeof(f64));
  }
  u64 iMin = 0, iMax = 0;
  RArrMin(total, rates, &iMin);
  RArrMax(total, rates, &iMax);
  if (!set->older) {
    set->older = new (std::nothrow) cVoData(0);
    if (!set->older) {
      Kill(list);
      return VO_ERR_ALLOC;
    }
  }
  cVoData* attached = set->older;
  const ErrorCode result = attached->Allocate(total, 2, 0, iMin < total ? rates[iMin] : ___NAN,
                                              iMax < total ? rates[iMax] : ___NAN);
  if (result == 0 && attached->matrix) std::memcpy(attached->matrix, list, 2 * total * sizeof(f64));
  if (result == 0) attached->stepParameters[0] = static_cast<f64>(K);
  Kill(list);
  return result;
}

// ---- Mode 4: Gaussian ----------------------------------------------------------------------

ErrorCode FitGaussian(FitWork& w) {
  f64 k = 0.0, dk = 0.0, A = 0.0, B = 0.0, p = 0.0;
  if (ErrorCode status = MonoGaus3ParFit(w.x, w.y, w.first, w.last, &k, &dk, &A, &B, &p)) return status;
  FillWindow(w, [&](f64 x) { return A * rExp(-k * x * x) + B; });
  Report(w, " Gaussian fit: A*exp(-(R*x)^2)+B\n");
  Report(w, " A: %20.4g\n R: %20.4g\n B: %20.4g\n", A, rSqrt(k), B);
  Report(w, " RMS of residues: %10.4g\n", w.ResidualSpread());
  w.parameters[0] = B;
  w.parameters[1] = A;
  w.parameters[2] = k;
  return 0;
}

// ---- Mode 5: Gaussian plus exponential -----------------------------------------------------

ErrorCode FitGaussianExponential(FitWork& w) {
  const u32 types[2] = {2, 1};
  f64 A[2] = {1.0, 1.0}, R[2] = {1.0, 1.0}, offset = 0.0;
  if (ErrorCode status = MultiTermFunctionFit(0, w.length, w.X(), w.Y(), 2, types, A, R, &offset, 0, nullptr, nullptr))
    return status;
  const f64 rg = rAbs(R[0]);
  FillWindow(w, [&](f64 x) { return A[0] * rExp(-(rg * x) * (rg * x)) + A[1] * rExp(-R[1] * x) + offset; });
  Report(w, " Gaussian + Exponential:\n Ag*exp(-(Rg*x)^2) + Ae*exp(-Re*x) + B\n");
  Report(w, " Ag: %20.4g\n Rg: %20.4g\n", A[0], rg);
  Report(w, " Ae: %20.4g\n Re: %20.4g\n", A[1], R[1]);
  Report(w, " B:  %20.4g\n", offset);
  Report(w, " RMS of residues: %10.4g\n", w.ResidualSpread());
  w.parameters[0] = offset;
  w.parameters[1] = A[0];
  w.parameters[2] = rg;
  w.parameters[3] = A[1];
  w.parameters[4] = R[1];
  return 0;
}

// ---- Modes 6 to 8: relaxation-dispersion models --------------------------------------------

struct DispersionModel {
  u32 termType;
  u64 maxComponents;
  const char* tooMany;
  const char* modelLine;
  bool hasEta;
  f64 eta;
  bool etaFree;
};

const DispersionModel& DispersionOf(u64 mode) {
  static const DispersionModel kModels[] = {
      {6, 9, "Too many components for BPP", " BPP: Sum [c*(1/(1+(v*tau)^2) + 4/(1+4(v*tau)^2))] + offset\n", false,
       0.0, false},
      {7, 6, "Too many components", " Weibull: Sum_i [c_i/(1+(v*tau_i)^eta)] + offset\n", true, 2.0, true},
      {8, 6, "Too many components",
       " Solomon:\n Sum c*[1/(1+((1-eta)*v*tau)^2)\n      + 3/(1+(v*tau)^2)\n      + 6/(1+((1+eta)*v*tau)^2)] + offset\n",
       true, 100.0, false},
  };
  return kModels[mode - FIT_BPP];
}

ErrorCode FitDispersion(FitWork& w) {
  const DispersionModel& model = DispersionOf(w.task->mode);
  u64 K = GetEvpParameterAsQword(w.task, 2);
  if (K == VO_ALL) K = 1;
  if (K > model.maxComponents) {
    OsMessageA(MSG_ERROR, model.tooMany, nullptr);
    return VO_ERR_ILLEGAL_PARAMETERS;
  }
  const u32 flags = GetEvpParameterAsReal(w.task, 3) == 0.0 ? PROFILE_HOLD_CONSTANT : 0u;
  u32 types[9];
  f64 c[9], tau[9], offset = 0.0, eta = model.eta;
  for (u64 k = 0; k < K; ++k) {
    types[k] = model.termType;
    c[k] = 0.0;
    tau[k] = 0.0;
  }
  const u32 etaFree = model.etaFree ? 1u : 0u;
  const u64 further = model.hasEta ? 1 : 0;
  if (ErrorCode status = MultiTermFunctionFit(flags, w.length, w.X(), w.Y(), K, types, c, tau, &offset, further,
                                              model.hasEta ? &eta : nullptr, model.hasEta ? &etaFree : nullptr))
    return status;
  FillWindow(w, [&](f64 x) {
    f64 v = offset;
    for (u64 k = 0; k < K; ++k) v += MultiTermValue(types[k], c[k], tau[k], x, eta);
    return v;
  });
  Report(w, "%s", model.modelLine);
  Report(w, " Components: %llu\n", K);
  Report(w, " Offset: %g\n", offset);
  if (model.hasEta) Report(w, " Eta: %g\n", eta);
  for (u64 k = 0; k < K; ++k) Report(w, " tau%llu: %g c%llu: %g\n", k, rAbs(tau[k]), k, c[k]);
  Report(w, " Residuals RMS: %g\n", w.ResidualRms());

  w.parameters[0] = static_cast<f64>(K);
  w.parameters[1] = offset;
  const u64 base = model.hasEta ? 3 : 2;
  if (model.hasEta) w.parameters[2] = eta;
  for (u64 k = 0; k < K; ++k) {
    w.parameters[base + k] = rAbs(tau[k]);
    w.parameters[base + K + k] = c[k];
  }
  return 0;
}

// ---- Mode 9: Solomon-Bloembergen-Morgan profile --------------------------------------------

ErrorCode FitSbm(FitWork& w) {
  // Parameter order: offset, q, r_IS, A/hbar, delta, tau_m, tau_v, tau_R, d, D.
  f64 values[10] = {0.0, 2.0, 2.7e-10, 1000.0, 1e10, 1e-7, 1e-9, 1e-10, 1e-9, 1e-10};
  const u32 free[10] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const f64 lo[10] = {0.0, 0.0, 1e-10, 1.0, 1e8, 1e-5, 1e-6, 1e-7, 1e-10, 1e-10};
  const f64 hi[10] = {5.0, 10.0, 1e-9, 1e6, 1e12, 1e-10, 1e-11, 1e-12, 1e-8, 1e-8};
  const u32 terms = AQUA_INNER_DIPOLAR | AQUA_INNER_SCALAR | AQUA_OUTER_SPHERE;
  if (ErrorCode status =
          AquaionsFfcProfileFit(0, terms, w.length, w.X(), w.Y(), values, free, lo, hi, w.Residual()))
    return status;
  // The profile fit answers data minus model.
  for (u64 i = w.first; i <= w.last; ++i) w.fit[i] = w.y[i] - w.residual[i];
  static const char* const kLines[10] = {" offset = %e\n", " q      = %e\n", " r_IS   = %e\n", " A/hbar = %e\n",
                                         " delta  = %e\n", " tau_m  = %e\n", " tau_v  = %e\n", " tau_R  = %e\n",
                                         " d      = %e\n", " D      = %e\n"};
  Report(w, " mode: Solomon-Bloembergen-Morgan\n");
  for (u64 k = 0; k < 10; ++k) {
    Report(w, kLines[k], values[k]);
    w.parameters[k] = values[k];
  }
  Report(w, " Residuals RMS: %g\n", w.ResidualRms());
  return 0;
}

ErrorCode RunMode(FitWork& w) {
  switch (w.task->mode) {
    case FIT_LINE:
      return FitLine(w);
    case FIT_POLYNOMIAL:
      return FitPolynomial(w);
    case FIT_EXPONENTIALS:
      return FitExponentials(w);
    case FIT_GAUSSIAN:
      return FitGaussian(w);
    case FIT_GAUSSIAN_EXPONENTIAL:
      return FitGaussianExponential(w);
    case FIT_BPP:
    case FIT_WEIBULL:
    case FIT_SOLOMON:
      return FitDispersion(w);
    case FIT_SBM:
      return FitSbm(w);
    default:
      return VO_ERR_UNKNOWN_TASK_MODE;
  }
}

// The result row, the step parameters and the component list change together, after the fit
// has succeeded.
ErrorCode Commit(FitWork& w) {
  if (ErrorCode status = w.node->SetResultRow(w.fit)) return status;
  const f64 oldCount = w.node->stepParameters[0];
  std::memcpy(w.node->stepParameters, w.parameters, sizeof w.parameters);
  if (w.task->mode == FIT_LINE) w.task->resultRef = w.node->stepParameters;
  if (w.task->mode == FIT_EXPONENTIALS && w.node->Depth() == 1)
    if (ErrorCode status = StoreComponentList(w.node, w, oldCount)) return status;
  SetEvpFlags(w.task, EVP_CHANGED);
  return 0;
}

}  // namespace

ErrorCode vo::FitStep(cVoData* node, Evp* task, AppContext* context) {
  if (task->mode == 0) return 0;
  if (task->mode > FIT_SBM) return VO_ERR_UNKNOWN_TASK_MODE;
  FitWork w(node, task, context);
  w.length = GetEvpIpointEpoint(task, &w.first, &w.last, node->points);
  if (w.length == 0) return 0;
  if (!node->matrix || node->rows < 2) return VO_ERR_MISSING_INPUT;
  w.x = node->RowPointer(0);
  w.y = node->RowPointer(1);
  std::memcpy(w.parameters, node->stepParameters, sizeof w.parameters);
  u32 status = 0;
  w.fit = NewRealArray(&status, node->points, &___NAN);
  w.residual = w.fit ? NewRealArray(&status, node->points, &___NAN) : nullptr;
  if (w.residual) {
    status = RunMode(w);
    if (status == 0) status = Commit(w);
  } else if (status == 0) {
    status = VO_ERR_ALLOC;
  }
  Kill(w.rates);
  Kill(w.amplitudes);
  Kill(w.residual);
  Kill(w.fit);
  return status;
}
