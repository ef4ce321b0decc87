// The data plot: from a surface identifier to a plot of the right kind over the right node.
#include "framework/plot/data_plot.h"

#include <memory>
#include <new>
#include <string>

#include "framework/data/acquisition_parameters.h"
#include "framework/data/vo_data.h"
#include "realarray/grids.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

using namespace vo;

namespace {

// Which node a kind shows.
enum class Source { kSet, kAttached, kRoot };
// Where its unit text and display transform come from.
enum class Unit { kNone, kFirstBlock, kAttached, kSetOwn, kPercent };

struct KindSetup {
  u64 kind;
  u32 type;
  u32 flags;
  u32 creatorWord;
  u32 axisStyles;
  Source source;
  Unit unit;
  bool needsFirstBlock;
  bool blockFromId;
};

constexpr KindSetup kKinds[] = {
    {PLOT_KIND_BLOCK_FIT, DATA_PLOT_BLOCK_FIT, 0x6000001, 3, 0, Source::kSet, Unit::kFirstBlock, true, true},
    {PLOT_KIND_BLOCKS_IN_ROW, DATA_PLOT_BLOCKS, 0x6800022, 0, 0, Source::kSet, Unit::kFirstBlock, true, false},
    {PLOT_KIND_DECAY, DATA_PLOT_DECAY, 0x8000001, 0, 0x10000, Source::kSet, Unit::kNone, false, false},
    {PLOT_KIND_ILT, DATA_PLOT_ILT, 0x1, 0, 0x2011210, Source::kAttached, Unit::kAttached, false, false},
    {PLOT_KIND_PROFILE, DATA_PLOT_PROFILE, 0x401, 0, 0x12111210, Source::kRoot, Unit::kNone, false, false},
    {PLOT_KIND_1D, DATA_PLOT_SPECTRUM, 0x1, 1, 0, Source::kSet, Unit::kFirstBlock, true, true},
    {PLOT_KIND_2D_MAP, DATA_PLOT_BLOCKS, 0x42, 0, 0, Source::kSet, Unit::kFirstBlock, true, false},
    {PLOT_KIND_PROJECTION, DATA_PLOT_PROJECTION, 0x20000001, 0, 0, Source::kSet, Unit::kSetOwn, false, false},
    {PLOT_KIND_ROOT_DECAY, DATA_PLOT_DECAY, 0x1000001, 0, 0x2010200, Source::kRoot, Unit::kPercent, false, false},
};

// The projection's first axis: horizontal in the plot's frame (the frame is turned a quarter),
// with ticks and labels on both axes unless the block axis is linear, which has a bare line.
constexpr u32 kProjectionTicks = 0x2010200;

const KindSetup* FindKind(u64 kind) {
  for (const KindSetup& setup : kKinds)
    if (setup.kind == kind) return &setup;
  return nullptr;
}

// The projection's axis scale: the grid of the set's block axis (read as the quantification
// step reads it to lay out the axis) has its points evenly spaced along the axis.
u32 ProjectionAxisStyles(cVoData* set) {
  const cVoData* owner = set->FindWithParameters();
  const u64 grid = owner ? AcquisitionParameters(owner->parameters).BlockGrid() : GRID_LIN;
  switch (grid) {
    case GRID_LOG: return kProjectionTicks | AXIS_LOGARITHMIC;
    case GRID_INVERSE: return kProjectionTicks | AXIS_INVERSE;
    case GRID_SQUARE: return kProjectionTicks | AXIS_SQUARE;
    default: return 0;
  }
}

bool HasText(const char* text) { return text && *text; }

// A set without an x unit takes the unit of its block axis.
void TakeBlockUnit(cVoData* set) {
  if (HasText(set->xUnit)) return;
  const cVoData* owner = set->FindWithParameters();
  if (!owner) return;
  const std::string unit = AcquisitionParameters(owner->parameters).BlockUnit();
  if (!unit.empty()) StringReplaceA(&set->xUnit, unit.c_str());
}

}  // namespace

