// The data trace's bookkeeping: its array chain, names, visibility and data ranges.
#include "graphics/trace.h"

#include <cstring>

#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"
#include "realarray/vector_lanes.h"

namespace {

// The standard array names in the order of their mask bits.
struct StandardName {
  const char* name;
  u32 mask;
};
constexpr StandardName kStandardNames[] = {
    {"real", SHOW_REAL}, {"imag", SHOW_IMAG},   {"magn", SHOW_MAGN},   {"powr", SHOW_POWR}, {"data", SHOW_DATA},
    {"fit", SHOW_FIT},   {"delta", SHOW_DELTA}, {"comp", SHOW_COMP},   {"apod", SHOW_APOD},
};

char* CopyText(const char* text) { return text ? NewCopyStringA(text, 0, VO_ALL) : nullptr; }

bool Counts(f64 v, bool withInfinities) { return withInfinities ? v == v : !vo::IsNaN(v); }

}  // namespace

namespace {

using vo::lanes::Load;
using vo::lanes::Splat;

// The lanes of ValueExtremes: lane k keeps the extremes of every eighth value from the k-th on,
// as vectors of V (the lanes of one vector side by side); NaN never wins a strict comparison,
// and an infinity that does not count is replaced by the start value, which changes nothing.
// The lanes are then met in the order k = 0 to 7, whatever the vector width, so every form gives
// the same result. Returns the number of values the lanes took.
template <class V, bool kInfinities, bool kSteps>
[[gnu::always_inline]] inline u64 ExtremeLanes(const f64* values, u64 n, f64 start, f64* low, f64* high,
                                               u64* notFalling) {
  constexpr u64 kLanes = 8, kWidth = vo::lanes::kLanes<V>, kVectors = kLanes / kWidth;
  using Mask = decltype(V{} < V{});
  const V first = Splat<V>(start), zero = Splat<V>(0.0);
  V lo[kVectors], hi[kVectors];
  Mask steps[kVectors];
  for (u64 j = 0; j < kVectors; ++j) {
    lo[j] = hi[j] = first;
    steps[j] = Mask{};
  }
  u64 i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (u64 j = 0; j < kVectors; ++j) {
      const V x = Load<V>(values + i + j * kWidth);
      V v = x;
      if constexpr (!kInfinities) v = x - x == zero ? x : first;
      lo[j] = v < lo[j] ? v : lo[j];
      hi[j] = v > hi[j] ? v : hi[j];
      if constexpr (kSteps) steps[j] -= x >= Load<V>(values + i + j * kWidth - 1);  // a true lane is -1
    }
  for (u64 k = 0; k < kLanes; ++k) {
    const f64 l = lo[k / kWidth][k % kWidth], h = hi[k / kWidth][k % kWidth];
    if (l < *low) *low = l;
    if (h > *high) *high = h;
    *notFalling += static_cast<u64>(steps[k / kWidth][k % kWidth]);
  }
  return i;
}

template <class V>
[[gnu::always_inline]] inline u64 AnyExtremeLanes(const f64* values, u64 n, f64 start, bool withInfinities,
                                                  f64* low, f64* high, u64* notFalling) {
  if (notFalling)
    return withInfinities ? ExtremeLanes<V, true, true>(values, n, start, low, high, notFalling)
                          : ExtremeLanes<V, false, true>(values, n, start, low, high, notFalling);
  u64 unused = 0;
  return withInfinities ? ExtremeLanes<V, true, false>(values, n, start, low, high, &unused)
                        : ExtremeLanes<V, false, false>(values, n, start, low, high, &unused);
}

// The lanes compiled for AVX2 and for the SSE2 baseline of every x86-64 machine: a plot's rows
// are read several times a draw (their extremes, then a stroke per device column), and the
// baseline form takes about twice as long as reading the memory does.
__attribute__((target("avx2"))) u64 ExtremeLanesAvx2(const f64* values, u64 n, f64 start, bool withInfinities,
                                                     f64* low, f64* high, u64* notFalling) {
  return AnyExtremeLanes<vo::lanes::V4>(values, n, start, withInfinities, low, high, notFalling);
}

u64 ExtremeLanesBaseline(const f64* values, u64 n, f64 start, bool withInfinities, f64* low, f64* high,
                         u64* notFalling) {
  return AnyExtremeLanes<vo::lanes::V2>(values, n, start, withInfinities, low, high, notFalling);
}

}  // namespace

