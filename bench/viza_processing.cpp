// The desktop program's processing road on a large diffusion series: a generated Bruker folder
// of 32 gradient steps of 32768 complex points is imported, then its default FID processing
// lines and its VIZA line run through LC_RUN_SCRIPT on data snapshots, as the program runs
// them. Two gradient modes:
//   ramp  gradients evenly spaced in g, the set's gradient list removed: the step builds the
//         ramp from BINI and BEND and the transform runs on square-root-spaced factors;
//   list  gradients evenly spaced in g^2, the imported gradient list kept: the transform gets
//         one explicit factor per step.
// A third set, "crowded", is as full of lines as a real proton spectrum: 16 steps of 32768
// points with 45% of the columns kept, its gradient list kept. A fourth, "large", is a large
// 2D series: 64 steps of 131072 points (a 64 MB "ser") with about 75% of the columns kept.
// Every run starts from the data as loaded (imported once per set and process), as the
// program's Run all does, undoing the runs before it. The first run of a process is the one a
// chemist waits for after opening a set: it meets fresh memory, the runs after it meet what
// the runs before them left. bench/run.sh starts a process per set and run of it.
// Reported per run: its place in the process (1 for the first), the wall time of the import of
// the set in this process, of the FID script and of the VIZA line, the processor time of the
// import and of the two scripts, the page faults of the two scripts, the kept (signal) columns,
// the data tree's own size afterwards (every snapshot included, each shared block once) with
// the part of it that lies in memory, and the process's peak resident memory so far.
// Three more sets, "cover_8192", "cover_32768" and "cover_131072", time the baseline mode PcBc
// against the ablative one at three sizes. A further benchmark times the transform alone on
// 65536 columns.
//
//   bench_viza_processing [--data=DIR] [--generate-only] [benchmark flags]
// DIR holds the folders "ramp", "list", "crowded" and "large" (written there when missing; a
// temporary folder when no DIR is given). bench/run.sh runs this program and the NumPy script
// on the same folders and prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/bruker_folder.h"
#include "framework/commands/lib_command.h"
#include "framework/data/data_kinds.h"
#include "framework/data/vo_data.h"
#include "realarray/grids.h"
#include "runtime/memory.h"
#include "runtime/os/pages.h"
#include "runtime/shared_blocks.h"
#include "runtime/os/utf.h"
#include "spectra/signal_regions.h"
#include "spectra/viza_transform.h"
#include "tools/viza_generator.h"

