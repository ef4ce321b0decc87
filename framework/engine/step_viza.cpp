// The VIZA step: a data set of gradient blocks, one spectrum per gradient step, becomes one
// row per trial diffusion coefficient. Only the spectral columns that carry signal enter the
// transform; every other column of the new rows is 0.
//
// The gradient factor of step i is b_i = (gamma delta g_i)^2 (Delta - delta/3) x 10000, with
// the gyromagnetic ratio of the set's nucleus, the gradient pulse length delta (LITDEL, s),
// the diffusion delay Delta (BIGDEL, s) and the gradient strength g_i: from the set's
// gradient list when it has one, else evenly spaced from BINI to BEND.
#include <cstring>
#include <memory>
#include <vector>

#include "framework/data/acquisition_parameters.h"
#include "framework/data/data_kinds.h"
#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "integer/int_array_search.h"
#include "integer/int_arrays.h"
#include "realarray/grids.h"
#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "realarray/rmat.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "runtime/number_text.h"
#include "runtime/strings.h"
#include "scalar/nuclides.h"
#include "runtime/special_reals.h"
#include "spectra/signal_regions.h"
#include "spectra/viza_transform.h"

using namespace vo;

namespace {

// Gyromagnetic ratio of the proton in 10^6 rad/(s T), the unit the factor is built in.
constexpr f64 kProtonGamma = 267.5153361426958;
constexpr f64 kOneThird = 0.3333333333333333;
constexpr f64 kUnitFactor = 10000.0;
// b values passed one per step, for a gradient list of any shape.
constexpr u32 kExplicitGradientFactors = 0;

// Every block the step allocates, released on every way out.
struct Work {
  u32* flags = nullptr;
  f64* trials = nullptr;
  f64* gradients = nullptr;
  f64* factors = nullptr;
  f64* data = nullptr;  // the signal columns of a stretch of them, gathered from every block
  f64* tile = nullptr;  // the transform's output, a tile of columns at a time
  // The matrices of the gradient blocks, held after the blocks are gone until the transform
  // has read them: the step reads their real rows a stretch of columns at a time.
  std::vector<const f64*> blocks;
  u32 factorMode = kExplicitGradientFactors;
  ~Work() {
    Kill(flags);
    Kill(trials);
    Kill(gradients);
    Kill(factors);
    Kill(data);
    Kill(tile);
    for (const f64* matrix : blocks) ReleaseSharedBlock(matrix);
  }
};

struct Settings {
  u64 trialCount;
  u64 gridType;
  f64 dMin, dMax;
  f64 sharpness;
  u32 regionMode;
};

Settings ReadSettings(const Evp* task) {
  Settings s;
  s.trialCount = GetEvpParameterAsQword(task, FieldItem(kVizaFields, "NDiff"));
  s.gridType = GetEvpParameterAsQword(task, FieldItem(kVizaFields, "DiffGrid"));
  s.dMin = GetEvpParameterAsReal(task, FieldItem(kVizaFields, "DiffMin"));
  s.dMax = GetEvpParameterAsReal(task, FieldItem(kVizaFields, "DiffMax"));
  s.sharpness = GetEvpParameterAsReal(task, FieldItem(kVizaFields, "DResFac"));
  s.regionMode = static_cast<u32>(GetEvpParameterAsQword(task, FieldItem(kVizaFields, "Magnitude")));
  if (s.dMin > s.dMax) {
    const f64 t = s.dMin;
    s.dMin = s.dMax;
    s.dMax = t;
  }
  return s;
}

// A trial grid the transform can use: the fields within their limits (a count, finite ends
// that are no negative coefficients, a finite sharpness), and positive ends for the grids that
// take a logarithm or an inverse.
ErrorCode CheckSettings(const Settings& s, Evp* task) {
  const bool fieldsOk = FieldAccepts(FieldNamed(kVizaFields, "NDiff"), s.trialCount) &&
                        FieldAccepts(FieldNamed(kVizaFields, "DiffMin"), s.dMin) &&
                        FieldAccepts(FieldNamed(kVizaFields, "DiffMax"), s.dMax) &&
                        FieldAccepts(FieldNamed(kVizaFields, "DResFac"), s.sharpness);
  const bool positive = s.dMin > 0.0 || (s.gridType != GRID_LOG && s.gridType != GRID_INVERSE);
  if (fieldsOk && positive) return 0;
  SprintfAppendA(&task->report, " Illegal diffusion grid or resolution factor\n");
  return VO_ERR_ILLEGAL_PARAMETERS;
}

// Every block must have the signal rows and the first block's point count: the step reads the
// same columns of each.
ErrorCode CheckBlocks(const cVoData* set, u64 n) {
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling())
    if (RequireSignalRows(block) || block->points != n) return VO_ERR_ILLEGAL_DATA;
  return 0;
}

