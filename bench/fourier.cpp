// The forward transform of a spectral array against FFTW's measured plan for the same length,
// n = 2^10 ... 2^18, with the time ratio per length printed at the end. FFTW runs out of place
// on interleaved points, its fastest form; ours runs in place on the split layout and includes
// the scaling and the half exchange. Ratios are of CPU time, which a busy machine disturbs less.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

void BM_SArrFT(benchmark::State& state) {
  const u64 n = static_cast<u64>(state.range(0));
  std::vector<f64> s = Data(n);
  for (auto _ : state) {
    SArrFT(n, s.data(), 0);  // unitary, so repeated transforms stay bounded
    benchmark::DoNotOptimize(s.data());
    benchmark::ClobberMemory();
  }
}

void BM_Fftw(benchmark::State& state) {
  const u64 n = static_cast<u64>(state.range(0));
  fftw_complex* in = fftw_alloc_complex(n);
  fftw_complex* out = fftw_alloc_complex(n);
  fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_MEASURE);
  const std::vector<f64> s = Data(n);
  for (u64 i = 0; i < n; ++i) in[i][0] = s[i], in[i][1] = s[n + i];
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}

BENCHMARK(BM_SArrFT)->RangeMultiplier(2)->Range(1 << 10, 1 << 18);
BENCHMARK(BM_Fftw)->RangeMultiplier(2)->Range(1 << 10, 1 << 18);

// Remembers the time per iteration of each run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::map<i64, f64>> times;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const auto slash = name.find('/');
      times[name.substr(0, slash)][std::stoll(name.substr(slash + 1))] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%10s %14s %14s %8s\n", "n", "SArrFT", "FFTW", "ratio");
  for (const auto& [n, ours] : reporter.times["BM_SArrFT"]) {
    const auto it = reporter.times["BM_Fftw"].find(n);
    if (it == reporter.times["BM_Fftw"].end()) continue;
    std::printf("%10lld %14.1f %14.1f %8.2f\n", static_cast<long long>(n), ours, it->second, ours / it->second);
  }
  benchmark::Shutdown();
  return 0;
}
