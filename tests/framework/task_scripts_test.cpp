#include "framework/engine/task_scripts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "runtime/strings.h"
#include "framework/data/snapshots.h"
#include "framework/engine/step_dispatch.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

using namespace engine_test;

// ---- Parameter accessors -------------------------------------------------------------------

struct QwordCase {
  const char* parameters;
  u64 index;
  u64 expected;
};

TEST(EvpParameters, QwordTable) {
  const QwordCase cases[] = {
      {"-1", 0, VO_ALL},
      {"", 0, VO_ALL},
      {"5", 1, VO_ALL},  // missing item
      {"2.5", 0, 3},
      {"2.4", 0, 2},
      {" 7 ", 0, 7},
      {"abc", 0, 0},
      {"-0.2", 0, VO_ALL},
      {"1e30", 0, 0xFFFFFFFFFFFFFFFEull},
      {"0,-1", 1, VO_ALL},
      {"1, 2, 3", 2, 3},
      {"1,,3", 1, VO_ALL},
  };
  for (const QwordCase& c : cases) {
    Evp e;
    InitEvp(&e);
    e.parameters = NewCopyStringA(c.parameters, 0, VO_ALL);
    EXPECT_EQ(GetEvpParameterAsQword(&e, c.index), c.expected) << c.parameters << " #" << c.index;
    ReleaseEvp(&e);
  }
}

TEST(EvpParameters, QlongRealAndString) {
  Evp e;
  InitEvp(&e);
  e.parameters = NewCopyStringA("-5, 1e-08,, x", 0, VO_ALL);
  EXPECT_EQ(GetEvpParameterAsQlong(&e, 0), -5);
  EXPECT_EQ(GetEvpParameterAsQlong(&e, 2), INT64_MIN);
  EXPECT_EQ(GetEvpParameterAsQlong(&e, 9), INT64_MIN);
  EXPECT_DOUBLE_EQ(GetEvpParameterAsReal(&e, 1), 1e-8);
  EXPECT_TRUE(rIsNAN(GetEvpParameterAsReal(&e, 2)));
  EXPECT_TRUE(rIsNAN(GetEvpParameterAsReal(&e, 4)));
  char* item = NewGetEvpParameterAsString(&e, 3);
  EXPECT_STREQ(item, " x");
  Kill(item);
  EXPECT_EQ(NewGetEvpParameterAsString(&e, 4), nullptr);
  ReleaseEvp(&e);
  EXPECT_EQ(e.parameters, nullptr);
}

struct WindowCase {
  const char* parameters;
  u64 n;
  u64 first, last, length;
};

TEST(EvpParameters, PointWindowTable) {
  const WindowCase cases[] = {
      {"900, 100", 512, 100, 511, 412},
      {"0, -1", 512, 0, 511, 512},
      {"", 10, 0, 9, 10},
      {"-1, -1", 10, 0, 9, 10},
      {"3, 3", 10, 3, 3, 1},
      {"20, 30", 10, 9, 9, 1},
      {"0, 5", 0, 0, 0, 0},
  };
  for (const WindowCase& c : cases) {
    Evp e;
    InitEvp(&e);
    e.parameters = NewCopyStringA(c.parameters, 0, VO_ALL);
    u64 first = 77, last = 77;
    EXPECT_EQ(GetEvpIpointEpoint(&e, &first, &last, c.n), c.length) << c.parameters;
    EXPECT_EQ(first, c.first) << c.parameters;
    EXPECT_EQ(last, c.last) << c.parameters;
    ReleaseEvp(&e);
  }
}

TEST(EvpParameters, InitAndFlags) {
  Evp e;
  InitEvp(&e);
  EXPECT_EQ(e.id, VO_ALL);
  EXPECT_EQ(e.zone, VO_ALL);
  EXPECT_EQ(e.block, VO_ALL);
  EXPECT_EQ(e.level, 0u);
  EXPECT_EQ(e.scale, 1.0);
  EXPECT_EQ(SetEvpFlags(&e, 0x9), 0x9u);
  EXPECT_EQ(SetEvpFlags(&e, EVP_CHANGED), 0x80000009u);
  EXPECT_EQ(TestEvpFlags(&e, 0x8), 0x8u);
  EXPECT_EQ(ClearEvpFlags(&e, 0x1), 0x80000008u);
  EXPECT_EQ(TestEvpFlags(&e, 0x1), 0u);
}

