#include "spectra/viza_transform.h"

#include "runtime/memory.h"
#include "scalar/exp_log.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"
#include "realarray/vector_lanes.h"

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
    value_ = rExp(-D * b[0]);
    if (mode == VIZA_B_LINEAR) {
      const f64 delta = (b[steps - 1] - b[0]) / static_cast<f64>(steps - 1);
      ratio_ = rExp(-D * delta);
    } else if (mode == VIZA_B_SQRT_SPACED) {
      const f64 root0 = rSqrt(b[0]);
      const f64 delta = (rSqrt(b[steps - 1]) - root0) / static_cast<f64>(steps - 1);
      ratio_ = rExp(-D * (2.0 * delta * root0 + delta * delta));
      growth_ = rExp(-2.0 * D * delta * delta);
    }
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
  f64 ratio_ = 0.0;
  f64 growth_ = 0.0;
  u64 step_ = 0;
  f64 value_ = 0.0;
  f64 growthPower_ = 1.0;
};

// ---- Residuals ----------------------------------------------------------------------------
//
// Every column meets the same model values: e[d][i] and the sum of their squares are made
// once per trial (a table of nD x steps values). The residuals are then a product of that
// table with the data (nD x steps by steps x columns), run with the columns as the inner,
// contiguous dimension: a block of columns is held in vector registers for a group of
// trials while the steps go by. Each column still sums its steps in their order with the
// same operations (no fused multiply-add), so the result is the same, bit for bit, as a
// column-by-column loop.

using vo::lanes::kLanes;
using vo::lanes::Load;
using vo::lanes::Splat;
using vo::lanes::Store;
using vo::lanes::V2;
using vo::lanes::V4;

// The model values e[d*steps + i] of every trial and their sums of squares, summed over the
// steps in their order.
void FillTrialModels(u32 mode, const f64* b, u64 steps, u64 nD, const f64* D, f64* e, f64* sumEE) {
  for (u64 d = 0; d < nD; ++d) {
    DecaySteps model(mode, b, steps, D[d]);
    f64* row = e + d * steps;
    f64 sum = 0.0;
    for (u64 i = 0; i < steps; ++i, model.Advance()) {
      row[i] = model.Value();
      sum += row[i] * row[i];
    }
    sumEE[d] = sum;
  }
}

// Residuals of kTrials trials (from row e, sums sumEE) for kVectors vectors of columns
// starting at data column y; out points at the first trial's first column, and the trials'
// rows of out lie outStride apart. A trial whose model vanished at every step gets
// kVanishedDecay (its amplitude would be 0/0).
template <class V, u64 kTrials, u64 kVectors>
[[gnu::always_inline]] inline void ResidualBlock(const f64* y, u64 columns, u64 steps, const f64* e,
                                                 const f64* sumEE, f64* out, u64 outStride) {
  constexpr u64 L = kLanes<V>;
  V sum[kTrials][kVectors];
  for (u64 t = 0; t < kTrials; ++t)
    for (u64 w = 0; w < kVectors; ++w) sum[t][w] = Splat<V>(0.0);
  for (u64 i = 0; i < steps; ++i) {
    V values[kVectors];
    for (u64 w = 0; w < kVectors; ++w) values[w] = Load<V>(y + i * columns + w * L);
    for (u64 t = 0; t < kTrials; ++t) {
      const V model = Splat<V>(e[t * steps + i]);
      for (u64 w = 0; w < kVectors; ++w) sum[t][w] += model * values[w];
    }
  }
  V amplitude[kTrials][kVectors];
  for (u64 t = 0; t < kTrials; ++t)
    for (u64 w = 0; w < kVectors; ++w) {
      amplitude[t][w] = sum[t][w] / Splat<V>(sumEE[t]);
      sum[t][w] = Splat<V>(0.0);
    }
  for (u64 i = 0; i < steps; ++i) {
    V values[kVectors];
    for (u64 w = 0; w < kVectors; ++w) values[w] = Load<V>(y + i * columns + w * L);
    for (u64 t = 0; t < kTrials; ++t) {
      const V model = Splat<V>(e[t * steps + i]);
      for (u64 w = 0; w < kVectors; ++w) {
        const V diff = amplitude[t][w] * model - values[w];
        sum[t][w] += diff * diff;
      }
    }
  }
  for (u64 t = 0; t < kTrials; ++t)
    for (u64 w = 0; w < kVectors; ++w)
      Store<V>(out + t * outStride + w * L, sumEE[t] == 0.0 ? Splat<V>(kVanishedDecay) : sum[t][w]);
}

