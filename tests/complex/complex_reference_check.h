// Shared helpers of the complex tests: the rows of the generated reference tables and the
// relative error of a computed complex value against the expected one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "runtime/complex_value.h"

namespace complex_test {

inline constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
inline constexpr f64 kInf = std::numeric_limits<f64>::infinity();
inline constexpr f64 kEps = 0x1p-52;

struct UnaryRow {
  const char* function;
  int point;  // index into kGrid
  f64 re, im;
  f64 condition;
};

struct ArgRow {
  const char* function;
  f64 x, y;
  f64 a, b, c;
  f64 re, im;
  f64 condition;
};

// |got - want| / |want| (the absolute error where want is 0), part by part combined.
inline f64 RelativeError(COMPLEX got, COMPLEX want) {
  const f64 norm = std::hypot(want.re, want.im);
  const f64 diff = std::hypot(got.re - want.re, got.im - want.im);
  if (std::isnan(diff)) return kInf;
  return norm > 0.0 ? diff / norm : diff;
}

// The worst errors of one function over a table: in absolute terms where the function is
// well conditioned (condition <= 10), and in units of (1 + condition) eps everywhere.
struct ErrorSummary {
  u64 points = 0;
  f64 worstWellConditioned = 0.0;
  f64 worstScaled = 0.0;

  void Add(f64 error, f64 condition) {
    ++points;
    if (condition <= 10.0) worstWellConditioned = std::max(worstWellConditioned, error);
    worstScaled = std::max(worstScaled, error / ((1.0 + condition) * kEps));
  }
};

// Checks every row against (base + 2 condition) eps and prints one summary line per function.
class AccuracyReport {
 public:
  explicit AccuracyReport(const char* title) : title_(title) {}
  ~AccuracyReport() {
    std::printf("\n%s: worst relative error against mpmath\n", title_);
    std::printf("  %-20s %8s %16s %22s\n", "function", "points", "cond <= 10", "in (1 + cond) eps");
    for (const auto& [name, s] : summaries_)
      std::printf("  %-20s %8llu %16.3g %22.3g\n", name.c_str(), static_cast<unsigned long long>(s.points),
                  s.worstWellConditioned, s.worstScaled);
  }

  // The check of one row; base is the rounding the method may add, in eps.
  ::testing::AssertionResult Check(const std::string& name, COMPLEX got, COMPLEX want, f64 condition, f64 base) {
    const f64 error = RelativeError(got, want);
    summaries_[name].Add(error, condition);
    const f64 allowed = (base + 2.0 * condition) * kEps;
    // Results in the subnormal range carry an absolute rounding of their own.
    const f64 size = std::hypot(want.re, want.im);
    const f64 floor = size > 0.0 ? 4 * std::numeric_limits<f64>::denorm_min() / size : 0.0;
    if (error <= allowed + floor) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": got (" << got.re << ", " << got.im << ") want (" << want.re
                                         << ", " << want.im << "), error " << error / kEps << " eps, allowed "
                                         << allowed / kEps << " eps";
  }

 private:
  const char* title_;
  std::map<std::string, ErrorSummary> summaries_;
};

}  // namespace complex_test
