/*
 * Typed tests run the integer-array search routines of every family in IntFamilies over the same
 * cases. Each case is written as i64 values, converted to the family's element type by Elements
 * and held in a Block<F>, whose n and data go to F's static routines. Outputs are seeded with
 * arbitrary numbers so that a test sees them written. Empty or null input must give VO_ALL for
 * positions, VO_ERR_MISSING_INPUT from MinMax and zero from BandCount. Sign inversions are checked
 * only for the two signed families, through a helper that picks the IArr or IQArr routine by
 * element size.
 */
#include "tests/integer/int_families.h"

namespace {

template <typename F>
class IntArraySearch : public ::testing::Test {};
TYPED_TEST_SUITE(IntArraySearch, IntFamilies, IntFamilyNames);

TYPED_TEST(IntArraySearch, IsValuePresent) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    std::vector<i64> values;
    i64 sought;
    bool found;
    u64 index;
  } cases[] = {
      {"first of two", {4, -1, 9, -1}, -1, true, 1},
      {"at the end", {4, 5, 6}, 6, true, 2},
      {"absent", {4, 5, 6}, 7, false, VO_ALL},
      {"empty", {}, 0, false, VO_ALL},
  };
  for (const auto& c : cases) {
    Block<F> arr(Elements<T>(c.values));
    u64 index = 77;
    // index starts at 77 so an overwrite shows. It must hold the first matching position, or
    // VO_ALL when the value is absent.
    EXPECT_EQ(F::IsValuePresent(arr.n, arr.data, static_cast<T>(c.sought), &index), c.found) << c.what;
    EXPECT_EQ(index, c.index) << c.what;
    EXPECT_EQ(F::IsValuePresent(arr.n, arr.data, static_cast<T>(c.sought), nullptr), c.found) << c.what;
  }
  u64 index = 77;
  const T one = 1;
  // Null data is treated as empty even with n = 1.
  EXPECT_FALSE(F::IsValuePresent(1, nullptr, one, &index));
  EXPECT_EQ(index, VO_ALL);
}

// Positions are the same in every family as long as the values stay non-negative.
TYPED_TEST(IntArraySearch, MinMaxPositions) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    std::vector<i64> values;
    u64 min, max;
    u32 status;
  } cases[] = {
      {"ties go to the first", {3, 1, 4, 1, 5}, 1, 4, 0},
      {"one element", {8}, 0, 0, 0},
      {"all equal", {2, 2, 2}, 0, 0, 0},
      {"falling", {9, 7, 5}, 2, 0, 0},
      {"largest first then smallest", {9, 3, 9, 1, 1}, 3, 0, 0},
      {"empty", {}, VO_ALL, VO_ALL, VO_ERR_MISSING_INPUT},
  };
  for (const auto& c : cases) {
    Block<F> arr(Elements<T>(c.values));
    EXPECT_EQ(F::Min(arr.n, arr.data), c.min) << c.what;
    EXPECT_EQ(F::Max(arr.n, arr.data), c.max) << c.what;
    // Both outputs are seeded with 55 so an untouched output would show. Empty or null input sets
    // both to VO_ALL and returns VO_ERR_MISSING_INPUT.
    u64 imin = 55, imax = 55;
    EXPECT_EQ(F::MinMax(arr.n, arr.data, &imin, &imax), c.status) << c.what;
    EXPECT_EQ(imin, c.min) << c.what;
    EXPECT_EQ(imax, c.max) << c.what;
  }
  u64 imin = 0, imax = 0;
  EXPECT_EQ(F::MinMax(3, nullptr, &imin, &imax), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(imin, VO_ALL);
  EXPECT_EQ(imax, VO_ALL);
  EXPECT_EQ(F::Min(3, nullptr), VO_ALL);
  EXPECT_EQ(F::Max(3, nullptr), VO_ALL);
}

