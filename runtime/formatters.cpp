#include "runtime/formatters.h"

#include "runtime/chars.h"
#include "runtime/memory.h"
#include "runtime/number_text.h"
#include "runtime/real_digits.h"
#include "runtime/special_reals.h"

namespace vo {
namespace {

constexpr bool kWide(u64 unitSize) { return unitSize == 2; }

u32 Or(u32 field, u32 fallback) { return field == kFieldNone ? fallback : field; }

template <typename C>
void Append(Text<C>& out, const char* text) {
  for (; *text; ++text) out.push_back(static_cast<C>(*text));
}

// NaN and the infinities have texts of their own; false for a finite value.
template <typename C>
bool AppendSpecial(Text<C>& out, f64 x) {
  if (!IsNaN(x)) return false;
  Append(out, rIsPlsINF(x) ? "+INF" : rIsMnsINF(x) ? "-INF" : "NaN");
  return true;
}

// Moves the text appended since `start` to the right so that it is `width` units long.
template <typename C>
void AlignRight(Text<C>& out, u64 start, u32 width) {
  const u64 length = out.size() - start;
  if (length < width) out.insert(start, width - length, C(' '));
}

// The magnitude of finite x in the fixed form with p digits after the point.
template <typename C>
void AppendFixedDigits(Text<C>& out, f64 x, u32 p) {
  const RealDigits d = ShortestDigits(x, 10);
  u64 next = 0;
  auto digit = [&] { out.push_back(HexDigit<C>(d.At(next++))); };
  if (d.count > 0 && d.exponent >= 0) {
    for (i64 i = 0; i <= d.exponent; ++i) digit();
    if (p > 0) {
      out.push_back('.');
      for (u32 i = 0; i < p; ++i) digit();
    }
    return;
  }
  out.push_back('0');
  if (p == 0) return;
  out.push_back('.');
  // Zero has no digits at all: every place after the point is a leading zero.
  const u64 zeros = d.count == 0 ? p : static_cast<u64>(-static_cast<i64>(d.exponent) - 1);
  u32 left = p;
  for (u64 i = 0; i < zeros && left > 0; ++i, --left) out.push_back('0');
  for (; left > 0; --left) digit();
}

template <typename C>
u64 Fixed(f64 x, Text<C>& out, const FormatSpecT<C>& spec) {
  const u64 start = out.size();
  if (!AppendSpecial(out, x)) {
    if (x < 0) out.push_back('-');  // -0.0 takes no sign
    AppendFixedDigits(out, x, Or(spec.precision, 6));
  }
  AlignRight(out, start, Or(spec.width, 1));
  return out.size() - start;
}

// P significant digits, '.' after the first, then the exponent when it is not 0. Zero is
// all zeros with no exponent; a precision of 0 writes one digit.
template <typename C>
u64 Scientific(f64 x, Text<C>& out, const FormatSpecT<C>& spec) {
  if constexpr (kWide(sizeof(C))) {
    if (x < 10) return Fixed(x, out, spec);
  }
  const u64 start = out.size();
  if (!AppendSpecial(out, x)) {
    if (x < 0) out.push_back('-');
    const RealDigits d = ShortestDigits(x, 10);
    const u32 count = Or(spec.precision, 6) == 0 ? 1 : Or(spec.precision, 6);
    for (u32 i = 0; i < count; ++i) {
      out.push_back(HexDigit<C>(d.At(i)));
      if (i == 0 && count > 1) out.push_back('.');
    }
    const i32 e = d.count ? d.exponent : 0;
    if (e != 0) {
      out.push_back('e');
      out.push_back(e > 0 ? '+' : '-');
      C digits[16];
      UnsignedToBuffer<C>(e > 0 ? static_cast<u32>(e) : static_cast<u32>(-e), digits, 10);
      for (const C* p = digits; *p; ++p) out.push_back(*p);
    }
  }
  AlignRight(out, start, Or(spec.width, 1));
  return out.size() - start;
}

template <typename C>
u64 Complex(const COMPLEX& z, Text<C>& out, const FormatSpecT<C>& spec) {
  const u64 start = out.size();
  const u32 p = Or(spec.precision, kWide(sizeof(C)) ? 6 : 10);
  if (!AppendSpecial(out, z.re)) {
    if (z.re < 0) out.push_back('-');
    AppendFixedDigits(out, z.re, p);
  }
  out.push_back(' ');
  if (!AppendSpecial(out, z.im)) {
    out.push_back(z.im < 0 ? '-' : '+');
    AppendFixedDigits(out, z.im, p);
  }
  out.push_back('*');
  out.push_back('i');
  AlignRight(out, start, Or(spec.width, 2));
  return out.size() - start;
}

// The sign is written once in front; both fields are written as magnitudes, so no field
// value (the most negative i64 included) needs a negation that could overflow.
template <typename C>
u64 Rational(const Qrat& q, Text<C>& out) {
  const u64 start = out.size();
  const bool negative = q.num != 0 && ((q.num < 0) != (q.den < 0));
  if (negative) out.push_back('-');
  out.push_back(' ');
  auto magnitude = [](i64 v) { return v < 0 ? u64{0} - static_cast<u64>(v) : static_cast<u64>(v); };
  C digits[24];
  UnsignedToBuffer<C>(magnitude(q.num), digits, 10);
  for (const C* p = digits; *p; ++p) out.push_back(*p);
  Append(out, " / ");
  UnsignedToBuffer<C>(magnitude(q.den), digits, 10);
  for (const C* p = digits; *p; ++p) out.push_back(*p);
  return out.size() - start;
}

// The most units one element's text can take: its width, or the longest fixed form (309
// digits before the point, the precision after it, the sign and the point), twice for a
// complex value with its sign and "*i".
template <typename C>
u64 ElementUnitsAtMost(const FormatSpecT<C>& spec) {
  const u64 form = 2 * (u64{Or(spec.precision, 10)} + 312) + 3;
  const u64 width = spec.width == kFieldNone ? 0 : spec.width;
  return width > form ? width : form;
}

template <typename C, typename T, typename Element>
u64 Matrix(const T* data, Text<C>& out, const FormatSpecT<C>& spec, Element element) {
  const u64 start = out.size();
  if (!data || !MatrixFits(spec)) return 0;
  const u64 rows = spec.rows, columns = spec.columns;
  for (u64 i = 0; i < rows; ++i) {
    out.push_back('\n');
    for (u64 j = 0; j < columns; ++j) {
      if (j > 0) out.push_back('\t');
      element(data[j * rows + i], out, spec);
    }
  }
  return out.size() - start;
}

// The exported forms: the engine's form into a growing text, then as much of it as the
// caller's buffer of kFormatBufferUnits units holds.
template <typename C, typename T>
using AppendForm = u64 (*)(const T*, Text<C>&, const FormatSpecT<C>&);

template <typename C, typename T>
u64 IntoBuffer(const T* value, C* out, const FormatSpecT<C>* spec, AppendForm<C, T> append) {
  if (!out) return 0;
  Text<C> text;
  if (value) append(value, text, spec ? *spec : FormatSpecT<C>{});
  const u64 n = text.size() < kFormatBufferUnits ? text.size() : kFormatBufferUnits - 1;
  for (u64 i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
  return n;
}

template <typename C>
u64 RationalForm(const Qrat* q, Text<C>& out, const FormatSpecT<C>&) {
  return AppendRational(q, out);
}

}  // namespace

template <typename C>
bool MatrixFits(const FormatSpecT<C>& spec) {
  if (spec.rows == 0 || spec.columns == 0) return false;
  // Each row: its newline, then per element a tab (or nothing) and the element's text.
  const u64 row = AddBytes(1, BytesOf(spec.columns, AddBytes(1, ElementUnitsAtMost(spec))));
  return BytesOf(spec.rows, row) <= kMatrixTextLimit;
}

template <typename C>
u64 AppendFixed(const f64* x, Text<C>& out, const FormatSpecT<C>& spec) {
  return Fixed(*x, out, spec);
}
template <typename C>
u64 AppendScientific(const f64* x, Text<C>& out, const FormatSpecT<C>& spec) {
  return Scientific(*x, out, spec);
}
template <typename C>
u64 AppendComplex(const COMPLEX* z, Text<C>& out, const FormatSpecT<C>& spec) {
  return Complex(*z, out, spec);
}
template <typename C>
u64 AppendRational(const Qrat* q, Text<C>& out) {
  return Rational(*q, out);
}
template <typename C>
u64 AppendMatrixFixed(const f64* data, Text<C>& out, const FormatSpecT<C>& spec) {
  return Matrix(data, out, spec, Fixed<C>);
}
template <typename C>
u64 AppendMatrixScientific(const f64* data, Text<C>& out, const FormatSpecT<C>& spec) {
  return Matrix(data, out, spec, Scientific<C>);
}
template <typename C>
u64 AppendMatrixComplex(const COMPLEX* data, Text<C>& out, const FormatSpecT<C>& spec) {
  return Matrix(data, out, spec, Complex<C>);
}

}  // namespace vo

using namespace vo;

VO_API u64 FormatFixed(const f64* x, wch* out, const FormatSpec* spec) { return IntoBuffer(x, out, spec, AppendFixed<wch>); }
VO_API u64 FormatFixedA(const f64* x, char* out, const FormatSpecA* spec) { return IntoBuffer(x, out, spec, AppendFixed<char>); }
VO_API u64 FormatScientific(const f64* x, wch* out, const FormatSpec* spec) {
  return IntoBuffer(x, out, spec, AppendScientific<wch>);
}
VO_API u64 FormatScientificA(const f64* x, char* out, const FormatSpecA* spec) {
  return IntoBuffer(x, out, spec, AppendScientific<char>);
}
VO_API u64 FormatComplex(const COMPLEX* z, wch* out, const FormatSpec* spec) {
  return IntoBuffer(z, out, spec, AppendComplex<wch>);
}
VO_API u64 FormatComplexA(const COMPLEX* z, char* out, const FormatSpecA* spec) {
  return IntoBuffer(z, out, spec, AppendComplex<char>);
}
VO_API u64 FormatRational(const Qrat* q, wch* out) { return IntoBuffer<wch, Qrat>(q, out, nullptr, RationalForm<wch>); }
VO_API u64 FormatRationalA(const Qrat* q, char* out) { return IntoBuffer<char, Qrat>(q, out, nullptr, RationalForm<char>); }
VO_API u64 FormatMatrixFixed(const f64* data, wch* out, const FormatSpec* spec) {
  return IntoBuffer(data, out, spec, AppendMatrixFixed<wch>);
}
VO_API u64 FormatMatrixFixedA(const f64* data, char* out, const FormatSpecA* spec) {
  return IntoBuffer(data, out, spec, AppendMatrixFixed<char>);
}
VO_API u64 FormatMatrixScientific(const f64* data, wch* out, const FormatSpec* spec) {
  return IntoBuffer(data, out, spec, AppendMatrixScientific<wch>);
}
VO_API u64 FormatMatrixScientificA(const f64* data, char* out, const FormatSpecA* spec) {
  return IntoBuffer(data, out, spec, AppendMatrixScientific<char>);
}
VO_API u64 FormatMatrixComplex(const COMPLEX* data, wch* out, const FormatSpec* spec) {
  return IntoBuffer(data, out, spec, AppendMatrixComplex<wch>);
}
VO_API u64 FormatMatrixComplexA(const COMPLEX* data, char* out, const FormatSpecA* spec) {
  return IntoBuffer(data, out, spec, AppendMatrixComplex<char>);
}

namespace vo {

#define VO_APPEND_FORMS(C)                                                            \
  template u64 AppendFixed<C>(const f64*, Text<C>&, const FormatSpecT<C>&);           \
  template u64 AppendScientific<C>(const f64*, Text<C>&, const FormatSpecT<C>&);      \
  template u64 AppendComplex<C>(const COMPLEX*, Text<C>&, const FormatSpecT<C>&);     \
  template u64 AppendRational<C>(const Qrat*, Text<C>&);                              \
  template u64 AppendMatrixFixed<C>(const f64*, Text<C>&, const FormatSpecT<C>&);     \
  template u64 AppendMatrixScientific<C>(const f64*, Text<C>&, const FormatSpecT<C>&); \
  template u64 AppendMatrixComplex<C>(const COMPLEX*, Text<C>&, const FormatSpecT<C>&);   \
  template bool MatrixFits<C>(const FormatSpecT<C>&);
VO_APPEND_FORMS(wch)
VO_APPEND_FORMS(char)
#undef VO_APPEND_FORMS

}  // namespace vo
