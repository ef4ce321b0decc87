// Combinatorial numbers and integer sequences against the exact reference tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "integer/combinatorics.h"
#include "integer/integer_reference.h"
#include "runtime/numflags.h"

namespace {

// The product starts at 1, so n = 0 checks 0! = 1, and each step adds one factor.
TEST(Factorials, TableHoldsEveryProductUpTo20) {
  u64 product = 1;
  for (u64 n = 0; n <= 20; ++n) {
    if (n > 0) product *= n;
    // The high half starts as junk that the call must wipe, while NUM_ACCEPTPREFIX is an option
    // bit that has to pass through untouched.
    u32 flags = 0xFFFF0000u | NUM_ACCEPTPREFIX;
    EXPECT_EQ(uFactorial(n, &flags), product) << n;
    EXPECT_EQ(flags, u32{NUM_ACCEPTPREFIX}) << "status cleared, option kept, n = " << n;
    EXPECT_EQ(iFactorial(static_cast<i64>(n), nullptr), static_cast<i64>(product)) << n;
  }
  // 20! = 2432902008176640000 is under 2^63 (about 9.22e18), so both forms hold it exactly; 21!
  // (about 5.1e19) passes even 2^64.
  EXPECT_EQ(uFactorial(20, nullptr), 2432902008176640000ull);
}

struct OverflowCase {
  i64 n;
  u64 unsignedValue;
  i64 signedValue;
  u32 flags;
};

// Every order above 20 saturates: all ones in the unsigned form, INT64_MIN in the signed form,
// each with NUM_OVERFLOW. For the unsigned call INT64_MAX is cast to 2^63 - 1.
TEST(Factorials, OverflowAndNegativeOrders) {
  const OverflowCase cases[] = {
      {21, ~u64{0}, INT64_MIN, NUM_OVERFLOW},
      {1000, ~u64{0}, INT64_MIN, NUM_OVERFLOW},
      {INT64_MAX, ~u64{0}, INT64_MIN, NUM_OVERFLOW},
  };
  for (const auto& c : cases) {
    u32 flags = 0;
    EXPECT_EQ(uFactorial(static_cast<u64>(c.n), &flags), c.unsignedValue) << c.n;
    EXPECT_EQ(flags, c.flags) << c.n;
    flags = 0;
    EXPECT_EQ(iFactorial(c.n, &flags), c.signedValue) << c.n;
    EXPECT_EQ(flags, c.flags) << c.n;
  }
  // A negative order yields 0 and no status: the NUM_OVERFLOW set in advance is cleared, not kept.
  u32 flags = NUM_OVERFLOW;
  EXPECT_EQ(iFactorial(-1, &flags), 0);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(iFactorial(INT64_MIN, nullptr), 0);
}

}  // namespace