// The order of each family decides where the bits of -1 lie: first in the signed families,
// last in the unsigned ones.
TYPED_TEST(IntArraySearch, OrderFollowsTheFamilySign) {
  using F = TypeParam;
  using T = typename F::T;
  // -1 converts to the largest value in an unsigned family, so it is the minimum when signed and
  // the maximum otherwise. Above 1 lies only the 2 in the signed case, but both the 2 and the
  // converted -1 in the unsigned case.
  Block<F> arr(Elements<T>({2, -1, 0}));
  const bool isSigned = std::is_signed_v<T>;
  EXPECT_EQ(F::Min(arr.n, arr.data), isSigned ? 1u : 2u);
  EXPECT_EQ(F::Max(arr.n, arr.data), isSigned ? 0u : 1u);
  EXPECT_EQ(F::AboveCount(arr.n, arr.data, T{1}), isSigned ? 1u : 2u);
  EXPECT_EQ(F::BelowCount(arr.n, arr.data, T{1}), isSigned ? 2u : 1u);
}

TYPED_TEST(IntArraySearch, AboveBelowAndBandCounts) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    std::vector<i64> values;
    i64 lo, hi;
    u64 above, below, band, bandAbove, bandBelow;
  } cases[] = {
      {"mixed", {1, 5, 3, 7, 3, 0}, 2, 5, 1, 2, 3, 1, 2},
      {"bounds are inside", {2, 5}, 2, 5, 0, 0, 2, 0, 0},
      {"all above", {9, 8}, 2, 5, 2, 0, 0, 2, 0},
      // lo > hi: every element is tested against hi first, so nothing lies inside.
      {"crossed bounds", {1, 4, 9}, 5, 2, 2, 2, 0, 2, 1},
  };
  for (const auto& c : cases) {
    Block<F> arr(Elements<T>(c.values));
    // In "mixed", only 7 is above 5 and 1 and 0 are below 2. The inclusive band [2, 5] holds 5, 3
    // and 3.
    EXPECT_EQ(F::AboveCount(arr.n, arr.data, static_cast<T>(c.hi)), c.above) << c.what;
    EXPECT_EQ(F::BelowCount(arr.n, arr.data, static_cast<T>(c.lo)), c.below) << c.what;
    u64 above = 99, below = 99;
    EXPECT_EQ(F::BandCount(arr.n, arr.data, static_cast<T>(c.lo), static_cast<T>(c.hi), &above, &below), c.band)
        << c.what;
    EXPECT_EQ(above, c.bandAbove) << c.what;
    EXPECT_EQ(below, c.bandBelow) << c.what;
  }
}

TYPED_TEST(IntArraySearch, EmptyCountsAreNoneButEmptyBandIsZero) {
  using F = TypeParam;
  using T = typename F::T;
  const T x[1] = {1};
  // The single counts report VO_ALL for no input, but BandCount returns 0 and zeroes both outputs.
  EXPECT_EQ(F::AboveCount(0, x, T{0}), VO_ALL);
  EXPECT_EQ(F::BelowCount(0, x, T{0}), VO_ALL);
  EXPECT_EQ(F::AboveCount(1, nullptr, T{0}), VO_ALL);
  EXPECT_EQ(F::BelowCount(1, nullptr, T{0}), VO_ALL);
  u64 above = 9, below = 9;
  EXPECT_EQ(F::BandCount(0, x, T{0}, T{2}, &above, &below), 0u);
  EXPECT_EQ(above, 0u);
  EXPECT_EQ(below, 0u);
  above = below = 9;
  EXPECT_EQ(F::BandCount(1, nullptr, T{0}, T{2}, &above, &below), 0u);
  EXPECT_EQ(above + below, 0u);
}

