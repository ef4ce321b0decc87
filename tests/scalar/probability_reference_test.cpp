// Every density, distribution function and quantile, every field of the property records, the
// single properties and the characteristic and moment-generating functions against the
// committed reference tables (mpmath at 40 digits, checked against SciPy), on dense grids of
// each routine's domain. Each row carries its own tolerance: a few eps times (1 + the condition
// number of the routine at that point). The last test prints the figures of each routine: its
// worst relative error, the worst where the condition number is below 10, and the worst error
// in units of eps (1 + condition).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "scalar/characteristic_functions.h"
#include "scalar/distribution_properties.h"
#include "scalar/distributions.h"

namespace {

// Quiet NaN and infinity, used for unmatched property fields and for NaN errors in the figures.
constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kInf = std::numeric_limits<f64>::infinity();
// 2^-52, the spacing of doubles just above 1; tolerances are stated as multiples of it.
constexpr f64 kEps = 0x1p-52;

// One reference point: a routine name, up to four arguments (unused ones ignored by the
// evaluator), the reference value, the allowed relative error in eps, and the condition number at
// that point.
struct Row {
  const char* function;
  f64 a0, a1, a2, a3;
  f64 expected;
  f64 tolerance_eps;
  f64 condition;
};

// Both tables are filled by the generated include files; each entry is a brace-initialised Row.
constexpr Row kDistributionRows[] = {
#include "tests/scalar/probability_reference.inc"
};
constexpr Row kPropertyRows[] = {
#include "tests/scalar/probability_properties.inc"
};

// Truncates toward zero, so a count stored as 3.0 in a row becomes 3.
u64 U(f64 v) { return static_cast<u64>(v); }

using Evaluator = std::function<f64(const Row&)>;

// Built once on first call and then shared. The key is the name as it appears in the rows, and the
// complex results get two keys, ".re" and ".im", one per part.
const std::map<std::string, Evaluator>& Evaluators() {
  static const std::map<std::string, Evaluator> table = {
      {"pDfNormal0", [](const Row& r) { return pDfNormal0(r.a0); }},
      {"pDfNormal", [](const Row& r) { return pDfNormal(r.a0, r.a1, r.a2); }},
      {"pCfNormal0", [](const Row& r) { return pCfNormal0(r.a0); }},
      {"pCfNormal", [](const Row& r) { return pCfNormal(r.a0, r.a1, r.a2); }},
      {"pQfNormal0", [](const Row& r) { return pQfNormal0(r.a0); }},
      {"pQfNormal", [](const Row& r) { return pQfNormal(r.a0, r.a1, r.a2); }},
      {"pDfCauchy0", [](const Row& r) { return pDfCauchy0(r.a0); }},
      {"pDfCauchy", [](const Row& r) { return pDfCauchy(r.a0, r.a1, r.a2); }},
      {"pCfCauchy0", [](const Row& r) { return pCfCauchy0(r.a0); }},
      {"pCfCauchy", [](const Row& r) { return pCfCauchy(r.a0, r.a1, r.a2); }},
      {"pQfCauchy0", [](const Row& r) { return pQfCauchy0(r.a0); }},
      {"pQfCauchy", [](const Row& r) { return pQfCauchy(r.a0, r.a1, r.a2); }},
      {"pDfExponential0", [](const Row& r) { return pDfExponential0(r.a0); }},
      {"pDfExponential", [](const Row& r) { return pDfExponential(r.a0, r.a1); }},
      {"pCfExponential0", [](const Row& r) { return pCfExponential0(r.a0); }},
      {"pCfExponential", [](const Row& r) { return pCfExponential(r.a0, r.a1); }},
      {"pQfExponential0", [](const Row& r) { return pQfExponential0(r.a0); }},
      {"pQfExponential", [](const Row& r) { return pQfExponential(r.a0, r.a1); }},
      {"pDfLogistic", [](const Row& r) { return pDfLogistic(r.a0, r.a1, r.a2); }},
      {"pCfLogistic", [](const Row& r) { return pCfLogistic(r.a0, r.a1, r.a2); }},
      {"pCfULogistic", [](const Row& r) { return pCfULogistic(r.a0, r.a1, r.a2); }},
      {"pQfLogistic", [](const Row& r) { return pQfLogistic(r.a0, r.a1, r.a2); }},
      {"pDfWeibull", [](const Row& r) { return pDfWeibull(r.a0, r.a1, r.a2); }},
      {"pCfWeibull", [](const Row& r) { return pCfWeibull(r.a0, r.a1, r.a2); }},
      {"pCfUWeibull", [](const Row& r) { return pCfUWeibull(r.a0, r.a1, r.a2); }},
      {"pDfMaxwellBoltzmann", [](const Row& r) { return pDfMaxwellBoltzmann(r.a0, r.a1); }},
      {"pCfMaxwellBoltzmann", [](const Row& r) { return pCfMaxwellBoltzmann(r.a0, r.a1); }},
      {"pDfStudent0", [](const Row& r) { return pDfStudent0(r.a0, r.a1); }},
      {"pDfStudent", [](const Row& r) { return pDfStudent(r.a0, r.a1, r.a2, r.a3); }},
      {"pCfStudent0", [](const Row& r) { return pCfStudent0(r.a0, r.a1); }},
      {"pCfStudent", [](const Row& r) { return pCfStudent(r.a0, r.a1, r.a2, r.a3); }},
      {"pQfStudent0", [](const Row& r) { return pQfStudent0(r.a0, r.a1); }},
      {"pQfStudent", [](const Row& r) { return pQfStudent(r.a0, r.a1, r.a2, r.a3); }},
      {"pDfChiSquare", [](const Row& r) { return pDfChiSquare(r.a0, U(r.a1)); }},
      {"pCfChiSquare", [](const Row& r) { return pCfChiSquare(r.a0, U(r.a1)); }},
      {"pQfChiSquare", [](const Row& r) { return pQfChiSquare(r.a0, U(r.a1)); }},
      {"pDfFisherSnedecor", [](const Row& r) { return pDfFisherSnedecor(r.a0, r.a1, r.a2); }},
      {"pCfFisherSnedecor", [](const Row& r) { return pCfFisherSnedecor(r.a0, r.a1, r.a2); }},
      {"pQfFisherSnedecor", [](const Row& r) { return pQfFisherSnedecor(r.a0, r.a1, r.a2); }},
      {"pDfBeta", [](const Row& r) { return pDfBeta(r.a0, r.a1, r.a2); }},
      {"pCfBeta", [](const Row& r) { return pCfBeta(r.a0, r.a1, r.a2); }},
      {"pQfBeta", [](const Row& r) { return pQfBeta(r.a0, r.a1, r.a2); }},
      {"pMfPoisson", [](const Row& r) { return pMfPoisson(U(r.a0), r.a1); }},
      {"pCfPoisson", [](const Row& r) { return pCfPoisson(U(r.a0), r.a1); }},
      {"pMfPoisson0", [](const Row& r) { return pMfPoisson0(U(r.a0)); }},
      {"pCfPoisson0", [](const Row& r) { return pCfPoisson0(U(r.a0)); }},
      {"pMfContPoisson", [](const Row& r) { return pMfContPoisson(r.a0, r.a1); }},
      {"pCfContPoisson", [](const Row& r) { return pCfContPoisson(r.a0, r.a1); }},
      {"pMeanWeibull", [](const Row& r) { return pMeanWeibull(r.a0, r.a1); }},
      {"pMedianWeibull", [](const Row& r) { return pMedianWeibull(r.a0, r.a1); }},
      {"pModeWeibull", [](const Row& r) { return pModeWeibull(r.a0, r.a1); }},
      {"pMeanMaxwellBoltzmann", [](const Row& r) { return pMeanMaxwellBoltzmann(r.a0); }},
      {"pModeMaxwellBoltzmann", [](const Row& r) { return pModeMaxwellBoltzmann(r.a0); }},
      {"pVarianceMaxwellBoltzmann", [](const Row& r) { return pVarianceMaxwellBoltzmann(r.a0); }},
      {"pEntropyMaxwellBoltzmann", [](const Row& r) { return pEntropyMaxwellBoltzmann(r.a0); }},
      {"pVarianceLogistic", [](const Row& r) { return pVarianceLogistic(r.a0); }},
      {"pEntropyLogistic", [](const Row& r) { return pEntropyLogistic(r.a0); }},
      {"pFisherInfoBernoulli", [](const Row& r) { return pFisherInfoBernoulli(r.a0); }},
      {"pcChfNormal.re", [](const Row& r) { return pcChfNormal(r.a0, r.a1, r.a2).re; }},
      {"pcChfNormal.im", [](const Row& r) { return pcChfNormal(r.a0, r.a1, r.a2).im; }},
      {"pcChfCauchy.re", [](const Row& r) { return pcChfCauchy(r.a0, r.a1, r.a2).re; }},
      {"pcChfCauchy.im", [](const Row& r) { return pcChfCauchy(r.a0, r.a1, r.a2).im; }},
      {"pcChfExponential.re", [](const Row& r) { return pcChfExponential(r.a0, r.a1).re; }},
      {"pcChfExponential.im", [](const Row& r) { return pcChfExponential(r.a0, r.a1).im; }},
      {"pcChfPoisson.re", [](const Row& r) { return pcChfPoisson(r.a0, r.a1).re; }},
      {"pcChfPoisson.im", [](const Row& r) { return pcChfPoisson(r.a0, r.a1).im; }},
      {"pcChfUniform.re", [](const Row& r) { return pcChfUniform(r.a0, r.a1, r.a2).re; }},
      {"pcChfUniform.im", [](const Row& r) { return pcChfUniform(r.a0, r.a1, r.a2).im; }},
      {"pcChfBernoulli.re", [](const Row& r) { return pcChfBernoulli(r.a0, r.a1).re; }},
      {"pcChfBernoulli.im", [](const Row& r) { return pcChfBernoulli(r.a0, r.a1).im; }},
      {"pMgfNormal", [](const Row& r) { return pMgfNormal(r.a0, r.a1, r.a2); }},
      {"pMgfExponential", [](const Row& r) { return pMgfExponential(r.a0, r.a1); }},
      {"pMgfPoisson", [](const Row& r) { return pMgfPoisson(r.a0, r.a1); }},
      {"pMgfUniform", [](const Row& r) { return pMgfUniform(r.a0, r.a1, r.a2); }},
      {"pMgfBernoulli", [](const Row& r) { return pMgfBernoulli(r.a0, r.a1); }},
      {"pMGFLogistic", [](const Row& r) { return pMGFLogistic(r.a0, r.a1, r.a2); }},
      {"pMGfWeibull", [](const Row& r) { return pMGfWeibull(r.a0, r.a1, r.a2); }},
  };
  return table;
}

// "pPropsBeta.Median": the record routine of the name's first part, the field of its second.
f64 PropertyField(const Row& r, bool* known) {
  const std::string name = r.function;
  // The name is split at its first dot. A name without a dot makes find return npos, so both parts
  // become the whole name, that field is not found below, and the row is reported as unknown.
  const std::string routine = name.substr(0, name.find('.'));
  const std::string field = name.substr(name.find('.') + 1);
  PdProps p;
  *known = true;
  if (routine == "pPropsNormal") pPropsNormal(r.a0, r.a1, &p);
  else if (routine == "pPropsCauchy") pPropsCauchy(r.a0, r.a1, &p);
  else if (routine == "pPropsExponential") pPropsExponential(r.a0, &p);
  else if (routine == "pPropsUniform") pPropsUniform(r.a0, r.a1, &p);
  else if (routine == "pPropsStudent") pPropsStudent(r.a0, r.a1, r.a2, &p);
  else if (routine == "pPropsChiSquare") pPropsChiSquare(U(r.a0), &p);
  else if (routine == "pPropsFisherSnedecor") pPropsFisherSnedecor(r.a0, r.a1, &p);
  else if (routine == "pPropsBeta") pPropsBeta(r.a0, r.a1, &p);
  else if (routine == "pPropsPoisson") pPropsPoisson(r.a0, &p);
  else if (routine == "pPropsBernoulli") pPropsBernoulli(r.a0, &p);
  else *known = false;
  // Every record field is read by name after the routine has filled p; the second part of the
  // row's name selects one of them.
  const std::map<std::string, f64> fields = {
      {"Mode", p.Mode}, {"ModeDensity", p.ModeDensity}, {"Mean", p.Mean}, {"MeanDensity", p.MeanDensity},
      {"Median", p.Median}, {"MedianDensity", p.MedianDensity}, {"StdDev", p.StdDev}, {"Variance", p.Variance},
      {"MeanAbsDev", p.MeanAbsDev}, {"HalfHeightWidth", p.HalfHeightWidth}, {"LowerInflex", p.LowerInflex},
      {"UpperInflex", p.UpperInflex}, {"NhciWidth", p.NhciWidth}, {"NhciCenter", p.NhciCenter},
      {"Skewness", p.Skewness}, {"ExKurtosis", p.ExKurtosis}, {"Entropy", p.Entropy}};
  const auto it = fields.find(field);
  // An unknown routine or an unknown field both set *known to false and return NaN.
  if (!*known || it == fields.end()) {
    *known = false;
    return kNaN;
  }
  return it->second;
}

// The figures of one routine over its rows.
struct Figures {
  // The row count and the largest figures seen so far for one routine name.
  int rows = 0;
  f64 worst = 0.0;              // relative error
  f64 worstConditioned = 0.0;   // relative error where the condition number is below 10
  f64 worstInUnits = 0.0;       // error in eps (1 + condition)
  f64 worstCondition = 0.0;
};

// Static, so figures for the same routine name build up across both CheckRows calls before the
// report prints them.
std::map<std::string, Figures>& AllFigures() {
  static std::map<std::string, Figures> figures;
  return figures;
}


template <std::size_t N>
void CheckRows(const Row (&rows)[N], bool properties) {
  for (const Row& r : rows) {
    f64 got;
    // rfind(prefix, 0) == 0 is a prefix test. Only "pProps" rows of the property table go through
    // PropertyField; single properties such as pMeanWeibull go through the evaluator map.
    if (properties && std::string(r.function).rfind("pProps", 0) == 0) {
      bool known;
      got = PropertyField(r, &known);
      // ASSERT in a void function returns from CheckRows, so the rest of that table is skipped.
      ASSERT_TRUE(known) << r.function;
    } else {
      const auto it = Evaluators().find(r.function);
      ASSERT_NE(it, Evaluators().end()) << "no evaluator for " << r.function;
      got = it->second(r);
    }
    const f64 error = std::fabs(got - r.expected);
    // A NaN result gives a NaN relative error, and the comparison below then fails because NaN
    // compares false.
    const f64 relative = error / std::fabs(r.expected);
    // For example, a tolerance of 8 allows a relative error of 8 * 2^-52, about 1.78e-15.
    EXPECT_LE(relative, r.tolerance_eps * kEps)
        << r.function << "(" << std::hexfloat << r.a0 << ", " << r.a1 << ", " << r.a2 << ", " << r.a3
        << ") = " << got << ", want " << r.expected << std::defaultfloat << " (" << relative / kEps
        << " eps, condition " << r.condition << ")";
    Figures& f = AllFigures()[r.function];
    ++f.rows;
    // NaN is mapped to infinity because std::max(worst, NaN) would return worst and drop the
    // failure from the figures.
    f.worst = std::max(f.worst, std::isnan(relative) ? kInf : relative);
    if (r.condition < 10) f.worstConditioned = std::max(f.worstConditioned, std::isnan(relative) ? kInf : relative);
    // The error in units of eps (1 + condition): a relative error of 4.4e-16 at condition 1 is
    // about 1.
    f.worstInUnits = std::max(f.worstInUnits, relative / (kEps * (1.0 + r.condition)));
    f.worstCondition = std::max(f.worstCondition, r.condition);
  }
}

// Both tables, then the accuracy table of each routine (the figures of the closing note).
TEST(ProbabilityReference, EveryRoutineOnDenseGrids) {
  // The distribution table runs first, then the properties, and the report prints only after both
  // have filled the figures.
  CheckRows(kDistributionRows, false);
  CheckRows(kPropertyRows, true);
  // The header's column widths match the row format below.
  std::printf("%-34s %6s %12s %14s %12s %10s\n", "routine", "rows", "worst rel", "worst (k<10)", "eps(1+k)",
              "max k");
  // std::map iterates in name order, so the report is alphabetical.
  for (const auto& [name, f] : AllFigures())
    std::printf("%-34s %6d %12.3g %14.3g %12.3g %10.3g\n", name.c_str(), f.rows, f.worst, f.worstConditioned,
                f.worstInUnits, f.worstCondition);
}

}  // namespace
