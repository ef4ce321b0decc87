// Plot curve building: the named curves of a data plot, taken from the node it shows or
// computed from it, its title (the list of curve names), its data ranges and autoscaling.
//
// A curve of a node's row borrows the row and holds the node's matrix (a shared block), so the
// row stays as long as the plot: a plot outlives the tree it was built from whenever undo, a
// failed run or closing the data deletes that tree before the plot is dropped, and a plot of
// 128 rows of 65536 points copies none of them. Curves computed here belong to the plot.
#include <algorithm>
#include <memory>

#include "framework/plot/data_plot.h"
#include "framework/data/vo_data.h"
#include "realarray/grids.h"
#include "realarray/rarr.h"
#include "realarray/rarr_extremes.h"
#include "realarray/rarr_sums.h"
#include "runtime/memory.h"
#include "scalar/exp_log.h"
#include "runtime/integer_rounding.h"
#include "scalar/plane_geometry.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// Curve colours (0xRRGGBB00).
constexpr u32 kColourReal = 0xC0000000u;   // the real part, measured points, the projection
constexpr u32 kColourImag = 0x800000u;
constexpr u32 kColourFit = 0xF000u;
constexpr u32 kColourDelta = 0xFF00FF00u;  // measured minus fitted
constexpr u32 kColourMagnitude = COLOUR_BLACK;

// Measured points: markers always, no connecting lines.
constexpr u32 kPointFlags = ARRAY_NO_LINES | ARRAY_ALWAYS_MARKERS;

// Rows of a block.
constexpr u64 kRowX = 0, kRowReal = 1, kRowImag = 2, kRowFit = 3;

// The inverse Laplace histogram: 256 bins of decay time on a logarithmic grid.
constexpr u64 kHistogramBins = 256;
constexpr f64 kHistogramFirst = 1e-4, kHistogramLast = 100.0;
constexpr f64 kPercent = 100.0;

// Margins of the x axis, as fractions of the span.
constexpr f64 kBlockFitMargin = 0.005;
constexpr f64 kSpectrumMargin = 5e-5;

struct KillValues {
  void operator()(f64* values) const { Kill(values); }
};
using Values = std::unique_ptr<f64[], KillValues>;

Values NewValues(u64 n) {
  u32 status = 0;
  return Values(NewRealArray(&status, n, nullptr));
}

Values NewZeros(u64 n) {
  u32 status = 0;
  return Values(NewRealArray0(&status, n));
}

// A parameter read as a count: 0 for NaN or below 1, at most the limit.
u64 WholeNumber(f64 value, u64 limit) {
  if (rIsNAN(value) || value < 1.0) return 0;
  if (value >= static_cast<f64>(limit)) return limit;
  return static_cast<u64>(value);
}

// Row r of the node as a curve that shares the row; a row the node does not have adds nothing
// (and *out is null).
ErrorCode AddRow(cGwData* trace, const cVoData* node, u64 r, u64 block, const char* name, u32 colour, u32 flags,
                 cGwArr** out = nullptr) {
  if (out) *out = nullptr;
  const f64* row = node->RowPointer(r);
  if (!row || node->points == 0) return 0;
  cGwArr* array = trace->AddSharedArray(row, node->points, node->matrix, block, name, colour, flags);
  if (!array) return VO_ERR_ALLOC;
  if (out) *out = array;
  return 0;
}

// Values computed here, handed to the trace, which releases them with itself.
ErrorCode AddOwned(cGwData* trace, Values values, u64 n, u64 block, const char* name, u32 colour, u32 flags,
                   cGwArr** out = nullptr) {
  if (out) *out = nullptr;
  if (!values) return VO_ERR_ALLOC;
  cGwArr* array =
      trace->AddArray(values.get(), n, block, name, colour, (flags & ~ARRAY_OWNERSHIP_MASK) | ARRAY_OWNS_VALUES, false);
  values.release();
  if (out) *out = array;
  return 0;
}

// f applied to every value of row r, as an owned curve; nothing for a missing row.
template <typename F>
ErrorCode AddMapped(cGwData* trace, const cVoData* node, u64 r, const char* name, u32 colour, u32 flags, F f,
                    cGwArr** out = nullptr) {
  if (out) *out = nullptr;
  const f64* row = node->RowPointer(r);
  if (!row || node->points == 0) return 0;
  Values values = NewValues(node->points);
  if (!values) return VO_ERR_ALLOC;
  for (u64 i = 0; i < node->points; ++i) values[i] = f(row[i]);
  return AddOwned(trace, std::move(values), node->points, 0, name, colour, flags, out);
}