namespace {

namespace fs = std::filesystem;

fs::path dataFolder;

// A 400 MHz proton series: ten lines of 0.7 to 3 Hz over the 5 kHz window with heights over
// a factor of 40 and D from 7e-7 to 2.1e-5 cm^2/s, white noise, and the fractional
// digital-filter delay of a real acquisition.
vizagen::Options FolderOptions(const fs::path& folder, vizagen::GradientSpacing spacing) {
  vizagen::Options o;
  o.folder = folder;
  o.blocks = 32;
  o.td = 65536;
  o.swHz = 5000.0;
  o.d20S = 0.1;
  o.groupDelay = 67.985;
  o.spacing = spacing;
  o.noiseSigma = 400.0;
  o.seed = 17;
  o.lines = {
      {-1900.0, 2e5, 1.2, 2.1e-5, 0.0}, {-1300.0, 6e4, 1.0, 5e-6, 0.0}, {-1293.0, 6e4, 1.0, 5e-6, 0.0},
      {-600.0, 3e4, 1.5, 8e-6, 0.0},    {-100.0, 1.2e4, 0.8, 1.2e-6, 0.0}, {300.0, 8e3, 2.0, 3e-6, 0.0},
      {700.0, 4e4, 1.0, 5e-6, 0.0},     {1200.0, 2e4, 3.0, 1e-6, 0.0},    {1800.0, 5e3, 1.0, 7e-7, 0.0},
      {2200.0, 1e5, 0.7, 9e-6, 0.0},
  };
  return o;
}

// Lines from `from` to `to` Hz, the k-th (counting on from *k) `gap` + 5 x ((3 k) mod `spread`)
// Hz after the one before it, with heights over a factor of 40 and D from 7e-7 to 2.1e-5 cm^2/s.
void AddLines(f64 from, f64 to, f64 gap, u64 spread, u64* k, vizagen::Options* o) {
  for (f64 at = from; at <= to; ++*k) {
    const f64 height = 5e3 * std::pow(40.0, static_cast<f64>((*k * 7) % 11) / 10.0);
    const f64 width = 0.7 + 0.3 * static_cast<f64>(*k % 8);
    const f64 diffusion = 7e-7 * std::pow(30.0, static_cast<f64>((*k * 5) % 13) / 12.0);
    o->lines.push_back({at, height, width, diffusion, 0.0});
    at += gap + 5.0 * static_cast<f64>((*k * 3) % spread);
  }
}

// A spectrum as crowded as a real proton series of a natural product: 16 gradient steps of
// 32768 points whose lines fill four wide regions of the window, so that about 45% of the
// columns carry signal. Each region holds a line every 35 to 75 Hz, with heights over a
// factor of 40 and D from 7e-7 to 2.1e-5 cm^2/s; the gradient list stays with the set, as
// it does in a folder from the spectrometer.
vizagen::Options CrowdedFolderOptions(const fs::path& folder) {
  vizagen::Options o = FolderOptions(folder, vizagen::GradientSpacing::LinearInG);
  o.blocks = 16;
  o.seed = 29;
  o.lines.clear();
  const f64 regions[][2] = {{-2150.0, -1580.0}, {-1000.0, -500.0}, {150.0, 600.0}, {1250.0, 1660.0}};
  u64 k = 0;
  for (const auto& region : regions) AddLines(region[0], region[1], 35.0, 9, &k, &o);
  return o;
}

// A large 2D diffusion series at the scale of a long acquisition: 64 gradient steps of 131072
// points (a 64 MB "ser", 262144 points per spectrum after zero filling), about forty lines spread
// over three quarters of the window, so that about three quarters of the columns are kept. The
// lines stand 75 to 110 Hz apart, with the same spread of heights, widths and D as the crowded
// set's.
vizagen::Options LargeFolderOptions(const fs::path& folder) {
  vizagen::Options o = FolderOptions(folder, vizagen::GradientSpacing::LinearInG);
  o.blocks = 64;
  o.td = 262144;
  o.seed = 31;
  o.lines.clear();
  u64 k = 0;
  AddLines(-1850.0, 1850.0, 75.0, 8, &k, &o);
  return o;
}

// The sets on which the baseline mode PcBc is timed against the ablative one at three sizes:
// 16 gradient steps of 8192, 32768 and 131072 points, 40 lines of 3 Hz spread evenly over three
// quarters of the 8 kHz window (the lines of the PcBc coverage test), D from 1e-6 to 7e-6
// cm^2/s, the digital filter's delay from its table.
vizagen::Options CoverageFolderOptions(const fs::path& folder, u32 td) {
  vizagen::Options o;
  o.folder = folder;
  o.blocks = 16;
  o.td = td;
  o.swHz = 8000.0;
  o.d20S = 0.1;
  o.groupDelayFromDecimation = true;
  o.groupDelay = 70.184;
  o.noiseSigma = 2000.0;
  o.seed = 11;
  o.spacing = vizagen::GradientSpacing::LinearInG;
  o.lines = vizagen::EvenlySpreadLines(40, 0.75, o.swHz, 3e4, 3.0, {1e-6, 2.6457513110645907e-6, 7e-6});
  return o;
}

struct Mode {
  const char* name;
  vizagen::Options (*options)(const fs::path& folder);
  bool keepList;
};

const Mode kModes[] = {
    {"ramp", [](const fs::path& f) { return FolderOptions(f, vizagen::GradientSpacing::LinearInG); }, false},
    {"list", [](const fs::path& f) { return FolderOptions(f, vizagen::GradientSpacing::LinearInGSquared); }, true},
    {"crowded", CrowdedFolderOptions, true},
    {"large", LargeFolderOptions, true},
    {"cover_8192", [](const fs::path& f) { return CoverageFolderOptions(f, 8192); }, true},
    {"cover_32768", [](const fs::path& f) { return CoverageFolderOptions(f, 32768); }, true},
    {"cover_131072", [](const fs::path& f) { return CoverageFolderOptions(f, 131072); }, true},
};

void WriteMissingFolders() {
  for (const Mode& mode : kModes) {
    const fs::path folder = dataFolder / mode.name;
    if (fs::exists(folder / "ser")) continue;
    vizagen::WriteVizaFolder(mode.options(folder));
  }
}

const char kFidScript[] =
    "#NORMALIZE, 1, 9, 1z0, , 1.0\r\n#GROUPDELAY, 1, 0, 0z0\r\n#APODIZE, 2, 9, 1z0, , 0,-1, 4\r\n"
    "#APODIZE, 4, 0, 0z0, , 0,-1, 2\r\n#ZEROFILL, 1, 0, 0z0, , 1, 0\r\n#FOURIER, 1, 0, 0z0\r\n"
    "#PHASING, 1, 3, 1z0\r\n#BASELINE, 1, 3, 1z0\r\n";
// The same lines with the automatic phase and baseline correction (Setup's baseline mode
// "PcBc") in place of the ablative baseline, as the program writes them.
const char kPcBcFidScript[] =
    "#NORMALIZE, 1, 9, 1z0, , 1.0\r\n#GROUPDELAY, 1, 0, 0z0\r\n#APODIZE, 2, 9, 1z0, , 0,-1, 4\r\n"
    "#APODIZE, 4, 0, 0z0, , 0,-1, 2\r\n#ZEROFILL, 1, 0, 0z0, , 1, 0\r\n#FOURIER, 1, 0, 0z0\r\n"
    "#PHASING, 1, 3, 1z0\r\n#BASELINE, 2, 0, 1z0, , 5, 1, 1\r\n";
const char kVizaLine[] = "#VIZA, 1, 0, 1z0, , 128, 2, 1e-08, 2.5e-05, 1, 0\r\n";

f64 PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<f64>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

f64 PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<f64>(usage.ru_minflt + usage.ru_majflt);
}

