#include "spectra/viza_transform.h"

#include "scalar/exp_log.h"
#include "scalar/powers_roots.h"
#include "scalar/special_reals.h"

namespace {

// Marks a trial in the residual table whose model vanished at every step: a residual is
// never negative, so the value cannot be mistaken for one.
constexpr f64 kVanishedDecay = -1.0;

// Scale of the weight exponent and the exponent below which a weight is cut to exactly 0.
constexpr f64 kExponentScale = 1000.0;
constexpr f64 kExponentCutoff = -5.0;

// The model values e_i = exp(-D·b_i) of one trial, step after step. In the linear and the
// square-root modes they come from running products of two or three exponentials, so the
// loops over the steps evaluate no exponential; the explicit mode evaluates one per step.
class DecaySteps {
 public:
  DecaySteps(u32 mode, const f64* b, u64 steps, f64 D) : mode_(mode), b_(b), D_(D) {
    first_ = rExp(-D * b[0]);
    if (mode == VIZA_B_LINEAR) {
      const f64 delta = (b[steps - 1] - b[0]) / static_cast<f64>(steps - 1);
      ratio_ = rExp(-D * delta);
    } else if (mode == VIZA_B_SQRT_SPACED) {
      const f64 root0 = rSqrt(b[0]);
      const f64 delta = (rSqrt(b[steps - 1]) - root0) / static_cast<f64>(steps - 1);
      ratio_ = rExp(-D * (2.0 * delta * root0 + delta * delta));
      growth_ = rExp(-2.0 * D * delta * delta);
    }
    Restart();
  }

  void Restart() {
    step_ = 0;
    value_ = first_;
    growthPower_ = 1.0;
  }

  f64 Value() const {
    if (mode_ == VIZA_B_LINEAR || mode_ == VIZA_B_SQRT_SPACED) return value_;
    return rExp(-D_ * b_[step_]);
  }

  void Advance() {
    ++step_;
    if (mode_ == VIZA_B_LINEAR) {
      value_ *= ratio_;
    } else if (mode_ == VIZA_B_SQRT_SPACED) {
      value_ = value_ * ratio_ * growthPower_;
      growthPower_ *= growth_;
    }
  }

 private:
  u32 mode_;
  const f64* b_;
  f64 D_;
  f64 first_ = 0.0;
  f64 ratio_ = 0.0;
  f64 growth_ = 0.0;
  u64 step_ = 0;
  f64 value_ = 0.0;
  f64 growthPower_ = 1.0;
};

// Squared residual of the least-squares amplitude fit of one column to one trial's decay,
// or kVanishedDecay when the decay is 0 at every step (its amplitude is then taken as 0).
f64 ColumnResidual(DecaySteps& model, const f64* data, u64 columns, u64 steps, u64 c) {
  f64 sumEY = 0.0;
  f64 sumEE = 0.0;
  model.Restart();
  for (u64 i = 0; i < steps; ++i, model.Advance()) {
    const f64 e = model.Value();
    sumEY += e * data[i * columns + c];
    sumEE += e * e;
  }
  if (sumEE == 0.0) return kVanishedDecay;
  const f64 amplitude = sumEY / sumEE;
  f64 residual = 0.0;
  model.Restart();
  for (u64 i = 0; i < steps; ++i, model.Advance()) {
    const f64 diff = amplitude * model.Value() - data[i * columns + c];
    residual += diff * diff;
  }
  return residual;
}

void FillResiduals(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD, f64* out,
                   const f64* D) {
  for (u64 d = 0; d < nD; ++d) {
    DecaySteps model(mode, b, steps, D[d]);
    for (u64 c = 0; c < columns; ++c) out[d * columns + c] = ColumnResidual(model, data, columns, steps, c);
  }
}

// Replaces the residuals of column c by the weighted first-step intensity.
void ColumnDistribution(u64 columns, u64 nD, f64* out, u64 c, f64 height, f64 k) {
  f64 rmin = ___MaxReal;
  f64 rmax = -___MaxReal;
  for (u64 d = 0; d < nD; ++d) {
    const f64 r = out[d * columns + c];
    if (r == kVanishedDecay) continue;
    if (r < rmin) rmin = r;
    if (r > rmax) rmax = r;
  }
  const f64 s = rmax != rmin ? 1.0 / (rmax - rmin) : 1.0;
  for (u64 d = 0; d < nD; ++d) {
    f64& slot = out[d * columns + c];
    if (slot == kVanishedDecay) {
      slot = 0.0;
      continue;
    }
    const f64 x = kExponentScale * k * s * (rmin - slot);
    f64 result = x < kExponentCutoff ? 0.0 : height * rExp(x);
    if (result < 0.0) result = 0.0;
    slot = result;
  }
}

bool Addressable(u64 rows, u64 cols) {
  u64 count = 0;
  return !__builtin_mul_overflow(rows, cols, &count) && count <= ~u64{0} / sizeof(f64);
}

ErrorCode CheckArguments(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, f64* out,
                         const f64* D, u64 nD) {
  if (!data || !b || !D) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (steps == 0) return VO_ERR_ILLEGAL_ARGUMENT;
  // The step width of the two spaced modes divides by steps - 1.
  if ((mode == VIZA_B_LINEAR || mode == VIZA_B_SQRT_SPACED) && steps < 2) return VO_ERR_ILLEGAL_ARGUMENT;
  if (!Addressable(steps, columns) || !Addressable(nD, columns)) return VO_ERR_ILLEGAL_ARGUMENT;
  return VO_OK;
}

}  // namespace

VO_API ErrorCode RArrBayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD,
                                           f64* out, const f64* D, f64 k) {
  // No kept column or no trial: an empty result, whatever the arrays (a caller with no
  // signal column passes no data block).
  if (columns == 0 || nD == 0) return VO_OK;
  const ErrorCode status = CheckArguments(columns, steps, data, mode, b, out, D, nD);
  if (status != VO_OK) return status;
  FillResiduals(columns, steps, data, mode, b, nD, out, D);
  for (u64 c = 0; c < columns; ++c) ColumnDistribution(columns, nD, out, c, data[c], k);
  return VO_OK;
}