// ---- Script grammar ------------------------------------------------------------------------

// A root with one empty set: level 9 exists nowhere, so a task walks to the leaves, runs
// nothing and completes, and its report shows how the line was read.
class ScriptGrammar : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    context->dataRoot = new cVoData(0);
    context->dataRoot->AddChild(new cVoData(0));
  }
};

struct GrammarCase {
  const char* script;
  ErrorCode status;
  u64 reports;
  // The first report's record.
  u64 id, mode;
  u32 flags;
  u64 level, zone, block;
  const char* label;
  const char* parameters;
};

constexpr u64 kAll = VO_ALL;

TEST_F(ScriptGrammar, LinesAreReadAsTheTableSays) {
  const GrammarCase cases[] = {
      // Names: upper-cased, trimmed, matched as prefixes in table order.
      {"#NORMALIZE, 1, 5, 9z1b3, my  label , a,  b ,c", 0, 1, 23, 1, 5, 9, 1, 3, "MY LABEL", "A, B ,C"},
      {"#normalize, 2, 0, 9", 0, 1, 23, 2, 0, 9, kAll, kAll, "<null>", "<null>"},
      {"#  Fourier ,3,0,9", 0, 1, 26, 3, 0, 9, kAll, kAll, "<null>", "<null>"},
      {"#VIZAFOO, 1, 0, 9", 0, 1, 29, 1, 0, 9, kAll, kAll, "<null>", "<null>"},
      {"#FITTING, 1, 0, 9", 0, 1, 6, 1, 0, 9, kAll, kAll, "<null>", "<null>"},
      // Unknown names.
      {"#FOO, 1, 0, 9", VO_ERR_UNKNOWN_TASK, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"#, 1, 0, 9", VO_ERR_UNKNOWN_TASK, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"#NORMALIZE, 1, 0, 9\r\n#XYZ, 1, 0, 9", VO_ERR_UNKNOWN_TASK, 1, 23, 1, 0, 9, kAll, kAll, "<null>", "<null>"},
      // Scripts without "#".
      {"NORMALIZE, 1, 0, 9", VO_ERR_TASK_SCRIPT, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"", VO_ERR_TASK_SCRIPT, 0, 0, 0, 0, 0, 0, 0, "", ""},
      // Skipped and empty lines.
      {"#", 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"#   \r\n", 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"#NORMALIZE, 0, 0, 9", 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"#NORMALIZE", 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"#NORMALIZE, abc, 0, 9", 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"#// only a comment, 1, 0, 9", 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      // Comments end at the next "#"; text before the first "#" is ignored.
      {"#NORMALIZE, 1, 0, 9 // note, 5\r\n#FOURIER, 1, 0, 9", 0, 2, 23, 1, 0, 9, kAll, kAll, "<null>", "<null>"},
      {"ignored NORMALIZE, 2 #NORMALIZE, 1, 0, 9", 0, 1, 23, 1, 0, 9, kAll, kAll, "<null>", "<null>"},
      // Numbers: sign and blanks, digits up to the first other character.
      {"#NORMALIZE,  +3, 4x, 9", 0, 1, 23, 3, 4, 9, kAll, kAll, "<null>", "<null>"},
      // Targets.
      {"#NORMALIZE, 1, 0, 9b4", 0, 1, 23, 1, 0, 9, kAll, 4, "<null>", "<null>"},
      {"#NORMALIZE, 1, 0, 9z2", 0, 1, 23, 1, 0, 9, 2, kAll, "<null>", "<null>"},
      {"#NORMALIZE, 1, 0, 9 z 0 b 1", 0, 1, 23, 1, 0, 9, 0, 1, "<null>", "<null>"},
      // Empty label and parameters are empty texts; the parameters keep their commas.
      {"#NORMALIZE, 1, 0, 9, , ", 0, 1, 23, 1, 0, 9, kAll, kAll, "", ""},
      {"#NORMALIZE, 1, 0, 9, , 0,-1, 4\r\n", 0, 1, 23, 1, 0, 9, kAll, kAll, "", "0,-1, 4"},
  };
  for (const GrammarCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunScript(c.script), c.status);
    ASSERT_EQ(recorder.reports.size(), c.reports);
    if (c.reports == 0) continue;
    const Report& r = recorder.reports[0];
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.zone, c.zone);
    EXPECT_EQ(r.block, c.block);
    EXPECT_EQ(r.label, c.label);
    EXPECT_EQ(r.parameters, c.parameters);
  }
}

