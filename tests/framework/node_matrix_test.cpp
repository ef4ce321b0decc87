#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "framework/data/vo_data.h"
#include "realarray/savitzky_golay.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

constexpr u32 kSlots = cVoData::kResultSlots;

std::vector<f64> Row(const cVoData& node, u64 r) {
  const f64* p = node.RowPointer(r);
  return p ? std::vector<f64>(p, p + node.points) : std::vector<f64>{};
}

// A node of rows x points with row 0 = 0, 1, 2 ... and row r = 10 r + point index.
void MakeNode(cVoData* node, u64 rows, u64 points) {
  ASSERT_EQ(node->Allocate(points, rows, 1, 0.0, static_cast<f64>(points - 1)), 0u);
  for (u64 r = 0; r < rows; ++r)
    for (u64 p = 0; p < points; ++p) node->RowPointer(r)[p] = r == 0 ? static_cast<f64>(p) : 10.0 * r + p;
}

// ---- Storage -------------------------------------------------------------------------------

TEST(NodeMatrix, AllocateGivesZeroMatrixNaNResultsAndZeroFlags) {
  cVoData node;
  ASSERT_EQ(node.Allocate(5, 3, 2, 0.5, 4.5), 0u);
  EXPECT_EQ(node.points, 5u);
  EXPECT_EQ(node.rows, 3u);
  EXPECT_EQ(node.gridType, 2u);
  EXPECT_EQ(node.xStart, 0.5);
  EXPECT_EQ(node.xEnd, 4.5);
  for (u64 i = 0; i < 15; ++i) EXPECT_EQ(node.matrix[i], 0.0);
  for (u64 i = 0; i < 3 * kSlots; ++i) EXPECT_TRUE(rIsNAN(node.results[i]));
  for (u64 i = 0; i < 3; ++i) EXPECT_EQ(node.rowFlags[i], 0u);
  for (u64 i = 0; i < 5; ++i) EXPECT_EQ(node.pointFlags[i], 0u);
  node.FreeMatrix();
  EXPECT_EQ(node.rows, 0u);
  EXPECT_EQ(node.points, 0u);
  EXPECT_EQ(node.matrix, nullptr);
  EXPECT_EQ(node.results, nullptr);
  EXPECT_EQ(node.rowFlags, nullptr);
  EXPECT_EQ(node.pointFlags, nullptr);
}

// A size whose product cannot exist is refused instead of wrapping into a small block.
TEST(NodeMatrix, ImpossibleSizesAreRefusedAndLeaveNoMatrix) {
  const std::pair<u64, u64> cases[] = {{u64{1} << 33, u64{1} << 33}, {u64{1} << 62, 1}, {1, u64{1} << 62}};
  for (const auto& [rows, points] : cases) {
    cVoData node;
    EXPECT_EQ(node.Allocate(points, rows, 0, 0.0, 1.0), VO_ERR_ALLOC);
    EXPECT_EQ(node.matrix, nullptr);
    EXPECT_EQ(node.rows, 0u);
    EXPECT_EQ(node.points, 0u);
  }
  cVoData empty;
  EXPECT_EQ(empty.Allocate(0, 3, 0, 0.0, 1.0), 0u);
  EXPECT_EQ(empty.matrix, nullptr);
}

TEST(NodeMatrix, NewZeroedBytes) {
  u32 status = 7;
  u8* bytes = NewZeroedBytes(&status, 16);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(status, 0u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0);
  Kill(bytes);
  EXPECT_EQ(NewZeroedBytes(&status, 0), nullptr);
  EXPECT_EQ(status, 0u);
}

// ---- Rows ----------------------------------------------------------------------------------

