#include "integer/primes.h"

#include <algorithm>
#include <vector>

#include "integer/double_word.h"
#include "integer/int_powers.h"
#include "integer/modular.h"
#include "integer/number_theory.h"

namespace {

// Steps of the 2-3-5-7 wheel: 1, 2, 2, 4 lead from 3 to 5, 7 and 11; the 48 gaps between the
// integers coprime to 210 follow from 11 and repeat from position 4.
constexpr u32 kWheel[52] = {1, 2, 2, 4, 2, 4, 2, 4, 6, 2, 6, 4, 2, 4, 6, 6, 2, 6, 4, 2, 6, 4, 6, 8, 4, 2,
                            4, 2, 4, 8, 6, 4, 6, 2, 4, 6, 2, 6, 6, 4, 2, 4, 6, 2, 6, 4, 2, 4, 2, 10, 2, 10};
constexpr u32 kWheelRestart = 4;
constexpr u32 kWheelLast = 51;
// The wheel's small candidates end at 1051; every n below 1061^2 is settled by them.
constexpr u64 kSmallCandidatesEnd = 1000;

constexpr u64 kLargestPrime = 0xFFFFFFFFFFFFFFC5ull;  // 2^64 - 59

// Walks the wheel's candidates 3, 5, 7, 11, 13, ... up to 1051.
class WheelWalk {
 public:
  u64 Candidate() const { return d_; }
  // False once the small candidates are used up.
  bool Advance() {
    d_ += kWheel[position_];
    if (++position_ > kWheelLast) {
      if (d_ > kSmallCandidatesEnd) return false;
      position_ = kWheelRestart;
    }
    return true;
  }

 private:
  u64 d_ = 3;
  u32 position_ = 1;
};

enum class Verdict { kPrime, kComposite, kUndecided };

// Trial division of an odd n >= 3 by the small candidates: prime once a candidate's square
// passes n, composite with *factor at the first divisor, undecided beyond 1051.
Verdict TrialDivide(u64 n, u64* factor) {
  WheelWalk walk;
  do {
    const u64 d = walk.Candidate();
    if (d > n / d) return Verdict::kPrime;
    if (n % d == 0) {
      *factor = d;
      return Verdict::kComposite;
    }
  } while (walk.Advance());
  return Verdict::kUndecided;
}

// n - 1 = d 2^s with d odd; n passes when base^d = 1 or base^(d 2^i) = -1 for some i < s.
bool IsStrongProbablePrime(u64 n, u64 base) {
  u64 d = n - 1;
  u32 s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++s;
  }
  u64 x = vo::PowModWide(base, d, n);
  if (x == 1 || x == n - 1) return true;
  for (u32 i = 1; i < s; ++i) {
    x = vo::MulModWide(x, x, n);
    if (x == n - 1) return true;
  }
  return false;
}

// For an odd n above 1061^2 without small factors.
bool IsLargePrime(u64 n) {
  static constexpr u64 kBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  for (u64 base : kBases)
    if (!IsStrongProbablePrime(n, base)) return false;
  return true;
}

u64 Distance(u64 a, u64 b) { return a > b ? a - b : b - a; }

// A proper divisor of an odd composite n without small factors: Pollard's rho with Brent's
// cycle detection, the differences gathered in batches of 128 per gcd.
u64 SplitComposite(u64 n) {
  constexpr u64 kBatch = 128;
  for (u64 c = 1;; ++c) {
    const auto step = [n, c](u64 v) { return uModAdd(vo::MulModWide(v, v, n), c, n); };
    u64 x = 0, y = 2, saved = 2, g = 1, product = 1;
    for (u64 r = 1; g == 1; r *= 2) {
      x = y;
      for (u64 i = 0; i < r; ++i) y = step(y);
      for (u64 k = 0; k < r && g == 1; k += kBatch) {
        saved = y;
        for (u64 i = 0; i < std::min(kBatch, r - k); ++i) {
          y = step(y);
          product = vo::MulModWide(product, Distance(x, y), n);
        }
        g = uGcd(product, n);
      }
    }
    if (g == n) {  // the batch overshot: retrace it one step at a time
      do {
        saved = step(saved);
        g = uGcd(Distance(x, saved), n);
      } while (g == 1);
    }
    if (g != n) return g;  // otherwise the sequence closed on itself: another constant
  }
}

// Appends the prime factors of an odd n without small factors, with multiplicity.
void CollectLargePrimes(u64 n, std::vector<u64>& primes) {
  if (n == 1) return;
  if (IsLargePrime(n)) {
    primes.push_back(n);
    return;
  }
  const u64 d = SplitComposite(n);
  CollectLargePrimes(d, primes);
  CollectLargePrimes(n / d, primes);
}

void Append(vo::Factorisation& factors, u32& count, u64 prime, u32 exponent) {
  if (count > 0 && factors[count - 1].prime == prime) {
    factors[count - 1].exponent += exponent;
  } else {
    factors[count++] = {prime, exponent};
  }
}