// "delta": the measured row minus the fitted row, when the node has both.
ErrorCode AddDifference(cGwData* trace, const cVoData* node, u64 block) {
  const f64* data = node->RowPointer(kRowReal);
  const f64* fit = node->RowPointer(kRowFit);
  if (!data || !fit) return 0;
  const u64 n = node->points;
  Values delta = NewValues(n);
  if (!delta) return VO_ERR_ALLOC;
  for (u64 i = 0; i < n; ++i) delta[i] = data[i] - fit[i];
  return AddOwned(trace, std::move(delta), n, block, "delta", kColourDelta, ARRAY_NO_MARKERS);
}

// The first curve of a trace is its x curve, from which every other curve takes its x values.
ErrorCode AsXCurve(cGwData* trace, ErrorCode status) {
  if (status == 0) trace->xArray = trace->FirstArray();
  return status;
}

f64 Log10OrNaN(f64 v) { return vo::AxisCoordinate(AXIS_LOGARITHMIC, v); }

void RangesFromTrace(cPlot* plot, const cGwData* trace) {
  trace->GetXRange(&plot->xDataMin, &plot->xDataMax);
  trace->GetYRange(&plot->yDataMin, &plot->yDataMax);
}

void Autoscale(cPlot* plot) {
  plot->AutoscaleX(nullptr);
  plot->AutoscaleY(nullptr);
}

// The smallest and largest value of row 1 (and of row 2 as well when asked) over every block of
// the set, so that each block is drawn on the same vertical scale; false when no block has a
// value there.
bool BlocksYRange(cVoData* set, bool imaginaryToo, f64* lo, f64* hi) {
  f64 a = ___NAN, b = ___NAN;
  const u64 lastRow = imaginaryToo ? kRowImag : kRowReal;
  for (cVoData* block = set->FirstChild(); block; block = block->NextSibling()) {
    for (u64 r = kRowReal; r <= lastRow; ++r) {
      f64 smallest = ___NAN, largest = ___NAN;
      block->GetRowRange(r, &smallest, &largest);  // result slots 5 and 6
      if (!rIsNAN(smallest) && (rIsNAN(a) || smallest < a)) a = smallest;
      if (!rIsNAN(largest) && (rIsNAN(b) || largest > b)) b = largest;
    }
  }
  if (rIsNAN(a) || rIsNAN(b)) return false;
  *lo = a;
  *hi = b;
  return true;
}

// Every builder step ends the build with the first failure.
#define RETURN_IF_FAILED(expression)                    \
  do {                                                  \
    if (ErrorCode failed = (expression)) return failed; \
  } while (0)

// ---- Type 2: a decay with its fit -----------------------------------------------------------

// One "comp" curve a_k exp(-r_k x) + c per term of the fit attached to the node (rates in row 0,
// amplitudes in row 1 of the attached result, the term count in step parameter 0, the offset c
// in step parameter 1), then the offset alone.
ErrorCode AddComponents(cGwData* trace, const cVoData* node) {
  // A root's older link is a snapshot, not a fit result.
  const cVoData* fit = node->FindParent() ? node->older : nullptr;
  if (rIsNAN(node->stepParameters[0]) || !fit || !fit->RowPointer(0) || !fit->RowPointer(1)) return 0;
  const f64* x = node->RowPointer(kRowX);
  if (!x) return 0;
  const u64 n = node->points;
  const u64 terms = WholeNumber(node->stepParameters[0], fit->points);
  const f64 offset = rIsNAN(node->stepParameters[1]) ? 0.0 : node->stepParameters[1];
  for (u64 k = 0; k <= terms; ++k) {
    const bool baseline = k == terms;
    const f64 rate = baseline ? 0.0 : fit->RowPointer(0)[k];
    const f64 amplitude = baseline ? 0.0 : fit->RowPointer(1)[k];
    Values values = NewValues(n);
    if (!values) return VO_ERR_ALLOC;
    for (u64 i = 0; i < n; ++i) values[i] = baseline ? offset : amplitude * rExp(-rate * x[i]) + offset;
    RETURN_IF_FAILED(AddOwned(trace, std::move(values), n, 0, "comp", COLOUR_GREY, ARRAY_NO_MARKERS));
  }
  return 0;
}