// gamma of the set's nucleus (NUC) in the unit of the proton constant; a set without NUC is
// taken as proton data. 44 for a nucleus the table does not have.
ErrorCode NucleusGamma(const cVoAsciPars& pars, Evp* task, f64* gamma) {
  char name[cVoAsciPars::kReadLimit + 1];
  *gamma = kProtonGamma;
  if (pars.FindKey("NUC", name, nullptr) == VO_ALL || name[0] == 0) return 0;
  const NuclideRecord* nucleus = FindNuclide(name);
  const NuclideRecord* proton = FindNuclide("1H");
  if (!nucleus || !proton || nucleus->gamma == 0.0) {
    SprintfAppendA(&task->report, " Unknown nucleus: %s\n", name);
    return VO_ERR_UNKNOWN_ID;
  }
  *gamma = kProtonGamma * rAbs(nucleus->gamma / proton->gamma);
  return 0;
}

// f = (gamma delta)^2 (Delta - delta/3). Only a gradient pulse of positive length and a
// diffusion delay longer than a third of it give a diffusion axis; a pulse program run with
// P30 or D20 of 0 gives neither, and the set keeps its spectra instead of becoming rows of
// nonsense.
ErrorCode GradientFactorScale(const cVoAsciPars& pars, Evp* task, f64 gamma, f64* factor) {
  const AcquisitionParameters acquisition(pars);
  if (!acquisition.StatesDiffusionDelays()) {
    SprintfAppendA(&task->report, " Missing %s or %s\n", kGradientPulseLengthKey, kDiffusionDelayKey);
    return VO_ERR_MISSING_PARAMETERS;
  }
  const f64 delta = acquisition.GradientPulseLength();
  const f64 bigDelta = acquisition.DiffusionDelay();
  const f64 f = (gamma * delta) * (gamma * delta) * (bigDelta - delta * kOneThird);
  if (!(delta > 0.0) || rIsNAN(f) || !(f > 0.0)) {
    // The values as the set states them.
    char litdel[cVoAsciPars::kReadLimit + 1], bigdel[cVoAsciPars::kReadLimit + 1];
    pars.FindKey(kGradientPulseLengthKey, litdel, nullptr);
    pars.FindKey(kDiffusionDelayKey, bigdel, nullptr);
    SprintfAppendA(&task->report,
                   " LITDEL %s s and BIGDEL %s s give no diffusion axis: LITDEL must be above 0 and BIGDEL above "
                   "LITDEL/3\n",
                   litdel, bigdel);
    return VO_ERR_ILLEGAL_PARAMETERS;
  }
  *factor = f;
  return 0;
}

