/*
 * Drives FitEngine through a Problem wrapper that binds parameters by address and supplies an
 * objective that reads them back through userData. Run calls FitEngineSetup and then FitEngineRun.
 * Method 1 is a simplex and method 3 a coordinate step search; method 0 returns at once and method
 * 2 is not implemented. A variadic observer records events into globals shared by the tests: 61
 * before the first evaluation, 62 after each evaluation (whose nonzero answer ends the run with
 * that code), 63 on a new best when FIT_REPORT_BEST is set, and 64 at the end. Tests that use the
 * observer clear those globals first.
 */
#include "spectra/fit_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdarg>
#include <string>
#include <vector>

#include "runtime/special_reals.h"

namespace {

// n parameters (all free unless held) and an objective over them. The objective also keeps
// the lowest value it ever returned and where, so a test can check what the minimiser loads.
struct Problem {
  // addresses and free point into this vector, so it must never be resized after construction.
  std::vector<f64> x;
  // A parameter's address cast to u64 marks it free, and 0 holds it.
  std::vector<u64> free;
  std::vector<f64*> addresses;
  f64 (*f)(const f64* x) = nullptr;
  FitEngine engine{};
  // Starts at infinity so that the first returned value always replaces it.
  f64 lowest = INFINITY;
  std::vector<f64> lowestAt;
  u64 calls = 0;
  u64 failAtCall = 0;  // the objective answers 7 on this call (1-based); 0: never

  // userData is this, which lets Objective find the Problem behind the engine.
  Problem(std::vector<f64> start, f64 (*fn)(const f64*), FitObserver observer = nullptr, u32 flags = 0)
      : x(std::move(start)), f(fn) {
    for (auto& v : x) {
      addresses.push_back(&v);
      free.push_back(reinterpret_cast<u64>(&v));
    }
    FitEngineInit(&engine, flags, observer, this);
  }
  ~Problem() { FitEngineFree(&engine); }

  // A failure is returned before current is written, so the failed call leaves current and lowest
  // untouched. The strict < keeps the first of equal values as lowestAt.
  static u32 Objective(FitEngine* r) {
    auto* self = static_cast<Problem*>(r->userData);
    if (++self->calls == self->failAtCall) return 7;
    r->current = self->f(self->x.data());
    if (r->current < self->lowest) {
      self->lowest = r->current;
      self->lowestAt = self->x;
    }
    return 0;
  }