ErrorCode BuildDecay(cVoDataPlot* plot, cVoData* node) {
  if (!node->matrix || node->points == 0) return 0;
  cGwData* trace = plot->trace;
  trace->SetTitle("(tau, data, datai, fit, delta)");
  cGwArr* array = nullptr;
  RETURN_IF_FAILED(AsXCurve(trace, AddRow(trace, node, kRowX, 0, "tau", 0, ARRAY_HIDDEN)));
  RETURN_IF_FAILED(AddRow(trace, node, kRowReal, 0, "data", kColourReal, kPointFlags, &array));
  if (array) {
    array->markerShape = 1;
    array->markerSize = 3;
  }
  if (plot->plotFlags & PLOT_DATA_IMAG) {
    RETURN_IF_FAILED(AddRow(trace, node, kRowImag, 0, "datai", kColourImag, kPointFlags, &array));
    if (array) {
      array->markerShape = 3;
      array->markerSize = 6;
    }
  }
  if (plot->plotFlags & PLOT_COMPONENTS) RETURN_IF_FAILED(AddComponents(trace, node));
  RETURN_IF_FAILED(AddRow(trace, node, kRowFit, 0, "fit", kColourFit, ARRAY_NO_MARKERS));
  RETURN_IF_FAILED(AddDifference(trace, node, 0));
  plot->plotFlags |= PLOT_X_MARGIN | PLOT_Y_MARGIN;
  RangesFromTrace(plot, trace);
  Autoscale(plot);
  return 0;
}

// ---- Type 3: every block, side by side or stacked ---------------------------------------------

ErrorCode BuildBlocks(cVoDataPlot* plot, cVoData* set) {
  const cVoData* first = set->FirstChild();
  if (!(plot->plotFlags & PLOT_BLOCKS) || !first || !first->RowPointer(kRowX) || first->points == 0) return 0;
  cGwData* trace = plot->trace;
  const u64 count = set->ChildCount();
  trace->SetTitle("(time, real, imag, magn, powr)");
  trace->blockCount = count;
  RETURN_IF_FAILED(AsXCurve(trace, AddRow(trace, first, kRowX, 0, "time", 0, 0)));
  for (u64 b = 0; b < count; ++b) RETURN_IF_FAILED(AddComplexTraces(plot, set, b));
  for (cGwArr* array = trace->FirstArray(); array; array = array->next) array->flags |= ARRAY_NO_MARKERS;
  RangesFromTrace(plot, trace);

  if (!(plot->plotFlags & PLOT_STACKED)) {
    if (plot->plotFlags & PLOT_CONCATENATED) {
      plot->xDataMin = 0.0;
      plot->xDataMax = static_cast<f64>(count) * trace->xArray->maximum;
    }
    Autoscale(plot);
    return 0;
  }
  u64 shown = count, last = count - 1;
  if (plot->plotFlags & PLOT_BLOCK_LIMIT) uqDistributeMinN(count, plot->stackedBlockLimit, &shown, &last);
  plot->AutoscaleX(nullptr);
  // Strip b holds block b with its zero line half a strip above the strip's floor, and the
  // largest value reaches up about one strip beyond its own. A stack of a single block keeps
  // its largest value at the top instead of collapsing the range to nothing.
  const u64 stretch = std::max<u64>(shown / 2, 1);
  plot->yDataMax *= static_cast<f64>(stretch);
  plot->yDataMin = -plot->yDataMax / static_cast<f64>(2 * shown - 1);
  plot->AutoscaleY(nullptr);
  return 0;
}

// ---- Type 4: one block with its fit -------------------------------------------------------------