TEST_F(ScriptGrammar, StoredScriptRunsWhenNoTextIsGiven) {
  Root()->storedScript = NewCopyStringA("#FOURIER, 1, 0, 9", 0, VO_ALL);
  EXPECT_EQ(RunScript(nullptr), 0u);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].id, 26u);

  recorder.Clear();
  LibCommand(LC_RUN_STORED_SCRIPT, context);
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST_F(ScriptGrammar, ReportTexts) {
  EXPECT_EQ(RunScript("#NORMALIZE, 1, 0, 9"), 0u);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].text, "#NORMALIZE: completed\n\n");

  EXPECT_EQ(RunScript("#EXPORT, 1, 0, 0"), VO_ERR_NOT_IMPLEMENTED);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].text, "#EXPORT\n Error: Not yet implemented\n Stop evaluation\n\n");

  EXPECT_EQ(RunScript("#REPORT, 1, 0, 0\r\n#NORMALIZE, 1, 0, 9"), VO_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(recorder.reports.size(), 1u) << "a failing line stops the script";
}

// A parameter that begins with a number and goes on with other text would run as the number
// alone ("1e308*10" as 1e308): the task is refused and its report names the item. Items that
// are numbers, missing, or no number at all are read as before.
TEST_F(ScriptGrammar, ANumberFollowedByOtherTextIsRefused) {
  const struct {
    const char* parameters;
    const char* item;  // "": the line runs
  } cases[] = {
      {"1e308*10", "1E308*10"}, {"0,-1, 4x", "4X"},   {"5 6", "5 6"},       {"1.5.2", "1.5.2"},
      {"2, 3e", "3E"},          {" 7 , -1", ""},      {"1e-08, , 0", ""},   {"abc, x5", ""},
      {"nan, inf", ""},         {"", ""},
  };
  for (const auto& c : cases) {
    const std::string script = std::string("#NORMALIZE, 1, 0, 9, , ") + c.parameters;
    SCOPED_TRACE(script);
    const bool refused = c.item[0] != 0;
    EXPECT_EQ(RunScript(script.c_str()), refused ? VO_ERR_ILLEGAL_PARAMETERS : 0u);
    ASSERT_EQ(recorder.reports.size(), 1u);
    if (refused) {
      EXPECT_EQ(recorder.reports[0].text, std::string("#NORMALIZE\n Error: Illegal parameters\n Stop evaluation\n Parameter \"") +
                                              c.item + "\": a number followed by other text\n\n");
    }
  }
  // A record handed in by the caller is checked the same way.
  Evp e;
  InitEvp(&e);
  e.id = EVP_NORMALIZE;
  e.mode = 1;
  e.level = 9;
  e.parameters = NewCopyStringA("2.5kg", 0, VO_ALL);
  context->argument = reinterpret_cast<u64>(&e);
  LibCommand(LC_RUN_TASK, context);
  EXPECT_EQ(context->status, VO_ERR_ILLEGAL_PARAMETERS);
  ReleaseEvp(&e);
}

TEST_F(ScriptGrammar, QuietContextSendsNoReports) {
  context->flags |= CTX_QUIET;
  EXPECT_EQ(RunScript("#NORMALIZE, 1, 0, 9"), 0u);
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ScriptGrammar, RunTaskTakesTheCallersRecord) {
  Evp e;
  InitEvp(&e);
  e.id = 9;  // no task name carries it
  e.mode = 1;
  recorder.Clear();
  context->argument = reinterpret_cast<u64>(&e);
  LibCommand(LC_RUN_TASK, context);
  EXPECT_EQ(context->status, VO_ERR_UNKNOWN_TASK_MODE);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].text, "#9\n Error: Unknown evaluation procedure mode\n Stop evaluation\n\n");
  ReleaseEvp(&e);
}

