// Exact combinatorial numbers in 64-bit integers: factorials and double factorials, Euler,
// Bell and Catalan numbers, Fibonacci and Lucas numbers, binomial coefficients and multiset
// counts, the Pochhammer symbol, Stirling numbers of both kinds, the exponent of a prime in
// factorials and binomials (Legendre's formula), and the multiplicative permutations of an
// index range.
//
// The optional flags word (NumFlags) is cleared on entry, its option bits kept. A value that
// does not fit sets NUM_OVERFLOW and gives all ones (unsigned) or 0x8000000000000000 (signed),
// unless a routine says otherwise; the overflow is found whether or not a flags word is given.
#pragma once

#include "runtime/vo_types.h"

// Numbers served from tables that end at the last value that fits in 64 unsigned bits:
// n! up to 20, n!! up to 33, |E_n| up to 24 (0 for odd n), Bell numbers up to B_25, Catalan
// numbers up to C_36.
VO_API u64 uFactorial(u64 n, u32* flags);
VO_API u64 uDoubleFactorial(u64 n, u32* flags);
VO_API u64 uEulerNumber(u64 n, u32* flags);
VO_API u64 uBellNumber(u64 n, u32* flags);
VO_API u64 uCatalanNumber(u64 n, u32* flags);
// F_n and L_n (F_0 = 0, F_1 = 1, L_0 = 2, L_1 = 1). Beyond F_93 and L_92 the number modulo
// 2^64 with NUM_U64OVERFLOW_ABOVE and NUM_OVERFLOW (0x40100), in O(log n) steps.
VO_API u64 uFibonacci(u64 n, u32* flags);
VO_API u64 uLucas(u64 n, u32* flags);

// n! for 0 <= n <= 20; 0 for a negative n.
VO_API i64 iFactorial(i64 n, u32* flags);
// n!! for n >= 0; of the negative n only -1 (1) and -3 (-1) are integers: the other odd ones
// give 0x8000000000000000 with NUM_UNDEFINED and NUM_FRACTIONAL (0x50), the even ones with
// NUM_UNDEFINED (0x10).
VO_API i64 iDoubleFactorial(i64 n, u32* flags);
// The signed Euler number E_n: 0 for odd n, negative when n/2 is odd; E_24 and beyond do not
// fit (0x8000000000000000 with NUM_OVERFLOW).
VO_API i64 iEulerNumber(u64 n, u32* flags);
// F_n and L_n of any integer index, F_-n = (-1)^(n+1) F_n and L_-n = (-1)^n L_n. From |n| = 93
// (Fibonacci) and 91 (Lucas) on the value modulo 2^64 with NUM_I64OVERFLOW_ABOVE and
// NUM_OVERFLOW (0x4100).
VO_API i64 iFibonacci(i64 n, u32* flags);
VO_API i64 iLucas(i64 n, u32* flags);

// C(n, k); 0 for k > n.
VO_API u64 uBinomial(u64 n, u64 k, u32* flags);
// C(n, k) of any integers: 1 for k = 0, 0 for k < 0, (-1)^k C(k - n - 1, k) for n < 0.
VO_API i64 iBinomial(i64 n, i64 k, u32* flags);
// C(n, n / 2).
VO_API u64 uCentralBinomial(u64 n, u32* flags);
// The multisets of size k from n kinds, C(n + k - 1, k).
VO_API u64 uCountMultisets(u64 n, u64 k, u32* flags);
VO_API i64 iCountMultisets(i64 n, i64 k, u32* flags);

// The rising product x (x + 1) ... (x + n - 1) for n > 0, the falling product
// x (x - 1) ... (x + n + 1) for n < 0, 1 for n = 0.
VO_API i64 iPochhammer(i64 x, i64 n, u32* flags);

// Stirling numbers: [n k] of the first kind (unsigned), {n k} of the second kind, and the
// signed s(n, k) = (-1)^(n - k) [n k]. The triangle is walked only along the band that leads
// to (n, k), at most 64 entries wide, and only until the first entry passes 64 bits: no work
// array, and a bounded time for every argument.
VO_API u64 uStirling1(u64 n, u64 k, u32* flags);
VO_API u64 uStirling2(u64 n, u64 k, u32* flags);
VO_API i64 iStirling1(u64 n, u64 k, u32* flags);

// The exponent of p in n!, C(n, k), C(n + k - 1, k) and n!! (Legendre's formula; p is not
// tested for primality, p < 2 gives 0). A binomial with k > n is 0: its exponent reads 0.
VO_API u64 uPrimeInFactorial(u64 n, u64 p);
VO_API u64 uPrimeInBinomial(u64 n, u64 k, u64 p);
VO_API u64 uPrimeInMultisets(u64 n, u64 k, u64 p);
VO_API u64 uPrimeInDoubleFactorial(u64 n, u64 p);

// The multiplicative permutation i -> (i c) mod n of 0 .. n-1 (a permutation when c and n are
// coprime; all ones for n = 0), and its inverse j -> ((j + t n) / c) mod n with the smallest
// t in 0 .. c-1 that makes j + t n divisible by c (t = c when there is none; all ones for c or
// n = 0). Exact for every argument, in O(log n) steps.
VO_API u64 uPermuteNc0(u64 i, u64 n, u64 c);
VO_API u64 uPermuteNc0Inv(u64 j, u64 n, u64 c);
// The same through the multiplicative group of 1 .. n modulo n + 1: uPermuteNc0(i + 1, n + 1,
// c) - 1, and the inverse r - 1 of r = uPermuteNc0Inv(j + 1, n + 1, c) (all ones for r all
// ones).
VO_API u64 uPermuteNc(u64 i, u64 n, u64 c);
VO_API u64 uPermuteNcInv(u64 j, u64 n, u64 c);