  // Setup reuses the engine's own flags and rebinds the parameters on every Run, so one Problem
  // can be run several times.
  ErrorCode Run(u64 method) {
    EXPECT_EQ(FitEngineSetup(&engine, engine.flags, x.size(), addresses.data(), free.data(), &Objective), 0u);
    return FitEngineRun(&engine, method);
  }
};

f64 Sq(f64 v) { return v * v; }
// The bowl's minimum is 0 at (3, -1) and the Rosenbrock minimum is 0 at (1, 1). At (0, 0) the bowl
// gives 9 + 1 = 10.
f64 Bowl(const f64* x) { return Sq(x[0] - 3) + Sq(x[1] + 1); }
f64 Rosenbrock(const f64* x) { return 100 * Sq(x[1] - x[0] * x[0]) + Sq(1 - x[0]); }
// Flat bottom: fourth powers leave the arguments of the minimum poorly determined.
f64 QuarticBottom(const f64* x) { return Sq(Sq(x[0] - 1)) + Sq(Sq(x[1] + 2)); }
// A long valley along x = y whose floor slopes only gently down toward (2, 2).
f64 FlatValley(const f64* x) { return 100 * Sq(x[1] - x[0]) + 0.01 * Sq(x[0] - 2); }
// Four parameters with different curvatures, minimum at (0, 1, 2, 3).
f64 Bowl4(const f64* x) {
  // Curvature weights 1 to 4 on the separate coordinates.
  f64 s = 0;
  for (int i = 0; i < 4; ++i) s += (i + 1) * Sq(x[i] - i);
  return s;
}

struct MinimumCase {
  const char* name;
  f64 (*f)(const f64*);
  u64 method;
  std::vector<f64> start;
  std::vector<f64> minimum;
  f64 argTol;
  u64 evaluationsSeen;  // recorded with the default settings; a run may not grow beyond 10 % more
};

// The coordinate step search is only fair on separable functions: along a valley that is
// not aligned with the axes it stops early by design.
TEST(FitEngine, FindsKnownMinima) {
  // The bound is evaluationsSeen plus a tenth in integer division; for 376 that allows 413.
  const std::vector<MinimumCase> cases = {
      {"bowl, simplex", Bowl, 1, {0, 0}, {3, -1}, 1e-6, 376},
      {"bowl, step search", Bowl, 3, {0, 0}, {3, -1}, 1e-6, 73},
      {"Rosenbrock, simplex", Rosenbrock, 1, {-1.2, 1}, {1, 1}, 1e-6, 457},
      {"quartic bottom, simplex", QuarticBottom, 1, {0.05, 0.3}, {1, -2}, 2e-2, 366},
      {"quartic bottom, step search", QuarticBottom, 3, {0.05, 0.3}, {1, -2}, 2e-2, 152},
      {"flat valley, simplex", FlatValley, 1, {-1, 1}, {2, 2}, 1e-5, 385},
      {"four-parameter bowl, simplex", Bowl4, 1, {1, 1, 1, 1}, {0, 1, 2, 3}, 1e-6, 4423},
  };
  for (const auto& c : cases) {
    Problem p(c.start, c.f);
    const ErrorCode status = p.Run(c.method);
    EXPECT_EQ(status, 0u) << c.name;
    for (size_t i = 0; i < c.minimum.size(); ++i) EXPECT_NEAR(p.x[i], c.minimum[i], c.argTol) << c.name << " x" << i;
    EXPECT_LE(c.f(p.x.data()), 1e-10) << c.name;
    // The parameters hold the lowest point ever evaluated, and current matches them.
    EXPECT_EQ(c.f(p.x.data()), p.lowest) << c.name;
    EXPECT_EQ(p.engine.best, p.lowest) << c.name;
    EXPECT_LE(p.engine.evaluations, c.evaluationsSeen + c.evaluationsSeen / 10) << c.name;
    RecordProperty(std::string(c.name) + " evaluations", std::to_string(p.engine.evaluations));
    std::printf("  %-30s %6llu evaluations\n", c.name, static_cast<unsigned long long>(p.engine.evaluations));
  }
}

TEST(FitEngine, CapEndsWithTheBestPointLoaded) {
  for (u64 method : {u64{1}, u64{3}}) {
    Problem p({0, 0}, Bowl);
    // At a cap of 10, the run stops with VO_ERR_TOO_MANY_CALLS yet still loads the best point,
    // which must beat the start value of 10.
    p.engine.cap = 10;
    EXPECT_EQ(p.Run(method), VO_ERR_TOO_MANY_CALLS) << method;
    EXPECT_GE(p.engine.evaluations, 10u);
    EXPECT_LE(p.engine.evaluations, 14u);  // a simplex round may finish before the cap is seen
    EXPECT_EQ(p.x, p.lowestAt) << method;
    EXPECT_EQ(Bowl(p.x.data()), p.lowest);
    EXPECT_LT(p.lowest, Bowl(std::vector<f64>{0, 0}.data()));
  }
}

// A cap of 1 allows only the evaluation of the start point, which remains loaded.
TEST(FitEngine, CapBelowTwoStopsAtTheStartPoint) {
  Problem p({0.5, 0.5}, Bowl);
  p.engine.cap = 1;
  EXPECT_EQ(p.Run(1), VO_ERR_TOO_MANY_CALLS);
  EXPECT_EQ(p.engine.evaluations, 1u);
  EXPECT_EQ(p.x, (std::vector<f64>{0.5, 0.5}));
}

TEST(FitEngine, HeldParametersStay) {
  Problem p({0, 7}, Bowl);
  // Holding y at 7 still lets x reach 3, because the bowl separates in x and y.
  p.free[1] = 0;
  EXPECT_EQ(p.Run(1), 0u);
  EXPECT_NEAR(p.x[0], 3, 1e-6);
  EXPECT_EQ(p.x[1], 7);
}

// With nothing free, the run evaluates twice, leaves the point unchanged and reports success.
TEST(FitEngine, NoFreeParameterEvaluatesTwice) {
  Problem p({1, 1}, Bowl);
  p.free = {0, 0};
  EXPECT_EQ(p.Run(1), 0u);
  EXPECT_EQ(p.engine.evaluations, 2u);
  EXPECT_EQ(p.engine.current, Bowl(p.x.data()));
}

// Every observer call, in order.
struct Event {
  u32 code;
  u64 evaluations;
  f64 lowestValue;     // event 63: the lowest of the vertex values
  f64 loadedValue;     // event 63: the objective at the loaded parameters
};
// Globals are needed because the observer is a plain function pointer. answerTo62 is what the
// observer returns for each evaluation event.
std::vector<Event> events;
u32 answerTo62 = 0;

// For a new best, the variadic arguments are freeCount + 1 vertex values and the vertices laid out
// row by row, freeCount values per row. loadedValue assumes that the objective is Bowl.
u32 RecordingObserver(FitEngine* r, u32 event, ...) {
  Event e{event, r->evaluations, NAN, NAN};
  if (event == FIT_EVENT_NEW_BEST) {
    va_list args;
    va_start(args, event);
    const f64* values = va_arg(args, const f64*);
    const f64* vertices = va_arg(args, const f64*);
    va_end(args);
    const u64 nf = r->freeCount;
    u64 lo = 0;
    for (u64 k = 1; k <= nf; ++k)
      if (values[k] < values[lo]) lo = k;
    e.lowestValue = values[lo];
    // The loaded parameters are the columns of the lowest vertex.
    for (u64 j = 0; j < nf; ++j) EXPECT_EQ(*r->packed[j], vertices[lo * nf + j]);
    e.loadedValue = Bowl(static_cast<Problem*>(r->userData)->x.data());
  }
  events.push_back(e);
  return event == FIT_EVENT_EVALUATED ? answerTo62 : 0;
}

TEST(FitEngine, ObserverSeesEventsInOrder) {
  events.clear();
  answerTo62 = 0;
  Problem p({0, 0}, Bowl, RecordingObserver, FIT_REPORT_BEST);
  ASSERT_EQ(p.Run(1), 0u);
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front().code, 61u);
  EXPECT_EQ(events.front().evaluations, 0u);  // sent before the first evaluation is counted
  EXPECT_EQ(events.back().code, 64u);
  u64 counted = 0, newBest = 0;
  f64 previousBest = INFINITY;
  // Skips the first and last events, which are the start and end codes.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    const Event& e = events[i];
    ASSERT_TRUE(e.code == 62 || e.code == 63) << i;
    if (e.code == 62) {
      // Each evaluation event already carries its own count, so the counter is raised before the
      // observer is called.
      EXPECT_EQ(e.evaluations, ++counted);
    } else {
      ++newBest;
      // New-best values strictly decrease, and each matches the objective at the parameters loaded
      // at that moment.
      EXPECT_LT(e.lowestValue, previousBest);
      EXPECT_EQ(e.loadedValue, e.lowestValue);
      previousBest = e.lowestValue;
    }
  }
  EXPECT_EQ(counted, p.engine.evaluations);
  EXPECT_GT(newBest, 5u);
}

