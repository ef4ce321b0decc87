// Line positions and intensities of simulated spin systems against closed forms (AB family,
// first-order patterns, equivalent groups, single spins) and against the dense Hamiltonian of
// all spins (tests/reference/spin_spectra_reference.py), and fragmented against unfragmented.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "spin_test_support.h"

namespace {

using spin_test::ExpectSameLines;
using spin_test::Instance;
using spin_test::Line;
using spin_test::LinesOf;
using spin_test::MergeLines;
using spin_test::SpinSystem;

struct SpinReferenceGroup {
  u32 n, twice;
  f64 shift, quadratic, self;
};
struct SpinReferencePair {
  u32 i, j;
  f64 coupling, second;
};
struct SpinReferenceLine {
  f64 frequency, intensity;
};
struct SpinReferenceCase {
  const char* name;
  f64 scale;
  u32 strongest;  // only that many of the strongest lines are given (0: every line of 1e-8 or more)
  std::vector<SpinReferenceGroup> groups;
  std::vector<SpinReferencePair> pairs;
  std::vector<SpinReferenceLine> lines;
};

#include "spin_spectra_reference.inc"

constexpr f64 kRelative = 1e-9;

// The lines of one system, every transition listed.
std::vector<Line> Simulate(SpinSystem& system, u32 flags = SPIN_RUN_ALL_TRANSITIONS, u32 fragmentAbove = 11) {
  Instance instance;
  instance.configuration().FragmentIfEqvSizeExceeds = fragmentAbove;
  EXPECT_NE(instance.Add(system), nullptr);
  EXPECT_EQ(instance.Run(flags), VO_OK);
  return LinesOf(instance.Transitions());
}

// Two spin-1/2 with any shifts and coupling: four lines nu0 + (+-J -+ C)/2 with C =
// sqrt(dnu^2 + J^2), the two of intensity (1 + J/C)/2 being nu0 - J/2 + C/2 and nu0 + J/2 - C/2.
struct TwoSpinCase {
  const char* name;
  f64 nuA, nuB, coupling;
};

TEST(SpinSpectra, TwoSpinSystemsMatchTheClosedForm) {
  const TwoSpinCase cases[] = {
      {"AX", 10.0, 110.0, 7.0},       {"AB", 10.0, 18.0, 7.0},        {"AB negative J", 10.0, 18.0, -7.0},
      {"AB reversed", 30.0, 12.0, 4.5}, {"A2 as two groups", 20.0, 20.0, 6.0}, {"weakly coupled", -50.0, 250.0, 0.25},
  };
  for (const TwoSpinCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpinSystem system(1);
    system.Group(1, 1, c.nuA);
    system.Group(1, 1, c.nuB);
    system.Couple(1, 0, c.coupling);
    const f64 nu0 = (c.nuA + c.nuB) / 2, big = std::hypot(c.nuA - c.nuB, c.coupling), j = c.coupling;
    const f64 strong = (1 + j / big) / 2, weak = (1 - j / big) / 2;
    const std::vector<Line> expected = MergeLines({{nu0 - j / 2 + big / 2, strong},
                                                   {nu0 + j / 2 - big / 2, strong},
                                                   {nu0 - j / 2 - big / 2, weak},
                                                   {nu0 + j / 2 + big / 2, weak}},
                                                  1e-6, 1e-9);
    ExpectSameLines(expected, Simulate(system, 0), kRelative, 100.0);
  }
}

// With a second coupling D equal to J the flip-flop term vanishes and the zz coefficient is
// J + 2D = 3J: the exact first-order pattern, each line of a spin-1/2 among three of weight 1/4.
TEST(SpinSpectra, FirstOrderPatternOfThreeSpins) {
  const f64 nu[3] = {10.0, 30.0, 45.0};
  const f64 j[3][3] = {{0, 2.0, 1.5}, {2.0, 0, 5.0}, {1.5, 5.0, 0}};
  SpinSystem system(1);
  for (f64 shift : nu) system.Group(1, 1, shift);
  for (u32 a = 1; a < 3; ++a)
    for (u32 b = 0; b < a; ++b) {
      system.Couple(a, b, j[a][b]);
      system.Second(a, b, j[a][b]);
    }
  std::vector<Line> expected;
  for (u32 a = 0; a < 3; ++a) {
    const u32 p = (a + 1) % 3, q = (a + 2) % 3;
    for (f64 sp : {-0.5, 0.5})
      for (f64 sq : {-0.5, 0.5}) expected.push_back({nu[a] + 3 * j[a][p] * sp + 3 * j[a][q] * sq, 0.25});
  }
  ExpectSameLines(MergeLines(expected, 1e-6, 1e-9), Simulate(system, 0), kRelative, 100.0);
}

// Groups of equivalent spins and single spins of spin above 1/2.
struct SingleGroupCase {
  const char* name;
  u32 n, twice;
  f64 quadratic, self;
  std::vector<Line> lines;  // at shift 15
  u32 listed;               // entries in the list
};

TEST(SpinSpectra, SingleGroupsMatchTheClosedForm) {
  const SingleGroupCase cases[] = {
      {"spin 1/2", 1, 1, 0, 0, {{15, 1}}, 1},
      {"A2: one line of two spins", 2, 1, 0, 0, {{15, 2}}, 2},
      {"A3: one line of three spins", 3, 1, 0, 0, {{15, 3}}, 4},
      {"spin 1: two transitions of 2 * 2/3", 1, 2, 0, 0, {{15, 8.0 / 3}}, 2},
      {"spin 1, quadratic term q: nu -+ q", 1, 2, 0.75, 0, {{14.25, 4.0 / 3}, {15.75, 4.0 / 3}}, 2},
      {"spin 1, self second coupling D: nu -+ 1.5 D", 1, 2, 0, 2.0, {{12, 4.0 / 3}, {18, 4.0 / 3}}, 2},
      {"spin 3/2, quadratic term: three lines 3:4:3", 1, 3, 1.0, 0, {{13, 1.5}, {15, 2}, {17, 1.5}}, 3},
  };
  for (const SingleGroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpinSystem system(1);
    system.Group(c.n, c.twice, 15.0);
    if (c.quadratic != 0) system.Quadratic(0, c.quadratic);
    if (c.self != 0) system.Second(0, 0, c.self);
    Instance instance;
    ASSERT_NE(instance.Add(system), nullptr);
    ASSERT_EQ(instance.Run(SPIN_RUN_ALL_TRANSITIONS), VO_OK);
    EXPECT_EQ(instance.request().TransitionCount, c.listed);
    ExpectSameLines(c.lines, LinesOf(instance.Transitions()), kRelative, 100.0);
  }
}

// Every given line is among the simulated ones, and every simulated line of more than 1e-7 is
// among the given ones; or, where only the strongest lines are given, the same number of the
// strongest simulated lines are those.
void ExpectReferenceLines(const SpinReferenceCase& c, const std::vector<Line>& simulated) {
  std::vector<Line> expected;
  for (const SpinReferenceLine& line : c.lines) expected.push_back({line.frequency, line.intensity});
  if (c.strongest) {
    std::vector<Line> strongest = simulated;
    std::sort(strongest.begin(), strongest.end(), [](const Line& a, const Line& b) { return a.intensity > b.intensity; });
    ASSERT_GE(strongest.size(), c.strongest);
    strongest.resize(c.strongest);
    std::sort(strongest.begin(), strongest.end(), [](const Line& a, const Line& b) { return a.frequency < b.frequency; });
    ExpectSameLines(expected, strongest, kRelative, 100.0);
    return;
  }
  auto nearest = [](const std::vector<Line>& lines, f64 frequency) {
    const Line* best = nullptr;
    for (const Line& line : lines)
      if (!best || std::fabs(line.frequency - frequency) < std::fabs(best->frequency - frequency)) best = &line;
    return best;
  };
  for (const Line& line : expected) {
    const Line* found = nearest(simulated, line.frequency);
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->frequency, line.frequency, kRelative * std::max(std::fabs(line.frequency), 100.0));
    EXPECT_NEAR(found->intensity, line.intensity, kRelative * std::max(line.intensity, 1.0)) << line.frequency;
  }
  for (const Line& line : simulated) {
    if (line.intensity <= 1e-7) continue;
    const Line* found = nearest(expected, line.frequency);
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->frequency, line.frequency, kRelative * std::max(std::fabs(line.frequency), 100.0));
  }
}