ErrorCode BuildBlockFit(cVoDataPlot* plot, cVoData* set) {
  const cVoData* block = set->ChildAt(plot->blockIndex);
  if (!block || !block->matrix || block->points == 0) return 0;
  const u64 b = plot->blockIndex;
  cGwData* trace = plot->trace;
  trace->SetTitle("(time, real, imag, magn, powr, fit, delta)");
  RETURN_IF_FAILED(AsXCurve(trace, AddRow(trace, block, kRowX, b, "time", 0, ARRAY_HIDDEN)));
  RETURN_IF_FAILED(AddComplexTraces(plot, set, b));
  RETURN_IF_FAILED(AddRow(trace, block, kRowFit, b, "fit", kColourFit, ARRAY_NO_MARKERS));
  RETURN_IF_FAILED(AddDifference(trace, block, b));
  plot->xMargin = kBlockFitMargin;
  plot->plotFlags |= PLOT_X_MARGIN | PLOT_Y_MARGIN;
  RangesFromTrace(plot, trace);
  if (plot->creatorWord3 & 1) BlocksYRange(set, (plot->creatorWord3 & 2) != 0, &plot->yDataMin, &plot->yDataMax);
  Autoscale(plot);
  return 0;
}

// ---- Type 5: the inverse Laplace result -------------------------------------------------------

// The first K points are discrete rates: a histogram of their amplitudes over decay times, in
// percent of their sum. h receives the histogram's height.
ErrorCode AddDiscreteRates(cVoDataPlot* plot, const f64* rates, const f64* amplitudes, u64 k, bool logX, f64* h) {
  u32 status = 0;
  Values grid(NewRArrGrid(&status, GRID_LOG, kHistogramFirst, kHistogramLast, kHistogramBins));
  Values histogram = NewZeros(kHistogramBins);
  if (!grid || !histogram) return VO_ERR_ALLOC;
  for (u64 i = 0; i < k; ++i) {
    const f64 t = rates[i] == 0.0 ? kHistogramLast : 1.0 / rates[i];
    const u64 bin = RArrGridIndex(t, GRID_LOG, kHistogramBins, kHistogramFirst, kHistogramLast);
    if (bin < kHistogramBins) histogram[bin] += amplitudes[i];
  }
  // Amplitudes that cancel leave nothing to take a percentage of: they are shown as they are.
  const f64 sum = RArrSum(k, amplitudes, 1);
  const f64 scale = (sum != 0.0 && !rIsNAN(sum)) ? kPercent / sum : 1.0;
  for (u64 i = 0; i < kHistogramBins; ++i) histogram[i] *= scale;
  *h = rAbs(scale) * RArrAbsMax(k, amplitudes, nullptr);
  if (logX)
    for (u64 i = 0; i < kHistogramBins; ++i) grid[i] = Log10OrNaN(grid[i]);
  cGwData* trace = plot->trace;
  RETURN_IF_FAILED(AsXCurve(trace, AddOwned(trace, std::move(grid), kHistogramBins, 0, "time", 0, 0)));
  return AddOwned(trace, std::move(histogram), kHistogramBins, 0, "dilt", kColourReal, ARRAY_NO_MARKERS);
}

// The remaining points are a continuous distribution: a second trace over decay times, scaled
// to the histogram's height h.
ErrorCode AddContinuousDistribution(cVoDataPlot* plot, const f64* rates, const f64* amplitudes, u64 m, bool logX,
                                    f64 h, cGwData** out) {
  auto* second = new cGwData();
  second->blockCount = 1;
  second->plot = plot;
  plot->AddChild(second);
  // The axes stay last among the children, so they are drawn before both traces.
  plot->axes->Unlink();
  plot->AddChild(plot->axes);
  *out = second;
  second->SetTitle("(time, cilt)");

  Values time = NewValues(m);
  Values curve = NewValues(m);
  if (!time || !curve) return VO_ERR_ALLOC;
  for (u64 i = 0; i < m; ++i) {
    const f64 t = rates[i] == 0.0 ? ___NAN : 1.0 / rates[i];
    time[i] = logX ? Log10OrNaN(t) : t;
  }
  const f64 peak = RArrAbsMax(m, amplitudes, nullptr);
  f64 factor = (peak != 0.0 && !rIsNAN(peak)) ? h / peak : 1.0;
  if (RArrSum(m, amplitudes, 1) < 0.0) factor = -factor;
  for (u64 i = 0; i < m; ++i) curve[i] = amplitudes[i] * factor;
  RETURN_IF_FAILED(AsXCurve(second, AddOwned(second, std::move(time), m, 0, "time", 0, 0)));
  return AddOwned(second, std::move(curve), m, 0, "cilt", COLOUR_BLACK, ARRAY_ALWAYS_MARKERS);
}

