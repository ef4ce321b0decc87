// The raw data file of a Bruker acquisition folder ("ser" or "fid"): NBLK blocks, one after
// another; a block holds BS complex points as interleaved (real, imaginary) pairs of 32-bit
// signed integers (DTYPA 0) or IEEE doubles (DTYPA 2), little-endian unless BYTORDA is 1,
// followed by zero bytes up to the next multiple of 1024 bytes.
#pragma once

#include "runtime/vo_types.h"

namespace bruker {

inline constexpr i64 kDtypaInt32 = 0;
inline constexpr i64 kDtypaDouble = 2;
inline constexpr i64 kBytordaLittle = 0;
inline constexpr i64 kBytordaBig = 1;

// Bytes of one element: 8 for doubles, else 4.
u64 ElementSize(i64 dtypa);
// Zero bytes after a block of bs complex points.
u64 BlockPadding(u64 bs, u64 elementSize);
// Bytes of a block's values, without its padding.
inline u64 BlockValueBytes(u64 bs, u64 elementSize) { return 2 * bs * elementSize; }

// One element at p in the file's byte order.
f64 ReadElement(const u8* p, i64 dtypa, bool bigEndian);
// The bs complex points of a block's values (interleaved real and imaginary elements) as
// ReadElement reads them, into re[0..bs) and im[0..bs). False at the first point that is not a
// finite number (doubles may hold NaN or infinities), whose index goes to *bad; the points
// before it are written.
bool ReadBlockValues(const u8* values, u64 bs, i64 dtypa, bool bigEndian, f64* re, f64* im, u64* bad);
// Writes one element at p in the file's byte order: an int32 value, or a double.
void WriteInt32(u8* p, i32 value, bool bigEndian);
void WriteDouble(u8* p, f64 value, bool bigEndian);

// "ser" (several blocks) or "fid" (one block), compared without regard to case; false for any
// other name.
bool IsDataFileName(const wch* name, bool* serial);

// A real rounded half away from zero to a 32-bit integer, saturating at +-2147483647 (NaN
// gives 0).
i32 RoundToInt32(f64 x);

}  // namespace bruker
