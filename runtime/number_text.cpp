#include "runtime/number_text.h"

#include <vector>

#include "runtime/chars.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"
#include "runtime/real_digits.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"

namespace vo {
namespace {

template <typename C>
u64 WriteText(C* buffer, const char* text) {
  u64 n = 0;
  for (; text[n]; ++n) buffer[n] = static_cast<C>(text[n]);
  buffer[n] = 0;
  return n;
}

}  // namespace

// Digits of value, most significant first, no leading zeros; "0" for 0. Only the low four
// bits of a digit value pick its character, so a radix above 16 gives no meaningful text.
template <typename C>
u64 UnsignedToBuffer(u64 value, C* buffer, u32 radix) {
  if (radix < 2) return WriteText(buffer, "");
  u64 n = 0;
  do {
    buffer[n++] = HexDigit<C>(value % radix);
    value /= radix;
  } while (value);
  for (u64 i = 0, j = n - 1; i < j; ++i, --j) {
    const C t = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = t;
  }
  buffer[n] = 0;
  return n;
}

template <typename C>
u64 SignedToBuffer(i64 value, C* buffer, u32 radix) {
  if (radix < 2) return WriteText(buffer, "");
  if (value >= 0) return UnsignedToBuffer(static_cast<u64>(value), buffer, radix);
  buffer[0] = '-';
  // 0 - value in unsigned arithmetic is the magnitude, the most negative value included.
  return 1 + UnsignedToBuffer(u64{0} - static_cast<u64>(value), buffer + 1, radix);
}

template <typename C>
u64 KmgToBuffer(u64 value, C* buffer, bool exact) {
  u64 scaled = value;
  u32 k = 0;
  while (scaled >= 16384) {
    scaled >>= 10;
    ++k;
  }
  u64 n = UnsignedToBuffer(scaled, buffer, 10);
  if (k > 0) {
    buffer[n++] = ' ';
    buffer[n++] = static_cast<C>(" KMGTPE "[k]);
    if ((scaled << (10 * k)) != value) buffer[n++] = '+';
    if (exact) {
      n += WriteText(buffer + n, " [");
      n += UnsignedToBuffer(value, buffer + n, 10);
      n += WriteText(buffer + n, "]");
    }
  }
  buffer[n] = 0;
  return n;
}

template <typename C>
u64 PointerText(u64 pointer, C* buffer) {
  if (pointer == 0) return WriteText(buffer, "NULL");
  if (pointer == VO_ALL) return WriteText(buffer, "INVALID");
  WriteText(buffer, "0x");
  return 2 + UnsignedToBuffer(pointer, buffer + 2, 16);
}

template u64 UnsignedToBuffer<wch>(u64, wch*, u32);
template u64 UnsignedToBuffer<char>(u64, char*, u32);
template u64 SignedToBuffer<wch>(i64, wch*, u32);
template u64 SignedToBuffer<char>(i64, char*, u32);
template u64 PointerText<wch>(u64, wch*);
template u64 PointerText<char>(u64, char*);

namespace {


// The number of digits a double holds in a radix: floor(-ln(eps) / ln(radix)), e.g. 15 for
// radix 10 and 52 for radix 2.
u32 DefaultDigits(u32 radix) {
  u32 n = 0;
  f64 power = 1.0;
  while (power * radix <= 4503599627370496.0) {  // 2^52 = 1 / eps
    power *= radix;
    ++n;
  }
  return n;
}

// Writes x from its shortest digits: the exponent form when e < -3 or e >= digits, else the
// fixed form (see RealToBuffer in the header).
template <typename C>
u64 RealText(f64 x, C* buffer, i32 digits, u32 radix, bool tinyIsZero) {
  if (radix < 2 || radix > 16 || digits < 0) return WriteText(buffer, "");
  if (rIsPlsINF(x)) return WriteText(buffer, "+INF");
  if (rIsMnsINF(x)) return WriteText(buffer, "-INF");
  if (IsNaN(x)) return WriteText(buffer, "NaN");
  const bool tiny = rAbs(x) < kMinReal;
  if (tiny && (digits != 0 || tinyIsZero)) return WriteText(buffer, "0");

  u64 n = 0;
  if (x == 0.0) {  // digits 0: "0." and as many zeros as the digits a double holds
    const u32 count = DefaultDigits(radix);
    n += WriteText(buffer, "0.");
    for (u32 i = 1; i < count; ++i) buffer[n++] = '0';
    buffer[n] = 0;
    return n;
  }

  const RealDigits d = ShortestDigits(x, radix);
  u64 count = static_cast<u64>(digits);
  if (count == 0) count = d.count > DefaultDigits(radix) ? d.count : DefaultDigits(radix);
  const i64 e = d.exponent;
  if (x < 0) buffer[n++] = '-';
  if (e < -3 || e >= static_cast<i64>(count)) {
    for (u64 i = 0; i < count; ++i) {
      buffer[n++] = HexDigit<C>(d.At(i));
      if (i == 0) buffer[n++] = '.';
    }
    buffer[n++] = radix == 10 ? 'e' : '_';
    n += SignedToBuffer(e, buffer + n, radix);
  } else if (e < 0) {
    buffer[n++] = '0';
    buffer[n++] = '.';
    for (i64 i = 1; i < -e; ++i) buffer[n++] = '0';
    for (u64 i = 0; i < count; ++i) buffer[n++] = HexDigit<C>(d.At(i));
  } else {
    for (u64 i = 0; i < count; ++i) {
      buffer[n++] = HexDigit<C>(d.At(i));
      if (static_cast<i64>(i) == e) buffer[n++] = '.';
    }
  }
  buffer[n] = 0;
  return n;
}

template <typename C, typename Writer>
C* NewStringFrom(Writer write, u64 capacity) {
  std::vector<C> buffer(capacity);
  write(buffer.data());
  return NewCopyStr<C>(buffer.data());
}

template <typename C>
C* NewRealString(f64 x, i32 digits, u32 radix, bool tinyIsZero) {
  return NewStringFrom<C>([&](C* b) { RealText(x, b, digits, radix, tinyIsZero); }, RealTextCapacity(digits));
}

}  // namespace

u64 RealTextCapacity(i32 digits) { return (digits > 64 ? static_cast<u64>(digits) : 64) + 24; }

}  // namespace vo

