// Console input: one line after a prompt, numbers of the four integer widths and reals with
// optional range checks and retries, lists of reals, the description of a grid, single key
// presses, and bytes typed as binary or hexadecimal digits. The prompt is written in the
// prompt colour and the typed text shows in the input colour (runtime/console_output.h).
//
// A line is read into a buffer of 1024 characters (1023 and the terminator; CinRealA takes
// 4095 bytes); a longer line is cut there and its rest is what the next read takes. The wide readers keep a line as typed;
// the 8-bit readers clean it up (StringGroomA with flags 0: control characters to blanks,
// runs of blanks to one, no leading or trailing blanks). At the end of the input every
// reader returns: a line reads as empty, a key as 0.
//
// The numeric readers report through a NumFlags word (runtime/numflags.h). When nothing valid
// was read they return all ones (CinDword, CinQword and their range forms), the type's
// minimum (CinLong, CinQlong and their range forms) or ___NAN (CinReal, CinRealMm) with
// NUM_UNDEFINED. The range forms test up to four lines: a refused line is answered with
// "Illegal!", "Too large!" or "Too small!" and another line is read; after the fourth refused
// line they return its value (when it held one) with its flags.
#pragma once

#include <vector>

#include "runtime/vo_types.h"

// The line after the prompt into buffer (at most size - 1 characters and a terminator),
// cleaned up with StringGroom (groom). 18 for a null buffer or a size of 0 (nothing is read).
VO_API ErrorCode CinToBuffer(const wch* prompt, wch* buffer, u32 size, u32 groom);
VO_API ErrorCode CinToBufferA(const char* prompt, char* buffer, u32 size, u32 groom);
// The line as a new string (an empty line gives an empty string).
VO_API wch* CinNewString(const wch* prompt);
VO_API char* CinNewStringA(const char* prompt);

VO_API u32 CinDword(const wch* prompt, u32* flags);
VO_API u32 CinDwordA(const char* prompt, u32* flags);
VO_API i32 CinLong(const wch* prompt, u32* flags);
VO_API i32 CinLongA(const char* prompt, u32* flags);
VO_API i64 CinQlong(const wch* prompt, u32* flags);
VO_API i64 CinQlongA(const char* prompt, u32* flags);
VO_API u64 CinQword(const wch* prompt, u32* flags);
VO_API u64 CinQwordA(const char* prompt, u32* flags);
VO_API f64 CinReal(const wch* prompt, u32* flags);
VO_API f64 CinRealA(const char* prompt, u32* flags);

VO_API u32 CinDwordMm(const wch* prompt, u32 min, u32 max, u32* flags);
VO_API u32 CinDwordMmA(const char* prompt, u32 min, u32 max, u32* flags);
VO_API i32 CinLongMm(const wch* prompt, i32 min, i32 max, u32* flags);
VO_API i32 CinLongMmA(const char* prompt, i32 min, i32 max, u32* flags);
VO_API i64 CinQlongMm(const wch* prompt, i64 min, i64 max, u32* flags);
VO_API i64 CinQlongMmA(const char* prompt, i64 min, i64 max, u32* flags);
VO_API u64 CinQwordMm(const wch* prompt, u64 min, u64 max, u32* flags);
VO_API u64 CinQwordMmA(const char* prompt, u64 min, u64 max, u32* flags);
VO_API f64 CinRealMm(const wch* prompt, f64 min, f64 max, u32* flags);
VO_API f64 CinRealMmA(const char* prompt, f64 min, f64 max, u32* flags);

// Reals separated by blanks from one line into array. With *count 0 up to max values are
// read and *count receives how many; a non-zero *count is the number required. 22 for a
// missing array or count, for *count and max both 0 and for fewer values than required; 25
// when max is not 0 but below *count.
VO_API ErrorCode CinRArr(const wch* prompt, u32* count, f64* array, u32 max);
VO_API ErrorCode CinRArrA(const char* prompt, u32* count, f64* array, u32 max);

