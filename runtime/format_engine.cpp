/*
 * Produces printf-style text, for wide and 8-bit code units alike, from a format string and a
 * variable argument list. ParseSpec turns one conversion into a FormatSpecT record, and
 * CompleteConversion gives it a default element size. Engine::Run copies literal text, parses each
 * conversion, and fetches any '*' width and then precision from the arguments in that order.
 * Convert then reads the value and appends its text to one growing Text, handing reals, complex
 * values, rationals and matrices to the Append* forms. NewFormatted copies the result into a new
 * string, which the exported wrappers return, append or copy into a buffer.
 */
#include "runtime/format_engine.h"

#include <cstring>

#include "runtime/chars.h"
#include "runtime/memory.h"
#include "runtime/number_parse.h"
#include "runtime/number_text.h"
#include "runtime/strings.h"
#include "runtime/text_units.h"

namespace vo {
namespace {

// The § mark that opens a matrix suffix: U+00A7 in wide text, the byte 0xA7 in 8-bit text.
template <typename C>
constexpr bool IsMatrixMark(C c) {
  if constexpr (sizeof(C) == 1) return static_cast<u8>(c) == 0xA7;
  else return c == u'\u00A7';
}

template <typename C>
u32 ReadDword(const C* text, u64* consumed) {
  if constexpr (sizeof(C) == 1) return StringToDwordA(text, nullptr, consumed, 10);
  else return StringToDword(text, nullptr, consumed, 10);
}

// A width or precision: up to 30 decimal digits, or '*' for one taken from the arguments.
template <typename C>
u64 ParseCount(const C* text, u32* count) {
  // The '*' takes one unit; Engine::Run reads the actual value from the arguments before the
  // converted value.
  if (*text == '*') {
    *count = kFieldFromArgs;
    return 1;
  }
  // Holds at most 30 digits plus a terminator, so the reader stops at 30 even when more digits
  // follow.
  C digits[31];
  u64 n = 0;
  while (n < 30 && IsDecDigit(text[n])) {
    digits[n] = text[n];
    ++n;
  }
  digits[n] = 0;
  // With no digits the field keeps whatever the caller set, so "%.f" keeps the precision of 0 that
  // ParseSpec wrote after the '.'.
  if (n) {
    // A written count saturates at 0xFFFFFFFE, the code of "taken from the arguments": such
    // a count stays an over-large one instead, so no argument that was never passed is read.
    const u32 value = ReadDword(digits, nullptr);
    *count = value >= kFieldFromArgs ? kFieldLimit + 1 : value;
  }
  return n;
}

// The element size a conversion takes when none was given; false for no valid conversion.
template <typename C>
bool CompleteConversion(FormatSpecT<C>* spec) {
  constexpr bool wide = sizeof(C) == 2;
  const C c = spec->conversion;
  u32 size = 0;
  // For example "%hd" is 2 bytes, "%hhd" 1, "%lld" 8, and both "%d" and "%ld" are 4; in 8-bit text
  // "%ls" is 2, which selects a wide string.
  switch (c) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
      size = spec->modifier == 'h' ? 2 : spec->modifier == 'H' ? 1 : spec->modifier == 'L' ? 8 : 4;
      break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
      size = 8;
      break;
    case 'c': case 's':
      size = (!wide && (spec->modifier == 'l' || spec->modifier == 'L')) ? 2 : 1;
      break;
    case 'S':
      size = wide ? 2 : 0;
      break;
    case 'Z': case 'Q': case '%':
      size = 16;
      break;
    case 'C':
      size = wide ? 1 : 0;
      break;
    case 'p': case 'n':
      spec->elementSize = 8;  // always, replacing any size given
      return true;
    case 'r': case 'M': case 'O': case 'T': case 'V':
      break;
    case 'W':
      if (!wide) return false;
      break;
    default:
      return false;
  }
  // A size already set by '&d' or 'l d' wins, so "%&1d" keeps 2 bytes instead of 4.
  if (spec->elementSize == 0) spec->elementSize = size;
  return true;
}

// The consumed count runs from the '%' through the last unit used, any matrix suffix included.
struct Parse {
  u64 consumed;
  bool reachedEnd;  // the terminator stands where the conversion letter should be
};

template <typename C>
Parse ParseSpec(const C* text, FormatSpecT<C>* spec) {
  *spec = FormatSpecT<C>{};
  // Starts past the '%'. Only one flag is taken, so in "%-+d" the '+' becomes the conversion
  // letter, which is rejected.
  u64 i = 1;
  const C f = text[i];
  if (f == ' ' || f == '#' || f == '+' || f == '-' || f == '0') {
    spec->flagChar = f;
    ++i;
  }
  i += ParseCount(text + i, &spec->width);
  if (text[i] == '.') {
    ++i;
    spec->precision = 0;
    i += ParseCount(text + i, &spec->precision);
  }
  if (text[i] == '&') {
    spec->flags |= FORMAT_BY_POINTER;
    ++i;
    // The digit is a power of two: "&3" means 8-byte elements.
    if (IsDecDigit(text[i])) spec->elementSize = u32{1} << (text[i++] - '0');
  }
  if (text[i] == 'h') {
    ++i;
    spec->modifier = 'h';
    if (text[i] == 'h') {
      ++i;
      spec->modifier = 'H';
    }
  } else if (text[i] == 'l') {
    ++i;
    if (text[i] == 'l') {
      ++i;
      spec->modifier = 'L';
    } else if (IsDecDigit(text[i])) {
      spec->elementSize = u32{1} << (text[i++] - '0');
    } else {
      spec->modifier = 'l';
    }
  } else if (text[i] == 'L') {
    spec->modifier = 'L';  // left in place: read below as the (invalid) conversion letter
    spec->elementSize = 10;
  } else if (text[i] == 'j' || text[i] == 't' || text[i] == 'z') {
    spec->modifier = text[i];
  }
  // The format ends inside the conversion, as in "abc%" or "%5"; Run then writes a lone '%' and
  // stops.
  if (text[i] == 0) return {i, true};
  spec->conversion = text[i++];
  // A rejected letter still counts as consumed. For "%Lf" the parse stops after 'L', the engine
  // writes "%L", and the 'f' follows as literal text.
  if (!CompleteConversion(spec)) {
    spec->conversion = 0;
    return {i, false};
  }
  // Rows come first, then columns, each only where a § mark is followed by a digit. "§3§2" gives 3
  // rows and 2 columns; a § with no digit stays in the output as literal text.
  for (u32* count : {&spec->rows, &spec->columns}) {
    if (!IsMatrixMark(text[i]) || !IsDecDigit(text[i + 1])) break;
    u64 used = 0;
    *count = ReadDword(text + i + 1, &used);
    i += 1 + used;
  }
  return {i, false};
}

// Reading arguments. Integers narrower than 8 bytes arrive promoted to int, floats promoted
// to double; COMPLEX and Qrat values arrive as their two 8-byte fields.
struct TwoReals {
  f64 re, im;
};
struct TwoIntegers {
  i64 num, den;
};

// Copies the first size bytes at p into a zeroed 64-bit value; every caller passes 8 or less.
u64 ReadElement(const void* p, u32 size) {
  u64 raw = 0;
  std::memcpy(&raw, p, size);  // the low bytes on this little-endian machine
  return raw;
}

// Cuts the value to size bytes and copies the top bit upward for signed output. With size 2,
// 0xFFFF becomes -1 when signed and 65535 when not; "%hu" given 70000 prints 4464.
u64 Extend(u64 raw, u32 size, bool isSigned) {
  if (size >= 8) return raw;
  const u32 bits = 8 * size;
  const u64 mask = (u64{1} << bits) - 1;
  raw &= mask;
  if (isSigned && (raw >> (bits - 1)) & 1) raw |= ~mask;
  return raw;
}

// Applies to written counts and to counts fetched for '*', which never pass through ParseCount's
// saturation.
bool TooLarge(u32 field) { return field != kFieldNone && field > kFieldLimit; }

template <typename C>
class Engine {
 public:
  // Each helper takes its values through the same args_ pointer, so every read advances one shared
  // position in the argument list.
  Engine(va_list* args, Text<C>& out) : args_(args), out_(out) {}

