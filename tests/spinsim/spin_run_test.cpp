// ssRunSimulation: the preparation of a request, selection, limits, the transition list with
// its sort, stick spectra and group records, reuse of a request and release of its results.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/memory.h"
#include "spectra/sarr.h"
#include "spin_test_support.h"
#include "spinsim/spin_system.h"

namespace {

using spin_test::Instance;
using spin_test::LinesOf;
using spin_test::SpinSystem;

// Three uncoupled spin-1/2: three fragments with one line of intensity 1 each.
SpinSystem ThreeSinglets(u32 userId, f64 first = 10.0) {
  SpinSystem s(userId);
  for (u32 g = 0; g < 3; ++g) s.Group(1, 1, first + 20.0 * g);
  return s;
}

void ExpectNoResults(const SpinRunRequest& r) {
  EXPECT_EQ(r.Transitions, nullptr);
  EXPECT_EQ(r.TransitionCount, 0u);
  EXPECT_EQ(r.Sticks, nullptr);
  EXPECT_EQ(r.StickCount, 0u);
  EXPECT_EQ(r.Signal, nullptr);
  EXPECT_EQ(r.GroupRecords, nullptr);
  EXPECT_EQ(r.GroupRecordCount, 0u);
}

TEST(SpinRun, RequestPreparation) {
  SpinSystem system = ThreeSinglets(1);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  SpinRunRequest& r = instance.request();

  // The window given: the FID follows from it. Point k lies at WindowStart + k (width / Points).
  r = SpinRunRequest{};
  r.Points = 8;
  r.WindowStart = -20.0;
  r.WindowEnd = 100.0;
  r.DelayTerm = 0.5;
  ASSERT_EQ(ssRunSimulation(instance.get(), &r), VO_OK);
  EXPECT_EQ(r.FidPoints, 8u);
  EXPECT_DOUBLE_EQ(r.Dwell, 1.0 / 120.0);
  EXPECT_DOUBLE_EQ(r.FirstPointTime, 0.5 / std::numbers::pi);
  EXPECT_DOUBLE_EQ(r.Centre, 40.0);
  EXPECT_DOUBLE_EQ(r.Step, 15.0);
  EXPECT_DOUBLE_EQ(r.IntensityThreshold, 1e-8);  // the configuration's override
  EXPECT_EQ(r.Profile, instance.get() ? &instance.get()->profile : nullptr);

  // An empty window: no dwell, no step.
  r.WindowEnd = -20.0;
  ASSERT_EQ(ssRunSimulation(instance.get(), &r), VO_OK);
  EXPECT_TRUE(std::isnan(r.Dwell));
  EXPECT_EQ(r.Step, 0.0);

  // The FID given: the window follows from it.
  r = SpinRunRequest{};
  r.Flags = SPIN_RUN_FID_GIVEN;
  r.FidPoints = 16;
  r.Dwell = 0.01;
  r.Centre = 5.0;
  r.FirstPointTime = 0.002;
  r.IntensityThreshold = 0.5;
  ASSERT_EQ(ssRunSimulation(instance.get(), &r), VO_OK);
  EXPECT_EQ(r.Points, 16u);
  EXPECT_DOUBLE_EQ(r.WindowStart, -45.0);
  EXPECT_DOUBLE_EQ(r.WindowEnd, 55.0);
  EXPECT_DOUBLE_EQ(r.DelayTerm, 0.002 * std::numbers::pi);
  EXPECT_DOUBLE_EQ(r.Step, 100.0 / 16);
  EXPECT_EQ(r.IntensityThreshold, 0.5);

  for (auto [dwell, points] : {std::pair{0.0, 16u}, {-1.0, 16u}, {NAN, 16u}, {0.01, 1u}}) {
    r.Dwell = dwell;
    r.FidPoints = points;
    r.Points = 99;
    ASSERT_EQ(ssRunSimulation(instance.get(), &r), VO_OK);
    EXPECT_EQ(r.Points, 0u) << dwell << " " << points;
    EXPECT_EQ(r.Step, 0.0);
  }
}

TEST(SpinRun, UnknownSystemAndLimitsAllocateNothing) {
  SpinSystem system(7);
  for (u32 g = 0; g < 4; ++g) system.Group(1, 1, 9.0 * g);
  for (u32 g = 1; g < 4; ++g) system.Couple(g, g - 1, 3.0);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  const u32 everything = SPIN_RUN_STICKS | SPIN_RUN_GROUP_STICKS | SPIN_RUN_FID | SPIN_RUN_GROUP_FIDS;
  instance.request().Points = 64;
  instance.request().WindowStart = -10;
  instance.request().WindowEnd = 40;

  EXPECT_EQ(instance.Run(everything, 1e-6, 8), VO_ERR_UNKNOWN_ID);
  ExpectNoResults(instance.request());
  EXPECT_EQ(instance.request().Profile, nullptr);
  EXPECT_EQ(instance.Run(everything, 1e-6, 7, 5), VO_ERR_UNKNOWN_ID);

  instance.configuration().MaxManifoldDimension = 5;  // the largest manifold holds 6 states
  EXPECT_EQ(instance.Run(everything), VO_ERR_TOO_MANY_ITEMS);
  ExpectNoResults(instance.request());
  EXPECT_EQ(instance.request().Profile->LargestManifoldDimension, 6.0);
  instance.configuration().MaxManifoldDimension = 65535;

  instance.configuration().MaxExecutionTime = 1e-9;
  EXPECT_EQ(instance.Run(everything), VO_ERR_TIME_LIMIT);
  ExpectNoResults(instance.request());
  instance.configuration().MaxExecutionTime = 600;

  instance.configuration().MaxNumberOfTransitions = 10;  // 4 + 12 + 12 + 4 main and 4 + 6 + 4 combination
  EXPECT_EQ(instance.Run(everything), VO_ERR_TOO_MANY_ITEMS);
  ExpectNoResults(instance.request());
  instance.configuration().MaxNumberOfTransitions = 10000000;

  EXPECT_EQ(instance.Run(everything), VO_OK);
  EXPECT_GT(instance.request().TransitionCount, 0u);
}

// State indices travel in 16 bits: a larger manifold is refused even where the configuration
// allows it, before anything is built.
TEST(SpinRun, ManifoldAboveSixteenBitsIsRefused) {
  SpinSystem big(1);
  for (u32 g = 0; g < 20; ++g) big.Group(1, 1, 11.0 * g);
  for (u32 g = 1; g < 20; ++g) big.Couple(g, g - 1, 2.0);
  Instance instance;
  instance.configuration().FragmentIfEqvSizeExceeds = 100;  // one fragment of 20 spins
  instance.configuration().MaxManifoldDimension = 4000000000u;
  instance.configuration().MaxExecutionTime = 1e300;
  const SpinForestProfile* profile = instance.Add(big);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->LargestManifoldDimension, 184756.0);
  EXPECT_EQ(instance.Run(0), VO_ERR_TOO_MANY_ITEMS);
  ExpectNoResults(instance.request());
}

