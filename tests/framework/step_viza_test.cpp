// The road of the desktop program: a diffusion data set built in memory goes through the
// program's default FID-processing lines and its VIZA line; the diffusion projection must peak
// at the true diffusion coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "framework/data/dataset_queries.h"
#include "framework/data/snapshots.h"
#include "realarray/grids.h"
#include "spectra/signal_regions.h"

using namespace vo;

namespace {

using namespace engine_test;

class VizaRoad : public EngineTest {
 protected:
  // The processing-state word of set 0, through the commands the program uses.
  void SetState(u32 value) {
    StateRequest request{0, &value, {0, 0}};
    context->argument = reinterpret_cast<u64>(&request);
    LibCommand(LC_SET_STATE, context);
    ASSERT_EQ(context->status, 0u);
  }
  u64 State() {
    context->argument = 0;
    LibCommand(LC_GET_STATE, context);
    return context->result;
  }
  void Load(const DiffusionSet& d) {
    CloseData(context);
    context->dataRoot = new cVoData(0);
    context->dataRoot->AddChild(NewDiffusionSet(d));
    SetState(0);
  }
  // FID processing, then the state word the program keeps.
  void ProcessFids(const DiffusionSet& d) {
    ASSERT_EQ(RunScript(DefaultFidScript(0).c_str()), 0u);
    SetState(1);
    const u64 n = 2 * d.points;
    ASSERT_EQ(Set(0)->ChildCount(), d.blocks);
    for (const cVoData* b = Set(0)->FirstChild(); b; b = b->NextSibling()) {
      EXPECT_EQ(b->points, n);
      EXPECT_TRUE(b->TestFlags(DATA_SPECTRUM));
      EXPECT_FALSE(b->TestFlags(DATA_FID));
      EXPECT_DOUBLE_EQ(b->displayScale, -(d.sw / d.syf1) / f64(n - 1));
      EXPECT_EQ(b->displayOffset, f64(n - 1));
      EXPECT_STREQ(b->xUnit, "ppm");
      EXPECT_EQ(b->RowPointer(0)[n - 1], f64(n - 1));
    }
  }
  void RunViza() {
    ASSERT_EQ(RunScript(DefaultVizaLine(0).c_str()), 0u);
    SetState(2);
    // The quiet bookkeeping run of the program: no snapshot, no events.
    context->flags |= CTX_NO_SNAPSHOT | CTX_QUIET;
    ASSERT_EQ(RunScript(QArrayLine(0, 3).c_str()), 0u);
    context->flags &= ~(CTX_NO_SNAPSHOT | CTX_QUIET);
  }
  // The grid index of the projection's largest value within four steps of the true D.
  void ExpectPeakAt(f64 trueD) {
    const cVoData* set = Set(0);
    ASSERT_EQ(set->rows, 3u);
    const u64 nD = set->points;
    const u64 j0 = RArrGridIndex(trueD, GRID_LOG, nD, 1e-8, 2.5e-5);
    ASSERT_LT(j0, nD);
    const f64* p = set->RowPointer(1);
    u64 best = j0 >= 4 ? j0 - 4 : 0;
    for (u64 j = best; j <= j0 + 4 && j < nD; ++j)
      if (p[j] > p[best]) best = j;
    const i64 off = static_cast<i64>(best) - static_cast<i64>(j0);
    EXPECT_LE(std::abs(off), 1) << "D " << trueD << ": peak at grid value " << set->RowPointer(0)[best];
    EXPECT_GT(p[best], 0.0);
  }
  void CheckDiffusionRows(const DiffusionSet& d) {
    const cVoData* set = Set(0);
    EXPECT_EQ(set->ChildCount(), 128u);
    for (const cVoData* row = set->FirstChild(); row; row = row->NextSibling()) {
      EXPECT_TRUE(row->TestFlags(DATA_VIZA));
      EXPECT_FALSE(row->TestFlags(DATA_SPECTRUM));
      EXPECT_EQ(row->points, 2 * d.points);
    }
    EXPECT_NE(set->FirstChild()->older, nullptr) << "the reference spectrum";
    EXPECT_STREQ(set->xUnit, "cm^2/s");
    EXPECT_EQ(set->parameters.GetReal("BINI"), 1e-8);
    EXPECT_EQ(set->parameters.GetReal("BEND"), 2.5e-5);
    char value[1024];
    set->parameters.FindKey("BGRD", value, nullptr);
    EXPECT_STREQ(value, "Log");
    set->parameters.FindKey("BUNIT", value, nullptr);
    EXPECT_STREQ(value, "cm^2/s");
    for (const Line& line : d.lines) ExpectPeakAt(line.diffusion);
  }
};

// The road in each gradient mode: a linear ramp of either sign, a list linear in g^2, the same
// gradients as the grid BGRD names, and a nucleus with its own gyromagnetic ratio.
TEST_F(VizaRoad, DiffusionRowsPeakAtTheTrueCoefficients) {
  struct Case {
    const char* what;
    bool squareRamp;
    const char* nucleus;
    f64 gammaRatio;
    f64 gFirst, gLast;
    const char* grid = nullptr;  // BGRD instead of the gradient list
  };
  const Case cases[] = {
      {"proton data with a linear ramp", false, "1H", 1.0, 2.0, 50.0},
      {"a gradient list linear in g^2", true, "1H", 1.0, 2.0, 50.0},
      {"a square grid from BINI to BEND, without a list", true, "1H", 1.0, 2.0, 50.0, "Square"},
      // The weaker nucleus needs stronger gradients for the same decays.
      {"silicon 29 with its own gyromagnetic ratio", false, "29Si", 8.465499 / 42.5763881, 10.0, 250.0},
      {"a linear ramp through zero", false, "1H", 1.0, -20.0, 50.0},  // b is not monotonic along it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiffusionSet d;
    d.squareRamp = c.squareRamp;
    d.nucleus = c.nucleus;
    d.gammaRatio = c.gammaRatio;
    d.gFirst = c.gFirst;
    d.gLast = c.gLast;
    Load(d);
    if (c.grid) {
      ASSERT_EQ(Set(0)->parameters.DeleteKey("GRADLIST"), 0u);
      ASSERT_EQ(Set(0)->parameters.SetKey("BGRD", c.grid), 0u);
    }
    ProcessFids(d);
    RunViza();
    CheckDiffusionRows(d);
    EXPECT_EQ(Set(0)->parameters.LocateKey("GRADLIST"), VO_ALL) << "no list describes the set's rows";
  }
}

TEST_F(VizaRoad, UndoAfterVizaBringsBackTheFidResult) {
  DiffusionSet d;
  d.points = 1024;
  Load(d);
  ProcessFids(d);
  const cVoData afterFid(*Root());
  RunViza();
  LibCommand(LC_UNDO, context);
  EXPECT_EQ(context->result, 1u);
  EXPECT_EQ(State(), 1u);
  ExpectSameNode(&afterFid, Root(), "root");
}

// Every value of the road, bit for bit: a 64-bit FNV-1a hash of the whole data tree (each
// node's rows, points, axis and display transform and every value of its matrix, the undo
// snapshots behind the root included) after the FID lines and after the VIZA line, in both
// gradient modes, as recorded before the road was made faster. A change that only moves
// memory keeps them; one that changes the order of any arithmetic on the road does not. The
// data are made with the C library's exp, sin and cos, so the record holds for this system's
// library.
u64 TreeHash(const cVoData* node, u64 h = 1469598103934665603ull) {
  auto mix = [&h](const void* p, u64 n) {
    for (u64 i = 0; i < n; ++i) h = (h ^ static_cast<const u8*>(p)[i]) * 1099511628211ull;
  };
  mix(&node->rows, sizeof node->rows);
  mix(&node->points, sizeof node->points);
  for (const f64* v : {&node->xStart, &node->xEnd, &node->displayScale, &node->displayOffset}) mix(v, sizeof *v);
  if (node->matrix) mix(node->matrix, node->rows * node->points * sizeof(f64));
  if (node->older) h = TreeHash(node->older, h);
  for (const cVoData* child = node->FirstChild(); child; child = child->NextSibling()) h = TreeHash(child, h);
  return h;
}

TEST_F(VizaRoad, EveryValueOfTheRoadIsAsRecorded) {
  const struct {
    bool squareRamp;
    u64 afterFid, afterViza;
  } cases[] = {{false, 0x4093a8236ff6bd3bull, 0x93e961348de79489ull}, {true, 0x43a0f47c82c8af1eull, 0xc54cfd8e2aabf1edull}};
  for (const auto& c : cases) {
    DiffusionSet d;
    d.squareRamp = c.squareRamp;
    Load(d);
    ProcessFids(d);
    EXPECT_EQ(TreeHash(context->dataRoot), c.afterFid) << std::hex << TreeHash(context->dataRoot);
    RunViza();
    EXPECT_EQ(TreeHash(context->dataRoot), c.afterViza) << std::hex << TreeHash(context->dataRoot);
  }
}

// The VIZA step reads its blocks while they are still lent by the snapshot behind the root;
// a later step of the same script that writes the other set's blocks must not reach the
// snapshot through them, and after the run the root shares no matrix with it.
TEST_F(VizaRoad, StepsAfterVizaNeverWriteTheSnapshotBehind) {
  DiffusionSet d;
  d.points = 512;
  d.blocks = 4;
  CloseData(context);
  context->dataRoot = new cVoData(0);
  context->dataRoot->AddChild(NewDiffusionSet(d));
  context->dataRoot->AddChild(NewDiffusionSet(d));
  ASSERT_EQ(RunScript((DefaultFidScript(0) + DefaultFidScript(1)).c_str()), 0u);
  const cVoData before(*Root());
  const std::string script = "#VIZA, 1, 0, 1z0, , 8, 2, 1e-08, 2.5e-05, 1, 0\r\n#NORMALIZE, 1, 9, 1z1, , 3.0\r\n";
  ASSERT_EQ(RunScript(script.c_str()), 0u);
  ASSERT_EQ(Set(0)->ChildCount(), 8u);
  ASSERT_NE(Root()->older, nullptr);
  ExpectSameNode(&before, Root()->older, "snapshot");
  const cVoData* block = Set(1)->FirstChild();
  const cVoData* lender = Root()->older->ChildAt(1)->FirstChild();
  EXPECT_NE(block->matrix, lender->matrix);
  EXPECT_NE(std::memcmp(block->RowPointer(1), lender->RowPointer(1), block->points * sizeof(f64)), 0)
      << "the normalisation changed set 1";
  std::vector<const cVoData*> pending = {Root()};
  while (!pending.empty()) {
    const cVoData* node = pending.back();
    pending.pop_back();
    EXPECT_FALSE(node->matrixBorrowed);
    for (const cVoData* child = node->FirstChild(); child; child = child->NextSibling()) pending.push_back(child);
  }
  LibCommand(LC_UNDO, context);
  ExpectSameNode(&before, Root(), "root");
}

// The new rows are the point axis, the transform's values at the kept columns and zeros
// everywhere else, to the bit, whatever memory they lie in (huge pages where the system gives
// them on request, and memory that held the rows of the run before, cleared; elsewhere pages
// that show one source for the axis). Writing a row changes only that row.
TEST_F(VizaRoad, TheRowsAreTheAxisTheValuesAndZerosInAnyMemory) {
  DiffusionSet d;
  Load(d);
  ProcessFids(d);
  const u64 n = 2 * d.points;
  std::vector<u32> kept(n);
  ASSERT_EQ(SArrFindSignalRegions(n, Set(0)->FirstChild()->RowPointer(1), kept.data(), 0, 0.0, 0), 0u);
  auto bits = [](f64 v) {
    u64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (u64 trials : {12, 128}) {
    SCOPED_TRACE(trials);
    const std::string line = "#VIZA, 1, 0, 1z0, , " + std::to_string(trials) + ", 2, 1e-08, 2.5e-05, 1, 0\r\n";
    ASSERT_EQ(RunScript(line.c_str()), 0u);
    ASSERT_EQ(Set(0)->ChildCount(), trials);
    u64 values = 0;
    for (const cVoData* row = Set(0)->FirstChild(); row; row = row->NextSibling()) {
      ASSERT_EQ(row->points, n);
      for (u64 c = 0; c < n; ++c) {
        ASSERT_EQ(row->RowPointer(0)[c], static_cast<f64>(c)) << c;
        ASSERT_EQ(bits(row->RowPointer(2)[c]), 0u) << c;
        const f64 v = row->RowPointer(1)[c];
        if (!kept[c]) {
          ASSERT_EQ(bits(v), 0u) << c;
        }
        values += bits(v) != 0;
      }
    }
    EXPECT_GT(values, 0u);
    cVoData* first = Set(0)->FirstChild();
    first->RowPointer(0)[5] = -1.0;
    first->RowPointer(2)[7] = 3.0;
    EXPECT_EQ(first->NextSibling()->RowPointer(0)[5], 5.0);
    EXPECT_EQ(first->NextSibling()->RowPointer(2)[7], 0.0);
    LibCommand(LC_UNDO, context);
    ASSERT_EQ(context->result, 1u);
  }
}

TEST_F(VizaRoad, RunningVizaTwiceGivesTheResultOfOnce) {
  DiffusionSet d;
  d.points = 1024;
  Load(d);
  ProcessFids(d);
  RunViza();
  const cVoData once(*Root());

  // The program undoes a VIZA result before it runs the transform again.
  while (State() >= 2) {
    LibCommand(LC_UNDO, context);
    ASSERT_EQ(context->result, 1u);
  }
  RunViza();
  ExpectSameNode(&once, Root(), "root");

  // Run directly on its own result, the step refuses: the rows are no spectra.
  const cVoData before(*Root());
  EXPECT_EQ(RunScript(DefaultVizaLine(0).c_str()), VO_ERR_ILLEGAL_DATA_TYPE);
  ExpectSameNode(&before, Root(), "root");
}

// A small processed set; each failing VIZA line, run without the snapshot's protection, must
// leave the tree exactly as it was.
TEST_F(VizaRoad, FailuresLeaveTheSetUnchanged) {
  DiffusionSet d;
  d.points = 512;
  d.blocks = 4;

  // The blocks the line finds: the processed spectra, one of them shorter than the others, or
  // the FIDs as loaded.
  enum class Blocks { kSpectra, kOneShorter, kFids };
  struct Case {
    const char* key;    // parameter to change (null: none)
    const char* value;  // its new value (null: delete it)
    const char* line;
    ErrorCode status;
    Blocks blocks = Blocks::kSpectra;
  };
  const Case cases[] = {
      {"LITDEL", nullptr, "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_MISSING_PARAMETERS},
      {"BIGDEL", "0.0001", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},  // Delta < delta/3
      {"LITDEL", "0", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},        // no gradient pulse
      {"LITDEL", "-0.002", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"LITDEL", "abc", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"BINI", nullptr, "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_MISSING_PARAMETERS},
      {"BEND", "abc", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_MISSING_PARAMETERS},
      {"NUC", "99Xx", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_UNKNOWN_ID},
      {"GRADLIST", "1 2 3", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"GRADLIST", "1 2 x 4", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      // Gradients that give no diffusion axis: all equal, all 0, a b value beyond the reals.
      {"GRADLIST", "5 5 5 5", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"GRADLIST", "0 0 0 0", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"GRADLIST", "-3 3 3 -3", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"GRADLIST", "1 2 3 1e200", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"BEND", "1e300", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {"BEND", "2", "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},  // BINI is 2
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 0, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , , 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 16, 2, , 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 16, 2, nan, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 16, 2, 0, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_PARAMETERS},  // log grid from 0
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, , 0", VO_ERR_ILLEGAL_PARAMETERS},
      {nullptr, nullptr, "#VIZA, 2, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_UNKNOWN_TASK_MODE},
      // A trial count whose rows would not fit the machine's memory: refused before allocating.
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 1000000000000, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ALLOC},
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 18446744073709551614, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ALLOC},
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 8, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_DATA, Blocks::kOneShorter},
      {nullptr, nullptr, "#VIZA, 1, 0, 1z0, , 8, 2, 1e-08, 2.5e-05, 1, 0", VO_ERR_ILLEGAL_DATA_TYPE, Blocks::kFids},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Load(d);
    if (c.blocks != Blocks::kFids) ProcessFids(d);
    if (c.blocks == Blocks::kOneShorter) Set(0)->LastChild()->ResizePoints(0, 128);
    if (c.key) {
      if (c.value) Set(0)->parameters.SetKey(c.key, c.value);
      else Set(0)->parameters.DeleteKey(c.key);
    }
    const cVoData before(*Root());
    context->flags |= CTX_NO_SNAPSHOT;
    EXPECT_EQ(RunScript(c.line), c.status);
    context->flags &= ~CTX_NO_SNAPSHOT;
    ExpectSameNode(&before, Root(), "root");
  }
}

// The refusal of gradients that give no diffusion axis says why; a set of one gradient step has
// none either.
TEST_F(VizaRoad, GradientsWithoutADiffusionAxisAreRefusedWithTheReason) {
  const struct {
    u64 blocks;
    const char* gradients;  // GRADLIST, null: the ramp from BINI to BEND
    const char* why;
  } cases[] = {
      {1, nullptr, "one gradient step has no decay to measure"},
      {4, "7 7 7 7", "every gradient step gives the same b value"},
      {4, "1 1e160 2 3", "a gradient gives a b value beyond the reals"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    DiffusionSet d;
    d.points = 256;
    d.blocks = c.blocks;
    Load(d);
    ProcessFids(d);
    if (c.gradients) Set(0)->parameters.SetKey("GRADLIST", c.gradients);
    const cVoData before(*Root());
    EXPECT_EQ(RunScript("#VIZA, 1, 0, 1z0, , 16, 2, 1e-08, 2.5e-05, 1, 0"), VO_ERR_ILLEGAL_PARAMETERS);
    ExpectSameNode(&before, Root(), "root");
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_NE(recorder.reports.back().text.find(std::string(" The gradients give no diffusion axis: ") + c.why + "\n"),
              std::string::npos)
        << recorder.reports.back().text;
  }
}

// A spectrum without a signal column gives rows of zeros and a reference spectrum of zeros, as
// the transform of no column is; the report then says why, and flags its words for the user.
// A spectrum with lines gives neither the words nor the flag.
TEST_F(VizaRoad, NoSignalColumnGivesRowsOfZerosAndSaysWhy) {
  const std::string why =
      "\n No column of the first spectrum stands out of the noise: the transform holds no component\n";
  for (const bool withLines : {false, true}) {
    SCOPED_TRACE(withLines ? "lines" : "noise alone");
    DiffusionSet d;
    d.points = 512;
    d.blocks = 4;
    if (!withLines) d.lines.clear();
    Load(d);
    ProcessFids(d);
    recorder.Clear();
    ASSERT_EQ(RunScript("#VIZA, 1, 0, 1z0, , 8, 2, 1e-08, 2.5e-05, 1, 0"), 0u);
    ASSERT_EQ(recorder.reports.size(), 1u);
    const Report& report = recorder.reports[0];
    EXPECT_EQ(report.text.rfind("#VIZA: completed\n", 0), 0u) << report.text;
    EXPECT_EQ(report.text.find(why) != std::string::npos, !withLines) << report.text;
    EXPECT_EQ((report.flags & EVP_NOTICE) != 0, !withLines);
    ASSERT_EQ(Set(0)->ChildCount(), 8u);
    u64 nonZero = 0;
    for (const cVoData* row = Set(0)->FirstChild(); row; row = row->NextSibling())
      for (u64 c = 0; c < row->points; ++c) nonZero += row->RowPointer(1)[c] != 0.0;
    EXPECT_EQ(nonZero > 0, withLines);
    const cVoData* reference = Set(0)->FirstChild()->older;
    ASSERT_NE(reference, nullptr);
    u64 kept = 0;
    for (u64 c = 0; c < reference->points; ++c) kept += reference->RowPointer(1)[c] != 0.0;
    EXPECT_EQ(kept > 0, withLines);
  }
}

// A notice is the word of the step's own run: a task line that claims one in its flags field
// carries none to the report.
TEST_F(VizaRoad, ATaskLineCannotClaimANotice) {
  DiffusionSet d;
  d.points = 512;
  d.blocks = 4;
  Load(d);
  ProcessFids(d);
  recorder.Clear();
  ASSERT_EQ(RunScript("#VIZA, 1, 1073741824, 1z0, , 8, 2, 1e-08, 2.5e-05, 1, 0"), 0u);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].flags & EVP_NOTICE, 0u);
}

TEST_F(VizaRoad, DminAboveDmaxAreExchanged) {
  DiffusionSet d;
  d.points = 512;
  d.blocks = 4;
  Load(d);
  ProcessFids(d);
  EXPECT_EQ(RunScript("#VIZA, 1, 0, 1z0, , 8, 1, 5e-5, 1e-6, 1, 0"), 0u);
  EXPECT_EQ(Set(0)->parameters.GetReal("BINI"), 1e-6);
  EXPECT_EQ(Set(0)->parameters.GetReal("BEND"), 5e-5);
  char value[1024];
  Set(0)->parameters.FindKey("BGRD", value, nullptr);
  EXPECT_STREQ(value, "Lin");
  EXPECT_EQ(Set(0)->ChildCount(), 8u);
}

}  // namespace