// The gradient strengths of the S steps, as the set's block axis places them: the measured
// values, or the grid from BINI to BEND.
ErrorCode GradientStrengths(const cVoAsciPars& pars, u64 steps, Evp* task, Work* work) {
  u32 status = 0;
  work->gradients = NewRealArray(&status, steps, nullptr);
  if (!work->gradients) return status ? status : VO_ERR_ALLOC;
  BlockAxis axis;
  switch (AcquisitionParameters(pars).ReadBlockAxis(steps, &axis)) {
    case BlockAxisKind::kListDoesNotFit:
      SprintfAppendA(&task->report, " %s does not hold one number per block\n", kGradientListKey);
      return VO_ERR_ILLEGAL_PARAMETERS;
    case BlockAxisKind::kNoRange:
      SprintfAppendA(&task->report, " Missing BINI or BEND\n");
      return VO_ERR_MISSING_PARAMETERS;
    case BlockAxisKind::kMeasured:
      std::memcpy(work->gradients, axis.measured.data(), steps * sizeof(f64));
      return 0;
    case BlockAxisKind::kGrid:
      break;
  }
  // The grid point by point in the order the transform has always built its ramp in (a linear
  // one by running sums).
  RArrGridFill(axis.grid, axis.first, axis.last, steps, work->gradients);
  // A linear ramp that keeps its sign has evenly spaced square roots of b: the transform then
  // builds each trial's decay by running products instead of one exponential per point. A
  // ramp through zero has not, and goes step by step.
  if (axis.grid == GRID_LIN && steps >= 2 && (axis.first >= 0.0) == (axis.last >= 0.0))
    work->factorMode = VIZA_B_SQRT_SPACED;
  return 0;
}

// b_i = g_i x g_i, then x f, then x 10000.
ErrorCode GradientFactors(u64 steps, f64 f, Work* work) {
  u32 status = 0;
  work->factors = NewRealArrayCopy(&status, work->gradients, steps, 0);
  if (!work->factors) return status ? status : VO_ERR_ALLOC;
  if (ErrorCode e = RArrMul2(steps, work->gradients, work->factors)) return e;
  if (ErrorCode e = RArrIpMulConst(steps, work->factors, f)) return e;
  return RArrIpMulConst(steps, work->factors, kUnitFactor);
}

// The gradient factors must span a diffusion axis: more than one step, every b a finite number,
// and not all of them the same (all gradients equal, or all 0), or the decay the transform
// fits has no extent and every trial coefficient fits it alike.
ErrorCode CheckDiffusionAxis(u64 steps, const Work& work, Evp* task) {
  const f64* b = work.factors;
  const char* why = nullptr;
  f64 low = b[0], high = b[0];
  for (u64 i = 0; i < steps; ++i) {
    if (rIsNAN(b[i])) {
      why = "a gradient gives a b value beyond the reals";
      break;
    }
    low = b[i] < low ? b[i] : low;
    high = b[i] > high ? b[i] : high;
  }
  if (!why && steps < 2) why = "one gradient step has no decay to measure";
  if (!why && low == high) why = "every gradient step gives the same b value";
  if (!why) return 0;
  SprintfAppendA(&task->report, " The gradients give no diffusion axis: %s\n", why);
  return VO_ERR_ILLEGAL_PARAMETERS;
}

// Whether the new rows, their grid and the transform's result fit the machine's memory,
// checked before any of them is allocated: the trial count comes from the script, and a few
// zeros too many would ask for terabytes.
bool TrialRowsFit(u64 trials, u64 n, u64 m) {
  const u64 rowArrays = vo::AddBytes(vo::BytesOf(n, kSignalRows * sizeof(f64) + sizeof(u32)),
                                     kSignalRows * (cVoData::kResultSlots * sizeof(f64) + sizeof(u32)));
  const u64 perTrial = vo::AddBytes(vo::AddBytes(rowArrays, sizeof(cVoData) + sizeof(void*)),
                                    vo::AddBytes(sizeof(f64), vo::BytesOf(m, sizeof(f64))));
  return vo::FitsInMemory(vo::BytesOf(trials, perTrial));
}

// The signal columns as runs of neighbouring columns: the kept columns of a spectrum lie in a
// few wide regions, and a run is copied as one block instead of column by column. A run starts
// at kept column `kept` (counting the kept columns from 0) and at spectrum column `first`.
struct ColumnRun {
  u64 kept, first, count;
};

std::vector<ColumnRun> SignalRuns(u64 n, const u32* flags) {
  std::vector<ColumnRun> runs;
  u64 kept = 0;
  for (u64 c = 0; c < n;) {
    if (!flags[c]) {
      ++c;
      continue;
    }
    const u64 first = c;
    while (c < n && flags[c]) ++c;
    runs.push_back({kept, first, c - first});
    kept += c - first;
  }
  return runs;
}

