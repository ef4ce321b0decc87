/*
 * Tests the heap sort and the order checks of every integer family through one typed suite, then
 * the real-number order checks, then where tied keys end up under two heap sorts. Each typed case
 * converts signed 64-bit literals to the family's element type with Elements, wraps them in a
 * Block, runs the call on the block's data and compares the block's values with the expected list.
 * HeapSort sorts in place and returns its array, or null when there is nothing to sort.
 * IsIncreasing, IsDecreasing and IsMonotonous report through an optional out word where the order
 * first breaks.
 */
#include "tests/integer/int_families.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

// The fixture holds no state; it only gives TYPED_TEST a type parameter to range over.
template <typename F>
class IntArraySort : public ::testing::Test {};
// Each TYPED_TEST below runs once for every family in IntFamilies, and IntFamilyNames labels each
// run in the output.
TYPED_TEST_SUITE(IntArraySort, IntFamilies, IntFamilyNames);

TYPED_TEST(IntArraySort, HeapSortSmallTable) {
  using F = TypeParam;
  using T = typename F::T;
  // Values are written as i64 and converted per family, so the same small literals serve signed
  // and unsigned element types.
  struct Case {
    const char* what;
    std::vector<i64> values;
    // By the cases, only the sign counts: negative sorts descending, zero or positive sorts
    // ascending, and even the i32 minimum means descending.
    i32 direction;
    std::vector<i64> expected;
  } cases[] = {
      {"descending", {2, 1, 3}, -1, {3, 2, 1}},
      {"ascending", {2, 1, 3}, 1, {1, 2, 3}},
      {"direction 0 is ascending", {5, 4, 4, 1}, 0, {1, 4, 4, 5}},
      {"large negative direction", {1, 3, 2}, std::numeric_limits<i32>::min(), {3, 2, 1}},
      {"two", {9, 0}, 1, {0, 9}},
      {"one", {7}, -1, {7}},
      {"already sorted", {1, 2, 3, 4, 5}, 1, {1, 2, 3, 4, 5}},
      {"all equal", {6, 6, 6, 6}, -1, {6, 6, 6, 6}},
  };
  // Each case gets a fresh Block, so no case sorts an array that an earlier case left behind.
  for (const auto& c : cases) {
    Block<F> arr(Elements<T>(c.values));
    EXPECT_EQ(F::HeapSort(arr.n, arr.data, c.direction), arr.data) << c.what;
    EXPECT_EQ(arr.Values(), Elements<T>(c.expected)) << c.what;
  }
  // A zero count, a null array or both give null. The last call shows that a valid one-element
  // array with count 0 still gives null.
  EXPECT_EQ(F::HeapSort(0, nullptr, 1), nullptr);
  EXPECT_EQ(F::HeapSort(3, nullptr, 1), nullptr);
  T one[1] = {1};
  EXPECT_EQ(F::HeapSort(0, one, 1), nullptr);
}

// Random data with many repeated keys, over sizes that fill the heap's levels differently, in
// both directions, against the standard library's sort.
TYPED_TEST(IntArraySort, HeapSortAgreesWithStdSort) {
  using F = TypeParam;
  using T = typename F::T;
  // A fixed seed makes any failure repeat with the same values.
  std::mt19937_64 rng(20261212);
  // The sizes sit below, at and above powers of two (7, 8, 9; 31, 64; 257), so the heap's last
  // level is nearly full, full or barely started.
  for (u64 n : {2u, 3u, 7u, 8u, 9u, 31u, 64u, 100u, 257u, 1000u}) {
    for (i64 spread : {i64{3}, i64{1000}, i64{0}}) {  // 0: the family's whole range
      std::vector<T> values(n);
      for (auto& v : values) {
        const u64 r = rng();
        // With spread 3, r % 7 lies in 0..6, and subtracting 3 gives keys -3..3, so ties are
        // dense. With spread 0, the raw 64-bit value is cast and keeps only the family's low bits.
        v = spread ? static_cast<T>(static_cast<i64>(r % (2 * spread + 1)) - spread) : static_cast<T>(r);
      }
      for (i32 direction : {1, -1}) {
        // Each direction starts again from the unsorted values, because HeapSort overwrites its
        // input.
        Block<F> arr(values);
        F::HeapSort(arr.n, arr.data, direction);
        std::vector<T> expected = values;
        // The reference order uses the same sign rule: greater for a negative direction.
        if (direction < 0)
          std::sort(expected.begin(), expected.end(), std::greater<T>());
        else
          std::sort(expected.begin(), expected.end());
        EXPECT_EQ(arr.Values(), expected) << "n " << n << " spread " << spread << " direction " << direction;
      }
    }
  }
}