void vo::ValueExtremes(const f64* values, u64 n, f64 start, bool withInfinities, f64* minimum, f64* maximum,
                       u64* notFalling) {
  ValueExtremes(WidestKernel(), values, n, start, withInfinities, minimum, maximum, notFalling);
}

void vo::ValueExtremes(Kernel kernel, const f64* values, u64 n, f64 start, bool withInfinities, f64* minimum,
                       f64* maximum, u64* notFalling) {
  f64 low = start, high = start;
  u64 steps = 0;
  const bool avx2 = kernel != Kernel::kSse2 && Runs(Kernel::kAvx2);
  u64 i = avx2 ? ExtremeLanesAvx2(values, n, start, withInfinities, &low, &high, notFalling ? &steps : nullptr)
               : ExtremeLanesBaseline(values, n, start, withInfinities, &low, &high, notFalling ? &steps : nullptr);
  for (; i < n; ++i) {
    const f64 v = values[i];
    if (notFalling) steps += v >= values[i - 1];
    if (!Counts(v, withInfinities)) continue;
    if (v < low) low = v;
    else if (v > high) high = v;
  }
  if (notFalling) *notFalling += steps;
  // The loop keeps the first of equal values, which differ only for zeros of either sign.
  auto firstEqual = [&](f64 extreme) {
    if (start == extreme) return start;
    for (u64 j = 0; j < n; ++j)
      if (values[j] == extreme) return values[j];
    return extreme;
  };
  *minimum = low == 0.0 ? firstEqual(low) : low;
  *maximum = high == 0.0 ? firstEqual(high) : high;
}

// ---- cGwArr --------------------------------------------------------------------------------

void vo::SpanExtremes(const void* sharedBlock, const f64* values, u64 n, f64 start, f64* minimum, f64* maximum,
                      u64* notFalling) {
  SpanNote note{values, n, 0, 0.0, 0.0, 0};
  std::memcpy(&note.startBits, &start, sizeof start);
  if (!FindSpanNote(sharedBlock, &note)) {
    ValueExtremes(values, n, start, true, &note.minimum, &note.maximum, &note.notFalling);
    KeepSpanNote(sharedBlock, note);
  }
  *minimum = note.minimum;
  *maximum = note.maximum;
  *notFalling = note.notFalling;
}

cGwArr::cGwArr(const f64* source, u64 n, u64 block, u32 arrayFlags, const char* arrayName, u32 arrayColour,
               u32 width, bool copy, const void* sharedBlock)
    : flags(0), values(nullptr), name(nullptr), heldBlock(nullptr) {
  Reset();
  if (!source) return;
  if (copy) {
    u32 status = 0;
    values = NewRealArrayCopy(&status, source, n, 0);
    if (status) {
      values = nullptr;
      return;
    }
    // The copy belongs to the array, whatever the caller's flags said about the source.
    arrayFlags = (arrayFlags & ~ARRAY_OWNERSHIP_MASK) | ARRAY_OWNS_VALUES;
  } else {
    values = const_cast<f64*>(source);
    heldBlock = vo::HoldSharedBlock(sharedBlock);
  }
  count = values ? n : 0;
  blockIndex = block;
  flags = arrayFlags;
  name = CopyText(arrayName);
  colour = arrayColour;
  lineWidth = width;
  if (count == 0) return;

  // Extremes from the first finite value on, over every later value but NaN (an infinity after
  // it counts), and the direction of the steps, in one pass over the values.
  u64 first = 0;
  while (first < count && vo::IsNaN(values[first])) ++first;
  // The direction from the ends, kept only when every step goes that way: a rising array may
  // stay level, a falling one may not, and a NaN breaks a rising run.
  u64 notFalling = 0;
  f64 low = minimum, high = maximum;
  vo::SpanExtremes(heldBlock, values + 1, count - 1, first < count ? values[first] : 0.0, &low, &high, &notFalling);
  if (first < count) {
    minimum = low;
    maximum = high;
  }
  const i64 ends = values[0] > values[count - 1] ? -1 : 1;
  if (ends > 0) direction = notFalling == count - 1 ? 1 : 0;
  else direction = notFalling == 0 ? -1 : 0;
}

cGwArr::~cGwArr() { Reset(); }

void cGwArr::Reset() {
  Kill(name);
  if (OwnsValues()) Kill(values);
  values = nullptr;
  vo::ReleaseSharedBlock(heldBlock);
  heldBlock = nullptr;
  flags = 0;
  count = 0;
  colour = 0;
  lineWidth = 1;
  markerShape = 1;
  markerSize = 2;
  minimum = 0.0;
  maximum = 1.0;
  direction = 0;
  blockIndex = 0;
  previous = next = nullptr;
  owner = nullptr;
}

