// How added systems are split into fragments, and what the profiles record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "runtime/memory.h"
#include "spin_test_support.h"
#include "spinsim/spin_system.h"

namespace {

using spin_test::Instance;
using spin_test::SpinSystem;

struct Leaf {
  std::vector<u32> rootGroups;  // the fragment's groups, as indices of the added system
  std::vector<u32> twice;
  std::vector<u32> flags;
  f64 weight;
  u32 enabled;  // the profile's count of reported groups
};

std::vector<Leaf> Leaves(cSpinForest* instance, u32 userId) {
  std::vector<Leaf> leaves;
  cSpinSystem* root = vo::spin::FindSystem(instance, userId, 0);
  for (cVoTreeNode* n = root; n; n = n->NextInPreorder(root)) {
    auto* node = static_cast<cSpinSystem*>(n);
    if (node->Stage() != 7) continue;
    EXPECT_EQ(node->description.Executable, 1u);
    const u32 k = node->GroupCount();
    leaves.push_back({std::vector<u32>(node->rootMap, node->rootMap + k),
                      std::vector<u32>(node->description.TwiceSpin, node->description.TwiceSpin + k),
                      std::vector<u32>(node->description.GroupFlags, node->description.GroupFlags + k),
                      node->profile.WeightFactor, node->profile.EnabledEqvGroups});
  }
  return leaves;
}

SpinSystem Chain(u32 userId, u32 spins) {
  SpinSystem chain(userId);
  for (u32 s = 0; s < spins; ++s) chain.Group(1, 1, 15.0 * s);
  for (u32 s = 1; s < spins; ++s) chain.Couple(s, s - 1, 1.0);
  return chain;
}

TEST(SpinFragmentation, InactiveSystemLeavesNothing) {
  SpinSystem none(1);
  none.Group(0, 1, 5.0);
  none.Group(3, 0, 7.0);
  none.Couple(1, 0, 2.0);
  Instance instance;
  const SpinForestProfile* profile = instance.Add(none);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->Branches, 0u);
  EXPECT_EQ(vo::spin::FindSystem(instance.get(), 1, 0), nullptr);
  // An empty system too; the id is free again afterwards.
  SpinSystem empty(1);
  EXPECT_NE(instance.Add(empty), nullptr);
  SpinSystem one(1);
  one.Group(1, 1, 5.0);
  ASSERT_NE(instance.Add(one), nullptr);
  EXPECT_EQ(instance.Add(one), nullptr);
}

TEST(SpinFragmentation, CoupledSystemIsExecutableItself) {
  SpinSystem three(1);
  for (u32 g = 0; g < 3; ++g) three.Group(1, 1, 10.0 * (g + 1));
  three.Couple(1, 0, 2).Couple(2, 0, 1.5).Couple(2, 1, 5);
  Instance instance;
  ASSERT_NE(instance.Add(three), nullptr);
  const cSpinSystem* root = vo::spin::FindSystem(instance.get(), 1, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Stage(), 7u);
  EXPECT_EQ(root->profile.Subsystems, 1u);
  EXPECT_EQ(root->profile.ExeSubsystems, 1u);
  EXPECT_EQ(root->profile.EquivalentSize, 3u);
  EXPECT_EQ(root->FirstChildSystem(), nullptr);
}

TEST(SpinFragmentation, UncoupledPairsAreTwoFragments) {
  SpinSystem pairs(1);
  for (u32 g = 0; g < 4; ++g) pairs.Group(1, 1, 10.0 * (g + 1));
  pairs.Couple(2, 0, 3.0).Couple(3, 1, 4.0);
  Instance instance;
  const SpinForestProfile* profile = instance.Add(pairs);
  ASSERT_NE(profile, nullptr);
  const cSpinSystem* root = vo::spin::FindSystem(instance.get(), 1, 0);
  EXPECT_EQ(root->Stage(), 2u);
  EXPECT_EQ(root->profile.Subsystems, 3u);  // the split and the two leaves
  EXPECT_EQ(root->profile.ExeSubsystems, 2u);
  const std::vector<Leaf> leaves = Leaves(instance.get(), 1);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[0].rootGroups, (std::vector<u32>{0, 2}));
  EXPECT_EQ(leaves[1].rootGroups, (std::vector<u32>{1, 3}));
  // The profile sums the leaves' estimates.
  EXPECT_EQ(root->profile.NumberOfManifolds, 6u);
  EXPECT_EQ(root->profile.MainTransitions, 8.0);
  EXPECT_EQ(profile->NumberOfStates, 8.0);
  // Fragments are found by their numbers, in the order they were made.
  EXPECT_EQ(vo::spin::FindSystem(instance.get(), 1, 1)->rootMap[1], 2u);
  EXPECT_EQ(vo::spin::FindSystem(instance.get(), 1, 2)->rootMap[1], 3u);
  EXPECT_EQ(vo::spin::FindSystem(instance.get(), 1, 3), nullptr);
}

