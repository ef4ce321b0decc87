/*
 * Splits each spin system the caller adds into a tree of fragments. Fragment dispatches on a
 * node's stage: 0 and 5 drop inactive groups, 1 separates species keys, 2 and 6 split uncoupled
 * parts, 3 cuts large systems by coupling distance, 4 turns equivalent groups into composite
 * spins, and 7 marks the node executable and estimates it. A stage either passes the node on to a
 * later stage or makes children through CreateFragment, one stage up, on which Fragment recurses.
 * Each child holds a copied sub-description and a rootMap into the root's groups; CountUp adds
 * counts to a node and every ancestor.
 */
#include "spinsim/spin_system.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "integer/int_array_sort.h"
#include "runtime/memory.h"
#include "spinsim/coupling_graph.h"
#include "spinsim/spin_manifold.h"
#include "spinsim/spin_memory.h"
#include "spinsim/spin_run.h"

using vo::spin::NewBlock;
using vo::spin::NewCopy;

namespace {

constexpr u32 kNotReported = 1;      // GroupFlags bit 0
constexpr u32 kMaxUserId = 0xFFFF;   // the user id shares a 32-bit key with a 16-bit group index
constexpr u64 kMaxGroups = 0xFFFF;   // group indices travel in the low 16 bits of a code
// This sum is also the top manifold index that SetProfile stores.
constexpr u64 kMaxQuanta = 0xFFFF;   // sum of n 2I over a system

u64 TriangleSize(u64 n) { return n * (n + 1) / 2; }

// Indices 0 .. n-1; null with status untouched for n = 0.
u32* NewIdentity(ErrorCode* status, u32 n) {
  u32* idx = NewBlock<u32>(status, n, false);
  if (idx)
    for (u32 j = 0; j < n; ++j) idx[j] = j;
  return idx;
}

// A node passes itself on: its stage grows and the next stage runs on it.
ErrorCode PassOn(cSpinSystem* node, u32 nextStage) {
  node->profile.SplittingLevel = nextStage;
  return vo::spin::Fragment(node);
}

// CreateFragment takes idx: it frees it on failure and keeps it as the child's rootMap otherwise,
// so no caller releases it after this call.
ErrorCode FragmentChild(cSpinSystem* node, u32 k, u32* idx) {
  ErrorCode status = VO_OK;
  cSpinSystem* child = vo::spin::CreateFragment(node, k, idx, nullptr, true, &status);
  if (!child) return status;
  return vo::spin::Fragment(child);
}

// Stages 0 and 5: groups of no spins or of spin 0 leave the system.
ErrorCode DropInactiveGroups(cSpinSystem* node) {
  SpinSystemDescription& d = node->description;
  const u32 n = d.GroupCount;
  u32 active = 0;
  for (u32 i = 0; i < n; ++i) {
    // A group with no spins counts as spin 0, so the one test below covers both.
    if (d.EquivalentSpins[i] == 0) d.TwiceSpin[i] = 0;
    if (d.TwiceSpin[i] != 0) ++active;
  }
  // With every group active the node moves on: stage 5 jumps to 7, skipping 6, and stage 0 goes to
  // 1.
  if (active == n && n > 0) return PassOn(node, node->Stage() == 5 ? 7 : node->Stage() + 1);
  // With no active group, or no group at all, the node is deleted and nothing of it is simulated.
  if (active == 0) {
    delete node;
    return VO_OK;
  }
  vo::spin::CountUp(node, vo::spin::COUNT_SUBSYSTEMS, 0);
  delete node->graph;
  node->graph = nullptr;
  ErrorCode status = VO_OK;
  u32* idx = NewBlock<u32>(&status, active, false);
  if (!idx) return status;
  for (u32 i = 0, j = 0; i < n; ++i)
    if (d.TwiceSpin[i] != 0) idx[j++] = i;
  return FragmentChild(node, active, idx);
}

// Stage 1: groups of different species keys are independent systems.
ErrorCode SeparateSpecies(cSpinSystem* node) {
  const SpinSystemDescription& d = node->description;
  const u32 n = d.GroupCount;
  ErrorCode status = VO_OK;
  // n is at least 1 here: stage 0 passes on only systems with active groups.
  u32* sorted = NewCopy(&status, d.SpeciesKey, n);
  if (!sorted) return status;
  // After sorting, equal keys are adjacent, so each change between neighbours starts a class; e.g.
  // keys 7, 3, 7 give 3, 7, 7 and two classes.
  UArrHeapSort(n, sorted, 1);
  u32 classes = 1;
  for (u32 i = 1; i < n; ++i)
    if (sorted[i] != sorted[i - 1]) ++classes;
  if (classes == 1) {
    Kill(sorted);
    return PassOn(node, node->Stage() + 1);
  }
  Kill(node->classKeys);
  Kill(node->classSizes);
  node->classCount = 0;
  node->classKeys = NewBlock<u32>(&status, classes, false);
  node->classSizes = NewBlock<u32>(&status, classes, true);
  if (!node->classKeys || !node->classSizes) {
    Kill(sorted);
    return status;
  }
  // c moves on at each key change, leaving the distinct keys in classKeys and their group counts
  // in classSizes.
  for (u32 i = 0, c = 0; i < n; ++i) {
    if (i > 0 && sorted[i] != sorted[i - 1]) ++c;
    node->classKeys[c] = sorted[i];
    ++node->classSizes[c];
  }
  node->classCount = classes;
  Kill(sorted);
  vo::spin::CountUp(node, vo::spin::COUNT_SUBSYSTEMS, 0);
  for (u32 c = 0; c < classes; ++c) {
    u32* idx = NewBlock<u32>(&status, node->classSizes[c], false);
    if (!idx) return status;
    for (u32 i = 0, j = 0; i < n; ++i)
      if (d.SpeciesKey[i] == node->classKeys[c]) idx[j++] = i;
    // The first failing child stops the loop; children already made are kept.
    if (const ErrorCode e = FragmentChild(node, node->classSizes[c], idx)) return e;
  }
  return VO_OK;
}

// The graph of the node's couplings: label 2 for a scalar coupling, 3 for a second coupling.
ErrorCode BuildCouplingGraph(cSpinSystem* node) {
  delete node->graph;
  node->graph = new (std::nothrow) cVoKgraph;
  if (!node->graph) return VO_ERR_ALLOC;
  const SpinSystemDescription& d = node->description;
  if (const ErrorCode e = node->graph->Init(d.GroupCount)) return e;
  // Each pair j < i is visited once; shifts on the diagonal give no edge, and a pair with both
  // couplings gets both labels.
  for (u32 i = 1; i < d.GroupCount; ++i) {
    for (u32 j = 0; j < i; ++j) {
      const u64 entry = vo::spin::PairIndex(i, j);
      if (vo::spin::TableValue(d.ShiftsAndCouplings, entry) != 0.0) node->graph->AddEdge(i, j, 2);
      if (d.SecondCouplings && vo::spin::TableValue(d.SecondCouplings, entry) != 0.0)
        node->graph->AddEdge(i, j, 3);
    }
  }
  return VO_OK;
}

// Stages 2 and 6: uncoupled parts become separate fragments.
ErrorCode SplitComponents(cSpinSystem* node) {
  if (const ErrorCode e = BuildCouplingGraph(node)) return e;
  cVoKgraph* graph = node->graph;
  const u32 components = graph->ComponentCount(1);
  if (components == 0) return VO_ERR_ALLOC;  // the component arrays could not be made
  // With one component the graph stays on the node, and stage 3 reuses it.
  if (components == 1) return PassOn(node, node->Stage() + 1);
  vo::spin::CountUp(node, vo::spin::COUNT_SUBSYSTEMS, 0);
  ErrorCode status = VO_OK;
  for (u32 c = 0; c < components && status == VO_OK; ++c) {
    const u32 size = graph->componentSizes[c];
    if (size == 0) continue;
    u32* idx = NewBlock<u32>(&status, size, false);
    if (!idx) break;
    // idx lists the component's groups in ascending order.
    for (u32 v = 0, j = 0; v < graph->vertexCount; ++v)
      if (graph->componentOf[v] == c) idx[j++] = v;
    status = FragmentChild(node, size, idx);
  }
  delete node->graph;
  node->graph = nullptr;
  return status;
}

// One fragment of stage 3: the seed's neighbourhood within k steps. Groups that have a partner
// outside it within k steps are present only as coupling partners and flagged as not reported.
ErrorCode CutFragment(cSpinSystem* node, const cVoKgraph& reach, u32 k, u32 number, std::vector<u32>& owner,
                      u32& owned) {
  const u32 n = node->GroupCount();
  u32 seed = n;
  // The seed is the unowned group with the largest reach.Cell(v, v), the lowest index on ties; the
  // caller's loop runs only while an unowned group exists.
  for (u32 v = 0; v < n; ++v)
    if (owner[v] == 0 && (seed == n || reach.Cell(v, v) > reach.Cell(seed, seed))) seed = v;
  std::vector<bool> member(n, false);
  member[seed] = true;
  for (u32 v = 0; v < n; ++v) {
    // Cell(seed, v) is taken as a distance: 1 to k makes v a member, 0 leaves it out.
    const u32 distance = v == seed ? 0 : reach.Cell(seed, v);
    if (distance >= 1 && distance <= k) member[v] = true;
  }
  owner[seed] = number;
  ++owned;
  // A member is owned here only when no group outside the fragment is within k steps of it; groups
  // owned by earlier fragments stay theirs.
  for (u32 v = 0; v < n; ++v) {
    if (!member[v] || owner[v] != 0) continue;
    bool closed = true;
    for (u32 w = 0; w < n && closed; ++w) {
      if (member[w] || w == v) continue;
      const u32 distance = reach.Cell(v, w);
      closed = !(distance >= 1 && distance <= k);
    }
    if (closed) {
      owner[v] = number;
      ++owned;
    }
  }
  std::vector<u32> groups;
  for (u32 v = 0; v < n; ++v)
    if (member[v]) groups.push_back(v);
  ErrorCode status = VO_OK;
  u32* idx = NewCopy(&status, groups.data(), groups.size());
  if (!idx) return status;
  cSpinSystem* child = vo::spin::CreateFragment(node, static_cast<u32>(groups.size()), idx, nullptr, true, &status);
  if (!child) return status;
  SpinSystemDescription& d = child->description;
  // Members owned elsewhere or with an outside partner are flagged on top of the flags copied from
  // the parent, so they still couple but are not reported.
  for (u32 j = 0; j < d.GroupCount; ++j)
    if (owner[groups[j]] != number) d.GroupFlags[j] |= kNotReported;
  // Recounted because CreateFragment's profile counted the groups before these flags were set.
  child->profile.EnabledEqvGroups = 0;
  for (u32 j = 0; j < d.GroupCount; ++j)
    if (!(d.GroupFlags[j] & kNotReported)) ++child->profile.EnabledEqvGroups;
  return vo::spin::Fragment(child);
}

// Stage 3: a large system is cut into overlapping fragments of coupling distance k; when some
// group reaches all others within k steps, a smaller distance is tried.
ErrorCode FragmentByOrder(cSpinSystem* node, u32 k) {
  const SpinConfiguration& configuration = node->Instance()->configuration;
  for (;;) {
    if (k == 0 || node->profile.EquivalentSize <= configuration.FragmentIfEqvSizeExceeds)
      return PassOn(node, node->Stage() + 1);
    if (!node->graph)
      if (const ErrorCode e = BuildCouplingGraph(node)) return e;
    std::unique_ptr<cVoKgraph> reach(new (std::nothrow) cVoKgraph);
    if (!reach) return VO_ERR_ALLOC;
    // reach grows from the coupling graph one step at a time, up to k steps or until it is
    // complete.
    for (u32 step = 0; step < k && !reach->IsComplete(); ++step)
      if (const ErrorCode e = reach->Expand(*node->graph)) return e;
    if (reach->IsComplete()) {
      // Every distance from the order reached up to k gives the same complete graph.
      k = std::min(k - 1, reach->order);
      // Each retry lowers k by at least one, so the loop ends, at the latest at k = 0, which
      // passes the node on uncut.
      continue;
    }
    vo::spin::CountUp(node, vo::spin::COUNT_SUBSYSTEMS, 0);
    const u32 n = node->GroupCount();
    std::vector<u32> owner(n, 0);
    u32 owned = 0;
    ErrorCode status = VO_OK;
    // Each call owns at least its seed, so at most n fragments are cut.
    for (u32 number = 1; owned < n && status == VO_OK; ++number)
      status = CutFragment(node, *reach, k, number, owner, owned);
    return status;
  }
}

// Total-spin decomposition of n equivalent spins of spin I: 2F = M, M - 2, ... (M = n 2I) with
// their weights w = (number of such multiplets) (2F + 1), which add up to (2I + 1)^n.
void TotalSpinWeights(u32 n, u32 twiceSpin, std::vector<u32>& twiceF, std::vector<f64>& weight, f64& total) {
  // E.g. two spins of 2I = 1: m = 2, k = 2, c becomes 1, 2, then 1 multiplet of 2F = 2 (weight 3)
  // and 1 of 2F = 0 (weight 1), total 4.
  const u32 m = n * twiceSpin;
  const u32 k = (m + 2) / 2;
  // c[j] counts states with 2M = m - 2j: each spin multiplies the polynomial by 1 + x + ... +
  // x^(2I), truncated to k terms, and descending j reads c[j - d] before this spin updates it.
  std::vector<f64> c(k, 0.0);
  c[0] = 1.0;
  for (u32 spin = 0; spin < n; ++spin)
    for (u32 j = k - 1; j >= 1; --j)
      for (u32 d = 1; d <= std::min(twiceSpin, j); ++d) c[j] += c[j - d];
  twiceF.assign(k, 0);
  weight.assign(k, 0.0);
  total = 0.0;
  for (u32 j = k; j-- > 0;) {
    // Descending j keeps c[j - 1] a state count: multiplets with 2F = m - 2j are the states at
    // that M minus those one step higher.
    if (j >= 1) c[j] -= c[j - 1];
    twiceF[j] = m - 2 * j;
    weight[j] = c[j] * (twiceF[j] + 1);
  }
  for (u32 j = 0; j < k; ++j) total += weight[j];
}

// Stage 4: every group of n > 1 equivalent spins becomes one composite spin of each total spin
// it can take; each combination of choices is one fragment, weighted by its share of states.
ErrorCode SplitEquivalentGroups(cSpinSystem* node) {
  const SpinSystemDescription& d = node->description;
  const u32 n = d.GroupCount;
  std::vector<u32> groups;
  for (u32 i = 0; i < n; ++i)
    if (d.EquivalentSpins[i] > 1) groups.push_back(i);
  if (groups.empty()) return PassOn(node, node->Stage() + 1);
  vo::spin::CountUp(node, vo::spin::COUNT_SUBSYSTEMS, 0);
  delete node->graph;
  node->graph = nullptr;

  const size_t g = groups.size();
  std::vector<std::vector<u32>> twiceF(g);
  std::vector<std::vector<f64>> weight(g);
  std::vector<f64> total(g);
  for (size_t q = 0; q < g; ++q)
    TotalSpinWeights(d.EquivalentSpins[groups[q]], d.TwiceSpin[groups[q]], twiceF[q], weight[q], total[q]);

  std::vector<u32> choice(g, 0);
  for (;;) {
    ErrorCode status = VO_OK;
    // Each child keeps all n groups in order, so its rootMap equals the node's own.
    u32* idx = NewIdentity(&status, n);
    if (!idx) return status;
    // The node's description is given whole and takeWeight is off, so SetProfile runs only after
    // the composite spins are set and counts them.
    cSpinSystem* child = vo::spin::CreateFragment(node, n, idx, &node->description, false, &status);
    if (!child) return status;
    f64 share = node->profile.WeightFactor;
    for (size_t q = 0; q < g; ++q) {
      child->description.EquivalentSpins[groups[q]] = 1;
      // A choice of 2F = 0 leaves a group of spin 0, which the child's stage 5 removes.
      child->description.TwiceSpin[groups[q]] = twiceF[q][choice[q]];
      // E.g. one pair of spin-1/2 spins gives children of share 3/4 (2F = 2) and 1/4 (2F = 0)
      // times the node's weight.
      share *= weight[q][choice[q]] / total[q];
    }
    vo::spin::SetProfile(child, share);
    if (const ErrorCode e = vo::spin::Fragment(child)) return e;
    size_t q = 0;  // the first group's choice varies fastest
    while (q < g && ++choice[q] == twiceF[q].size()) choice[q++] = 0;
    if (q == g) return VO_OK;
  }
}

ErrorCode MakeExecutable(cSpinSystem* node) {
  // Set after SetProfile, which clears it on every node it profiles.
  node->description.Executable = 1;
  delete node->graph;
  node->graph = nullptr;
  vo::spin::CountUp(node, vo::spin::COUNT_SUBSYSTEMS, 0);
  vo::spin::CountUp(node, vo::spin::COUNT_EXE_SUBSYSTEMS, 0);
  return vo::spin::EstimateFragment(node, node->Instance()->configuration.MaxManifoldDimension);
}

}  // namespace

