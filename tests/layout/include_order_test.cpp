// Layers go one way: a source file includes only headers of its own layer and of the layers
// below it, and only the desktop program includes the GUI toolkit. The tests, tools,
// benchmarks and fuzzers stand outside the order. Inside the framework the sub-folders stand
// on floors that go the same way: a folder includes its own headers and those of the floors
// below it, never those of a folder beside it or above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; runtime/os belongs to the runtime.
const char* const kOrder[] = {"runtime",  "scalar",   "integer",   "realarray", "complex", "spectra",
                              "graphics", "framework", "spinsim", "console",   "app"};
// Folders whose headers no layer may include.
const char* const kOutside[] = {"tests", "tools", "bench", "fuzz", "examples"};

// The framework's floors, lowest first: the context and its events; the data tree; what
// stands on the data (I/O, the engine and its steps, plots, the utility commands), side by
// side; the command table, which names the handlers of every family, alone on top.
struct Floor {
  const char* folder;
  int floor;
};
const Floor kFrameworkFloors[] = {{"context", 0}, {"data", 1},    {"io", 2},      {"engine", 2},
                                  {"plot", 2},    {"utility", 2}, {"commands", 3}};

std::optional<int> FloorOf(const std::string& folder) {
  for (const Floor& f : kFrameworkFloors)
    if (folder == f.folder) return f.floor;
  return std::nullopt;
}

// The first folder of a path and the rest of it.
std::pair<std::string, std::string> SplitFirst(const std::string& path) {
  const std::size_t slash = path.find('/');
  if (slash == std::string::npos) return {path, ""};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<int> Rank(const std::string& folder) {
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (folder == kOrder[i]) return i;
  return std::nullopt;
}

bool IsOutside(const std::string& folder) {
  for (const char* f : kOutside)
    if (folder == f) return true;
  return false;
}

// The path of an #include line and whether it is in angle brackets; nothing for other lines.
std::optional<std::pair<std::string, bool>> IncludeOf(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return std::nullopt;
  const bool angled = line[i] == '<';
  const std::size_t end = line.find(angled ? '>' : '"', i + 1);
  if (end == std::string::npos) return std::nullopt;
  return std::make_pair(line.substr(i + 1, end - i - 1), angled);
}

// Why a framework file of the sub-folder `from` may not include a header of the sub-folder
// `to`; empty when it may.
std::string FloorRefusal(const std::string& from, const std::string& to) {
  if (to == from) return "";
  const auto target = FloorOf(to);
  if (!target) return "framework/" + to + " stands on no floor of the framework";
  const auto own = FloorOf(from);
  if (!own) return "framework/" + from + " stands on no floor of the framework";
  if (*target > *own) return "framework/" + to + " is above framework/" + from;
  if (*target == *own) return "framework/" + to + " stands beside framework/" + from;
  return "";
}

// Why a file of the folder `from` (a layer, or a framework sub-folder such as
// "framework/data") may not include `include` (a quoted or angled path); empty when it may.
std::string Refusal(const std::string& from, const std::string& include, bool angled) {
  const auto [layer, within] = SplitFirst(from);
  const auto [top, rest] = SplitFirst(include);
  if (angled) return (top == "FL" && layer != "app") ? "the GUI toolkit belongs to app/ alone" : "";
  if (IsOutside(top)) return top + "/ stands outside the library";
  const auto to = Rank(top);
  if (!to) return "";  // a header beside the file, or a generated one
  const auto own = Rank(layer);
  if (*to > *own) return top + " is above " + layer;
  if (layer == "framework" && top == "framework") return FloorRefusal(within, SplitFirst(rest).first);
  return "";
}

// The folder a file's includes are judged by: its layer, and in the framework its sub-folder.
std::string FolderOf(const fs::path& relative) {
  auto part = relative.begin();
  const std::string layer = part->string();
  if (layer != "framework" || ++part == relative.end() || std::next(part) == relative.end()) return layer;
  return layer + "/" + part->string();
}

// Every include of the layers' files under `root` that runs against the order, as
// "file:line includes path: why"; `files` counts the files read.
std::vector<std::string> RefusedIncludes(const fs::path& root, std::uint64_t* files) {
  std::vector<std::string> refused;
  for (const char* layer : kOrder) {
    const fs::path dir = root / layer;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp" && ext != ".inc" && ext != ".in") continue;
      ++*files;
      const fs::path relative = fs::relative(entry.path(), root);
      const std::string from = FolderOf(relative);
      std::ifstream in(entry.path());
      std::string line;
      for (std::uint64_t number = 1; std::getline(in, line); ++number) {
        const auto include = IncludeOf(line);
        if (!include) continue;
        const std::string why = Refusal(from, include->first, include->second);
        if (!why.empty())
          refused.push_back(relative.string() + ":" + std::to_string(number) + " includes " + include->first + ": " +
                            why);
      }
    }
  }
  return refused;
}