// The transform reads the kept columns a stretch of this many at a time, gathered from every
// block: a table of every kept column of every block would be a copy of the set's real rows.
// The columns are transformed alike whatever their number, so the stretches give the bits of a
// single transform.
constexpr u64 kGatheredColumns = 16 * kVizaTileColumns;

// The real parts of kept columns [first, first + count) of every block (the real row of matrix
// s starts at blocks[s] + n), run by run: data[s x count + k - first].
void GatherSignalColumns(const std::vector<const f64*>& blocks, u64 n, const std::vector<ColumnRun>& runs, u64 first,
                         u64 count, f64* data) {
  const u64 end = first + count;
  for (u64 s = 0; s < blocks.size(); ++s) {
    const f64* re = blocks[s] + n;
    for (const ColumnRun& run : runs) {
      const u64 from = run.kept > first ? run.kept : first;
      const u64 to = run.kept + run.count < end ? run.kept + run.count : end;
      if (from < to) std::memcpy(data + s * count + (from - first), re + run.first + (from - run.kept), (to - from) * sizeof(f64));
    }
  }
}

using NodePtr = std::unique_ptr<cVoData>;

// What every new row of the diffusion dimension shares: the point axis of the spectra, the
// signal columns and the display transform taken over from the first gradient block.
struct RowTemplate {
  f64* pointAxis = nullptr;  // n values 0, 1, ..., n - 1
  std::vector<ColumnRun> runs;
  DisplayAxis display;   // its unit is `unit`
  char* unit = nullptr;  // owned copy of the x-unit text
  ~RowTemplate() {
    Kill(pointAxis);
    Kill(unit);
  }
};

// One new row of the diffusion dimension on a zero matrix block it takes over, on the point axis
// of the spectra, all 0 in its real and imaginary rows until the transform puts its values at
// the kept columns. The axis lies on the pages of the spectra's axis (the point axis too): 128
// rows of a large spectrum neither write 128 copies of it nor take memory for them.
ErrorCode NewDiffusionRow(const RowTemplate& shape, u64 n, f64* matrix, NodePtr* out) {
  NodePtr row(new cVoData(0));
  if (ErrorCode status = row->AllocateOn(matrix, n, kSignalRows, GRID_LIN, 0.0, static_cast<f64>(n - 1)))
    return status;
  row->PutAxisRow(shape.pointAxis);
  row->SetXDisplay(shape.display);
  row->SetFlags(DATA_VIZA, false);
  *out = std::move(row);
  return 0;
}

// The values of a piece of a row from the first to the last that is not +0.0: the new rows are
// zero already, so writing only these leaves the same bits, and the pages of a row where its
// trial fits no column are never touched. Most weights of a column are cut to exactly 0.
bool NonZeroExtent(const f64* values, u64 n, u64* first, u64* end) {
  auto nonZero = [&](u64 i) {
    u64 bits;
    std::memcpy(&bits, values + i, sizeof bits);
    return bits != 0;
  };
  u64 a = 0;
  while (a < n && !nonZero(a)) ++a;
  if (a == n) return false;
  u64 b = n;
  while (!nonZero(b - 1)) --b;
  *first = a;
  *end = b;
  return true;
}

// Puts each finished tile of the transform's output in place: kept column k of trial d goes to
// the real row of the new row d at the spectrum column of k, run by run. The transform counts
// the columns of the stretch it is given from 0; the stretch starts at kept column `offset`.
struct RowsSink {
  const std::vector<ColumnRun>* runs;
  std::vector<f64*> realRows;  // row 1 of every new row, in trial order
  u64 offset = 0;