TEST(ScriptCommands, NoDataRootIsMissingInput) {
  AppContext* context = LibCommand(LC_CREATE, nullptr);
  context->argument = reinterpret_cast<u64>("#FOURIER, 1, 0, 0");
  LibCommand(LC_RUN_SCRIPT, context);
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
  LibCommand(LC_RUN_TASK, context);
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
  LibCommand(LC_FREE, context);
}

// ---- Targets -------------------------------------------------------------------------------

// Two sets of three blocks; block (s, b) holds the value 10 s + b + 1 at every point, so the
// window mean written back by QUANTIFY (flag 0x20) shows which blocks a task reached.
class Targets : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BuildTree();
  }
  void BuildTree() {
    CloseData(context);
    auto* root = new cVoData(0);
    for (u64 s = 0; s < 2; ++s) {
      auto* set = new cVoData(0);
      set->parameters.AppendKey("BINI", "1", nullptr);
      set->parameters.AppendKey("BEND", "3", nullptr);
      for (u64 b = 0; b < 3; ++b) {
        const f64 v = static_cast<f64>(10 * s + b + 1);
        set->AddChild(NewBlock(
            4, DATA_SPECTRUM, [](u64 i) { return f64(i); }, [=](u64 i) { return v + f64(i); },
            [](u64) { return 0.0; }));
      }
      root->AddChild(set);
    }
    context->dataRoot = root;
  }
  // True when the block's real row has been filled with its mean.
  bool Filled(u64 s, u64 b) const {
    const f64* re = Set(s)->ChildAt(b)->RowPointer(1);
    return re[0] == re[3];
  }
  u64 SnapshotDepthOf() const { return SnapshotDepth(Root()); }
  std::vector<int> Reached() const {
    std::vector<int> reached;
    for (u64 s = 0; s < 2; ++s)
      for (u64 b = 0; b < 3; ++b)
        if (Filled(s, b)) reached.push_back(static_cast<int>(10 * s + b));
    return reached;
  }
};

TEST_F(Targets, LevelsZonesAndBlocks) {
  struct Case {
    const char* script;
    std::vector<int> reached;
  };
  const Case cases[] = {
      {"#QUANTIFY, 1, 32, 0", {0, 1, 2, 10, 11, 12}},
      {"#QUANTIFY, 1, 32, 0z1", {10, 11, 12}},
      {"#QUANTIFY, 1, 32, 0b2", {2, 12}},
      {"#QUANTIFY, 1, 32, 0z0b1", {1}},
      {"#QUANTIFY, 1, 32, 0z5", {}},
      {"#QUANTIFY, 1, 32, 0z0b7", {}},
      {"#QUANTIFY, 1, 33, 1z1", {10, 11, 12}},  // each child of the set
      {"#QUANTIFY, 1, 32, 7", {}},               // a level no node has
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    context->flags |= CTX_NO_SNAPSHOT;
    BuildTree();
    EXPECT_EQ(RunScript(c.script), 0u);
    EXPECT_EQ(Reached(), c.reached);
  }
}

TEST_F(Targets, StepDoneFollowsEachChangedNode) {
  EXPECT_EQ(RunScript("#QUANTIFY, 1, 32, 0z1"), 0u);
  EXPECT_EQ(recorder.stepsDone, 3u);
  EXPECT_EQ(recorder.reports.size(), 1u);
}

// ---- Snapshots -----------------------------------------------------------------------------

TEST_F(Targets, FailingScriptLeavesTheTreeAsItWas) {
  const cVoData before(*Root());
  // The first line changes set 0, the second fails (one block only in a set is fine, but
  // a mode the step does not offer is not).
  EXPECT_EQ(RunScript("#QUANTIFY, 1, 32, 0z0\r\n#QUANTIFY, 9, 0, 0z1"), VO_ERR_ILLEGAL_MODE);
  ExpectSameNode(&before, Root(), "root");
  EXPECT_EQ(SnapshotDepthOf(), 0u);
}