// ---- cSpinForest and cSpinSystem ----------------------------------------------------------

cSpinForest::cSpinForest()
    : configuration{600.0, 10000000u, 65535u, 1e-8, 1u, 11u, 1u}, profile{} {}

cSpinSystem::cSpinSystem(cSpinSystem* parentSystem)
    : cVoTreeNode(parentSystem), root(parentSystem ? parentSystem->root : this) {}

cSpinSystem::~cSpinSystem() {
  children.DeleteAll(true);
  // Every node owns its description arrays, the roots' copies included.
  vo::spin::ReleaseDescription(&description);
  Kill(classKeys);
  Kill(classSizes);
  Kill(rootMap);
  ReleaseManifolds();
  delete graph;
}

cSpinForest* cSpinSystem::Instance() const { return static_cast<cSpinForest*>(root->owner); }

void cSpinSystem::ReleaseManifolds() {
  delete[] manifolds;
  manifolds = nullptr;
}

u32 cSpinSystem::Command(u32 command, u64 argument) {
  // Commands with CMD_EXECUTABLE_ONLY do nothing on nodes not at stage 7 and return 0.
  if ((command & CMD_EXECUTABLE_ONLY) && Stage() != 7) return 0;
  auto* context = reinterpret_cast<SpinRunContext*>(argument);
  switch (command) {
    case CMD_SIMULATE:
      return context ? vo::spin::SimulateFragment(this, context) : VO_ERR_MISSING_ARGUMENT;
    case CMD_RELEASE_MANIFOLDS:
      if (manifolds && context)
        for (u32 m = 0; m <= profile.TopManifoldIndex; ++m) manifolds[m].Release(context->releaseMask);
      return 0;
    default:
      return 0;
  }
}

