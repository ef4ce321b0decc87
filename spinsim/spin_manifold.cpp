/*
 * Estimates each fragment's cost from counts of its states and, during a run, builds the arrays
 * its transitions come from. EstimateFragment creates one cSpinManifold per total quantum count m
 * and fills the profile from CountStates. SimulateFragment walks adjacent manifold pairs. Each
 * manifold needs its basis before the raising operator and the Hamiltonian are built; the
 * Hamiltonian is diagonalized in place, and projections are taken from the eigenvectors before
 * CollectTransitions sees the pair. A built array stays on its manifold and is skipped on a later
 * call until Release drops it under the run's keep mask.
 */
#include "spinsim/spin_manifold.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "realarray/rmat_eigen.h"
#include "runtime/memory.h"
#include "spinsim/spin_memory.h"
#include "spinsim/spin_run.h"
#include "spinsim/spin_system.h"

using vo::spin::NewBlock;

// ---- cSpinManifold --------------------------------------------------------------------------

cSpinManifold::~cSpinManifold() { Release(0); }

// Projections are kept by their own bit, eigenvalues and eigenvectors by either the basis or the
// operator bit, the operator arrays by the operator bit and the basis by the basis bit; a mask of
// 0 frees them all.
void cSpinManifold::Release(u32 keepMask) {
  if (!(keepMask & SPIN_KEEP_PROJECTIONS)) Kill(projections);
  if (!(keepMask & (SPIN_KEEP_BASIS | SPIN_KEEP_OPERATOR))) {
    Kill(eigenvalues);
    Kill(eigenvectors);
  }
  if (!(keepMask & SPIN_KEEP_OPERATOR)) {
    Kill(operatorPairs);
    Kill(operatorValues);
  }
  if (!(keepMask & SPIN_KEEP_BASIS)) Kill(basis);
}