// A system added under a small dimension limit runs once the limit has been raised.
TEST(SpinRun, RaisedDimensionLimitTakesEffect) {
  SpinSystem system(1);
  system.Group(1, 1, 10.0);
  system.Group(1, 1, 18.0);
  system.Couple(1, 0, 7.0);
  Instance instance;
  instance.configuration().MaxManifoldDimension = 1;
  ASSERT_NE(instance.Add(system), nullptr);
  EXPECT_EQ(instance.Run(0), VO_ERR_TOO_MANY_ITEMS);
  instance.configuration().MaxManifoldDimension = 2;
  ASSERT_EQ(instance.Run(0), VO_OK);
  EXPECT_EQ(instance.request().TransitionCount, 4u);
}

TEST(SpinRun, ThresholdAndListCapacity) {
  SpinSystem system = ThreeSinglets(1);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  ASSERT_EQ(instance.Run(0, 1.0), VO_OK);  // intensity 1 is not above a threshold of 1
  EXPECT_EQ(instance.request().TransitionCount, 0u);
  ASSERT_EQ(instance.Run(0, 0.999), VO_OK);
  EXPECT_EQ(instance.request().TransitionCount, 3u);
  EXPECT_FALSE(instance.request().Flags & SPIN_RUN_LIST_FULL);

  SpinRunRequest& r = instance.request();
  r.MaxListedTransitions = 2;
  ASSERT_EQ(ssRunSimulation(instance.get(), &r), VO_OK);
  EXPECT_EQ(r.TransitionCount, 2u);
  EXPECT_EQ(r.Transitions[0].Frequency, 10.0);
  EXPECT_EQ(r.Transitions[1].Frequency, 30.0);
  EXPECT_TRUE(r.Flags & SPIN_RUN_LIST_FULL);

  // The reused request: the earlier results are released (the leak checker would see them),
  // and the list-full bit of the earlier run no longer stops the list.
  r.MaxListedTransitions = 3;
  ASSERT_EQ(ssRunSimulation(instance.get(), &r), VO_OK);
  EXPECT_EQ(r.TransitionCount, 3u);
  EXPECT_FALSE(r.Flags & SPIN_RUN_LIST_FULL);
}