TEST_F(Targets, SucceedingScriptPushesOneSnapshotAndUndoDropsIt) {
  const cVoData before(*Root());
  EXPECT_EQ(RunScript("#QUANTIFY, 1, 32, 0z0"), 0u);
  EXPECT_EQ(SnapshotDepthOf(), 1u);
  EXPECT_TRUE(Filled(0, 0));
  LibCommand(LC_UNDO, context);
  EXPECT_EQ(context->result, 1u);
  ExpectSameNode(&before, Root(), "root");
}

TEST_F(Targets, WithoutSnapshotTheLinesBeforeAFailureStay) {
  context->flags |= CTX_NO_SNAPSHOT;
  EXPECT_EQ(RunScript("#QUANTIFY, 1, 32, 0z0\r\n#QUANTIFY, 9, 0, 0z1"), VO_ERR_ILLEGAL_MODE);
  EXPECT_TRUE(Filled(0, 0));
  EXPECT_EQ(SnapshotDepthOf(), 0u);
}

// The normalisation is the first step of the program's script: it writes the run's blocks
// while their matrices are still borrowed from the snapshot behind the tree, and must leave
// the snapshot's values as they were, whether the run succeeds or fails after it.
TEST_F(Targets, NormalisingBorrowedBlocksLeavesTheSnapshotAsItWas) {
  const cVoData before(*Root());
  EXPECT_EQ(RunScript("#NORMALIZE, 1, 9, 1z0, , 1.0\r\n#QUANTIFY, 9, 0, 0z1"), VO_ERR_ILLEGAL_MODE);
  ExpectSameNode(&before, Root(), "after a failed run");
  EXPECT_EQ(SnapshotDepthOf(), 0u);

  ASSERT_EQ(RunScript("#NORMALIZE, 1, 9, 1z0, , 1.0"), 0u);
  ASSERT_EQ(SnapshotDepthOf(), 1u);
  ExpectSameNode(&before, Root()->older, "snapshot");
  const cVoData* block = Set(0)->FirstChild();
  const cVoData* lender = Root()->older->FirstChild()->FirstChild();
  EXPECT_FALSE(block->matrixBorrowed);
  EXPECT_NE(block->matrix, lender->matrix);
  // The strongest block of set 0 (3 + i) peaks at 6: the real and imaginary rows are scaled by
  // 1/6, as in place; row 0 stays.
  const f64 scale = 1.0 / 6.0;
  for (u64 i = 0; i < 4; ++i) {
    EXPECT_EQ(block->RowPointer(0)[i], lender->RowPointer(0)[i]);
    EXPECT_EQ(block->RowPointer(1)[i], lender->RowPointer(1)[i] * scale);
    EXPECT_EQ(block->RowPointer(2)[i], lender->RowPointer(2)[i] * scale);
  }
  // Set 1 was not a target: it still borrows until the run ends, and owns its blocks now.
  EXPECT_FALSE(Set(1)->FirstChild()->matrixBorrowed);
  EXPECT_NE(Set(1)->FirstChild()->matrix, Root()->older->ChildAt(1)->FirstChild()->matrix);
  LibCommand(LC_UNDO, context);
  ExpectSameNode(&before, Root(), "after undo");
}

}  // namespace

namespace {

// ---- Fit progress ----------------------------------------------------------------------------

TEST_F(ScriptGrammar, FitProgressTurnsMinimiserEventsIntoApplicationEvents) {
  cVoData* set = Root()->FirstChild();
  f64 logAmplitudes[2] = {0.0, std::log(2.0)};
  f64 x[2] = {1.0, 2.0};
  FitData data;
  FitDataInit(&data);
  vo::FitWord(data, 5) = vo::AddressWord(logAmplitudes);
  vo::FitWord(data, 6) = vo::AddressWord(x);
  data.scale = 3.0;
  FitEngine record{};
  record.count = 3;
  record.cap = 100;
  record.evaluations = 7;
  record.current = 0.5;
  record.userData = &data;
  record.observerData = context;

  recorder.Clear();
  context->argument = reinterpret_cast<u64>(set);
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_FIRST), 0u);
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_NEW_BEST), 0u);
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_NEW_BEST), 0u);
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_END), 0u);
  EXPECT_EQ(recorder.events, (std::vector<u32>{EV_FIT_START, EV_STEP_DONE, EV_FIT_PROGRESS, EV_FIT_PROGRESS,
                                               EV_FIT_END}));
  // The interim curve: exp of the log-amplitudes times the scale, against the abscissa.
  ASSERT_NE(set->older, nullptr);
  ASSERT_EQ(set->older->points, 2u);
  EXPECT_EQ(set->older->RowPointer(0)[1], 2.0);
  EXPECT_NEAR(set->older->RowPointer(1)[0], 3.0, 1e-15);
  EXPECT_NEAR(set->older->RowPointer(1)[1], 6.0, 1e-14);

  // A quiet context hears nothing.
  recorder.Clear();
  context->flags |= CTX_QUIET;
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_FIRST), 0u);
  EXPECT_TRUE(recorder.events.empty());
}

