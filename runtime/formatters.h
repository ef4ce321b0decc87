// The texts of the formatting engine's real, complex, rational and matrix conversions.
//
//  - fixed form (g G a A r): digits after the point = precision (default 6);
//  - scientific form (f F e E): significant digits = precision (default 6), then "e+N" or
//    "e-N" when the decimal exponent is not 0; the wide form writes values below 10 in the
//    fixed form instead;
//  - complex form (C Z): "re +im*i", each part in the fixed form (default precision 6 wide,
//    10 in the 8-bit form), right-aligned to the width (default 2);
//  - rational form (Q): " n / d" with a leading '-' for a negative value;
//  - matrix print-outs: one line per row, each starting with a newline, elements separated
//    by tabs, read in column-major order.
// Digits are cut, not rounded, from the shortest decimal text that reads back to the value,
// so 0.96875 with two decimals is "0.96" and 123 keeps its digits. Real forms are padded on
// the left with blanks to the width. NaN prints "NaN" and the infinities "+INF" and "-INF".
#pragma once

#include <string>

#include "runtime/complex_value.h"
#include "runtime/qrat.h"
#include "runtime/vo_types.h"

namespace vo {

// Bits of FormatSpecT::flags.
inline constexpr u32 FORMAT_BY_POINTER = 0x1;  // '&': the argument is a pointer to the value

inline constexpr u32 kFieldNone = 0xFFFFFFFF;      // no width or precision given
inline constexpr u32 kFieldFromArgs = 0xFFFFFFFE;  // '*': taken from the argument list
// Widths and precisions above this are refused by the engine (a text that long is never
// meant, and it would only exhaust memory).
inline constexpr u32 kFieldLimit = 65535;
// Units of the buffer the exported formatters write into, terminator included.
inline constexpr u64 kFormatBufferUnits = 1024;
// The most units a matrix print-out may take, counted for its longest possible elements.
// Report matrices of thousands of values stay far below it; row and column counts with a few
// digits too many are refused at once, instead of filling the memory with newlines and tabs.
inline constexpr u64 kMatrixTextLimit = u64{1} << 26;

// One parsed conversion. The wide engine keeps its character fields as 16-bit units, the
// 8-bit engine as bytes.
template <typename C>
struct FormatSpecT {
  u32 flags = 0;        // FORMAT_BY_POINTER
  C flagChar = 0;       // ' ', '#', '+', '-' or '0'; stored, used by no conversion
  u32 width = kFieldNone;
  u32 precision = kFieldNone;
  u32 rows = 1;
  u32 columns = 1;
  C modifier = 0;       // 'h', 'H' (hh), 'l', 'L' (ll or L), 'j', 't', 'z'
  u32 elementSize = 0;  // bytes of the argument or of the element a pointer points to
  C conversion = 0;     // 0: no valid conversion
};
using FormatSpec = FormatSpecT<wch>;
using FormatSpecA = FormatSpecT<char>;

template <typename C> using Text = std::basic_string<C>;

}  // namespace vo

// The exported forms write the text and a terminator into out, which holds
// kFormatBufferUnits units (the engine's working buffer); a longer text is cut after
// kFormatBufferUnits - 1 units. They return the number of units written. A null out writes
// nothing; a null value writes an empty text; a null spec takes every field's default.
VO_API u64 FormatFixed(const f64* x, wch* out, const vo::FormatSpec* spec);
VO_API u64 FormatFixedA(const f64* x, char* out, const vo::FormatSpecA* spec);
VO_API u64 FormatScientific(const f64* x, wch* out, const vo::FormatSpec* spec);
VO_API u64 FormatScientificA(const f64* x, char* out, const vo::FormatSpecA* spec);
VO_API u64 FormatComplex(const COMPLEX* z, wch* out, const vo::FormatSpec* spec);
VO_API u64 FormatComplexA(const COMPLEX* z, char* out, const vo::FormatSpecA* spec);
VO_API u64 FormatRational(const Qrat* q, wch* out);
VO_API u64 FormatRationalA(const Qrat* q, char* out);
VO_API u64 FormatMatrixFixed(const f64* data, wch* out, const vo::FormatSpec* spec);
VO_API u64 FormatMatrixFixedA(const f64* data, char* out, const vo::FormatSpecA* spec);
VO_API u64 FormatMatrixScientific(const f64* data, wch* out, const vo::FormatSpec* spec);
VO_API u64 FormatMatrixScientificA(const f64* data, char* out, const vo::FormatSpecA* spec);
VO_API u64 FormatMatrixComplex(const COMPLEX* data, wch* out, const vo::FormatSpec* spec);
VO_API u64 FormatMatrixComplexA(const COMPLEX* data, char* out, const vo::FormatSpecA* spec);

namespace vo {

// The engine's forms: each appends its text to a growing text, whatever its length, and
// returns the number of units it appended. C is wch for the wide forms and char for the 8-bit
// ones (they differ where the header says so).
template <typename C> u64 AppendFixed(const f64* x, Text<C>& out, const FormatSpecT<C>& spec);
template <typename C> u64 AppendScientific(const f64* x, Text<C>& out, const FormatSpecT<C>& spec);
template <typename C> u64 AppendComplex(const COMPLEX* z, Text<C>& out, const FormatSpecT<C>& spec);
template <typename C> u64 AppendRational(const Qrat* q, Text<C>& out);
template <typename C> u64 AppendMatrixFixed(const f64* data, Text<C>& out, const FormatSpecT<C>& spec);
template <typename C> u64 AppendMatrixScientific(const f64* data, Text<C>& out, const FormatSpecT<C>& spec);
template <typename C> u64 AppendMatrixComplex(const COMPLEX* data, Text<C>& out, const FormatSpecT<C>& spec);

// Whether the spec's matrix may be printed: it has elements (rows and columns not 0), and its
// text stays within kMatrixTextLimit units whatever its values. The matrix forms append
// nothing for one that may not; the engine writes such a conversion as an invalid one.
template <typename C> bool MatrixFits(const FormatSpecT<C>& spec);

}  // namespace vo
