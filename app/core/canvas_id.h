// Canvas identifiers: the 64-bit plot identifier the program and the library share. One kind
// bit names the plot (1D spectrum of a block, 2D map, projection); bits 0 to 11 hold the data
// set's index and, for the 1D plot, bits 12 to 31 the block it shows.
#pragma once

#include "runtime/vo_types.h"

inline constexpr u64 CanvasKind1d = 0x1000000000ull;
inline constexpr u64 CanvasKind2dMap = 0x2000000000ull;
inline constexpr u64 CanvasKindProjection = 0x4000000000ull;
inline constexpr u64 kCanvasSetMask = 0xFFF;
inline constexpr u32 kCanvasBlockShift = 12;
inline constexpr u64 kCanvasBlockMask = 0xFFFFF;

// The kind bits of an identifier.
inline constexpr u64 CanvasKindOf(u64 id) { return id & ~u64{0xFFFFFFFF}; }
