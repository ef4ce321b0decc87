/*
 * Reads integer arrays and rationals from the console, and prints integer arrays, column-major
 * matrices and rationals. Each has a wide form (wch) and a narrow form (char, the A names). The
 * exports are one-line calls into templates over the character type C and the element type T. The
 * Element traits pick, per T, the parser overload for C, the flags that end a read, and the print
 * format with its argument type. Several arrays print as one matrix: PrintColumns gathers them
 * into a temporary block that PrintMatrix walks row by row.
 */
#include "integer/int_console.h"

#include <cstdarg>
#include <vector>

#include "integer/int_arrays.h"
#include "integer/int_matrices.h"
#include "integer/rationals.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/memory.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"

namespace {

// These are the flags shared by every element type. Each Element ORs in the one overflow flag of
// its own width to form kStop.
constexpr u32 kRejected = NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_FRACTIONAL | NUM_OVERFLOW;

// Per element type: the rounding parser of each twin, the flags that end the reading, and
// how a value is printed (the C library's formats with the argument type they expect).
template <typename T> struct Element;
// Parse is overloaded on the text pointer, so one Element<T>::Parse call picks the wide or narrow
// parser from C alone, always in base 10.
template <> struct Element<i32> {
  static constexpr u32 kStop = kRejected | NUM_I32OVERFLOW;  // 0x3170
  static i32 Parse(const wch* t, u32* f, u64* c) { return StringToLong(t, f, c, 10); }
  static i32 Parse(const char* t, u32* f, u64* c) { return StringToLongA(t, f, c, 10); }
  // Values are cast to Printed before the variadic format call, because an argument of the wrong
  // width there would be read as the wrong bytes. The 32-bit traits have no kCell, so only 64-bit
  // matrices print.
  static constexpr const char* kLine = "\n %lu %li";
  using Printed = long;
};
template <> struct Element<u32> {
  static constexpr u32 kStop = kRejected | NUM_U32OVERFLOW;  // 0x30170
  static u32 Parse(const wch* t, u32* f, u64* c) { return StringToDword(t, f, c, 10); }
  static u32 Parse(const char* t, u32* f, u64* c) { return StringToDwordA(t, f, c, 10); }
  static constexpr const char* kLine = "\n %lu %lu";
  using Printed = unsigned long;
};
template <> struct Element<i64> {
  static constexpr u32 kStop = kRejected | NUM_I64OVERFLOW;  // 0xC170
  static i64 Parse(const wch* t, u32* f, u64* c) { return StringToQlong(t, f, c, 10); }
  static i64 Parse(const char* t, u32* f, u64* c) { return StringToQlongA(t, f, c, 10); }
  static constexpr const char* kLine = "\n %lu %lli";
  static constexpr const char* kCell = "%lli\t";
  using Printed = long long;
};
template <> struct Element<u64> {
  static constexpr u32 kStop = kRejected | NUM_U64OVERFLOW;  // 0xC0170
  static u64 Parse(const wch* t, u32* f, u64* c) { return StringToQword(t, f, c, 10); }
  static u64 Parse(const char* t, u32* f, u64* c) { return StringToQwordA(t, f, c, 10); }
  static constexpr const char* kLine = "\n %lu %llu";
  static constexpr const char* kCell = "%llu\t";
  using Printed = unsigned long long;
};

template <typename C, typename T>
u32 ReadArray(const C* prompt, u32* count, T* arr, u32 max) {
  // The lambda gives ConReadList one fixed signature, whichever overload Parse resolves to.
  // ReadArray returns ConReadList's result unchanged.
  const auto parse = [](const C* at, u32* flags, u64* used) { return Element<T>::Parse(at, flags, used); };
  return vo::ConReadList(prompt, count, arr, max, Element<T>::kStop, parse);
}

template <typename C>
u32 ReadRational(Qrat* q, const C* prompt) {
  // A null q returns NUM_UNDEFINED before anything is read. A failed line read also returns
  // NUM_UNDEFINED and sets *q to kQratUndefined.
  if (!q) return NUM_UNDEFINED;
  std::vector<C> line(vo::kConsoleLineSize);
  if (vo::ConReadLine<C>(prompt, line.data(), vo::kConsoleLineSize, vo::kConsoleGroom<C>) != VO_OK) {
    *q = vo::kQratUndefined;
    return NUM_UNDEFINED;
  }
  // sizeof(C) == 2 selects the wide parser, and its flags become the result.
  if constexpr (sizeof(C) == 2) return StringToQrat(line.data(), q, 0, 0);
  else return StringToQratA(line.data(), q, 0, 0);
}

template <typename C, typename T>
void PrintArray(const C* title, u32 n, const T* arr, u32 dest, FileHandle file) {
  const vo::PrintDestination<C> out(dest, file);
  if (title) out.Write(title);
  // The title is written even for a null arr, and n = 0 likewise prints only the title.
  if (!arr) return;
  C line[vo::kPrintLineSize];
  for (u32 i = 0; i < n; ++i) {
    // Each element gets its own line: a newline, then index and value. So i32 arr = {7, -3} prints
    // " 0 7" and " 1 -3".
    vo::FormatPrintLine(line, Element<T>::kLine, static_cast<unsigned long>(i), static_cast<typename Element<T>::Printed>(arr[i]));
    out.Write(line);
  }
}

template <typename C, typename T>
void PrintMatrix(const C* title, u64 rows, u64 cols, const T* mat, u32 dest, FileHandle file) {
  const vo::PrintDestination<C> out(dest, file);
  if (title) out.Write(title);
  if (rows == 0 || cols == 0 || !mat) return;
  static constexpr C kNewline[] = {'\n', 0};
  C line[vo::kPrintLineSize];
  for (u64 i = 0; i < rows; ++i) {
    for (u64 j = 0; j < cols; ++j) {
      // Storage is column-major: element (i, j) is at j * rows + i, so with rows = 2 the cell in
      // row 1, column 2 is mat[5]. Each cell ends with a tab, each row with a newline.
      vo::FormatPrintLine(line, Element<T>::kCell, static_cast<typename Element<T>::Printed>(mat[j * rows + i]));
      out.Write(line);
    }
    out.Write(kNewline);
  }
}

// The arrays of the list, up to its null pointer, as the columns of one rows x k matrix.
template <typename C, typename T>
void PrintColumns(const C* title, u32 rows, u32 dest, FileHandle file, va_list arrays) {
  std::vector<const T*> columns;
  while (const T* column = va_arg(arrays, const T*)) columns.push_back(column);
  if (rows == 0 || columns.empty()) return;
  u32 status = VO_OK;
  // An empty list, rows = 0 or a failed allocation returns before anything is written, the title
  // included.
  u64* matrix = UQMatNew(&status, rows, columns.size());
  if (!matrix) return;
  for (u64 j = 0; j < columns.size(); ++j)
    UQArrCopy(reinterpret_cast<const u64*>(columns[j]), rows, matrix + j * rows);
  PrintMatrix<C, T>(title, rows, columns.size(), reinterpret_cast<const T*>(matrix), dest, file);
  Kill(matrix);
}

template <typename C>
void PrintRational(const C* label, const Qrat& q, const C* suffix, u32 radix) {
  C text[vo::kQratTextSize];
  // The rational is formatted in the given radix into a stack buffer. One call then writes label,
  // text and suffix in that order.
  if constexpr (sizeof(C) == 2) QratToBuffer(q, text, radix);
  else QratToBufferA(q, text, radix);
  vo::ConWriteJoined<C>({label, text, suffix});
}

}  // namespace

