// Numbers and byte blocks as text, written by the library's own routines: integers in a
// radix from 2 to 16 with capital letters, sizes with binary unit letters, pointers, truth
// values and doubles with a chosen number of significant digits. The ToBuffer routines
// write into the caller's buffer (the caller provides room for the longest text) and return
// the length without the terminator; the NewStringFrom routines return a new string.
// A radix below 2 writes an empty text and returns 0.
#pragma once

#include "runtime/vo_types.h"

VO_API u64 DwordToBuffer(u32 value, wch* buffer, u32 radix);
VO_API u64 DwordToBufferA(u32 value, char* buffer, u32 radix);
VO_API u64 QwordToBuffer(u64 value, wch* buffer, u32 radix);
VO_API u64 QwordToBufferA(u64 value, char* buffer, u32 radix);
VO_API u64 LongToBuffer(i32 value, wch* buffer, u32 radix);
VO_API u64 LongToBufferA(i32 value, char* buffer, u32 radix);
VO_API u64 QlongToBuffer(i64 value, wch* buffer, u32 radix);
VO_API u64 QlongToBufferA(i64 value, char* buffer, u32 radix);
VO_API u64 QwordToKMGbuffer(u64 value, wch* buffer, bool exact);
VO_API u64 QwordToKMGbufferA(u64 value, char* buffer, bool exact);
VO_API u64 PointerToBuffer(u64 pointer, wch* buffer);
VO_API u64 PointerToBufferA(u64 pointer, char* buffer);
VO_API u64 BoolToBuffer(bool value, wch* buffer);
VO_API u64 BoolToBufferA(bool value, char* buffer);

// x with `digits` significant digits (0: every digit of the shortest text that reads back
// to x, at least as many as a double holds in the radix). The text is at most digits + 15
// units long (digits + 25 for digits 0); a radix outside 2..16 or a negative digit count
// writes an empty text and returns 0.
VO_API u64 RealToBuffer(f64 x, wch* buffer, i32 digits, u32 radix);
VO_API u64 RealToBufferA(f64 x, char* buffer, i32 digits, u32 radix);

VO_API wch* NewStringFromDword(u32 value, u32 radix);
VO_API char* NewStringFromDwordA(u32 value, u32 radix);
VO_API wch* NewStringFromLong(i32 value, u32 radix);
VO_API char* NewStringFromLongA(i32 value, u32 radix);
VO_API wch* NewStringFromQword(u64 value, u32 radix);
VO_API char* NewStringFromQwordA(u64 value, u32 radix);
VO_API wch* NewStringFromQlong(i64 value, u32 radix);
VO_API char* NewStringFromQlongA(i64 value, u32 radix);
VO_API wch* NewStringFromReal(f64 x, i32 digits, u32 radix);
VO_API char* NewStringFromRealA(f64 x, i32 digits, u32 radix);

// Byte blocks as binary (mode 1) or hexadecimal (mode 3) digits and back.
VO_API u64 MemToBufferA(const u8* bytes, u64 n, char* buffer, u64 size, u64 mode);
VO_API ErrorCode NewAsciFromMem(u64 mode, const u8* bytes, u64 n, char** text, u64* length);
// On entry *count is the capacity of bytes, on return the number of bytes read; a zero byte
// follows them (not counted).
VO_API ErrorCode MemFromAsci(u64 mode, const char* text, u8* bytes, u64* count);

namespace vo {
// The same writers for code written once over the unit type (wch or char).
template <typename C> u64 UnsignedToBuffer(u64 value, C* buffer, u32 radix);
template <typename C> u64 SignedToBuffer(i64 value, C* buffer, u32 radix);
template <typename C> u64 PointerText(u64 pointer, C* buffer);
// Buffer room that RealToBuffer needs for a digit count (terminator included).
u64 RealTextCapacity(i32 digits);
}  // namespace vo