// Each named entry point is called directly to show that it compares in its own type. 0xFFFFFFFF
// is the largest unsigned 32-bit value, but -1 is the smallest signed one.
TEST(IntArraySortFamilies, EachFamilySortsInItsOwnOrder) {
  u32 u[3] = {0xFFFFFFFFu, 3, 0};
  UArrHeapSort(3, u, 1);
  EXPECT_EQ(std::vector<u32>(u, u + 3), (std::vector<u32>{0, 3, 0xFFFFFFFFu}));
  i32 s[3] = {-1, 3, 0};
  IArrHeapSort(3, s, 1);
  EXPECT_EQ(std::vector<i32>(s, s + 3), (std::vector<i32>{-1, 0, 3}));
  i64 q[2] = {2, -5};
  IQArrHeapSort(2, q, 1);
  EXPECT_EQ(q[0], -5);
  u64 uq[2] = {~u64{0}, 1};
  UQArrHeapSort(2, uq, 1);
  EXPECT_EQ(uq[1], ~u64{0});
}

TYPED_TEST(IntArraySort, IncreasingAndDecreasing) {
  using F = TypeParam;
  using T = typename F::T;
  // incWhere and decWhere hold VO_ALL when the whole run is in order; otherwise they hold the
  // index of the left element of the first failing pair. For example, {1,2,3,2} breaks at pair
  // 2,3, so the value is 2.
  struct Case {
    const char* what;
    std::vector<i64> values;
    bool strict;
    bool increasing;
    u64 incWhere;
    bool decreasing;
    u64 decWhere;
  } cases[] = {
      {"plateau loose", {1, 2, 2, 3}, false, true, VO_ALL, false, 0},
      {"plateau strict", {1, 2, 2, 3}, true, false, 1, false, 0},
      {"falling", {5, 3, 1}, false, false, 0, true, VO_ALL},
      {"falling with plateau strict", {5, 3, 3}, true, false, 0, false, 1},
      {"late break", {1, 2, 3, 2}, true, false, 2, false, 0},
      {"two equal loose", {4, 4}, false, true, VO_ALL, true, VO_ALL},
  };
  for (const auto& c : cases) {
    Block<F> arr(Elements<T>(c.values));
    // 99 marks an out word that was not written; every case here expects a written value.
    u64 where = 99;
    EXPECT_EQ(F::IsIncreasing(arr.n, arr.data, c.strict, &where), c.increasing) << c.what;
    EXPECT_EQ(where, c.incWhere) << c.what;
    where = 99;
    EXPECT_EQ(F::IsDecreasing(arr.n, arr.data, c.strict, &where), c.decreasing) << c.what;
    EXPECT_EQ(where, c.decWhere) << c.what;
    // A null out pointer must not change the answer.
    EXPECT_EQ(F::IsIncreasing(arr.n, arr.data, c.strict, nullptr), c.increasing) << c.what;
  }
  // Too short or missing: false, where untouched.
  const T one[1] = {1};
  // Count 1, count 0 and a null array with count 3 all count as not ordered, and the out word
  // keeps its marker.
  for (auto [n, arr] : {std::pair<u64, const T*>{1, one}, {0, one}, {3, nullptr}}) {
    u64 where = 99;
    EXPECT_FALSE(F::IsIncreasing(n, arr, false, &where));
    EXPECT_FALSE(F::IsDecreasing(n, arr, false, &where));
    EXPECT_EQ(where, 99u);
  }
}

TYPED_TEST(IntArraySort, Monotonous) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    std::vector<i64> values;
    bool strict;
    bool monotonous;
    // A monotonous run of three or more writes its last index, 2 for three elements and 3 for
    // four. A two-element run leaves the word unwritten.
    u64 where;  // 99: untouched
  } cases[] = {
      {"peak", {1, 3, 2}, false, false, 1},
      {"valley", {3, 1, 2}, false, false, 1},
      {"rising", {1, 2, 3}, false, true, 2},
      {"flat start loose", {1, 1, 2}, false, true, 2},
      {"flat start strict", {1, 1, 2}, true, false, 1},
      {"late peak", {1, 2, 3, 4, 2}, false, false, 3},
      {"falling strict", {9, 5, 2, 0}, true, true, 3},
      {"two elements", {2, 1}, true, true, 99},
  };
  for (const auto& c : cases) {
    Block<F> arr(Elements<T>(c.values));
    u64 where = 99;
    EXPECT_EQ(F::IsMonotonous(arr.n, arr.data, c.strict, &where), c.monotonous) << c.what;
    EXPECT_EQ(where, c.where) << c.what;
  }
  const T one[1] = {1};
  u64 where = 99;
  // Arrays that are too short or missing give false and leave where at 99.
  EXPECT_FALSE(F::IsMonotonous(1, one, false, &where));
  EXPECT_FALSE(F::IsMonotonous(3, nullptr, false, &where));
  EXPECT_EQ(where, 99u);
}

