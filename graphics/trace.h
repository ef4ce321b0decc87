// A data trace (cGwData): named real arrays (cGwArr) drawn against the trace's x array, which
// is the first array of its chain. The owning plot's flags choose the layout: every visible
// array over one x axis, blocks concatenated side by side along x, or blocks stacked in
// horizontal strips.
//
// Array flags:
//   bits 0-1   hidden (curve drawing skips bit 0, the y range skips either)
//   0x1000     no connecting lines
//   0x2000     no markers
//   0x4000     markers even above 128 points
//   bits 31-30 the value 10 (bit 31 set, bit 30 clear): the array owns its values; 11: it
//              borrows them, from a shared block it holds (runtime/shared_blocks.h) or from a
//              caller that keeps them alive
#pragma once

#include "graphics/grob.h"
#include "realarray/simd_kernel.h"

class cPlot;
class cGwData;

enum : u32 {
  ARRAY_HIDDEN = 0x1,
  ARRAY_HIDDEN_FROM_RANGE = 0x2,
  ARRAY_HIDDEN_BOTH = 0x3,
  ARRAY_NO_LINES = 0x1000,
  ARRAY_NO_MARKERS = 0x2000,
  ARRAY_ALWAYS_MARKERS = 0x4000,
  ARRAY_OWNERSHIP_MASK = 0xC0000000u,
  ARRAY_OWNS_VALUES = 0x80000000u,
  ARRAY_BORROWS_VALUES = 0xC0000000u,
};

// Mask bits of the standard array names (cGwData::ShowArraysByMask).
enum : u32 {
  SHOW_REAL = 0x1,
  SHOW_IMAG = 0x2,
  SHOW_MAGN = 0x4,
  SHOW_POWR = 0x8,
  SHOW_DATA = 0x10000,
  SHOW_FIT = 0x20000,
  SHOW_DELTA = 0x40000,
  SHOW_COMP = 0x80000,
  SHOW_APOD = 0x10000000,
};

class VO_CLASS cGwArr {
 public:
  // Values null gives an empty array. With copy the array keeps a copy of the values, which
  // it owns whatever the flags say; a failed copy leaves it without values. Borrowed values
  // that lie in a shared block (sharedBlock, not null) hold it for as long as the array lives.
  cGwArr(const f64* source, u64 n, u64 block, u32 arrayFlags, const char* arrayName, u32 arrayColour,
         u32 width, bool copy, const void* sharedBlock = nullptr);
  virtual ~cGwArr();

  cGwArr(const cGwArr&) = delete;
  cGwArr& operator=(const cGwArr&) = delete;

  // Frees the name and owned values, lets go of a held block and clears the owner; every
  // field to its reset value.
  void Reset();
  void SetName(const char* text);
  bool OwnsValues() const { return (flags & ARRAY_OWNERSHIP_MASK) == ARRAY_OWNS_VALUES; }

  u32 flags;
  u64 count;
  f64* values;
  char* name;
  u32 colour;
  u32 lineWidth;
  u32 markerShape;
  u32 markerSize;
  f64 minimum;       // smallest finite value
  f64 maximum;       // largest finite value
  i64 direction;     // 1 non-decreasing, -1 non-increasing, 0 neither
  u64 blockIndex;
  cGwArr* previous;
  cGwArr* next;
  cGwData* owner;
  // The shared block that holds borrowed values, which the array holds as long as it lives;
  // null when it holds none.
  const void* heldBlock;
};

class VO_CLASS cGwData : public cGrob {
 public:
  cGwData();
  ~cGwData() override;

  // Deletes every array, frees the title, clears the plot, first-array, x-array and window
  // pointers and the block count.
  void Reset();

