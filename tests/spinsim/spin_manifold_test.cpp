// State counts, the cost estimate, the basis order and the raising operator of manifolds.
#include "spinsim/spin_manifold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "spin_test_support.h"
#include "spinsim/spin_system.h"

namespace {

using spin_test::Instance;
using spin_test::SpinSystem;

// Every level state of the spins (k_i from 0 to 2I_i), in lexicographic order.
std::vector<std::vector<u32>> AllStates(const std::vector<u32>& twice) {
  // Enumeration starts from a single empty state, so each spin multiplies the count by 2I+1. For
  // example, {1, 2} gives 2 * 3 = 6 states. Appending k innermost keeps the lexicographic order.
  std::vector<std::vector<u32>> states{{}};
  for (u32 t : twice) {
    std::vector<std::vector<u32>> longer;
    for (const auto& s : states)
      for (u32 k = 0; k <= t; ++k) {
        longer.push_back(s);
        longer.back().push_back(k);
      }
    states = longer;
  }
  return states;
}

// The six counts by enumeration: per state, the spins that can be raised (U) or lowered (L),
// the ordered pairs raised/lowered (X), the two-step raisings (R: one spin twice or two spins
// once) and those with one more spin lowered (C).
struct Enumerated {
  std::vector<f64> S, U, L, X, R, C;
};
Enumerated Enumerate(const std::vector<u32>& twice) {
  // top is the sum of the 2I values, and a state's manifold m is the sum of its levels, so the
  // manifolds run from 0 to top and each count vector gets top + 1 slots.
  u32 top = 0;
  for (u32 t : twice) top += t;
  Enumerated e;
  for (auto* v : {&e.S, &e.U, &e.L, &e.X, &e.R, &e.C}) v->assign(top + 1, 0.0);
  const size_t n = twice.size();
  for (const auto& k : AllStates(twice)) {
    u32 m = 0;
    for (u32 level : k) m += level;
    auto up = [&](size_t i) { return k[i] < twice[i]; };
    auto down = [&](size_t i) { return k[i] > 0; };
    e.S[m] += 1;
    for (size_t p = 0; p < n; ++p) {
      e.U[m] += up(p);
      e.L[m] += down(p);
      for (size_t q = 0; q < n; ++q)
        if (q != p) e.X[m] += up(p) && down(q);
      // R counts each way to raise by two levels: one spin with room for two more, or an unordered
      // pair p < q with each raisable once. For each such raising, C adds the other spins that can
      // still be lowered.
      if (k[p] + 2 <= twice[p]) {  // p raised twice
        e.R[m] += 1;
        for (size_t r = 0; r < n; ++r) e.C[m] += r != p && down(r);
      }
      for (size_t q = p + 1; q < n; ++q) {  // p and q raised once
        if (!up(p) || !up(q)) continue;
        e.R[m] += 1;
        for (size_t r = 0; r < n; ++r) e.C[m] += r != p && r != q && down(r);
      }
    }
  }
  return e;
}

// CountStates must agree with brute-force enumeration in every manifold. The last list has 2I
// values summing to 14, so it has 15 manifolds.
TEST(SpinStateCounts, HalvingMatchesEnumeration) {
  const std::vector<std::vector<u32>> lists = {{1}, {2}, {1, 1, 1}, {1, 2, 3}, {1, 1, 1, 1, 2}, {3, 1, 2, 2, 1, 1, 4}};
  for (const auto& twice : lists) {
    vo::spin::StateCounts counts;
    ASSERT_EQ(vo::spin::CountStates(static_cast<u32>(twice.size()), twice.data(), &counts), VO_OK);
    const Enumerated e = Enumerate(twice);
    ASSERT_EQ(counts.top + 1, e.S.size());
    for (u32 m = 0; m <= counts.top; ++m) {
      SCOPED_TRACE(::testing::Message() << "list of " << twice.size() << " spins, manifold " << m);
      EXPECT_EQ(counts.S[m], e.S[m]);
      EXPECT_EQ(counts.U[m], e.U[m]);
      EXPECT_EQ(counts.L[m], e.L[m]);
      EXPECT_EQ(counts.X[m], e.X[m]);
      EXPECT_EQ(counts.R[m], e.R[m]);
      EXPECT_EQ(counts.C[m], e.C[m]);
    }
  }
  // Three spin-1/2.
  const u32 three[] = {1, 1, 1};
  vo::spin::StateCounts c;
  ASSERT_EQ(vo::spin::CountStates(3, three, &c), VO_OK);
  // Worked values for three spin-1/2: manifold 1 holds 3 states, each with 2 raisable spins,
  // giving U = 6. Manifold 0 has nothing to lower, giving L = 0.
  EXPECT_EQ(std::vector<f64>(c.S, c.S + 4), (std::vector<f64>{1, 3, 3, 1}));
  EXPECT_EQ(std::vector<f64>(c.U, c.U + 4), (std::vector<f64>{3, 6, 3, 0}));
  EXPECT_EQ(std::vector<f64>(c.L, c.L + 4), (std::vector<f64>{0, 3, 6, 3}));
}

TEST(SpinStateCounts, EquivalentSize) {
  struct {
    std::vector<u32> n, twice;
    u32 size;
  } cases[] = {
      {{1, 1, 1}, {1, 1, 1}, 3}, {{1}, {2}, 2},          {{1}, {1}, 1},         {{3}, {1}, 3},
      {{2, 1}, {2, 1}, 4},       {{0, 4}, {5, 0}, 0},    {{14}, {1}, 14},       {{1, 1}, {2, 2}, 3},
  };
  // The cases expect 0 when one group has no spins and the other has 2I = 0. Two single spin-1
  // groups expect 3.
  for (const auto& c : cases) {
    std::vector<u32> flags(c.n.size(), 0);
    SpinSystemDescription d{};
    d.GroupCount = static_cast<u32>(c.n.size());
    d.EquivalentSpins = const_cast<u32*>(c.n.data());
    d.TwiceSpin = const_cast<u32*>(c.twice.data());
    d.GroupFlags = flags.data();
    EXPECT_EQ(vo::spin::EquivalentSize(d), c.size) << c.n.size() << " groups, first 2I " << c.twice[0];
  }
}

// The one executable node of a system that splits no further.
cSpinSystem* Executable(Instance& instance, u32 userId) {
  cSpinSystem* node = vo::spin::FindSystem(instance.get(), userId, 0);
  while (node && node->Stage() != 7) node = node->FirstChildSystem();
  return node;
}

TEST(SpinManifolds, BasisFollowsTheLevelOrder) {
  const std::vector<u32> twice = {1, 2, 1, 3};
  SpinSystem system(5);
  for (u32 t : twice) system.Group(1, t, 10.0 * t);
  for (u32 i = 1; i < twice.size(); ++i) system.Couple(i, i - 1, 1.0);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  cSpinSystem* node = Executable(instance, 5);
  ASSERT_NE(node, nullptr);
  // The top manifold is 1 + 2 + 1 + 3 = 7.
  ASSERT_EQ(node->profile.TopManifoldIndex, 7u);
  const auto states = AllStates(twice);  // lexicographic already
  for (u32 m = 0; m <= 7; ++m) {
    cSpinManifold& manifold = node->manifolds[m];
    std::vector<std::vector<u32>> expected;
    for (const auto& s : states) {
      u32 sum = 0;
      for (u32 k : s) sum += k;
      if (sum == m) expected.push_back(s);
    }
    ASSERT_EQ(manifold.dimension, expected.size());
    // BuildBasis must run for a manifold before its basis is read.
    ASSERT_EQ(vo::spin::BuildBasis(node, &manifold), VO_OK);
    for (u32 s = 0; s < manifold.dimension; ++s)
      EXPECT_EQ(std::vector<u32>(manifold.basis + s * 4, manifold.basis + s * 4 + 4), expected[s]) << m << "/" << s;
  }
}

TEST(SpinManifolds, RaisingOperatorOfASpinOne) {
  SpinSystem system(5);
  system.Group(1, 2, 3.0);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  cSpinSystem* node = Executable(instance, 5);
  ASSERT_NE(node, nullptr);
  // A spin-1 has levels 0, 1 and 2, giving three one-state manifolds. Its weight is 2 over its 3
  // states.
  ASSERT_EQ(node->profile.NumberOfManifolds, 3u);
  EXPECT_DOUBLE_EQ(node->profile.WeightFactor, 2.0 / 3.0);
  for (u32 m = 0; m < 3; ++m) {
    EXPECT_EQ(node->manifolds[m].dimension, 1u);
    ASSERT_EQ(vo::spin::BuildBasis(node, &node->manifolds[m]), VO_OK);
  }
  for (u32 m = 0; m < 2; ++m) {
    cSpinManifold& lower = node->manifolds[m];
    // Each raising step has a single entry at pair index 0. Its value sqrt(I(I+1) - m(m+1)) with I
    // = 1 is sqrt(2) for both m = -1 and m = 0.
    ASSERT_EQ(vo::spin::BuildRaisingOperator(node, &lower, &node->manifolds[m + 1]), VO_OK);
    ASSERT_EQ(lower.operatorCount, 1u);
    EXPECT_EQ(lower.operatorPairs[0], 0u);
    EXPECT_DOUBLE_EQ(lower.operatorValues[0], std::sqrt(2.0));
  }
}

// The estimate of three coupled spin-1/2: manifolds 1, 3, 3, 1; main transitions 3 + 6 + 3; one
// first combination transition per middle pair; all pairs 3 + 9 + 3; and the time and memory
// by the estimate's formulas.
TEST(SpinManifolds, EstimateOfThreeCoupledSpins) {
  SpinSystem system(9);
  for (u32 g = 0; g < 3; ++g) system.Group(1, 1, 10.0 * g);
  // Groups 0 and 2 are not coupled directly, but the path through group 1 keeps all three in one
  // fragment, the root itself.
  system.Couple(1, 0, 2.0).Couple(2, 1, 5.0);
  Instance instance;
  const SpinForestProfile* instanceProfile = instance.Add(system);
  ASSERT_NE(instanceProfile, nullptr);
  cSpinSystem* node = Executable(instance, 9);
  ASSERT_EQ(node, vo::spin::FindSystem(instance.get(), 9, 0));  // the root itself is executable
  const SpinForestProfile& p = node->profile;
  EXPECT_EQ(p.NumberOfManifolds, 4u);
  EXPECT_EQ(p.LargestManifoldDimension, 3.0);
  EXPECT_EQ(p.NumberOfStates, 8.0);
  EXPECT_EQ(p.MainTransitions, 12.0);
  EXPECT_EQ(p.C1Transitions, 3.0);
  EXPECT_EQ(p.AllTransitions, 15.0);
  // The weight 0.25 is 2 divided by the 8 states.
  EXPECT_DOUBLE_EQ(p.WeightFactor, 0.25);
  const f64 n = 3, dims[] = {1, 3, 3, 1}, mains[] = {3, 6, 3, 0};
  f64 time = 0, memory = 0;
  for (int m = 0; m < 4; ++m) {
    const f64 d = dims[m], t = mains[m];
    // Each manifold's step cost is multiplied by its dimension and summed, then scaled by 1e-8.
    // From manifold 1 onward, the step also pays for the transitions coming up from the manifold
    // below.
    f64 step = n / 20 + 2 * d + 3 * d * d + (2 * n + 1) * d + n;
    if (m > 0) {
      const f64 before = dims[m - 1];
      step += d / 20 + t + 3 * before * t;
      // Memory is the largest need over any pair of adjacent manifolds, not a sum.
      memory = std::max(memory, 4 * n * (d + before) + 16 * t + 8 * d * (d + 1) + 8 * before * (before + 1) +
                                    8 * n * (d + before));
    }
    time += step * d;
  }
  EXPECT_DOUBLE_EQ(p.ExecutionTime, time * 1e-8);
  EXPECT_DOUBLE_EQ(p.BytesOfRAM, memory);
  // With only this one system added, the instance profile's time equals the node's.
  EXPECT_EQ(instanceProfile->ExecutionTime, p.ExecutionTime);
}

}  // namespace
