// Singular-value decomposition with all singular vectors (RMatSVD job 11) against dgesdd
// (jobz 'A') of the LAPACKs installed (the reference LAPACK and OpenBLAS, each on one thread;
// bench/lapack_references.h) at 64 x 64, 256 x 256 and 32 x 1024; prints our CPU time over
// each reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/lapack_references.h"
#include "bench/ratio_reporter.h"
#include "realarray/rmat_svd.h"

namespace {

// Each shape is rows x cols of the matrix given to both sides; the benchmark argument is an index
// into kShapes.
struct Shape {
  int rows, cols;
};
constexpr Shape kShapes[] = {{64, 64}, {256, 256}, {32, 1024}};
// kShapeCount must equal the length of kShapes, since Register and PrintRatios loop over it to
// index the array.
constexpr int kShapeCount = 3;

// Deterministic entries in [-1, 1).
std::vector<double> RandomMatrix(const Shape& shape) {
  std::vector<double> a(static_cast<size_t>(shape.rows) * shape.cols);
  // The seed depends on the shape, so each shape always gets the same matrix; for 64 x 64 it
  // starts at 7 + 64 * 131 + 64 = 8455.
  unsigned long long seed = 7 + shape.rows * 131ull + shape.cols;
  for (double& v : a) {
    // One 64-bit linear congruential step; the unsigned arithmetic wraps modulo 2^64.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits times 2^-53 give a value in [0, 1), which doubling and subtracting 1 map to
    // [-1, 1).
    v = static_cast<double>(seed >> 11) * 0x1p-53 * 2.0 - 1.0;
  }
  return a;
}

void Ours(benchmark::State& state) {
  const Shape shape = kShapes[state.range(0)];
  const auto source = RandomMatrix(shape);
  const size_t n = shape.rows, p = shape.cols;
  std::vector<double> a(source.size()), u(n * n), s(std::min(n + 1, p)), v(p * p);
  for (auto _ : state) {
    // The copy is inside the timed loop, so each timing starts from the same matrix and includes
    // the copy, as in Reference.
    std::copy(source.begin(), source.end(), a.begin());
    // A nonzero return marks the run as failed rather than timing a partial result.
    if (RMatSVD(a.data(), n, p, u.data(), s.data(), v.data(), 11) != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(v.data());
  }
}

void Reference(benchmark::State& state, const bench::LapackReference& lapack) {
  const Shape shape = kShapes[state.range(0)];
  const auto source = RandomMatrix(shape);
  const int m = shape.rows, n = shape.cols, k = std::min(m, n);
  std::vector<double> a(source.size()), u(static_cast<size_t>(m) * m), s(k), vt(static_cast<size_t>(n) * n);
  std::vector<int> iwork(8 * k);
  int info = 0, query = -1;
  double size = 0;
  // With lwork -1 dgesdd only writes its optimal workspace size into size; the trailing 1 is the
  // length of the jobz string.
  lapack.gesdd("A", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, &size, &query, iwork.data(), &info,
               1);
  const int lwork = static_cast<int>(size);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    // dgesdd overwrites A, so every iteration restores it from source.
    std::copy(source.begin(), source.end(), a.begin());
    lapack.gesdd("A", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, work.data(), &lwork, iwork.data(),
                 &info, 1);
    if (info != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(vt.data());
  }
}

std::string ShapeName(int i) { return std::to_string(kShapes[i].rows) + " x " + std::to_string(kShapes[i].cols); }

void Register(const std::vector<bench::LapackReference>& references) {
  for (int i = 0; i < kShapeCount; ++i) {
    // Each shape gets one "SVD/ours" entry and one per reference, all with Arg(i); PrintRatios
    // looks them up by these same names.
    benchmark::RegisterBenchmark("SVD/ours", Ours)->Arg(i)->Unit(benchmark::kMillisecond);
    for (const auto& r : references)
      benchmark::RegisterBenchmark(("SVD/" + r.name).c_str(), Reference, r)->Arg(i)->Unit(benchmark::kMillisecond);
  }
}

void PrintRatios(const RatioReporter& reporter, const std::vector<std::string>& references) {
  std::printf("\nRMatSVD (job 11) over dgesdd (jobz A)");
  RatioReporter::PrintHeader("shape", "ms CPU", references);
  for (int i = 0; i < kShapeCount; ++i)
    reporter.PrintRow(ShapeName(i), "SVD/ours" + ArgSuffix(i), "SVD/", references, ArgSuffix(i));
}

}  // namespace

// The references are loaded before benchmark::Initialize so Register can name them; PrintRatios
// reads the reporter only after every benchmark has run.
int main(int argc, char** argv) {
  const auto references = bench::LoadLapackReferences();
  benchmark::Initialize(&argc, argv);
  Register(references);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter, bench::Names(references));
  benchmark::Shutdown();
  return 0;
}
