// Inversion and symmetric eigen-decomposition against the LAPACKs installed (the reference
// LAPACK and OpenBLAS, each on one thread; bench/lapack_references.h): dgetrf + dgetri and
// dsyev at 64, 128 and 256; prints our time over each reference's for each size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/lapack_references.h"
#include "bench/ratio_reporter.h"
#include "realarray/rmat_eigen.h"

namespace {

// Each operation is registered and tabulated once per size.
constexpr int kSizes[] = {64, 128, 256};

// Deterministic entries in [-1, 1).
std::vector<double> RandomMatrix(int n, bool symmetric, unsigned long long seed) {
  // Column-major: entry (i, j) is at j * n + i.
  std::vector<double> a(static_cast<size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    // For a symmetric matrix only i >= j is drawn, and each value is mirrored to (j, i).
    for (int i = symmetric ? j : 0; i < n; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      // The top 53 bits of the state give a value in [0, 1), scaled to [-1, 1).
      const double v = static_cast<double>(seed >> 11) * 0x1p-53 * 2.0 - 1.0;
      a[static_cast<size_t>(j) * n + i] = v;
      if (symmetric) a[static_cast<size_t>(i) * n + j] = v;
    }
  }
  // The off-diagonal entries of a row sum to less than n - 1 in magnitude while each diagonal
  // entry is at least n - 1, so the matrix is strictly diagonally dominant and hence not singular.
  if (!symmetric)
    for (int i = 0; i < n; ++i) a[static_cast<size_t>(i) * n + i] += n;  // well conditioned
  return a;
}

void OursInvert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = RandomMatrix(n, false, 1);
  std::vector<double> a(source.size());
  for (auto _ : state) {
    // The copy is inside the timed loop because inversion overwrites a; the reference loop copies
    // too, so both sides include the same cost.
    std::copy(source.begin(), source.end(), a.begin());
    if (RMatInvert(a.data(), n, nullptr, 0) != 0) state.SkipWithError("singular");
    benchmark::DoNotOptimize(a.data());
  }
}

void ReferenceInvert(benchmark::State& state, const bench::LapackReference& lapack) {
  const int n = static_cast<int>(state.range(0));
  const auto source = RandomMatrix(n, false, 1);
  std::vector<double> a(source.size());
  std::vector<int> pivots(n);
  // With lwork = -1, dgetri only writes its optimal workspace size into size, so the work array is
  // allocated once, outside the timed loop.
  int info = 0, query = -1;
  double size = 0;
  lapack.getri(&n, a.data(), &n, pivots.data(), &size, &query, &info);
  const int lwork = static_cast<int>(size);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), a.begin());
    lapack.getrf(&n, &n, a.data(), &n, pivots.data(), &info);
    lapack.getri(&n, a.data(), &n, pivots.data(), work.data(), &lwork, &info);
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

void ReferenceDiagonalize(benchmark::State& state, const bench::LapackReference& lapack) {
  const int n = static_cast<int>(state.range(0));
  const auto source = RandomMatrix(n, true, 2);
  std::vector<double> a(source.size()), values(n);
  int info = 0, query = -1;
  double size = 0;
  // Workspace query as above; "V" asks for eigenvectors too, "L" uses the lower triangle, and the
  // trailing 1, 1 are the lengths of the two character arguments.
  lapack.syev("V", "L", &n, a.data(), &n, values.data(), &size, &query, &info, 1, 1);
  const int lwork = static_cast<int>(size);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), a.begin());
    lapack.syev("V", "L", &n, a.data(), &n, values.data(), work.data(), &lwork, &info, 1, 1);
    if (info != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(a.data());
  }
}

void Register(const std::vector<bench::LapackReference>& references) {
  for (int n : kSizes) {
    // Arg appends "/n" to each name, giving run names such as "Invert/ours/64" and
    // "Invert/OpenBLAS/64", which PrintRatios looks up by exactly these strings.
    benchmark::RegisterBenchmark("Invert/ours", OursInvert)->Arg(n)->Unit(benchmark::kMicrosecond);
    for (const auto& r : references)
      benchmark::RegisterBenchmark(("Invert/" + r.name).c_str(), ReferenceInvert, r)
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond);
  }
  for (int n : kSizes) {
    benchmark::RegisterBenchmark("Diagonalize/ours", OursDiagonalize)->Arg(n)->Unit(benchmark::kMicrosecond);
    for (const auto& r : references)
      benchmark::RegisterBenchmark(("Diagonalize/" + r.name).c_str(), ReferenceDiagonalize, r)
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond);
  }
}

void PrintRatios(const RatioReporter& reporter, const std::vector<std::string>& references) {
  for (const char* op : {"Invert", "Diagonalize"}) {
    RatioReporter::PrintHeader(op, "us CPU", references);
    for (int n : kSizes) {
      const std::string size = ArgSuffix(n);
      // The reference run's name is prefix + reference + suffix, e.g. "Diagonalize/" + "LAPACK" +
      // "/128".
      reporter.PrintRow(std::to_string(n), op + std::string("/ours") + size, op + std::string("/"), references, size);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The references are loaded first because Register needs them.
  const auto references = bench::LoadLapackReferences();
  benchmark::Initialize(&argc, argv);
  Register(references);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The tables can only be printed after all runs, since the reporter collects the times while the
  // benchmarks run.
  PrintRatios(reporter, bench::Names(references));
  benchmark::Shutdown();
  return 0;
}