  static void Take(void* context, u64 first, u64 last, const f64* tile, u64 stride) {
    const RowsSink& sink = *static_cast<const RowsSink*>(context);
    first += sink.offset;
    last += sink.offset;
    for (const ColumnRun& run : *sink.runs) {
      const u64 from = run.kept > first ? run.kept : first;
      const u64 to = run.kept + run.count < last ? run.kept + run.count : last;
      if (from >= to) continue;
      const u64 column = run.first + (from - run.kept);
      for (u64 d = 0; d < sink.realRows.size(); ++d) {
        const f64* piece = tile + d * stride + (from - first);
        u64 a = 0, b = 0;
        if (NonZeroExtent(piece, to - from, &a, &b))
          std::memcpy(sink.realRows[d] + column + a, piece + a, (b - a) * sizeof(f64));
      }
    }
  }
};

// The first gradient block with its real part kept at the signal columns only.
NodePtr NewReferenceSpectrum(const cVoData* first, u64 n, const u32* flags) {
  NodePtr reference(new cVoData(*first));
  f64* re = reference->RowPointer(1);
  for (u64 c = 0; c < n; ++c)
    if (!flags[c]) re[c] = 0.0;
  return reference;
}

// The set's parameters after the step: the diffusion axis instead of the gradient axis, with
// no measured values (the list described the gradient steps, which the set no longer holds).
ErrorCode DiffusionAxisParameters(const Settings& s, cVoAsciPars* pars) {
  return WriteBlockAxis(BlockAxis{s.gridType, s.dMin, s.dMax, s.trialCount, kDiffusionUnit, {}}, pars);
}

// Rows of zeros are the transform of a spectrum without signal columns, but to the user they
// look like a failure without a reason: the report says why, and the desktop shows it.
void TellNoSignalColumn(Evp* task) {
  SprintfAppendA(&task->report,
                 " No column of the first spectrum stands out of the noise: the transform holds no component\n");
  SetEvpFlags(task, EVP_NOTICE);
}

}  // namespace