TEST(SpinSpectra, DenseHamiltonianReference) {
  for (const SpinReferenceCase& c : kSpinReferenceCases) {
    SCOPED_TRACE(c.name);
    SpinSystem system(7);
    system.Scale(c.scale);
    for (u32 g = 0; g < c.groups.size(); ++g) {
      const SpinReferenceGroup& group = c.groups[g];
      system.Group(group.n, group.twice, group.shift);
      if (group.quadratic != 0) system.Quadratic(g, group.quadratic);
      if (group.self != 0) system.Second(g, g, group.self);
    }
    for (const SpinReferencePair& pair : c.pairs) {
      system.Couple(pair.i, pair.j, pair.coupling);
      if (pair.second != 0) system.Second(pair.i, pair.j, pair.second);
    }
    Instance instance;
    ASSERT_NE(instance.Add(system), nullptr);
    ASSERT_EQ(instance.Run(SPIN_RUN_ALL_TRANSITIONS, 1e-14), VO_OK);
    ExpectReferenceLines(c, LinesOf(instance.Transitions(), 1e-8, 0.0));
  }
}

// Equivalent groups declared as such split into composite spins; declared as separate spins
// with equal shifts and couplings they are simulated whole. Both give the same lines.
TEST(SpinSpectra, CompositeSpinsMatchTheSeparateSpins) {
  SpinSystem grouped(1), separate(2);
  grouped.Group(3, 1, 10.0);
  grouped.Group(2, 1, 19.0);
  grouped.Couple(1, 0, 6.0);
  for (u32 s = 0; s < 5; ++s) separate.Group(1, 1, s < 3 ? 10.0 : 19.0);
  for (u32 a = 3; a < 5; ++a)
    for (u32 b = 0; b < 3; ++b) separate.Couple(a, b, 6.0);
  separate.Couple(1, 0, 2.5).Couple(2, 0, 2.5).Couple(2, 1, 2.5).Couple(4, 3, -1.0);  // inside a group: invisible
  ExpectSameLines(Simulate(separate), Simulate(grouped), kRelative, 100.0);
}

