// The desktop program's processing road on a large diffusion series: its default FID
// processing lines, then its VIZA line, each run by LC_RUN_SCRIPT on a data snapshot as the
// program runs them. 32 gradient steps of 32768 complex points, three Lorentzian lines. Reports
// the wall time of each script and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/data_kinds.h"
#include "framework/lib_command.h"
#include "framework/vo_data.h"
#include "realarray/grids.h"
#include "scalar/random.h"

namespace {

constexpr u64 kBlocks = 32;
constexpr u64 kPoints = 32768;
constexpr f64 kSw = 5000.0;

struct Line {
  f64 hz, amplitude, diffusion;
};

std::string Number(f64 v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A data set as the Bruker import leaves it: parameters on the set, one FID per gradient step,
// gradients from 2 to 50 G/cm, delta 2 ms, Delta 100 ms.
cVoData* NewRoot() {
  const Line lines[] = {{-600.0, 1.0, 1e-5}, {400.0, 0.8, 1e-6}, {900.0, 0.5, 1e-6}};
  const f64 dw = 1.0 / kSw, delta = 0.002, bigDelta = 0.1;
  const f64 f = (267.5153361426958 * delta) * (267.5153361426958 * delta) * (bigDelta - delta / 3.0);
  auto* root = new cVoData(0);
  auto* set = new cVoData(0);
  auto& p = set->parameters;
  p.AppendKey("SW", Number(kSw).c_str(), nullptr);
  p.AppendKey("DW", Number(dw).c_str(), nullptr);
  p.AppendKey("XOFF", Number(dw / 2).c_str(), nullptr);
  p.AppendKey("GDLY", "0", nullptr);
  p.AppendKey("NUC", "1H", nullptr);
  p.AppendKey("SYF1", "500", nullptr);
  p.AppendKey("LITDEL", Number(delta).c_str(), nullptr);
  p.AppendKey("BIGDEL", Number(bigDelta).c_str(), nullptr);
  p.AppendKey("BINI", "2", nullptr);
  p.AppendKey("BEND", "50", nullptr);
  p.AppendKey("BGRD", "Lin", nullptr);
  vo::SeedUniformGenerator(2024);
  for (u64 b = 0; b < kBlocks; ++b) {
    const f64 g = 2.0 + 48.0 * static_cast<f64>(b) / static_cast<f64>(kBlocks - 1);
    auto* block = new cVoData(0);
    block->Allocate(kPoints, 3, GRID_LIN, dw / 2, dw / 2 + dw * static_cast<f64>(kPoints - 1));
    f64* x = block->RowPointer(0);
    f64* re = block->RowPointer(1);
    f64* im = block->RowPointer(2);
    for (u64 k = 0; k < kPoints; ++k) {
      const f64 t = dw / 2 + static_cast<f64>(k) * dw;
      x[k] = t;
      re[k] = pRgNormal(0.0, 0.002);
      im[k] = pRgNormal(0.0, 0.002);
      for (const Line& line : lines) {
        const f64 a = line.amplitude * std::exp(-line.diffusion * g * g * f * 1e4) * std::exp(-t / 0.1);
        re[k] += a * std::cos(2 * M_PI * line.hz * t);
        im[k] += a * std::sin(2 * M_PI * line.hz * t);
      }
    }
    block->SetFlags(DATA_FID, false);
    set->AddChild(block);
  }
  root->AddChild(set);
  return root;
}

const char kFidScript[] =
    "#NORMALIZE, 1, 9, 1z0, , 1.0\r\n#GROUPDELAY, 1, 0, 0z0\r\n#APODIZE, 2, 9, 1z0, , 0,-1, 4\r\n"
    "#APODIZE, 4, 0, 0z0, , 0,-1, 2\r\n#ZEROFILL, 1, 0, 0z0, , 1, 0\r\n#FOURIER, 1, 0, 0z0\r\n"
    "#PHASING, 1, 3, 1z0\r\n#BASELINE, 1, 3, 1z0\r\n";
const char kVizaLine[] = "#VIZA, 1, 0, 1z0, , 128, 2, 1e-08, 2.5e-05, 1, 0\r\n";

f64 PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<f64>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

f64 RunScript(AppContext* context, const char* script) {
  const auto start = std::chrono::steady_clock::now();
  context->argument = reinterpret_cast<u64>(script);
  LibCommand(LC_RUN_SCRIPT, context);
  const std::chrono::duration<f64> elapsed = std::chrono::steady_clock::now() - start;
  if (context->status != 0) std::fprintf(stderr, "script failed with status %u\n", context->status);
  return elapsed.count();
}

void BM_FidProcessingAndViza(benchmark::State& state) {
  f64 fid = 0, viza = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AppContext* context = LibCommand(LC_CREATE, nullptr);
    context->dataRoot = NewRoot();
    state.ResumeTiming();
    fid += RunScript(context, kFidScript);
    viza += RunScript(context, kVizaLine);
    state.PauseTiming();
    LibCommand(LC_FREE, context);
    state.ResumeTiming();
  }
  const f64 runs = static_cast<f64>(state.iterations());
  state.counters["fid_s"] = fid / runs;
  state.counters["viza_s"] = viza / runs;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

BENCHMARK(BM_FidProcessingAndViza)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
