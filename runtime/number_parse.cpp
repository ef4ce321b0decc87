#include "runtime/number_parse.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "runtime/numflags.h"
#include "runtime/text_units.h"
#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"

namespace vo {

namespace {

constexpr u32 Options(const u32* flags) { return flags ? (*flags & NUM_OPTIONS) : 0; }

void Store(u32* flags, u32 value) {
  if (flags) *flags = value;
}

void Store(u64* consumed, u64 value) {
  if (consumed) *consumed = value;
}

// Units that can be part of a number the standard conversion reads: digits and letters
// (exponents, hexadecimal digits, "inf", "nan"), the point, signs, and the parentheses and
// underscore of "nan(...)". The conversion stops before any other unit.
template <typename C>
bool MayBelongToNumber(C c) {
  u32 v = UnitValue(c);
  return (v >= '0' && v <= '9') || (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || v == '.' || v == '+' ||
         v == '-' || v == '(' || v == ')' || v == '_';
}

// Converts the number at the start of s; *length receives the units it used (0 for none)
// and *overflow whether the value is too large for a double.
template <typename C>
f64 ConvertReal(const C* s, u64* length, bool* overflow) {
  std::string ascii;
  for (const C* p = s; *p && MayBelongToNumber(*p); ++p) ascii += static_cast<char>(UnitValue(*p));
  char* end = nullptr;
  errno = 0;
  f64 value = strtod_l(ascii.c_str(), &end, CLocale());
  *overflow = errno == ERANGE && (value == vo::kPlsInf || value == vo::kMnsInf);
  *length = static_cast<u64>(end - ascii.c_str());
  return value;
}

template <typename C>
u64 SkipBlanks(const C* text, u64 i) {
  while (IsBlank(text[i])) ++i;
  return i;
}

// The value of a digit in the radix, or the radix itself for any other unit.
template <typename C>
u32 DigitValue(C c, u32 radix) {
  u32 v = UnitValue(c);
  u32 d = radix;
  if (v >= '0' && v <= '9') d = v - '0';
  else if (v >= 'A' && v <= 'F') d = v - 'A' + 10;
  else if (v >= 'a' && v <= 'f') d = v - 'a' + 10;
  return d < radix ? d : radix;
}

// With the prefix option: "0x", "0b" or "0o" selects the radix. A '0' without such a letter
// counts as a digit already read.
template <typename C>
u32 ReadRadixPrefix(const C* text, u64* i, bool* digitRead) {
  if (text[*i] != '0') return 10;
  ++*i;
  switch (UnitValue(text[*i])) {
    case 'x': case 'X': ++*i; return 16;
    case 'b': case 'B': ++*i; return 2;
    case 'o': case 'O': ++*i; return 8;
    default: *digitRead = true; return 10;
  }
}

// The above-range bits of the widths that a magnitude does not fit.
constexpr u32 MagnitudeClass(u64 m) {
  if (m > 0x7FFFFFFFFFFFFFFFull) return NUM_I32OVERFLOW_ABOVE | NUM_I64OVERFLOW_ABOVE | NUM_U32OVERFLOW_ABOVE;
  if (m > 0xFFFFFFFFull) return NUM_I32OVERFLOW_ABOVE | NUM_U32OVERFLOW_ABOVE;
  if (m > 0x7FFFFFFFull) return NUM_I32OVERFLOW_ABOVE;
  return 0;
}

constexpr u32 kAllAboveAndOverflow = NUM_OVERFLOW | NUM_I32OVERFLOW_ABOVE | NUM_I64OVERFLOW_ABOVE |
                                     NUM_U32OVERFLOW_ABOVE | NUM_U64OVERFLOW_ABOVE;  // 0x55100

}  // namespace

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

template <typename C>
f64 StrToReal(const C* text, u32* flags, u64* consumed) {
  u32 status = Options(flags);
  if (!text) {
    Store(flags, status | NUM_UNDEFINED);
    return 0.0;
  }
  u64 used = 0;
  f64 value = 0.0;
  u64 start = SkipBlanks(text, 0);
  if (!text[start]) {
    status |= NUM_UNDEFINED;
  } else {
    u64 length;
    bool overflow;
    value = ConvertReal(text + start, &length, &overflow);
    used = start + length;
    if (overflow) status |= NUM_OVERFLOW;
    if (length == 0) status |= NUM_UNDEFINED;
    if (text[used]) status |= NUM_ILLEGALCHAR;
  }
  if (status & NUM_UNDEFINED) value = ___NAN;
  Store(consumed, used);
  Store(flags, status);
  return value;
}

template <typename C>
static u64 CountRealItems(const C* text, u64* consumed) {
  u64 count = 0, at = 0;
  if (text) {
    for (;;) {
      u32 flags = 0;
      u64 used = 0;
      StrToReal(text + at, &flags, &used);
      if (flags & NUM_UNDEFINED) break;
      ++count;
      at += used;
    }
  }
  Store(consumed, at);
  return count;
}

// The integer conversions through the real parser: once a number was read, the flags word
// holds the options and the rounding routine's status only.
template <typename T, typename C>
static T RealToInteger(const C* text, u32* flags, u64* consumed, T (*round)(f64, u32*)) {
  u32 options = Options(flags);
  u32 status = options;
  f64 x = StrToReal(text, &status, consumed);
  if (status & NUM_UNDEFINED) {
    Store(flags, status);
    return 0;
  }
  u32 rounding = 0;
  T value = round(x, &rounding);
  Store(flags, options | rounding);
  return value;
}

// The strict integer parser; *negative tells the sign of the text to the signed conversions.
template <typename C>
static u64 ReadStrict(const C* text, u32* flags, u64* consumed, bool* negative) {
  u32 status = Options(flags);
  *negative = false;
  if (!text) {
    Store(flags, status | NUM_UNDEFINED);
    return 0;
  }
  u64 i = SkipBlanks(text, 0);
  if (text[i] == '+') ++i;
  if (text[i] == '-') {
    *negative = true;
    ++i;
  }
  bool digitRead = false;
  u32 radix = (status & NUM_ACCEPTPREFIX) ? ReadRadixPrefix(text, &i, &digitRead) : 10;
  u64 value = 0;
  for (u32 d; (d = DigitValue(text[i], radix)) < radix; ++i) {
    digitRead = true;
    bool wrapped = __builtin_mul_overflow(value, u64{radix}, &value);
    wrapped |= __builtin_add_overflow(value, u64{d}, &value);
    if (wrapped) status |= kAllAboveAndOverflow;
  }
  i = SkipBlanks(text, i);
  if (text[i]) status |= NUM_ILLEGALCHAR;
  Store(consumed, i);
  if (!digitRead) {
    Store(flags, status | NUM_UNDEFINED);
    return 0;
  }
  status |= MagnitudeClass(value);
  // A negative text read into an unsigned result is below its range: said, not wrapped silently.
  if (*negative && (value != 0 || (status & NUM_OVERFLOW))) status |= NUM_U64OVERFLOW_BELOW;
  u64 result;
  if ((status & NUM_OVERFLOW) && !(status & NUM_KEEPTRUNCATED))
    result = *negative ? 0x8000000000000001ull : 0xFFFFFFFFFFFFFFFEull;
  else
    result = *negative ? u64{0} - value : value;
  Store(flags, status);
  return result;
}

template <typename C>
u64 StrToQwordStrict(const C* text, u32* flags, u64* consumed) {
  bool negative;
  return ReadStrict(text, flags, consumed, &negative);
}

template <typename C>
static i64 QlongStrict(const C* text, u32* flags, u64* consumed) {
  u32 status = Options(flags);
  bool negative;
  i64 value = static_cast<i64>(ReadStrict(text, &status, consumed, &negative));
  status &= ~u32{NUM_U64OVERFLOW_BELOW};  // a negative value is in range for a signed result
  if (status & NUM_I64OVERFLOW_ABOVE) {
    status |= NUM_OVERFLOW;
    // Saturate like the other strict conversions, so that a positive text never comes back
    // negative; the wrapped value only on request.
    if (!(status & NUM_KEEPTRUNCATED)) value = negative ? -INT64_MAX : INT64_MAX;
  }
  Store(flags, status);
  return value;
}

template <typename C>
static u32 DwordStrict(const C* text, u32* flags, u64* consumed) {
  u32 status = Options(flags);
  bool negative;
  u64 raw = ReadStrict(text, &status, consumed, &negative);
  u32 value = static_cast<u32>(raw);
  if (status & NUM_U64OVERFLOW_BELOW) status = (status & ~u32{NUM_U64OVERFLOW_BELOW}) | NUM_U32OVERFLOW_BELOW;
  if (status & NUM_U32OVERFLOW_ABOVE) {
    status |= NUM_OVERFLOW;
    if (!(status & NUM_KEEPTRUNCATED)) value = 0xFFFFFFFFu;
  }
  Store(flags, status);
  return value;
}

template <typename C>
static i32 LongStrict(const C* text, u32* flags, u64* consumed) {
  u32 status = Options(flags);
  if (!text) {
    Store(flags, status | NUM_UNDEFINED);
    return 0;
  }
  i64 wide = QlongStrict(text, &status, consumed);
  i32 value = static_cast<i32>(wide);  // the low 32 bits
  if (status & NUM_I32OVERFLOW_ABOVE) {
    status |= NUM_OVERFLOW;
    if (!(status & NUM_KEEPTRUNCATED)) value = wide < 1 ? -INT32_MAX : INT32_MAX;
  }
  Store(flags, status);
  return value;
}

// The range tests: the value goes to *value in every case; the limits are only compared when
// the conversion reported none of the bits in `skip`. A real NaN ("nan" is a number to the
// parser) lies in no range: it counts as below it, as the integer conversions count it.
template <typename T, typename C>
static u32 TestRange(const C* text, T min, T max, T* value, T (*convert)(const C*, u32*, u64*, u32), u32 skip) {
  u32 flags = 0;
  T v = convert(text, &flags, nullptr, 10);
  if (value) *value = v;
  if (!(flags & skip)) {
    if (v > max) flags |= NUM_ABOVELIMIT;
    else if (!(v >= min)) flags |= NUM_BELOWLIMIT;
  }
  return flags;
}

constexpr u32 kSkip32 = NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_FRACTIONAL | NUM_OVERFLOW | NUM_U32OVERFLOW;  // 0x30170
constexpr u32 kSkip64 = NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_FRACTIONAL | NUM_OVERFLOW | NUM_U64OVERFLOW;  // 0xC0170

#define VO_INSTANTIATE(C)                                          \
  template f64 StrToReal<C>(const C*, u32*, u64*);                 \
  template u64 StrToQwordStrict<C>(const C*, u32*, u64*);
VO_INSTANTIATE(wch)
VO_INSTANTIATE(char)
#undef VO_INSTANTIATE

}  // namespace vo

using namespace vo;

VO_API f64 StringToReal(const wch* text, u32* flags, u64* consumed, u32) { return StrToReal(text, flags, consumed); }
VO_API f64 StringToRealA(const char* text, u32* flags, u64* consumed, u32) { return StrToReal(text, flags, consumed); }
VO_API u64 NumberOfRealItemsInString(const wch* text, u64* consumed) { return CountRealItems(text, consumed); }
VO_API u64 NumberOfRealItemsInStringA(const char* text, u64* consumed) { return CountRealItems(text, consumed); }

VO_API u32 StringToDword(const wch* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, uRealRoundToDword);
}
VO_API u32 StringToDwordA(const char* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, uRealRoundToDword);
}
VO_API i32 StringToLong(const wch* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, iRealRoundToLong);
}
VO_API i32 StringToLongA(const char* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, iRealRoundToLong);
}
VO_API i64 StringToQlong(const wch* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, iRealRoundToQlong);
}
VO_API i64 StringToQlongA(const char* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, iRealRoundToQlong);
}
VO_API u64 StringToQword(const wch* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, uRealRoundToQword);
}
VO_API u64 StringToQwordA(const char* text, u32* flags, u64* consumed, u32) {
  return RealToInteger(text, flags, consumed, uRealRoundToQword);
}