// Template arguments are deduced from the prompt and array types, so each export reaches the
// Element of its own type.
VO_API u32 CinIArr(const wch* prompt, u32* count, i32* arr, u32 max) { return ReadArray(prompt, count, arr, max); }
VO_API u32 CinUArr(const wch* prompt, u32* count, u32* arr, u32 max) { return ReadArray(prompt, count, arr, max); }
VO_API u32 CinIQArr(const wch* prompt, u32* count, i64* arr, u32 max) { return ReadArray(prompt, count, arr, max); }
VO_API u32 CinUQArr(const wch* prompt, u32* count, u64* arr, u32 max) { return ReadArray(prompt, count, arr, max); }
VO_API u32 CinIArrA(const char* prompt, u32* count, i32* arr, u32 max) { return ReadArray(prompt, count, arr, max); }
VO_API u32 CinUArrA(const char* prompt, u32* count, u32* arr, u32 max) { return ReadArray(prompt, count, arr, max); }
VO_API u32 CinIQArrA(const char* prompt, u32* count, i64* arr, u32 max) { return ReadArray(prompt, count, arr, max); }
VO_API u32 CinUQArrA(const char* prompt, u32* count, u64* arr, u32 max) { return ReadArray(prompt, count, arr, max); }

VO_API u32 CinQrat(Qrat* q, const wch* prompt, u32) { return ReadRational(q, prompt); }
VO_API u32 CinQratA(Qrat* q, const char* prompt, u32) { return ReadRational(q, prompt); }