TEST(SpinRun, ListSortedByTheRequestedKeys) {
  SpinSystem first(2), second(1);
  first.Group(1, 1, 50.0);
  first.Group(1, 1, 20.0);
  first.Group(1, 1, 35.0);
  second.Group(1, 1, 40.0);
  second.Group(1, 1, 5.0);
  second.Scale(3.0);
  Instance instance;
  ASSERT_NE(instance.Add(first), nullptr);
  ASSERT_NE(instance.Add(second), nullptr);
  struct {
    u32 flags;
    std::vector<f64> frequencies;
  } cases[] = {
      {SPIN_RUN_SORT_BY_FREQUENCY, {5, 20, 35, 40, 50}},
      {SPIN_RUN_SORT_BY_FREQUENCY | SPIN_RUN_SORT_DECREASING, {50, 40, 35, 20, 5}},
      {SPIN_RUN_SORT_BY_USER | SPIN_RUN_SORT_BY_FREQUENCY, {5, 40, 20, 35, 50}},
      {SPIN_RUN_SORT_BY_USER | SPIN_RUN_SORT_BY_SPIN | SPIN_RUN_SORT_DECREASING, {35, 20, 50, 5, 40}},
      {SPIN_RUN_SORT_BY_INTENSITY | SPIN_RUN_SORT_BY_SPIN, {50, 40, 20, 5, 35}},  // intensity after spin
      {SPIN_RUN_SORT_BY_SPIN | SPIN_RUN_SORT_BY_FREQUENCY, {40, 50, 5, 20, 35}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(instance.Run(c.flags), VO_OK);
    std::vector<f64> frequencies;
    for (const SpinTransition& t : instance.Transitions()) frequencies.push_back(t.Frequency);
    EXPECT_EQ(frequencies, c.frequencies) << std::hex << c.flags;
  }
  // The codes: order 0 and the group's index in its system; the system's id.
  ASSERT_EQ(instance.Run(SPIN_RUN_SORT_BY_FREQUENCY), VO_OK);
  const SpinTransition& t = instance.request().Transitions[2];
  EXPECT_EQ(t.Frequency, 35.0);
  EXPECT_EQ(t.Code, 2u);
  EXPECT_EQ(t.UserId, 2u);
  EXPECT_EQ(instance.request().Transitions[0].Intensity, 3.0);
}

// A run that names a system computes that system alone, and reports its profile.
TEST(SpinRun, SelectedSystemRunsAlone) {
  SpinSystem a = ThreeSinglets(1), b = ThreeSinglets(2, 15.0);
  Instance instance;
  ASSERT_NE(instance.Add(a), nullptr);
  ASSERT_NE(instance.Add(b), nullptr);
  ASSERT_EQ(instance.Run(0), VO_OK);
  EXPECT_EQ(instance.request().TransitionCount, 6u);
  ASSERT_EQ(instance.Run(0, 1e-13, 2), VO_OK);
  ASSERT_EQ(instance.request().TransitionCount, 3u);
  for (const SpinTransition& t : instance.Transitions()) EXPECT_EQ(t.UserId, 2u);
  EXPECT_EQ(instance.request().Profile, &vo::spin::FindSystem(instance.get(), 2, 0)->profile);
  // One fragment of the system by its number.
  ASSERT_EQ(instance.Run(0, 1e-13, 2, 2), VO_OK);
  ASSERT_EQ(instance.request().TransitionCount, 1u);
  EXPECT_EQ(instance.request().Transitions[0].Frequency, 35.0);
}

// Values are shared with the caller and read at every run; a later run without keep bits does
// not reuse what an earlier run kept.
TEST(SpinRun, SharedValuesAreReadAtEveryRun) {
  SpinSystem system(1);
  system.Group(1, 1, 10.0);
  system.Group(1, 1, 18.0);
  system.Couple(1, 0, 7.0);
  system.Width(1, 0.5);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  auto expectAB = [&](f64 nuA, f64 nuB, f64 j, f64 scale) {
    const f64 nu0 = (nuA + nuB) / 2, c = std::hypot(nuA - nuB, j);
    const std::vector<spin_test::Line> lines = LinesOf(instance.Transitions());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0].frequency, nu0 - j / 2 - c / 2, 1e-12);
    EXPECT_NEAR(lines[3].frequency, nu0 + j / 2 + c / 2, 1e-12);
    EXPECT_NEAR(lines[0].intensity, scale * (1 - j / c) / 2, 1e-12);
  };
  instance.request().LineWidth = 0.25;
  ASSERT_EQ(instance.Run(SPIN_KEEP_OPERATOR | SPIN_KEEP_PROJECTIONS), VO_OK);
  expectAB(10, 18, 7, 1);
  for (const SpinTransition& t : instance.Transitions())
    EXPECT_EQ(t.LineWidth, (t.Code & 0xFFFF) == 1 ? 0.75 : 0.25);
  system.Value(0, 0) = 12.0;
  system.Value(1, 0) = 4.0;
  system.ScaleValue() = 2.0;
  ASSERT_EQ(instance.Run(0), VO_OK);
  expectAB(12, 18, 4, 2);
}

