// Manifolds of an executable fragment. The fragment's N groups are single spins now, of 2I_i + 1
// levels k_i each (m_i = k_i - I_i); manifold m holds the states whose levels add up to m. The
// Hamiltonian couples states only within a manifold and the observed transitions join
// neighbouring manifolds m and m + 1. This file counts the manifolds for the cost estimate and
// builds, manifold by manifold, the basis, the raising operator, the Hamiltonian with its
// eigen-decomposition and the spin projections, from which the transitions are collected
// (spin_run.h).
#pragma once

#include "runtime/vo_types.h"
#include "spinsim/spin_records.h"

class cSpinSystem;

// State indices travel in 16 bits (the operator pairs), so no manifold may hold more states.
inline constexpr u32 kSpinMaxStateIndexDimension = 65535;

class cSpinManifold {
 public:
  cSpinManifold() = default;
  virtual ~cSpinManifold();
  cSpinManifold(const cSpinManifold&) = delete;
  cSpinManifold& operator=(const cSpinManifold&) = delete;

  // Releases the arrays except those kept by the mask: bit 30 keeps the projections, bit 28 or
  // 29 eigenvalues and eigenvectors, bit 29 the operator, bit 28 the basis.
  void Release(u32 keepMask);

  u32 index = 0;
  f64 exactDimension = 0.0;
  u32 dimension = 0;      // the exact dimension when within the limit, else 0
  u32* basis = nullptr;   // dimension states of N levels, state s at s * N
  u32 operatorCount = 0;  // entries of the raising operator into manifold index + 1
  u32* operatorPairs = nullptr;  // state in m + 1 in the high 16 bits, state in m in the low ones
  f64* operatorValues = nullptr;
  f64* eigenvalues = nullptr;
  f64* eigenvectors = nullptr;  // column a (contiguous) is eigenvector a; the Hamiltonian before
  f64* projections = nullptr;   // <I_z,i> of eigenstate a at a * N + i
  cSpinSystem* owner = nullptr;
};

struct SpinRunContext;  // spin_run.h

namespace vo::spin {

// Counts per manifold m = 0 .. sum 2I of a list of spins: states S, (state, spin that can be
// raised) U, ... lowered L, (state, one spin raised and another lowered) X, (state, two
// raising steps) R and first combination transitions C. Each is computed by halving the list.
struct StateCounts {
  u32 top = 0;  // highest manifold index; each array holds top + 1 values
  f64* S = nullptr;
  f64* U = nullptr;
  f64* L = nullptr;
  f64* X = nullptr;
  f64* R = nullptr;
  f64* C = nullptr;
  ~StateCounts();
};
ErrorCode CountStates(u32 n, const u32* twiceSpins, StateCounts* out);

// The estimate of a stage-7 fragment: its manifolds, weight, size, transition counts, time and
// memory, added to every ancestor.
ErrorCode EstimateFragment(cSpinSystem* node, u32 maxManifoldDimension);
// The transitions of the fragment into the run (spin_transitions.cpp stores them).
ErrorCode SimulateFragment(cSpinSystem* node, SpinRunContext* context);

// The manifold builders (each builds only what is missing).
ErrorCode BuildBasis(const cSpinSystem* node, cSpinManifold* manifold);
ErrorCode BuildRaisingOperator(const cSpinSystem* node, cSpinManifold* lower, const cSpinManifold* upper);
ErrorCode BuildHamiltonian(const cSpinSystem* node, cSpinManifold* manifold);
ErrorCode Diagonalize(cSpinManifold* manifold);
ErrorCode BuildProjections(const cSpinSystem* node, cSpinManifold* manifold);

}  // namespace vo::spin