// A chain with zz couplings only (J = D) is first order, so cutting it into fragments of
// coupling distance 1 loses nothing: each spin's lines depend on its neighbours only.
SpinSystem IsingChain(u32 spins) {
  SpinSystem chain(3);
  for (u32 s = 0; s < spins; ++s) chain.Group(1, 1, 20.0 * s + 3.0 * (s % 2));
  for (u32 s = 1; s < spins; ++s) {
    const f64 j = 1.0 + 0.25 * s;
    chain.Couple(s, s - 1, j);
    chain.Second(s, s - 1, j);
  }
  return chain;
}

TEST(SpinSpectra, FragmentedFirstOrderChainMatchesTheWholeChain) {
  SpinSystem small = IsingChain(8);
  const std::vector<Line> whole = Simulate(small, 0, 11);
  const std::vector<Line> fragmented = Simulate(small, 0, 4);
  EXPECT_EQ(whole.size(), 4u * 6 + 2 * 2);
  ExpectSameLines(whole, fragmented, kRelative, 100.0);
}

TEST(SpinSpectra, FragmentedLargeChainMatchesItsExactSpectrum) {
  constexpr u32 kSpins = 14;
  SpinSystem chain = IsingChain(kSpins);
  std::vector<Line> expected;
  for (u32 s = 0; s < kSpins; ++s) {
    const f64 nu = 20.0 * s + 3.0 * (s % 2);
    const f64 left = s > 0 ? 3 * (1.0 + 0.25 * s) : 0.0, right = s + 1 < kSpins ? 3 * (1.0 + 0.25 * (s + 1)) : 0.0;
    for (f64 a : {-0.5, 0.5})
      for (f64 b : {-0.5, 0.5}) expected.push_back({nu + left * a + right * b, 0.25});
  }
  Instance instance;  // the default configuration fragments a system of 14 spins
  const SpinForestProfile* profile = instance.Add(chain);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->EquivalentSize, kSpins);
  EXPECT_GT(profile->ExeSubsystems, 1u);
  ASSERT_EQ(instance.Run(0), VO_OK);
  ExpectSameLines(MergeLines(expected, 1e-6, 1e-9), LinesOf(instance.Transitions()), kRelative, 100.0);
}

}  // namespace