TEST(SpinRun, SticksAndGroupRecords) {
  SpinSystem a(1), b(2);
  a.Group(2, 1, 10.0);  // A2 coupled to X
  a.Group(1, 1, 30.0);
  a.Couple(1, 0, 4.0);
  b.Group(1, 1, 20.0);
  Instance instance;
  instance.configuration().StickOversampling = 4;
  ASSERT_NE(instance.Add(a), nullptr);
  ASSERT_NE(instance.Add(b), nullptr);
  SpinRunRequest& r = instance.request();
  r.Points = 64;
  r.WindowStart = 0.0;
  r.WindowEnd = 40.0;
  ASSERT_EQ(instance.Run(SPIN_RUN_STICKS | SPIN_RUN_GROUP_STICKS), VO_OK);
  ASSERT_EQ(r.StickCount, 256u);
  ASSERT_EQ(r.GroupRecordCount, 3u);
  // Every record has its key, and the records add up to the stick spectrum.
  std::vector<u32> keys;
  for (u64 g = 0; g < r.GroupRecordCount; ++g) keys.push_back(r.GroupRecords[g].Key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<u32>{65536 + 0, 65536 + 1, 2 * 65536 + 0}));
  f64 total = 0.0, listed = 0.0;
  for (u32 i = 0; i < r.StickCount; ++i) {
    f64 sum = 0.0;
    for (u64 g = 0; g < r.GroupRecordCount; ++g) sum += r.GroupRecords[g].Sticks[i];
    EXPECT_NEAR(sum, r.Sticks[i], 1e-12) << i;
    total += r.Sticks[i];
  }
  for (const SpinTransition& t : instance.Transitions())
    if (t.Frequency >= 0.0 && t.Frequency < 40.0 - 40.0 / 512) listed += t.Intensity;
  EXPECT_NEAR(total, listed, 1e-12);
  EXPECT_NEAR(total, 4.0, 1e-2);  // four spin-1/2, weak combination lines aside
  // A line at WindowStart + k (width / StickCount) lands in bin k.
  EXPECT_NEAR(r.Sticks[128], 1.0, 1e-12);  // system 2 at 20
}

