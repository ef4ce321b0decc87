// The data trace's bookkeeping: its array chain, names, visibility and data ranges.
#include "graphics/trace.h"

#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"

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

}  // namespace

// ---- cGwArr --------------------------------------------------------------------------------

cGwArr::cGwArr(const f64* source, u64 n, u64 block, u32 arrayFlags, const char* arrayName, u32 arrayColour,
               u32 width, bool copy)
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
  }
  count = values ? n : 0;
  blockIndex = block;
  flags = arrayFlags;
  name = CopyText(arrayName);
  colour = arrayColour;
  lineWidth = width;
  if (count == 0) return;

  // Extremes over the finite values; the direction from the ends, then 0 at the first step
  // against it (a NaN breaks a rising run).
  for (u64 i = 0; i < count; ++i) {
    if (rIsNotNAN(values[i])) {
      minimum = maximum = values[i];
      break;
    }
  }
  direction = values[0] > values[count - 1] ? -1 : 1;
  for (u64 i = 1; i < count; ++i) {
    const f64 v = values[i];
    if (minimum > v) minimum = v;
    else if (v > maximum) maximum = v;
    if (v >= values[i - 1]) {
      if (direction < 0) direction = 0;
    } else if (direction > 0) {
      direction = 0;
    }
  }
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

cGwArr* cGwData::AddArray(const f64* source, u64 n, u64 block, const char* arrayName, u32 arrayColour,
                          u32 arrayFlags, bool copy) {
  if (!source) return nullptr;
  auto* array = new cGwArr(source, n, block, arrayFlags, arrayName, arrayColour, 1, copy);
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
  cGwArr* array = AddArray(values, n, block, arrayName, arrayColour, borrowed, false);
  if (array) array->heldBlock = vo::HoldSharedBlock(sharedBlock);
  return array;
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