VO_API u64 StringToQwordStrict(const wch* text, u32* flags, u64* consumed) { return StrToQwordStrict(text, flags, consumed); }
VO_API u64 StringToQwordStrictA(const char* text, u32* flags, u64* consumed) {
  return StrToQwordStrict(text, flags, consumed);
}
VO_API i64 StringToQlongStrict(const wch* text, u32* flags, u64* consumed) { return QlongStrict(text, flags, consumed); }
VO_API i64 StringToQlongStrictA(const char* text, u32* flags, u64* consumed) { return QlongStrict(text, flags, consumed); }
VO_API u32 StringToDwordStrict(const wch* text, u32* flags, u64* consumed) { return DwordStrict(text, flags, consumed); }
VO_API u32 StringToDwordStrictA(const char* text, u32* flags, u64* consumed) { return DwordStrict(text, flags, consumed); }
VO_API i32 StringToLongStrict(const wch* text, u32* flags, u64* consumed) { return LongStrict(text, flags, consumed); }
VO_API i32 StringToLongStrictA(const char* text, u32* flags, u64* consumed) { return LongStrict(text, flags, consumed); }

VO_API u32 StringTestForDword(const wch* text, u32 min, u32 max, u32* value) {
  return TestRange(text, min, max, value, StringToDword, kSkip32);
}
VO_API u32 StringTestForDwordA(const char* text, u32 min, u32 max, u32* value) {
  return TestRange(text, min, max, value, StringToDwordA, kSkip32);
}
VO_API u32 StringTestForLong(const wch* text, i32 min, i32 max, i32* value) {
  return TestRange(text, min, max, value, StringToLong, kSkip32);
}
VO_API u32 StringTestForLongA(const char* text, i32 min, i32 max, i32* value) {
  return TestRange(text, min, max, value, StringToLongA, kSkip32);
}
VO_API u32 StringTestForQlong(const wch* text, i64 min, i64 max, i64* value) {
  return TestRange(text, min, max, value, StringToQlong, kSkip32);
}
VO_API u32 StringTestForQlongA(const char* text, i64 min, i64 max, i64* value) {
  return TestRange(text, min, max, value, StringToQlongA, kSkip32);
}
VO_API u32 StringTestForQword(const wch* text, u64 min, u64 max, u64* value) {
  return TestRange(text, min, max, value, StringToQword, kSkip64);
}
VO_API u32 StringTestForQwordA(const char* text, u64 min, u64 max, u64* value) {
  return TestRange(text, min, max, value, StringToQwordA, kSkip64);
}
VO_API u32 StringTestForReal(const wch* text, f64 min, f64 max, f64* value) {
  return TestRange(text, min, max, value, StringToReal, kSkip32);
}
VO_API u32 StringTestForRealA(const char* text, f64 min, f64 max, f64* value) {
  return TestRange(text, min, max, value, StringToRealA, kSkip32);
}
