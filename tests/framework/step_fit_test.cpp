// The FIT step from task scripts: every model on a small curve, the result row, the step
// parameters, the report and the statuses for bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "framework/data/snapshots.h"
#include "runtime/special_reals.h"
#include "runtime/strings.h"
#include "spectra/profile_fits.h"

namespace {

using namespace engine_test;

// Returns n evenly spaced values starting at `first`. For example, Grid(0, 0.5, 12) gives 0, 0.5,
// …, 5.5, and n = 0 gives an empty vector.
std::vector<f64> Grid(f64 first, f64 step, u64 n) {
  std::vector<f64> x(n);
  for (u64 i = 0; i < n; ++i) x[i] = first + step * static_cast<f64>(i);
  return x;
}

// Samples f at each x, keeping the length and order of x, so the result pairs point by point with
// the grid.
std::vector<f64> Apply(const std::vector<f64>& x, const std::function<f64(f64)>& f) {
  std::vector<f64> y;
  for (f64 v : x) y.push_back(f(v));
  return y;
}

// Each test loads one curve under root and set, runs FIT script lines on it, then reads the step
// parameters, the result row, the last report and the last message box.
class FitStepTest : public EngineTest {
 protected:
  // Root -> set -> one curve block.
  cVoData* Load(const std::vector<f64>& x, const std::vector<f64>& y) {
    // Load may be called more than once in a test, so the previous tree is closed before a fresh
    // root with one set and one curve is installed.
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    auto* set = new cVoData(0);
    context->dataRoot->AddChild(set);
    set->AddChild(NewCurve(x, y));
    return set->FirstChild();
  }
  cVoData* Curve() const { return Set(0)->FirstChild(); }
  // The script line of one FIT task on the curve.
  ErrorCode Fit(u64 mode, const std::string& parameters) {
    // Fit(2, "0, -1, 2") becomes "#FIT, 2, 0, 0z0, , 0, -1, 2": the mode, level 0, zone 0z0, an
    // empty field, then the step parameters. Their first two values give the first and last point
    // of the window, and -1 means the last point.
    return RunScript(("#FIT, " + std::to_string(mode) + ", 0, 0z0, , " + parameters).c_str());
  }
  std::vector<f64> ResultRow() const {
    const cVoData* c = Curve();
    // Starts at row 1 and returns the first row flagged ROW_RESULT, one value per point. If no
    // such row exists, it returns an empty vector.
    for (u64 r = 1; r < c->rows; ++r)
      if (c->rowFlags[r] == ROW_RESULT) return std::vector<f64>(c->RowPointer(r), c->RowPointer(r) + c->points);
    return {};
  }
  // Gives an empty string when no report has been recorded, so a find() on it fails instead of
  // reading past the end.
  std::string ReportText() const { return recorder.reports.empty() ? "" : recorder.reports.back().text; }
  std::string LastMessage() const {
    auto boxes = ui->Of(vo::os::UiRequest::kMessageBox);
    return boxes.empty() ? "" : boxes.back().text;
  }
};

TEST_F(FitStepTest, StraightLine) {
  const std::vector<f64> x = Grid(0, 0.5, 12);
  Load(x, Apply(x, [](f64 v) { return 2 * v + 1; }));
  // Mode 1 keeps the step parameters' address in the task record: run the task directly.
  Evp task;
  // InitEvp sets the fields this test leaves alone. The parameters "0,-1" ask for the whole curve,
  // and the task reaches LC_RUN_TASK through context->argument.
  InitEvp(&task);
  task.id = EVP_FIT;
  task.mode = 1;
  task.level = 0;
  task.zone = 0;
  task.parameters = NewCopyStringExA("0,-1", 0);
  context->argument = reinterpret_cast<u64>(&task);
  context->flags |= CTX_NO_SNAPSHOT;
  // Clearing the recorder here makes the later reports.size() == 1 count only this run.
  recorder.Clear();
  LibCommand(LC_RUN_TASK, context);
  ASSERT_EQ(context->status, 0u);
  // For y = 2x + 1, the slope goes to stepParameters[0] and the intercept to [1]. Noiseless data
  // allows exact equality.
  EXPECT_EQ(Curve()->stepParameters[0], 2.0);
  EXPECT_EQ(Curve()->stepParameters[1], 1.0);
  EXPECT_EQ(task.resultRef, static_cast<void*>(Curve()->stepParameters));
  const std::vector<f64> fit = ResultRow();
  ASSERT_EQ(fit.size(), x.size());
  for (u64 i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(fit[i], 2 * x[i] + 1);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(ReportText().find(" Linear fit: y = a * x + b\n"), std::string::npos);
  EXPECT_NE(ReportText().find(" R^2: "), std::string::npos);
  EXPECT_NE(ReportText().find(" a:          2.0000\n b:          1.0000\n"), std::string::npos) << ReportText();
  // The task was built by hand, so the test releases it itself.
  vo::ReleaseEvp(&task);
}

TEST_F(FitStepTest, PolynomialAndItsMissingDegree) {
  const std::vector<f64> x = Grid(-1, 0.25, 9);
  Load(x, Apply(x, [](f64 v) { return 1 - 2 * v + 3 * v * v; }));
  // For 1 - 2v + 3v², p[0] holds the degree 3.0 as stated, p[1..3] hold the coefficients in
  // ascending powers, and p[4] stays NaN after the last coefficient.
  ASSERT_EQ(Fit(2, "0, -1, 2"), 0u);
  const f64* p = Curve()->stepParameters;
  EXPECT_EQ(p[0], 3.0);
  EXPECT_NEAR(p[1], 1.0, 1e-12);
  EXPECT_NEAR(p[2], -2.0, 1e-12);
  EXPECT_NEAR(p[3], 3.0, 1e-12);
  EXPECT_TRUE(std::isnan(p[4]));
  EXPECT_NE(ReportText().find(" Order 2\n"), std::string::npos);
  EXPECT_NE(ReportText().find(" a2: "), std::string::npos);
  EXPECT_NE(ReportText().find(" Residuals RMS: "), std::string::npos);

  // Without a degree: the message, 21, and the tree as it was.
  EXPECT_EQ(Fit(2, "0, -1"), VO_ERR_MISSING_PARAMETERS);
  // The same failure appears both as a message box and in the report.
  EXPECT_EQ(LastMessage(), "Missing polynomial degree.");
  EXPECT_NE(ReportText().find("Missing parameters"), std::string::npos);
  // A degree that leaves fewer points than coefficients is refused.
  EXPECT_EQ(Fit(2, "0, -1, 9"), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(Fit(2, "0, -1, 1e30"), VO_ERR_ILLEGAL_ARGUMENT);
}

TEST_F(FitStepTest, WindowLeavesTheRestOfTheResultRowNaN) {
  const std::vector<f64> x = Grid(0, 1, 10);
  Load(x, Apply(x, [](f64 v) { return 3 - v; }));
  // The window "2, 6" fits points 2 to 6 inclusive, and every point outside it stays NaN in the
  // result row.
  ASSERT_EQ(Fit(1, "2, 6"), 0u);
  const std::vector<f64> fit = ResultRow();
  ASSERT_EQ(fit.size(), 10u);
  for (u64 i = 0; i < 10; ++i) {
    if (i >= 2 && i <= 6) {
      EXPECT_DOUBLE_EQ(fit[i], 3 - x[i]);
    } else {
      EXPECT_TRUE(std::isnan(fit[i])) << i;
    }
  }
  // A second fit overwrites the same result row.
  ASSERT_EQ(Fit(1, "0, -1"), 0u);
  // Three rows remain: x, data and one result row, so the second fit did not append a row.
  EXPECT_EQ(Curve()->rows, 3u);
}

TEST_F(FitStepTest, SumOfExponentials) {
  const std::vector<f64> x = Grid(0, 0.05, 100);
  // The data are an offset of 0.05 plus exponentials of rates 8 and 0.5, with a 1e-3 sine ripple
  // that the fit must not count as a component.
  Load(x, Apply(x, [](f64 v) { return 0.05 + std::exp(-8 * v) + std::exp(-0.5 * v) + 1e-3 * std::sin(37 * v); }));
  ASSERT_EQ(Fit(3, "0, -1"), 0u);
  const f64* p = Curve()->stepParameters;
  // p[0] is the number of components found, and p[2], p[3] are the rates 0.5 then 8. p[1] is not
  // checked.
  EXPECT_EQ(p[0], 2.0);
  EXPECT_NEAR(p[2], 0.5, 0.05) << "rates in ascending order";
  EXPECT_NEAR(p[3], 8.0, 0.5);
  EXPECT_NE(ReportText().find(" Components Found: 2\n"), std::string::npos);
  EXPECT_NE(ReportText().find(" Weights[%],  Rates[1/s], T[s]:\n"), std::string::npos);
  const std::vector<f64> fit = ResultRow();
  for (u64 i = 0; i < x.size(); ++i) EXPECT_NEAR(fit[i], Curve()->RowPointer(1)[i], 5e-3);

  // A third parameter presets the number of components instead of searching for it.
  ASSERT_EQ(Fit(3, "0, -1, 3"), 0u);
  EXPECT_EQ(Curve()->stepParameters[0], 3.0);
  EXPECT_NE(ReportText().find(" Components Preset: 3\n"), std::string::npos);

  // The window "0, 2" holds only three points.
  EXPECT_EQ(Fit(3, "0, 2"), VO_ERR_EVAL_WINDOW_TOO_SMALL);
}

TEST_F(FitStepTest, SumOfExponentialsOnADataSetListsTheComponents) {
  // The set itself holds the curve: its attached node lists the components, rates and
  // amplitudes, and keeps a rate distribution that followed older components.
  const std::vector<f64> x = Grid(0, 0.05, 80);
  const std::vector<f64> y = Apply(x, [](f64 v) { return 2 * std::exp(-4 * v) + 1e-3 * std::cos(23 * v); });
  vo::CloseData(context);
  context->dataRoot = new cVoData(0);
  cVoData* set = NewCurve(x, y);
  context->dataRoot->AddChild(set);
  // stepParameters[0] = 1 declares one older component. The older curve's first point (10, 0.5) is
  // that component, and (0.1, 0.2), (1.0, 0.3) are the distribution.
  set->stepParameters[0] = 1.0;  // one older component in front of a two-point distribution
  set->older = NewCurve({10.0, 0.1, 1.0}, {0.5, 0.2, 0.3});
  ASSERT_EQ(RunScript("#FIT, 3, 0, 0, , 0, -1, 1"), 0u);
  const cVoData* list = Set(0)->older;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->points, 3u);
  // The new component (rate 4, amplitude 2) takes index 0 in place of the older one at 10, and the
  // two distribution points follow. This gives 3 points, xStart 0.1 and xEnd about 4.
  EXPECT_NEAR(list->RowPointer(0)[0], 4.0, 0.01);
  EXPECT_NEAR(list->RowPointer(1)[0], 2.0, 0.01);
  EXPECT_EQ(list->RowPointer(0)[1], 0.1);
  EXPECT_EQ(list->RowPointer(1)[2], 0.3);
  EXPECT_EQ(list->stepParameters[0], 1.0);
  EXPECT_EQ(list->xStart, 0.1);
  EXPECT_NEAR(list->xEnd, 4.0, 0.01);
}

TEST_F(FitStepTest, GaussianAndGaussianPlusExponential) {
  const std::vector<f64> x = Grid(0, 0.05, 60);
  Load(x, Apply(x, [](f64 v) { return 1.2 * std::exp(-0.8 * v * v) + 0.3; }));
  ASSERT_EQ(Fit(4, "0, -1"), 0u);
  const f64* p = Curve()->stepParameters;
  // p[0] is the offset 0.3, p[1] the amplitude 1.2, and p[2] is expected at 0.8, the factor of v²
  // in the data.
  EXPECT_NEAR(p[0], 0.3, 1e-4);
  EXPECT_NEAR(p[1], 1.2, 1e-4);
  EXPECT_NEAR(p[2], 0.8, 1e-4);
  EXPECT_NE(ReportText().find(" Gaussian fit: A*exp(-(R*x)^2)+B\n"), std::string::npos);

  Load(x, Apply(x, [](f64 v) { return std::exp(-(2 * v) * (2 * v)) + 0.8 * std::exp(-0.7 * v) + 0.1; }));
  ASSERT_EQ(Fit(5, "0, -1"), 0u);
  // The order is offset, Gaussian amplitude, Gaussian factor 2 from (2v)², exponential amplitude,
  // then rate.
  const f64 expected[5] = {0.1, 1.0, 2.0, 0.8, 0.7};
  for (u64 k = 0; k < 5; ++k) EXPECT_NEAR(Curve()->stepParameters[k], expected[k], 5e-3) << k;
  EXPECT_NE(ReportText().find(" Gaussian + Exponential:\n"), std::string::npos);
}

TEST_F(FitStepTest, DispersionModels) {
  const std::vector<f64> v = Grid(0.05, 0.25, 60);
  // Each case holds the model's mode, data function, step parameters, expected values and a
  // fragment of the report line.
  struct Case {
    const char* name;
    u64 mode;
    std::function<f64(f64)> y;
    std::string parameters;
    f64 offset, eta, tau, c;
    const char* line;
  } cases[] = {
      {"BPP", 6, [](f64 u) { return 2.0 * (1 / (1 + u * u * 0.25) + 1 / (0.25 + u * u * 0.25)) + 0.4; }, "0,-1,1",
       0.4, ___NAN, 0.5, 2.0, " BPP: Sum"},
      {"Weibull", 7, [](f64 u) { return 3.0 / (1 + std::pow(0.5 * u, 1.5)) + 0.2; }, "0,-1,1", 0.2, 1.5, 0.5, 3.0,
       " Weibull: Sum_i"},
      {"Solomon without offset", 8,
       [](f64 u) {
         // With t = 0.5u, tau is expected at 0.5. The expected offset is 0, matching the extra
         // fourth parameter 0 in "0,-1,1,0".
         const f64 t = 0.5 * u;
         return 0.5 * (1 / (1 + 99.0 * t * 99.0 * t) + 3 / (1 + t * t) + 6 / (1 + 101.0 * t * 101.0 * t));
       },
       "0,-1,1,0", 0.0, 100.0, 0.5, 0.5, " Solomon:\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Load(v, Apply(v, tc.y));
    ASSERT_EQ(Fit(tc.mode, tc.parameters), 0u);
    const f64* p = Curve()->stepParameters;
    // p[0] is the component count 1 and p[1] the offset. BPP has no eta, so its tau and c sit one
    // slot lower than those of the other models.
    EXPECT_EQ(p[0], 1.0);
    EXPECT_NEAR(p[1], tc.offset, 5e-3);
    const u64 base = tc.mode == 6 ? 2 : 3;
    if (tc.mode != 6) {
      // Tolerances are relative: 0.5% of each expected value.
      EXPECT_NEAR(p[2], tc.eta, 5e-3 * tc.eta);
    }
    EXPECT_NEAR(p[base], tc.tau, 5e-3 * tc.tau);
    EXPECT_NEAR(p[base + 1], tc.c, 5e-3 * tc.c);
    EXPECT_NE(ReportText().find(tc.line), std::string::npos);
    EXPECT_NE(ReportText().find(" tau0: "), std::string::npos);
  }
  // BPP and Weibull refuse too many components with the same status but different messages.
  EXPECT_EQ(Fit(6, "0,-1,10"), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(LastMessage(), "Too many components for BPP");
  EXPECT_EQ(Fit(7, "0,-1,7"), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(LastMessage(), "Too many components");
}

TEST_F(FitStepTest, SolomonBloembergenMorganProfile) {
  // A profile of the model itself at the step's starting values with a changed q: the fit
  // ends near it and the fitted curve is data minus residual.
  std::vector<f64> nu;
  // 30 frequencies are spaced logarithmically from 0.01 to 100, four decades in 29 steps.
  for (u64 i = 0; i < 30; ++i) nu.push_back(0.01 * std::pow(10.0, 4.0 * i / 29.0));
  const f64 physical[9] = {3.0, 2.7e-10, 1000.0, 1e10, 1e-7, 1e-9, 1e-10, 1e-9, 1e-10};
  const u32 terms = AQUA_INNER_DIPOLAR | AQUA_INNER_SCALAR | AQUA_OUTER_SPHERE;
  // The data are the model itself, evaluated with three terms, so an exact fit exists.
  Load(nu, Apply(nu, [&](f64 v) { return vo::AquaIonRate(physical, terms, v); }));
  ASSERT_EQ(Fit(9, "0, -1"), 0u);
  const f64* p = Curve()->stepParameters;
  EXPECT_EQ(p[0], 0.0) << "the offset is held";
  const std::vector<f64> fit = ResultRow();
  f64 worst = 0;
  // The worst deviation of the fit from the data (row 1) is taken relative to the fitted value.
  for (u64 i = 0; i < nu.size(); ++i) worst = std::max(worst, std::abs(fit[i] - Curve()->RowPointer(1)[i]) / fit[i]);
  EXPECT_LT(worst, 0.05);
  EXPECT_NE(ReportText().find(" mode: Solomon-Bloembergen-Morgan\n"), std::string::npos);
  EXPECT_NE(ReportText().find(" r_IS   = "), std::string::npos);
}

TEST_F(FitStepTest, FailuresLeaveTheCurveAlone) {
  // Without the snapshot the step itself must leave the node as it was.
  const std::vector<f64> x = Grid(0, 1, 6);
  // The curve is y = x on 6 points. The snapshot is turned off, so only the step can keep the node
  // unchanged; `before` is the copy compared after each failure.
  Load(x, Apply(x, [](f64 v) { return v; }));
  context->flags |= CTX_NO_SNAPSHOT;
  const std::unique_ptr<cVoData> before(new cVoData(*Curve()));
  struct Case {
    const char* name;
    u64 mode;
    const char* parameters;
    ErrorCode status;
  } cases[] = {
      {"mode above 9", 10, "0, -1", VO_ERR_UNKNOWN_TASK_MODE},
      {"polynomial without degree", 2, "0, -1", VO_ERR_MISSING_PARAMETERS},
      {"too many BPP components", 6, "0, -1, 12", VO_ERR_ILLEGAL_PARAMETERS},
      {"window of three points", 3, "1, 3", VO_ERR_EVAL_WINDOW_TOO_SMALL},
      {"Gaussian on two points", 4, "4, 5", VO_ERR_ILLEGAL_ARGUMENT},
      // A preset count of exponentials beyond 20 would run the minimiser for days.
      {"21 exponentials", 3, "0, -1, 21", VO_ERR_ILLEGAL_PARAMETERS},
      {"161 exponentials", 3, "0, -1, 161", VO_ERR_ILLEGAL_PARAMETERS},
      {"2^40 exponentials", 3, "0, -1, 1099511627776", VO_ERR_ILLEGAL_PARAMETERS},
  };
  for (const Case& tc : cases) {
    // Every case must return its status and leave the curve identical to `before`.
    EXPECT_EQ(Fit(tc.mode, tc.parameters), tc.status) << tc.name;
    ExpectSameNode(Curve(), before.get(), tc.name);
  }
  // The last case, 2^40 exponentials, leaves this message.
  EXPECT_EQ(LastMessage(), "Too many components");

  // A node with one row has no curve to fit.
  auto* flat = new cVoData(0);
  // The node is allocated with a single row, as the comment above says, so it holds values but no
  // curve.
  ASSERT_EQ(flat->Allocate(5, 1, 0, 0, 4), 0u);
  Set(0)->AddChild(flat);
  EXPECT_EQ(RunScript("#FIT, 1, 0, 0z0b1, , 0, -1"), VO_ERR_MISSING_INPUT);
}

}  // namespace