// Asks for a grid: its type (answers 0 to 3 give the grid types 1 linear, 2 logarithmic,
// 3 inverse, 4 square), the first and the last value and the number of points. A linear grid
// takes any finite first value, the others a positive one. 15 when an answer was refused
// four times or is not finite, 18 for a missing output.
VO_API ErrorCode CinRArrGrid(u64* type, f64* min, f64* max, u64* points);

// Asks where output goes: 1 the console, 2 a file, 3 both (every answer but 1 and 2).
VO_API u32 CinOutputDestination();

// One key press (see runtime/os/console.h). With any = 0 keys without a character are
// skipped; at the end of the input the key is 0 in either case.
VO_API wch CinGetKey(u32 any);
VO_API char CinGetKeyA(u32 any);
// The prompt (when given) in the prompt colour, then one key, shown in the input colour.
VO_API wch CinWaitKbHit(const wch* prompt, u32 any);
VO_API char CinWaitKbHitA(const char* prompt, u32 any);

// A line of binary (mode 1) or hexadecimal (mode 3) digits as bytes into destination: at
// most capacity - 1 bytes, then a zero byte (MemFromAsci).
VO_API ErrorCode CinMemA(const char* prompt, u8* destination, u64 capacity, u32 mode);

namespace vo {
// The twins' bodies, for code written once over the unit type (wch or char).
template <typename C> ErrorCode ConReadLine(const C* prompt, C* buffer, u32 size, u32 groom);  // CinToBuffer
template <typename C> C ConWaitKey(const C* prompt, u32 any);  // CinWaitKbHit
// The groom flags of a twin's own line readers: as typed (wide) or cleaned up (8-bit).
template <typename C> constexpr u32 kConsoleGroom = sizeof(C) == 2 ? 0x8000u : 0u;
// The line buffer of the readers, in characters with the terminator.
inline constexpr u32 kConsoleLineSize = 1024;

// The statuses of a list reader where its callers differ: max below a non-zero *count, a line
// that cannot be read, fewer values than required.
struct ListReadStatuses {
  ErrorCode maxBelowCount = VO_ERR_ILLEGAL_PARAMETERS;
  ErrorCode unreadableLine = VO_ERR_MISSING_ARGUMENT;
  ErrorCode tooFewValues = VO_ERR_MISSING_ARGUMENT;
};

// Numbers from one console line into array (CinRArr and the integer arrays' readers), each
// parsed where the previous one ended: parse(at, &flags, &used) gives the value, which is
// stored; flags with a bit of `stop` end the reading, and that element does not count.
// *count = 0 reads up to max values and stores how many were read; a non-zero *count is the
// number required. 22 for a missing array or count, for *count and max both 0, for a line that
// cannot be read and for fewer values than required; 25 when max is not 0 but below *count
// (the last three as `statuses` says).
template <typename C, typename T, typename Parse>
ErrorCode ConReadList(const C* prompt, u32* count, T* array, u32 max, u32 stop, Parse parse,
                      ListReadStatuses statuses = {}) {
  if (!array || !count || (*count == 0 && max == 0)) return VO_ERR_MISSING_ARGUMENT;
  if (max != 0 && max < *count) return statuses.maxBelowCount;
  const u32 limit = *count ? *count : max;
  std::vector<C> line(kConsoleLineSize, C(0));
  if (ConReadLine<C>(prompt, line.data(), kConsoleLineSize, kConsoleGroom<C>) != VO_OK) return statuses.unreadableLine;
  u32 n = 0;
  for (const C* at = line.data(); n < limit;) {
    u32 flags = 0;
    u64 used = 0;
    array[n] = parse(at, &flags, &used);
    if (flags & stop) break;
    ++n;
    at += used;
  }
  if (*count != 0 && n < *count) return statuses.tooFewValues;
  if (*count == 0) *count = n;
  return VO_OK;
}
}  // namespace vo