// A fit on a block is no fit on a set: the block's index among its siblings must not pick the
// data set of that index, whose component list the interim curve would overwrite. Progress is
// still reported.
TEST_F(ScriptGrammar, FitProgressOnABlockLeavesTheSetsAlone) {
  cVoData* block = new cVoData(0);
  Root()->FirstChild()->AddChild(new cVoData(0));
  Root()->FirstChild()->AddChild(block);  // block 1 of set 0
  Root()->AddChild(new cVoData(0));      // set 1
  ASSERT_EQ(block->IndexAmongSiblings(), 1u);
  f64 logAmplitudes[2] = {0.0, 0.0};
  f64 x[2] = {1.0, 2.0};
  FitData data;
  FitDataInit(&data);
  vo::FitWord(data, 5) = vo::AddressWord(logAmplitudes);
  vo::FitWord(data, 6) = vo::AddressWord(x);
  FitEngine record{};
  record.count = 3;
  record.userData = &data;
  record.observerData = context;
  recorder.Clear();
  context->argument = reinterpret_cast<u64>(block);
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_FIRST), 0u);
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_NEW_BEST), 0u);
  EXPECT_EQ(FitProgressCallback(&record, FIT_EVENT_END), 0u);
  EXPECT_EQ(Root()->ChildAt(1)->older, nullptr) << "set 1 keeps its list";
  EXPECT_EQ(Root()->FirstChild()->older, nullptr);
  EXPECT_EQ(recorder.events, (std::vector<u32>{EV_FIT_START, EV_FIT_PROGRESS, EV_FIT_END}));
  EXPECT_EQ(context->fitObservedSet, VO_ALL);
}

// Each context follows its own fit: what one context's observer keeps (the observed set and the
// count of its reports) neither leaks into another context nor outlives the run's end.
TEST_F(ScriptGrammar, EachContextFollowsItsOwnFit) {
  cVoData* second = new cVoData(0);
  Root()->AddChild(second);
  AppContext* other = LibCommand(LC_CREATE, nullptr);
  ASSERT_NE(other, nullptr);
  other->callback = [](u32, AppContext*) -> u64 { return 0; };
  FitEngine mine{}, theirs{};
  mine.observerData = context;
  theirs.observerData = other;

  EXPECT_EQ(context->fitObservedSet, VO_ALL);
  context->argument = reinterpret_cast<u64>(second);
  FitProgressCallback(&mine, FIT_EVENT_FIRST);
  EXPECT_EQ(context->fitObservedSet, 1u);
  EXPECT_EQ(other->fitObservedSet, VO_ALL) << "another context starts with no fit of its own";

  other->argument = reinterpret_cast<u64>(Root()->FirstChild());
  FitProgressCallback(&theirs, FIT_EVENT_FIRST);
  EXPECT_EQ(other->fitObservedSet, 0u);
  EXPECT_EQ(context->fitObservedSet, 1u);

  FitProgressCallback(&theirs, FIT_EVENT_END);
  EXPECT_EQ(other->fitObservedSet, VO_ALL);
  EXPECT_EQ(context->fitObservedSet, 1u) << "one context's end leaves the other's fit running";
  FitProgressCallback(&mine, FIT_EVENT_END);
  EXPECT_EQ(context->fitObservedSet, VO_ALL);
  LibCommand(LC_FREE, other);
}

}  // namespace