void Widen(const cGwData* trace, f64* xLo, f64* xHi, f64* yLo, f64* yHi) {
  f64 lo, hi;
  trace->GetXRange(&lo, &hi);
  *xLo = std::min(*xLo, lo);
  *xHi = std::max(*xHi, hi);
  trace->GetYRange(&lo, &hi);
  *yLo = std::min(*yLo, lo);
  *yHi = std::max(*yHi, hi);
}

ErrorCode BuildIlt(cVoDataPlot* plot, cVoData* node) {
  const u64 n = node->points;
  const f64* rates = node->RowPointer(0);
  const f64* amplitudes = node->RowPointer(1);
  if (n == 0 || !rates || !amplitudes) return 0;
  const u64 k = WholeNumber(node->stepParameters[0], n);
  const bool logX = plot->axes->first->IsLogarithmic();
  plot->trace->SetTitle("(time, dilt)");
  f64 h = kPercent;
  if (k > 0) RETURN_IF_FAILED(AddDiscreteRates(plot, rates, amplitudes, k, logX, &h));
  cGwData* continuous = nullptr;
  if (n > k)
    RETURN_IF_FAILED(AddContinuousDistribution(plot, rates + k, amplitudes + k, n - k, logX, h, &continuous));

  f64 xLo = 0.0, xHi = 0.0, yLo = 0.0, yHi = 0.0;
  if (k > 0) Widen(plot->trace, &xLo, &xHi, &yLo, &yHi);
  if (continuous) Widen(continuous, &xLo, &xHi, &yLo, &yHi);
  plot->xDataMin = xLo;
  plot->xDataMax = xHi;
  plot->yDataMin = yLo;
  plot->yDataMax = yHi;
  plot->includeZeroX = 0;
  plot->plotFlags |= PLOT_X_MARGIN | PLOT_Y_MARGIN;
  Autoscale(plot);
  if (k == 0 && continuous) plot->trace = continuous;
  return 0;
}

// ---- Type 6: a relaxation profile -----------------------------------------------------------------

ErrorCode BuildProfile(cVoDataPlot* plot, cVoData* root) {
  if (!root->matrix || root->points == 0) return 0;
  cGwData* trace = plot->trace;
  trace->SetTitle("(brlx, r, fit)");
  RETURN_IF_FAILED(AsXCurve(trace, AddMapped(trace, root, kRowX, "brlx", 0, ARRAY_HIDDEN, Log10OrNaN)));
  for (u64 r = 1; r < root->rows; ++r) {
    const bool fitted = root->rowFlags[r] == ROW_RESULT;
    RETURN_IF_FAILED(AddMapped(trace, root, r, fitted ? "fit" : "r", fitted ? kColourFit : kColourReal,
                               fitted ? ARRAY_NO_MARKERS : kPointFlags, Log10OrNaN));
  }
  plot->plotFlags |= PLOT_X_MARGIN | PLOT_Y_MARGIN;
  RangesFromTrace(plot, trace);
  Autoscale(plot);
  return 0;
}

// ---- Type 100: the spectrum of one block ----------------------------------------------------------

ErrorCode BuildSpectrum(cVoDataPlot* plot, cVoData* set) {
  const cVoData* block = set->ChildAt(plot->blockIndex);
  if (!block || !block->matrix || block->points == 0) return 0;
  const u64 b = plot->blockIndex;
  cGwData* trace = plot->trace;
  trace->SetTitle("(time, refreal, real, imag, apod)");
  RETURN_IF_FAILED(AsXCurve(trace, AddRow(trace, block, kRowX, b, "time", 0, 0)));
  // The reference the first block keeps attached (the spectrum a transform started from).
  const cVoData* first = set->FirstChild();
  if (const cVoData* reference = first ? first->older : nullptr)
    RETURN_IF_FAILED(AddRow(trace, reference, kRowReal, b, "refreal", COLOUR_GREY, 0));
  RETURN_IF_FAILED(AddRow(trace, block, kRowReal, b, "real", kColourReal, 0));
  RETURN_IF_FAILED(AddRow(trace, block, kRowImag, b, "imag", kColourImag, 0));
  plot->xMargin = kSpectrumMargin;
  plot->plotFlags |= PLOT_X_MARGIN | PLOT_Y_MARGIN;
  RangesFromTrace(plot, trace);
  if (plot->creatorWord3 & 1) BlocksYRange(set, false, &plot->yDataMin, &plot->yDataMax);
  Autoscale(plot);
  return 0;
}