TEST(FitEngine, ObserverWithoutReportFlagSeesNoNewBest) {
  events.clear();
  answerTo62 = 0;
  Problem p({0, 0}, Bowl, RecordingObserver);
  ASSERT_EQ(p.Run(3), 0u);
  for (const Event& e : events) EXPECT_NE(e.code, 63u);
  EXPECT_EQ(events.back().code, 64u);
}

TEST(FitEngine, ObserverAnswerEndsTheRun) {
  for (u64 method : {u64{1}, u64{3}}) {
    events.clear();
    // Answering 5 to the first evaluation event ends the run with status 5 after one evaluation,
    // and the end event is still sent.
    answerTo62 = 5;
    Problem p({0, 0}, Bowl, RecordingObserver);
    EXPECT_EQ(p.Run(method), 5u);
    EXPECT_EQ(p.engine.evaluations, 1u);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, 61u);
    EXPECT_EQ(events[1].code, 62u);
    EXPECT_EQ(events[2].code, 64u);
  }
  // Reset so that later tests get runs that are not cut short.
  answerTo62 = 0;
}

TEST(FitEngine, ObjectiveFailureEndsTheRunAtTheBestPoint) {
  for (u64 method : {u64{1}, u64{3}}) {
    Problem p({0, 0}, Bowl);
    // Call 30 falls after several evaluations, so a best point other than the start exists. Each
    // method must return the objective's code 7 with that point loaded.
    p.failAtCall = 30;
    EXPECT_EQ(p.Run(method), 7u) << method;
    EXPECT_EQ(p.x, p.lowestAt) << method;
  }
}

TEST(FitEngine, MethodsWithoutARun) {
  events.clear();
  Problem p({0, 0}, Bowl, RecordingObserver);
  // Method 0 returns success without evaluating; method 2 is refused before any start event.
  // Neither moves the parameters.
  EXPECT_EQ(p.Run(0), 0u);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(p.Run(2), VO_ERR_NOT_IMPLEMENTED);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(p.x, (std::vector<f64>{0, 0}));
}