using namespace vo;

VO_API u64 DwordToBuffer(u32 value, wch* buffer, u32 radix) { return UnsignedToBuffer(value, buffer, radix); }
VO_API u64 DwordToBufferA(u32 value, char* buffer, u32 radix) { return UnsignedToBuffer(value, buffer, radix); }
VO_API u64 QwordToBuffer(u64 value, wch* buffer, u32 radix) { return UnsignedToBuffer(value, buffer, radix); }
VO_API u64 QwordToBufferA(u64 value, char* buffer, u32 radix) { return UnsignedToBuffer(value, buffer, radix); }
VO_API u64 LongToBuffer(i32 value, wch* buffer, u32 radix) { return SignedToBuffer(value, buffer, radix); }
VO_API u64 LongToBufferA(i32 value, char* buffer, u32 radix) { return SignedToBuffer(value, buffer, radix); }
VO_API u64 QlongToBuffer(i64 value, wch* buffer, u32 radix) { return SignedToBuffer(value, buffer, radix); }
VO_API u64 QlongToBufferA(i64 value, char* buffer, u32 radix) { return SignedToBuffer(value, buffer, radix); }
VO_API u64 QwordToKMGbuffer(u64 value, wch* buffer, bool exact) { return KmgToBuffer(value, buffer, exact); }
VO_API u64 QwordToKMGbufferA(u64 value, char* buffer, bool exact) { return KmgToBuffer(value, buffer, exact); }
VO_API u64 PointerToBuffer(u64 pointer, wch* buffer) { return PointerText(pointer, buffer); }
VO_API u64 PointerToBufferA(u64 pointer, char* buffer) { return PointerText(pointer, buffer); }
VO_API u64 BoolToBuffer(bool value, wch* buffer) { return WriteText(buffer, value ? "true" : "false"); }
VO_API u64 BoolToBufferA(bool value, char* buffer) { return WriteText(buffer, value ? "true" : "false"); }

// The wide form writes values below ___MinReal with their digits when all digits are asked
// for; the 8-bit form writes every such value as "0".
VO_API u64 RealToBuffer(f64 x, wch* buffer, i32 digits, u32 radix) { return RealText(x, buffer, digits, radix, false); }
VO_API u64 RealToBufferA(f64 x, char* buffer, i32 digits, u32 radix) { return RealText(x, buffer, digits, radix, true); }