TEST(IncludeOrder, TheRule) {
  struct Case {
    const char* from;
    const char* include;
    bool angled;
    bool allowed;
  } cases[] = {
      {"runtime", "runtime/os/utf.h", false, true},
      {"runtime", "scalar/special_reals.h", false, false},
      {"scalar", "runtime/special_reals.h", false, true},
      {"scalar", "realarray/rarr_means.h", false, false},
      {"realarray", "integer/int_arrays.h", false, true},
      {"complex", "spectra/sarr.h", false, false},
      {"framework", "graphics/grob.h", false, true},
      {"graphics", "framework/data/vo_data.h", false, false},
      {"console", "spinsim/spin.h", false, true},
      {"app", "console/console.h", false, true},
      {"framework", "tools/viza_generator.h", false, false},
      {"spectra", "FL/Fl.H", true, false},
      {"app", "FL/Fl.H", true, true},
      {"runtime", "cstdint", true, true},
      {"runtime", "version.h", false, true},
      // the framework's floors
      {"framework/data", "framework/context/app_context.h", false, true},
      {"framework/data", "framework/commands/lib_command.h", false, false},  // the entry point is on top
      {"framework/data", "framework/data/vo_data.h", false, true},
      {"framework/data", "framework/commands/command_table.h", false, false},
      {"framework/context", "framework/data/vo_data.h", false, false},
      {"framework/io", "framework/data/vo_data.h", false, true},
      {"framework/engine", "framework/context/app_context.h", false, true},
      {"framework/engine", "framework/commands/lib_command.h", false, false},
      {"framework/plot", "framework/commands/command_table.h", false, false},
      {"framework/utility", "framework/io/data_io.h", false, false},  // side by side
      {"framework/io", "framework/engine/evp.h", false, false},
      {"framework/commands", "framework/plot/plot_commands.h", false, true},
      {"framework/commands", "framework/utility/utility_commands.h", false, true},
      {"framework/engine", "framework/cellar/x.h", false, false},  // a folder on no floor
      {"framework/engine", "graphics/plot.h", false, true},
      {"console", "framework/commands/command_table.h", false, true},  // above the framework
  };
  for (const Case& c : cases)
    EXPECT_EQ(Refusal(c.from, c.include, c.angled).empty(), c.allowed) << c.from << " -> " << c.include;
}

TEST(IncludeOrder, IncludeLines) {
  EXPECT_EQ(IncludeOf("  #  include \"spectra/sarr.h\"  // why"), std::make_pair(std::string("spectra/sarr.h"), false));
  EXPECT_EQ(IncludeOf("#include <FL/Fl.H>"), std::make_pair(std::string("FL/Fl.H"), true));
  EXPECT_FALSE(IncludeOf("// #include \"app/x.h\""));
  EXPECT_FALSE(IncludeOf("#define INCLUDE \"x\""));
}

TEST(IncludeOrder, FrameworkFilesAreJudgedByTheirSubFolder) {
  EXPECT_EQ(FolderOf("framework/data/snapshots.cpp"), "framework/data");
  EXPECT_EQ(FolderOf("framework/engine/steps/x.h"), "framework/engine");
  EXPECT_EQ(FolderOf("framework/CMakeLists.txt"), "framework");
  EXPECT_EQ(FolderOf("spectra/sarr.h"), "spectra");
}

// The scan of a small tree: one include up a floor, one beside, one into a lower layer's
// sub-folder, one down. The first two are caught, with the file and line that hold them.
TEST(IncludeOrder, AnIncludeUpAFloorIsCaught) {
  const fs::path root = fs::path(testing::TempDir()) / "include_order_tree";
  fs::remove_all(root);
  const auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("framework/data/snapshots.cpp",
        "#include \"framework/data/snapshots.h\"\n#include \"framework/commands/command_table.h\"\n");
  write("framework/io/data_load.cpp", "#include \"runtime/memory.h\"\n#include \"framework/engine/evp.h\"\n");
  write("framework/commands/command_table.cpp", "#include \"framework/plot/plot_commands.h\"\n");
  std::uint64_t files = 0;
  const std::vector<std::string> refused = RefusedIncludes(root, &files);
  fs::remove_all(root);
  EXPECT_EQ(files, 3u);
  const std::vector<std::string> expected = {
      "framework/data/snapshots.cpp:2 includes framework/commands/command_table.h: framework/commands is above "
      "framework/data",
      "framework/io/data_load.cpp:2 includes framework/engine/evp.h: framework/engine stands beside framework/io",
  };
  std::vector<std::string> sorted = refused;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected);
}

// A new sub-folder of the framework gets its floor here before it may hold a file.
TEST(IncludeOrder, EveryFrameworkFolderStandsOnAFloor) {
  for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "framework")) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(FloorOf(entry.path().filename().string())) << entry.path();
  }
}

TEST(IncludeOrder, EveryIncludeOfTheTree) {
  std::uint64_t files = 0;
  const std::vector<std::string> refused = RefusedIncludes(VELMORA_SOURCE_DIR, &files);
  EXPECT_GT(files, 100u);
  for (const std::string& r : refused) ADD_FAILURE() << r;
}

}  // namespace