  void Run(const C* format) {
    u64 pos = 0;
    while (format[pos]) {
      // Stops at a '%' that is not followed by another '%'. A lone '%' at the very end also stops
      // here and is then handled by the reachedEnd case.
      while (format[pos] && !(format[pos] == '%' && format[pos + 1] != '%')) {
        out_.push_back(format[pos]);
        pos += format[pos] == '%' ? 2 : 1;  // "%%" writes one '%'
      }
      if (!format[pos]) break;
      FormatSpecT<C> spec;
      const Parse parse = ParseSpec(format + pos, &spec);
      if (parse.reachedEnd) {
        out_.push_back('%');
        break;
      }
      pos += parse.consumed;
      // Width is read before precision, and both before the value, matching the order the caller
      // passes them in.
      if (spec.width == kFieldFromArgs) spec.width = va_arg(*args_, u32);
      if (spec.precision == kFieldFromArgs) spec.precision = va_arg(*args_, u32);
      // The last unit consumed is passed so that an invalid conversion can echo it.
      Convert(spec, format[pos - 1]);
    }
  }

 private:
  static constexpr bool kWide = sizeof(C) == 2;

  template <typename T>
  T Next() {
    return va_arg(*args_, T);
  }

  // Writes only '%' and the last unit, dropping any flag, width or precision: "%5q" writes "%q".
  void Invalid(C last) {
    out_.push_back('%');
    out_.push_back(last);
  }

