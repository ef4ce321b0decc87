#include "runtime/real_digits.h"

#include <bit>
#include <cstring>

namespace vo {
namespace {

// An unsigned integer of up to 1280 bits, enough for every value the digit search makes
// (the largest is about 2^1090: the scaled denominator of the smallest subnormal times 16).
class Big {
 public:
  static constexpr u32 kLimbs = 40;

  explicit Big(u64 v = 0) {
    std::memset(limb_, 0, sizeof limb_);
    limb_[0] = static_cast<u32>(v);
    limb_[1] = static_cast<u32>(v >> 32);
    used_ = limb_[1] ? 2 : (limb_[0] ? 1 : 0);
  }

  void MulSmall(u32 m) {
    u64 carry = 0;
    for (u32 i = 0; i < used_; ++i) {
      const u64 p = u64{limb_[i]} * m + carry;
      limb_[i] = static_cast<u32>(p);
      carry = p >> 32;
    }
    if (carry) Push(static_cast<u32>(carry));
  }

  void ShiftLeft(u32 bits) {
    const u32 words = bits / 32, rest = bits % 32;
    if (used_ == 0) return;
    Check(used_ + words + 1);
    for (u32 i = used_; i-- > 0;) limb_[i + words] = limb_[i];
    for (u32 i = 0; i < words; ++i) limb_[i] = 0;
    used_ += words;
    if (rest) {
      u32 carry = 0;
      for (u32 i = words; i < used_; ++i) {
        const u32 v = limb_[i];
        limb_[i] = (v << rest) | carry;
        carry = v >> (32 - rest);
      }
      if (carry) Push(carry);
    }
  }

  friend Big operator+(const Big& a, const Big& b) {
    Big sum;
    const u32 n = a.used_ > b.used_ ? a.used_ : b.used_;
    u64 carry = 0;
    for (u32 i = 0; i < n; ++i) {
      const u64 s = u64{a.limb_[i]} + b.limb_[i] + carry;
      sum.limb_[i] = static_cast<u32>(s);
      carry = s >> 32;
    }
    sum.used_ = n;
    if (carry) sum.Push(static_cast<u32>(carry));
    return sum;
  }

  // this -= b, for b <= this.
  void Subtract(const Big& b) {
    i64 borrow = 0;
    for (u32 i = 0; i < used_; ++i) {
      i64 d = i64{limb_[i]} - (i < b.used_ ? i64{b.limb_[i]} : 0) - borrow;
      borrow = d < 0;
      if (d < 0) d += i64{1} << 32;
      limb_[i] = static_cast<u32>(d);
    }
    Trim();
  }

  friend int Compare(const Big& a, const Big& b) {
    if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
    for (u32 i = a.used_; i-- > 0;) {
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void Push(u32 v) {
    Check(used_ + 1);
    limb_[used_++] = v;
  }
  void Trim() {
    while (used_ && limb_[used_ - 1] == 0) --used_;
  }
  static void Check(u32 n) {
    if (n > kLimbs) __builtin_trap();  // cannot happen for a finite double and radix <= 16
  }

  u32 limb_[kLimbs];
  u32 used_;
};

// a < b, or a <= b when the boundary belongs to the interval.
bool Below(const Big& a, const Big& b, bool inclusive) {
  const int c = Compare(a, b);
  return inclusive ? c <= 0 : c < 0;
}

}  // namespace

// The free-format digit search of Steele and White in the form of Burger and Dybvig:
// x = r / s exactly, and every real within (x - mminus/s, x + mplus/s) reads back as x
// (boundaries included when the significand is even, as round-half-even reading does).
// Digits are produced until the remainder alone identifies x.
RealDigits ShortestDigits(f64 x, u32 radix) {
  RealDigits out{};
  const u64 bits = std::bit_cast<u64>(x) & 0x7FFFFFFFFFFFFFFFull;
  if (bits == 0) return out;

  const u64 biased = bits >> 52;
  const u64 fraction = bits & 0xFFFFFFFFFFFFFull;
  const u64 f = biased ? fraction | (u64{1} << 52) : fraction;
  const i32 e = biased ? static_cast<i32>(biased) - 1075 : -1074;
  // At a power of two (above the smallest exponent) the gap below is half the gap above.
  const bool unequalGaps = biased > 1 && fraction == 0;
  const bool inclusive = (f & 1) == 0;

  Big r, s, mplus, mminus;
  if (e >= 0) {
    r = Big(f);
    r.ShiftLeft(static_cast<u32>(e) + (unequalGaps ? 2 : 1));
    s = Big(unequalGaps ? 4 : 2);
    mminus = Big(1);
    mminus.ShiftLeft(static_cast<u32>(e));
    mplus = mminus;
    if (unequalGaps) mplus.ShiftLeft(1);
  } else {
    r = Big(f);
    r.ShiftLeft(unequalGaps ? 2 : 1);
    s = Big(1);
    s.ShiftLeft(static_cast<u32>(-e) + (unequalGaps ? 2 : 1));
    mminus = Big(1);
    mplus = Big(unequalGaps ? 2 : 1);
  }

  // Scale so that the upper end of the interval lies in [radix^(k-1), radix^k).
  i32 k = 0;
  while (Below(s, r + mplus, inclusive)) {
    s.MulSmall(radix);
    ++k;
  }
  for (;;) {
    Big high = r + mplus;
    high.MulSmall(radix);
    if (!Below(high, s, !inclusive)) break;
    r.MulSmall(radix);
    mplus.MulSmall(radix);
    mminus.MulSmall(radix);
    --k;
  }

  for (;;) {
    r.MulSmall(radix);
    mplus.MulSmall(radix);
    mminus.MulSmall(radix);
    u32 d = 0;
    while (Compare(r, s) >= 0) {
      r.Subtract(s);
      ++d;
    }
    const bool low = Below(r, mminus, inclusive);
    const bool high = Below(s, r + mplus, inclusive);
    if (!low && !high && out.count + 1 < RealDigits::kCapacity) {
      out.digit[out.count++] = static_cast<u8>(d);
      continue;
    }
    if (low && high) {
      const int c = Compare(r + r, s);
      if (c > 0 || (c == 0 && (d & 1))) ++d;
    } else if (high) {
      ++d;
    }
    out.digit[out.count++] = static_cast<u8>(d);
    break;
  }
  out.exponent = k - 1;
  return out;
}

}  // namespace vo