void cGwArr::SetName(const char* text) {
  char* copy = CopyText(text);
  Kill(name);
  name = copy;
}

// ---- cGwData: chain ------------------------------------------------------------------------

cGwData::cGwData() : cGrob(0, 0), plot(nullptr), firstArray(nullptr), xArray(nullptr), title(nullptr), blockCount(0) {
  Reset();
}

cGwData::~cGwData() { Reset(); }

void cGwData::Reset() {
  for (cGwArr* array = firstArray; array;) {
    cGwArr* following = array->next;
    delete array;
    array = following;
  }
  Kill(title);
  plot = nullptr;
  firstArray = nullptr;
  xArray = nullptr;
  window = nullptr;
  blockCount = 0;
}

cGwArr* cGwData::Append(const f64* source, u64 n, u64 block, const char* arrayName, u32 arrayColour,
                        u32 arrayFlags, bool copy, const void* sharedBlock) {
  if (!source) return nullptr;
  auto* array = new cGwArr(source, n, block, arrayFlags, arrayName, arrayColour, 1, copy, sharedBlock);
  if (copy && n && !array->values) {
    delete array;
    return nullptr;
  }
  cGwArr* last = LastArray();
  array->previous = last;
  if (last) last->next = array;
  else firstArray = array;
  array->owner = this;
  return array;
}

cGwArr* cGwData::AddSharedArray(const f64* values, u64 n, const void* sharedBlock, u64 block, const char* arrayName,
                                u32 arrayColour, u32 arrayFlags) {
  const u32 borrowed = (arrayFlags & ~ARRAY_OWNERSHIP_MASK) | ARRAY_BORROWS_VALUES;
  return Append(values, n, block, arrayName, arrayColour, borrowed, false, sharedBlock);
}

void cGwData::RemoveArray(cGwArr* array) {
  if (!array || array->owner != this) return;
  if (array->previous) array->previous->next = array->next;
  else firstArray = array->next;
  if (array->next) array->next->previous = array->previous;
  if (xArray == array) xArray = nullptr;
  delete array;
}

cGwArr* cGwData::LastArray() const {
  cGwArr* array = firstArray;
  while (array && array->next) array = array->next;
  return array;
}

u32 cGwData::ArrayCount() const {
  u32 n = 0;
  for (cGwArr* array = firstArray; array; array = array->next) ++n;
  return n;
}

cGwArr* cGwData::FindArray(const char* arrayName, cGwArr* start) const {
  for (cGwArr* array = start; array; array = array->next)
    if (StringsCompareA(array->name, arrayName, 0, 0) == 0) return array;
  return nullptr;
}

void cGwData::SetHidden(const char* arrayName, bool hidden) {
  for (cGwArr* array = FindArray(arrayName, firstArray); array; array = FindArray(arrayName, array->next)) {
    if (hidden) array->flags |= ARRAY_HIDDEN_BOTH;
    else array->flags &= ~u32{ARRAY_HIDDEN_BOTH};
  }
}

void cGwData::HideArray(const char* arrayName) { SetHidden(arrayName, true); }

void cGwData::ShowArray(const char* arrayName) { SetHidden(arrayName, false); }

void cGwData::ShowArraysByMask(u32 mask) {
  for (const StandardName& standard : kStandardNames) SetHidden(standard.name, !(mask & standard.mask));
}

void cGwData::SetTitle(const char* text) {
  char* copy = CopyText(text);
  Kill(title);
  title = copy;
}

// ---- cGwData: ranges -----------------------------------------------------------------------

void cGwData::GetXRange(f64* min, f64* max) const {
  *min = xArray ? xArray->minimum : 0.0;
  *max = xArray ? xArray->maximum : 1.0;
}

void cGwData::GetYRange(f64* min, f64* max) const {
  f64 lo = vo::kNaN, hi = vo::kNaN;
  for (const cGwArr* array = firstArray; array; array = array->next) {
    if (array == xArray || (array->flags & ARRAY_HIDDEN_BOTH)) continue;
    if (rIsNAN(lo) || lo > array->minimum) lo = array->minimum;
    if (rIsNAN(hi) || !(hi > array->maximum)) hi = array->maximum;
  }
  *min = rIsNAN(lo) ? -1.0 : lo;
  *max = rIsNAN(hi) ? 1.0 : hi;
}
