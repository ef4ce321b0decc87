// The forward transform of a spectral array against FFTW's measured plan for the same length,
// n = 2^10 ... 2^18, with the time ratio per length printed at the end. FFTW runs out of place
// on interleaved points, its fastest form; ours runs in place on the split layout and includes
// the scaling and the half exchange. Both run on blocks that start on a 64-byte line (taken
// with std::aligned_alloc: fftw_alloc promises only FFTW's vector alignment, 32 bytes here,
// which put ours into its aligned copy in some repetitions and not in others); ours is timed a
// second time 16 bytes off a line,
// where a malloc block, and so a spectral array of the library, usually starts: its widest
// vector loads would straddle two lines there, and it works in aligned memory instead, which
// its first pass reads the points into and its last writes them back from. Ratios
// are of CPU time, which a busy machine disturbs less.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "spectra/sarr.h"

namespace {

std::vector<f64> Data(u64 n) {
  std::vector<f64> s(2 * n);
  u64 state = 0x9E3779B97F4A7C15ull ^ n;
  for (auto& v : s) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    v = static_cast<f64>(state >> 11) * 0x1p-53 - 0.5;
  }
  return s;
}

// count elements on a 64-byte line.
template <class T>
T* LineAligned(u64 count) {
  const u64 bytes = (count * sizeof(T) + 63) / 64 * 64;
  return static_cast<T*>(std::aligned_alloc(64, bytes));
}

// Our transform on the data placed `offset` doubles after a 64-byte boundary.
void Ours(benchmark::State& state, u64 offset) {
  const u64 n = static_cast<u64>(state.range(0));
  const std::vector<f64> data = Data(n);
  f64* block = LineAligned<f64>(2 * n + offset);
  f64* s = block + offset;
  std::copy(data.begin(), data.end(), s);
  for (auto _ : state) {
    SArrFT(n, s, 0);  // unitary, so repeated transforms stay bounded
    benchmark::DoNotOptimize(s);
    benchmark::ClobberMemory();
  }
  std::free(block);
}

void BM_SArrFT(benchmark::State& state) { Ours(state, 0); }
void BM_SArrFTOffLine(benchmark::State& state) { Ours(state, 2); }

void BM_Fftw(benchmark::State& state) {
  const u64 n = static_cast<u64>(state.range(0));
  fftw_complex* in = LineAligned<fftw_complex>(n);
  fftw_complex* out = LineAligned<fftw_complex>(n);
  fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_MEASURE);
  const std::vector<f64> s = Data(n);
  for (u64 i = 0; i < n; ++i) in[i][0] = s[i], in[i][1] = s[n + i];
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  std::free(in);
  std::free(out);
}

BENCHMARK(BM_SArrFT)->RangeMultiplier(2)->Range(1 << 10, 1 << 18);
BENCHMARK(BM_Fftw)->RangeMultiplier(2)->Range(1 << 10, 1 << 18);
BENCHMARK(BM_SArrFTOffLine)->RangeMultiplier(2)->Range(1 << 10, 1 << 18);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // One row per length from the time of each side's run of that length (the median of the
  // repetitions when they repeat, never one of the other aggregates).
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%10s %14s %14s %8s %18s %8s\n", "n", "SArrFT (ns)", "FFTW (ns)", "ratio", "16 B off line (ns)",
              "ratio");
  for (i64 n = 1 << 10; n <= 1 << 18; n *= 2) {
    const double* ours = reporter.Seconds("BM_SArrFT" + ArgSuffix(n));
    const double* fftw = reporter.Seconds("BM_Fftw" + ArgSuffix(n));
    const double* off = reporter.Seconds("BM_SArrFTOffLine" + ArgSuffix(n));
    if (!ours || !fftw) continue;
    std::printf("%10lld %14.1f %14.1f %8.2f", static_cast<long long>(n), *ours, *fftw, *ours / *fftw);
    if (off) std::printf(" %18.1f %8.2f", *off, *off / *fftw);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
