#include "app/core/bruker_raw_data.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace bruker {
namespace {

constexpr u64 kBlockUnit = 1024;

// The element's bytes as an unsigned integer, least significant byte first in memory unless
// the file is big-endian.
u64 LoadBits(const u8* p, u64 size, bool bigEndian) {
  u64 bits = 0;
  for (u64 k = 0; k < size; ++k) {
    const u64 byte = bigEndian ? p[k] : p[size - 1 - k];
    bits = (bits << 8) | byte;
  }
  return bits;
}

void StoreBits(u8* p, u64 bits, u64 size, bool bigEndian) {
  for (u64 k = 0; k < size; ++k) {
    const u8 byte = static_cast<u8>(bits >> (8 * k));
    p[bigEndian ? size - 1 - k : k] = byte;
  }
}

// One element of type T (i32 or f64) at p, in the file's byte order, as a real.
template <typename T, bool kBigEndian>
f64 Element(const u8* p) {
  using Bits = std::conditional_t<sizeof(T) == 4, u32, u64>;
  Bits bits;
  std::memcpy(&bits, p, sizeof bits);
  if constexpr (kBigEndian != (std::endian::native == std::endian::big)) {
    if constexpr (sizeof(Bits) == 4) bits = __builtin_bswap32(bits);
    else bits = __builtin_bswap64(bits);
  }
  return static_cast<f64>(std::bit_cast<T>(bits));
}

// The block's points, a loop per element type and byte order, so that the compiler converts a
// vector of points at a time: 64 MB of samples in tens of milliseconds.
template <typename T, bool kBigEndian>
bool ReadPoints(const u8* values, u64 bs, f64* re, f64* im, u64* bad) {
  for (u64 j = 0; j < bs; ++j) {
    re[j] = Element<T, kBigEndian>(values + 2 * j * sizeof(T));
    im[j] = Element<T, kBigEndian>(values + (2 * j + 1) * sizeof(T));
  }
  if constexpr (std::is_integral_v<T>) return true;
  for (u64 j = 0; j < bs; ++j)
    if (!std::isfinite(re[j]) || !std::isfinite(im[j])) {
      *bad = j;
      return false;
    }
  return true;
}

}  // namespace

u64 ElementSize(i64 dtypa) { return dtypa == kDtypaDouble ? 8 : 4; }

u64 BlockPadding(u64 bs, u64 elementSize) {
  const u64 rest = BlockValueBytes(bs, elementSize) % kBlockUnit;
  return rest ? kBlockUnit - rest : 0;
}

f64 ReadElement(const u8* p, i64 dtypa, bool bigEndian) {
  if (dtypa == kDtypaDouble) return std::bit_cast<f64>(LoadBits(p, 8, bigEndian));
  return static_cast<f64>(static_cast<i32>(static_cast<u32>(LoadBits(p, 4, bigEndian))));
}

bool ReadBlockValues(const u8* values, u64 bs, i64 dtypa, bool bigEndian, f64* re, f64* im, u64* bad) {
  if (dtypa == kDtypaDouble)
    return bigEndian ? ReadPoints<f64, true>(values, bs, re, im, bad) : ReadPoints<f64, false>(values, bs, re, im, bad);
  return bigEndian ? ReadPoints<i32, true>(values, bs, re, im, bad) : ReadPoints<i32, false>(values, bs, re, im, bad);
}

void WriteInt32(u8* p, i32 value, bool bigEndian) { StoreBits(p, static_cast<u32>(value), 4, bigEndian); }

void WriteDouble(u8* p, f64 value, bool bigEndian) { StoreBits(p, std::bit_cast<u64>(value), 8, bigEndian); }

bool IsDataFileName(const wch* name, bool* serial) {
  std::u16string folded;
  for (u64 i = 0; name && name[i]; ++i)
    folded += (name[i] >= u'A' && name[i] <= u'Z') ? name[i] - u'A' + u'a' : name[i];
  *serial = folded == u"ser";
  return *serial || folded == u"fid";
}

i32 RoundToInt32(f64 x) {
  constexpr f64 kLimit = 2147483647.0;
  if (std::isnan(x)) return 0;
  const f64 r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
  if (r >= kLimit) return 2147483647;
  if (r <= -kLimit) return -2147483647;
  return static_cast<i32>(r);
}

}  // namespace bruker