// ---- descriptions -------------------------------------------------------------------------

namespace vo::spin {

ErrorCode CheckDescription(const SpinSystemDescription* d) {
  if (!d) return VO_ERR_MISSING_INPUT;
  if (d->UserId == 0 || d->UserId > kMaxUserId) return VO_ERR_ILLEGAL_ARGUMENT;
  if (d->GroupCount > kMaxGroups) return VO_ERR_TOO_MANY_ITEMS;
  // With no groups nothing else is read, and the description is accepted.
  if (d->GroupCount == 0) return VO_OK;
  if (!d->GroupFlags || !d->EquivalentSpins || !d->TwiceSpin || !d->SpeciesKey || !d->ShiftsAndCouplings)
    return VO_ERR_MISSING_INPUT;
  u64 quanta = 0;
  for (u32 i = 0; i < d->GroupCount; ++i) {
    quanta += u64{d->EquivalentSpins[i]} * d->TwiceSpin[i];
    // Checked after each group: the running sum is at most 65535 before each addition and a
    // product of two u32 fits in 64 bits, so the sum cannot overflow.
    if (quanta > kMaxQuanta) return VO_ERR_TOO_MANY_ITEMS;
  }
  return VO_OK;
}

void ReleaseDescription(SpinSystemDescription* d) {
  // Only the arrays are freed, never the doubles their entries address.
  Kill(d->GroupFlags);
  Kill(d->EquivalentSpins);
  Kill(d->TwiceSpin);
  Kill(d->SpeciesKey);
  Kill(d->ShiftsAndCouplings);
  Kill(d->SecondCouplings);
  Kill(d->QuadraticTerms);
  Kill(d->AddedLineWidths);
}

// The arrays are copied, the values they address are shared.
ErrorCode CopyDescription(SpinSystemDescription* destination, const SpinSystemDescription* source) {
  SpinSystemDescription copy{};
  copy.UserId = source->UserId;
  copy.SubId = source->SubId;
  copy.Executable = source->Executable;
  copy.IntensityScale = source->IntensityScale;
  const u64 n = source->GroupCount;
  copy.GroupCount = source->GroupCount;
  ErrorCode status = VO_OK;
  // NewCopy leaves status untouched for a null source, so optional tables stay null; any failure
  // releases the whole copy below.
  copy.GroupFlags = NewCopy(&status, source->GroupFlags, n);
  copy.EquivalentSpins = NewCopy(&status, source->EquivalentSpins, n);
  copy.TwiceSpin = NewCopy(&status, source->TwiceSpin, n);
  copy.SpeciesKey = NewCopy(&status, source->SpeciesKey, n);
  copy.ShiftsAndCouplings = NewCopy(&status, source->ShiftsAndCouplings, TriangleSize(n));
  copy.SecondCouplings = NewCopy(&status, source->SecondCouplings, TriangleSize(n));
  copy.QuadraticTerms = NewCopy(&status, source->QuadraticTerms, n);
  copy.AddedLineWidths = NewCopy(&status, source->AddedLineWidths, n);
  if (status != VO_OK) {
    ReleaseDescription(&copy);
    return status;
  }
  *destination = copy;
  return VO_OK;
}

ErrorCode SubDescription(const cSpinSystem* parent, u32 k, const u32* idx, SpinSystemDescription* destination) {
  const SpinSystemDescription& p = parent->description;
  SpinSystemDescription d{};
  d.UserId = p.UserId;
  d.Executable = p.Executable;
  d.IntensityScale = p.IntensityScale;
  d.GroupCount = k;
  ErrorCode status = VO_OK;
  d.GroupFlags = NewBlock<u32>(&status, k, false);
  d.EquivalentSpins = NewBlock<u32>(&status, k, false);
  d.TwiceSpin = NewBlock<u32>(&status, k, false);
  d.SpeciesKey = NewBlock<u32>(&status, k, false);
  d.ShiftsAndCouplings = NewBlock<f64*>(&status, TriangleSize(k), false);
  // Optional tables are made only when the parent has them.
  if (p.SecondCouplings) d.SecondCouplings = NewBlock<f64*>(&status, TriangleSize(k), false);
  if (p.QuadraticTerms) d.QuadraticTerms = NewBlock<f64*>(&status, k, false);
  if (p.AddedLineWidths) d.AddedLineWidths = NewBlock<f64*>(&status, k, false);
  if (status != VO_OK) {
    ReleaseDescription(&d);
    return status;
  }
  for (u32 j = 0; j < k; ++j) {
    const u32 g = idx[j];
    d.GroupFlags[j] = p.GroupFlags[g];
    d.EquivalentSpins[j] = p.EquivalentSpins[g];
    d.TwiceSpin[j] = p.TwiceSpin[g];
    d.SpeciesKey[j] = p.SpeciesKey[g];
    for (u32 l = 0; l <= j; ++l) {
      // Every caller in this file lists idx in ascending order, so idx[l] <= g for l <= j and the
      // parent's entry lies in its lower triangle too.
      d.ShiftsAndCouplings[PairIndex(j, l)] = p.ShiftsAndCouplings[PairIndex(g, idx[l])];
      if (d.SecondCouplings) d.SecondCouplings[PairIndex(j, l)] = p.SecondCouplings[PairIndex(g, idx[l])];
    }
    if (d.QuadraticTerms) d.QuadraticTerms[j] = p.QuadraticTerms[g];
    if (d.AddedLineWidths) d.AddedLineWidths[j] = p.AddedLineWidths[g];
  }
  *destination = d;
  return VO_OK;
}

// ---- nodes ----------------------------------------------------------------------------------

cSpinSystem* AddRootSystem(cSpinForest* instance, const SpinSystemDescription* description, ErrorCode* status) {
  auto* root = new (std::nothrow) cSpinSystem(nullptr);
  if (!root) {
    *status = VO_ERR_ALLOC;
    return nullptr;
  }
  *status = CopyDescription(&root->description, description);
  if (*status == VO_OK) root->rootMap = NewIdentity(status, description->GroupCount);
  if (*status != VO_OK) {
    delete root;
    return nullptr;
  }
  // Fragments take their SubIds from the root's counter, while the root keeps SubId 0, the id that
  // names the system as added.
  root->description.SubId = 0;
  root->description.Executable = 0;
  instance->Append(root);
  SetProfile(root, 1.0);
  return root;
}

cSpinSystem* CreateFragment(cSpinSystem* parent, u32 k, u32* idx, const SpinSystemDescription* given,
                            bool takeWeight, ErrorCode* status) {
  auto* fragment = new (std::nothrow) cSpinSystem(parent);
  *status = fragment ? VO_OK : VO_ERR_ALLOC;
  if (fragment)
    *status = given ? CopyDescription(&fragment->description, given)
                    : SubDescription(parent, k, idx, &fragment->description);
  if (*status != VO_OK) {
    Kill(idx);
    delete fragment;
    return nullptr;
  }
  // SubIds count up per root, so each node of one tree has its own SubId for FindSystem.
  fragment->description.SubId = ++fragment->root->fragmentCounter;
  // Positions in the parent become positions in the root; e.g. parent rootMap 0, 2, 5 and idx 1, 2
  // give 2, 5.
  for (u32 j = 0; j < k; ++j) idx[j] = parent->rootMap[idx[j]];
  fragment->rootMap = idx;
  if (takeWeight) SetProfile(fragment, parent->profile.WeightFactor);
  return fragment;
}

// About log2 of the number of states, counted without overflow.
u32 EquivalentSize(const SpinSystemDescription& d) {
  // f holds the product halved below 1.999; each halving counts one in c.
  f64 f = 1.0;
  u32 c = 0;
  for (u32 i = 0; i < d.GroupCount; ++i) {
    if (d.TwiceSpin[i] == 0) continue;  // a factor of 1 changes nothing
    for (u32 s = 0; s < d.EquivalentSpins[i]; ++s) {
      f *= d.TwiceSpin[i] + 1.0;
      while (f >= 1.999) {
        f /= 2.0;
        ++c;
      }
    }
  }
  // The rest rounds up from 1.5; e.g. one spin 1: 3 is halved once to 1.5, giving 2, and three
  // spins 1/2 give 3.
  return f >= 1.5 ? c + 1 : c;
}

void SetProfile(cSpinSystem* node, f64 weight) {
  SpinSystemDescription& d = node->description;
  SpinForestProfile& p = node->profile;
  d.Executable = 0;
  p.WeightFactor = weight;
  if (const cSpinSystem* parent = node->ParentSystem()) {
    p.SplittingLevel = parent->profile.SplittingLevel + 1;
    p.ParentUserId = parent->description.UserId;
    p.ParentSubId = parent->description.SubId;
  } else {
    p.SplittingLevel = 0;
    p.ParentUserId = 0;
    p.ParentSubId = 0;
  }
  p.EquivalentSize = EquivalentSize(d);
  u32 top = 0, enabled = 0;
  for (u32 i = 0; i < d.GroupCount; ++i) {
    // top is the sum of n 2I, the highest manifold index.
    top += d.EquivalentSpins[i] * d.TwiceSpin[i];
    if (!(d.GroupFlags[i] & kNotReported)) ++enabled;
  }
  p.TopManifoldIndex = top;
  p.EnabledEqvGroups = enabled;
  // Branches and NumberOfManifolds restart at 0; the other counts are left as they are.
  p.Branches = 0;
  p.NumberOfManifolds = 0;
}

void CountUp(cSpinSystem* node, u32 code, f64 value) {
  // The count is applied to the node and every ancestor; most codes add, while the largest
  // dimension and the memory keep the maximum.
  for (; node; node = node->ParentSystem()) {
    SpinForestProfile& p = node->profile;
    switch (code) {
      case COUNT_SUBSYSTEMS: p.Subsystems += 1; break;
      case COUNT_EXE_SUBSYSTEMS: p.ExeSubsystems += 1; break;
      case COUNT_MANIFOLDS: p.NumberOfManifolds += static_cast<u32>(value); break;
      case COUNT_LARGEST_DIMENSION: p.LargestManifoldDimension = std::max(p.LargestManifoldDimension, value); break;
      case COUNT_STATES: p.NumberOfStates += value; break;
      case COUNT_MAIN_TRANSITIONS: p.MainTransitions += value; break;
      case COUNT_C1_TRANSITIONS: p.C1Transitions += value; break;
      case COUNT_ALL_TRANSITIONS: p.AllTransitions += value; break;
      case COUNT_EXECUTION_TIME: p.ExecutionTime += value; break;
      case COUNT_BYTES_OF_RAM: p.BytesOfRAM = std::max(p.BytesOfRAM, value); break;
      default: return;
    }
  }
}

ErrorCode Fragment(cSpinSystem* node) {
  switch (node->Stage()) {
    case 0:
    case 5: return DropInactiveGroups(node);
    case 1: return SeparateSpecies(node);
    case 2:
    case 6: return SplitComponents(node);
    case 3: return FragmentByOrder(node, node->Instance()->configuration.DesiredFragmentationOrder);
    case 4: return SplitEquivalentGroups(node);
    case 7: return MakeExecutable(node);
    default: return VO_ERR_INTERNAL;
  }
}

cSpinSystem* FindSystem(cSpinForest* instance, u32 userId, u32 subId) {
  if (!instance) return nullptr;
  // Roots are searched from the list's last item back; the first with the user id ends the search,
  // found or not.
  for (cVoListItem* item = instance->last; item; item = item->previous) {
    auto* root = static_cast<cSpinSystem*>(item);
    if (root->description.UserId != userId) continue;
    // Preorder from the root, so subId 0 finds the root itself.
    for (cVoTreeNode* node = root; node; node = node->NextInPreorder(root))
      if (static_cast<cSpinSystem*>(node)->description.SubId == subId) return static_cast<cSpinSystem*>(node);
    return nullptr;
  }
  return nullptr;
}

void RebuildInstanceProfile(cSpinForest* instance) {
  SpinForestProfile& sum = instance->profile;
  sum = SpinForestProfile{};
  // Branches counts the roots; the roots' profiles already hold their fragments' counts through
  // CountUp.
  sum.Branches = instance->count;
  for (cVoListItem* item = instance->First(); item; item = item->Next()) {
    const SpinForestProfile& p = static_cast<cSpinSystem*>(item)->profile;
    sum.EquivalentSize += p.EquivalentSize;
    sum.TopManifoldIndex += p.TopManifoldIndex;
    sum.EnabledEqvGroups += p.EnabledEqvGroups;
    sum.Subsystems += p.Subsystems;
    sum.ExeSubsystems += p.ExeSubsystems;
    sum.NumberOfManifolds += p.NumberOfManifolds;
    sum.NumberOfStates += p.NumberOfStates;
    sum.MainTransitions += p.MainTransitions;
    sum.C1Transitions += p.C1Transitions;
    sum.AllTransitions += p.AllTransitions;
    sum.ExecutionTime += p.ExecutionTime;
    sum.LargestManifoldDimension = std::max(sum.LargestManifoldDimension, p.LargestManifoldDimension);
    sum.BytesOfRAM = std::max(sum.BytesOfRAM, p.BytesOfRAM);
  }
}

}  // namespace vo::spin