namespace {

using namespace integer_reference;

constexpr u64 kAll = ~u64{0};

// One table per sequence: the value and no status, or all ones with NUM_OVERFLOW.
TEST(Sequences, TablesAgainstTheReference) {
  // All four routines share the signature u64(u64, u32*), so one loop drives every reference
  // table.
  struct Sequence {
    const char* name;
    u64 (*routine)(u64, u32*);
    const ValueRow* rows;
    size_t count;
  };
  const Sequence sequences[] = {
      {"double factorial", uDoubleFactorial, kDoubleFactorials, std::size(kDoubleFactorials)},
      {"Euler", uEulerNumber, kEulerMagnitudes, std::size(kEulerMagnitudes)},
      {"Bell", uBellNumber, kBellNumbers, std::size(kBellNumbers)},
      {"Catalan", uCatalanNumber, kCatalanNumbers, std::size(kCatalanNumbers)},
  };
  for (const auto& s : sequences) {
    for (size_t i = 0; i < s.count; ++i) {
      const ValueRow& r = s.rows[i];
      // The bits in 0xFF00 start set and must be gone after the call. NUM_KEEPTRUNCATED must
      // survive, and on overflow NUM_OVERFLOW joins it.
      u32 flags = 0xFF00u | NUM_KEEPTRUNCATED;
      EXPECT_EQ(s.routine(r.n, &flags), r.overflow ? kAll : r.value) << s.name << " " << r.n;
      EXPECT_EQ(flags, r.overflow ? u32{NUM_OVERFLOW | NUM_KEEPTRUNCATED} : u32{NUM_KEEPTRUNCATED}) << s.name << " " << r.n;
      EXPECT_EQ(s.routine(r.n, nullptr), r.overflow ? kAll : r.value) << s.name << " " << r.n;
    }
  }
}

// Beyond the tables the Fibonacci and Lucas numbers continue modulo 2^64 with the overflow
// said in the flags; an index near 2^64 takes as long as a small one.
TEST(Sequences, FibonacciAndLucas) {
  // The tables end at F_93 and L_92; the first index beyond is in kFibonacciModulo.
  for (const auto& r : kFibonacci) {
    u32 flags = 0;
    const u64 value = uFibonacci(r.n, &flags);
    if (!r.overflow) {
      EXPECT_EQ(value, r.value) << r.n;
    }
    // Overflowing Fibonacci and Lucas rows report 0x40100 rather than the bare NUM_OVERFLOW of the
    // saturating sequences. Their values wrap, so only the status is compared.
    EXPECT_EQ(flags, r.overflow ? 0x40100u : 0u) << r.n;
  }
  for (const auto& r : kLucas) {
    u32 flags = 0;
    const u64 value = uLucas(r.n, &flags);
    if (!r.overflow) {
      EXPECT_EQ(value, r.value) << r.n;
    }
    EXPECT_EQ(flags, r.overflow ? 0x40100u : 0u) << r.n;
  }
  // Each row gives the residues of F and L modulo 2^64 at an index past the tables. Every one of
  // them reports the same 0x40100.
  for (const auto& r : kFibonacciModulo) {
    u32 flags = 0;
    EXPECT_EQ(uFibonacci(r.n, &flags), r.fibonacci) << r.n;
    EXPECT_EQ(flags, 0x40100u);
    EXPECT_EQ(uLucas(r.n, nullptr), r.lucas) << r.n;
  }
  // F_93 = 12200160415121876738 still fits 64 bits. F_94 = 19740274219868223167 exceeds 2^64, and
  // subtracting 2^64 leaves 1293530146158671551.
  EXPECT_EQ(uFibonacci(93, nullptr), 12200160415121876738ull);
  EXPECT_EQ(uFibonacci(94, nullptr), 1293530146158671551ull);
}

TEST(Sequences, SignedForms) {
  struct Case {
    const char* what;
    i64 value;
    i64 want;
    u32 flags;
    u32 wantFlags;
  };
  // (-1)!! = 1 and (-3)!! = -1, while (-5)!! would be 1/3 and negative even orders have none, so
  // both give INT64_MIN. F_{-n} = (-1)^(n+1) F_n gives -21 and 13, and L_{-n} = (-1)^n L_n gives
  // -1 and 3.
  u32 f[20] = {};
  // Braced initializers are evaluated left to right, so each f[k] is read after the call that
  // fills it.
  const Case cases[] = {
      {"iDoubleFactorial(-1)", iDoubleFactorial(-1, &f[0]), 1, f[0], 0},
      {"iDoubleFactorial(-3)", iDoubleFactorial(-3, &f[1]), -1, f[1], 0},
      {"iDoubleFactorial(-5)", iDoubleFactorial(-5, &f[2]), INT64_MIN, f[2], 0x50},
      {"iDoubleFactorial(-2)", iDoubleFactorial(-2, &f[3]), INT64_MIN, f[3], 0x10},
      {"iDoubleFactorial(33)", iDoubleFactorial(33, &f[4]), 6332659870762850625, f[4], 0},
      {"iDoubleFactorial(34)", iDoubleFactorial(34, &f[5]), INT64_MIN, f[5], 0x100},
      {"iEulerNumber(2)", iEulerNumber(2, &f[6]), -1, f[6], 0},
      {"iEulerNumber(4)", iEulerNumber(4, &f[7]), 5, f[7], 0},
      {"iEulerNumber(6)", iEulerNumber(6, &f[8]), -61, f[8], 0},
      {"iEulerNumber(24)", iEulerNumber(24, &f[9]), INT64_MIN, f[9], 0x100},
      {"iEulerNumber(25)", iEulerNumber(25, &f[10]), 0, f[10], 0},
      {"iFibonacci(-8)", iFibonacci(-8, &f[11]), -21, f[11], 0},
      {"iFibonacci(-7)", iFibonacci(-7, &f[12]), 13, f[12], 0},
      {"iLucas(-1)", iLucas(-1, &f[13]), -1, f[13], 0},
      {"iLucas(-2)", iLucas(-2, &f[14]), 3, f[14], 0},
      {"iFibonacci(92)", iFibonacci(92, &f[15]), 7540113804746346429, f[15], 0},
      {"iFibonacci(93)", iFibonacci(93, &f[16]), static_cast<i64>(12200160415121876738ull), f[16], 0x4100},
      {"iFibonacci(-93)", iFibonacci(-93, &f[17]), static_cast<i64>(12200160415121876738ull), f[17], 0x4100},
      {"iLucas(90)", iLucas(90, &f[18]), 6440026026380244498, f[18], 0},
      {"iLucas(91)", iLucas(91, &f[19]), static_cast<i64>(10420180999117162549ull), f[19], 0x4100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value, c.want) << c.what;
    EXPECT_EQ(c.flags, c.wantFlags) << c.what;
  }
  // With n = 2^63 even, F_{-n} = -F_n, so the signed result is the negated unsigned residue.
  EXPECT_EQ(iFibonacci(INT64_MIN, nullptr), -static_cast<i64>(uFibonacci(u64{1} << 63, nullptr)));
}

TEST(Binomials, UnsignedAgainstTheReference) {
  for (const auto& r : kBinomials) {
    u32 flags = 0;
    EXPECT_EQ(uBinomial(r.n, r.k, &flags), r.overflow ? kAll : r.value) << r.n << " " << r.k;
    EXPECT_EQ(flags, r.overflow ? u32{NUM_OVERFLOW} : 0u) << r.n << " " << r.k;
    if (r.k == r.n / 2) {
      EXPECT_EQ(uCentralBinomial(r.n, nullptr), r.overflow ? kAll : r.value) << r.n;
    }
    // The multisets of size k from n - k + 1 kinds are C(n, k).
    if (r.k <= r.n) {
      EXPECT_EQ(uCountMultisets(r.n - r.k + 1, r.k, nullptr), r.overflow ? kAll : r.value) << r.n << " " << r.k;
    }
  }
  // C(67, 33) is about 1.42e19, under 2^64 but above 2^63, and must come back exact.
  EXPECT_EQ(uBinomial(67, 33, nullptr), 14226520737620288370ull);
  // Size 2 from 3 kinds is C(4, 2) = 6. From 0 kinds only the empty multiset exists, so size 0
  // gives 1 and size 5 gives 0.
  EXPECT_EQ(uCountMultisets(3, 2, nullptr), 6u);
  EXPECT_EQ(uCountMultisets(0, 0, nullptr), 1u);
  EXPECT_EQ(uCountMultisets(0, 5, nullptr), 0u);
  u32 flags = 0;
  EXPECT_EQ(uCountMultisets(kAll, 2, &flags), kAll);  // n + k - 1 passes 64 bits
  EXPECT_EQ(flags, u32{NUM_OVERFLOW});
}

TEST(Binomials, SignedAgainstTheReference) {
  for (const auto& r : kSignedBinomials) {
    u32 flags = 0;
    EXPECT_EQ(iBinomial(r.n, r.k, &flags), r.overflow ? INT64_MIN : r.value) << r.n << " " << r.k;
    EXPECT_EQ(flags, r.overflow ? u32{NUM_OVERFLOW} : 0u) << r.n << " " << r.k;
  }
  EXPECT_EQ(iCountMultisets(3, 2, nullptr), 6);
  EXPECT_EQ(iCountMultisets(-3, 2, nullptr), 3);  // C(-2, 2)
  EXPECT_EQ(iCountMultisets(5, 0, nullptr), 1);
  EXPECT_EQ(iCountMultisets(5, -1, nullptr), 0);
  u32 flags = 0;
  EXPECT_EQ(iCountMultisets(INT64_MAX, 3, &flags), INT64_MIN);  // n + k - 1 passes 63 bits
  EXPECT_EQ(flags, u32{NUM_OVERFLOW});
}

TEST(Pochhammer, AgainstTheReference) {
  for (const auto& r : kPochhammer) {
    u32 flags = 0;
    EXPECT_EQ(iPochhammer(r.n, r.k, &flags), r.overflow ? INT64_MIN : r.value) << r.n << " " << r.k;
    EXPECT_EQ(flags, r.overflow ? u32{NUM_OVERFLOW} : 0u) << r.n << " " << r.k;
  }
}

// The overflow of a Stirling number is found whether or not a flags word is given: all ones,
// never a wrapped value.
TEST(Stirling, BothKindsAgainstTheReference) {
  for (const auto& r : kStirling) {
    SCOPED_TRACE(testing::Message() << r.n << " " << r.k);
    u32 flags = 0;
    EXPECT_EQ(uStirling1(r.n, r.k, &flags), r.firstOverflow ? kAll : r.first);
    EXPECT_EQ(flags, r.firstOverflow ? u32{NUM_OVERFLOW} : 0u);
    EXPECT_EQ(uStirling1(r.n, r.k, nullptr), r.firstOverflow ? kAll : r.first);
    flags = 0;
    EXPECT_EQ(uStirling2(r.n, r.k, &flags), r.secondOverflow ? kAll : r.second);
    EXPECT_EQ(flags, r.secondOverflow ? u32{NUM_OVERFLOW} : 0u);
    EXPECT_EQ(uStirling2(r.n, r.k, nullptr), r.secondOverflow ? kAll : r.second);
    // The signed numbers of the first kind hold 63 bits.
    flags = 0;
    // The unsigned first-kind number is the magnitude. A magnitude of 2^63 or more has no positive
    // i64 form, so it also counts as signed overflow.
    const bool signedOverflow = r.firstOverflow || r.first >= (u64{1} << 63);
    const i64 magnitude = static_cast<i64>(r.first);
    // The sign is (-1)^(n - k) when k <= n; other rows keep the magnitude as it is.
    const i64 want = signedOverflow ? INT64_MIN : (r.k <= r.n && (r.n - r.k) % 2 ? -magnitude : magnitude);
    EXPECT_EQ(iStirling1(r.n, r.k, &flags), want);
    EXPECT_EQ(flags, signedOverflow ? u32{NUM_OVERFLOW} : 0u);
  }
  // s(5, 2) = 50 and n - k = 3 is odd, so the signed form is -50. S(5, 2) = 2^4 - 1 = 15 and S(4,
  // 3) = C(4, 2) = 6.
  EXPECT_EQ(uStirling1(5, 2, nullptr), 50u);
  EXPECT_EQ(uStirling2(5, 2, nullptr), 15u);
  EXPECT_EQ(iStirling1(5, 2, nullptr), -50);
  EXPECT_EQ(uStirling2(4, 3, nullptr), 6u);
  u32 flags = 0;
  // S(n, 2) = 2^(n - 1) - 1, so n = 65 lands exactly on all ones.
  EXPECT_EQ(uStirling2(65, 2, &flags), kAll);  // 2^64 - 1 exactly: a value, no overflow
  EXPECT_EQ(flags, 0u);
}

TEST(Legendre, ExponentsAgainstTheReference) {
  for (const auto& r : kLegendre) {
    SCOPED_TRACE(testing::Message() << r.n << " " << r.k << " " << r.p);
    EXPECT_EQ(uPrimeInFactorial(r.n, r.p), r.factorial);
    EXPECT_EQ(uPrimeInBinomial(r.n, r.k, r.p), r.binomial);
    EXPECT_EQ(uPrimeInMultisets(r.n, r.k, r.p), r.multisets);
    EXPECT_EQ(uPrimeInDoubleFactorial(r.n, r.p), r.doubleFactorial);
  }
  // Legendre's sum for 100! and p = 5 is 100 / 5 + 100 / 25 = 20 + 4 = 24. A p of 1 is answered
  // with 0.
  EXPECT_EQ(uPrimeInFactorial(100, 5), 24u);
  EXPECT_EQ(uPrimeInFactorial(100, 1), 0u);
  EXPECT_EQ(uPrimeInBinomial(5, 7, 2), 0u);  // C(5, 7) = 0
  // 10!! = 3840 = 2^8 * 15 gives 8, and 9!! = 945 = 3^3 * 35 gives 3.
  EXPECT_EQ(uPrimeInDoubleFactorial(10, 2), 8u);
  EXPECT_EQ(uPrimeInDoubleFactorial(9, 3), 3u);
}

// (i c) mod n and its inverse, exact also where i c and j + t n pass 64 bits.
TEST(Permutations, ImagesAndInverses) {
  for (const auto& r : kPermutations) {
    SCOPED_TRACE(testing::Message() << r.i << " " << r.n << " " << r.c);
    EXPECT_EQ(uPermuteNc0(r.i, r.n, r.c), r.image);
    EXPECT_EQ(uPermuteNc0Inv(r.i, r.n, r.c), r.inverse);
    // The inverse undoes the image only when c is a unit modulo n. The round trip then returns i
    // reduced modulo n.
    if (std::gcd(r.n, r.c) == 1) {
      EXPECT_EQ(uPermuteNc0Inv(uPermuteNc0(r.i, r.n, r.c), r.n, r.c), r.i % r.n);
    }
  }
  // 3 * 3 = 9, which is 2 modulo 7, and the inverse takes 2 back to 3.
  EXPECT_EQ(uPermuteNc0(3, 7, 3), 2u);
  EXPECT_EQ(uPermuteNc0Inv(2, 7, 3), 3u);
  // A modulus of 0, or a multiplier of 0 for the inverse, yields all ones.
  EXPECT_EQ(uPermuteNc0(3, 0, 3), kAll);
  EXPECT_EQ(uPermuteNc0Inv(3, 7, 0), kAll);
  EXPECT_EQ(uPermuteNc0Inv(3, 0, 5), kAll);
  // The group of 1 .. 6 modulo 7 through 3 permutes 0 .. 5.
  std::vector<bool> seen(6, false);
  // Each image must lie in 0 .. 5 and invert back to its i. Six distinct hits then show the map is
  // a bijection.
  for (u64 i = 0; i < 6; ++i) {
    const u64 j = uPermuteNc(i, 6, 3);
    ASSERT_LT(j, 6u);
    seen[j] = true;
    EXPECT_EQ(uPermuteNcInv(j, 6, 3), i);
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 6);
  EXPECT_EQ(uPermuteNcInv(3, 6, 0), kAll);
}

}  // namespace