ErrorCode vo::VizaStep(cVoData* set, Evp* task) {
  const Settings settings = ReadSettings(task);
  cVoData* owner = set->FindWithParameters();
  if (!owner) return VO_ERR_MISSING_PARAMETERS;
  const cVoAsciPars pars(owner->parameters);
  if (task->mode == 0) return 0;
  if (task->mode != 1) return VO_ERR_UNKNOWN_TASK_MODE;

  const cVoData* first = set->FirstChild();
  if (!first || first->points == 0) return VO_ERR_MISSING_DATA_OBJECT;
  if (!first->TestFlags(DATA_SPECTRUM)) return VO_ERR_ILLEGAL_DATA_TYPE;
  const u64 n = first->points;
  const u64 steps = set->ChildCount();
  if (ErrorCode status = CheckBlocks(set, n)) return status;
  if (ErrorCode status = CheckSettings(settings, task)) return status;

  f64 gamma = 0.0, f = 0.0;
  if (ErrorCode status = NucleusGamma(pars, task, &gamma)) return status;
  if (ErrorCode status = GradientFactorScale(pars, task, gamma, &f)) return status;
  Work work;
  if (ErrorCode status = GradientStrengths(pars, steps, task, &work)) return status;
  if (ErrorCode status = GradientFactors(steps, f, &work)) return status;
  if (ErrorCode status = CheckDiffusionAxis(steps, work, task)) return status;

  u32 status = 0;
  work.flags = reinterpret_cast<u32*>(IArrNew(&status, n));
  if (!work.flags) return status ? status : VO_ERR_ALLOC;
  if ((status = SArrFindSignalRegions(n, first->RowPointer(1), work.flags, settings.regionMode, 0.0, 0))) return status;
  const u64 m = UArrAboveCount(n, work.flags, 0);
  if (!TrialRowsFit(settings.trialCount, n, m)) {
    SprintfAppendA(&task->report, " Too many trial diffusion coefficients for the memory\n");
    return VO_ERR_ALLOC;
  }

  work.trials = NewRArrGrid(&status, settings.gridType, settings.dMin, settings.dMax, settings.trialCount);
  if (!work.trials) return status ? status : VO_ERR_ALLOC;
  if (m > 0) {
    work.data = NewRealArray(&status, BytesOf(steps, m < kGatheredColumns ? m : kGatheredColumns), nullptr);
    if (!work.data) return status ? status : VO_ERR_ALLOC;
    work.tile = RMatNew(&status, kVizaTileColumns, settings.trialCount);
    if (!work.tile) return status ? status : VO_ERR_ALLOC;
  }
  RowTemplate shape;
  shape.runs = SignalRuns(n, work.flags);

  // Everything that can fail for another reason than memory is done before the set changes,
  // so such a failure leaves the set as it was: the transform that runs once the rows are
  // made checks only what has been checked here (a ramp of one step takes the explicit mode).
  NodePtr reference = NewReferenceSpectrum(first, n, work.flags);
  shape.pointAxis = NewRArrGrid(&status, GRID_LIN, 0.0, static_cast<f64>(n - 1), n);
  if (!shape.pointAxis) return status ? status : VO_ERR_ALLOC;
  shape.display = first->XDisplay();
  shape.unit = first->xUnit ? vo::NewCopyStr<char>(first->xUnit) : nullptr;
  shape.display.unit = shape.unit;
  cVoAsciPars updated(owner->parameters);
  if (ErrorCode e = DiffusionAxisParameters(settings, &updated)) return e;
  char* unit = NewCopyStringA("cm^2/s", 0, 5);
  if (!unit) return VO_ERR_ALLOC;

  owner->parameters = updated;
  Kill(set->xUnit);
  set->xUnit = unit;
  // The gradient blocks give way to the new rows; their matrices stay held until the transform
  // has read them (the rows take memory only where a value is written). Only memory can fail
  // from here on; the set then holds the rows made so far, and the snapshot of the script run
  // brings it back as it was.
  work.blocks.reserve(steps);
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling())
    work.blocks.push_back(static_cast<const f64*>(HoldSharedBlock(block->matrix)));
  set->DeleteAll(true);
  set->FreeMatrix();
  RowsSink sink{&shape.runs, {}};
  sink.realRows.reserve(settings.trialCount);
  // The rows' matrices are made together and given back together: one request for their pages
  // each way. Their axes are shared; the real and imaginary rows lie on pages of their own, so
  // that the imaginary rows, zero, are never touched here. A block not yet taken by a row is
  // released on the way out.
  std::vector<void*> matrices(settings.trialCount);
  const u64 rowBytes = kSignalRows * n * sizeof(f64);
  if (!NewSharedBlocks(settings.trialCount, rowBytes, true, matrices.data(), n * sizeof(f64))) return VO_ERR_ALLOC;
  struct Untaken {
    std::vector<void*>* blocks;
    u64 next = 0;
    ~Untaken() {
      for (u64 d = next; d < blocks->size(); ++d) ReleaseSharedBlock((*blocks)[d]);
    }
  } untaken{&matrices};
  for (u64 d = 0; d < settings.trialCount; ++d) {
    NodePtr row;
    untaken.next = d + 1;
    if (ErrorCode e = NewDiffusionRow(shape, n, static_cast<f64*>(matrices[d]), &row)) return e;
    sink.realRows.push_back(row->RowPointer(1));
    set->AddChild(row.release());
  }
  // The transform's values go straight from each tile of columns into the rows, without a
  // table of every trial at every kept column; its input is gathered a stretch of columns at a
  // time.
  VizaOutput output;
  output.tile = work.tile;
  output.take = &RowsSink::Take;
  output.context = &sink;
  static const bool avx2 = __builtin_cpu_supports("avx2");
  for (u64 from = 0; from < m; from += kGatheredColumns) {
    const u64 count = m - from < kGatheredColumns ? m - from : kGatheredColumns;
    GatherSignalColumns(work.blocks, n, shape.runs, from, count, work.data);
    sink.offset = from;
    if (ErrorCode e = BayesianVizaTransform(count, steps, work.data, work.factorMode, work.factors, settings.trialCount,
                                            work.trials, settings.sharpness, avx2, output))
      return e;
  }
  cVoData* firstRow = set->FirstChild();
  DeleteAndNull(&firstRow->older);
  firstRow->older = reference.release();
  SetEvpFlags(task, EVP_CHANGED);
  if (m == 0) TellNoSignalColumn(task);
  return 0;
}