TEST(SpinRun, FailedRunLeavesNoResults) {
  SpinSystem system = ThreeSinglets(1);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  SpinRunRequest& r = instance.request();
  r.Points = 1000;  // no power of two: the transform refuses it
  r.WindowStart = 0.0;
  r.WindowEnd = 60.0;
  EXPECT_EQ(instance.Run(SPIN_RUN_SPECTRUM | SPIN_RUN_GROUP_FIDS), VO_ERR_ILLEGAL_ARGUMENT);
  ExpectNoResults(r);
  r.Points = 0;  // a FID of no points
  EXPECT_EQ(instance.Run(SPIN_RUN_FID), VO_ERR_MISSING_INPUT);
  ExpectNoResults(r);
  r.Points = 1024;
  EXPECT_EQ(instance.Run(SPIN_RUN_SPECTRUM | SPIN_RUN_GROUP_FIDS), VO_OK);
  EXPECT_NE(r.Signal, nullptr);
}

// Result arrays sized by the request are measured against the memory ceiling before they are
// taken.
TEST(SpinRun, OversizedResultsAreRefused) {
  SpinSystem system = ThreeSinglets(1);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  SpinRunRequest& r = instance.request();
  r.Points = 1u << 20;
  r.WindowEnd = 60.0;
  vo::SetMemoryCeilingForTesting(1u << 20);
  EXPECT_EQ(instance.Run(SPIN_RUN_FID), VO_ERR_ALLOC);
  vo::SetMemoryCeilingForTesting(0);
  ExpectNoResults(r);
  r.Points = 1024;
  EXPECT_EQ(instance.Run(SPIN_RUN_FID), VO_OK);
}

TEST(SpinRun, CloseReleasesAndNullsTheHandle) {
  SpinConfiguration* configuration = nullptr;
  cSpinForest* handle = ssOpenInstance(&configuration);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ssAccessConfiguration(handle), configuration);
  EXPECT_EQ(configuration->MaxExecutionTime, 600.0);
  EXPECT_EQ(configuration->MaxNumberOfTransitions, 10000000u);
  EXPECT_EQ(configuration->MaxManifoldDimension, 65535u);
  EXPECT_EQ(configuration->TransitionsIntensityThresholdOverride, 1e-8);
  EXPECT_EQ(configuration->DesiredFragmentationOrder, 1u);
  EXPECT_EQ(configuration->FragmentIfEqvSizeExceeds, 11u);
  EXPECT_EQ(configuration->StickOversampling, 1u);
  SpinSystem system = ThreeSinglets(1);
  ASSERT_NE(ssAddSpinSystem(handle, &system.Describe()), nullptr);
  SpinRunRequest r{};
  r.Flags = SPIN_RUN_LIST | SPIN_RUN_FID | SPIN_RUN_GROUP_FIDS;
  r.MaxListedTransitions = 10;
  r.Points = 32;
  r.WindowEnd = 50;
  ASSERT_EQ(ssRunSimulation(handle, &r), VO_OK);
  ssCloseInstance(&handle, &r);
  EXPECT_EQ(handle, nullptr);
  ExpectNoResults(r);
  EXPECT_EQ(r.Profile, nullptr);
  ssCloseInstance(&handle, &r);
  ssCloseInstance(nullptr, nullptr);
  EXPECT_EQ(ssAccessConfiguration(nullptr), nullptr);
  EXPECT_EQ(ssRunSimulation(nullptr, &r), VO_ERR_MISSING_ARGUMENT);
}

