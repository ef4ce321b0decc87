// Spin-system simulation time against the number of spins (4 to 12 coupled spin-1/2, simulated
// whole), and dsyev of the LAPACKs installed (the reference LAPACK and OpenBLAS, each on one
// thread; bench/lapack_references.h) diagonalising the same manifold Hamiltonians: the
// eigen-decompositions are the part of a run that grows fastest, so the ratio shows what the
// rest of the run (basis, Hamiltonian, transitions, binning) adds to them. Our own
// diagonalisation of the same matrices is timed too, to split the run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/lapack_references.h"
#include "bench/ratio_reporter.h"
#include "realarray/rmat_eigen.h"
#include "spinsim/spin_interface.h"
#include "spinsim/spin_manifold.h"
#include "spinsim/spin_system.h"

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

// The manifold Hamiltonians of an n-spin chain, as the engine builds them.
std::vector<std::vector<double>> ManifoldHamiltonians(u32 spins) {
  Chain chain(spins);
  cSpinForest* instance = OpenWith(chain);
  cSpinSystem* node = vo::spin::FindSystem(instance, 1, 0);
  std::vector<std::vector<double>> matrices;
  for (u32 m = 0; m <= node->profile.TopManifoldIndex; ++m) {
    cSpinManifold& manifold = node->manifolds[m];
    vo::spin::BuildBasis(node, &manifold);
    vo::spin::BuildHamiltonian(node, &manifold);
    matrices.emplace_back(manifold.eigenvectors, manifold.eigenvectors + size_t{manifold.dimension} * manifold.dimension);
  }
  ssCloseInstance(&instance, nullptr);
  return matrices;
}

int Order(const std::vector<double>& h) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(h.size())))); }

// The same manifold Hamiltonians, diagonalised by a reference's dsyev.
void ReferenceManifolds(benchmark::State& state, const bench::LapackReference& lapack) {
  const auto matrices = ManifoldHamiltonians(static_cast<u32>(state.range(0)));
  std::vector<double> a, values, work;
  for (auto _ : state) {
    for (const auto& h : matrices) {
      const int n = Order(h);
      a = h;
      values.resize(n);
      int info = 0, query = -1;
      double size = 0;
      lapack.syev("V", "L", &n, a.data(), &n, values.data(), &size, &query, &info, 1, 1);
      const int lwork = static_cast<int>(size);
      work.resize(lwork);
      lapack.syev("V", "L", &n, a.data(), &n, values.data(), work.data(), &lwork, &info, 1, 1);
      if (info != 0) state.SkipWithError("no convergence");
      benchmark::DoNotOptimize(a.data());
    }
  }
}

// The same manifold Hamiltonians, diagonalised by our own routine, as the run does.
void OursManifolds(benchmark::State& state) {
  const auto matrices = ManifoldHamiltonians(static_cast<u32>(state.range(0)));
  std::vector<double> a, values;
  for (auto _ : state) {
    for (const auto& h : matrices) {
      const int n = Order(h);
      a = h;
      values.resize(n);
      if (RMatDiagonalize(a.data(), n, values.data()) != 0) state.SkipWithError("no convergence");
      benchmark::DoNotOptimize(a.data());
    }
  }
}

constexpr int kFewest = 4, kMost = 12;

void Register(const std::vector<bench::LapackReference>& references) {
  for (int n = kFewest; n <= kMost; ++n) {
    benchmark::RegisterBenchmark("Simulate", Simulate)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Manifolds/ours", OursManifolds)->Arg(n)->Unit(benchmark::kMillisecond);
    for (const auto& r : references)
      benchmark::RegisterBenchmark(("Manifolds/" + r.name).c_str(), ReferenceManifolds, r)
          ->Arg(n)
          ->Unit(benchmark::kMillisecond);
  }
}

// The whole run over the diagonalisation of its manifolds alone: by each reference's dsyev,
// and by our own routine (which shows what the rest of the run adds).
void PrintRatios(const RatioReporter& reporter, const std::vector<std::string>& references) {
  std::vector<std::string> all = references;
  all.insert(all.begin(), "ours");
  std::printf("\nwhole run over the diagonalisation of its manifolds");
  RatioReporter::PrintHeader("spins", "ms CPU", all);
  for (int n = kFewest; n <= kMost; ++n)
    reporter.PrintRow(std::to_string(n), "Simulate" + ArgSuffix(n), "Manifolds/", all, ArgSuffix(n));
}

}  // namespace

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