// ---- Type 102: the projection over the block axis -------------------------------------------------

// The block axis in the user values of the first axis' scale, so that the blocks of a
// logarithmic, inverse or square grid lie evenly spaced, as the 2D map's strips do.
ErrorCode BuildProjection(cVoDataPlot* plot, cVoData* set) {
  if (!set->matrix || set->points == 0) return 0;
  cGwData* trace = plot->trace;
  trace->SetTitle("(tau, qtot, qr)");
  const u32 scale = plot->axes->first->Scale();
  RETURN_IF_FAILED(AsXCurve(trace, AddMapped(trace, set, kRowX, "tau", 0, ARRAY_HIDDEN,
                                              [scale](f64 v) { return vo::AxisCoordinate(scale, v); })));
  RETURN_IF_FAILED(AddRow(trace, set, kRowImag, 0, "qtot", COLOUR_GREY, ARRAY_NO_MARKERS));
  RETURN_IF_FAILED(AddRow(trace, set, kRowReal, 0, "qr", kColourReal, ARRAY_NO_MARKERS));
  plot->plotFlags |= PLOT_X_MARGIN | PLOT_Y_MARGIN;
  plot->includeZeroX = 0;
  plot->xMargin = 1.0 / (2.0 * static_cast<f64>(set->points));
  RangesFromTrace(plot, trace);
  Autoscale(plot);
  return 0;
}

}  // namespace

ErrorCode vo::AddComplexTraces(cVoDataPlot* plot, cVoData* node, u64 b) {
  const cVoData* block = node->ChildAt(b);
  if (!block) return VO_ERR_MISSING_INPUT;
  cGwData* trace = plot->trace;
  cGwArr *re = nullptr, *im = nullptr;
  RETURN_IF_FAILED(AddRow(trace, block, kRowReal, b, "real", kColourReal, 0, &re));
  RETURN_IF_FAILED(AddRow(trace, block, kRowImag, b, "imag", kColourImag, 0, &im));
  const bool magnitude = (plot->plotFlags & PLOT_MAGNITUDE) != 0;
  const bool power = (plot->plotFlags & PLOT_POWER) != 0;
  if (!re || !im || !(magnitude || power)) return 0;

  const u64 n = std::min(re->count, im->count);
  Values magn = NewValues(n);
  if (!magn) return VO_ERR_ALLOC;
  f64 largest = 0.0;
  for (u64 i = 0; i < n; ++i) {
    magn[i] = rHypot(re->values[i], im->values[i]);
    if (magn[i] > largest) largest = magn[i];
  }
  Values powr;
  if (power) {
    powr = NewValues(n);
    if (!powr) return VO_ERR_ALLOC;
    // Power relative to the largest magnitude; a block without signal keeps its zeros.
    const f64 m = largest > 0.0 ? largest : 1.0;
    for (u64 i = 0; i < n; ++i) powr[i] = (re->values[i] * re->values[i] + im->values[i] * im->values[i]) / m;
  }
  if (magnitude) RETURN_IF_FAILED(AddOwned(trace, std::move(magn), n, b, "magn", kColourMagnitude, 0));
  if (power) RETURN_IF_FAILED(AddOwned(trace, std::move(powr), n, b, "powr", COLOUR_GREY, 0));
  return 0;
}

ErrorCode vo::BuildPlotCurves(cVoDataPlot* plot, cVoData* node) {
  if (!node) return VO_ERR_MISSING_INPUT;
  plot->trace->blockCount = 1;
  switch (plot->plotType) {
    case DATA_PLOT_DECAY: return BuildDecay(plot, node);
    case DATA_PLOT_BLOCKS: return BuildBlocks(plot, node);
    case DATA_PLOT_BLOCK_FIT: return BuildBlockFit(plot, node);
    case DATA_PLOT_ILT: return BuildIlt(plot, node);
    case DATA_PLOT_PROFILE: return BuildProfile(plot, node);
    case DATA_PLOT_SPECTRUM: return BuildSpectrum(plot, node);
    case DATA_PLOT_PROJECTION: return BuildProjection(plot, node);
    default: return 0;
  }
}

#undef RETURN_IF_FAILED