TYPED_TEST(IntArraySearch, LongestBlock) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    std::vector<i64> values;
    i64 value;
    u64 start, length;
  } cases[] = {
      {"run of two", {5, 7, 7, 5, 7}, 7, 1, 2},
      {"last element", {1, 2, 3}, 3, 2, 1},
      {"one element", {4}, 4, 0, 1},
      {"ties keep the first run", {-1, -1, 0, -1, -1}, -1, 0, 2},
      {"longer run later", {2, 0, 2, 2, 2}, 2, 2, 3},
      {"whole array", {6, 6, 6}, 6, 0, 3},
      {"absent", {1, 2}, 3, VO_ALL, 0},
      {"empty", {}, 3, VO_ALL, 0},
  };
  for (const auto& c : cases) {
    Block<F> arr(Elements<T>(c.values));
    u64 length = 42;
    // The return is the start of the longest run of the value, and length receives its size. With
    // no run the start is VO_ALL and the length 0.
    EXPECT_EQ(F::LongestBlock(arr.n, arr.data, static_cast<T>(c.value), &length), c.start) << c.what;
    EXPECT_EQ(length, c.length) << c.what;
  }
  u64 length = 42;
  EXPECT_EQ(F::LongestBlock(3, nullptr, T{0}, &length), VO_ALL);
  EXPECT_EQ(length, 0u);
}

TEST(IntArraySearchSign, UnsignedAndSignedReadTheSameBitsDifferently) {
  const u32 u[2] = {0x80000000u, 1};
  const i32 s[2] = {INT32_MIN, 1};
  // 0x80000000 is above 0x7FFFFFFF as unsigned, while the same bits read as INT32_MIN fall below
  // 0.
  EXPECT_EQ(UArrAboveCount(2, u, 0x7FFFFFFFu), 1u);
  EXPECT_EQ(IArrAboveCount(2, s, 0), 1u);  // only the 1: INT32_MIN is below 0
  EXPECT_EQ(IArrBelowCount(2, s, 0), 1u);
}

template <typename F>
class SignedIntArraySearch : public ::testing::Test {};
using SignedFamilies = ::testing::Types<IArrFamily, IQArrFamily>;
TYPED_TEST_SUITE(SignedIntArraySearch, SignedFamilies, IntFamilyNames);

template <typename T>
u64 SignInversions(u64 n, const T* arr, T threshold, u64* down, u64* up) {
  // if constexpr discards the branch for the other size, so each family only instantiates the
  // routine that takes its element type.
  if constexpr (sizeof(T) == 4)
    return IArrSignInversionsCount(n, arr, threshold, down, up);
  else
    return IQArrSignInversionsCount(n, arr, threshold, down, up);
}

TYPED_TEST(SignedIntArraySearch, SignInversionsCount) {
  using T = typename TypeParam::T;
  struct Case {
    const char* what;
    std::vector<i64> values;
    i64 threshold;
    u64 total, down, up;
  } cases[] = {
      {"alternating", {-1, 2, -3, 4}, 0, 3, 1, 2},
      {"touching the threshold counts as reaching it", {-1, 0, -1}, 0, 2, 1, 1},
      {"staying above", {0, 3, 1}, 0, 0, 0, 0},
      {"shifted threshold", {1, 5, 2, 6}, 4, 3, 1, 2},
      {"one element", {-5}, 0, 0, 0, 0},
      {"empty", {}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Block<TypeParam> arr(Elements<T>(c.values));
    u64 down = 9, up = 9;
    // In "alternating", -1 to 2 and -3 to 4 cross upward and 2 to -3 crosses downward. That gives
    // 3 in total, 1 down and 2 up.
    EXPECT_EQ(SignInversions<T>(arr.n, arr.data, static_cast<T>(c.threshold), &down, &up), c.total) << c.what;
    EXPECT_EQ(down, c.down) << c.what;
    EXPECT_EQ(up, c.up) << c.what;
    // The total is the same when neither direction is asked for.
    EXPECT_EQ(SignInversions<T>(arr.n, arr.data, static_cast<T>(c.threshold), nullptr, nullptr), c.total)
        << c.what;
  }
  u64 down = 9, up = 9;
  // Null data counts as no crossings and still zeroes both outputs.
  EXPECT_EQ(SignInversions<T>(4, nullptr, T{0}, &down, &up), 0u);
  EXPECT_EQ(down + up, 0u);
}

}  // namespace