// Eleven strongly coupled spin-1/2 simulated whole, every pair of eigenstates listed: the
// intensities add up to the squared norm of the raising operator (its eigenvector bases are
// orthonormal), n 2^(n-1) entries of 1 weighted by 2 / 2^n, so n. The middle manifolds hold
// 462 states, more than one run of the amplitudes' products.
TEST(SpinRun, IntensitiesOfEveryPairSumToTheOperatorNorm) {
  const u32 n = 11;
  SpinSystem chain(5);
  for (u32 g = 0; g < n; ++g) chain.Group(1, 1, 7.0 * g + 0.9 * (g % 3));
  for (u32 g = 1; g < n; ++g) chain.Couple(g, g - 1, 6.5 + 0.2 * g);
  for (u32 g = 2; g < n; ++g) chain.Couple(g, g - 2, -1.1 + 0.05 * g);
  Instance instance;
  instance.configuration().FragmentIfEqvSizeExceeds = 100;
  instance.configuration().MaxExecutionTime = 1e300;
  instance.configuration().MaxNumberOfTransitions = 1e7;
  const SpinForestProfile* profile = instance.Add(chain);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->LargestManifoldDimension, 462.0);
  ASSERT_EQ(instance.Run(SPIN_RUN_ALL_TRANSITIONS, -1.0), VO_OK);
  const SpinRunRequest& r = instance.request();
  EXPECT_EQ(r.TransitionCount, profile->AllTransitions);
  f64 total = 0.0;
  for (u32 i = 0; i < r.TransitionCount; ++i) total += r.Transitions[i].Intensity;
  EXPECT_NEAR(total, n, 1e-9);
}

// The calculator's demonstration: three coupled spin-1/2, every transition listed in order of
// decreasing frequency, and the spectrum of the run.
TEST(SpinRun, DemonstrationSystem) {
  SpinSystem system(666);
  system.Group(1, 1, 10.0);
  system.Group(1, 1, 30.0);
  system.Group(1, 1, 40.0);
  system.Couple(1, 0, 2.0).Couple(2, 0, 1.5).Couple(2, 1, 5.0);
  Instance instance;
  const SpinForestProfile* profile = instance.Add(system);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->Branches, 1u);
  EXPECT_EQ(profile->AllTransitions, 15.0);
  SpinRunRequest& r = instance.request();
  r.Flags = 0x2540;
  r.MaxListedTransitions = 100000;
  r.IntensityThreshold = 1e-5;
  r.LineWidth = 0.1;
  r.Points = 8192;
  r.WindowStart = -20.0;
  r.WindowEnd = 100.0;
  ASSERT_EQ(ssRunSimulation(instance.get(), &r), VO_OK);
  ASSERT_GE(r.TransitionCount, 12u);
  for (u32 i = 1; i < r.TransitionCount; ++i) EXPECT_GE(r.Transitions[i - 1].Frequency, r.Transitions[i].Frequency);
  f64 total = 0.0;
  for (u32 i = 0; i < r.TransitionCount; ++i) total += r.Transitions[i].Intensity;
  EXPECT_NEAR(total, 3.0, 2e-4);  // three spins; lines below the threshold are missing
  // The spectrum peaks where the strongest line is: point k of the transformed FID lies at
  // WindowEnd - k Step (the transform puts positive offsets below the middle).
  ASSERT_NE(r.Signal, nullptr);
  ASSERT_EQ(r.Step, 120.0 / 8192);
  u32 peak = 0;
  for (u32 k = 0; k < 8192; ++k)
    if (std::hypot(r.Signal[k], r.Signal[8192 + k]) > std::hypot(r.Signal[peak], r.Signal[8192 + peak])) peak = k;
  const SpinTransition* strongest = r.Transitions;
  for (u32 i = 0; i < r.TransitionCount; ++i)
    if (r.Transitions[i].Intensity > strongest->Intensity) strongest = &r.Transitions[i];
  EXPECT_NEAR(r.WindowEnd - peak * r.Step, strongest->Frequency, r.Step);
}

}  // namespace