f64 ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<f64>(t.tv_sec) + 1e-9 * static_cast<f64>(t.tv_nsec);
}

// Wall and processor seconds of a piece of work, and its page faults.
struct Cost {
  f64 wall = 0, cpu = 0, faults = 0;
};

template <typename Work>
Cost Measure(Work work) {
  const f64 cpuStart = ProcessorSeconds(), faultsStart = PageFaults();
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<f64> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), ProcessorSeconds() - cpuStart, PageFaults() - faultsStart};
}

Cost RunScript(AppContext* context, const char* script) {
  const Cost cost = Measure([&] {
    context->argument = reinterpret_cast<u64>(script);
    LibCommand(LC_RUN_SCRIPT, context);
  });
  if (context->status != 0) std::fprintf(stderr, "script failed with status %u\n", context->status);
  return cost;
}

// The pages of the process's memory that a block's bytes lie on, as frames of the machine's
// memory (/proc/self/pagemap): a frame that several blocks show (the pages of a shared source)
// counts once, and a page never touched counts not at all. A small block counts in full. Where
// the system does not tell the frames (without the capability to read them), every page in
// memory counts as a frame of its own.
struct Frames {
  std::vector<u64> frames;
  u64 smallBytes = 0;
  f64 Bytes() {
    std::sort(frames.begin(), frames.end());
    const u64 distinct = static_cast<u64>(std::unique(frames.begin(), frames.end()) - frames.begin());
    return static_cast<f64>(distinct * vo::os::PageSize() + smallBytes);
  }
};

