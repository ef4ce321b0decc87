// Shared helpers of the scalar tests: the row of a generated reference table and the checks
// of a computed value against an expected one.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>

#include "runtime/vo_types.h"

namespace scalar_test {

inline constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
inline constexpr f64 kInf = std::numeric_limits<f64>::infinity();
inline constexpr f64 kEpsilon = 0x1p-52;
inline constexpr f64 kSubnormalFloor = 2 * std::numeric_limits<f64>::denorm_min();

// One generated row: the routine (or "routine.output" for a value it stores through a
// pointer), up to three arguments, the exact result rounded to a double, and the tolerance
// as a relative error in units of eps plus an absolute error.
struct RefCase {
  const char* function;
  f64 x, y, z;
  f64 expected;
  f64 tolerance_eps;
  f64 tolerance_abs;
};

using Evaluator = std::function<f64(f64, f64, f64)>;
using EvaluatorTable = std::map<std::string, Evaluator>;

inline u64 AsU64(f64 v) { return static_cast<u64>(v); }
inline i64 AsI64(f64 v) { return static_cast<i64>(v); }

inline ::testing::AssertionResult WithinTolerance(f64 got, f64 want, f64 tolerance_eps, f64 tolerance_abs = 0) {
  const f64 allowed = tolerance_eps * kEpsilon * std::fabs(want) + tolerance_abs + kSubnormalFloor;
  if (std::isinf(want) ? got == want : std::fabs(got - want) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "got " << got << " want " << want << std::defaultfloat
                                       << " (" << std::fabs(got - want) / (kEpsilon * std::fabs(want))
                                       << " eps, allowed " << tolerance_eps << ")";
}

// Same value, bit for bit where it matters: both NaN, or equal with the same sign of zero.
inline ::testing::AssertionResult SameValue(f64 got, f64 want) {
  if (std::isnan(want) ? std::isnan(got) : (got == want && std::signbit(got) == std::signbit(want)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << " (" << std::hexfloat << got << ") want " << want;
}

template <std::size_t N>
void CheckReferenceTable(const RefCase (&table)[N], const EvaluatorTable& evaluators) {
  for (const RefCase& c : table) {
    const auto it = evaluators.find(c.function);
    ASSERT_NE(it, evaluators.end()) << "no evaluator for " << c.function;
    const f64 got = it->second(c.x, c.y, c.z);
    EXPECT_TRUE(WithinTolerance(got, c.expected, c.tolerance_eps, c.tolerance_abs))
        << c.function << "(" << std::hexfloat << c.x << ", " << c.y << ", " << c.z << ")";
  }
}

// A convention case: the routine, its arguments and the exact value it must give.
struct ExactCase {
  const char* function;
  f64 x, y, z;
  f64 expected;
};

template <std::size_t N>
void CheckExactTable(const ExactCase (&table)[N], const EvaluatorTable& evaluators) {
  for (const ExactCase& c : table) {
    const auto it = evaluators.find(c.function);
    ASSERT_NE(it, evaluators.end()) << "no evaluator for " << c.function;
    EXPECT_TRUE(SameValue(it->second(c.x, c.y, c.z), c.expected))
        << c.function << "(" << c.x << ", " << c.y << ", " << c.z << ")";
  }
}

// A computed value beside the exact value it must equal, with what it was computed from.
struct NamedValue {
  const char* what;
  f64 got, want;
};

inline void CheckSameValues(std::initializer_list<NamedValue> values) {
  for (const NamedValue& v : values) EXPECT_TRUE(SameValue(v.got, v.want)) << v.what;
}

}  // namespace scalar_test