VO_API void CoutIArr(const wch* title, u32 n, const i32* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}
VO_API void CoutUArr(const wch* title, u32 n, const u32* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}
VO_API void CoutIQArr(const wch* title, u32 n, const i64* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}
VO_API void CoutUQArr(const wch* title, u32 n, const u64* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}
VO_API void CoutIArrA(const char* title, u32 n, const i32* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}
VO_API void CoutUArrA(const char* title, u32 n, const u32* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}
VO_API void CoutIQArrA(const char* title, u32 n, const i64* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}
VO_API void CoutUQArrA(const char* title, u32 n, const u64* arr, u32 dest, FileHandle file) {
  PrintArray(title, n, arr, dest, file);
}

VO_API void CoutIQArrMany(const wch* title, u32 rows, u32 dest, FileHandle file, ...) {
  va_list arrays;
  // va_start names file, the last fixed parameter, after which the null-ended pointer list
  // follows. va_end runs only after PrintColumns has read the whole list.
  va_start(arrays, file);
  PrintColumns<wch, i64>(title, rows, dest, file, arrays);
  va_end(arrays);
}
VO_API void CoutUQArrMany(const wch* title, u32 rows, u32 dest, FileHandle file, ...) {
  va_list arrays;
  va_start(arrays, file);
  PrintColumns<wch, u64>(title, rows, dest, file, arrays);
  va_end(arrays);
}
VO_API void CoutIQArrManyA(const char* title, u32 rows, u32 dest, FileHandle file, ...) {
  va_list arrays;
  va_start(arrays, file);
  PrintColumns<char, i64>(title, rows, dest, file, arrays);
  va_end(arrays);
}
VO_API void CoutUQArrManyA(const char* title, u32 rows, u32 dest, FileHandle file, ...) {
  va_list arrays;
  va_start(arrays, file);
  PrintColumns<char, u64>(title, rows, dest, file, arrays);
  va_end(arrays);
}

VO_API void CoutIQMat(const wch* title, u64 rows, u64 cols, const i64* mat, u32 dest, FileHandle file) {
  PrintMatrix(title, rows, cols, mat, dest, file);
}
VO_API void CoutUQMat(const wch* title, u64 rows, u64 cols, const u64* mat, u32 dest, FileHandle file) {
  PrintMatrix(title, rows, cols, mat, dest, file);
}
VO_API void CoutIQMatA(const char* title, u64 rows, u64 cols, const i64* mat, u32 dest, FileHandle file) {
  PrintMatrix(title, rows, cols, mat, dest, file);
}
VO_API void CoutUQMatA(const char* title, u64 rows, u64 cols, const u64* mat, u32 dest, FileHandle file) {
  PrintMatrix(title, rows, cols, mat, dest, file);
}

VO_API void CoutQrat(const wch* label, Qrat q, const wch* suffix, u32 radix) { PrintRational(label, q, suffix, radix); }
VO_API void CoutQratA(const char* label, Qrat q, const char* suffix, u32 radix) { PrintRational(label, q, suffix, radix); }