void AddFrames(const void* block, u64 bytes, Frames* frames) {
  const u64 page = vo::os::PageSize();
  if (bytes < vo::kSharedBlockOnPages) {
    frames->smallBytes += bytes;
    return;
  }
  static const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  const u64 first = reinterpret_cast<uintptr_t>(block) / page, count = (bytes + page - 1) / page;
  std::vector<u64> entries(count);
  if (pagemap < 0 ||
      pread(pagemap, entries.data(), count * sizeof(u64), static_cast<off_t>(first * sizeof(u64))) !=
          static_cast<ssize_t>(count * sizeof(u64)))
    return;
  constexpr u64 kPresent = u64{1} << 63, kFrame = (u64{1} << 55) - 1;
  for (u64 i = 0; i < count; ++i) {
    if (!(entries[i] & kPresent)) continue;
    const u64 frame = entries[i] & kFrame;
    frames->frames.push_back(frame ? frame : ~u64{0} - first - i);  // no frame told: this page alone
  }
}

// The data tree's own size: the bytes of every node's arrays (matrix, result slots, row and
// point flags), of every snapshot of the chain, with children and attached nodes; a block that
// snapshots share (a matrix, point flags) counts once. `all` is the size of the arrays,
// `resident` the memory they lie on.
struct TreeSize {
  f64 all = 0, resident = 0;
};

void AddNode(const cVoData* node, std::set<const void*>* counted, f64* all, Frames* frames) {
  const u64 rowArrays = node->rows * (cVoData::kResultSlots * sizeof(f64) + sizeof(u32));
  *all += static_cast<f64>(rowArrays);
  frames->smallBytes += rowArrays;
  const std::pair<const void*, u64> blocks[] = {{node->matrix, node->rows * node->points * sizeof(f64)},
                                                {node->pointFlags, node->points * sizeof(u32)}};
  for (const auto& [block, bytes] : blocks) {
    if (!block || !counted->insert(block).second) continue;
    *all += static_cast<f64>(bytes);
    AddFrames(block, bytes, frames);
  }
  if (node->older && node->FindParent()) AddNode(node->older, counted, all, frames);
  for (const cVoData* child = node->FirstChild(); child; child = child->NextSibling())
    AddNode(child, counted, all, frames);
}

TreeSize TreeMegabytes(const cVoData* root) {
  std::set<const void*> counted;
  f64 all = 0.0;
  Frames frames;
  for (const cVoData* snapshot = root; snapshot; snapshot = snapshot->older) AddNode(snapshot, &counted, &all, &frames);
  return {all / (1024.0 * 1024.0), frames.Bytes() / (1024.0 * 1024.0)};
}

AppContext* LoadFolder(const Mode& mode) {
  AppContext* context = LibCommand(LC_CREATE, nullptr);
  context->dataRoot = new cVoData(0);
  const std::u16string path = vo::os::ToUtf16((dataFolder / mode.name / "ser").string());
  if (const u32 status = BrukerImport(context->dataRoot, path.c_str()))
    std::fprintf(stderr, "import of %s failed with status %u\n", mode.name, status);
  cVoData* set = context->dataRoot->FirstChild();
  if (set && !mode.keepList) set->parameters.DeleteKey(kGradientListKey);
  return context;
}

// The columns the VIZA step keeps: the same search on the first spectrum, after FID processing.
u64 KeptColumns(const AppContext* context) {
  const cVoData* first = context->dataRoot->FirstChild()->FirstChild();
  std::vector<u32> flags(first->points);
  SArrFindSignalRegions(first->points, first->RowPointer(1), flags.data(), 0, 0.0, 0);
  u64 kept = 0;
  for (u32 f : flags) kept += f != 0;
  return kept;
}

// The folder of each set, imported once per process for every run of the road on it, with the
// cost of the import.
struct LoadedSet {
  AppContext* context = nullptr;
  Cost load;
  u64 runs = 0;  // runs of the road on it so far
};

LoadedSet gLoaded[std::size(kModes)];

LoadedSet& Loaded(const Mode* mode) {
  LoadedSet& set = gLoaded[mode - kModes];
  if (!set.context) set.load = Measure([&] { set.context = LoadFolder(*mode); });
  return set;
}

