#include "integer/rationals.h"

#include <cstdarg>
#include <cstdint>

#include "integer/number_theory.h"
#include "runtime/number_parse.h"
#include "runtime/number_text.h"
#include "runtime/numflags.h"
#include "runtime/text_units.h"

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// A rational in 128-bit parts, in lowest terms with den >= 0 (den = 0: num is +1 or -1).
// Operands are brought into this form first: then no product of two parts exceeds 2^126
// and no sum of two products reaches 2^127 (a part of magnitude 2^63 is even, so the other
// part of its value is odd and smaller), and nothing overflows before the result is narrowed.
struct Wide {
  i128 num;
  i128 den;
};

u128 Magnitude128(i128 x) { return x < 0 ? u128{0} - static_cast<u128>(x) : static_cast<u128>(x); }

u128 Gcd128(u128 a, u128 b) {
  while (b) {
    const u128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

Wide Lowest(i128 num, i128 den) {
  if (den == 0) return {num < 0 ? -1 : 1, 0};
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const i128 g = static_cast<i128>(Gcd128(Magnitude128(num), static_cast<u128>(den)));
  return {num / g, den / g};
}

Wide Widen(const Qrat& q) { return Lowest(q.num, q.den); }

Qrat Undefined(bool negative) { return Qrat(negative ? -1 : 1, 0); }

// The exact result num/den (den = 0 for an undefined one) into *out; false when its lowest
// terms do not fit 64-bit parts.
bool Narrow(i128 num, i128 den, Qrat* out) {
  const Wide w = Lowest(num, den);
  if (w.num < INT64_MIN || w.num > INT64_MAX || w.den > INT64_MAX) {
    *out = Undefined(w.num < 0);
    return false;
  }
  *out = Qrat(static_cast<i64>(w.num), static_cast<i64>(w.den));
  return true;
}

template <typename C>
i64 ReadQlong(const C* text, u32* flags, u64* consumed) {
  if constexpr (sizeof(C) == 2) return StringToQlongStrict(text, flags, consumed);
  else return StringToQlongStrictA(text, flags, consumed);
}

// The flags that make a part of the text unreadable, and the 32-bit range bits that the
// integer parser adds for large values: a Qrat holds 64-bit parts, so they say nothing here.
constexpr u32 kPartErrors = NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_FRACTIONAL | NUM_OVERFLOW | NUM_I64OVERFLOW;  // 0xC170
constexpr u32 kNarrowRanges = NUM_I32OVERFLOW | NUM_U32OVERFLOW;

template <typename C>
u32 ParseQrat(const C* text, Qrat* q) {
  if (!q) return NUM_UNDEFINED | NUM_NOSTRUCT;
  *q = vo::kQratUndefined;
  u32 flags = 0;
  u64 used = 0;
  q->num = ReadQlong(text, &flags, &used);
  flags &= ~kNarrowRanges;
  if ((flags & kPartErrors) == 0) {
    q->den = 1;
    return flags;
  }
  if ((flags & kPartErrors) == NUM_ILLEGALCHAR) {
    // An integer followed by something: a rational when that is '/' and a denominator.
    const C* at = text + used;
    while (vo::IsBlank(*at)) ++at;
    if (*at != '/') return flags | NUM_NOSTRUCT;
    flags = 0;
    q->den = ReadQlong(at + 1, &flags, nullptr);
    flags &= ~kNarrowRanges;
    if ((flags & kPartErrors) == 0) {
      *q = vo::QratReduce(*q);
      return flags;
    }
    if (flags & NUM_UNDEFINED) q->den = 0;
    return flags | NUM_NOSTRUCT;
  }
  if (flags & NUM_UNDEFINED) q->num = 1;
  return flags | NUM_NOSTRUCT;
}

template <typename C>
u64 RationalText(const Qrat& q, C* buf, u32 radix) {
  if (!buf) return 0;
  buf[0] = 0;
  if (radix < 2 || radix > 16) return VO_ERR_ILLEGAL_ARGUMENT;
  const Qrat r = vo::QratReduce(q);  // den >= 0 now, so both parts fit the room counted above
  u64 n = vo::SignedToBuffer<C>(r.num, buf, radix);
  if (r.den == 1) return n;
  buf[n++] = '/';
  return n + vo::SignedToBuffer<C>(r.den, buf + n, radix);
}

// Folds the n rationals of a variadic list into *result: `start` takes the first, `step`
// each further one; both report an overflow by returning false.
template <typename Start, typename Step>
u64 Fold(Qrat* result, u64 n, va_list values, const Qrat& empty, Start start, Step step) {
  if (!result) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) {
    *result = empty;
    return VO_OK;
  }
  Qrat acc(0);
  bool fits = start(va_arg(values, Qrat), &acc);
  for (u64 i = 1; i < n && fits; ++i) fits = step(acc, va_arg(values, Qrat), &acc);
  *result = acc;
  return fits ? VO_OK : VO_ERR_OVERFLOW;
}

bool Keep(const Qrat& q, Qrat* out) {
  *out = q;
  return true;
}

bool IsNegative(const Qrat& q) { return q < Qrat(0); }

bool Square(const Qrat& q, Qrat* out) { return vo::QratMultiply(q, q, out); }

// The pair routines: the operation on num/den and n2/d2, written back into the caller's pair.
u64 OnPair(i64* num, i64* den, i64 n2, i64 d2, bool (*operation)(const Qrat&, const Qrat&, Qrat*)) {
  if (!num || !den) return VO_ERR_MISSING_ARGUMENT;
  Qrat r(0);
  const bool fits = operation(Qrat(*num, *den), Qrat(n2, d2), &r);
  *num = r.num;
  *den = r.den;
  return fits ? VO_OK : VO_ERR_OVERFLOW;
}

Qrat Value(bool (*operation)(const Qrat&, const Qrat&, Qrat*), const Qrat& a, const Qrat& b) {
  Qrat r(0);
  operation(a, b, &r);
  return r;
}

}  // namespace