TEST(SpinFragmentation, SpeciesAreSeparated) {
  SpinSystem mixed(1);
  mixed.Group(1, 1, 10.0, 0);
  mixed.Group(1, 1, 40.0, 5);
  mixed.Group(1, 1, 20.0, 0);
  mixed.Couple(1, 0, 150.0).Couple(2, 0, 7.0).Couple(2, 1, 10.0);
  Instance instance;
  ASSERT_NE(instance.Add(mixed), nullptr);
  const cSpinSystem* root = vo::spin::FindSystem(instance.get(), 1, 0);
  ASSERT_EQ(root->classCount, 2u);
  EXPECT_EQ(root->classKeys[0], 0u);
  EXPECT_EQ(root->classKeys[1], 5u);
  EXPECT_EQ(root->classSizes[0], 2u);
  EXPECT_EQ(root->classSizes[1], 1u);
  const std::vector<Leaf> leaves = Leaves(instance.get(), 1);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[0].rootGroups, (std::vector<u32>{0, 2}));
  EXPECT_EQ(leaves[1].rootGroups, (std::vector<u32>{1}));
}

// Equivalent groups become composite spins of every total spin, weighted by their share of
// states; the estimate then gives each fragment 2 / (number of its states) on top.
TEST(SpinFragmentation, EquivalentGroupsBecomeCompositeSpins) {
  struct {
    const char* name;
    u32 n, twice;
    std::map<u32, f64> leafWeight;  // 2F -> weight of the executable fragment
  } cases[] = {
      {"three spin-1/2: quartet and two doublets", 3, 1, {{3, 0.5 * 2 / 4}, {1, 0.5 * 2 / 2}}},
      {"two spin-1/2: triplet, the singlet dropped", 2, 1, {{2, 0.75 * 2 / 3}}},
      {"two spin-1: 2F = 4, 2, 0 of weights 5, 3, 1 in 9", 2, 2, {{4, 5.0 / 9 * 2 / 5}, {2, 3.0 / 9 * 2 / 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpinSystem system(1);
    system.Group(c.n, c.twice, 12.0);
    Instance instance;
    ASSERT_NE(instance.Add(system), nullptr);
    std::map<u32, f64> weights;
    for (const Leaf& leaf : Leaves(instance.get(), 1)) {
      ASSERT_EQ(leaf.twice.size(), 1u);
      weights[leaf.twice[0]] = leaf.weight;
    }
    ASSERT_EQ(weights.size(), c.leafWeight.size());
    for (const auto& [twiceF, weight] : c.leafWeight) EXPECT_DOUBLE_EQ(weights[twiceF], weight) << twiceF;
  }
}

// A chain of 14 spin-1/2 (equivalent size 14 > 11) cut at coupling distance 1: fragments of
// three neighbours, each group reported by exactly one fragment and flagged in the others.
TEST(SpinFragmentation, LongChainIsCutIntoNeighbourhoods) {
  SpinSystem chain = Chain(1, 14);
  Instance instance;
  ASSERT_NE(instance.Add(chain), nullptr);
  const std::vector<Leaf> leaves = Leaves(instance.get(), 1);
  ASSERT_EQ(leaves.size(), 12u);
  std::vector<u32> reportedBy(14, 0);
  for (size_t f = 0; f < leaves.size(); ++f) {
    const Leaf& leaf = leaves[f];
    const u32 seed = static_cast<u32>(f) + 1;
    EXPECT_EQ(leaf.rootGroups, (std::vector<u32>{seed - 1, seed, seed + 1}));
    for (size_t j = 0; j < leaf.rootGroups.size(); ++j)
      if (!(leaf.flags[j] & 1)) ++reportedBy[leaf.rootGroups[j]];
    EXPECT_EQ(leaf.flags[1] & 1, 0u);  // the seed is always reported
    EXPECT_EQ(leaf.enabled, static_cast<u32>(std::count(leaf.flags.begin(), leaf.flags.end(), 0u)));
  }
  EXPECT_EQ(reportedBy, std::vector<u32>(14, 1));
  EXPECT_EQ(leaves.front().flags, (std::vector<u32>{0, 0, 1}));
  EXPECT_EQ(leaves.back().flags, (std::vector<u32>{1, 0, 0}));
}

// An order beyond the chain's reach tries ever smaller distances until a group no longer
// reaches all others: order 6 for 14 spins, whatever the configured order.
TEST(SpinFragmentation, HugeOrderFallsBackToTheLargestUsefulDistance) {
  SpinSystem chain = Chain(1, 14);
  Instance instance;
  instance.configuration().DesiredFragmentationOrder = 4000000000u;
  ASSERT_NE(instance.Add(chain), nullptr);
  const std::vector<Leaf> leaves = Leaves(instance.get(), 1);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[0].rootGroups.size(), 13u);
  EXPECT_EQ(leaves[0].rootGroups.front(), 0u);
  EXPECT_EQ(leaves[1].rootGroups.front(), 1u);
  u32 reported = 0;
  for (const Leaf& leaf : leaves)
    for (u32 flag : leaf.flags) reported += !(flag & 1);
  EXPECT_EQ(reported, 14u);
}

TEST(SpinFragmentation, InstanceProfileSumsTheSystems) {
  SpinSystem a(1), b(2);
  a.Group(1, 1, 1.0);
  a.Group(1, 1, 9.0);
  a.Couple(1, 0, 1.0);
  b.Group(1, 2, 4.0);
  Instance instance;
  ASSERT_NE(instance.Add(a), nullptr);
  const SpinForestProfile* p = instance.Add(b);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Branches, 2u);
  EXPECT_EQ(p->EquivalentSize, 2u + 2u);
  EXPECT_EQ(p->TopManifoldIndex, 2u + 2u);
  EXPECT_EQ(p->EnabledEqvGroups, 3u);
  EXPECT_EQ(p->NumberOfManifolds, 3u + 3u);
  EXPECT_EQ(p->LargestManifoldDimension, 2.0);
  EXPECT_EQ(p->MainTransitions, 4.0 + 2.0);
}

// Descriptions the engine cannot hold are refused, with the reason kept in the instance.
TEST(SpinFragmentation, RefusedDescriptions) {
  Instance instance;
  EXPECT_EQ(ssAddSpinSystem(instance.get(), nullptr), nullptr);
  EXPECT_EQ(vo::spin::LastAddStatus(instance.get()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(ssAddSpinSystem(nullptr, &SpinSystem(1).Describe()), nullptr);

  SpinSystem zero(0), wide(70000), fine(3);
  zero.Group(1, 1, 1.0);
  wide.Group(1, 1, 1.0);
  EXPECT_EQ(instance.Add(zero), nullptr);
  EXPECT_EQ(vo::spin::LastAddStatus(instance.get()), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(instance.Add(wide), nullptr);

  fine.Group(1, 1, 1.0);
  SpinSystemDescription missing = fine.Describe();
  missing.TwiceSpin = nullptr;
  EXPECT_EQ(ssAddSpinSystem(instance.get(), &missing), nullptr);
  EXPECT_EQ(vo::spin::LastAddStatus(instance.get()), VO_ERR_MISSING_INPUT);

  SpinSystem huge(4);
  huge.Group(40000, 1, 1.0);
  huge.Group(30000, 1, 2.0);
  EXPECT_EQ(instance.Add(huge), nullptr);
  EXPECT_EQ(vo::spin::LastAddStatus(instance.get()), VO_ERR_TOO_MANY_ITEMS);

  ASSERT_NE(instance.Add(fine), nullptr);
  EXPECT_EQ(instance.Add(fine), nullptr);
  EXPECT_EQ(vo::spin::LastAddStatus(instance.get()), VO_ERR_DUPLICATE_ID);
  EXPECT_NE(vo::spin::FindSystem(instance.get(), 3, 0), nullptr);
}

// A null address in a value table reads as 0: the group is uncoupled there. A missing intensity
// scale is 1.
TEST(SpinFragmentation, NullValueAddressReadsAsZero) {
  SpinSystem system(1);
  system.Group(1, 1, 10.0);
  system.Group(1, 1, 30.0);
  system.Couple(1, 0, 4.0);
  SpinSystemDescription d = system.Describe();
  std::vector<f64*> table(d.ShiftsAndCouplings, d.ShiftsAndCouplings + 3);
  table[1] = nullptr;  // the coupling
  d.ShiftsAndCouplings = table.data();
  d.IntensityScale = nullptr;
  Instance instance;
  ASSERT_NE(ssAddSpinSystem(instance.get(), &d), nullptr);
  EXPECT_EQ(Leaves(instance.get(), 1).size(), 2u);
  ASSERT_EQ(instance.Run(0), VO_OK);
  ASSERT_EQ(instance.request().TransitionCount, 2u);
  EXPECT_EQ(instance.request().Transitions[0].Intensity, 1.0);
}

// A system whose splitting fails half way leaves the instance: simulating the fragments made
// so far would report part of the system as all of it.
TEST(SpinFragmentation, FailedSplitLeavesNothingBehind) {
  SpinSystem system(1);
  system.Group(1, 1, 10.0);   // its own component, split off and estimated first
  system.Group(40, 1, 50.0);  // composite spins of up to 40 quanta
  Instance instance;
  vo::SetMemoryCeilingForTesting(100);  // their state counts do not fit
  EXPECT_EQ(instance.Add(system), nullptr);
  vo::SetMemoryCeilingForTesting(0);
  EXPECT_EQ(vo::spin::LastAddStatus(instance.get()), VO_ERR_ALLOC);
  EXPECT_EQ(vo::spin::FindSystem(instance.get(), 1, 0), nullptr);
  EXPECT_EQ(instance.get()->profile.Branches, 0u);
  ASSERT_NE(instance.Add(system), nullptr);
  EXPECT_EQ(vo::spin::LastAddStatus(instance.get()), VO_OK);
}

}  // namespace
