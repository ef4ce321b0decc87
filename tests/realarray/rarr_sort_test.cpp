/*
 * Checks the heap sorts over reals: the in-place and copying forms, sorting with a comparison
 * routine, index sorts that leave the values where they are, keyed sorts that carry up to six
 * companion arrays, a two-key sort and a histogram with bins around zero. The sorted order is
 * compared with std::sort. Where equal keys end up is compared with ReferenceHeapSort, which runs
 * the heap-sort steps over records tagged with their starting index. Random keys are multiples of
 * 0.25 from a small range, so ties are frequent, and a permutation that differs only among equal
 * keys shows in the tags.
 */
#include "realarray/rarr_sort.h"

#include "runtime/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

using namespace vo;

namespace {

// A direct transcription of the heap-sort steps over records {key, tag}, used to pin down
// where equal keys must end up. `before` is the directed test (already negated for the
// descending order).
template <typename R>
void ReferenceHeapSort(std::vector<R>& a, const std::function<bool(const R&, const R&)>& before) {
  const size_t n = a.size();
  if (n < 2) return;
  // l counts down through the parents while the heap is built (the pre-decrement makes the first
  // sift start at n/2 - 1); r is the last index still inside the heap.
  size_t l = n / 2, r = n - 1;
  R t;
  while (true) {
    // Build phase: take the next parent out into t and sift it down.
    if (l > 0) {
      t = a[--l];
    } else {
      // Extract phase: the root, which is greatest under before, moves to a[r], and the old a[r]
      // is sifted down from the root. When r reaches 0 the loop ends with t still unstored, and
      // the store after the loop puts it in a[0].
      t = a[r];
      a[r] = a[0];
      if (--r == 0) break;
    }
    size_t i = l, j = 2 * l + 1;
    while (j <= r) {
      // Move to the right child only when the left one is before it, so with a strict test equal
      // children keep the left one.
      if (j < r && before(a[j], a[j + 1])) j++;
      // Stop when t is not before the chosen child. With a strict test an equal child stays below
      // t; with the negated test used for descending order it moves up. This is why the two orders
      // place ties differently.
      if (!before(t, a[j])) break;
      a[i] = a[j];
      i = j;
      j = 2 * j + 1;
    }
    a[i] = t;
  }
  a[0] = t;
}

// tag holds the element's starting index, so the reference order of the tags is the permutation
// the library must reproduce.
struct Rec {
  f64 key;
  u64 tag;
};

// Random keys with many repeats, so ties are common.
std::vector<f64> RandomKeys(size_t n, unsigned seed, int distinct) {
  std::mt19937_64 gen(seed);
  // pick returns integers in [-distinct, distinct], so there are at most 2*distinct + 1 different
  // keys (81 for distinct = 40), each exact in f64 once scaled by 0.25.
  std::uniform_int_distribution<int> pick(-distinct, distinct);
  std::vector<f64> v(n);
  for (auto& x : v) x = pick(gen) * 0.25;
  return v;
}

TEST(HeapSort, InPlaceMatchesStdSort) {
  // The sizes cover an empty array, one element, the first few heap shapes, and sizes at and just
  // past a power of two.
  for (size_t n : {0u, 1u, 2u, 3u, 7u, 64u, 1000u, 4097u}) {
    for (i32 order : {1, 0, -1}) {
      std::vector<f64> v = RandomKeys(n, 17 + n, 40);
      std::vector<f64> expect = v;
      // Only a negative order sorts descending; order 0 is expected to sort ascending, like 1.
      if (order < 0)
        std::sort(expect.begin(), expect.end(), std::greater<f64>());
      else
        std::sort(expect.begin(), expect.end());
      f64* back = RArrIpHeapSort(n, v.data(), order);
      // The sort returns the array pointer, or nullptr when n is 0.
      EXPECT_EQ(back, n ? v.data() : nullptr) << n;
      EXPECT_EQ(v, expect) << "n " << n << " order " << order;
    }
  }
}

TEST(HeapSort, InPlaceSmallCasesAndNull) {
  std::vector<f64> a{3, 1, 2};
  RArrIpHeapSort(3, a.data(), 1);
  EXPECT_EQ(a, (std::vector<f64>{1, 2, 3}));
  RArrIpHeapSort(3, a.data(), -1);
  EXPECT_EQ(a, (std::vector<f64>{3, 2, 1}));
  // A null array returns nullptr, and a single element comes back unchanged at the same address.
  EXPECT_EQ(RArrIpHeapSort(3, nullptr, 1), nullptr);
  f64 one = 5;
  EXPECT_EQ(RArrIpHeapSort(1, &one, 1), &one);
  EXPECT_EQ(one, 5);
}

TEST(HeapSort, NaNKeysEndTheSortWithEveryValueKept) {
  std::vector<f64> v = RandomKeys(300, 8, 50);
  for (size_t i = 0; i < v.size(); i += 7) v[i] = std::nan("");
  std::vector<f64> numbers;
  for (f64 x : v)
    if (!std::isnan(x)) numbers.push_back(x);
  // Every seventh value is NaN, and NaN compares false with everything. So this checks only that
  // the non-NaN values survive as the same multiset, sorted on both sides, and not where they end
  // up.
  RArrIpHeapSort(v.size(), v.data(), 1);
  std::vector<f64> after;
  for (f64 x : v)
    if (!std::isnan(x)) after.push_back(x);
  std::sort(numbers.begin(), numbers.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, numbers);
}

TEST(HeapSort, CopyStatusesAndResult) {
  const f64 in[4] = {4, -1, 3, 0};
  f64 out[4] = {9, 9, 9, 9};
  struct Case {
    u64 n;
    const f64* in;
    f64* out;
    ErrorCode status;
  } cases[] = {
      {0, in, nullptr, VO_ERR_MISSING_OUTPUT},  // the output is checked first, even for n = 0
      {4, nullptr, nullptr, VO_ERR_MISSING_OUTPUT},
      {0, in, out, VO_ERR_MISSING_INPUT},
      {4, nullptr, out, VO_ERR_MISSING_INPUT},
      {4, in, out, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RArrHeapSortCopy(c.n, c.in, c.out, 1), c.status) << c.n;
  EXPECT_EQ(std::vector<f64>(out, out + 4), (std::vector<f64>{-1, 0, 3, 4}));
  EXPECT_EQ(std::vector<f64>(in, in + 4), (std::vector<f64>{4, -1, 3, 0}));
  // The same array as input and output is sorted where it is.
  f64 same[3] = {2, 3, 1};
  EXPECT_EQ(RArrHeapSortCopy(3, same, same, -1), 0u);
  EXPECT_EQ(std::vector<f64>(same, same + 3), (std::vector<f64>{3, 2, 1}));
}

TEST(HeapSort, ComparisonRoutineOrdersByMagnitude) {
  std::vector<f64> v{-5, 1, -2, 4, 0};
  // RArrCompareAbs orders by magnitude, so ascending gives 0, 1, -2, 4, -5 and descending gives
  // the exact reverse. No two magnitudes are equal here, so tie handling plays no part.
  RArrHeapSortWith(v.size(), v.data(), 1, RArrCompareAbs);
  EXPECT_EQ(v, (std::vector<f64>{0, 1, -2, 4, -5}));
  RArrHeapSortWith(v.size(), v.data(), -1, RArrCompareAbs);
  EXPECT_EQ(v, (std::vector<f64>{-5, 4, -2, 1, 0}));
}

// Two equal keys: ascending exchanges them, descending leaves them, as the steps dictate.
TEST(HeapSort, PlacementOfTwoEqualKeys) {
  f64 keys[2] = {1, 1};
  u64 q[2] = {10, 20};
  // Tracing the reference steps with n = 2: the strict ascending test leaves a[0] in place while
  // the heap is built, then extraction swaps a[0] and a[1], giving q = {20, 10}. With the negated
  // descending test, building swaps them and extraction swaps them back, so index keeps {0, 1}.
  RArrHeapSortR(keys, 2, nullptr, nullptr, nullptr, q, nullptr, nullptr);
  EXPECT_EQ(q[0], 20u);
  EXPECT_EQ(q[1], 10u);

  const f64 x[2] = {1, 1};
  u64 index[2];
  RArrIndexHeapSort(2, x, index, -1, nullptr);
  EXPECT_EQ(index[0], 0u);
  EXPECT_EQ(index[1], 1u);
  RArrIndexHeapSort(2, x, index, 1, nullptr);
  EXPECT_EQ(index[0], 1u);
  EXPECT_EQ(index[1], 0u);
}

TEST(IndexSort, FollowsTheStepsExactlyOnRandomData) {
  for (size_t n : {1u, 2u, 5u, 33u, 1000u}) {
    for (i32 order : {1, -1}) {
      // distinct = 6 allows at most 13 keys among up to 1000 values, so nearly every key is tied.
      const std::vector<f64> x = RandomKeys(n, 3 * n + 1, 6);
      const std::vector<f64> before = x;
      // The 777s mark slots that the sort never wrote.
      std::vector<u64> index(n, 777);
      RArrIndexHeapSort(n, x.data(), index.data(), order, nullptr);
      EXPECT_EQ(x, before) << "the values stay where they are";

      std::vector<Rec> ref(n);
      for (size_t i = 0; i < n; ++i) ref[i] = {x[i], i};
      // The reference gets the test the library is expected to use: a < b for ascending, and its
      // negation for descending, so ties are placed the same way.
      ReferenceHeapSort<Rec>(ref, [order](const Rec& a, const Rec& b) {
        return order < 0 ? !(a.key < b.key) : a.key < b.key;
      });
      std::vector<f64> sorted = x;
      if (order < 0)
        std::sort(sorted.begin(), sorted.end(), std::greater<f64>());
      else
        std::sort(sorted.begin(), sorted.end());
      // index must equal the reference tags exactly, and reading x through index must give the
      // std::sort order.
      for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(index[i], ref[i].tag) << "n " << n << " i " << i;
        EXPECT_EQ(x[index[i]], sorted[i]) << "n " << n << " i " << i;
      }
    }
  }
}

TEST(IndexSort, AbsoluteValuesAndNulls) {
  const f64 x[4] = {-3, 1, 2, -0.5};
  u64 index[4];
  // The magnitudes 3, 1, 2, 0.5 sort to indexes 3, 1, 2, 0 ascending, and to the reverse
  // descending.
  RArrAbsIndexHeapSort(4, x, index, 1);
  EXPECT_EQ(std::vector<u64>(index, index + 4), (std::vector<u64>{3, 1, 2, 0}));
  RArrAbsIndexHeapSort(4, x, index, -1);
  EXPECT_EQ(std::vector<u64>(index, index + 4), (std::vector<u64>{0, 2, 1, 3}));
  u64 single = 42;
  // For a single element, index 0 is written over the 42.
  RArrIndexHeapSort(1, x, &single, 1, nullptr);
  EXPECT_EQ(single, 0u);
  RArrIndexHeapSort(4, nullptr, index, 1, nullptr);  // no values: nothing happens
  // With no index array, only the return of the call is checked.
  RArrIndexHeapSort(4, x, nullptr, 1, nullptr);
}

TEST(IndexSort, NewIndexArrays) {
  const f64 x[5] = {2, -7, 0, 5, -1};
  // RArrNewSortIndex allocates the index array, which Kill frees. {2, -7, 0, 5, -1} in ascending
  // order is -7, -1, 0, 2, 5, at indexes 1, 4, 2, 0, 3; by descending magnitude it is 7, 5, 2, 1,
  // 0, at 1, 3, 0, 4, 2.
  u64* index = RArrNewSortIndex(5, x, 1, nullptr);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(std::vector<u64>(index, index + 5), (std::vector<u64>{1, 4, 2, 0, 3}));
  Kill(index);
  index = RArrNewAbsSortIndex(5, x, -1);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(std::vector<u64>(index, index + 5), (std::vector<u64>{1, 3, 0, 4, 2}));
  Kill(index);
  // With no elements or no values, nothing is allocated and the result is nullptr.
  EXPECT_EQ(RArrNewSortIndex(0, x, 1, nullptr), nullptr);
  EXPECT_EQ(RArrNewSortIndex(5, nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(RArrNewAbsSortIndex(5, nullptr, 1), nullptr);
}

TEST(KeyedSort, CompanionsFollowTheRealKeys) {
  f64 keys[2] = {2, 1};
  u64 q1[2] = {20, 10};
  // RArrHeapSortR returns the key array, and q1 is moved along with the keys, so 20 and 10 swap
  // places just as 2 and 1 do.
  EXPECT_EQ(RArrHeapSortR(keys, 2, nullptr, nullptr, nullptr, q1, nullptr, nullptr), keys);
  EXPECT_EQ(keys[0], 1);
  EXPECT_EQ(keys[1], 2);
  EXPECT_EQ(q1[0], 10u);
  EXPECT_EQ(q1[1], 20u);
}

// Every companion slot of every keyed form follows the same permutation as the reference
// steps, ties included.
TEST(KeyedSort, AllSixCompanionsOnRandomData) {
  const size_t n = 777;
  // distinct = 20 gives keys from -5 to 5 in steps of 0.25. Multiplied by 4 they become the
  // integers -20..20, exact as both f64 and i64, so the real and signed key types sort in the same
  // order.
  const std::vector<f64> base = RandomKeys(n, 99, 20);
  std::vector<Rec> ref(n);
  for (size_t i = 0; i < n; ++i) ref[i] = {base[i], i};
  ReferenceHeapSort<Rec>(ref, [](const Rec& a, const Rec& b) { return a.key < b.key; });

  // keys is taken by value, so each call sorts its own copy. Every companion is filled from the
  // element's starting index; the permutation is read from q1, and the keys and all five other
  // arrays must have moved with it.
  auto check = [&](auto keys, auto sort, const char* what) {
    std::vector<f64> r1(n), r2(n), r3(n);
    std::vector<u64> q1(n), q2(n), q3(n);
    for (size_t i = 0; i < n; ++i) {
      r1[i] = i + 0.5, r2[i] = -f64(i), r3[i] = 2.0 * i;
      q1[i] = i, q2[i] = 1000 + i, q3[i] = 5000 + i;
    }
    sort(keys.data(), n, r1.data(), r2.data(), r3.data(), q1.data(), q2.data(), q3.data());
    for (size_t i = 0; i < n; ++i) {
      const u64 src = ref[i].tag;
      // ASSERT leaves only this call of check at the first wrong position, so one bad permutation
      // does not flood the log.
      ASSERT_EQ(q1[i], src) << what << " at " << i;
      EXPECT_EQ(f64(keys[i]), f64(base[src] * 4)) << what;
      EXPECT_EQ(r1[i], src + 0.5);
      EXPECT_EQ(r2[i], -f64(src));
      EXPECT_EQ(r3[i], 2.0 * src);
      EXPECT_EQ(q2[i], 1000 + src);
      EXPECT_EQ(q3[i], 5000 + src);
    }
  };
  // The same order of keys in three types: reals, signed and (shifted) unsigned integers.
  std::vector<f64> kr(n);
  std::vector<i64> kl(n);
  for (size_t i = 0; i < n; ++i) kr[i] = base[i] * 4, kl[i] = i64(base[i] * 4);
  check(kr, RArrHeapSortR, "real keys");
  check(kl, RArrHeapSortL, "signed keys");
  // Unsigned keys keep the order of the signed ones when offset by a constant; compare after
  // taking the offset back off.
  std::vector<u64> kd(n);
  // Adding 1000 makes every key at least 980, so the u64 keys sort like the i64 ones. This call
  // has no companions, so only the sorted values are compared, not which equal key went where.
  for (size_t i = 0; i < n; ++i) kd[i] = u64(kl[i] + 1000);
  RArrHeapSortD(kd.data(), n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(i64(kd[i]) - 1000, i64(base[ref[i].tag] * 4));
}

TEST(KeyedSort, NullKeysAndShortArraysAreLeftAlone) {
  u64 q[1] = {5};
  // Null keys return nullptr; one element returns the keys with the companion left as it was.
  EXPECT_EQ(RArrHeapSortR(nullptr, 3, nullptr, nullptr, nullptr, q, nullptr, nullptr), nullptr);
  f64 one[1] = {3};
  EXPECT_EQ(RArrHeapSortR(one, 1, nullptr, nullptr, nullptr, q, nullptr, nullptr), one);
  EXPECT_EQ(q[0], 5u);
  EXPECT_EQ(RArrHeapSortD(nullptr, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(RArrHeapSortL(nullptr, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(PairKeySort, SecondKeyBreaksTies) {
  u64 k1[3] = {1, 1, 0};
  f64 k2[3] = {5, 3, 9};
  // k1 is the first key and k2 breaks ties: (1,5), (1,3), (0,9) sorts to (0,9), (1,3), (1,5). The
  // sort returns the k2 pointer.
  EXPECT_EQ(RArrHeapSortDR(k1, k2, 3, nullptr, nullptr, nullptr), k2);
  EXPECT_EQ(std::vector<u64>(k1, k1 + 3), (std::vector<u64>{0, 1, 1}));
  EXPECT_EQ(std::vector<f64>(k2, k2 + 3), (std::vector<f64>{9, 3, 5}));
  EXPECT_EQ(RArrHeapSortDR(nullptr, k2, 3, nullptr, nullptr, nullptr), k2);
  EXPECT_EQ(RArrHeapSortDR(k1, nullptr, 3, nullptr, nullptr, nullptr), nullptr);
}

TEST(PairKeySort, MatchesLexicographicOrderWithCompanions) {
  const size_t n = 500;
  std::mt19937_64 gen(5);
  std::vector<u64> k1(n), q1(n), q2(n);
  std::vector<f64> k2(n), r1(n);
  for (size_t i = 0; i < n; ++i) {
    // k1 takes 7 values and k2 takes 5, so many pairs repeat, and the tags decide which of two
    // equal pairs goes first.
    k1[i] = gen() % 7;
    k2[i] = f64(gen() % 5);
    r1[i] = f64(i);
    q1[i] = i;
    q2[i] = 2 * i;
  }
  struct P {
    u64 a;
    f64 b;
    u64 tag;
  };
  std::vector<P> ref(n);
  for (size_t i = 0; i < n; ++i) ref[i] = {k1[i], k2[i], i};
  // The reference compares pairs lexicographically and strictly; the two-key sort must place ties
  // the same way.
  ReferenceHeapSort<P>(ref, [](const P& x, const P& y) { return x.a < y.a || (x.a == y.a && x.b < y.b); });
  const std::vector<u64> k1in = k1;
  const std::vector<f64> k2in = k2;
  RArrHeapSortDR(k1.data(), k2.data(), n, r1.data(), q1.data(), q2.data());
  for (size_t i = 0; i < n; ++i) {
    const u64 src = ref[i].tag;
    ASSERT_EQ(q1[i], src) << i;
    EXPECT_EQ(q2[i], 2 * src);
    EXPECT_EQ(r1[i], f64(src));
    EXPECT_EQ(k1[i], k1in[src]);
    EXPECT_EQ(k2[i], k2in[src]);
    if (i) {
      // Besides matching the reference, each pair must be no smaller than the one before it.
      EXPECT_TRUE(k1[i - 1] < k1[i] || (k1[i - 1] == k1[i] && k2[i - 1] <= k2[i]));
    }
  }
}

// The expected counts fit bin floor(x / width) + nbins / 2, clamped to the first and last bins.
// With width 2 and five bins, -2.0 and -0.1 fall in bin 1, 0 and 1.9 in bin 2, 2.0 in bin 3 and
// 4.5 in bin 4. Infinities land in the end bins and NaN is not counted. With skip s, s values are
// left out at each end: ten ones with s = 5 leave nothing to count.
TEST(Histogram, BinsCentredOnZero) {
  const f64 nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<f64> x;
    u64 nbins;
    f64 width;
    u64 skip;
    ErrorCode status;
    std::vector<f64> hist;
  } cases[] = {
      {"four bins", {0.5, -0.5, 7, -7, 1.0, -1e300}, 4, 1, 0, 0, {2, 1, 1, 2}},
      {"five bins", {0.5}, 5, 1, 0, 0, {0, 0, 1, 0, 0}},
      {"width 2", {-2.0, -0.1, 0, 1.9, 2.0, 4.5}, 5, 2, 0, 0, {0, 2, 2, 1, 1}},
      {"one bin", {-3, 0, 3}, 1, 1, 0, 0, {3}},
      {"infinities at the ends", {HUGE_VAL, -HUGE_VAL}, 3, 1, 0, 0, {1, 0, 1}},
      {"NaN not counted", {nan, 0.5}, 2, 1, 0, 0, {0, 1}},
      {"skip ends", {-7, 0.5, 0.5, 7}, 4, 1, 1, 0, {0, 0, 2, 0}},
      {"skip half of all", std::vector<f64>(10, 1.0), 4, 1, 5, 0, {0, 0, 0, 0}},
      {"skip beyond n", {1, 2}, 2, 1, 9, 0, {0, 0}},
      {"width 0", {1}, 2, 0, 0, VO_ERR_ILLEGAL_ARGUMENT, {-1, -1}},
      {"negative width", {1}, 2, -1, 0, VO_ERR_ILLEGAL_ARGUMENT, {-1, -1}},
      {"NaN width", {1}, 2, nan, 0, VO_ERR_ILLEGAL_ARGUMENT, {-1, -1}},
      {"no bins", {1}, 0, 1, 0, VO_ERR_ILLEGAL_ARGUMENT, {-1, -1}},
  };
  for (const auto& c : cases) {
    // hist starts at -1 and has room for at least two bins, so a refused call, which must write
    // nothing, still leaves two entries to check even when nbins is 0.
    std::vector<f64> hist(std::max<u64>(c.nbins, 2), -1);
    EXPECT_EQ(RArrHistogram(c.x.size(), c.x.data(), hist.data(), c.nbins, c.width, c.skip), c.status) << c.what;
    hist.resize(c.hist.size());
    EXPECT_EQ(hist, c.hist) << c.what;
  }
}

TEST(Histogram, MissingArrays) {
  const f64 x[1] = {1};
  f64 hist[2];
  // n = 0 is reported as missing input, not as an empty histogram.
  EXPECT_EQ(RArrHistogram(0, x, hist, 2, 1, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrHistogram(1, nullptr, hist, 2, 1, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrHistogram(1, x, nullptr, 2, 1, 0), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