  // An element size the conversion does not accept: nothing is written, and only a pointer
  // argument is taken.
  void Refuse(const FormatSpecT<C>& spec) {
    if (spec.flags & FORMAT_BY_POINTER) Next<const void*>();
  }

  void Append(const C* text) {
    for (; *text; ++text) out_.push_back(*text);
  }

  template <typename From>
  void AppendConverted(const From* text) {
    for (; text && *text; ++text) out_.push_back(ConvertUnit<C>(*text));
  }

  void Convert(const FormatSpecT<C>& spec, C last) {
    const bool byPointer = spec.flags & FORMAT_BY_POINTER;
    const u32 size = spec.elementSize;
    switch (spec.conversion) {
      case 'd': case 'i':
        return Integer(spec, true);
      case 'u': case 'o': case 'x': case 'X':
        return Integer(spec, false);
      case 'f': case 'F': case 'e':
      case 'g': case 'G': case 'a': case 'A': {
        // Only 4- or 8-byte reals are printed; the size 8 set by CompleteConversion holds unless
        // '&d' or 'l d' changed it, so "%&2f" is refused.
        if (size != 4 && size != 8) return Refuse(spec);
        f64 x;
        if (byPointer) {
          const void* p = Next<const void*>();
          if (!p) return;
          if (size == 8) std::memcpy(&x, p, 8);
          else {
            float v;
            std::memcpy(&v, p, 4);
            x = v;
          }
        } else {
          x = Next<f64>();
        }
        // The value is read before this check so that later conversions still take their own
        // arguments.
        if (TooLarge(spec.width) || TooLarge(spec.precision)) return Invalid(last);
        const bool fixed = spec.conversion == 'g' || spec.conversion == 'G' || spec.conversion == 'a' ||
                           spec.conversion == 'A';
        return fixed ? Fixed(x, spec) : Scientific(x, spec);
      }
      case 'E': case 'r':
        return RealOrMatrix(spec, last);
      case 'C':
        return ComplexOrMatrix(spec, last);
      case 'Z': {
        if (size != 16) return Refuse(spec);
        COMPLEX z;
        if (!ReadPair(byPointer, &z)) return;
        if (TooLarge(spec.width) || TooLarge(spec.precision)) return Invalid(last);
        return Complex(z, spec);
      }
      case 'Q': {
        if (size != 16) return Refuse(spec);
        Qrat q(0, 1);
        if (byPointer) {
          const Qrat* p = Next<const Qrat*>();
          if (!p) return;
          q = *p;
        } else {
          const TwoIntegers v = Next<TwoIntegers>();
          q = Qrat(v.num, v.den);
        }
        AppendRational(&q, out_);
        return;
      }
      case 'c': {
        if (size != 1 && size != 2) return Refuse(spec);
        u8 byte;
        if (byPointer) {
          const u8* p = Next<const u8*>();
          if (!p) return;
          byte = *p;
        } else {
          // A character passed by value arrives promoted to int; only its low byte is used, and a
          // zero byte writes nothing.
          byte = static_cast<u8>(Next<u32>());
        }
        if (byte) out_.push_back(ConvertUnit<C>(static_cast<char>(byte)));
        return;
      }
      case 's':
        if (size == 1) return AppendConverted(Next<const char*>());
        if (!kWide && size == 2) return AppendConverted(Next<const wch*>());
        return Refuse(spec);
      case 'S':
        // The 8-bit engine prints S as a pointer; for the wide engine this branch is compiled out.
        if constexpr (!kWide) return Pointer(spec);
        if (size == 2) return AppendConverted(Next<const wch*>());
        return Refuse(spec);
      case 'p':
        return Pointer(spec);
      case 'n': {
        u64* p = Next<u64*>();
        // Stores the count of units produced so far, as an 8-byte value.
        if (p) *p = out_.size();
        return;
      }
      case '%':
        out_.push_back('%');
        return;
      default:  // no valid conversion, or a letter the parser knows but the engine does not print
        return Invalid(last);
    }
  }