// Residuals of every trial for the columns [first, last) of the data, into the tile: column
// first + j of trial d goes to tile[d x stride + j].
template <class V, u64 kTrials, u64 kVectors>
[[gnu::always_inline]] inline void ResidualsOfColumns(u64 first, u64 last, u64 columns, u64 steps, const f64* data,
                                                      u64 nD, const f64* e, const f64* sumEE, f64* tile,
                                                      u64 stride) {
  constexpr u64 width = kVectors * kLanes<V>;
  u64 c = first;
  for (; c + width <= last; c += width) {
    u64 d = 0;
    for (; d + kTrials <= nD; d += kTrials)
      ResidualBlock<V, kTrials, kVectors>(data + c, columns, steps, e + d * steps, sumEE + d,
                                          tile + d * stride + (c - first), stride);
    for (; d < nD; ++d)
      ResidualBlock<V, 1, kVectors>(data + c, columns, steps, e + d * steps, sumEE + d,
                                    tile + d * stride + (c - first), stride);
  }
  for (; c < last; ++c)
    for (u64 d = 0; d < nD; ++d)
      ResidualBlock<f64, 1, 1>(data + c, columns, steps, e + d * steps, sumEE + d, tile + d * stride + (c - first),
                               stride);
}

// ---- Distribution ---------------------------------------------------------------------------

// Columns handled together: their data (steps x 256 values) stay in cache while every trial
// goes by, and their residuals while they turn into weights.
constexpr u64 kTileColumns = vo::kVizaTileColumns;

// The weight of one residual: 0 for a trial whose model vanished and below the cutoff, else
// the column's first-step intensity times e^x, never negative.
[[gnu::always_inline]] inline f64 Weight(f64 residual, f64 rmin, f64 scale, f64 height, f64 k) {
  if (residual == kVanishedDecay) return 0.0;
  const f64 x = kExponentScale * k * scale * (rmin - residual);
  f64 result = x < kExponentCutoff ? 0.0 : height * rExp(x);
  if (result < 0.0) result = 0.0;
  return result;
}

// Replaces the residuals of the columns [first, last) in the tile (as ResidualsOfColumns
// left them) by the weighted first-step intensity (heights[c]): the best trial of a column
// gets the full height, the others fall off with their residual's distance from the column's
// smallest one. A vector of columns whose weights are all cut to 0 (most of them: only trials
// near a column's best one pass the cutoff) is written as zeros at once; the others go column
// by column, with the same operations.
template <class V>
[[gnu::always_inline]] inline void Distribution(u64 first, u64 last, u64 nD, f64* tile, u64 stride,
                                                const f64* heights, f64 k) {
  constexpr u64 L = kLanes<V>;
  f64 rmin[kTileColumns], rmax[kTileColumns], scale[kTileColumns];
  const u64 width = last - first;
  const u64 vectorWidth = width / L * L;
  for (u64 j = 0; j < width; ++j) {
    rmin[j] = ___MaxReal;
    rmax[j] = -___MaxReal;
  }
  const V vanished = Splat<V>(kVanishedDecay);
  for (u64 d = 0; d < nD; ++d) {
    const f64* r = tile + d * stride;
    u64 j = 0;
    for (; j < vectorWidth; j += L) {
      const V value = Load<V>(r + j), low = Load<V>(rmin + j), high = Load<V>(rmax + j);
      const auto counts = value != vanished;
      Store<V>(rmin + j, (counts & (value < low)) ? value : low);
      Store<V>(rmax + j, (counts & (value > high)) ? value : high);
    }
    for (; j < width; ++j) {
      if (r[j] == kVanishedDecay) continue;
      if (r[j] < rmin[j]) rmin[j] = r[j];
      if (r[j] > rmax[j]) rmax[j] = r[j];
    }
  }
  for (u64 j = 0; j < width; ++j) scale[j] = rmax[j] != rmin[j] ? 1.0 / (rmax[j] - rmin[j]) : 1.0;
  const V factor = Splat<V>(kExponentScale * k), cutoff = Splat<V>(kExponentCutoff), zero = Splat<V>(0.0);
  for (u64 d = 0; d < nD; ++d) {
    f64* slot = tile + d * stride;
    u64 j = 0;
    for (; j < vectorWidth; j += L) {
      const V residual = Load<V>(slot + j);
      const V x = factor * Load<V>(scale + j) * (Load<V>(rmin + j) - residual);
      const auto weighed = (residual != vanished) & !(x < cutoff);
      bool any = false;
      for (u64 l = 0; l < L; ++l) any |= weighed[l] != 0;
      if (!any) {
        Store<V>(slot + j, zero);
        continue;
      }
      for (u64 l = 0; l < L; ++l)
        slot[j + l] = Weight(slot[j + l], rmin[j + l], scale[j + l], heights[first + j + l], k);
    }
    for (; j < width; ++j) slot[j] = Weight(slot[j], rmin[j], scale[j], heights[first + j], k);
  }
}

