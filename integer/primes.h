// Primes of 64-bit integers: an exact primality test with the smallest and greatest prime
// factor, stepping to the next and previous prime, the twin and neighbour tests, and the
// prime-counting function.
//
// The test divides by 3, 5, 7 and the integers coprime to 210 up to 1051 (a 2-3-5-7 wheel),
// which settles every n below 1061^2; a larger n without a small factor goes through strong
// probable-prime tests to the twelve prime bases from 2 to 37, a set that no composite below
// 3.1e23 passes, so the answer is exact for every u64 and takes well under a millisecond.
// Factors beyond the wheel are split off by Pollard's rho in Brent's form.
#pragma once

#include "runtime/vo_types.h"

VO_API bool uIsPrime(u64 n);
// Smallest prime factor: n itself for n <= 2 and for a prime, 2 for an even n.
VO_API u64 uSpf(u64 n);
// Greatest prime factor; n itself for n < 2.
VO_API u64 uGpf(u64 n);
// The smallest prime above n (2 for n < 2); all ones when none fits in 64 bits, that is for
// n >= 2^64 - 59, the largest 64-bit prime.
VO_API u64 uNextPrime(u64 n);
// The largest prime below n; all ones (none) for n <= 2.
VO_API u64 uPrevPrime(u64 n);
VO_API bool uNextIsPrime(u64 n);      // n + 1 is prime (wrapping)
VO_API bool uPreviousIsPrime(u64 n);  // n > 2 and n - 1 is prime
VO_API bool uIsOddPrime(u64 n);
VO_API bool uIsComposite(u64 n);  // n >= 4 and not prime
VO_API bool uIsOddComposite(u64 n);
// Twins: n and n - 2 or n + 2 prime; lower: n and n + 2; upper: n and n - 2; between: n - 1
// and n + 1. Neighbour: n - 1 or n + 1 prime (false for 0). Arguments next to 0 and 2^64 wrap.
VO_API bool uIsTwinPrime(u64 n);
VO_API bool uIsLowerOfTwinPrimes(u64 n);
VO_API bool uIsUpperOfTwinPrimes(u64 n);
VO_API bool uIsBetweenTwinPrimes(u64 n);
VO_API bool uIsNeighbourOfPrime(u64 n);
// The number of primes <= n (0 for n < 2), counted by the Lucy-Hedgehog recursion in about
// n^(3/4) steps and 16 n^(1/2) bytes (about a second at the limit). Arguments above
// vo::kPrimesPiLimit (2^40) are refused with all ones: no count of them finishes in
// reasonable time.
VO_API u64 uPrimesPi(u64 n);

namespace vo {

inline constexpr u64 kPrimesPiLimit = u64{1} << 40;

// A prime and its exponent in a factorisation.
struct PrimePower {
  u64 prime;
  u32 exponent;
};
// No u64 has more distinct prime factors: 2 3 5 ... 47 < 2^64 < 2 3 5 ... 53.
inline constexpr u32 kMaxDistinctPrimes = 15;
using Factorisation = PrimePower[kMaxDistinctPrimes];

// The prime factorisation of n, primes ascending; returns the number of distinct primes (0 for
// n <= 1).
u32 Factorise(u64 n, Factorisation& factors);

}  // namespace vo