  // Width and precision are ignored, and the value is always written in decimal.
  void Integer(const FormatSpecT<C>& spec, bool isSigned) {
    const u32 size = spec.elementSize;
    if (size != 1 && size != 2 && size != 4 && size != 8) return Refuse(spec);
    u64 raw;
    if (spec.flags & FORMAT_BY_POINTER) {
      const void* p = Next<const void*>();
      if (!p) return;
      raw = ReadElement(p, size);
    } else {
      // Values narrower than 8 bytes arrive as promoted 32-bit words; Extend then keeps only their
      // low size bytes.
      raw = size == 8 ? Next<u64>() : Next<u32>();
    }
    raw = Extend(raw, size, isSigned);
    // Much more than the 20 digits and a sign that any 64-bit decimal needs.
    C text[72];
    if (isSigned) SignedToBuffer<C>(static_cast<i64>(raw), text, 10);
    else UnsignedToBuffer<C>(raw, text, 10);
    Append(text);
  }

  void Pointer(const FormatSpecT<C>& spec) {
    u64 value;
    if (spec.flags & FORMAT_BY_POINTER) {
      const void* slot = Next<const void*>();
      if (!slot) return;
      // With '&' the 8 bytes stored at the given address are printed, not the address itself.
      value = ReadElement(slot, 8);
    } else {
      value = reinterpret_cast<u64>(Next<const void*>());
    }
    C text[24];
    PointerText<C>(value, text);
    Append(text);
  }

  // Returns false only for a null pointer given with '&'; otherwise it reads the two doubles
  // straight from the list.
  bool ReadPair(bool byPointer, COMPLEX* z) {
    if (byPointer) {
      const COMPLEX* p = Next<const COMPLEX*>();
      if (!p) return false;
      *z = *p;
    } else {
      const TwoReals v = Next<TwoReals>();
      *z = COMPLEX(v.re, v.im);
    }
    return true;
  }

  // The sum is taken in 64 bits so two large counts cannot wrap to a small one. "§1§1" is a single
  // value; "§2§1" is a matrix.
  static bool IsMatrix(const FormatSpecT<C>& spec) { return u64{spec.rows} + spec.columns > 2; }

  void RealOrMatrix(const FormatSpecT<C>& spec, C last) {
    const bool scientific = spec.conversion == 'E';
    if (!IsMatrix(spec)) {
      const f64 x = Next<f64>();
      if (TooLarge(spec.width) || TooLarge(spec.precision)) return Invalid(last);
      return scientific ? Scientific(x, spec) : Fixed(x, spec);
    }
    // A matrix comes as a pointer to column-major doubles. The pointer is taken before the size
    // checks so the argument positions stay in step.
    const f64* data = Next<const f64*>();
    if (TooLarge(spec.width) || TooLarge(spec.precision) || !MatrixFits(spec)) return Invalid(last);
    if (scientific) AppendMatrixScientific(data, out_, spec);
    else AppendMatrixFixed(data, out_, spec);
  }