template <class V>
[[gnu::always_inline]] inline void Transform(u64 columns, u64 steps, const f64* data, u64 nD,
                                             const vo::VizaOutput& output, const f64* e, const f64* sumEE, f64 k) {
  for (u64 first = 0; first < columns; first += kTileColumns) {
    const u64 last = columns - first > kTileColumns ? first + kTileColumns : columns;
    f64* tile = output.tile ? output.tile : output.out + first;
    const u64 stride = output.tile ? kTileColumns : columns;
    ResidualsOfColumns<V, 4, 2>(first, last, columns, steps, data, nD, e, sumEE, tile, stride);
    Distribution<V>(first, last, nD, tile, stride, data, k);
    if (output.tile) output.take(output.context, first, last, tile, stride);
  }
}

// The same arithmetic compiled twice: for AVX2 and for the SSE2 baseline of every x86-64
// machine; vectors of 32 bytes cross no function boundary outside the AVX2 code.
__attribute__((target("avx2"))) void TransformAvx2(u64 columns, u64 steps, const f64* data, u64 nD,
                                                   const vo::VizaOutput& output, const f64* e, const f64* sumEE,
                                                   f64 k) {
  Transform<V4>(columns, steps, data, nD, output, e, sumEE, k);
}

void TransformBaseline(u64 columns, u64 steps, const f64* data, u64 nD, const vo::VizaOutput& output, const f64* e,
                       const f64* sumEE, f64 k) {
  Transform<V2>(columns, steps, data, nD, output, e, sumEE, k);
}


bool Addressable(u64 rows, u64 cols) {
  u64 count = 0;
  return !__builtin_mul_overflow(rows, cols, &count) && count <= ~u64{0} / sizeof(f64);
}

ErrorCode CheckArguments(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, bool hasOutput,
                         const f64* D, u64 nD) {
  if (!data || !b || !D) return VO_ERR_MISSING_INPUT;
  if (!hasOutput) return VO_ERR_MISSING_OUTPUT;
  if (steps == 0) return VO_ERR_ILLEGAL_ARGUMENT;
  // The step width of the two spaced modes divides by steps - 1.
  if ((mode == VIZA_B_LINEAR || mode == VIZA_B_SQRT_SPACED) && steps < 2) return VO_ERR_ILLEGAL_ARGUMENT;
  if (!Addressable(steps, columns) || !Addressable(nD, columns) || !Addressable(nD, steps + 1))
    return VO_ERR_ILLEGAL_ARGUMENT;
  return VO_OK;
}

}  // namespace

VO_API ErrorCode RArrBayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD,
                                           f64* out, const f64* D, f64 k) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return vo::BayesianVizaTransform(columns, steps, data, mode, b, nD, out, D, k, avx2);
}

ErrorCode vo::BayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD, f64* out,
                                    const f64* D, f64 k, bool avx2) {
  VizaOutput output;
  output.out = out;
  return BayesianVizaTransform(columns, steps, data, mode, b, nD, D, k, avx2, output);
}

ErrorCode vo::BayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD,
                                    const f64* D, f64 k, bool avx2, const VizaOutput& output) {
  // No kept column or no trial: an empty result, whatever the arrays (a caller with no
  // signal column passes no data block).
  if (columns == 0 || nD == 0) return VO_OK;
  const bool hasOutput = output.out || (output.tile && output.take);
  const ErrorCode status = CheckArguments(columns, steps, data, mode, b, hasOutput, D, nD);
  if (status != VO_OK) return status;
  u32 allocation = VO_OK;
  f64* models = NewRealArray(&allocation, nD * (steps + 1), nullptr);
  if (!models) return allocation != VO_OK ? allocation : VO_ERR_ALLOC;
  f64* sumEE = models + nD * steps;
  FillTrialModels(mode, b, steps, nD, D, models, sumEE);
  if (avx2) {
    TransformAvx2(columns, steps, data, nD, output, models, sumEE, k);
  } else {
    TransformBaseline(columns, steps, data, nD, output, models, sumEE, k);
  }
  Kill(models);
  return VO_OK;
}
