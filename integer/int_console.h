// Console and text-file I/O of the integer families for console programs: an integer array
// typed on one console line, a rational typed at a prompt, and printers of an array, of
// several arrays side by side, of a 64-bit matrix and of a rational. Each routine has a wide
// form and an 8-bit form (suffix A).
//
// Destination word of the printers: bit 0 the console, bit 1 a file (PRINT_TO_CONSOLE,
// PRINT_TO_FILE). Without a file (a handle of 0 or all ones) bit 1 asks for a new one with the
// save dialog, which is closed again before the printer returns; when none comes, only the
// console is written.
#pragma once

#include "runtime/files.h"
#include "runtime/qrat.h"
#include "runtime/vo_types.h"

// Numbers from one console line into arr, each read where the previous one ended (rounding
// decimal reals to the element type). *count = 0 reads up to max values and stores how many
// were read; a non-zero *count is the number required (max, when not 0, must be at least
// *count). The element where reading stops (no number, a fraction, out of range) is written
// but not counted. 22 for a missing arr or count, for *count and max both 0, for a line that
// cannot be read and for fewer values than required; 25 for max below *count.
VO_API u32 CinIArr(const wch* prompt, u32* count, i32* arr, u32 max);
VO_API u32 CinUArr(const wch* prompt, u32* count, u32* arr, u32 max);
VO_API u32 CinIQArr(const wch* prompt, u32* count, i64* arr, u32 max);
VO_API u32 CinUQArr(const wch* prompt, u32* count, u64* arr, u32 max);
VO_API u32 CinIArrA(const char* prompt, u32* count, i32* arr, u32 max);
VO_API u32 CinUArrA(const char* prompt, u32* count, u32* arr, u32 max);
VO_API u32 CinIQArrA(const char* prompt, u32* count, i64* arr, u32 max);
VO_API u32 CinUQArrA(const char* prompt, u32* count, u64* arr, u32 max);

// A rational from one console line (StringToQrat): its NumFlags, with the undefined rational
// 1/0 in *q when none was read; NUM_UNDEFINED when the line could not be read.
VO_API u32 CinQrat(Qrat* q, const wch* prompt, u32 reserved);
VO_API u32 CinQratA(Qrat* q, const char* prompt, u32 reserved);

// The title (when given), then per element a newline, a blank, the index from 0, a blank and
// the value in decimal.
VO_API void CoutIArr(const wch* title, u32 n, const i32* arr, u32 dest, FileHandle file);
VO_API void CoutUArr(const wch* title, u32 n, const u32* arr, u32 dest, FileHandle file);
VO_API void CoutIQArr(const wch* title, u32 n, const i64* arr, u32 dest, FileHandle file);
VO_API void CoutUQArr(const wch* title, u32 n, const u64* arr, u32 dest, FileHandle file);
VO_API void CoutIArrA(const char* title, u32 n, const i32* arr, u32 dest, FileHandle file);
VO_API void CoutUArrA(const char* title, u32 n, const u32* arr, u32 dest, FileHandle file);
VO_API void CoutIQArrA(const char* title, u32 n, const i64* arr, u32 dest, FileHandle file);
VO_API void CoutUQArrA(const char* title, u32 n, const u64* arr, u32 dest, FileHandle file);

// The 64-bit arrays after file (rows elements each, the list ended by a null pointer) as the
// columns of one matrix printed by CoutIQMat / CoutUQMat. Nothing for rows = 0 or no array.
VO_API void CoutIQArrMany(const wch* title, u32 rows, u32 dest, FileHandle file, ...);
VO_API void CoutUQArrMany(const wch* title, u32 rows, u32 dest, FileHandle file, ...);
VO_API void CoutIQArrManyA(const char* title, u32 rows, u32 dest, FileHandle file, ...);
VO_API void CoutUQArrManyA(const char* title, u32 rows, u32 dest, FileHandle file, ...);

// The title (when given), then the column-major matrix row by row: every element in decimal
// followed by a tab, a newline after each row.
VO_API void CoutIQMat(const wch* title, u64 rows, u64 cols, const i64* mat, u32 dest, FileHandle file);
VO_API void CoutUQMat(const wch* title, u64 rows, u64 cols, const u64* mat, u32 dest, FileHandle file);
VO_API void CoutIQMatA(const char* title, u64 rows, u64 cols, const i64* mat, u32 dest, FileHandle file);
VO_API void CoutUQMatA(const char* title, u64 rows, u64 cols, const u64* mat, u32 dest, FileHandle file);

// The text of q in the radix (QratToBuffer) between label and suffix, in one console write.
VO_API void CoutQrat(const wch* label, Qrat q, const wch* suffix, u32 radix);
VO_API void CoutQratA(const char* label, Qrat q, const char* suffix, u32 radix);