TEST(NodeMatrix, AppendRowGrowsAndKeepsEarlierRowsAndResults) {
  cVoData node;
  const f64 a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8}, c[] = {9, 10, 11, 12};
  u64 row = 99;
  ASSERT_EQ(node.AppendRow(a, 4, &row), 0u);
  EXPECT_EQ(row, 0u);
  node.results[0 * kSlots + 1] = 42.0;
  node.rowFlags[0] = 5;
  node.pointFlags[2] = 3;
  ASSERT_EQ(node.AppendRow(b, 4, &row), 0u);
  EXPECT_EQ(row, 1u);
  node.results[1 * kSlots + 2] = 43.0;
  ASSERT_EQ(node.AppendRow(c, 4, &row), 0u);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(node.rows, 3u);
  EXPECT_EQ(node.points, 4u);
  EXPECT_EQ(Row(node, 0), std::vector<f64>(a, a + 4));
  EXPECT_EQ(Row(node, 1), std::vector<f64>(b, b + 4));
  EXPECT_EQ(Row(node, 2), std::vector<f64>(c, c + 4));
  EXPECT_EQ(node.results[0 * kSlots + 1], 42.0);
  EXPECT_EQ(node.results[1 * kSlots + 2], 43.0);
  EXPECT_TRUE(rIsNAN(node.results[2 * kSlots + 1]));
  EXPECT_EQ(node.rowFlags[0], 5u);
  EXPECT_EQ(node.rowFlags[2], 0u);
  EXPECT_EQ(node.pointFlags[2], 3u);
}

struct AppendCase {
  const char* name;
  bool withRows;  // a node of 2 x 4 first
  bool nullValues;
  u64 n;
  ErrorCode status;
  u64 outRow;
  u64 rowsAfter;
};

TEST(NodeMatrix, AppendRowCases) {
  const AppendCase cases[] = {
      {"wrong length", true, false, 5, VO_ERR_ILLEGAL_DATA_SIZE, VO_ALL, 2},
      {"null values", true, true, 4, 0, VO_ALL, 2},
      {"fitting row", true, false, 4, 0, 2, 3},
      {"empty node, nothing", false, false, 0, 0, VO_ALL, 0},
      {"empty node, first row", false, false, 3, 0, 0, 1},
  };
  const f64 values[] = {1, 2, 3, 4, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cVoData node;
    if (c.withRows) MakeNode(&node, 2, 4);
    const std::vector<f64> row1 = Row(node, 1);
    u64 out = 1234;
    EXPECT_EQ(node.AppendRow(c.nullValues ? nullptr : values, c.n, &out), c.status);
    EXPECT_EQ(out, c.outRow);
    EXPECT_EQ(node.rows, c.rowsAfter);
    if (c.withRows) {
      EXPECT_EQ(Row(node, 1), row1);
    }
  }
}

struct SetRowCase {
  const char* name;
  bool nullValues;
  u64 n;
  u64 row;
  ErrorCode status;
};

TEST(NodeMatrix, SetRowCases) {
  const SetRowCase cases[] = {
      {"fits", false, 4, 1, 0}, {"null values", true, 4, 1, 0}, {"no values", false, 0, 1, 0},
      {"wrong length", false, 3, 1, VO_ERR_ILLEGAL_DATA_SIZE}, {"row out of range", false, 4, 3, VO_ERR_MISSING_INPUT},
  };
  const f64 values[] = {-1, -2, -3, -4};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cVoData node;
    MakeNode(&node, 3, 4);
    EXPECT_EQ(node.SetRow(c.nullValues ? nullptr : values, c.n, c.row), c.status);
    const bool written = c.name == std::string("fits");
    EXPECT_EQ(Row(node, 1), written ? std::vector<f64>(values, values + 4) : std::vector<f64>({10, 11, 12, 13}));
  }
  cVoData empty;
  EXPECT_EQ(empty.SetRow(values, 0, 0), 0u);
  EXPECT_EQ(empty.SetRow(values, 4, 0), VO_ERR_ILLEGAL_DATA_SIZE);  // points 0 differ from 4
}