// 66 units hold an i64 in radix 2 with its sign and terminator.
VO_API wch* NewStringFromDword(u32 value, u32 radix) {
  return NewStringFrom<wch>([&](wch* b) { UnsignedToBuffer(value, b, radix); }, 66);
}
VO_API char* NewStringFromDwordA(u32 value, u32 radix) {
  return NewStringFrom<char>([&](char* b) { UnsignedToBuffer(value, b, radix); }, 66);
}
VO_API wch* NewStringFromLong(i32 value, u32 radix) {
  return NewStringFrom<wch>([&](wch* b) { SignedToBuffer(value, b, radix); }, 66);
}
VO_API char* NewStringFromLongA(i32 value, u32 radix) {
  return NewStringFrom<char>([&](char* b) { SignedToBuffer(value, b, radix); }, 66);
}
VO_API wch* NewStringFromQword(u64 value, u32 radix) {
  return NewStringFrom<wch>([&](wch* b) { UnsignedToBuffer(value, b, radix); }, 66);
}
VO_API char* NewStringFromQwordA(u64 value, u32 radix) {
  return NewStringFrom<char>([&](char* b) { UnsignedToBuffer(value, b, radix); }, 66);
}
VO_API wch* NewStringFromQlong(i64 value, u32 radix) {
  return NewStringFrom<wch>([&](wch* b) { SignedToBuffer(value, b, radix); }, 66);
}
VO_API char* NewStringFromQlongA(i64 value, u32 radix) {
  return NewStringFrom<char>([&](char* b) { SignedToBuffer(value, b, radix); }, 66);
}
// The text is built in a buffer sized for the digit count, so no count can overrun it.
VO_API wch* NewStringFromReal(f64 x, i32 digits, u32 radix) { return NewRealString<wch>(x, digits, radix, false); }
VO_API char* NewStringFromRealA(f64 x, i32 digits, u32 radix) { return NewRealString<char>(x, digits, radix, true); }

VO_API u64 MemToBufferA(const u8* bytes, u64 n, char* buffer, u64 size, u64 mode) {
  if (mode != 1 && mode != 3) return 0;
  if (!buffer || size == 0) return 0;
  const u64 step = mode == 1 ? 8 : 2;
  u64 length = 0;
  for (u64 i = 0; bytes && i < n && size >= length + step + 1; ++i) {
    const u8 b = bytes[i];
    if (mode == 1) {
      for (u32 bit = 0; bit < 8; ++bit) buffer[length++] = (b >> (7 - bit)) & 1 ? '1' : '0';
    } else {
      buffer[length++] = HexDigit<char>(b >> 4);
      buffer[length++] = HexDigit<char>(b);
    }
  }
  buffer[length] = 0;
  return length;
}

VO_API ErrorCode NewAsciFromMem(u64 mode, const u8* bytes, u64 n, char** text, u64* length) {
  if (!bytes) return VO_ERR_MISSING_INPUT;
  if (n == 0) return VO_OK;
  if (!text || !length) return VO_ERR_MISSING_OUTPUT;
  *text = nullptr;
  *length = 0;
  if (mode != 1 && mode != 3) return VO_ERR_NOT_IMPLEMENTED;
  const u64 step = mode == 1 ? 8 : 2;
  if (n > (VO_ALL - 1) / step) return VO_ERR_ALLOC;  // the text length would wrap
  char* s = NewStringA(step * n, 0);
  if (!s) return VO_ERR_ALLOC;
  *length = MemToBufferA(bytes, n, s, step * n + 1, mode);
  *text = s;
  return VO_OK;
}

// Each chunk of eight binary or two hexadecimal digits is read with its radix prefix by the
// strict parser; the bytes end at the first short chunk or one byte before the capacity,
// which keeps room for the zero byte stored after them.
VO_API ErrorCode MemFromAsci(u64 mode, const char* text, u8* bytes, u64* count) {
  if (mode != 1 && mode != 3) return VO_ERR_NOT_IMPLEMENTED;
  if (!text) return VO_ERR_MISSING_INPUT;
  if (!bytes || !count) return VO_ERR_MISSING_OUTPUT;
  const u64 capacity = *count;
  *count = 0;
  if (capacity == 0) return VO_OK;  // no room even for the closing zero byte
  const u64 step = mode == 1 ? 8 : 2;
  char chunk[12] = {'0', mode == 1 ? 'b' : 'x'};
  u64 written = 0;
  for (const char* p = text; written + 1 < capacity; p += step) {
    u64 n = 0;
    while (n < step && p[n]) {
      chunk[2 + n] = p[n];
      ++n;
    }
    if (n < step) break;
    chunk[2 + n] = 0;
    u32 flags = NUM_ACCEPTPREFIX;
    bytes[written++] = static_cast<u8>(StringToQwordStrictA(chunk, &flags, nullptr));
  }
  bytes[written] = 0;
  *count = written;
  return VO_OK;
}