namespace vo {

bool QratAdd(const Qrat& a, const Qrat& b, Qrat* out) {
  const Wide x = Widen(a), y = Widen(b);
  return Narrow(x.num * y.den + y.num * x.den, x.den * y.den, out);
}

bool QratSubtract(const Qrat& a, const Qrat& b, Qrat* out) {
  const Wide x = Widen(a), y = Widen(b);
  return Narrow(x.num * y.den - y.num * x.den, x.den * y.den, out);
}

bool QratMultiply(const Qrat& a, const Qrat& b, Qrat* out) {
  const Wide x = Widen(a), y = Widen(b);
  return Narrow(x.num * y.num, x.den * y.den, out);
}

bool QratDivide(const Qrat& a, const Qrat& b, Qrat* out) {
  const Wide x = Widen(a), y = Widen(b);
  if (y.den == 0) return Narrow(x.num * y.num, 0, out);  // by the undefined rational
  return Narrow(x.num * y.den, x.den * y.num, out);
}

bool QratDivideBy(const Qrat& a, i64 k, Qrat* out) {
  const Wide x = Widen(a);
  return Narrow(x.num, x.den * k, out);
}

bool QratNegate(const Qrat& a, Qrat* out) {
  const Wide x = Widen(a);
  return Narrow(-x.num, x.den, out);
}

bool QratInvert(const Qrat& a, Qrat* out) {
  const Wide x = Widen(a);
  if (x.den == 0) return Narrow(x.num, 0, out);  // stays undefined
  return Narrow(x.den, x.num, out);
}

// Binary exponentiation from the lowest bit; the running square is formed only while a
// higher bit still needs it, so no product is formed that the result does not contain.
bool QratRaise(const Qrat& base, i64 e, Qrat* out) {
  Qrat b = base;
  if (e < 0 && !QratDivide(Qrat(1), base, &b)) {
    *out = b;
    return false;
  }
  u64 m = Magnitude(e);
  if (m == 0) {
    *out = Qrat(1);
    return true;
  }
  Qrat acc(1), square = b;
  bool started = false;
  for (;;) {
    if (m & 1) {
      if (!started) {
        acc = square;
        started = true;
      } else if (!QratMultiply(acc, square, &acc)) {
        *out = acc;
        return false;
      }
    }
    if (m < 2) break;
    m >>= 1;
    if (!QratMultiply(square, square, &square)) {
      *out = square;
      return false;
    }
  }
  *out = acc;
  return true;
}

Qrat QratReciprocal(const Qrat& a) {
  Qrat r(0);
  QratInvert(a, &r);
  return r;
}

Qrat QratPower(const Qrat& base, i64 e) {
  Qrat r(0);
  QratRaise(base, e, &r);
  return r;
}

Qrat QratReduce(const Qrat& q) {
  Qrat r = q;
  iReduceRatio(&r.num, &r.den);
  return r;
}

}  // namespace vo

using namespace vo;

Qrat operator*(const Qrat& a, const Qrat& b) { return Value(QratMultiply, a, b); }
Qrat operator+(const Qrat& a, const Qrat& b) { return Value(QratAdd, a, b); }
Qrat operator/(const Qrat& a, const Qrat& b) { return Value(QratDivide, a, b); }
Qrat operator/(const Qrat& a, i64 k) {
  Qrat r(0);
  QratDivideBy(a, k, &r);
  return r;
}
Qrat operator-(const Qrat& a) {
  Qrat r(0);
  QratNegate(a, &r);
  return r;
}
Qrat& operator*=(Qrat& a, const Qrat& b) { return a = a * b; }
Qrat& operator+=(Qrat& a, const Qrat& b) { return a = a + b; }
Qrat& operator-=(Qrat& a, const Qrat& b) { return a = Value(QratSubtract, a, b); }

