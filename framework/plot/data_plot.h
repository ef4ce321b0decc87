// The plot of a data tree (cVoDataPlot): what an application shows of its data on one of its
// drawing surfaces. The surface's identifier chooses the kind of plot (the spectrum of one
// block, the stack of all blocks, the projection over the block axis, ...), the data set and
// the block; the plot builds its curves from the tree once and draws them through its window.
//
// The plot keeps everything it draws: its curves borrow the node rows they come from and hold
// the nodes' matrices (shared blocks), its unit text is a copy of the node's. Undo, a failed
// script run or closing the data may delete the tree the plot was built from at any time; the
// plot then still draws what it was built from, from blocks it keeps alive, and never reads
// the tree again. It also owns its window (LC_PLOT_CREATE makes one for it), which goes with
// the plot.
//
// The identifier, a u64 at the address of the window's device handle:
//   bits 0-11   data-set index
//   bits 12-31  block index (plots of one block)
//   bits 32-    plot kind
#pragma once

#include "graphics/plot.h"
#include "runtime/vo_types.h"

class cVoData;

// Plot kinds: the identifier's bits 32 and up.
enum : u64 {
  PLOT_KIND_BLOCK_FIT = 0x1,       // one block with its fit and the difference
  PLOT_KIND_BLOCKS_IN_ROW = 0x2,   // every block, side by side
  PLOT_KIND_DECAY = 0x3,           // a set's decay with fit and components
  PLOT_KIND_ILT = 0x4,             // the inverse Laplace result attached to a set
  PLOT_KIND_PROFILE = 0x6,         // the relaxation profile of the data root
  PLOT_KIND_1D = 0x10,             // the spectrum of one block
  PLOT_KIND_2D_MAP = 0x20,         // the spectra of all blocks in stacked strips
  PLOT_KIND_PROJECTION = 0x40,     // the quantification of every block over the block axis
  PLOT_KIND_ROOT_DECAY = 0x100,    // the data root's decay, in percent
};

inline constexpr u64 kPlotIdSetMask = 0xFFF;
inline constexpr u32 kPlotIdBlockShift = 12;
inline constexpr u64 kPlotIdBlockMask = 0xFFFFF;
inline constexpr u32 kPlotIdKindShift = 32;

// Plot types: which curves the builder makes (the kinds choose them). Types 5 and 6 are the
// relaxation types whose read-outs the graphics code knows.
enum : u32 {
  DATA_PLOT_DECAY = 2,
  DATA_PLOT_BLOCKS = 3,
  DATA_PLOT_BLOCK_FIT = 4,
  DATA_PLOT_ILT = PLOT_TYPE_RELAXATION,
  DATA_PLOT_PROFILE = PLOT_TYPE_RELAXATION_FIELD,
  DATA_PLOT_SPECTRUM = 100,
  DATA_PLOT_PROJECTION = 102,
};

// Plot flag bits the builder reads besides those of the graphics code.
enum : u32 {
  PLOT_DATA_IMAG = 0x1000000,   // decay plots: the imaginary row as "datai"
  PLOT_MAGNITUDE = 0x2000000,   // complex blocks: a "magn" curve
  PLOT_POWER = 0x4000000,       // complex blocks: a "powr" curve
  PLOT_COMPONENTS = 0x8000000,  // decay plots: one "comp" curve per fitted term
};

class VO_CLASS cVoDataPlot : public cPlot {
 public:
  // Builds the plot the window's identifier names from the data root; the plot takes the
  // window and releases it with itself. A plot that cannot be built (no root, an unknown
  // kind, a set or block that does not exist, memory exhausted) is left empty with a null
  // data root and the reason in buildStatus.
  cVoDataPlot(cVoData* root, cVoGw* plotWindow);
  ~cVoDataPlot() override;

  // The data root the plot was built from. After building it is only compared with null
  // (a plot without data); the tree it points to may be gone.
  cVoData* dataRoot;
  u64 blockIndex;  // all ones for kinds without a block
  u64 identifier;
  u64 setIndex;
  ErrorCode buildStatus;

  // Replaces the unit text by a copy the plot owns (null: none).
  void SetOwnUnit(const char* unit);

 private:
  ErrorCode SetUpKind(cVoData** node, u32* axisStyles);
  // The x axis' display transform and a copy of its unit text.
  void TakeXDisplay(const vo::DisplayAxis& axis);
  char* ownUnit;
};

namespace vo {

// A new data plot of the window's identifier over the root; null when it has no data. The
// window belongs to the plot from the call on and is released with it (also when no plot
// comes back).
cVoDataPlot* NewDataPlot(cVoData* root, cVoGw* window);

// Fills the plot's trace with the node's rows, shared (or curves computed from them), as the
// plot type and flags say, sets its title and data ranges and autoscales. 14 without a node,
// 0x80001 when memory runs out; a block that does not exist or a node without points leaves
// the trace without curves, with status 0.
ErrorCode BuildPlotCurves(cVoDataPlot* plot, cVoData* node);

// The real and imaginary rows of the node's child b as "real" and "imag" (block index b), with
// "magn" and "powr" when the plot's flags ask for them. 14 when the node has no child b; a
// curve that cannot be added only leaves out "magn" and "powr".
ErrorCode AddComplexTraces(cVoDataPlot* plot, cVoData* node, u64 b);

}  // namespace vo