  void ComplexOrMatrix(const FormatSpecT<C>& spec, C last) {
    if (!IsMatrix(spec)) {
      COMPLEX z;
      // A single complex value here is always read by value, whatever the '&' flag says.
      ReadPair(false, &z);
      if (TooLarge(spec.width) || TooLarge(spec.precision)) return Invalid(last);
      return Complex(z, spec);
    }
    const COMPLEX* data = Next<const COMPLEX*>();
    if (TooLarge(spec.width) || TooLarge(spec.precision) || !MatrixFits(spec)) return Invalid(last);
    AppendMatrixComplex(data, out_, spec);
  }

  void Fixed(f64 x, const FormatSpecT<C>& spec) { AppendFixed(&x, out_, spec); }
  void Scientific(f64 x, const FormatSpecT<C>& spec) { AppendScientific(&x, out_, spec); }
  void Complex(const COMPLEX& z, const FormatSpecT<C>& spec) { AppendComplex(&z, out_, spec); }

  va_list* args_;
  Text<C>& out_;
};

template <typename C>
C* NewFormatted(const C* format, va_list args) {
  if (!format) return nullptr;
  Text<C> out;
  va_list ap;
  // Engine advances the list through a pointer; the local copy gives it a target and leaves the
  // caller's list unconsumed.
  va_copy(ap, args);
  Engine<C>(&ap, out).Run(format);
  va_end(ap);
  // An empty result gives null, so a format holding only "%n" returns no string.
  return out.empty() ? nullptr : NewCopyStr<C>(out.c_str());
}

template <typename C>
u64 FormattedToBuffer(C* buffer, u64 size, const C* format, va_list args) {
  C* text = NewFormatted(format, args);
  const u64 n = StrToBuffer<C>(text, buffer, size);
  // The temporary is freed once its text has been copied into the caller's buffer.
  Kill(text);
  return n;
}

template <typename C>
void AppendFormatted(C** target, const C* format, va_list args) {
  C* text = NewFormatted(format, args);
  // The target grows by the formatted text; the temporary is freed right after.
  StrAppend<C>(target, text);
  Kill(text);
}

}  // namespace

}  // namespace vo

using namespace vo;

// Returns 0 and leaves the record untouched when either pointer is null.
VO_API u64 ParseFormatSpec(const wch* text, FormatSpec* spec) { return text && spec ? ParseSpec(text, spec).consumed : 0; }
VO_API u64 ParseFormatSpecA(const char* text, FormatSpecA* spec) {
  return text && spec ? ParseSpec(text, spec).consumed : 0;
}

// The v-forms pass on the caller's list; NewFormatted works on its own copy of it.
wch* vo::NewVsprintf(const wch* format, va_list args) { return NewFormatted(format, args); }
char* vo::NewVsprintfA(const char* format, va_list args) { return NewFormatted(format, args); }

VO_API wch* NewSprintf(const wch* format, ...) {
  va_list args;
  // Each variadic wrapper brackets its single use of the list with va_start and va_end.
  va_start(args, format);
  wch* text = NewFormatted(format, args);
  va_end(args);
  return text;
}

VO_API char* NewSprintfA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = NewFormatted(format, args);
  va_end(args);
  return text;
}

VO_API void SprintfAppend(wch** target, const wch* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatted(target, format, args);
  va_end(args);
}

VO_API void SprintfAppendA(char** target, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatted(target, format, args);
  va_end(args);
}

VO_API u64 SprintfToBuffer(wch* buffer, u64 size, const wch* format, ...) {
  va_list args;
  va_start(args, format);
  const u64 n = FormattedToBuffer(buffer, size, format, args);
  va_end(args);
  return n;
}

VO_API u64 SprintfToBufferA(char* buffer, u64 size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const u64 n = FormattedToBuffer(buffer, size, format, args);
  va_end(args);
  return n;
}