bool operator<(const Qrat& a, const Qrat& b) {
  const Wide x = Widen(a), y = Widen(b);
  return x.num * y.den < x.den * y.num;
}

VO_API bool iReduceRatio(i64* num, i64* den) {
  if (!num || !den) return false;
  if (*den == 0) {
    *num = *num < 0 ? -1 : 1;
    return true;
  }
  const bool negative = (*num < 0) != (*den < 0);
  u64 a = Magnitude(*num), b = Magnitude(*den);
  const u64 g = uGcd(a, b);
  const bool divided = g >= 2;
  if (divided) {
    a /= g;
    b /= g;
  }
  if (b > INT64_MAX || (!negative && a > INT64_MAX)) {
    // No positive 64-bit denominator (or numerator) holds this value.
    *num = negative ? -1 : 1;
    *den = 0;
    return true;
  }
  *num = negative ? static_cast<i64>(u64{0} - a) : static_cast<i64>(a);
  *den = static_cast<i64>(b);
  return divided;
}

VO_API u64 iAddRatios(i64* num, i64* den, i64 n2, i64 d2) { return OnPair(num, den, n2, d2, QratAdd); }
VO_API u64 iSubRatios(i64* num, i64* den, i64 n2, i64 d2) { return OnPair(num, den, n2, d2, QratSubtract); }
VO_API u64 iMulRatios(i64* num, i64* den, i64 n2, i64 d2) { return OnPair(num, den, n2, d2, QratMultiply); }
VO_API u64 iDivRatios(i64* num, i64* den, i64 n2, i64 d2) { return OnPair(num, den, n2, d2, QratDivide); }

VO_API bool uReduceRatio(u64* a, u64* b) {
  if (!a || !b) return false;
  const u64 g = uGcd(*a, *b);
  if (g < 2) return false;
  *a /= g;
  *b /= g;
  return true;
}

VO_API u64 QratVaSum(Qrat* result, u64 n, ...) {
  va_list values;
  va_start(values, n);
  const u64 status = Fold(result, n, values, Qrat(0), Keep, QratAdd);
  va_end(values);
  return status;
}

VO_API u64 QratVaProduct(Qrat* result, u64 n, ...) {
  va_list values;
  va_start(values, n);
  const u64 status = Fold(result, n, values, Qrat(1), Keep, QratMultiply);
  va_end(values);
  return status;
}

VO_API u64 QratVaSumAbs(Qrat* result, u64 n, ...) {
  va_list values;
  va_start(values, n);
  const auto start = [](const Qrat& q, Qrat* out) { return IsNegative(q) ? QratNegate(q, out) : Keep(q, out); };
  const auto step = [](const Qrat& acc, const Qrat& q, Qrat* out) {
    return IsNegative(q) ? QratSubtract(acc, q, out) : QratAdd(acc, q, out);
  };
  const u64 status = Fold(result, n, values, Qrat(0), start, step);
  va_end(values);
  return status;
}

VO_API u64 QratVaSumInv(Qrat* result, u64 n, ...) {
  va_list values;
  va_start(values, n);
  const auto step = [](const Qrat& acc, const Qrat& q, Qrat* out) {
    Qrat inverse(0);
    return QratInvert(q, &inverse) ? QratAdd(acc, inverse, out) : (*out = inverse, false);
  };
  const u64 status = Fold(result, n, values, Qrat(0), QratInvert, step);
  va_end(values);
  return status;
}

VO_API u64 QratVaSumSqr(Qrat* result, u64 n, ...) {
  va_list values;
  va_start(values, n);
  const auto step = [](const Qrat& acc, const Qrat& q, Qrat* out) {
    Qrat square(0);
    return Square(q, &square) ? QratAdd(acc, square, out) : (*out = square, false);
  };
  const u64 status = Fold(result, n, values, Qrat(0), Square, step);
  va_end(values);
  return status;
}

VO_API Qrat QratMeanA(Qrat a, Qrat b) { return (a + b) / 2; }

VO_API Qrat QratMeanH(Qrat a, Qrat b) { return QratReciprocal((QratReciprocal(a) + QratReciprocal(b)) / 2); }

VO_API Qrat QratMeanLehmer(Qrat a, Qrat b, i64 p) {
  i64 lower;
  if (__builtin_sub_overflow(p, 1, &lower)) return kQratUndefined;  // a^(p-1) for p = -2^63
  return (QratPower(a, p) + QratPower(b, p)) / (QratPower(a, lower) + QratPower(b, lower));
}

VO_API u64 QratToBuffer(Qrat q, wch* buf, u32 radix) { return RationalText(q, buf, radix); }
VO_API u64 QratToBufferA(Qrat q, char* buf, u32 radix) { return RationalText(q, buf, radix); }

VO_API u32 StringToQrat(const wch* text, Qrat* q, u64, u32) { return ParseQrat(text, q); }
VO_API u32 StringToQratA(const char* text, Qrat* q, u64, u32) { return ParseQrat(text, q); }