  // Null for null values or a failed copy; otherwise the new array (line width 1), last in
  // the chain.
  cGwArr* AddArray(const f64* source, u64 n, u64 block, const char* arrayName, u32 arrayColour, u32 arrayFlags,
                   bool copy) {
    return Append(source, n, block, arrayName, arrayColour, arrayFlags, copy, nullptr);
  }
  // An array that borrows n values lying inside a shared block and holds the block, so the
  // values stay as long as the array does, whatever becomes of the block's other holders.
  // Null for null values.
  cGwArr* AddSharedArray(const f64* values, u64 n, const void* sharedBlock, u64 block, const char* arrayName,
                         u32 arrayColour, u32 arrayFlags);
  // Takes an array out of the chain and deletes it; nothing for null or another trace's array.
  void RemoveArray(cGwArr* array);
  cGwArr* FirstArray() const { return firstArray; }
  cGwArr* LastArray() const;
  u32 ArrayCount() const;
  // The first array from start (inclusive) along the chain named exactly so; null when none.
  // FindArray(name, FirstArray()) searches the whole chain.
  cGwArr* FindArray(const char* arrayName, cGwArr* start) const;
  void HideArray(const char* arrayName);
  void ShowArray(const char* arrayName);
  void ShowArraysByMask(u32 mask);
  void SetTitle(const char* text);
  // 0 and 1 without an x array.
  void GetXRange(f64* min, f64* max) const;
  // Over the visible y arrays; -1 and 1 where nothing finite was found.
  void GetYRange(f64* min, f64* max) const;

  void DrawBefore(cVoGw* window, u32 flags) override;
  void DrawArray(cVoGw* window, u32 plotFlags, const cGwArr* x, const cGwArr* y);

  cPlot* plot;  // borrowed: its flags steer the drawing
  cGwArr* firstArray;
  cGwArr* xArray;  // borrowed from the chain
  char* title;
  u64 blockCount;

 private:
  cGwArr* Append(const f64* source, u64 n, u64 block, const char* arrayName, u32 arrayColour, u32 arrayFlags,
                 bool copy, const void* sharedBlock);
  void SetHidden(const char* arrayName, bool hidden);
  void DrawStacked(cVoGw* window, u32 plotFlags);
  void DrawConcatenated(cVoGw* window, u32 plotFlags);
};

namespace vo {

// The smallest and largest of n values as a loop makes them that starts both at `start` and
// then, for each value in turn, lowers the minimum to a value strictly below it, else raises the
// maximum to one strictly above it, skipping NaN and, without withInfinities, either infinity:
// ties keep the value met first, so a minimum of zero has the sign of the first zero. The
// values are compared several at a time; the result is the loop's to the bit. With notFalling,
// the same pass adds the number of values not below the one before them (values[-1] for the
// first, which must exist; NaN counts as below).
void ValueExtremes(const f64* values, u64 n, f64 start, bool withInfinities, f64* minimum, f64* maximum,
                   u64* notFalling = nullptr);
// The same in a given compiled form (the widest the processor runs up to the one asked for);
// every form gives the same result, and the tests run each.
void ValueExtremes(Kernel kernel, const f64* values, u64 n, f64 start, bool withInfinities, f64* minimum,
                   f64* maximum, u64* notFalling = nullptr);

// ValueExtremes (values, n, start, infinities counted, minimum, maximum, notFalling) of values
// that lie in a shared block: a reader of the same values after it, while the data stay as
// they are, takes what the first found (runtime/shared_blocks.h: SpanNote). values[-1] must
// exist; a null block reads the values every time.
void SpanExtremes(const void* sharedBlock, const f64* values, u64 n, f64 start, f64* minimum, f64* maximum,
                  u64* notFalling);

// Colour of block b of n on a six-section hue wheel of top intensity 180.
u32 BlockColour(u64 n, u64 b);

// Draws one curve: clipped to the visible x window and, with more points than device
// columns, reduced to one vertical stroke per column.
void DrawCurve(cVoGw* window, u32 plotFlags, u32 arrayFlags, u64 count, const f64* x, const f64* y, u32 colour,
               u32 lineWidth, u32 markerShape, u32 markerSize);

}  // namespace vo
