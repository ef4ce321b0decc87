// Accuracy maps of special functions: generated rows {function, region, up to four arguments, expected,
// scale, tolerance}, each checked as |computed - expected| <= tolerance eps scale, with the worst
// error of every function and region gathered and printed as a table (the figures the accuracy
// claims of the library rest on).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "runtime/vo_types.h"
#include "tests/scalar/reference_check.h"

namespace scalar_test {

struct MapRow {
  const char* function;
  const char* region;
  f64 x, y, z, w;
  f64 expected;
  f64 scale;
  f64 tolerance;
};

// Error in units of eps times the row's scale; an exactly matched infinity or zero counts 0.
inline f64 MapError(f64 got, const MapRow& r) {
  if (std::isinf(r.expected)) return got == r.expected ? 0.0 : kInf;
  if (std::isnan(got)) return kInf;
  const f64 excess = std::fabs(got - r.expected) - kSubnormalFloor;
  if (excess <= 0) return 0.0;
  return r.scale > 0 ? excess / (kEpsilon * r.scale) : kInf;
}

using Evaluator4 = std::function<f64(f64, f64, f64, f64)>;
using EvaluatorTable4 = std::map<std::string, Evaluator4>;

// Checks every row and prints "function  [region]  worst  tolerance" for each pair.
template <std::size_t N>
void CheckAccuracyMap(const MapRow (&rows)[N], const EvaluatorTable4& evaluators) {
  std::map<std::pair<std::string, std::string>, std::pair<f64, f64>> worst;
  for (const MapRow& r : rows) {
    const auto it = evaluators.find(r.function);
    ASSERT_NE(it, evaluators.end()) << "no evaluator for " << r.function;
    const f64 got = it->second(r.x, r.y, r.z, r.w);
    const f64 error = MapError(got, r);
    EXPECT_LE(error, r.tolerance) << r.function << "(" << r.x << ", " << r.y << ", " << r.z << ", " << r.w << ") = " << got
                                  << ", want " << r.expected << " [" << r.region << "]";
    auto& w = worst[{r.function, r.region}];
    w.first = std::fmax(w.first, error);
    w.second = r.tolerance;
  }
  for (const auto& [key, value] : worst)
    std::printf("  %-34s %-22s worst %8.2f eps  (tolerance %g)\n", key.first.c_str(), key.second.c_str(), value.first,
                value.second);
}

}  // namespace scalar_test
