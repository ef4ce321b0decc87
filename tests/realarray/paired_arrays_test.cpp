// Paired arrays and range lists.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "realarray/paired_arrays.h"
#include "runtime/memory.h"

namespace {

using Vec = std::vector<f64>;

Vec Pairs(const RArrPaired* p, bool keys) {
  const f64* a = keys ? p->keys : p->values;
  return Vec(a, a + p->count);
}

TEST(RArrPaired, MergesWithinTheToleranceAndGrows) {
  RArrPaired* h = nullptr;
  ASSERT_EQ(NewRArrPairedArrays(&h, 0.5, 0), 0u);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->capacity, 10u);
  ASSERT_EQ(RArrPairedAddPair(1.0, 2.0, &h), 0u);
  ASSERT_EQ(RArrPairedAddPair(2.0, 2.25, &h), 0u);  // within 0.5 of key 2.0
  EXPECT_EQ(Pairs(h, false), (Vec{3.0}));
  EXPECT_EQ(Pairs(h, true), (Vec{2.0}));
  ASSERT_EQ(RArrPairedAddPair(1.0, 2.5, &h), 0u);  // |2.5 - 2.0| is not below 0.5
  EXPECT_EQ(Pairs(h, true), (Vec{2.0, 2.5}));
  // Ten pairs fill a record of ten at the tenth append and grow it to twenty.
  RArrPairedDelete(&h);
  EXPECT_EQ(h, nullptr);
  ASSERT_EQ(NewRArrPairedArrays(&h, 0.0, 0), 0u);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(RArrPairedAddPair(i, 7.0, &h), 0u);  // equal keys: tolerance 0
  EXPECT_EQ(h->capacity, 20u);
  u64 count = 0;
  f64* values = nullptr;
  f64* keys = nullptr;
  ASSERT_EQ(RArrPairedGetPointers(&count, &values, &keys, &h), 0u);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(Vec(values, values + 10), (Vec{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(keys[9], 7.0);
  ASSERT_EQ(RArrPairedReset(&h), 0u);
  ASSERT_EQ(RArrPairedAddPair(5.0, 1.0, &h), 0u);
  EXPECT_EQ(Pairs(h, false), (Vec{5.0}));
  RArrPairedDelete(&h);
  RArrPairedDelete(&h);  // already null: nothing happens
}

TEST(RArrPaired, StatusesWithoutARecord) {
  RArrPaired* h = nullptr;
  u64 count = 7;
  f64* values = reinterpret_cast<f64*>(&count);
  f64* keys = values;
  EXPECT_EQ(RArrPairedAddPair(1, 1, &h), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrPairedReset(&h), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrPairedGetPointers(&count, &values, &keys, &h), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(keys, nullptr);
  EXPECT_EQ(count, 7u);
  // A capacity no memory can hold fails cleanly with the handle null.
  EXPECT_EQ(NewRArrPairedArrays(&h, 0.0, u64{1} << 62), VO_ERR_ALLOC);
  EXPECT_EQ(h, nullptr);
}

TEST(RArrRanges, AddingMergesOverlappingAndTouchingRanges) {
  u32 status = 7;
  f64* r = NewRArrRanges(&status);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RArrRangesCount(r), 0);
  struct Step {
    f64 lo, hi;
    Vec want;  // the list after the step, end pair included
  };
  const Step steps[] = {
      {1, 2, {1, 2, 0, 0}},
      {3, 4, {1, 2, 3, 4, 0, 0}},
      {2, 3, {1, 4, 0, 0}},                      // touching ends merge
      {-3, -1, {-3, -1, 1, 4, 0, 0}},            // before every range
      {6, 7, {-3, -1, 1, 4, 6, 7, 0, 0}},        // after every range
      {-2, 6.5, {-3, 7, 0, 0}},                  // spans all
      {5, 5, {-3, 7, 0, 0}},                     // empty ranges change nothing
      {9, 8, {-3, 7, 0, 0}},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(RArrRangesAddRange(&r, s.lo, s.hi), 0u) << s.lo;
    const i64 count = RArrRangesCount(r);
    EXPECT_EQ(Vec(r, r + 2 * count + 2), s.want) << s.lo;
  }
  Kill(r);
  // An empty range added to an empty list releases it.
  r = NewRArrRanges(&status);
  ASSERT_EQ(RArrRangesAddRange(&r, 5, 5), 0u);
  EXPECT_EQ(r, nullptr);
  ASSERT_EQ(RArrRangesAddRange(&r, 1, 2), 0u);  // a null list is an empty one
  EXPECT_EQ(RArrRangesCount(r), 1);
  Kill(r);
  EXPECT_EQ(RArrRangesAddRange(nullptr, 1, 2), VO_ERR_MISSING_OUTPUT);
}

TEST(RArrRanges, PointsAndNestedIntervals) {
  const Vec list = {1, 4, 6, 8, 0, 0};
  EXPECT_EQ(RArrRangesPointIsIn(2, Vec{1, 2, 0, 0}.data()), 1u);  // closed end
  EXPECT_EQ(RArrRangesPointIsIn(7, list.data()), 1u);
  EXPECT_EQ(RArrRangesPointIsIn(5, list.data()), 0u);
  EXPECT_EQ(RArrRangesPointIsIn(5, nullptr), 0u);
  u32 position = 99;
  EXPECT_EQ(RArrRangesIntervalIsNested(3, 1.5, Vec{1, 4, 0, 0}.data(), &position), 1u);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(RArrRangesIntervalIsNested(6, 8, list.data(), &position), 1u);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(RArrRangesIntervalIsNested(3, 7, list.data(), nullptr), 0u);
  EXPECT_EQ(RArrRangesIntervalIsNested(3, 3.5, nullptr, &position), 0u);
  const Vec nanEnd = {1, 2, std::numeric_limits<f64>::quiet_NaN(), 5};
  EXPECT_EQ(RArrRangesCount(nanEnd.data()), 1);
}

}  // namespace
