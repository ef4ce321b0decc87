// Transitions of a fragment between neighbouring manifolds, their listing and binning into the
// stick spectra, the sort of the list, and the run's result arrays.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "integer/int_array_sort.h"
#include "realarray/matrix_product.h"
#include "runtime/memory.h"
#include "spinsim/spin_manifold.h"
#include "spinsim/spin_memory.h"
#include "spinsim/spin_run.h"
#include "spinsim/spin_system.h"

namespace vo::spin {

namespace {

// Transitions whose main group has this bit set in GroupFlags are neither listed nor binned;
// CollectTransitions skips them.
constexpr u32 kNotReported = 1;  // GroupFlags bit 0
// SortTransitions does nothing unless at least one of these flags is set.
constexpr u32 kSortBits = SPIN_RUN_SORT_DECREASING | SPIN_RUN_SORT_BY_SPIN | SPIN_RUN_SORT_BY_FREQUENCY |
                          SPIN_RUN_SORT_BY_INTENSITY | SPIN_RUN_SORT_BY_USER;

// Puts the user id in the high 16 bits and the group's root index from the low half of Code in the
// low 16. For example, user 3 and code 0x2000A give 3 * 65536 + 10 = 196618. User ids start at 1
// after CheckDescription, so a key is never 0, the value that marks a free record.
u32 GroupKey(u32 userId, u32 code) { return userId * 65536u + (code & 0xFFFFu); }

// The record of the key, or the first free one, which takes the key; null when none is left.
SpinGroupSignal* GroupRecord(SpinRunRequest* request, u32 key) {
  // The scan finishes even after a free record is seen, so an existing record with the key is
  // found wherever it lies. A null return means every record holds another key, and the
  // transition's group sticks are then dropped.
  SpinGroupSignal* free = nullptr;
  for (u64 r = 0; r < request->GroupRecordCount; ++r) {
    SpinGroupSignal& record = request->GroupRecords[r];
    if (record.Key == key) return &record;
    if (record.Key == 0 && !free) free = &record;
  }
  if (free) free->Key = key;
  return free;
}

// Uses operator< alone. Values ordered neither way compare as 0: equal values, or any NaN for f64.
template <typename T>
i32 Compare(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// Listing and binning are independent. Once SPIN_RUN_LIST_FULL is set, listing stops for the rest
// of the run, but the sticks keep accumulating.
void StoreTransition(const SpinTransition& transition, SpinRunContext* context) {
  SpinRunRequest* request = context->request;
  if (request->Transitions && !(request->Flags & SPIN_RUN_LIST_FULL)) {
    // The list is bounded both by the caller's MaxListedTransitions and by the capacity
    // AllocateRunResults actually reserved.
    if (request->TransitionCount < request->MaxListedTransitions && request->TransitionCount < context->listCapacity)
      request->Transitions[request->TransitionCount++] = transition;
    else
      request->Flags |= SPIN_RUN_LIST_FULL;
  }
  if (!request->Sticks && !request->GroupRecords) return;
  const f64 start = request->WindowStart, end = request->WindowEnd;
  const f64 f = transition.Frequency;
  // The window is half-open, [start, end). A NaN frequency fails the test, and a zero StickCount
  // returns before the division.
  if (request->StickCount == 0 || !(start <= f && f < end)) return;
  // Bin i of the stick spectrum is centred on start + i (end - start) / StickCount, the grid of
  // the FID synthesis and of the Fourier-transformed spectrum.
  const f64 bin = std::floor((f - start) / ((end - start) / request->StickCount) + 0.5);
  // Rounding to the nearest centre can leave a frequency inside the window out of range. With
  // start 0, end 10 and 10 sticks, f = 9.6 gives floor(10.1) = 10, which is dropped, while f = 0.4
  // gives bin 0.
  if (!(bin >= 0.0 && bin < request->StickCount)) return;
  const u64 i = static_cast<u64>(bin);
  // Transitions falling in the same bin add their intensities.
  if (request->Sticks) request->Sticks[i] += transition.Intensity;
  if (request->GroupRecords)
    if (SpinGroupSignal* record = GroupRecord(request, GroupKey(transition.UserId, transition.Code)))
      if (record->Sticks) record->Sticks[i] += transition.Intensity;
}

TransitionAmplitudes::~TransitionAmplitudes() {
  Kill(y_);
  Kill(amplitudes_);
}

// The buffers hold one row of upper.dimension values for each of up to kRun lower states. They
// only grow. On failure the old buffers are already freed and capacity_ stays 0, so the next call
// tries again.
ErrorCode TransitionAmplitudes::Reserve(const cSpinManifold& lower, const cSpinManifold& upper) {
  const u64 size = u64{upper.dimension} * std::min<u64>(lower.dimension, kRun);
  if (size <= capacity_) return VO_OK;
  Kill(y_);
  Kill(amplitudes_);
  capacity_ = 0;
  ErrorCode status = VO_OK;
  y_ = NewBlock<f64>(&status, size, false);
  // The second block is requested only if the first succeeded. capacity_ counts only when both
  // exist.
  amplitudes_ = y_ ? NewBlock<f64>(&status, size, false) : nullptr;
  if (amplitudes_) capacity_ = size;
  return status;
}

// For each lower eigenvector in the run, the sparse operator stored with the lower manifold is
// applied into y_. The product with the upper eigenvectors then gives, for lower state a and upper
// state b, the amplitude that At(a, b) reads.
void TransitionAmplitudes::Compute(const cSpinManifold& lower, const cSpinManifold& upper, u64 first, u64 count) {
  const u64 dl = lower.dimension, du = upper.dimension;
  // Both buffers are cleared first because the operator terms and the matrix product are added
  // into them, not assigned.
  std::fill(y_, y_ + du * count, 0.0);
  std::fill(amplitudes_, amplitudes_ + du * count, 0.0);
  for (u64 a = 0; a < count; ++a) {
    const f64* ea = lower.eigenvectors + (first + a) * dl;
    f64* y = y_ + a * du;
    for (u32 e = 0; e < lower.operatorCount; ++e) {
      // Each pair packs the target index in its high 16 bits and the source index in its low 16.
      const u32 pair = lower.operatorPairs[e];
      y[pair >> 16] += lower.operatorValues[e] * ea[pair & 0xFFFFu];
    }
  }
  MatrixMultiplyAdd(du, count, du, {upper.eigenvectors, du, true}, {y_, du}, amplitudes_, du, Accumulate::kAdd);
  // du_ is kept as the row stride for At.
  du_ = du;
}

// Every lower-upper state pair is classified by how its group projections change, filtered,
// weighted and passed to StoreTransition. Amplitudes are computed in runs of kRun lower states.
ErrorCode CollectTransitions(const cSpinSystem* node, const cSpinManifold& lower, const cSpinManifold& upper,
                             SpinRunContext* context, TransitionAmplitudes& amplitudes) {
  const SpinSystemDescription& d = node->description;
  const SpinRunRequest& request = *context->request;
  const u32 n = d.GroupCount;
  const bool everyOrder = (request.Flags & SPIN_RUN_ALL_TRANSITIONS) != 0;
  const f64 scale = d.IntensityScale ? *d.IntensityScale : 1.0;
  const f64 weight = node->profile.WeightFactor * scale;
  const u32 userId = node->root->description.UserId;
  // If Reserve fails, the call returns before any transition is stored.
  if (const ErrorCode status = amplitudes.Reserve(lower, upper)) return status;
  constexpr u64 kRun = TransitionAmplitudes::kRun;
  for (u32 a = 0; a < lower.dimension; ++a) {
    // A new run starts at a = 0, kRun, 2 kRun and so on; a % kRun is the row within it.
    if (a % kRun == 0) amplitudes.Compute(lower, upper, a, std::min<u64>(kRun, lower.dimension - a));
    const f64* pa = lower.projections + u64{a} * n;
    for (u32 b = 0; b < upper.dimension; ++b) {
      const f64* pb = upper.projections + u64{b} * n;
      // The main group gains the most spin; the losses add up to the order of the transition.
      u32 main = 0, order = 0;
      f64 largest = 0.0, lost = 0.0;
      bool rejected = false;
      for (u32 i = 0; i < n; ++i) {
        const f64 delta = pb[i] - pa[i];
        if (delta > largest) {
          largest = delta;
          main = i;
        }
        if (delta < 0.0) lost += delta;
        // trunc(0.5 - lost) rounds the summed losses to the nearest integer. Losses of 0.5 and 0.5
        // give order 1; two losses of 1 give order 2. The loop stops as soon as the order passes
        // 1, because losses only grow.
        const f64 o = std::trunc(0.5 - lost);
        // The cap at 65535 keeps order * 65536 + index within u32.
        order = o < 65535.0 ? static_cast<u32>(o) : 65535u;
        if (order > 1 && !everyOrder) {
          rejected = true;
          break;
        }
      }
      // If no group gains spin, main stays 0, and the flag is read from group 0.
      if (rejected || (d.GroupFlags[main] & kNotReported)) continue;
      const f64 amplitude = amplitudes.At(a % kRun, b);
      const f64 intensity = amplitude * amplitude * weight;
      // The negated test also drops a NaN intensity.
      if (!(intensity > request.IntensityThreshold)) continue;
      SpinTransition transition;
      transition.Frequency = upper.eigenvalues[b] - lower.eigenvalues[a];
      transition.Intensity = intensity;
      // main is the fragment-local index, so the extra width comes from this fragment's own table.
      transition.LineWidth = request.LineWidth + (d.AddedLineWidths ? TableValue(d.AddedLineWidths, main) : 0.0);
      // The order goes in the high 16 bits and the group's index in the root in the low 16.
      // GroupKey and the spin sort key read these halves.
      transition.Code = order * 65536u + node->rootMap[main];
      transition.UserId = userId;
      StoreTransition(transition, context);
    }
  }
  return VO_OK;
}

// Keys in the order user id, group index, frequency, intensity, each increasing; the
// decreasing order reverses the answer, so that equal records then count as sorting before.
bool TransitionBefore(const SpinTransition& a, const SpinTransition& b, u32 flags) {
  // Keys whose flag is clear are skipped, and the first nonzero comparison decides.
  i32 c = 0;
  if (c == 0 && (flags & SPIN_RUN_SORT_BY_USER)) c = Compare(a.UserId, b.UserId);
  if (c == 0 && (flags & SPIN_RUN_SORT_BY_SPIN)) c = Compare(a.Code & 0xFFFFu, b.Code & 0xFFFFu);
  if (c == 0 && (flags & SPIN_RUN_SORT_BY_FREQUENCY)) c = Compare(a.Frequency, b.Frequency);
  if (c == 0 && (flags & SPIN_RUN_SORT_BY_INTENSITY)) c = Compare(a.Intensity, b.Intensity);
  const bool increasing = c < 0;
  return (flags & SPIN_RUN_SORT_DECREASING) ? !increasing : increasing;
}

// The list block is not zeroed at allocation. Nothing is done when there is no list or when it is
// completely filled.
void ClearUnfilledTransitions(SpinRunRequest* request, const SpinRunContext& context) {
  if (!request->Transitions || request->TransitionCount >= context.listCapacity) return;
  std::memset(static_cast<void*>(request->Transitions + request->TransitionCount), 0,
              (context.listCapacity - request->TransitionCount) * sizeof(SpinTransition));
}

void SortTransitions(SpinRunRequest* request) {
  const u32 flags = request->Flags;
  // A sort happens only when listing was requested, some sort flag is set and at least two entries
  // exist.
  if (!(flags & SPIN_RUN_LIST) || !(flags & kSortBits) || request->TransitionCount < 2 || !request->Transitions)
    return;
  vo::intarr::HeapSortBy(request->TransitionCount, request->Transitions,
                         [flags](const SpinTransition& a, const SpinTransition& b) {
                           return TransitionBefore(a, b, flags);
                         });
}

// Sizes the list from the profile's transition estimate, the sticks from Points times
// StickOversampling, and one record with its own sticks for each enabled equivalent group. An
// early error return leaves the earlier blocks in the request for ReleaseRunResults.
ErrorCode AllocateRunResults(const SpinForestProfile& profile, SpinRunContext* context) {
  SpinRunRequest* request = context->request;
  const SpinConfiguration& configuration = *context->configuration;
  const u32 flags = request->Flags;
  ErrorCode status = VO_OK;
  if (flags & SPIN_RUN_LIST) {
    const f64 count = (flags & SPIN_RUN_ALL_TRANSITIONS) ? profile.AllTransitions
                                                         : profile.MainTransitions + profile.C1Transitions;
    // The negated test also rejects a NaN estimate. The estimate is then rounded, so 1234.6
    // reserves 1235 entries.
    if (!(count <= configuration.MaxNumberOfTransitions)) return VO_ERR_TOO_MANY_ITEMS;
    const u64 entries = static_cast<u64>(std::floor(count + 0.5));
    if (entries > 0) {
      // Not from the zeroing allocator: that gives the pages back, and a run takes nearly all of
      // them again, one fault a page (a quarter of an 11-spin run on this virtual machine); the
      // heap keeps them for the next run instead. ClearUnfilledTransitions zeroes the rest.
      request->Transitions = NewBlock<SpinTransition>(&status, entries, false);
      if (!request->Transitions) return status;
      context->listCapacity = entries;
    }
  }
  const u64 sticks = u64{request->Points} * configuration.StickOversampling;
  // For example, 4096 points at oversampling 4 give 16384 sticks. Anything above 2^32 - 1 cannot
  // be stored in the u32 StickCount.
  if (sticks > 0xFFFFFFFFu) return VO_ERR_TOO_MANY_ITEMS;
  request->StickCount = static_cast<u32>(sticks);
  if (flags & (SPIN_RUN_STICKS | SPIN_RUN_FID | SPIN_RUN_SPECTRUM)) {
    // The sticks are zeroed because StoreTransition adds into them.
    request->Sticks = NewBlock<f64>(&status, sticks, true);
    if (status != VO_OK) return status;
  }
  if (flags & (SPIN_RUN_GROUP_STICKS | SPIN_RUN_GROUP_FIDS)) {
    const u32 groups = profile.EnabledEqvGroups;
    request->GroupRecords = NewBlock<SpinGroupSignal>(&status, groups, true);
    if (status != VO_OK) return status;
    // The record count stays 0 when the allocation gave back no block.
    request->GroupRecordCount = request->GroupRecords ? groups : 0;
    for (u64 r = 0; r < request->GroupRecordCount; ++r) {
      request->GroupRecords[r].Sticks = NewBlock<f64>(&status, sticks, true);
      if (status != VO_OK) return status;
    }
  }
  return VO_OK;
}

// Also frees Fid and Signal, which are not allocated here, and resets the counts. The context's
// listCapacity is left unchanged.
void ReleaseRunResults(SpinRunRequest* request) {
  Kill(request->Sticks);
  for (u64 r = 0; request->GroupRecords && r < request->GroupRecordCount; ++r) {
    Kill(request->GroupRecords[r].Sticks);
    Kill(request->GroupRecords[r].Fid);
  }
  Kill(request->GroupRecords);
  Kill(request->Signal);
  Kill(request->Transitions);
  request->StickCount = 0;
  request->GroupRecordCount = 0;
  request->TransitionCount = 0;
}

}  // namespace vo::spin
