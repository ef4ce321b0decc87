// The processing steps one by one, on small sets whose results are known exactly.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "framework/data/snapshots.h"
#include "framework/engine/step_dispatch.h"
#include "framework/engine/steps.h"
#include "realarray/grids.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"
#include "spectra/apodization.h"
#include "spectra/fid_correction.h"
#include "spectra/phasing.h"
#include "spectra/sarr.h"
#include "tests/spectra/noise.h"

namespace {

using namespace engine_test;

class Steps : public EngineTest {
 protected:
  // A root holding one set with the given parameters; the blocks are added by the test.
  cVoData* NewSet(const std::vector<std::pair<const char*, const char*>>& parameters) {
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    auto* set = new cVoData(0);
    for (const auto& [key, value] : parameters) set->parameters.AppendKey(key, value, nullptr);
    context->dataRoot->AddChild(set);
    return set;
  }
  static cVoData* Values(std::vector<f64> re, std::vector<f64> im, u32 kind = DATA_SPECTRUM) {
    const u64 n = re.size();
    return NewBlock(
        n, kind, [](u64 i) { return f64(i); }, [=](u64 i) { return re[i]; }, [=](u64 i) { return im[i]; });
  }
  std::vector<f64> Row(u64 block, u64 row) const {
    const cVoData* b = Set(0)->ChildAt(block);
    return std::vector<f64>(b->RowPointer(row), b->RowPointer(row) + b->points);
  }
  std::string LastMessage() const {
    auto boxes = ui->Of(vo::os::UiRequest::kMessageBox);
    return boxes.empty() ? "" : boxes.back().text;
  }
};

// ---- Dispatch ------------------------------------------------------------------------------

TEST_F(Steps, UnknownAndAbsentStepIds) {
  cVoData* set = NewSet({});
  set->AddChild(Values({1, 2}, {0, 0}));
  for (u64 id : {9ull, 19ull, 30ull, 99ull, 102ull}) {
    Evp e;
    InitEvp(&e);
    e.id = id;
    e.mode = 1;
    EXPECT_EQ(vo::RunEvpOnNode(set, &e, context), VO_ERR_UNKNOWN_TASK_MODE) << id;
  }
  Evp e;
  InitEvp(&e);
  e.id = EVP_QUANTIFY;
  e.mode = 1;
  e.flags = EVP_EACH_CHILD;
  EXPECT_EQ(vo::RunEvpOnNode(set->FirstChild(), &e, context), 0u) << "each child of a node without children";
}

TEST_F(Steps, ReferenceChildChoice) {
  struct Case {
    u32 flags;
    std::vector<f64> expected0, expected1;  // real rows after NORMALIZE to 1.0
  };
  const Case cases[] = {
      {9, {0.5, -1.0}, {0.25, 0.25}},    // strongest: block 0 (power 4 against 1)
      {3, {0.5, -1.0}, {0.25, 0.25}},    // first
      {5, {2.0, -4.0}, {1.0, 1.0}},      // last
      {11, {0.5, -1.0}, {0.25, 0.25}},   // first and strongest: the first listed bit wins
      {1, {0.5, -1.0}, {1.0, 1.0}},      // no reference: each block its own factor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    cVoData* set = NewSet({});
    set->AddChild(Values({1, -2}, {0, 0}));
    set->AddChild(Values({0.5, 0.5}, {0, 0}));
    const std::string line = "#NORMALIZE, 1, " + std::to_string(c.flags) + ", 1z0, , 1.0";
    ASSERT_EQ(RunScript(line.c_str()), 0u);
    EXPECT_EQ(Row(0, 1), c.expected0);
    EXPECT_EQ(Row(1, 1), c.expected1);
  }
}

// ---- NORMALIZE -----------------------------------------------------------------------------

TEST_F(Steps, NormalizeScalesEveryBlockByTheReferenceFactor) {
  cVoData* set = NewSet({});
  set->AddChild(Values({-4, 3, 0, 1}, {2, 2, 2, 2}));
  set->AddChild(Values({1, 1, 1, 1}, {0, 0, 0, 0}));
  ASSERT_EQ(RunScript("#NORMALIZE, 1, 9, 1z0, , 1.0"), 0u);
  EXPECT_EQ(Row(0, 1), (std::vector<f64>{-1, 0.75, 0, 0.25}));
  EXPECT_EQ(Row(0, 2), (std::vector<f64>{0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(Row(1, 1), (std::vector<f64>{0.25, 0.25, 0.25, 0.25}));
  EXPECT_EQ(Row(0, 0), (std::vector<f64>{0, 1, 2, 3})) << "row 0 stays";
  for (u64 b = 0; b < 2; ++b)
    for (u64 r = 1; r <= 2; ++r) EXPECT_EQ(Set(0)->ChildAt(b)->GetResult(r, SLOT_AMPLITUDE_SCALE), 4.0);
  EXPECT_EQ(recorder.reports[0].text, "#NORMALIZE: completed\n\n");
}

TEST_F(Steps, NormalizeFailures) {
  struct Case {
    const char* line;
    std::vector<f64> re;
    ErrorCode status;
  };
  const Case cases[] = {
      {"#NORMALIZE, 1, 9, 1z0, , 1.0", {0, 0}, VO_ERR_DIVISION_BY_ZERO},
      {"#NORMALIZE, 1, 9, 1z0", {1, 2}, VO_ERR_WRONG_INPUT_FORMAT},
      {"#NORMALIZE, 1, 9, 1z0, , x", {1, 2}, VO_ERR_WRONG_INPUT_FORMAT},
      {"#NORMALIZE, 2, 9, 1z0, , 1.0", {1, 2}, VO_ERR_UNKNOWN_TASK_MODE},
  };
  for (const Case& c : cases) {
    cVoData* set = NewSet({});
    set->AddChild(Values(c.re, {0, 0}));
    EXPECT_EQ(RunScript(c.line), c.status) << c.line;
  }
}

// A factor or a product beyond the largest real would turn finite values into infinities and
// NaNs: the step is refused and the blocks keep their values. The real row's extreme alone
// sets the factor, so an imaginary row larger than it overflows first.
TEST_F(Steps, NormalizeRefusesAFactorOrAProductThatIsNotFinite) {
  const struct {
    const char* what;
    const char* line;
    f64 realExtreme, imaginaryExtreme;
    u64 blocks, points;
    ErrorCode status;
    const char* why;  // the report's line under the status
  } cases[] = {
      {"an imaginary row above the real one's extreme", "#NORMALIZE, 1, 9, 1z0, , 1.7e308", 1.0, 2.0, 1, 256,
       VO_ERR_OVERFLOW, " A value times the factor 1.7e+308 is beyond the largest real\n"},
      {"a largest value of 1e-310", "#NORMALIZE, 1, 9, 1z0, , 1.0", 1e-310, 1e-310, 16, 1024, VO_ERR_OVERFLOW,
       " Factor 1 / 1e-310 is beyond the largest real\n"},
      {"an imaginary row below the real one's extreme", "#NORMALIZE, 1, 9, 1z0, , 1.7e308", 1.0, 0.5, 1, 256, 0, ""},
      {"a largest value of 1e-300", "#NORMALIZE, 1, 9, 1z0, , 1.0", 1e-300, 1e-300, 16, 1024, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cVoData* set = NewSet({});
    for (u64 b = 0; b < c.blocks; ++b) {
      const f64 re = c.realExtreme, im = c.imaginaryExtreme;
      set->AddChild(NewBlock(
          c.points, DATA_FID, [](u64 i) { return f64(i); }, [=](u64 i) { return re * std::cos(0.1 * f64(i)); },
          [=](u64 i) { return im * std::sin(0.1 * f64(i) + 1.0); }));
    }
    std::vector<std::vector<f64>> before;  // rows 1 and 2 of each block
    for (u64 b = 0; b < c.blocks; ++b)
      for (u64 r = 1; r <= 2; ++r) before.push_back(Row(b, r));
    EXPECT_EQ(RunScript(c.line), c.status);
    u64 notFinite = 0;
    for (u64 b = 0; b < c.blocks; ++b)
      for (u64 r = 1; r <= 2; ++r)
        for (f64 v : Row(b, r)) notFinite += std::isfinite(v) ? 0 : 1;
    EXPECT_EQ(notFinite, 0u) << "of " << 2 * c.blocks * c.points << " values";
    if (c.status == 0) continue;
    u64 changedRows = 0;
    for (u64 b = 0; b < c.blocks; ++b)
      for (u64 r = 1; r <= 2; ++r) changedRows += Row(b, r) != before[2 * b + r - 1] ? 1 : 0;
    EXPECT_EQ(changedRows, 0u) << "the blocks are left as they were";
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].text, std::string("#NORMALIZE\n Error: Overflow\n Stop evaluation\n") + c.why + "\n");
  }
}

// ---- GROUPDELAY ----------------------------------------------------------------------------

class GroupDelay : public Steps {
 protected:
  cVoData* Load(const char* gdly, u64 n = 512) {
    cVoData* set = NewSet({{"GDLY", gdly}, {"SW", "5000"}});
    for (u64 b = 0; b < 2; ++b) {
      std::vector<f64> re(n), im(n);
      for (u64 i = 0; i < n; ++i) {
        re[i] = std::cos(0.1 * f64(i)) * std::exp(-0.01 * f64(i)) * f64(b + 1);
        im[i] = std::sin(0.1 * f64(i)) * std::exp(-0.01 * f64(i)) * f64(b + 1);
      }
      set->AddChild(Values(re, im, DATA_FID));
    }
    return set;
  }
};

TEST_F(GroupDelay, RemovesTheDelayOnceAndKeepsTheFraction) {
  Load("67.7");
  // The expected result of the first block, from the correction routine itself.
  const cVoData* b0 = Set(0)->FirstChild();
  f64* in = nullptr;
  u64 n = 0;
  ASSERT_EQ(b0->RowsToSArr(&in, &n, 1, 1.0), 0u);
  std::vector<f64> expected(2 * n);
  ASSERT_EQ(SArrCorrectBrukerFid(n, in, expected.data(), 68), 0u);
  Kill(in);
  expected[0] *= 0.85;
  expected[n] *= 0.85;

  ASSERT_EQ(RunScript("#GROUPDELAY, 1, 0, 0z0"), 0u);
  std::vector<f64> got = Row(0, 1);
  const std::vector<f64> im = Row(0, 2);
  got.insert(got.end(), im.begin(), im.end());
  EXPECT_EQ(got, expected);
  EXPECT_NEAR(Set(0)->parameters.GetReal("GDLY"), -0.3, 1e-12);
  ASSERT_EQ(recorder.reports.size(), 1u);
  const std::string& text = recorder.reports[0].text;
  char* lines = NewSprintfA(" Old value: %g\n New value: %g\n", 67.7, 67.7 - 68.0);
  EXPECT_EQ(text, "#GROUPDELAY: completed\n" + std::string(lines) + lines + "\n") << "one pair per block";
  Kill(lines);

  // A second run, events off as the program's quiet runs have them, changes nothing.
  const cVoData once(*Root());
  context->flags |= CTX_QUIET;
  ASSERT_EQ(RunScript("#GROUPDELAY, 1, 0, 0z0"), 0u);
  ExpectSameNode(&once, Root(), "root");
}

TEST_F(GroupDelay, FailedCorrectionChangesNothing) {
  Load("300", 512);  // at least half the points
  context->flags |= CTX_NO_SNAPSHOT;
  const cVoData before(*Root());
  EXPECT_EQ(RunScript("#GROUPDELAY, 1, 0, 0z0"), VO_ERR_ILLEGAL_ARGUMENT);
  ExpectSameNode(&before, Root(), "root");
}

TEST_F(GroupDelay, SmallOrMissingDelay) {
  Load("0.4");
  const cVoData before(*Root());
  EXPECT_EQ(RunScript("#GROUPDELAY, 7, 0, 0z0"), 0u) << "no delay: any mode";
  ExpectSameNode(&before, Root(), "root");
  Load("abc");
  EXPECT_EQ(RunScript("#GROUPDELAY, 1, 0, 0z0"), VO_ERR_MISSING_PARAMETERS);
  Load("67.7");
  EXPECT_EQ(RunScript("#GROUPDELAY, 2, 0, 0z0"), VO_ERR_UNKNOWN_TASK_MODE);
}

// ---- APODIZE -------------------------------------------------------------------------------

TEST_F(Steps, ApodizeStanningUsesTheReferenceDecayForEveryBlock) {
  const u64 n = 256;
  cVoData* set = NewSet({});
  std::vector<f64> re(n), im(n), weak(n);
  for (u64 i = 0; i < n; ++i) {
    re[i] = std::exp(-f64(i) / 30.0);
    weak[i] = 0.5 * std::exp(-f64(i) / 5.0);
    im[i] = 0.0;
  }
  set->AddChild(Values(re, im, DATA_FID));
  set->AddChild(Values(weak, im, DATA_FID));
  std::vector<f64> s = re;
  s.insert(s.end(), im.begin(), im.end());
  const f64 decay = SArrMeanDecayInPhysicalUnits(n, s.data(), 0.0, f64(n - 1), nullptr);
  ASSERT_FALSE(rIsNAN(decay));
  const f64 params[2] = {4.0, decay};
  std::vector<f64> expectedWeak = weak;
  expectedWeak.insert(expectedWeak.end(), im.begin(), im.end());
  ASSERT_EQ(SArrTdApodize(APOD_STANNING, n, expectedWeak.data(), 0.0, f64(n - 1), params), 0u);
  expectedWeak.resize(n);

  ASSERT_EQ(RunScript("#APODIZE, 2, 9, 1z0, , 0,-1, 4, 99"), 0u);
  EXPECT_EQ(Row(1, 1), expectedWeak);
  EXPECT_NE(recorder.reports[0].text.find(" Mode: Stanning\n"), std::string::npos);
}

// A reference block whose decay time cannot be measured (here a point that is no number)
// gives no Stanning window: the step refuses instead of windowing with a made-up time.
TEST_F(Steps, ApodizeStanningWithoutADecayTimeRefuses) {
  cVoData* set = NewSet({});
  std::vector<f64> re(64), im(64, 0.0);
  for (u64 i = 0; i < 64; ++i) re[i] = std::exp(-f64(i) / 10.0);
  re[5] = ___NAN;
  set->AddChild(Values(re, im, DATA_FID));
  EXPECT_EQ(RunScript("#APODIZE, 2, 9, 1z0, , 0,-1, 4"), VO_ERR_MISSING_PARAMETERS);
  const std::vector<f64> after = Row(0, 1);
  EXPECT_EQ(after[63], re[63]);
  EXPECT_EQ(recorder.stepsDone, 0u);
}

TEST_F(Steps, ApodizeWindowAndUnknownType) {
  cVoData* set = NewSet({});
  set->AddChild(Values({1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, DATA_FID));
  ASSERT_EQ(RunScript("#APODIZE, 1, 0, 0z0, , 2, 4, 0.1"), 0u);
  const std::vector<f64> re = Row(0, 1);
  EXPECT_EQ(re[0], 1.0);
  EXPECT_EQ(re[1], 1.0);
  EXPECT_EQ(re[5], 1.0);
  // The window is taken at the times of its points (row 0), not from 0.
  for (u64 k = 2; k <= 4; ++k) EXPECT_NEAR(re[k], std::exp(-M_PI * 0.1 * f64(k)), 1e-12) << k;
  EXPECT_EQ(Row(0, 2), re);
  EXPECT_EQ(RunScript("#APODIZE, 9, 0, 0z0, , 0, -1, 1"), VO_ERR_UNKNOWN_ID);
  EXPECT_NE(recorder.reports[0].text.find(" Mode: unknown\n"), std::string::npos);
}

// ---- ZEROFILL ------------------------------------------------------------------------------

TEST_F(Steps, ZeroFillTable) {
  struct Case {
    const char* parameters;
    u64 points;
    f64 xEnd;  // the time axis runs 0, 0.5, 1 ...
  };
  const Case cases[] = {
      {"1, 0", 128, 63.5},
      {"0, 256", 256, 127.5},
      {"0, 64", 64, 31.5},
      {"0, 32", 32, 15.5},
      {", 128", 64, 31.5},  // a missing exponent does nothing
      {"2, 5", 256, 127.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    cVoData* set = NewSet({});
    set->AddChild(NewBlock(
        64, DATA_FID, [](u64 i) { return 0.5 * f64(i); }, [](u64 i) { return f64(i + 1); }, [](u64) { return 2.0; }));
    const std::string line = std::string("#ZEROFILL, 1, 0, 0z0, , ") + c.parameters;
    ASSERT_EQ(RunScript(line.c_str()), 0u);
    const cVoData* b = Set(0)->FirstChild();
    EXPECT_EQ(b->points, c.points);
    EXPECT_EQ(b->xEnd, c.xEnd);
    EXPECT_EQ(b->RowPointer(0)[c.points - 1], c.xEnd);
    EXPECT_EQ(b->RowPointer(1)[std::min<u64>(c.points, 64) - 1], f64(std::min<u64>(c.points, 64)));
    if (c.points > 64) {
      EXPECT_EQ(b->RowPointer(2)[64], 0.0);
    }
    EXPECT_EQ(recorder.reports[0].text, "#ZEROFILL: completed\n New size: " + std::to_string(c.points) + "\n\n");
  }
  EXPECT_EQ(RunScript("#ZEROFILL, 2, 0, 0z0, , 1, 0"), VO_ERR_UNKNOWN_TASK_MODE);
}

// A doubling count whose size no block can have is refused, not wrapped modulo 2^64 to a
// count of 0 (which would do nothing and answer success): 63 doublings or more, 1e30 and 2^64
// (read as counts at or above 2^64), and a count that takes the points beyond 2^63. The block
// stays as it was. A count that merely does not fit the memory is the memory's refusal: on a
// block of 2 points, 62 doublings give 2^63 points, a size.
TEST_F(Steps, ZeroFillOfAnImpossibleSizeIsRefused) {
  const struct {
    const char* parameters;
    u64 points;  // of the block before the step
    ErrorCode status;
    u64 pointsAfter;
  } cases[] = {
      {"63, 0", 64, VO_ERR_ILLEGAL_PARAMETERS, 64},
      {"64, 0", 64, VO_ERR_ILLEGAL_PARAMETERS, 64},
      {"1e30, 0", 64, VO_ERR_ILLEGAL_PARAMETERS, 64},
      {"18446744073709551616, 0", 64, VO_ERR_ILLEGAL_PARAMETERS, 64},
      {"58, 0", 64, VO_ERR_ILLEGAL_PARAMETERS, 64},  // 64 x 2^58 = 2^64 points
      {"57, 0", 64, VO_ERR_ALLOC, 64},               // 2^63 points: a size, beyond the memory
      {"3, 0", 64, 0, 512},
      {"63, 0", 2, VO_ERR_ILLEGAL_PARAMETERS, 2},  // 2 x 2^63 = 2^64 points
      {"62, 0", 2, VO_ERR_ALLOC, 2},               // 2 x 2^62 = 2^63 points: a size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.parameters) + " on " + std::to_string(c.points) + " points");
    cVoData* set = NewSet({});
    set->AddChild(NewBlock(
        c.points, DATA_FID, [](u64 i) { return 0.5 * f64(i); }, [](u64 i) { return f64(i + 1); },
        [](u64) { return 2.0; }));
    const std::string line = std::string("#ZEROFILL, 1, 0, 0z0, , ") + c.parameters;
    EXPECT_EQ(RunScript(line.c_str()), c.status);
    const cVoData* block = Set(0)->FirstChild();
    EXPECT_EQ(block->points, c.pointsAfter);
    EXPECT_EQ(block->RowPointer(1)[c.points - 1], f64(c.points));
    ASSERT_FALSE(recorder.reports.empty());
    if (c.status == VO_ERR_ILLEGAL_PARAMETERS) {
      // The count as the script holds it, in capitals as a script line is read.
      std::string doublings(c.parameters, std::strchr(c.parameters, ',') - c.parameters);
      for (char& ch : doublings) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const std::string said =
          " " + doublings + " doublings of " + std::to_string(c.points) + " points: a size no block can have\n";
      EXPECT_NE(recorder.reports[0].text.find(said), std::string::npos) << recorder.reports[0].text;
    }
  }
  // The step itself refuses such a count too, without the check of its targets before it.
  cVoData* set = NewSet({});
  set->AddChild(NewBlock(
      64, DATA_FID, [](u64 i) { return 0.5 * f64(i); }, [](u64 i) { return f64(i + 1); }, [](u64) { return 2.0; }));
  Evp task;
  InitEvp(&task);
  task.id = EVP_ZEROFILL;
  task.mode = 1;
  task.parameters = NewCopyStringExA("64, 0", 0);
  EXPECT_EQ(vo::ZeroFillStep(set->FirstChild(), &task), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(set->FirstChild()->points, 64u);
  vo::ReleaseEvp(&task);
}

// A length whose memory would not fit the machine is refused before anything is allocated
// (a typo with a few zeros too many); the block stays as it was.
TEST_F(Steps, ZeroFillBeyondTheMemoryIsRefusedBeforeAllocating) {
  struct RestoreCeiling {
    ~RestoreCeiling() { vo::SetMemoryCeilingForTesting(0); }
  } restore;
  const std::string beyondPhysical = "0, " + std::to_string(vo::MemoryCeiling() / 8);  // x 3 rows x 8 bytes
  const struct {
    u64 ceiling;  // 0: the machine's physical memory
    std::string parameters;
    ErrorCode status;
    u64 points;
  } cases[] = {
      {0, beyondPhysical, VO_ERR_ALLOC, 64},
      {0, "0, 4000000000000", VO_ERR_ALLOC, 64},
      {0, "40, 0", VO_ERR_ALLOC, 64},
      {u64{1} << 20, "0, 65536", VO_ERR_ALLOC, 64},  // 1.5 MiB of rows above a 1 MiB ceiling
      {u64{1} << 20, "0, 16384", 0, 16384},           // 384 KiB below it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    vo::SetMemoryCeilingForTesting(c.ceiling);
    cVoData* set = NewSet({});
    set->AddChild(NewBlock(
        64, DATA_FID, [](u64 i) { return 0.5 * f64(i); }, [](u64 i) { return f64(i + 1); }, [](u64) { return 2.0; }));
    const std::string line = "#ZEROFILL, 1, 0, 0z0, , " + c.parameters;
    EXPECT_EQ(RunScript(line.c_str()), c.status);
    const cVoData* block = Set(0)->FirstChild();
    EXPECT_EQ(block->points, c.points);
    EXPECT_EQ(block->RowPointer(1)[63], 64.0);
  }
}

// The blocks of one task together: their new arrays must fit the memory before the first one
// grows; every block stays as it was, also without the script run's snapshot to restore.
TEST_F(Steps, ZeroFillOfEveryBlockBeyondTheMemoryIsRefusedBeforeTheFirstGrows) {
  struct RestoreCeiling {
    ~RestoreCeiling() { vo::SetMemoryCeilingForTesting(0); }
  } restore;
  vo::SetMemoryCeilingForTesting(u64{1} << 20);
  context->flags |= CTX_NO_SNAPSHOT;
  cVoData* set = NewSet({});
  for (int b = 0; b < 8; ++b)
    set->AddChild(NewBlock(
        64, DATA_FID, [](u64 i) { return 0.5 * f64(i); }, [](u64 i) { return f64(i + 1); }, [](u64) { return 2.0; }));
  // 8 x 192 KiB of rows: one block fits the 1 MiB ceiling, all eight do not.
  EXPECT_EQ(RunScript("#ZEROFILL, 1, 0, 0z0, , 0, 8192"), VO_ERR_ALLOC);
  for (const cVoData* block = Set(0)->FirstChild(); block; block = block->NextSibling()) EXPECT_EQ(block->points, 64u);
  ASSERT_FALSE(recorder.reports.empty());
  EXPECT_NE(recorder.reports[0].text.find(" 8 blocks of up to 8192 points: more memory than this machine has\n"),
            std::string::npos)
      << recorder.reports[0].text;
  // Under a ceiling that holds all eight they grow.
  vo::SetMemoryCeilingForTesting(u64{2} << 20);
  EXPECT_EQ(RunScript("#ZEROFILL, 1, 0, 0z0, , 0, 8192"), 0u);
  for (const cVoData* block = Set(0)->FirstChild(); block; block = block->NextSibling())
    EXPECT_EQ(block->points, 8192u);
}

// ---- FOURIER -------------------------------------------------------------------------------

class Fourier : public Steps {
 protected:
  cVoData* Load(u64 n, const char* syf1) {
    std::vector<std::pair<const char*, const char*>> p{{"SW", "5000"}, {"XOFF", "0.0001"}, {"DW", "0.0002"}};
    if (syf1) p.push_back({"SYF1", syf1});
    cVoData* set = NewSet(p);
    set->AddChild(NewBlock(
        n, DATA_FID, [](u64 i) { return 0.0001 + 0.0002 * f64(i); }, [](u64 i) { return std::cos(0.3 * f64(i)); },
        [](u64 i) { return std::sin(0.3 * f64(i)); }));
    return set;
  }
};

TEST_F(Fourier, ForwardGivesAPpmAxisAndBackwardTheTimeAxis) {
  Load(1024, "500");
  const std::vector<f64> fid = Row(0, 1);
  ASSERT_EQ(RunScript("#FOURIER, 1, 0, 0z0"), 0u);
  const cVoData* b = Set(0)->FirstChild();
  EXPECT_TRUE(b->TestFlags(DATA_SPECTRUM));
  EXPECT_FALSE(b->TestFlags(DATA_FID));
  EXPECT_DOUBLE_EQ(b->displayScale, -10.0 / 1023.0);
  EXPECT_EQ(b->displayOffset, 1023.0);
  EXPECT_STREQ(b->xUnit, "ppm");
  EXPECT_EQ(b->RowPointer(0)[0], 0.0);
  EXPECT_EQ(b->RowPointer(0)[1023], 1023.0);

  ASSERT_EQ(RunScript("#FOURIER, 2, 0, 0z0"), 0u);
  b = Set(0)->FirstChild();
  EXPECT_TRUE(b->TestFlags(DATA_FID));
  EXPECT_FALSE(b->TestFlags(DATA_SPECTRUM));
  EXPECT_STREQ(b->xUnit, "s");
  EXPECT_EQ(b->displayScale, 1.0);
  EXPECT_EQ(b->displayOffset, 0.0);
  EXPECT_DOUBLE_EQ(b->RowPointer(0)[0], 0.0001);
  EXPECT_DOUBLE_EQ(b->RowPointer(0)[10], 0.0021);
  const std::vector<f64> back = Row(0, 1);
  for (u64 i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], fid[i], 1e-12);
}

TEST_F(Fourier, PointCountThatIsNoPowerOfTwo) {
  Load(3000, "500");
  EXPECT_EQ(RunScript("#FOURIER, 1, 0, 0z0"), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(LastMessage(), "3000 points: needs to be 2^n");
  EXPECT_TRUE(Set(0)->FirstChild()->TestFlags(DATA_FID));
}

TEST_F(Fourier, MissingObserveFrequencyGivesAPointAxisAndAStatus) {
  for (const char* syf1 : {static_cast<const char*>(nullptr), "0", "x"}) {
    Load(256, syf1);
    context->flags |= CTX_NO_SNAPSHOT;
    EXPECT_EQ(RunScript("#FOURIER, 1, 0, 0z0"), VO_ERR_MISSING_PARAMETERS);
    const cVoData* b = Set(0)->FirstChild();
    EXPECT_EQ(b->displayScale, 1.0);
    EXPECT_EQ(b->displayOffset, 0.0);
    EXPECT_EQ(b->xUnit, nullptr);
    EXPECT_TRUE(b->TestFlags(DATA_SPECTRUM));
    context->flags &= ~CTX_NO_SNAPSHOT;
  }
}

// The shown ppm of points 0, n/2 and n - 1, worked out by hand from (F1 + SW/2 - i SW/n) / SF:
// the carrier, at point n/2, shows F1/SF. Without a usable F1 or SF the axis runs from SW/SYF1
// at the first point down to 0 at the last, and the report says so once for all blocks;
// without SW there is no ppm axis at all.
TEST_F(Fourier, PpmAxisReferredToTheCarrier) {
  struct Case {
    const char *sw, *o1, *bf1, *sfo1;  // null: the key is absent
    u64 points;
    ErrorCode status;
    bool referenced;
    f64 first, middle, last;
  };
  const f64 unreferenced[3] = {12.495880108328285, 6.241832585880502, 0.0};  // 5000 Hz, SYF1 400.13188, 1024 points
  const Case cases[] = {
      {"5000", "1880", "400.13", "400.13188", 1024, 0, true, 10.94644240621798, 4.698472996276211, -1.5372933484117661},
      {"5000", "1880", "400.13", nullptr, 1024, 0, true, 10.94644240621798, 4.698472996276211, -1.5372933484117661},
      {"6000", "0", "500.13", "500.13", 2048, 0, true, 5.998440405494572, 0.0, -5.992582553536081},
      {"20000", "-3500.5", "376.498", "376.4944995", 4096, 0, true, 17.26303990990656, -9.297526148877285,
       -35.84512318126524},
      {"5000", nullptr, "400.13", "400.13188", 1024, 0, false, unreferenced[0], unreferenced[1], unreferenced[2]},
      {"5000", "x", "400.13", "400.13188", 1024, 0, false, unreferenced[0], unreferenced[1], unreferenced[2]},
      {"5000", "1880", nullptr, "400.13188", 1024, 0, false, unreferenced[0], unreferenced[1], unreferenced[2]},
      {"5000", "1880", "0", "400.13188", 1024, 0, false, unreferenced[0], unreferenced[1], unreferenced[2]},
      {nullptr, "1880", "400.13", "400.13188", 1024, VO_ERR_MISSING_PARAMETERS, false, 0.0, 512.0, 1023.0},  // the point axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("SW ") + Text(c.sw) + ", O1 " + Text(c.o1) + ", BF1 " + Text(c.bf1) + ", SFO1 " +
                 Text(c.sfo1));
    std::vector<std::pair<const char*, const char*>> p{{"XOFF", "0.0001"}, {"DW", "0.0002"}};
    for (const auto& [key, value] : {std::pair{"SW", c.sw}, {"SF", c.bf1}, {"F1", c.o1}, {"SYF1", c.sfo1}})
      if (value) p.push_back({key, value});
    cVoData* set = NewSet(p);
    for (int k = 0; k < 2; ++k)
      set->AddChild(NewBlock(
          c.points, DATA_FID, [](u64 i) { return f64(i); }, [](u64) { return 0.0; }, [](u64) { return 0.0; }));
    context->flags |= CTX_NO_SNAPSHOT;
    EXPECT_EQ(RunScript("#FOURIER, 1, 0, 0z0"), c.status);
    context->flags &= ~CTX_NO_SNAPSHOT;
    const cVoData* b = set->FirstChild();
    const f64 n = f64(c.points);
    auto shown = [b](f64 i) { return (i - b->displayOffset) * b->displayScale; };
    EXPECT_NEAR(shown(0), c.first, 1e-12);
    EXPECT_NEAR(shown(n / 2), c.middle, 1e-12);
    EXPECT_NEAR(shown(n - 1), c.last, 1e-12);
    EXPECT_EQ(Text(b->xUnit), c.status ? "<null>" : "ppm");
    if (c.status) continue;
    EXPECT_EQ(set->LastChild()->displayScale, b->displayScale);
    EXPECT_EQ(set->LastChild()->displayOffset, b->displayOffset);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].text,
              c.referenced ? "#FOURIER: completed\n\n"
                           : "#FOURIER: completed\n ppm axis not referenced to the carrier: F1 or SF missing\n\n");
  }
}

TEST_F(Fourier, UnknownMode) {
  Load(256, "500");
  EXPECT_EQ(RunScript("#FOURIER, 3, 0, 0z0"), VO_ERR_UNKNOWN_TASK_MODE);
  EXPECT_EQ(LastMessage(), "Fourier Transform:\nUnknown EVP mode");
}

// ---- PHASING and BASELINE -----------------------------------------------------------------

class PhaseBaseline : public Steps {
 protected:
  // Two spectra of one line turned by the same phase, of different heights, on a baseline.
  void Load() {
    const u64 n = 512;
    cVoData* set = NewSet({});
    for (f64 height : {1.0, 0.3}) {
      std::vector<f64> s(2 * n);
      for (u64 i = 0; i < n; ++i) {
        const f64 x = (f64(i) - 200.0) / 4.0;
        s[i] = height / (1 + x * x) + 0.01;
        s[n + i] = height * -x / (1 + x * x);
      }
      SArrFdApplyPhases(n, s.data(), s.data(), 0.7, 0.0);
      set->AddChild(Values(std::vector<f64>(s.begin(), s.begin() + n), std::vector<f64>(s.begin() + n, s.end())));
    }
  }
};

TEST_F(PhaseBaseline, PhasesOfTheFirstBlockTurnEveryBlock) {
  Load();
  f64 ph0 = 0, ph1 = 0;
  std::vector<f64> s = Row(0, 1), t = Row(1, 1);
  const std::vector<f64> i0 = Row(0, 2), i1 = Row(1, 2);
  s.insert(s.end(), i0.begin(), i0.end());
  t.insert(t.end(), i1.begin(), i1.end());
  ASSERT_EQ(SArrFdCalcPhases(512, s.data(), FD_PHASE_REFINED, &ph0, &ph1), 0u);
  SArrFdApplyPhases(512, t.data(), t.data(), -ph0, -ph1);

  ASSERT_EQ(RunScript("#PHASING, 1, 3, 1z0"), 0u);
  EXPECT_EQ(Row(1, 1), std::vector<f64>(t.begin(), t.begin() + 512));
  EXPECT_EQ(recorder.stepsDone, 0u) << "phasing asks for no redraw";
  EXPECT_GT(Row(0, 1)[200], 0.9) << "the line stands upright";
}

TEST_F(PhaseBaseline, OtherPhasingModes) {
  Load();
  const cVoData before(*Root());
  ASSERT_EQ(RunScript("#PHASING, 4, 3, 1z0"), 0u);
  ExpectSameNode(&before, Root(), "root");
  ASSERT_EQ(RunScript("#PHASING, 2, 3, 1z0"), 0u);
  const std::vector<f64> re = Row(0, 1), im = Row(0, 2);
  const cVoData* b = before.FirstChild()->FirstChild();
  for (u64 i = 0; i < 512; ++i) EXPECT_DOUBLE_EQ(re[i], std::hypot(b->RowPointer(1)[i], b->RowPointer(2)[i]));
  EXPECT_EQ(im, std::vector<f64>(b->RowPointer(2), b->RowPointer(2) + 512));
}

// The ablative mode takes a known smooth baseline off the real row: away from the line the row
// comes back to zero, the line keeps its height, and the imaginary row stays as it was.
TEST_F(PhaseBaseline, BaselineModes) {
  const u64 n = 512;
  cVoData* set = NewSet({});
  std::vector<f64> re(n), im(n);
  for (u64 i = 0; i < n; ++i) {
    const f64 x = (f64(i) - 200.0) / 4.0;
    re[i] = 1.0 / (1 + x * x) + 0.4;  // a line on a constant baseline
    im[i] = -x / (1 + x * x);
  }
  set->AddChild(Values(re, im));
  ASSERT_EQ(RunScript("#BASELINE, 1, 3, 1z0"), 0u);
  const std::vector<f64> corrected = Row(0, 1);
  EXPECT_EQ(Row(0, 2), im);
  for (u64 i : {0u, 20u, 400u, 511u}) EXPECT_NEAR(corrected[i], 0.0, 1e-3) << "point " << i;
  EXPECT_NEAR(corrected[200], 1.0, 0.01) << "the line keeps its height";
  EXPECT_EQ(recorder.stepsDone, 0u);

  EXPECT_EQ(RunScript("#BASELINE, 3, 3, 1z0"), VO_ERR_UNKNOWN_TASK_MODE);
  EXPECT_EQ(LastMessage(), "Baseline correction:\nUnknown EVP mode");
}

// Mode 2, as the desktop program's second baseline setting issues it on a data set (the
// settings: baseline coefficients, phases corrected, baseline corrected): two blocks of one
// series (the second at half height) with a curved baseline or none, with a phase error or
// none. Away from the lines the real row must come back to the noise, the lines to their
// heights and upright, within what the phase estimate can tell (a few hundredths of a
// radian). A flat spectrum keeps its baseline as it is, and, when its phases are kept too,
// every value.
TEST_F(PhaseBaseline, AutomaticPhaseAndBaselineOfEveryBlock) {
  constexpr u64 n = 1024;
  constexpr f64 sigma = 0.5;
  struct Line {
    f64 centre, halfWidth, height;
  };
  const Line lines[] = {{250, 3, 100}, {600, 4, 60}, {800, 3, 80}};
  const f64 scales[] = {1.0, 0.5};
  auto awayFromLines = [&](u64 k) {
    for (const Line& l : lines)
      if (std::fabs(f64(k) - l.centre) <= 60) return false;
    return true;
  };
  enum Outcome { kCorrected, kBaselineKept, kUnchanged };
  struct Case {
    const char* what;
    bool curved;
    f64 ph0, ph1;  // the phase error is undone by turning by (ph0, ph1)
    const char* settings;
    f64 residualBefore;  // at least, in units of sigma
    Outcome outcome;
  } cases[] = {
      {"curved baseline and a phase error", true, 0.6, 0.4, "5, 1, 1", 5, kCorrected},
      {"curved baseline, phases kept", true, 0.0, 0.0, "5, 0, 1", 5, kCorrected},
      {"phase error, baseline kept", false, 0.6, 0.4, "5, 1, 0", 1.5, kCorrected},
      {"flat and well phased", false, 0.0, 0.0, "5, 1, 1", 0, kBaselineKept},
      {"flat, phases kept", false, 0.0, 0.0, "5, 0, 1", 0, kUnchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cVoData* set = NewSet({});
    std::vector<std::vector<f64>> truth, given;
    spectra_test::Noise noise(11);
    for (f64 scale : scales) {
      std::vector<f64> t(2 * n, 0.0), g(2 * n);
      for (u64 k = 0; k < n; ++k)
        for (const Line& l : lines) {
          const f64 d = f64(k) - l.centre, q = l.halfWidth * l.halfWidth + d * d;
          t[k] += scale * l.height * l.halfWidth * l.halfWidth / q;
          t[n + k] -= scale * l.height * l.halfWidth * d / q;
        }
      ASSERT_EQ(SArrFdApplyPhases(n, t.data(), g.data(), -c.ph0, -c.ph1), 0u);
      for (u64 k = 0; k < n; ++k) {
        const f64 x = f64(k) / n;
        if (c.curved) {
          g[k] += scale * (6 + 5 * std::sin(2 * 3.14159265358979 * 0.7 * x));
          g[n + k] += scale * (-3 + 4 * x * x);
        }
        g[k] += noise.Normal(sigma);
        g[n + k] += noise.Normal(sigma);
      }
      set->AddChild(Values(std::vector<f64>(g.begin(), g.begin() + n), std::vector<f64>(g.begin() + n, g.end())));
      truth.push_back(t);
      given.push_back(g);
    }
    recorder.stepsDone = 0;
    ASSERT_EQ(RunScript((std::string("#BASELINE, 2, 0, 1z0, , ") + c.settings).c_str()), 0u);
    EXPECT_GT(recorder.stepsDone, 0u) << "the rows may have changed: a redraw follows";
    for (u64 b = 0; b < 2; ++b) {
      const std::vector<f64> re = Row(b, 1), im = Row(b, 2);
      // The rms distance of the real row from the true spectrum away from the lines.
      auto residual = [&](const f64* real) {
        f64 sum = 0;
        u64 count = 0;
        for (u64 k = 0; k < n; ++k) {
          if (!awayFromLines(k)) continue;
          sum += (real[k] - truth[b][k]) * (real[k] - truth[b][k]);
          ++count;
        }
        return std::sqrt(sum / f64(count)) / sigma;
      };
      const f64 before = residual(given[b].data()), after = residual(re.data());
      std::printf("  %s, block %llu: residual baseline %.2f -> %.2f sigma\n", c.what,
                  static_cast<unsigned long long>(b), before, after);
      EXPECT_GE(before, c.residualBefore) << b;
      EXPECT_LT(after, 1.6) << b;
      for (const Line& l : lines) {
        const u64 k = static_cast<u64>(l.centre);
        EXPECT_NEAR(re[k], scales[b] * l.height, 0.02 * l.height + 3 * sigma) << b << " at " << k;
        EXPECT_NEAR(im[k], 0.0, 0.08 * l.height) << b << " at " << k;
      }
      if (c.outcome == kBaselineKept) {
        // Turned by a small phase, nothing taken away: re' = re cos(phi) - im sin(phi).
        EXPECT_LT(after, before + 0.1) << b;
        for (u64 k = 0; k < n; ++k)
          ASSERT_LE(std::fabs(re[k] - given[b][k]), 0.005 * std::fabs(given[b][k]) + 0.08 * std::fabs(given[b][n + k]))
              << b << " at " << k;
      }
      if (c.outcome == kUnchanged) {
        EXPECT_EQ(re, std::vector<f64>(given[b].begin(), given[b].begin() + n)) << b;
        EXPECT_EQ(im, std::vector<f64>(given[b].begin() + n, given[b].end())) << b;
      }
    }
  }
  EXPECT_EQ(LastMessage(), "");
}

// ---- QUANTIFY ------------------------------------------------------------------------------

TEST_F(Steps, QuantifyModesAndFlags) {
  struct Case {
    const char* line;
    ErrorCode status;
    const char* modeLine;
    const char* label;  // of value 1
    f64 v1, v2;         // v2 NaN: no imaginary line
  };
  const f64 nan = ___NAN;
  const Case cases[] = {
      {"#QUANTIFY, 1, 0, 0z0, , 1, 2", 0, " Average in [1, 2]\n", "Real", 2.5, -2.5},
      {"#QUANTIFY, 2, 0, 0z0, , 1, 2", 0, " Maximum in [1, 2]\n", "Real", 3, -2},
      {"#QUANTIFY, 3, 0, 0z0", 0, " Integral in [0, 3]\n", "Real", 10, -10},
      {"#QUANTIFY, 3, 2048, 0z0, , 0, 1", 0, " Integral in [0, 1]\n", "Real", 3, 10},  // value 2: whole real row
      {"#QUANTIFY, 3, 256, 0z0", 0, " Integral in [0, 3]\n", "Real", 10, nan},
      {"#QUANTIFY, 2, 1536, 0z0", 0, " Maximum in [0, 3]\n", "Magnitude", std::sqrt(32.0), -1},
      {"#QUANTIFY, 2, 1024, 0z0", 0, " Maximum in [0, 3]\n", "Power", 32, -1},
      // The estimates at x = 0 (the axis row holds 0, 1, 2, 3): a straight line over the first
      // three points, a cubic through all four.
      {"#QUANTIFY, 4, 0, 0z0, , 0, 3, 1", 0, " Savizky-Golay extrapolation in [0, 3]\n", "Real", 1, -1},
      {"#QUANTIFY, 5, 0, 0z0", 0, " Chebyshev extrapolation in [0, 3]\n", "Real", 1, -1},
      // Order 3 needs more than the three points the window gives the set.
      {"#QUANTIFY, 4, 0, 0z0", VO_ERR_ILLEGAL_ARGUMENT, " Savizky-Golay extrapolation in [0, 3]\n", "", 0, 0},
      // A series of degree 3 needs four points.
      {"#QUANTIFY, 5, 0, 0z0, , 1, 3", VO_ERR_ILLEGAL_ARGUMENT, " Chebyshev extrapolation in [1, 3]\n", "", 0, 0},
      {"#QUANTIFY, 6, 0, 0z0", VO_ERR_ILLEGAL_MODE, "", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    cVoData* set = NewSet({});
    set->AddChild(Values({1, 2, 3, 4}, {-1, -2, -3, -4}));
    EXPECT_EQ(RunScript(c.line), c.status);
    ASSERT_EQ(recorder.reports.size(), 1u);
    const std::string& text = recorder.reports[0].text;
    std::string expected = c.modeLine;
    if (c.status == 0) {
      char* v = NewSprintfA(" %s: %g\n", c.label, c.v1);
      expected += v;
      Kill(v);
      if (!rIsNAN(c.v2)) {
        v = NewSprintfA(" Imag: %g\n", c.v2);
        expected += v;
        Kill(v);
      }
      EXPECT_EQ(text, "#QUANTIFY: completed\n" + expected + "\n");
      EXPECT_EQ(recorder.stepsDone, 1u) << "a redraw follows even without filling";
    } else {
      EXPECT_EQ(text.substr(text.find("Stop evaluation\n") + 16), expected + "\n");
    }
  }
}

TEST_F(Steps, QuantifyFillsTheWindow) {
  cVoData* set = NewSet({});
  set->AddChild(Values({1, 2, 3, 4}, {-1, -2, -3, -4}));
  ASSERT_EQ(RunScript("#QUANTIFY, 1, 288, 0z0, , 1, 2"), 0u);  // fill, real only
  EXPECT_EQ(Row(0, 1), (std::vector<f64>{1, 2.5, 2.5, 4}));
  const std::vector<f64> im = Row(0, 2);
  EXPECT_EQ(im[0], -1);
  EXPECT_TRUE(rIsNAN(im[1]) && rIsNAN(im[2]));
  EXPECT_EQ(im[3], -4);
}

// ---- QARRAY --------------------------------------------------------------------------------

class QArray : public Steps {
 protected:
  // Three blocks of 8 points: block b holds b + i + 1 at point i in its real row.
  void Load(const char* bini, const char* bend, const char* bgrd, const char* gradients = nullptr) {
    std::vector<std::pair<const char*, const char*>> p{{"BINI", bini}, {"BEND", bend}};
    if (bgrd) p.push_back({"BGRD", bgrd});
    if (gradients) p.push_back({kGradientListKey, gradients});
    cVoData* set = NewSet(p);
    for (u64 b = 0; b < 3; ++b) {
      std::vector<f64> re(8), im(8, -1.0);
      for (u64 i = 0; i < 8; ++i) re[i] = f64(b + i + 1);
      set->AddChild(Values(re, im));
    }
  }
  std::vector<f64> SetRow(u64 r) const {
    const cVoData* s = Set(0);
    return std::vector<f64>(s->RowPointer(r), s->RowPointer(r) + s->points);
  }
};

TEST_F(QArray, TheDesktopProgramsLines) {
  struct Case {
    const char* bini;
    const char* bend;
    const char* bgrd;
    std::string line;
    std::vector<f64> row0, row1, row2;
    const char* gradients = nullptr;  // the gradient list
  };
  const Case cases[] = {
      {"1", "3", "Lin", QArrayLine(0, 3), {1, 2, 3}, {36, 44, 52}, {36, 44, 52}},
      {"1", "3", "Lin", QArrayLine(0, 3, "2", "5"), {1, 2, 3}, {18, 22, 26}, {36, 44, 52}},
      {"1", "3", "Lin", QArrayLine(0, 2), {1, 2, 3}, {8, 9, 10}, {8, 9, 10}},
      {"1", "3", "Lin", QArrayLine(0, 3, "5", "2"), {1, 2, 3}, {18, 22, 26}, {36, 44, 52}},
      {"50", "2", "Lin", QArrayLine(0, 3), {2, 26, 50}, {52, 44, 36}, {52, 44, 36}},
      {"1", "100", "log", QArrayLine(0, 3), {1, 10, 100}, {36, 44, 52}, {36, 44, 52}},
      {"1", "100", nullptr, QArrayLine(0, 3), {1, 50.5, 100}, {36, 44, 52}, {36, 44, 52}},
      // Every grid name the VIZA step writes reads back as its grid.
      {"1", "4", "Square", QArrayLine(0, 3), {1, 2.9154759474226504, 4}, {36, 44, 52}, {36, 44, 52}},
      {"1", "4", "Inverse", QArrayLine(0, 3), {1, 1.6, 4}, {36, 44, 52}, {36, 44, 52}},
      // A gradient list places each block at its own measured gradient, however uneven; one
      // that does not hold a number per block leaves the grid.
      {"2", "50", "Lin", QArrayLine(0, 3), {2, 2, 50}, {36, 44, 52}, {36, 44, 52}, "2 2 50"},
      {"1", "3", "Lin", QArrayLine(0, 3), {1, 2.2360679774997898, 3}, {36, 44, 52}, {36, 44, 52},
       "1 2.2360679774997898 3"},
      {"50", "2", "Lin", QArrayLine(0, 3), {2, 35.4, 50}, {52, 44, 36}, {52, 44, 36}, "50 35.4 2"},
      {"1", "3", "Lin", QArrayLine(0, 3), {1, 2, 3}, {36, 44, 52}, {36, 44, 52}, "1 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + (c.bgrd ? c.bgrd : "<no BGRD>") + (c.gradients ? c.gradients : ""));
    Load(c.bini, c.bend, c.bgrd, c.gradients);
    ASSERT_EQ(RunScript(c.line.c_str()), 0u);
    ASSERT_EQ(Set(0)->rows, 3u);
    const std::vector<f64> row0 = SetRow(0);
    ASSERT_EQ(row0.size(), c.row0.size());
    for (u64 k = 0; k < row0.size(); ++k) EXPECT_NEAR(row0[k], c.row0[k], 1e-12 * c.row0[k]);
    EXPECT_EQ(SetRow(1), c.row1);
    EXPECT_EQ(SetRow(2), c.row2);
  }
}

TEST_F(QArray, EstimatesAtZero) {
  // Block b holds b + 1 + x on the axis x = 0..7, so every estimate at x = 0 is b + 1; the
  // imaginary rows hold -1. The window [4, 7] ends at the row's end with an even length: the
  // Savitzky-Golay set (order 1 there) then takes one point less instead of one past the row.
  for (const char* window : {"0, -1", "4, 7, 1"}) {
    for (u32 mode : {4u, 5u}) {
      const std::string line = "#QARRAY, " + std::to_string(mode) + ", 2048, 1z0, , " + window + "\r\n";
      SCOPED_TRACE(line);
      Load("1", "3", "Lin");
      ASSERT_EQ(RunScript(line.c_str()), 0u);
      const std::vector<f64> row1 = SetRow(1), row2 = SetRow(2);
      for (u64 b = 0; b < 3; ++b) {
        EXPECT_NEAR(row1[b], f64(b + 1), 1e-12);
        EXPECT_NEAR(row2[b], -1.0, 1e-12);
      }
    }
  }
}

TEST_F(QArray, ModesOutsideTheProjection) {
  Load("1", "3", "Lin");
  EXPECT_EQ(RunScript(QArrayLine(0, 8).c_str()), VO_ERR_ILLEGAL_MODE);

  // One block is too few; the set keeps its rows.
  cVoData* set = NewSet({{"BINI", "1"}, {"BEND", "3"}});
  set->AddChild(Values({1, 2}, {0, 0}));
  EXPECT_EQ(RunScript(QArrayLine(0, 3).c_str()), VO_ERR_ILLEGAL_DATA);

  // No parameters to give the block axis.
  set = NewSet({});
  set->AddChild(Values({1, 2}, {0, 0}));
  set->AddChild(Values({1, 2}, {0, 0}));
  EXPECT_EQ(RunScript(QArrayLine(0, 3).c_str()), VO_ERR_MISSING_PARAMETERS);
}

TEST_F(QArray, RowsFromTheCallerAndFromAChild) {
  Load("1", "3", "Lin");
  f64 values[] = {3, 1, 2, 30, 10, 20};
  Evp e;
  InitEvp(&e);
  e.id = EVP_QARRAY;
  e.mode = 6;
  e.level = 1;
  e.zone = 0;
  e.parameters = NewCopyStringA("3, 2", 0, VO_ALL);
  e.inputArray = values;
  context->argument = reinterpret_cast<u64>(&e);
  LibCommand(LC_RUN_TASK, context);
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(SetRow(0), (std::vector<f64>{1, 2, 3}));
  EXPECT_EQ(SetRow(1), (std::vector<f64>{10, 20, 30}));
  EXPECT_EQ(Set(0)->xStart, 1.0);
  EXPECT_EQ(Set(0)->xEnd, 3.0);
  vo::ReleaseEvp(&e);

  ASSERT_EQ(RunScript("#QARRAY, 7, 0, 1z0, , 1"), 0u);
  EXPECT_EQ(Set(0)->points, 8u);
  EXPECT_EQ(SetRow(1), Row(1, 1));
  EXPECT_EQ(RunScript("#QARRAY, 7, 0, 1z0, , 5"), VO_ERR_ILLEGAL_PARAMETERS);
}

}  // namespace