TEST(FitEngine, ChecksItsArguments) {
  FitEngine r{};
  f64 a = 1;
  f64* params[] = {&a};
  u64 free[] = {reinterpret_cast<u64>(&a)};
  EXPECT_EQ(FitEngineInit(nullptr, 0, nullptr, nullptr), VO_ERR_MISSING_INPUT);
  ASSERT_EQ(FitEngineInit(&r, 3, nullptr, nullptr), 0u);
  // Init sets these defaults; with flags 3, FitEngineTestFlags returns flags & mask, so a mask of
  // 2 gives 2.
  EXPECT_EQ(r.cap, 100000u);
  EXPECT_EQ(r.tolerance, 1e-4);
  EXPECT_EQ(r.step, 0.2);
  EXPECT_EQ(FitEngineSetParameters(&r, 0, params, free), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(FitEngineSetParameters(&r, 1, nullptr, free), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(FitEngineSetParameters(&r, 1, params, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(FitEngineSetup(nullptr, 0, 1, params, free, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(FitEngineSetParameters(&r, 1, params, free), 0u);
  EXPECT_EQ(FitEngineSetParameters(&r, 1, params, free), 0u);  // rebinding releases the old copies
  EXPECT_EQ(FitEngineGetParameter(&r, 0), 1.0);
  // An out-of-range index or a null engine gives NaN rather than a status.
  EXPECT_TRUE(std::isnan(FitEngineGetParameter(&r, 1)));
  EXPECT_TRUE(std::isnan(FitEngineGetParameter(nullptr, 0)));
  EXPECT_EQ(FitEngineTestFlags(&r, 2), 2u);
  EXPECT_EQ(FitEngineTestFlags(nullptr, 2), 0u);
  EXPECT_EQ(FitEngineEvaluate(&r), VO_ERR_ILLEGAL_ARGUMENT);  // no objective
  EXPECT_EQ(FitEngineRun(&r, 1), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(FitEngineEvaluate(nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(FitEngineRun(nullptr, 1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(FitEnginePackFree(nullptr), VO_ERR_MISSING_INPUT);
  // Free may be repeated and accepts null, and it leaves both pointer arrays null.
  FitEngineFree(&r);
  FitEngineFree(&r);
  FitEngineFree(nullptr);
  EXPECT_EQ(r.params, nullptr);
  EXPECT_EQ(r.packed, nullptr);
}

TEST(FitEngine, PackFreeKeepsParameterOrder) {
  FitEngine r{};
  f64 v[3] = {1, 2, 3};
  f64* params[] = {&v[0], &v[1], &v[2]};
  // The middle parameter is held, so packing keeps v[0] and v[2] in their original order and
  // freeCount becomes 2.
  u64 free[] = {reinterpret_cast<u64>(&v[0]), 0, reinterpret_cast<u64>(&v[2])};
  FitEngineInit(&r, 0, nullptr, nullptr);
  ASSERT_EQ(FitEngineSetParameters(&r, 3, params, free), 0u);
  ASSERT_EQ(FitEnginePackFree(&r), 0u);
  ASSERT_EQ(r.freeCount, 2u);
  EXPECT_EQ(r.packed[0], &v[0]);
  EXPECT_EQ(r.packed[1], &v[2]);
  FitEngineFree(&r);
}

TEST(FitData, Defaults) {
  FitData d;
  // Filling with 0xAB shows that Init clears every word and does not rely on zeroed memory.
  std::memset(&d, 0xAB, sizeof d);
  EXPECT_EQ(FitDataInit(&d), &d);
  EXPECT_EQ(d.flags, 0u);
  for (u64 w : d.data) EXPECT_EQ(w, 0u);
  for (u64 w : d.more) EXPECT_EQ(w, 0u);
  EXPECT_EQ(d.scale, 1.0);
  EXPECT_EQ(FitDataInit(nullptr), nullptr);
  // Word 1 maps to data[0] and word 14 to more[2].
  vo::FitWord(d, 1) = 5;
  vo::FitWord(d, 14) = 9;
  EXPECT_EQ(d.data[0], 5u);
  EXPECT_EQ(d.more[2], 9u);
}

TEST(FitResidualNorm, Table) {
  struct {
    u32 selector;
    f64 expected;
  } cases[] = {{0, std::sqrt(2.0)}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 2}, {6, 4}, {0x10002, 4}};
  // With a residual of -2, selectors 0 to 6 give sqrt(2), 2, 4, 8, 16, 2 and 4, and 0x10002 gives
  // 4, the same as selector 2.
  for (auto c : cases) EXPECT_DOUBLE_EQ(FitResidualNorm(-2, c.selector), c.expected) << c.selector;
}

}  // namespace