// Each run starts from the data as loaded, as the program's Run all does: the runs before it
// are undone (not timed). The set is imported at the first run in the process.
void BM_Road(benchmark::State& state, const Mode* mode, const char* fidScript) {
  LoadedSet& set = Loaded(mode);
  AppContext* context = set.context;
  Cost fid, viza;
  u64 kept = 0;
  for (auto _ : state) {
    do LibCommand(LC_UNDO, context);
    while (context->result != 0);
    fid = RunScript(context, fidScript);
    kept = KeptColumns(context);
    viza = RunScript(context, kVizaLine);
    state.SetIterationTime(fid.wall + viza.wall);
    ++set.runs;
  }
  const TreeSize tree = TreeMegabytes(context->dataRoot);
  state.counters["run_in_process"] = static_cast<f64>(set.runs);
  state.counters["load_s"] = set.load.wall;
  state.counters["load_cpu_s"] = set.load.cpu;
  state.counters["fid_s"] = fid.wall;
  state.counters["viza_s"] = viza.wall;
  state.counters["road_cpu_s"] = fid.cpu + viza.cpu;
  state.counters["road_faults"] = fid.faults + viza.faults;
  state.counters["kept_columns"] = static_cast<f64>(kept);
  state.counters["tree_MB"] = tree.all;
  state.counters["tree_resident_MB"] = tree.resident;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

// The transform alone, as the VIZA step calls it: 32 steps, 65536 columns of decays with
// noise, the 128-point logarithmic grid, square-root-spaced (mode 2) or explicit (mode 0)
// gradient factors.
void BM_Transform(benchmark::State& state) {
  const u32 mode = static_cast<u32>(state.range(0));
  constexpr u64 columns = 65536, steps = 32, nD = 128;
  std::vector<f64> b(steps), data(steps * columns), out(nD * columns);
  for (u64 i = 0; i < steps; ++i) {
    const f64 g = 2.0 + 48.0 * static_cast<f64>(i) / static_cast<f64>(steps - 1);
    b[i] = g * g * 0.0141 * 1e4;
  }
  u64 random = 1;
  for (u64 c = 0; c < columns; ++c) {
    const f64 D = 1e-7 * static_cast<f64>(1 + c % 200);
    for (u64 i = 0; i < steps; ++i) {
      random = random * 6364136223846793005ull + 1442695040888963407ull;
      const f64 noise = static_cast<f64>(random >> 11) * 0x1p-53 - 0.5;
      data[i * columns + c] = 100.0 * std::exp(-D * b[i]) + noise;
    }
  }
  u32 status = 0;
  f64* grid = NewRArrGrid(&status, GRID_LOG, 1e-8, 2.5e-5, nD);
  for (auto _ : state) {
    RArrBayesianVizaTransform(columns, steps, data.data(), mode, b.data(), nD, out.data(), grid, 1.0);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Kill(grid);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bool generateOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--data=", 7) == 0) {
      dataFolder = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--generate-only") == 0) {
      generateOnly = true;
    } else {
      std::fprintf(stderr, "usage: %s [--data=DIR] [--generate-only] [benchmark flags]\n", argv[0]);
      return 2;
    }
  }
  const bool temporary = dataFolder.empty();
  if (temporary) dataFolder = fs::temp_directory_path() / ("viza_bench_" + std::to_string(getpid()));
  WriteMissingFolders();
  if (!generateOnly) {
    for (const Mode& mode : kModes)
      benchmark::RegisterBenchmark((std::string("BM_Road/") + mode.name).c_str(), BM_Road, &mode, kFidScript)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->UseManualTime();
    // Named so that a filter for one set's road (BM_Road/crowded) does not run it too.
    for (const Mode& mode : kModes)
      if (std::strcmp(mode.name, "crowded") == 0 || std::strncmp(mode.name, "cover_", 6) == 0)
        benchmark::RegisterBenchmark((std::string("BM_Road/pcbc_") + mode.name).c_str(), BM_Road, &mode,
                                     kPcBcFidScript)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
    benchmark::RegisterBenchmark("BM_Transform", BM_Transform)
        ->Arg(VIZA_B_SQRT_SPACED)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  for (LoadedSet& set : gLoaded)
    if (set.context) LibCommand(LC_FREE, set.context);
  if (temporary) fs::remove_all(dataFolder);
  return 0;
}
