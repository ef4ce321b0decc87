// Singular-value decomposition with all singular vectors (RMatSVD job 11) against LAPACK's
// dgesdd (jobz 'A') at 64 x 64, 256 x 256 and 32 x 1024; prints our CPU time over LAPACK's.
// Built twice: bench_svd links the machine's reference LAPACK, bench_svd_openblas OpenBLAS's
// (each by its own folder, whatever the system's default LAPACK is). Run on one core with one
// thread: OPENBLAS_NUM_THREADS=1 taskset -c 2 bench_svd --benchmark_repetitions=9
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "realarray/rmat_svd.h"

#ifndef SVD_REFERENCE_NAME
#define SVD_REFERENCE_NAME "reference LAPACK"
#endif

extern "C" void dgesdd_(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s, double* u,
                        const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* iwork,
                        int* info, size_t jobzLen);

namespace {

struct Shape {
  int rows, cols;
};
constexpr Shape kShapes[] = {{64, 64}, {256, 256}, {32, 1024}};

// Deterministic entries in [-1, 1).
std::vector<double> RandomMatrix(const Shape& shape) {
  std::vector<double> a(static_cast<size_t>(shape.rows) * shape.cols);
  unsigned long long seed = 7 + shape.rows * 131ull + shape.cols;
  for (double& v : a) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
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
    std::copy(source.begin(), source.end(), a.begin());
    if (RMatSVD(a.data(), n, p, u.data(), s.data(), v.data(), 11) != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(v.data());
  }
}

void Lapack(benchmark::State& state) {
  const Shape shape = kShapes[state.range(0)];
  const auto source = RandomMatrix(shape);
  const int m = shape.rows, n = shape.cols, k = std::min(m, n);
  std::vector<double> a(source.size()), u(static_cast<size_t>(m) * m), s(k), vt(static_cast<size_t>(n) * n);
  std::vector<int> iwork(8 * k);
  int info = 0, query = -1;
  double size = 0;
  dgesdd_("A", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, &size, &query, iwork.data(), &info, 1);
  const int lwork = static_cast<int>(size);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), a.begin());
    dgesdd_("A", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, work.data(), &lwork, iwork.data(), &info,
            1);
    if (info != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(vt.data());
  }
}

BENCHMARK(Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Lapack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void PrintRatios(const RatioReporter& reporter) {
  std::printf("\nRMatSVD (job 11) over dgesdd (jobz A) of %s\n%12s %14s %14s %8s\n", SVD_REFERENCE_NAME, "shape",
              "ours (ms CPU)", "LAPACK (ms CPU)", "ratio");
  for (int i = 0; i < 3; ++i) {
    const double* ours = reporter.Seconds("Ours/" + std::to_string(i));
    const double* ref = reporter.Seconds("Lapack/" + std::to_string(i));
    if (!ours || !ref) continue;
    const std::string shape = std::to_string(kShapes[i].rows) + " x " + std::to_string(kShapes[i].cols);
    std::printf("%12s %14.2f %14.2f %8.2f\n", shape.c_str(), *ours, *ref, *ours / *ref);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