cVoDataPlot::cVoDataPlot(cVoData* root, cVoGw* plotWindow)
    : cPlot(0, 0, 0, 0),
      dataRoot(root),
      blockIndex(VO_ALL),
      identifier(0),
      setIndex(0),
      buildStatus(0),
      ownUnit(nullptr) {
  window = plotWindow;
  if (window && window->deviceHandle) identifier = *reinterpret_cast<const u64*>(window->deviceHandle);
  setIndex = identifier & kPlotIdSetMask;
  trace->plot = this;
  if (!root) return;  // an empty plot, which NewDataPlot drops

  cVoData* node = nullptr;
  u32 axisStyles = 0;
  try {
    buildStatus = SetUpKind(&node, &axisStyles);
    if (buildStatus == 0) {
      axes->SetAxisStyles(axisStyles);
      buildStatus = BuildPlotCurves(this, node);
    }
  } catch (...) {
    Kill(ownUnit);  // the destructor does not run for a plot whose construction fails
    throw;
  }
  if (buildStatus != 0) {
    Reset();
    dataRoot = nullptr;
  }
}

cVoDataPlot::~cVoDataPlot() {
  Kill(ownUnit);
  unitText = nullptr;
  delete window;
  window = nullptr;
}

void cVoDataPlot::SetOwnUnit(const char* unit) {
  char* copy = HasText(unit) ? NewCopyStringA(unit, 0, VO_ALL) : nullptr;
  Kill(ownUnit);
  ownUnit = copy;
  unitText = ownUnit;
}

void cVoDataPlot::TakeXDisplay(const DisplayAxis& axis) {
  SetOwnUnit(axis.unit);
  displayScale = axis.scale;
  displayOffset = axis.offset;
}

// Type, flags, creator word, unit and window of the kind; the node the curves come from and the
// axis styles. 9 for a kind this plot does not know, 23 for data the kind needs and the tree
// does not have.
ErrorCode cVoDataPlot::SetUpKind(cVoData** node, u32* axisStyles) {
  const KindSetup* setup = FindKind(identifier >> kPlotIdKindShift);
  if (!setup) return VO_ERR_NOT_IMPLEMENTED;
  plotType = setup->type;
  plotFlags = setup->flags;
  creatorWord3 = setup->creatorWord;
  *axisStyles = setup->axisStyles;
  if (setup->blockFromId) blockIndex = (identifier >> kPlotIdBlockShift) & kPlotIdBlockMask;

  cVoData* set = dataRoot->ChildAt(setIndex);
  const cVoData* first = set ? set->FirstChild() : nullptr;
  switch (setup->source) {
    case Source::kRoot: *node = dataRoot; break;
    case Source::kSet: *node = set; break;
    case Source::kAttached: *node = set ? set->older : nullptr; break;
  }
  if (!*node || (setup->needsFirstBlock && !first)) return VO_ERR_MISSING_DATA_OBJECT;

  switch (setup->unit) {
    case Unit::kNone: break;
    case Unit::kFirstBlock: TakeXDisplay(first->XDisplay()); break;
    case Unit::kAttached: TakeXDisplay((*node)->XDisplay()); break;
    case Unit::kSetOwn:
      TakeBlockUnit(set);
      TakeXDisplay(set->XDisplay());
      break;
    case Unit::kPercent: SetOwnUnit("%"); break;
  }
  if (setup->kind == PLOT_KIND_2D_MAP) axes->Hide();
  if (setup->kind == PLOT_KIND_PROJECTION) {
    *axisStyles = ProjectionAxisStyles(set);
    if (window) window->frameFlags = GW_ROTATION_A;
  }
  return 0;
}

cVoDataPlot* vo::NewDataPlot(cVoData* root, cVoGw* window) {
  std::unique_ptr<cVoGw> owned(window);
  auto* plot = new cVoDataPlot(root, owned.get());
  owned.release();
  if (plot->dataRoot) return plot;
  delete plot;
  return nullptr;
}