namespace vo::spin {

// ---- state counts ---------------------------------------------------------------------------

StateCounts::~StateCounts() {
  Kill(S);
  Kill(U);
  Kill(L);
  Kill(X);
  Kill(R);
  Kill(C);
}

namespace {

// Each vector is indexed by the total quantum count m up to top. S counts the states, U the ways
// to add one quantum and L the ways to remove one. R counts the ways to add two, in one spin or in
// two; X the ways to move one quantum between two spins; C the ways to add two and remove one.
struct Counts {
  u32 top = 0;
  std::vector<f64> S, U, L, X, R, C;
  void Resize(u32 t) {
    top = t;
    for (auto* v : {&S, &U, &L, &X, &R, &C}) v->assign(t + 1, 0.0);
  }
};

// A spin of twice-spin t has one state per level 0..t; from level m it can be raised below t,
// lowered above 0 and raised twice below t - 1, while X and C stay 0.
Counts CountOneSpin(u32 twiceSpin) {
  Counts c;
  c.Resize(twiceSpin);
  const i64 t = twiceSpin;
  for (i64 m = 0; m <= t; ++m) {
    c.S[m] = 1.0;
    c.U[m] = m < t ? 1.0 : 0.0;
    c.L[m] = m > 0 ? 1.0 : 0.0;
    c.R[m] = m < t - 1 ? 1.0 : 0.0;
  }
  return c;
}

// The counts of a list from those of its two halves: every split a + (m - a) = m.
Counts CountSpins(const u32* twiceSpins, u32 n) {
  // An empty list has the single state with no quanta.
  if (n == 0) {
    Counts empty;
    empty.Resize(0);
    return empty;
  }
  if (n == 1) return CountOneSpin(twiceSpins[0]);
  const u32 half = n / 2;
  const Counts a = CountSpins(twiceSpins, half);
  const Counts b = CountSpins(twiceSpins + half, n - half);
  Counts c;
  // Two spin-1/2 halves, each with S = [1, 1], U = [1, 0] and L = [0, 1], give S = [1, 2, 1], U =
  // [2, 2, 0] and X = [0, 2, 0].
  c.Resize(a.top + b.top);
  for (u32 m = 0; m <= c.top; ++m) {
    // i and j = m - i stay within the halves: i never exceeds a.top and j never exceeds b.top.
    const u32 first = m > b.top ? m - b.top : 0, last = std::min(m, a.top);
    for (u32 i = first; i <= last; ++i) {
      const u32 j = m - i;
      // Each product joins a change in half a with a change in half b; a zero count in a adds
      // nothing and is skipped.
      if (a.S[i] != 0.0) {
        c.S[m] += a.S[i] * b.S[j];
        c.U[m] += a.S[i] * b.U[j];
        c.L[m] += a.S[i] * b.L[j];
        c.X[m] += a.S[i] * b.X[j];
        c.R[m] += a.S[i] * b.R[j];
        c.C[m] += a.S[i] * b.C[j];
      }
      if (a.U[i] != 0.0) {
        c.U[m] += a.U[i] * b.S[j];
        c.X[m] += a.U[i] * b.L[j];
        c.R[m] += a.U[i] * b.U[j];
        c.C[m] += a.U[i] * b.X[j];
      }
      if (a.L[i] != 0.0) {
        c.L[m] += a.L[i] * b.S[j];
        c.X[m] += a.L[i] * b.U[j];
        c.C[m] += a.L[i] * b.R[j];
      }
      if (a.X[i] != 0.0) {
        c.X[m] += a.X[i] * b.S[j];
        c.C[m] += a.X[i] * b.U[j];
      }
      if (a.R[i] != 0.0) {
        c.R[m] += a.R[i] * b.S[j];
        c.C[m] += a.R[i] * b.L[j];
      }
      if (a.C[i] != 0.0) c.C[m] += a.C[i] * b.S[j];
    }
  }
  return c;
}

}  // namespace

ErrorCode CountStates(u32 n, const u32* twiceSpins, StateCounts* out) {
  if (!out || (n > 0 && !twiceSpins)) return VO_ERR_MISSING_ARGUMENT;
  const Counts c = CountSpins(twiceSpins, n);
  ErrorCode status = VO_OK;
  const u64 size = u64{c.top} + 1;
  StateCounts result;
  result.top = c.top;
  result.S = NewCopy(&status, c.S.data(), size);
  result.U = NewCopy(&status, c.U.data(), size);
  result.L = NewCopy(&status, c.L.data(), size);
  result.X = NewCopy(&status, c.X.data(), size);
  result.R = NewCopy(&status, c.R.data(), size);
  result.C = NewCopy(&status, c.C.data(), size);
  // out is swapped in only after all six copies succeed; on failure out is left as it was.
  if (status != VO_OK) return status;
  std::swap(*out, result);
  return VO_OK;
}

// ---- the estimate ---------------------------------------------------------------------------

ErrorCode EstimateFragment(cSpinSystem* node, u32 maxManifoldDimension) {
  node->ReleaseManifolds();
  const SpinSystemDescription& d = node->description;
  SpinForestProfile& p = node->profile;
  const u32 top = p.TopManifoldIndex;
  const f64 n = d.GroupCount;
  p.NumberOfManifolds = top + 1;
  f64 levels = 1.0;
  for (u32 i = 0; i < d.GroupCount; ++i) levels *= d.TwiceSpin[i] + 1.0;
  // The weight is scaled by 2 over the number of levels, which is the product of 2I + 1 over the
  // groups: two spin-1/2 groups give 4 levels and halve it.
  p.WeightFactor = p.WeightFactor * 2.0 / levels;

  node->manifolds = new (std::nothrow) cSpinManifold[u64{top} + 1];
  if (!node->manifolds) return VO_ERR_ALLOC;
  p.LargestManifoldDimension = p.NumberOfStates = p.MainTransitions = p.C1Transitions = 0.0;
  p.AllTransitions = p.ExecutionTime = p.BytesOfRAM = 0.0;

  StateCounts counts;
  if (const ErrorCode e = CountStates(d.GroupCount, d.TwiceSpin, &counts)) {
    node->ReleaseManifolds();
    return e;
  }
  f64 previous = 0.0;  // D of manifold m - 1
  for (u32 m = 0; m <= top; ++m) {
    cSpinManifold& manifold = node->manifolds[m];
    const f64 exact = counts.S[m];
    // A manifold above the limit keeps its exact size but counts as dimension 0 in the states,
    // time and memory. LargestManifoldDimension still records the exact size, which RunSelected
    // tests against the limit.
    const f64 dim = exact <= maxManifoldDimension ? exact : 0.0;
    const f64 t = counts.U[m];
    manifold.index = m;
    manifold.exactDimension = exact;
    manifold.dimension = static_cast<u32>(dim);
    // U[m] entries raise manifold m into m + 1; a count beyond 32 bits is stored as 0.
    manifold.operatorCount = t <= 4294967295.0 ? static_cast<u32>(t) : 0;  // larger ones never run
    manifold.owner = node;
    p.NumberOfStates += dim;
    p.LargestManifoldDimension = std::max(p.LargestManifoldDimension, exact);
    p.MainTransitions += t;
    p.C1Transitions += counts.C[m];
    f64 time = n / 20.0 + 2.0 * dim + 3.0 * dim * dim + (2.0 * n + 1.0) * dim + n;
    if (m > 0) {
      // From the second manifold on, the costs of the pair m - 1, m are added, and AllTransitions
      // counts every state pair of the two.
      time += dim / 20.0 + t + 3.0 * previous * t;
      p.AllTransitions += dim * previous;
      const f64 bytes = 4.0 * n * (dim + previous) + 16.0 * t + 8.0 * dim * (dim + 1.0) +
                        8.0 * previous * (previous + 1.0) + 8.0 * n * (dim + previous);
      // Memory is the maximum over adjacent pairs, not a sum.
      p.BytesOfRAM = std::max(p.BytesOfRAM, bytes);
    }
    p.ExecutionTime += time * dim;
    previous = dim;
  }
  p.ExecutionTime *= 1e-8;

  // A fragment with a parent passes each total up through CountUp.
  if (cSpinSystem* parent = node->ParentSystem()) {
    CountUp(parent, COUNT_MANIFOLDS, p.NumberOfManifolds);
    CountUp(parent, COUNT_LARGEST_DIMENSION, p.LargestManifoldDimension);
    CountUp(parent, COUNT_STATES, p.NumberOfStates);
    CountUp(parent, COUNT_MAIN_TRANSITIONS, p.MainTransitions);
    CountUp(parent, COUNT_C1_TRANSITIONS, p.C1Transitions);
    CountUp(parent, COUNT_ALL_TRANSITIONS, p.AllTransitions);
    CountUp(parent, COUNT_EXECUTION_TIME, p.ExecutionTime);
    CountUp(parent, COUNT_BYTES_OF_RAM, p.BytesOfRAM);
  }
  return VO_OK;
}

// ---- manifold builders ----------------------------------------------------------------------

namespace {

// The state after `state` in the basis order: walking from the last spin toward the first, past
// a spin with quanta, to the first spin that can take one more; it takes one, and the quanta
// passed, less that one, refill the spins after it from the last on.
bool NextState(u32* state, const u32* twiceSpins, u32 n) {
  u32 passed = 0;
  bool seenQuanta = false;
  for (u32 i = n; i-- > 0;) {
    if (seenQuanta && state[i] < twiceSpins[i]) {
      ++state[i];
      u32 rest = passed - 1;
      for (u32 j = n; j-- > i + 1;) {
        state[j] = std::min(rest, twiceSpins[j]);
        rest -= state[j];
      }
      return true;
    }
    passed += state[i];
    if (state[i] > 0) seenQuanta = true;
  }
  return false;
}

// f = (k + 1)(2I - k): the squared raising element from level k (1 for a spin-1/2).
f64 RaisingSquare(u32 twiceSpin, u32 level) {
  if (twiceSpin <= 1) return 1.0;
  return (level + 1.0) * (static_cast<f64>(twiceSpin) - level);
}

}  // namespace

ErrorCode BuildBasis(const cSpinSystem* node, cSpinManifold* manifold) {
  if (manifold->basis) return VO_OK;
  const u32 n = node->GroupCount();
  const u32 dim = manifold->dimension;
  const u32* twice = node->description.TwiceSpin;
  ErrorCode status = VO_OK;
  u32* basis = NewBlock<u32>(&status, u64{dim} * n, false);
  if (!basis) return status;
  // The first state packs the quanta into the last spins: for two spin-1/2 groups and index 1 it
  // is (0, 1), and NextState then gives (1, 0).
  u32 rest = manifold->index;
  for (u32 i = n; i-- > 0;) {
    basis[i] = std::min(rest, twice[i]);
    rest -= basis[i];
  }
  for (u32 s = 1; s < dim; ++s) {
    u32* state = basis + u64{s} * n;
    std::copy(state - n, state, state);
    // Running out of states before dim is reached means the counts and the enumeration disagree.
    if (!NextState(state, twice, n)) {
      Kill(basis);
      return VO_ERR_INTERNAL;
    }
  }
  manifold->basis = basis;
  return VO_OK;
}

ErrorCode BuildRaisingOperator(const cSpinSystem* node, cSpinManifold* lower, const cSpinManifold* upper) {
  // When both arrays are present, the operator was kept from an earlier run.
  if (lower->operatorPairs && lower->operatorValues) return VO_OK;
  const u32 n = node->GroupCount();
  const u32* twice = node->description.TwiceSpin;
  // The count from the estimate sizes the arrays, and the enumeration below must produce exactly
  // that many entries.
  const u32 capacity = lower->operatorCount;
  ErrorCode status = VO_OK;
  u32* pairs = NewBlock<u32>(&status, capacity, false);
  f64* values = NewBlock<f64>(&status, capacity, false);
  if (status != VO_OK) {
    Kill(pairs);
    Kill(values);
    return status;
  }
  u32 count = 0;
  for (u32 s = 0; s < lower->dimension; ++s) {
    const u32* from = lower->basis + u64{s} * n;
    for (u32 t = 0; t < upper->dimension; ++t) {
      const u32* to = upper->basis + u64{t} * n;
      // The test stops at a second differing spin; only a pair that differs in one spin, raised by
      // exactly one quantum, takes an entry.
      u32 raised = n, differing = 0;
      for (u32 i = 0; i < n && differing < 2; ++i) {
        if (to[i] == from[i]) continue;
        ++differing;
        if (to[i] == from[i] + 1) raised = i;
      }
      if (differing != 1 || raised == n) continue;
      if (count == capacity) {
        status = VO_ERR_INTERNAL;  // more entries than the counts said
        break;
      }
      // The upper index goes in the high 16 bits and the lower in the low 16; RunSelected caps
      // dimensions so both fit. Entries come in order of s, then t.
      pairs[count] = (t << 16) | s;
      // A spin-1 raised from level 0 gives sqrt(1 * 2) = sqrt(2).
      values[count] = twice[raised] <= 1 ? 1.0 : std::sqrt(RaisingSquare(twice[raised], from[raised]));
      ++count;
    }
    if (status != VO_OK) break;
  }
  if (status == VO_OK && count != capacity) status = VO_ERR_INTERNAL;
  if (status != VO_OK) {
    Kill(pairs);
    Kill(values);
    return status;
  }
  lower->operatorPairs = pairs;
  lower->operatorValues = values;
  return VO_OK;
}

ErrorCode BuildHamiltonian(const cSpinSystem* node, cSpinManifold* manifold) {
  const SpinSystemDescription& d = node->description;
  const u32 n = d.GroupCount;
  const u32 dim = manifold->dimension;

  // The values are read once per manifold: the tables hold their addresses.
  std::vector<f64> shift(n), quadratic(n), self(n), half(n);
  std::vector<f64> zz(u64{n} * n), flipFlop(u64{n} * n);
  for (u32 i = 0; i < n; ++i) {
    shift[i] = TableValue(d.ShiftsAndCouplings, PairIndex(i, i));
    quadratic[i] = TableValue(d.QuadraticTerms, i);
    self[i] = TableValue(d.SecondCouplings, PairIndex(i, i));
    half[i] = d.TwiceSpin[i] / 2.0;
    for (u32 j = 0; j < n; ++j) {
      if (i == j) continue;
      const f64 coupling = TableValue(d.ShiftsAndCouplings, PairIndex(i, j));
      const f64 second = TableValue(d.SecondCouplings, PairIndex(i, j));
      // zz, the coupling plus twice the second coupling, enters the diagonal; flipFlop, half their
      // difference, sets the elements between states.
      zz[u64{i} * n + j] = coupling + 2.0 * second;
      flipFlop[u64{i} * n + j] = (coupling - second) / 2.0;
    }
  }

  std::vector<f64> m(n);
  ErrorCode status = VO_OK;
  // Cleared here rather than by the zeroing allocator, which gives the pages back: the
  // eigen-decomposition writes every one of them, and each would cost a page fault in every
  // run (a seventh of an 11-spin run); the heap keeps them warm for the next run.
  f64* h = NewBlock<f64>(&status, u64{dim} * dim, false);
  if (!h) return status;
  std::fill(h, h + u64{dim} * dim, 0.0);
  for (u32 s = 0; s < dim; ++s) {
    const u32* state = manifold->basis + u64{s} * n;
    // m[i] is the level less the spin: a spin-1/2 at level 0 has m = -0.5.
    for (u32 i = 0; i < n; ++i) m[i] = state[i] - half[i];
    f64 energy = 0.0;
    for (u32 i = 0; i < n; ++i) {
      f64 term = shift[i] * m[i] + quadratic[i] * m[i] * m[i] + 1.5 * self[i] * m[i] * m[i];
      // Each pair is counted once, with j below i.
      for (u32 j = 0; j < i; ++j) term += zz[u64{i} * n + j] * m[i] * m[j];
      energy += term;
    }
    h[u64{s} * dim + s] = energy;
  }

  // Flip-flop elements between states that differ by one quantum moved from spin q to spin p.
  for (u32 s = 0; s < dim; ++s) {
    const u32* a = manifold->basis + u64{s} * n;
    for (u32 t = s + 1; t < dim; ++t) {
      const u32* b = manifold->basis + u64{t} * n;
      u32 p = n, q = n, differing = 0;
      bool single = true;
      for (u32 i = 0; i < n && differing <= 2; ++i) {
        if (a[i] == b[i]) continue;
        ++differing;
        if (b[i] == a[i] + 1) p = i;
        else if (a[i] == b[i] + 1) q = i;
        else single = false;
      }
      // Only states in which exactly two spins differ, one up and one down by one quantum, are
      // coupled; within a manifold the total quanta always match.
      if (differing != 2 || !single || p == n || q == n) continue;
      // p is raised from s to t, q lowered: f_p at p's level in s, f_q at q's level in t.
      const f64 value = flipFlop[u64{p} * n + q] *
                        std::sqrt(RaisingSquare(d.TwiceSpin[p], a[p]) * RaisingSquare(d.TwiceSpin[q], b[q]));
      h[u64{s} * dim + t] = value;
      h[u64{t} * dim + s] = value;
    }
  }
  // The Hamiltonian takes the eigenvectors slot, where Diagonalize works on it in place.
  Kill(manifold->eigenvectors);
  manifold->eigenvectors = h;
  return VO_OK;
}

ErrorCode Diagonalize(cSpinManifold* manifold) {
  ErrorCode status = VO_OK;
  // On any failure both arrays go, so PrepareManifold rebuilds the Hamiltonian on its next call.
  manifold->eigenvalues = NewBlock<f64>(&status, manifold->dimension, false);
  if (!manifold->eigenvalues) {
    Kill(manifold->eigenvectors);
    return status;
  }
  // BuildProjections then reads row a of this matrix as eigenvector a.
  status = RMatDiagonalize(manifold->eigenvectors, manifold->dimension, manifold->eigenvalues);
  if (status != VO_OK) {
    Kill(manifold->eigenvalues);
    Kill(manifold->eigenvectors);
  }
  return status;
}

ErrorCode BuildProjections(const cSpinSystem* node, cSpinManifold* manifold) {
  if (manifold->projections) return VO_OK;
  const u32 n = node->GroupCount();
  const u32 dim = manifold->dimension;
  ErrorCode status = VO_OK;
  f64* projections = NewBlock<f64>(&status, u64{dim} * n, false);
  if (!projections) return status;
  for (u32 a = 0; a < dim; ++a) {
    const f64* e = manifold->eigenvectors + u64{a} * dim;
    for (u32 i = 0; i < n; ++i) {
      f64 sum = 0.0;
      // The projection of eigenstate a on spin i is the sum of the squared weights of the basis
      // states times that spin's level, less I. Weights 0.36 and 0.64 on (0, 1) and (1, 0) give
      // 0.64 - 0.5 = 0.14 for spin 0.
      for (u32 s = 0; s < dim; ++s) sum += e[s] * e[s] * manifold->basis[u64{s} * n + i];
      projections[u64{a} * n + i] = sum - node->description.TwiceSpin[i] / 2.0;
    }
  }
  manifold->projections = projections;
  return VO_OK;
}

namespace {

ErrorCode PrepareManifold(const cSpinSystem* node, cSpinManifold* manifold) {
  if (const ErrorCode e = BuildBasis(node, manifold)) return e;
  // A missing eigen array forces a rebuild; the surviving eigenvalues go first because Diagonalize
  // allocates new ones.
  if (!manifold->eigenvalues || !manifold->eigenvectors) {
    Kill(manifold->eigenvalues);
    if (const ErrorCode e = BuildHamiltonian(node, manifold)) return e;
    if (const ErrorCode e = Diagonalize(manifold)) return e;
  }
  return BuildProjections(node, manifold);
}

ErrorCode SimulateManifolds(cSpinSystem* node, SpinRunContext* context) {
  cSpinManifold* manifolds = node->manifolds;
  const u32 top = node->profile.TopManifoldIndex;
  // The dimensions follow the limit of this run: a system added under a smaller limit may
  // still run once the limit has been raised.
  for (u32 m = 0; m <= top; ++m) {
    cSpinManifold& manifold = manifolds[m];
    // The negated test also refuses a NaN size; an empty manifold or one over this run's limit
    // stops the fragment.
    if (!(manifold.exactDimension >= 1.0 && manifold.exactDimension <= context->maxDimension))
      return VO_ERR_TOO_MANY_ITEMS;
    manifold.dimension = static_cast<u32>(manifold.exactDimension);
  }
  TransitionAmplitudes amplitudes;
  // Each upper manifold becomes the next pair's lower, so its arrays are built once; only the
  // lower one is released, after its transitions are collected.
  for (u32 m = 0; m < top; ++m) {
    cSpinManifold& lower = manifolds[m];
    cSpinManifold& upper = manifolds[m + 1];
    if (const ErrorCode e = BuildBasis(node, &lower)) return e;
    if (const ErrorCode e = BuildBasis(node, &upper)) return e;
    // The operator needs both bases and comes before PrepareManifold, which builds the eigen
    // arrays.
    if (const ErrorCode e = BuildRaisingOperator(node, &lower, &upper)) return e;
    if (const ErrorCode e = PrepareManifold(node, &lower)) return e;
    if (const ErrorCode e = PrepareManifold(node, &upper)) return e;
    if (const ErrorCode e = CollectTransitions(node, lower, upper, context, amplitudes)) return e;
    lower.Release(context->releaseMask);
  }
  // The top manifold is no pair's lower, so it is released here; with top 0 this is the only step.
  manifolds[top].Release(context->releaseMask);
  return VO_OK;
}

}  // namespace

ErrorCode SimulateFragment(cSpinSystem* node, SpinRunContext* context) {
  // Only a node at Stage 7 with a manifold array is simulated.
  if (node->Stage() != 7 || !node->manifolds) return VO_ERR_INTERNAL;
  const ErrorCode status = SimulateManifolds(node, context);
  if (status != VO_OK)
    for (u32 m = 0; m <= node->profile.TopManifoldIndex; ++m) node->manifolds[m].Release(0);
  return status;
}

}  // namespace vo::spin
