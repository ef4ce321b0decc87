// Text forms of complex numbers, arrays and matrices: a COMPLEX written into a buffer as
// "(re, im)", parsed back from text, read from console lines and printed to the console or a
// file. Every routine has a wide form and an 8-bit form (suffix A).
//
// Print flags: bit 0 the console, bit 1 a file (vo::PRINT_TO_CONSOLE, vo::PRINT_TO_FILE).
// Without a file (0 or all ones) bit 1 asks for a new one with the save dialog; a file asked
// for there is closed again before the routine returns; when none comes, the file is left out.
#pragma once

#include "complex/complex.h"
#include "runtime/files.h"
#include "runtime/vo_types.h"

// "(" real part ", " imaginary part ")" and a terminator, each part with RealToBuffer (digits
// significant digits, 0 for all a double holds; more than 17 are taken as 17). Returns the
// units written without the terminator; the text never takes more than
// vo::kComplexTextUnits units with its terminator.
VO_API u64 ComplexToBuffer(const COMPLEX* z, wch* buffer, i32 digits);
VO_API u64 ComplexToBufferA(const COMPLEX* z, char* buffer, i32 digits);
// Parses "(re, im)" (blanks allowed before "(", before each number, before "," and ")") into
// *z and returns its NumFlags word: 0 for a clean parse, NUM_ILLEGALCHAR when text follows the
// ")", NUM_NOSTRUCT and NUM_ILLEGALCHAR (0xA0) where the structure breaks, with NUM_UNDEFINED
// (0xB0) when no number was read at all. *end (when given) receives the index where parsing
// stopped (all ones for a text without a character above the blank); *z is ComplexNaN until
// its parts are read. The radix is passed on to the number reader.
VO_API u32 StringToComplex(const wch* text, COMPLEX* z, u64* end, u32 radix);
VO_API u32 StringToComplexA(const char* text, COMPLEX* z, u64* end, u32 radix);

// One console line after the prompt, parsed by StringToComplex into *z; NUM_UNDEFINED when no
// line could be read.
VO_API u32 CinComplex(COMPLEX* z, const wch* prompt);
VO_API u32 CinComplexA(COMPLEX* z, const char* prompt);
// Values from one console line into array: *count of them when *count is not 0, otherwise up
// to max, *count then receiving how many were read. 22 for a missing array or count, for
// *count and max both 0 or max below a non-zero *count; 24 when no line could be read; fewer
// values than *count: 14 (8-bit form 22).
VO_API ErrorCode CinCArr(const wch* prompt, u32* count, COMPLEX* array, u32 max);
VO_API ErrorCode CinCArrA(const char* prompt, u32* count, COMPLEX* array, u32 max);
// A matrix typed row by row: the first line sets the column count w (up to *cols values, or
// exactly *cols with fixed_cols), every further line must hold w values and the first that
// does not ends the input. array (room for *rows x *cols values) receives the r x w matrix
// read, column-major; *rows = r, *cols = w. 22 for *rows or *cols 0, a missing array or a first
// line without values; the first line's status when it fails; 14 with exact and fewer than
// *rows lines.
VO_API ErrorCode CinCMat(const wch* prompt, u32* rows, u32* cols, COMPLEX* array, i32 exact, i32 fixed_cols);
VO_API ErrorCode CinCMatA(const char* prompt, u32* rows, u32* cols, COMPLEX* array, i32 exact, i32 fixed_cols);

// prompt, the text form of *z and suffix in one console write.
VO_API void CoutComplex(const wch* prompt, const COMPLEX* z, const wch* suffix, i32 digits);
VO_API void CoutComplexA(const char* prompt, const COMPLEX* z, const char* suffix, i32 digits);
// The prompt (to the console whatever the flags), then "\n %lu\t(%g, %g)" per element.
VO_API void CoutCArr(const wch* prompt, u32 n, const COMPLEX* array, u32 flags, FileHandle file);
VO_API void CoutCArrA(const char* prompt, u32 n, const COMPLEX* array, u32 flags, FileHandle file);
// The prompt and "\n", then each row as " (%g, %g)\t" per element and "\n".
VO_API void CoutCMat(const wch* prompt, u32 rows, u32 cols, const COMPLEX* m, u32 flags, FileHandle file);
VO_API void CoutCMatA(const char* prompt, u32 rows, u32 cols, const COMPLEX* m, u32 flags, FileHandle file);

namespace vo {
// Units a ComplexToBuffer text takes at most, terminator included: two parts of up to 42
// units (17 digits, sign, point, exponent) and "(", ", " and ")".
inline constexpr u64 kComplexTextUnits = 96;
}  // namespace vo
