// Inversion and symmetric eigen-decomposition against the machine's reference LAPACK
// (dgetrf + dgetri, dsyev) at 64, 128 and 256; prints our time over LAPACK's for each size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "realarray/rmat_eigen.h"

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info, size_t jobzLen, size_t uploLen);
}

namespace {

// Deterministic entries in [-1, 1).
std::vector<double> RandomMatrix(int n, bool symmetric, unsigned long long seed) {
  std::vector<double> a(static_cast<size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    for (int i = symmetric ? j : 0; i < n; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      const double v = static_cast<double>(seed >> 11) * 0x1p-53 * 2.0 - 1.0;
      a[static_cast<size_t>(j) * n + i] = v;
      if (symmetric) a[static_cast<size_t>(i) * n + j] = v;
    }
  }
  if (!symmetric)
    for (int i = 0; i < n; ++i) a[static_cast<size_t>(i) * n + i] += n;  // well conditioned
  return a;
}

void OursInvert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = RandomMatrix(n, false, 1);
  std::vector<double> a(source.size());
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), a.begin());
    if (RMatInvert(a.data(), n, nullptr, 0) != 0) state.SkipWithError("singular");
    benchmark::DoNotOptimize(a.data());
  }
}

void LapackInvert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = RandomMatrix(n, false, 1);
  std::vector<double> a(source.size());
  std::vector<int> pivots(n);
  int info = 0, query = -1;
  double size = 0;
  dgetri_(&n, a.data(), &n, pivots.data(), &size, &query, &info);
  const int lwork = static_cast<int>(size);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), a.begin());
    dgetrf_(&n, &n, a.data(), &n, pivots.data(), &info);
    dgetri_(&n, a.data(), &n, pivots.data(), work.data(), &lwork, &info);
    if (info != 0) state.SkipWithError("singular");
    benchmark::DoNotOptimize(a.data());
  }
}

void OursDiagonalize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = RandomMatrix(n, true, 2);
  std::vector<double> a(source.size()), values(n);
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), a.begin());
    if (RMatDiagonalize(a.data(), n, values.data()) != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(a.data());
  }
}

void LapackDiagonalize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = RandomMatrix(n, true, 2);
  std::vector<double> a(source.size()), values(n);
  int info = 0, query = -1;
  double size = 0;
  dsyev_("V", "L", &n, a.data(), &n, values.data(), &size, &query, &info, 1, 1);
  const int lwork = static_cast<int>(size);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), a.begin());
    dsyev_("V", "L", &n, a.data(), &n, values.data(), work.data(), &lwork, &info, 1, 1);
    if (info != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(a.data());
  }
}

BENCHMARK(OursInvert)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(LapackInvert)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursDiagonalize)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(LapackDiagonalize)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void PrintRatios(const RatioReporter& reporter) {
  std::printf("\n%-14s %6s %16s %16s %8s\n", "operation", "n", "ours (us CPU)", "LAPACK (us CPU)", "ratio");
  for (const char* op : {"Invert", "Diagonalize"}) {
    for (int n : {64, 128, 256}) {
      const double* ours = reporter.Seconds(std::string("Ours") + op + "/" + std::to_string(n));
      const double* ref = reporter.Seconds(std::string("Lapack") + op + "/" + std::to_string(n));
      if (!ours || !ref) continue;
      std::printf("%-14s %6d %16.1f %16.1f %8.2f\n", op, n, *ours, *ref, *ours / *ref);
    }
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