TEST(NodeMatrix, GrowRowsChecksTheOldCount) {
  cVoData node;
  MakeNode(&node, 2, 3);
  EXPECT_EQ(node.GrowRows(3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(node.GrowRows(2), 0u);
  node.rows = 4;
  ASSERT_EQ(node.GrowRows(2), 0u);
  EXPECT_EQ(Row(node, 1), std::vector<f64>({10, 11, 12}));
  EXPECT_EQ(Row(node, 3), std::vector<f64>({0, 0, 0}));
  EXPECT_TRUE(rIsNAN(node.results[3 * kSlots + 9]));
}

TEST(NodeMatrix, SetResultRowAppendsOnceThenOverwrites) {
  cVoData node;
  MakeNode(&node, 2, 3);
  const f64 fit1[] = {7, 8, 9}, fit2[] = {1, 1, 1};
  ASSERT_EQ(node.SetResultRow(fit1), 0u);
  EXPECT_EQ(node.rows, 3u);
  EXPECT_EQ(node.rowFlags[2], ROW_RESULT);
  EXPECT_EQ(Row(node, 2), std::vector<f64>(fit1, fit1 + 3));
  ASSERT_EQ(node.SetResultRow(fit2), 0u);
  EXPECT_EQ(node.rows, 3u);
  EXPECT_EQ(Row(node, 2), std::vector<f64>(fit2, fit2 + 3));
  // Row 0 is never reused, even when flagged; the lowest flagged row from 1 up is.
  node.rowFlags[0] = ROW_RESULT;
  node.rowFlags[1] = ROW_RESULT;
  ASSERT_EQ(node.SetResultRow(fit1), 0u);
  EXPECT_EQ(Row(node, 0), std::vector<f64>({0, 1, 2}));
  EXPECT_EQ(Row(node, 1), std::vector<f64>(fit1, fit1 + 3));
  cVoData empty;
  EXPECT_EQ(empty.SetResultRow(fit1), VO_ERR_MISSING_INPUT);
}

TEST(NodeMatrix, RowCopies) {
  cVoData node;
  MakeNode(&node, 3, 4);
  f64* array = nullptr;
  u64 n = 0;
  ASSERT_EQ(node.RowToRArr(&array, &n, 2, 0.5), 0u);
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(std::vector<f64>(array, array + 4), std::vector<f64>({10, 10.5, 11, 11.5}));
  Kill(array);
  EXPECT_EQ(node.RowToRArr(&array, &n, 3, 1.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(n, 0u);

  ASSERT_EQ(node.RowsToSArr(&array, &n, 1, 2.0), 0u);
  ASSERT_EQ(n, 4u);  // four complex points: real parts, then imaginary parts
  EXPECT_EQ(std::vector<f64>(array, array + 8), std::vector<f64>({20, 22, 24, 26, 40, 42, 44, 46}));
  Kill(array);
  EXPECT_EQ(node.RowsToSArr(&array, &n, 2, 1.0), VO_ERR_MISSING_INPUT);  // no row 3
  EXPECT_EQ(node.RowsToSArr(&array, &n, VO_ALL, 1.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(node.RowsToSArr(nullptr, &n, 1, 1.0), VO_ERR_MISSING_ARGUMENT);
}

TEST(NodeMatrix, MatrixValueScaledByTheAmplitudeScale) {
  cVoData node;
  MakeNode(&node, 2, 3);
  EXPECT_EQ(node.MatrixValue(2, 1, false), 12.0);
  EXPECT_EQ(node.MatrixValue(2, 1, true), 12.0);  // slot 9 becomes 1.0
  node.results[1 * kSlots + 9] = 0.5;
  EXPECT_EQ(node.MatrixValue(2, 1, true), 6.0);
  EXPECT_TRUE(rIsNAN(node.MatrixValue(3, 1, false)));
  EXPECT_TRUE(rIsNAN(node.MatrixValue(0, 2, false)));
}

// ---- Result slots --------------------------------------------------------------------------

struct ResultCase {
  const char* name;
  u64 row;
  u32 slot;
  u64 first, last;
  ErrorCode status;
  f64 value;  // the slot afterwards (NaN: untouched)
};

TEST(NodeMatrix, ResultSlotsComputedOnDemand) {
  // Row 1 holds 3, 1, 4, 1, 5 (a small exact case).
  const ResultCase cases[] = {
      {"mean", 1, 4, VO_ALL, VO_ALL, 0, 14.0 / 5.0},
      {"mean of a window", 1, 4, 1, 3, 0, 2.0},
      {"smallest", 1, 5, 0, VO_ALL, 0, 1.0},
      {"largest", 1, 6, 0, VO_ALL, 0, 5.0},
      {"largest of a window", 1, 6, 0, 2, 0, 4.0},
      {"last beyond the row", 1, 6, 3, 99, 0, 5.0},
      {"amplitude scale", 1, 9, 0, VO_ALL, 0, 1.0},
      {"stored slot", 1, 0, 0, VO_ALL, 0, ___NAN},
      {"row out of range", 3, 4, 0, VO_ALL, VO_ERR_ILLEGAL_ARGUMENT, ___NAN},
      {"slot out of range", 1, 10, 0, VO_ALL, VO_ERR_ILLEGAL_ARGUMENT, ___NAN},
      {"first beyond last", 1, 4, 4, 2, VO_ERR_ILLEGAL_PARAMETERS, ___NAN},
      {"empty window", 1, 4, 3, 2, 0, ___NAN},
      // Slots 7 and 8 read the spectrum of rows 1 and 2 (here 3 1 4 1 5 and zeros), for any row.
      {"largest magnitude", 1, 7, 0, VO_ALL, 0, 5.0},
      {"largest power", 1, 8, 0, VO_ALL, 0, 25.0},
      {"largest power of a window", 1, 8, 0, 2, 0, 16.0},
      {"largest power of a window, asked on row 2", 2, 8, 1, 3, 0, 16.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cVoData node;
    ASSERT_EQ(node.Allocate(5, 3, 1, 0.0, 4.0), 0u);
    const f64 values[] = {3, 1, 4, 1, 5};
    ASSERT_EQ(node.SetRow(values, 5, 1), 0u);
    EXPECT_EQ(node.ComputeResult(c.row, c.slot, c.first, c.last), c.status);
    if (c.slot < kSlots && c.row < node.rows) {
      const f64 got = node.results[c.row * kSlots + c.slot];
      if (rIsNAN(c.value)) EXPECT_TRUE(rIsNAN(got)) << got;
      else EXPECT_DOUBLE_EQ(got, c.value);
    }
  }
}

// A cubic is reproduced exactly by the cubic smoothing, so its noise is zero; a known random
// sequence gives the same figure as the estimate called directly.
TEST(NodeMatrix, NoiseSlotFromTheSmoothingResidual) {
  cVoData node;
  ASSERT_EQ(node.Allocate(40, 2, 1, 0.0, 39.0), 0u);
  for (u64 p = 0; p < 40; ++p) {
    const f64 t = static_cast<f64>(p) / 39.0;
    node.RowPointer(1)[p] = 2.0 - t + 3.0 * t * t - 0.5 * t * t * t;
  }
  ASSERT_EQ(node.ComputeResult(1, SLOT_NOISE, 0, VO_ALL), 0u);
  EXPECT_NEAR(node.results[1 * kSlots + 3], 0.0, 1e-12);
  u32 state = 12345;
  for (u64 p = 0; p < 40; ++p) {
    state = state * 1103515245u + 12345u;
    node.RowPointer(1)[p] = static_cast<f64>(state >> 16) / 65536.0 - 0.5;
  }
  f64 direct = ___NAN;
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(40, node.RowPointer(1), &direct, nullptr, 3, 17, 3, 3.0), 0u);
  EXPECT_GT(direct, 0.05);
  EXPECT_EQ(node.GetResult(1, SLOT_NOISE), direct);
  // A window of two points cannot carry the cubic: the estimate fails and the slot keeps its value.
  EXPECT_EQ(node.ComputeResult(1, SLOT_NOISE, 10, 11), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(node.results[1 * kSlots + 3], direct);
}

TEST(NodeMatrix, SpectrumSlotsNeedTheImaginaryRow) {
  cVoData node;
  ASSERT_EQ(node.Allocate(4, 2, 1, 0.0, 3.0), 0u);
  EXPECT_EQ(node.ComputeResult(1, SLOT_MAX_POWER, 0, VO_ALL), VO_ERR_MISSING_INPUT);
  EXPECT_TRUE(rIsNAN(node.results[1 * kSlots + 8]));
}

TEST(NodeMatrix, GetResultComputesEachTime) {
  cVoData node;
  MakeNode(&node, 3, 3);  // row 1: 10, 11, 12
  EXPECT_EQ(node.GetResult(1, SLOT_AMPLITUDE_SCALE), 1.0);
  EXPECT_EQ(node.GetResult(1, SLOT_AMPLITUDE_SCALE), 1.0);
  node.results[1 * kSlots + 9] = 2.5;
  EXPECT_EQ(node.GetResult(1, SLOT_AMPLITUDE_SCALE), 2.5);  // only a NaN scale is replaced
  EXPECT_EQ(node.GetResult(1, SLOT_MEAN), 11.0);
  node.RowPointer(1)[2] = 15.0;
  EXPECT_EQ(node.GetResult(1, SLOT_MEAN), 12.0);
  EXPECT_TRUE(rIsNAN(node.GetResult(7, SLOT_MEAN)));
  EXPECT_TRUE(rIsNAN(node.GetResult(1, 12)));
}

// One pass for both extremes gives what the two slots give, stored where they store them: a
// plain row, signed zeros, a NaN first value (no range: the slots keep what they held), an
// infinite first or later value and a range too wide for a double (no range either), NaN
// inside, rows long enough for the vector lanes with their extremes in every lane and in the
// tail, and a row the node does not have.
TEST(NodeMatrix, RowRangeIsTheMinimumAndMaximumSlots) {
  const f64 nan = std::nan(""), inf = std::numeric_limits<f64>::infinity();
  std::vector<f64> zeros(29, 0.0), lanes(37);
  zeros[3] = -0.0, zeros[20] = -0.0;
  for (u64 i = 0; i < lanes.size(); ++i) lanes[i] = static_cast<f64>((i * 7) % 11) - 5.0;
  lanes[12] = nan, lanes[35] = -9.0;
  const std::vector<std::vector<f64>> rows = {{3, -1, 7, 7, -1},  {0.0, -0.0, 2.0, -0.0}, {nan, 1.0, 2.0},
                                              {inf, 1.0, 2.0},    {1.0, -inf, 2.0},       {1e308, -1e308, 0.5},
                                              {2.0, nan, -3.0, 5}, zeros,                 lanes};
  for (const auto& values : rows) {
    cVoData node;
    ASSERT_EQ(node.Allocate(values.size(), 2, 1, 0.0, 1.0), 0u);
    std::copy(values.begin(), values.end(), node.RowPointer(1));
    node.results[1 * kSlots + SLOT_MIN] = 42.0;  // what an earlier computation left
    node.results[1 * kSlots + SLOT_MAX] = 43.0;
    cVoData twin(node);
    f64 lo = 0.0, hi = 0.0;
    node.GetRowRange(1, &lo, &hi);
    const f64 slotLo = twin.GetResult(1, SLOT_MIN), slotHi = twin.GetResult(1, SLOT_MAX);
    EXPECT_EQ(std::memcmp(&lo, &slotLo, sizeof lo), 0) << lo << " " << slotLo;
    EXPECT_EQ(std::memcmp(&hi, &slotHi, sizeof hi), 0) << hi << " " << slotHi;
    EXPECT_EQ(std::memcmp(node.results, twin.results, 2 * kSlots * sizeof(f64)), 0);
  }
  cVoData node;
  ASSERT_EQ(node.Allocate(3, 2, 1, 0.0, 1.0), 0u);
  f64 lo = 0.0, hi = 0.0;
  node.GetRowRange(5, &lo, &hi);
  EXPECT_TRUE(rIsNAN(lo) && rIsNAN(hi));
}

TEST(NodeMatrix, ChildWithLargestResultTakesTheFirstOnTies) {
  cVoData parent;
  const f64 means[] = {2.0, 5.0, 5.0, 1.0};
  for (f64 m : means) {
    auto* child = new cVoData;
    ASSERT_EQ(child->Allocate(2, 2, 0, 0.0, 1.0), 0u);
    child->RowPointer(1)[0] = m;
    child->RowPointer(1)[1] = m;
    parent.AddChild(child);
  }
  EXPECT_EQ(parent.ChildWithLargestResult(SLOT_MEAN), parent.ChildAt(1));
  EXPECT_EQ(parent.ChildWithLargestResult(SLOT_STEP_RESULT_0), nullptr);  // no child has a number there
  cVoData lonely;
  EXPECT_EQ(lonely.ChildWithLargestResult(SLOT_MEAN), nullptr);
}

// ---- Attached curve ------------------------------------------------------------------------

TEST(NodeMatrix, StoreAttachedCurveReplacesOrKeepsLeadingPoints) {
  cVoData node;
  const f64 x1[] = {5, 1, 3, 2, 4, 6, 7}, y1[] = {50, 10, 30, 20, 40, 60, 70};
  ASSERT_EQ(node.StoreAttachedCurve(x1, y1, 7), 0u);  // step parameter 0 is NaN: replace
  ASSERT_NE(node.older, nullptr);
  cVoData* curve = node.older;
  EXPECT_EQ(curve->rows, 2u);
  EXPECT_EQ(curve->points, 7u);
  EXPECT_EQ(curve->gridType, 0u);
  EXPECT_EQ(curve->xStart, 1.0);
  EXPECT_EQ(curve->xEnd, 7.0);
  EXPECT_EQ(Row(*curve, 1), std::vector<f64>(y1, y1 + 7));

  const f64 x2[] = {0.5, 9}, y2[] = {-1, -2};
  node.stepParameters[0] = 5;
  ASSERT_EQ(node.StoreAttachedCurve(x2, y2, 2), 0u);
  EXPECT_EQ(node.older, curve);  // the same attached node, refilled
  EXPECT_EQ(Row(*curve, 0), std::vector<f64>({5, 1, 3, 2, 4, 0.5, 9}));
  EXPECT_EQ(Row(*curve, 1), std::vector<f64>({50, 10, 30, 20, 40, -1, -2}));
  EXPECT_EQ(curve->xStart, 0.5);
  EXPECT_EQ(curve->xEnd, 9.0);

  node.stepParameters[0] = ___NAN;
  ASSERT_EQ(node.StoreAttachedCurve(x2, y2, 2), 0u);
  EXPECT_EQ(Row(*curve, 0), std::vector<f64>({0.5, 9}));
}

// A keep count beyond the attached curve keeps what is there instead of reading past it.
TEST(NodeMatrix, StoreAttachedCurveKeepsNoMoreThanTheCurveHolds) {
  cVoData node;
  const f64 x[] = {1, 2}, y[] = {3, 4};
  node.stepParameters[0] = 40;
  ASSERT_EQ(node.StoreAttachedCurve(x, y, 2), 0u);  // no curve yet: nothing to keep
  EXPECT_EQ(node.older->points, 2u);
  ASSERT_EQ(node.StoreAttachedCurve(x, y, 2), 0u);
  EXPECT_EQ(Row(*node.older, 0), std::vector<f64>({1, 2, 1, 2}));
  node.stepParameters[0] = -3;
  ASSERT_EQ(node.StoreAttachedCurve(x, y, 1), 0u);
  EXPECT_EQ(Row(*node.older, 0), std::vector<f64>({1}));
  EXPECT_EQ(node.StoreAttachedCurve(nullptr, y, 2), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(node.StoreAttachedCurve(x, nullptr, 2), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(node.StoreAttachedCurve(x, y, 0), VO_ERR_MISSING_ARGUMENT);
}

// ---- Zero filling --------------------------------------------------------------------------

TEST(NodeMatrix, ResizePointsDoublingContinuesTheGrid) {
  cVoData node;
  MakeNode(&node, 3, 512);  // x 0 .. 511
  node.results[4] = 1.0;
  ASSERT_EQ(node.ResizePoints(1, 0), 0u);
  EXPECT_EQ(node.points, 1024u);
  EXPECT_EQ(node.xEnd, 1023.0);
  EXPECT_EQ(node.xStart, 0.0);
  for (u64 k = 0; k < 1024; ++k) ASSERT_EQ(node.RowPointer(0)[k], static_cast<f64>(k)) << k;
  for (u64 k = 0; k < 1024; ++k) ASSERT_EQ(node.RowPointer(2)[k], k < 512 ? 20.0 + k : 0.0) << k;
  EXPECT_TRUE(rIsNAN(node.results[4]));  // results start afresh
}

// The new matrix is not zeroed as a whole: every row but the grid must get its zeros after the
// kept points. Small enough that the sanitizer's allocator fills the fresh block with garbage,
// so a zero that is not written shows.
TEST(NodeMatrix, ResizePointsWritesTheZerosOfEveryRowButTheGrid) {
  for (const u64 rows : {2, 3, 5}) {
    cVoData node;
    MakeNode(&node, rows, 8);
    ASSERT_EQ(node.ResizePoints(2, 0), 0u);
    ASSERT_EQ(node.points, 32u);
    for (u64 k = 0; k < 32; ++k) ASSERT_EQ(node.RowPointer(0)[k], static_cast<f64>(k)) << k;
    for (u64 r = 1; r < rows; ++r)
      for (u64 k = 0; k < 32; ++k) ASSERT_EQ(node.RowPointer(r)[k], k < 8 ? 10.0 * r + k : 0.0) << r << " " << k;
  }
}

// Zero filled to a large size, nodes of the same grid share the pages of their axis: they read
// one copy of it, and a copy of a node that writes its axis changes its own alone.
TEST(NodeMatrix, ResizedLargeNodesShareTheirAxisUntilOneWritesIt) {
  const u64 points = 131072;  // an axis of 1 MiB, rows 1 and 2 of 2 MiB
  cVoData first, second;
  MakeNode(&first, 3, points / 2);
  MakeNode(&second, 3, points / 2);
  ASSERT_EQ(first.ResizePoints(1, 0), 0u);
  ASSERT_EQ(second.ResizePoints(1, 0), 0u);
  EXPECT_EQ(first.AxisToRead(), second.AxisToRead());
  EXPECT_NE(first.AxisToRead(), first.RowPointer(0));
  for (u64 k = 0; k < points; ++k) ASSERT_EQ(first.RowPointer(0)[k], static_cast<f64>(k)) << k;
  EXPECT_EQ(first.RowPointer(1)[1], 11.0);
  EXPECT_EQ(first.RowPointer(2)[points - 1], 0.0);

  // A copy of its own, from a borrowing copy (a snapshot's) and from a deep one.
  std::unique_ptr<cVoData> borrowing(cVoData::NewBorrowingCopy(first));
  ASSERT_EQ(borrowing->OwnMatrices(), 0u);
  cVoData deep(first);
  for (cVoData* copy : {borrowing.get(), &deep}) {
    EXPECT_EQ(copy->AxisToRead(), first.AxisToRead());  // copied without reading the axis
    EXPECT_EQ(std::memcmp(copy->RowPointer(0), first.RowPointer(0), 3 * points * sizeof(f64)), 0);
    copy->RowPointer(0)[3] = -1.0;
    EXPECT_EQ(copy->AxisToRead(), copy->RowPointer(0));
    EXPECT_EQ(copy->AxisToRead()[3], -1.0);
  }
  EXPECT_EQ(first.RowPointer(0)[3], 3.0);
  EXPECT_EQ(second.AxisToRead()[3], 3.0);
}

TEST(NodeMatrix, ResizePointsToFewerKeepsTheFirstValues) {
  cVoData node;
  MakeNode(&node, 3, 512);
  ASSERT_EQ(node.ResizePoints(0, 256), 0u);
  EXPECT_EQ(node.points, 256u);
  EXPECT_EQ(node.xEnd, 255.0);
  EXPECT_EQ(node.RowPointer(1)[255], 265.0);
  EXPECT_EQ(node.rows, 3u);
}

struct ResizeCase {
  const char* name;
  u32 doublings;
  u64 newPoints;
  ErrorCode status;
  u64 pointsAfter;
};

TEST(NodeMatrix, ResizePointsCases) {
  const ResizeCase cases[] = {
      {"same size", 0, 4, 0, 4},
      {"zero points", 0, 0, 0, 4},
      {"two doublings", 2, 0, 0, 16},
      {"to an odd count", 0, 6, 0, 6},
      {"doublings past 64 bits", 63, 0, VO_ERR_ALLOC, 4},
      {"doublings of 64", 64, 0, VO_ERR_ALLOC, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cVoData node;
    ASSERT_EQ(node.Allocate(4, 2, 1, 10.0, 13.0), 0u);
    for (u64 p = 0; p < 4; ++p) node.RowPointer(0)[p] = 10.0 + p;
    EXPECT_EQ(node.ResizePoints(c.doublings, c.newPoints), c.status);
    EXPECT_EQ(node.points, c.pointsAfter);
    EXPECT_EQ(node.xEnd, 10.0 + c.pointsAfter - 1);
  }
  cVoData empty;
  EXPECT_EQ(empty.ResizePoints(1, 0), VO_ERR_MISSING_DATA_OBJECT);
}

// The added x values follow x start + k (x end - x start) / (points - 1) in that order of
// operations; k times a precomputed step rounds differently (0.2 instead of 0.2000...04 here).
TEST(NodeMatrix, ResizePointsContinuesTheGridInItsOrderOfOperations) {
  cVoData node;
  ASSERT_EQ(node.Allocate(4, 1, 1, 0.0, 0.1), 0u);
  for (u64 p = 0; p < 4; ++p) node.RowPointer(0)[p] = p * 0.1 / 3;
  ASSERT_EQ(node.ResizePoints(1, 0), 0u);
  for (u64 k = 4; k < 8; ++k) EXPECT_EQ(node.RowPointer(0)[k], 0.0 + static_cast<f64>(k) * 0.1 / 3.0) << k;
  EXPECT_EQ(node.xEnd, 7 * 0.1 / 3.0);
}

// A single point has no step to continue: the added x values repeat the start.
TEST(NodeMatrix, ResizePointsOfASinglePoint) {
  cVoData node;
  ASSERT_EQ(node.Allocate(1, 2, 1, 3.0, 3.0), 0u);
  node.RowPointer(0)[0] = 3.0;
  ASSERT_EQ(node.ResizePoints(1, 0), 0u);
  EXPECT_EQ(Row(node, 0), std::vector<f64>({3.0, 3.0}));
  EXPECT_EQ(node.xEnd, 3.0);
}

}  // namespace
