// Console and file text of real arrays and matrices for console programs: a matrix typed at
// the console line by line; one array as numbered lines; several arrays side by side as the
// columns of a matrix; a matrix row by row. Each text routine has a wide form and an 8-bit
// form (suffix A).
//
// Output flags: bit 0 the console, bit 1 a file (PRINT_TO_CONSOLE, PRINT_TO_FILE). Without a
// file (0 or all ones) bit 1 asks for a new one with the save dialog, which is closed again
// before the routine returns; when none comes, only the console is written.
#pragma once

#include "runtime/files.h"
#include "runtime/vo_types.h"

// Reads up to *rows lines of numbers into buffer (room for *rows x *cols values) and leaves
// the r x w matrix read there in column-major order, *rows = r and *cols = w. The first line
// sets w (up to *cols numbers; exactly *cols with fixed_width); every further line must hold
// w numbers, and the first that does not ends the input. 22 for *rows or *cols 0, a missing
// buffer, a first line without numbers or, with exact, fewer than *rows lines; the first
// line's status when it fails.
VO_API ErrorCode CinRMat(const wch* title, u32* rows, u32* cols, f64* buffer, i32 exact, i32 fixed_width);
VO_API ErrorCode CinRMatA(const char* title, u32* rows, u32* cols, f64* buffer, i32 exact, i32 fixed_width);
// The title (when given), then "\n %lu %17.14g" per element.
VO_API void CoutRArr(const wch* title, u32 n, const f64* x, u32 flags, FileHandle file);
VO_API void CoutRArrA(const char* title, u32 n, const f64* x, u32 flags, FileHandle file);
// The title (when given), then the rows: values " %20.13g" separated by tabs, one line each.
VO_API void CoutRMat(const wch* title, u64 rows, u64 cols, const f64* a, u32 flags, FileHandle file);
VO_API void CoutRMatA(const char* title, u64 rows, u64 cols, const f64* a, u32 flags, FileHandle file);
// The arrays after file (n values each, the list ended by a null pointer) as the columns of a
// matrix printed by CoutRMat.
VO_API void CoutRArrs(const wch* title, u64 n, u32 flags, FileHandle file, ...);
VO_API void CoutRArrsA(const char* title, u64 n, u32 flags, FileHandle file, ...);

namespace vo {
// A matrix typed row by row, for any element type. readRow(prompt, &count, at, max) reads the
// values of one line (the first line after firstPrompt, with the count 0 or the fixed width and
// max *cols; every further line without a prompt and with exactly the first line's count);
// transpose(buffer, width, read) turns the rows, stored one after the other, into the
// column-major read x width matrix. 22 for *rows or *cols 0, a missing buffer or a first line
// without values; the first line's status when it fails; tooFewRows with exact and fewer than
// *rows lines.
template <typename T, typename P, typename ReadRow, typename Transpose>
ErrorCode ReadMatrixByRows(const P* firstPrompt, u32* rows, u32* cols, T* buffer, i32 exact, i32 fixedWidth,
                           ReadRow readRow, Transpose transpose, ErrorCode tooFewRows) {
  if (!rows || !cols || *rows == 0 || *cols == 0 || !buffer) return VO_ERR_MISSING_ARGUMENT;
  u32 width = fixedWidth ? *cols : 0;
  if (ErrorCode status = readRow(firstPrompt, &width, buffer, *cols)) return status;
  if (width == 0) return VO_ERR_MISSING_ARGUMENT;  // a first line without values
  // Every further line holds exactly `width` values and lands in the next row of the buffer,
  // which has room for *rows of them.
  u32 read = 1;
  while (read < *rows) {
    u32 count = width;
    if (readRow(static_cast<const P*>(nullptr), &count, buffer + u64{read} * width, width) != VO_OK) break;
    ++read;
  }
  if (exact && read < *rows) return tooFewRows;
  if (ErrorCode status = transpose(buffer, width, read)) return status;
  *rows = read;
  *cols = width;
  return VO_OK;
}
}  // namespace vo
