/*
 * Prints real arrays and matrices to the console or a file, and reads a matrix typed at the
 * console. Each exported wide and 8-bit routine forwards to one template over the character type.
 * Output goes through a PrintDestination built from the flags and file: the optional title first,
 * then one formatted piece per value. Several arrays are copied as columns into a newly allocated
 * matrix and printed as that matrix. Reading shows the title, then hands row reading and
 * transposing to ReadMatrixByRows.
 */
#include "realarray/rmat_print.h"

#include <cstdarg>
#include <vector>

#include "realarray/rmat.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/memory.h"

namespace {

using vo::FormatPrintLine;
using vo::kPrintLineSize;

template <typename C>
void WriteTitle(const vo::PrintDestination<C>& out, const C* title) {
  if (title) out.Write(title);
}

template <typename C>
void PrintArray(const C* title, u32 n, const f64* x, u32 flags, FileHandle file) {
  const vo::PrintDestination<C> out(flags, file);
  WriteTitle(out, title);
  if (!x) return;
  C line[kPrintLineSize];
  for (u32 i = 0; i < n; ++i) {
    // The index is cast so that it matches %lu wherever u32 and unsigned long differ in width.
    FormatPrintLine(line, "\n %lu %17.14g", static_cast<unsigned long>(i), x[i]);
    out.Write(line);
  }
}

// Row by row; the wide form ends the last value of a row with the line break, the 8-bit form
// gives every value its tab and then the line break.
template <typename C>
void PrintMatrix(const C* title, u64 rows, u64 cols, const f64* a, u32 flags, FileHandle file) {
  const vo::PrintDestination<C> out(flags, file);
  WriteTitle(out, title);
  // The title is written even when there is nothing else to print.
  if (rows == 0 || cols == 0 || !a) return;
  C line[kPrintLineSize];
  for (u64 i = 0; i < rows; ++i) {
    for (u64 j = 0; j < cols; ++j) {
      const bool last = j + 1 == cols;
      if constexpr (sizeof(C) == 2) {
        // The matrix is column-major, so element (i, j) is at j * rows + i; with rows 3, element
        // (1, 2) is at index 7.
        FormatPrintLine(line, last ? " %20.13g\n" : " %20.13g\t", a[j * rows + i]);
      } else {
        FormatPrintLine(line, " %20.13g\t", a[j * rows + i]);
      }
      out.Write(line);
    }
    if constexpr (sizeof(C) == 1) out.Write("\n");
  }
}

// The arrays of the list, up to its null pointer, as the columns of one n x m matrix.
template <typename C>
void PrintArrays(const C* title, u64 n, u32 flags, FileHandle file, va_list arrays) {
  std::vector<const f64*> columns;
  while (const f64* column = va_arg(arrays, const f64*)) columns.push_back(column);
  // With no values or no arrays, nothing is printed, not even the title.
  if (n == 0 || columns.empty()) return;
  u32 status = VO_OK;
  f64* M = RMatNew(&status, n, columns.size());
  // A failed allocation ends the call silently, and its status is dropped.
  if (!M) return;
  // Each array must hold at least n values, since n are copied into column j.
  for (u64 j = 0; j < columns.size(); ++j) std::copy(columns[j], columns[j] + n, M + j * n);
  PrintMatrix(title, n, columns.size(), M, flags, file);
  Kill(M);
}

// These overloads let the template reach the wide or 8-bit console routine through its character
// type alone.
ErrorCode ReadLine(const wch* prompt, u32* count, f64* at, u32 max) { return CinRArr(prompt, count, at, max); }
ErrorCode ReadLine(const char* prompt, u32* count, f64* at, u32 max) { return CinRArrA(prompt, count, at, max); }
void Show(const wch* text) { Cout(text); }
void Show(const char* text) { CoutA(text); }

template <typename C>
ErrorCode ReadMatrix(const C* title, u32* rows, u32* cols, f64* buffer, i32 exact, i32 fixedWidth) {
  if (!rows || !cols || *rows == 0 || *cols == 0 || !buffer) return VO_ERR_MISSING_ARGUMENT;
  // The title is shown only after the arguments pass the check above.
  if (title) Show(title);
  // Only the first row gets this prompt; ReadMatrixByRows passes a null prompt for every later
  // row.
  static constexpr C kPrompt[] = {'\n', ' ', 0};
  const auto readRow = [](const C* prompt, u32* count, f64* at, u32 max) { return ReadLine(prompt, count, at, max); };
  // Source and destination are the same buffer, so the rows stored one after another become a
  // column-major matrix in place.
  const auto transpose = [](f64* m, u32 width, u32 read) { return RMatTranspose(m, width, read, m); };
  return vo::ReadMatrixByRows(kPrompt, rows, cols, buffer, exact, fixedWidth, readRow, transpose,
                              VO_ERR_MISSING_ARGUMENT);
}

}  // namespace

VO_API ErrorCode CinRMat(const wch* title, u32* rows, u32* cols, f64* buffer, i32 exact, i32 fixed_width) {
  return ReadMatrix(title, rows, cols, buffer, exact, fixed_width);
}
VO_API ErrorCode CinRMatA(const char* title, u32* rows, u32* cols, f64* buffer, i32 exact, i32 fixed_width) {
  return ReadMatrix(title, rows, cols, buffer, exact, fixed_width);
}

VO_API void CoutRArr(const wch* title, u32 n, const f64* x, u32 flags, FileHandle file) {
  PrintArray(title, n, x, flags, file);
}
VO_API void CoutRArrA(const char* title, u32 n, const f64* x, u32 flags, FileHandle file) {
  PrintArray(title, n, x, flags, file);
}

VO_API void CoutRMat(const wch* title, u64 rows, u64 cols, const f64* a, u32 flags, FileHandle file) {
  PrintMatrix(title, rows, cols, a, flags, file);
}
VO_API void CoutRMatA(const char* title, u64 rows, u64 cols, const f64* a, u32 flags, FileHandle file) {
  PrintMatrix(title, rows, cols, a, flags, file);
}

VO_API void CoutRArrs(const wch* title, u64 n, u32 flags, FileHandle file, ...) {
  va_list arrays;
  va_start(arrays, file);
  PrintArrays(title, n, flags, file, arrays);
  va_end(arrays);
}
VO_API void CoutRArrsA(const char* title, u64 n, u32 flags, FileHandle file, ...) {
  va_list arrays;
  va_start(arrays, file);
  PrintArrays(title, n, flags, file, arrays);
  va_end(arrays);
}
