// One simulation run: the results a request receives (transition list, stick spectra, group
// records), the transitions of each fragment with their binning, the sort of the list, the
// synthesis of FIDs from the stick spectra and the transform into the spectrum.
#pragma once

#include "runtime/vo_types.h"
#include "spinsim/spin_records.h"

class cSpinForest;
class cSpinManifold;
class cSpinSystem;

// What a run hands to every fragment it simulates.
struct SpinRunContext {
  SpinRunRequest* request;
  const SpinConfiguration* configuration;
  u64 listCapacity;  // entries allocated for the transition list
  u32 releaseMask;   // the request's keep bits (28 to 30) as they were given
  u32 maxDimension;  // the largest manifold the run may build
};

namespace vo {

// Adds the FID of an n-bin stick spectrum over [start, end) to re and im (points values each):
// bin i, at start + i (end - start) / n, becomes a complex oscillation at its frequency relative
// to the centre, sampled at t0 + p dwell with the phase phase0 and damped into a Lorentzian line
// of full width at half height `lineWidth`. 14 without bins, 18 without points or output.
ErrorCode SpinFidSynthesis(u32 n, const f64* sticks, f64 start, f64 end, u32 points, f64 centre, f64 t0, f64 dwell,
                           f64 phase0, f64 lineWidth, f64* re, f64* im);
// The FIDs the request asks for (whole and per group), synthesised from its stick spectra.
ErrorCode SynthesizeSignals(cSpinForest* instance, SpinRunRequest* request);
// With SPIN_RUN_SPECTRUM: the FID, its first point halved, Fourier-transformed in place.
ErrorCode TransformSignal(SpinRunRequest* request);

namespace spin {

// The transition list (the count the profile promises), the stick spectrum and the group
// records the flags ask for. 38 when the list would exceed the configuration's limit.
ErrorCode AllocateRunResults(const SpinForestProfile& profile, SpinRunContext* context);
// Frees every result array of the request, nulls the pointers and zeroes the counts.
void ReleaseRunResults(SpinRunRequest* request);
// The amplitudes <b| R |a> of the eigenstates a of a lower manifold, a run of them at a time,
// with every eigenstate b of the upper one, R the raising operator: Y = R^T Ea (the sparse
// operator applied to the run's eigenvectors), then Eb^T Y as one dense product. Its blocks
// serve one pair of manifolds after the other, growing when a pair needs more.
class TransitionAmplitudes {
 public:
  static constexpr u64 kRun = 64;

  TransitionAmplitudes() = default;
  TransitionAmplitudes(const TransitionAmplitudes&) = delete;
  TransitionAmplitudes& operator=(const TransitionAmplitudes&) = delete;
  ~TransitionAmplitudes();

  // Room for a run of the pair's lower eigenstates; 0x80001 when there is none.
  ErrorCode Reserve(const cSpinManifold& lower, const cSpinManifold& upper);
  // The amplitudes of lower eigenstates first .. first + count - 1 (count <= kRun).
  void Compute(const cSpinManifold& lower, const cSpinManifold& upper, u64 first, u64 count);
  // <b| R |a> for the a-th eigenstate of the run computed last.
  f64 At(u64 a, u64 b) const { return amplitudes_[a * du_ + b]; }

 private:
  f64* y_ = nullptr;
  f64* amplitudes_ = nullptr;
  u64 capacity_ = 0, du_ = 0;
};

// Transitions between manifolds m and m + 1 of an executable fragment.
ErrorCode CollectTransitions(const cSpinSystem* node, const cSpinManifold& lower, const cSpinManifold& upper,
                             SpinRunContext* context, TransitionAmplitudes& amplitudes);
// Lists the transition (while the list has room) and bins its intensity.
void StoreTransition(const SpinTransition& transition, SpinRunContext* context);
// The entries of the transition list after the last one a run stored become zero.
void ClearUnfilledTransitions(SpinRunRequest* request, const SpinRunContext& context);
// The heap sort the request's sort bits ask for.
void SortTransitions(SpinRunRequest* request);
// Whether a sorts before b under the request flags.
bool TransitionBefore(const SpinTransition& a, const SpinTransition& b, u32 flags);

}  // namespace spin
}  // namespace vo
