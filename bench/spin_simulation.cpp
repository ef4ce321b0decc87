// Spin-system simulation time against the number of spins (4 to 12 coupled spin-1/2, simulated
// whole), and the machine's reference LAPACK (dsyev) diagonalising the same manifold
// Hamiltonians: the eigen-decompositions are the part of a run that grows fastest, so the
// ratio shows what the rest of the run (basis, operator, transitions) adds to them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "spinsim/spin_interface.h"
#include "spinsim/spin_manifold.h"
#include "spinsim/spin_system.h"

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info, size_t jobzLen, size_t uploLen);
}

namespace {

// n spin-1/2 with shifts 7 apart and couplings to the next two neighbours: strongly enough
// coupled that every eigenvector mixes its manifold.
struct Chain {
  explicit Chain(u32 n) : groups(n) {
    flags.assign(n, 0);
    spins.assign(n, 1);
    twice.assign(n, 1);
    species.assign(n, 0);
    values.assign(size_t{n} * (n + 1) / 2, 0.0);
    for (u32 i = 0; i < n; ++i) {
      values[Index(i, i)] = 7.0 * i + 0.9 * (i % 3);
      if (i >= 1) values[Index(i, i - 1)] = 6.5 + 0.2 * i;
      if (i >= 2) values[Index(i, i - 2)] = -1.1 + 0.05 * i;
    }
    for (f64& v : values) table.push_back(&v);
    description.UserId = 1;
    description.IntensityScale = &scale;
    description.GroupCount = n;
    description.GroupFlags = flags.data();
    description.EquivalentSpins = spins.data();
    description.TwiceSpin = twice.data();
    description.SpeciesKey = species.data();
    description.ShiftsAndCouplings = table.data();
  }
  static size_t Index(u32 i, u32 j) { return size_t{i} * (i + 1) / 2 + j; }

  u32 groups;
  f64 scale = 1.0;
  std::vector<u32> flags, spins, twice, species;
  std::vector<f64> values;
  std::vector<f64*> table;
  SpinSystemDescription description{};
};

cSpinForest* OpenWith(Chain& chain) {
  cSpinForest* instance = ssOpenInstance(nullptr);
  ssAccessConfiguration(instance)->FragmentIfEqvSizeExceeds = 100;  // simulated whole
  ssAccessConfiguration(instance)->MaxExecutionTime = 1e9;
  ssAddSpinSystem(instance, &chain.description);
  return instance;
}

void Simulate(benchmark::State& state) {
  Chain chain(static_cast<u32>(state.range(0)));
  cSpinForest* instance = OpenWith(chain);
  SpinRunRequest request{};
  for (auto _ : state) {
    request.Flags = SPIN_RUN_LIST | SPIN_RUN_STICKS;
    request.MaxListedTransitions = 100000000;
    request.Points = 4096;
    request.WindowStart = -40.0;
    request.WindowEnd = 130.0;
    if (ssRunSimulation(instance, &request) != 0) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(request.Transitions);
  }
  state.counters["transitions"] = request.TransitionCount;
  ssCloseInstance(&instance, &request);
}

// The same manifold Hamiltonians, built by the engine once, diagonalised by dsyev.
void LapackManifolds(benchmark::State& state) {
  Chain chain(static_cast<u32>(state.range(0)));
  cSpinForest* instance = OpenWith(chain);
  cSpinSystem* node = vo::spin::FindSystem(instance, 1, 0);
  std::vector<std::vector<double>> matrices;
  for (u32 m = 0; m <= node->profile.TopManifoldIndex; ++m) {
    cSpinManifold& manifold = node->manifolds[m];
    vo::spin::BuildBasis(node, &manifold);
    vo::spin::BuildHamiltonian(node, &manifold);
    matrices.emplace_back(manifold.eigenvectors, manifold.eigenvectors + size_t{manifold.dimension} * manifold.dimension);
  }
  std::vector<double> a, values, work;
  for (auto _ : state) {
    for (const auto& h : matrices) {
      const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(h.size()))));
      a = h;
      values.resize(n);
      int info = 0, query = -1;
      double size = 0;
      dsyev_("V", "L", &n, a.data(), &n, values.data(), &size, &query, &info, 1, 1);
      const int lwork = static_cast<int>(size);
      work.resize(lwork);
      dsyev_("V", "L", &n, a.data(), &n, values.data(), work.data(), &lwork, &info, 1, 1);
      if (info != 0) state.SkipWithError("no convergence");
      benchmark::DoNotOptimize(a.data());
    }
  }
  ssCloseInstance(&instance, nullptr);
}

BENCHMARK(Simulate)->DenseRange(4, 12)->Unit(benchmark::kMillisecond);
BENCHMARK(LapackManifolds)->DenseRange(4, 12)->Unit(benchmark::kMillisecond);

void PrintRatios(const RatioReporter& reporter) {
  std::printf("\n%6s %16s %16s %12s %10s\n", "spins", "run (ms CPU)", "dsyev (ms CPU)", "run/dsyev", "growth");
  const double* previous = nullptr;
  for (int n = 4; n <= 12; ++n) {
    const double* ours = reporter.Seconds("Simulate/" + std::to_string(n));
    const double* ref = reporter.Seconds("LapackManifolds/" + std::to_string(n));
    if (!ours || !ref) continue;
    std::printf("%6d %16.3f %16.3f %12.2f", n, *ours, *ref, *ours / *ref);
    if (previous) std::printf(" %10.2f", *ours / *previous);
    std::printf("\n");
    previous = ours;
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
