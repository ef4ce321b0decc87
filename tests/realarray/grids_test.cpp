// Interval grids: point values, fills, nearest indexes, type names and grid recognition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "realarray/grids.h"
#include "runtime/memory.h"

namespace {

const f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
const f64 kInf = std::numeric_limits<f64>::infinity();
constexpr u64 kNone = ~u64{0};

bool SameOrBothNaN(f64 a, f64 b, f64 tol) { return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= tol; }

struct ValueCase {
  u64 i, type, n;
  f64 lo, hi, expected, tol;
};

TEST(GridValue, PointsOfEveryType) {
  const ValueCase cases[] = {
      // linear, rising and falling, and the type numbers that behave as linear
      {0, 1, 11, 0.0, 1.0, 0.0, 0},
      {10, 1, 11, 0.0, 1.0, 1.0, 1e-15},
      {3, 1, 5, 10.0, 2.0, 4.0, 0},
      {2, 0, 5, 0.0, 8.0, 4.0, 0},
      {2, 5, 5, 0.0, 8.0, 4.0, 0},
      {2, 99, 5, 0.0, 8.0, 4.0, 0},
      // logarithmic: decades
      {2, 2, 5, 1.0, 1e4, 100.0, 1e-12},
      {4, 2, 5, 1.0, 1e4, 1e4, 1e-10},
      {1, 2, 3, 1e-3, 1e-9, 1e-6, 1e-20},
      {1, 2, 3, -1.0, 4.0, kNaN, 0},
      // inverse: 1/x evenly spaced between 1/1 and 1/0.25 = 1, 2, 3, 4
      {1, 3, 4, 1.0, 0.25, 0.5, 1e-15},
      {2, 3, 4, 1.0, 0.25, 1.0 / 3.0, 1e-15},
      {1, 3, 3, 0.25, 1.0, 0.4, 1e-15},
      {0, 3, 3, 0.0, 1.0, kNaN, 0},  // 1/0 and an infinite step give no points
      {2, 3, 3, 1.0, 0.0, 0.0, 0},
      // square: x^2 evenly spaced between 1 and 25
      {1, 4, 4, 1.0, 5.0, 3.0, 1e-15},
      {2, 4, 4, 1.0, 5.0, std::sqrt(17.0), 1e-15},
      {2, 4, 3, 5.0, 1.0, 1.0, 1e-15},
      // beyond the last point, and one-point grids
      {5, 2, 5, 1.0, 1e4, kNaN, 0},
      {11, 1, 11, 0.0, 1.0, kNaN, 0},
      {0, 1, 1, 3.0, 7.0, kNaN, 0},
      {0, 2, 1, 3.0, 7.0, kNaN, 0},
      {0, 3, 1, 3.0, 7.0, kNaN, 0},
      {0, 4, 1, 3.0, 3.0, kNaN, 0},
      {0, 1, 0, 3.0, 7.0, kNaN, 0},
      // NaN end values
      {1, 1, 3, kNaN, 1.0, kNaN, 0},
      {1, 2, 3, 1.0, kNaN, kNaN, 0},
  };
  for (const ValueCase& c : cases) {
    const f64 got = RArrGridValue(c.i, c.type, c.n, c.lo, c.hi);
    EXPECT_TRUE(SameOrBothNaN(got, c.expected, c.tol))
        << "i=" << c.i << " type=" << c.type << " n=" << c.n << " lo=" << c.lo << " hi=" << c.hi << " got " << got;
  }
}

// The linear fill adds the step n - 1 times; the other types use the same formula as the
// point value, so they agree exactly.
TEST(GridFill, AgreesWithPointValues) {
  struct Grid {
    u64 type;
    f64 lo, hi;
  };
  const Grid grids[] = {{1, 0.0, 1.0}, {1, 5.0, -3.0}, {7, -2.0, 2.0}, {2, 1e-3, 1e3}, {2, 50.0, 0.5},
                        {3, 1.0, 10.0}, {3, 8.0, 0.5}, {4, 0.0, 3.0}, {4, 9.0, 1.0}};
  for (const Grid& g : grids) {
    for (u64 n : {2u, 3u, 11u, 100u, 1000u}) {
      std::vector<f64> out(n, -12345.0);
      RArrGridFill(g.type, g.lo, g.hi, n, out.data());
      const bool linear = g.type < 2 || g.type > 4;
      const f64 scale = std::fmax(std::fabs(g.lo), std::fabs(g.hi));
      for (u64 i = 0; i < n; ++i) {
        const f64 value = RArrGridValue(i, g.type, n, g.lo, g.hi);
        if (linear)
          EXPECT_NEAR(out[i], value, 2.0 * static_cast<f64>(i) * 2.3e-16 * scale) << g.type << " n=" << n << " i=" << i;
        else
          EXPECT_EQ(out[i], value) << g.type << " n=" << n << " i=" << i;
      }
      EXPECT_EQ(out[0], linear ? g.lo : RArrGridValue(0, g.type, n, g.lo, g.hi));
      EXPECT_NEAR(out[n - 1], g.hi, 1e-12 * scale);
    }
  }
}

TEST(GridFill, RunningAdditionForTheLinearType) {
  std::vector<f64> out(11);
  RArrGridFill(1, 0.0, 1.0, 11, out.data());
  f64 expected = 0.0;
  for (u64 i = 0; i < 11; ++i) {
    EXPECT_EQ(out[i], expected) << i;
    expected += 0.1;
  }
  EXPECT_NE(out[10], 1.0);  // ten additions of 0.1 miss 1.0 in the last bits
  EXPECT_EQ(RArrGridValue(10, 1, 11, 0.0, 1.0), 10.0 * 0.1);
}

// Whole-number grids are written point by point; they must be the running sums bit for bit,
// signed zeros included, and grids whose sums are not all exact keep the running addition.
TEST(GridFill, WholeNumberGridsAreTheRunningSums) {
  struct Case {
    f64 lo, hi;
    u64 n;
  };
  const Case cases[] = {
      {0.0, 65535.0, 65536}, {-0.0, 7.0, 8}, {-3.0, 3.0, 7}, {5.0, -5.0, 11}, {-0.0, -0.0, 4}, {2.0, 2.0, 3},
      {0.0, 1.0, 11}, {0.5, 10.5, 11}, {0.0, 3e15, 4}, {9007199254740990.0, 9007199254740994.0, 3},
      {-1e300, 1e300, 3},
  };
  for (const Case& c : cases) {
    std::vector<f64> out(c.n), sums(c.n);
    RArrGridFill(GRID_LIN, c.lo, c.hi, c.n, out.data());
    const f64 step = (c.hi - c.lo) / static_cast<f64>(c.n - 1);
    sums[0] = c.lo;
    for (u64 i = 1; i < c.n; ++i) sums[i] = sums[i - 1] + step;
    for (u64 i = 0; i < c.n; ++i)
      ASSERT_EQ(std::memcmp(&out[i], &sums[i], sizeof(f64)), 0) << c.lo << " to " << c.hi << " point " << i;
  }
}

// Every point as RArrGridValue gives it, bit for bit, for every type (an unknown type is linear),
// a single point (whose step is not a number) and counts that the vector lanes do not divide.
TEST(GridValues, EveryPointAsTheGridValue) {
  struct Grid {
    u64 type;
    f64 lo, hi;
  };
  const Grid grids[] = {{1, 0.0, 1.0},  {1, 67.985, -3.1}, {7, -2.0, 2.0}, {2, 1e-3, 1e3}, {2, 50.0, 0.5},
                        {3, 1.0, 10.0}, {4, 0.0, 3.0},     {1, -0.0, -0.0}, {1, 2.0, 2.0}};
  for (const Grid& g : grids)
    for (u64 n : {1u, 2u, 3u, 11u, 1001u, 70001u}) {
      std::vector<f64> out(n + 1, -12345.0);
      vo::FillGridValues(g.type, g.lo, g.hi, n, out.data());
      for (u64 i = 0; i < n; ++i) {
        const f64 value = RArrGridValue(i, g.type, n, g.lo, g.hi);
        ASSERT_EQ(std::memcmp(&out[i], &value, sizeof value), 0) << g.type << " n=" << n << " i=" << i;
      }
      EXPECT_EQ(out[n], -12345.0);
    }
  vo::FillGridValues(GRID_LIN, 0.0, 1.0, 5, nullptr);  // no array: nothing written, no fault
}

TEST(GridFill, OnePointAndEmptyGrids) {
  for (u64 type : {0u, 1u, 2u, 3u, 4u, 9u}) {
    f64 out[2] = {-1.0, -1.0};
    RArrGridFill(type, 2.0, 8.0, 1, out);
    if (type >= 2 && type <= 4)
      EXPECT_TRUE(std::isnan(out[0])) << type;
    else
      EXPECT_EQ(out[0], 2.0) << type;
    EXPECT_EQ(out[1], -1.0);
    RArrGridFill(type, 2.0, 8.0, 0, out);
    EXPECT_EQ(out[1], -1.0);
  }
  RArrGridFill(1, 0.0, 1.0, 5, nullptr);  // no array: nothing written, no fault
}

TEST(NewRArrGrid, AllocatesAndFills) {
  u32 status = 99;
  f64* grid = NewRArrGrid(&status, 2, 1.0, 1e4, 5);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(status, 0u);
  for (u64 i = 0; i < 5; ++i) EXPECT_EQ(grid[i], RArrGridValue(i, 2, 5, 1.0, 1e4));
  RArrKill(reinterpret_cast<void**>(&grid));
  EXPECT_EQ(grid, nullptr);

  status = 99;
  EXPECT_EQ(NewRArrGrid(&status, 1, 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(status, 0u);
  status = 0;
  EXPECT_EQ(NewRArrGrid(&status, 1, 0.0, 1.0, u64{1} << 61), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
}

struct IndexCase {
  f64 x;
  u64 type, n;
  f64 lo, hi;
  u64 expected;
};

TEST(GridIndex, NearestPoint) {
  const IndexCase cases[] = {
      {2.5, 1, 11, 0.0, 10.0, 3},  // half away from zero
      {2.49, 1, 11, 0.0, 10.0, 2},
      {-7.0, 1, 11, 0.0, 10.0, 0},
      {1e9, 1, 11, 0.0, 10.0, 10},
      {-kInf, 1, 11, 0.0, 10.0, kNone},
      {kNaN, 1, 11, 0.0, 10.0, kNone},
      {kInf, 2, 11, 1.0, 10.0, kNone},
      {4.0, 1, 11, 5.0, 5.0, kNone},
      {4.0, 1, 1, 0.0, 10.0, kNone},
      {4.0, 1, 0, 0.0, 10.0, kNone},
      {3.0, 0, 11, 0.0, 10.0, 3},
      {3.0, 42, 11, 0.0, 10.0, 3},
      {7.2, 1, 11, 10.0, 0.0, 3},  // falling
      {1e4, 1, 11, 10.0, 0.0, 0},
      {30.0, 2, 5, 1.0, 1e4, 1},  // log10(30) = 1.48
      {40.0, 2, 5, 1.0, 1e4, 2},
      {0.0, 2, 5, 1.0, 1e4, 0},
      {-5.0, 2, 5, 1.0, 1e4, 0},
      {1e-3, 2, 5, 1e4, 1.0, 4},
      {0.3, 3, 4, 1.0, 0.25, 2},  // 1/x = 3.33: position 2.33
      {0.45, 3, 4, 1.0, 0.25, 1},
      {2.9, 4, 4, 1.0, 5.0, 1},  // x^2 = 8.41 -> (8.41 - 1)/8 = 0.93
      {4.9, 4, 4, 1.0, 5.0, 3},
  };
  for (const IndexCase& c : cases) {
    EXPECT_EQ(RArrGridIndex(c.x, c.type, c.n, c.lo, c.hi), c.expected)
        << "x=" << c.x << " type=" << c.type << " n=" << c.n << " lo=" << c.lo << " hi=" << c.hi;
  }
}

// Every point of every grid type, rising or falling, finds its own index.
TEST(GridIndex, InvertsTheGrid) {
  struct Grid {
    u64 type;
    f64 lo, hi;
  };
  const Grid grids[] = {{1, -3.0, 7.0}, {1, 7.0, -3.0}, {2, 1e-6, 1e2}, {2, 1e2, 1e-6},
                        {3, 0.5, 20.0}, {3, 20.0, 0.5}, {4, 0.0, 4.0}, {4, 4.0, 1.0}};
  for (const Grid& g : grids) {
    const u64 n = 57;
    for (u64 i = 0; i < n; ++i)
      EXPECT_EQ(RArrGridIndex(RArrGridValue(i, g.type, n, g.lo, g.hi), g.type, n, g.lo, g.hi), i)
          << g.type << " " << g.lo << ".." << g.hi << " i=" << i;
  }
}

TEST(GridNames, FromType) {
  EXPECT_STREQ(RArrGridNameFromTypeA(1), "Lin");
  EXPECT_STREQ(RArrGridNameFromTypeA(2), "Log");
  EXPECT_STREQ(RArrGridNameFromTypeA(3), "Inverse");
  EXPECT_STREQ(RArrGridNameFromTypeA(4), "Square");
  // Unknown type numbers are evaluated as linear grids and carry the linear name.
  for (u64 type : {u64{0}, u64{5}, u64{99}, kNone}) EXPECT_STREQ(RArrGridNameFromTypeA(type), "Lin") << type;
}

TEST(GridNames, ToTypeByPrefix) {
  struct Case {
    const char* text;
    u32 expected;
  };
  const Case cases[] = {
      {"Lin", 1},     {"Linear", 1},  {"linear", 1},      {"LIN", 1},   {"Regular grid", 1},
      {"Log", 2},     {"log", 2},     {"LOGARITHMIC", 2}, {"Inverse", 3}, {"Inverse(T1)", 3},
      {"Square", 4},  {"inverse", 0}, {"square", 0},      {"regular", 0}, {"Li", 0},
      {" Lin", 0},    {"", 0},        {"Lg", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RArrGridTypeFromNameA(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(RArrGridTypeFromNameA(nullptr), 0u);
  for (u64 type = 1; type <= 4; ++type) EXPECT_EQ(RArrGridTypeFromNameA(RArrGridNameFromTypeA(type)), type);
}

TEST(GridRecognition, LinearLogarithmicOrNeither) {
  struct Case {
    std::vector<f64> values;
    f64 tol;
    u64 expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 1e-9, 1},
      {{1, 10, 100, 1000}, 1e-9, 2},
      {{3, 3, 4}, 1e-9, 0},
      {{0, 1, 2, 4}, 1e-9, 0},
      {{1, 2}, 1e-9, 0},
      {{1}, 1e-9, 0},
      {{5, 3, 1, -1}, 1e-9, 1},        // falling
      {{8, 4, 2, 1}, 1e-9, 2},         // falling logarithmic
      {{1, 2, 3.5, 4}, 0.5, 1},        // a deviation of 0.5 is not above 0.5
      {{1, 2, 3.5, 4}, 0.1, 0},
      {{1, 2, kNaN, 4}, 1e-9, 1},      // NaN deviations do not count as exceeding
      {{0, 0, 0}, 1e-9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RArrTestGridType(c.values.data(), c.values.size(), c.tol), c.expected) << c.values.size();
  std::vector<f64> grid(200);
  RArrGridFill(2, 1e-3, 1e5, grid.size(), grid.data());
  EXPECT_EQ(RArrTestGridType(grid.data(), grid.size(), 1e-9), 2u);
  RArrGridFill(1, -1.0, 1.0, grid.size(), grid.data());
  EXPECT_EQ(RArrTestGridType(grid.data(), grid.size(), 1e-9), 1u);
  RArrGridFill(3, 1.0, 2.0, grid.size(), grid.data());
  EXPECT_EQ(RArrTestGridType(grid.data(), grid.size(), 1e-9), 0u);
  EXPECT_EQ(RArrTestGridType(nullptr, 10, 1e-9), 0u);
}

}  // namespace