// The f64 family uses the same out-word rule. Here -2 < -1 already breaks descending at pair 0.
TEST(RealArrayOrder, IncreasingAndDecreasingOnDoubles) {
  const f64 rising[3] = {-2.0, -1.0, 0.5};
  u64 where = 7;
  EXPECT_TRUE(RArrIsIncreasing(3, rising, true, &where));
  EXPECT_EQ(where, VO_ALL);
  EXPECT_FALSE(RArrIsDecreasing(3, rising, false, &where));
  EXPECT_EQ(where, 0u);
  const f64 falling[3] = {0.5, 0.5, -1.0};
  EXPECT_TRUE(RArrIsDecreasing(3, falling, false, &where));
  // {0.5, 0.5, -1.0} decreases loosely but not strictly; the equal pair at index 0 breaks the
  // strict test.
  EXPECT_FALSE(RArrIsDecreasing(3, falling, true, &where));
  EXPECT_EQ(where, 0u);
}

// A NaN has no place in an order: the pair that holds it fails both tests.
TEST(RealArrayOrder, PairWithNaNIsOutOfOrder) {
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  const f64 withNaN[4] = {1.0, 2.0, nan, 3.0};
  u64 where = 7;
  EXPECT_FALSE(RArrIsIncreasing(4, withNaN, false, &where));
  // Any comparison with NaN is false, so pair 1,2 (2.0, NaN) is the first to fail, and where is 1.
  EXPECT_EQ(where, 1u);
  const f64 down[3] = {3.0, nan, 1.0};
  EXPECT_FALSE(RArrIsDecreasing(3, down, false, &where));
  // Here the first pair, (3.0, NaN), already fails, so where is 0.
  EXPECT_EQ(where, 0u);
}

}  // namespace

namespace {

// Equal keys carry a tag so that their final places can be seen. The runtime's slot sort
// follows the same steps (held value sifted down, the left child kept on a tie), so both must
// leave every tagged element in the same place, in both directions.
struct Tagged {
  u32 key;
  u32 tag;
  // The comparison looks at key only, so the tag rides along and shows where equal keys were
  // moved.
  bool operator<(const Tagged& other) const { return key < other.key; }
};

// The key goes in the high 32 bits and the tag in the low 32, so one u64 slot carries both.
u64 Pack(const Tagged& t) { return (u64{t.key} << 32) | t.tag; }
// These comparators compare only the high halves, so tags never break ties; this matches Tagged's
// operator<.
i32 KeyAscending(u64 a, u64 b) { return (a >> 32) < (b >> 32) ? -1 : (a >> 32) > (b >> 32) ? 1 : 0; }
i32 KeyDescending(u64 a, u64 b) { return KeyAscending(b, a); }

TEST(IntArraySortTies, EqualKeysEndWhereTheSiftPutsThem) {
  std::mt19937_64 rng(7);
  for (u64 n : {5u, 16u, 33u, 200u}) {
    for (i32 direction : {1, -1}) {
      std::vector<Tagged> items(n);
      std::vector<u64> slots(n);
      for (u64 i = 0; i < n; ++i) {
        // Keys lie in 0..3, so ties are frequent. The tag is the original index, so it is unique.
        items[i] = {static_cast<u32>(rng() % 4), static_cast<u32>(i)};
        slots[i] = Pack(items[i]);
      }
      vo::intarr::HeapSort<Tagged>(n, items.data(), direction);
      // The sign of direction selects a comparator here instead of being passed in.
      HeapSortByPointers(n, slots.data(), direction < 0 ? KeyDescending : KeyAscending, 1);
      std::vector<u64> sorted(n);
      for (u64 i = 0; i < n; ++i) sorted[i] = Pack(items[i]);
      // Equal packed values mean that every place holds the same key and the same tag under both
      // sorts.
      EXPECT_EQ(sorted, slots) << "n " << n << " direction " << direction;
    }
  }
}

}  // namespace
