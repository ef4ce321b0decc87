// Layers go one way: a source file includes only headers of its own layer and of the layers
// below it, and only the desktop program includes the GUI toolkit. The tests, tools,
// benchmarks and fuzzers stand outside the order.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// Why a file of the layer `from` may not include `include` (a quoted or angled path); empty
// when it may.
std::string Refusal(const std::string& from, const std::string& include, bool angled) {
  const std::string top = include.substr(0, include.find('/'));
  if (angled) return (top == "FL" && from != "app") ? "the GUI toolkit belongs to app/ alone" : "";
  if (IsOutside(top)) return top + "/ stands outside the library";
  const auto to = Rank(top);
  if (!to) return "";  // a header beside the file, or a generated one
  const auto own = Rank(from);
  if (*to > *own) return top + " is above " + from;
  return "";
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

TEST(IncludeOrder, EveryIncludeOfTheTree) {
  std::vector<std::string> refused;
  std::uint64_t files = 0;
  for (const char* layer : kOrder) {
    const fs::path dir = fs::path(VELMORA_SOURCE_DIR) / layer;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp" && ext != ".inc" && ext != ".in") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (std::uint64_t number = 1; std::getline(in, line); ++number) {
        const auto include = IncludeOf(line);
        if (!include) continue;
        const std::string why = Refusal(layer, include->first, include->second);
        if (!why.empty())
          refused.push_back(fs::relative(entry.path(), VELMORA_SOURCE_DIR).string() + ":" + std::to_string(number) +
                            " includes " + include->first + ": " + why);
      }
    }
  }
  EXPECT_GT(files, 100u);
  for (const std::string& r : refused) ADD_FAILURE() << r;
}

}  // namespace