bool IsPrimeLeavingFactor(u64 n, u64* factor) {
  *factor = 1;
  if (n < 2) return false;
  if ((n & 1) == 0) {
    *factor = 2;
    return n == 2;
  }
  switch (TrialDivide(n, factor)) {
    case Verdict::kPrime: return true;
    case Verdict::kComposite: return false;
    case Verdict::kUndecided: break;
  }
  return IsLargePrime(n);
}

}  // namespace

namespace vo {

u32 Factorise(u64 n, Factorisation& factors) {
  u32 count = 0;
  if (n <= 1) return 0;
  const u32 twos = static_cast<u32>(__builtin_ctzll(n));
  if (twos > 0) {
    factors[count++] = {2, twos};
    n >>= twos;
  }
  WheelWalk walk;
  bool cofactorIsPrime = false;
  while (n > 1) {
    const u64 d = walk.Candidate();
    if (d > n / d) {
      cofactorIsPrime = true;
      break;
    }
    if (n % d == 0) {
      u32 e = 0;
      do {
        n /= d;
        ++e;
      } while (n % d == 0);
      factors[count++] = {d, e};
    }
    if (!walk.Advance()) break;
  }
  if (n == 1) return count;
  if (cofactorIsPrime) {
    factors[count++] = {n, 1};
    return count;
  }
  std::vector<u64> large;
  CollectLargePrimes(n, large);
  std::sort(large.begin(), large.end());
  for (u64 p : large) Append(factors, count, p, 1);
  return count;
}

}  // namespace vo

VO_API bool uIsPrime(u64 n) {
  u64 factor;
  return IsPrimeLeavingFactor(n, &factor);
}

VO_API u64 uSpf(u64 n) {
  if (n <= 2) return n;
  u64 factor;
  if (IsPrimeLeavingFactor(n, &factor)) return n;
  if (factor > 1) return factor;
  vo::Factorisation factors;
  vo::Factorise(n, factors);
  return factors[0].prime;
}

VO_API u64 uGpf(u64 n) {
  if (n < 2) return n;
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  return factors[count - 1].prime;
}

VO_API u64 uNextPrime(u64 n) {
  if (n < 2) return 2;
  if (n >= kLargestPrime) return VO_ALL;  // no prime above it fits in 64 bits
  u64 candidate = (n & 1) ? n + 2 : n + 1;
  while (!uIsPrime(candidate)) candidate += 2;
  return candidate;
}

VO_API u64 uPrevPrime(u64 n) {
  if (n <= 2) return VO_ALL;
  if (n == 3) return 2;
  u64 candidate = (n & 1) ? n - 2 : n - 1;
  while (!uIsPrime(candidate)) candidate -= 2;
  return candidate;
}

VO_API bool uNextIsPrime(u64 n) { return uIsPrime(n + 1); }
VO_API bool uPreviousIsPrime(u64 n) { return n > 2 && uIsPrime(n - 1); }
VO_API bool uIsOddPrime(u64 n) { return n > 2 && uIsPrime(n); }
VO_API bool uIsComposite(u64 n) { return n >= 4 && !uIsPrime(n); }
VO_API bool uIsOddComposite(u64 n) { return (n & 1) && uIsComposite(n); }

VO_API bool uIsTwinPrime(u64 n) { return uIsPrime(n) && (uIsPrime(n - 2) || uIsPrime(n + 2)); }
VO_API bool uIsLowerOfTwinPrimes(u64 n) { return uIsPrime(n) && uIsPrime(n + 2); }
VO_API bool uIsUpperOfTwinPrimes(u64 n) { return uIsPrime(n) && uIsPrime(n - 2); }
VO_API bool uIsBetweenTwinPrimes(u64 n) { return uIsPrime(n - 1) && uIsPrime(n + 1); }
VO_API bool uIsNeighbourOfPrime(u64 n) { return n != 0 && (uIsPrime(n + 1) || uIsPrime(n - 1)); }

// Lucy-Hedgehog: S(v) counts the integers 2..v that survive sieving by the primes below p.
// Only the values v = floor(n / i) are ever needed; those up to r = floor(sqrt n) live in
// `small` (indexed by v), the others in `large` (indexed by i). Sieving by a prime p changes
// S(v) for v >= p^2 by S(floor(v / p)) - S(p - 1).
VO_API u64 uPrimesPi(u64 n) {
  if (n > vo::kPrimesPiLimit) return VO_ALL;
  if (n < 2) return 0;
  const u64 r = uLeRthRoot(n, 2, nullptr);
  std::vector<u64> small(r + 1), large(r + 1);
  for (u64 v = 1; v <= r; ++v) small[v] = v - 1;
  for (u64 i = 1; i <= r; ++i) large[i] = n / i - 1;
  for (u64 p = 2; p <= r; ++p) {
    if (small[p] == small[p - 1]) continue;  // p was sieved out: not a prime
    const u64 below = small[p - 1];
    const u64 square = p * p;
    const u64 lastLarge = std::min(r, n / square);
    for (u64 i = 1; i <= lastLarge; ++i) {
      const u64 ip = i * p;
      large[i] -= (ip <= r ? large[ip] : small[n / ip]) - below;
    }
    for (u64 v = r; v >= square; --v) small[v] -= small[v / p] - below;
  }
  return large[1];
}
