// The shared library exports exactly what the headers declare with VO_API: every declared
// routine and datum resolves by its plain name, and no other C-linkage name leaks out.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "runtime/version.h"

namespace {

namespace fs = std::filesystem;

// Scans every .h under the listed source folders, skipping any that are missing, and records the
// identifier that ends just before the first '(' or ';' after each "VO_API ".
std::set<std::string> DeclaredExports() {
  static const char* kFolders[] = {"runtime", "scalar", "integer", "realarray", "complex", "spectra",
                                   "graphics", "framework", "spinsim", "console"};
  std::set<std::string> names;
  for (const char* folder : kFolders) {
    fs::path dir = fs::path(VELMORA_SOURCE_DIR) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      for (size_t at = s.find("VO_API "); at != std::string::npos; at = s.find("VO_API ", at + 1)) {
        // Skips the macro's own definition; the at >= 8 test keeps compare inside the string.
        if (at >= 8 && s.compare(at - 8, 8, "#define ") == 0) continue;
        const size_t stop = s.find_first_of("(;", at);
        size_t end = stop;
        while (end > at && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
        size_t begin = end;
        while (begin > at && (std::isalnum(static_cast<unsigned char>(s[begin - 1])) || s[begin - 1] == '_')) --begin;
        names.insert(s.substr(begin, end - begin));
      }
    }
  }
  return names;
}

// This is a prefix match, so any name that merely starts with "_end" or "_init" also counts as a
// toolchain symbol.
bool IsToolchainSymbol(const std::string& name) {
  static const char* kPrefixes[] = {"__odr_asan", "__asan", "__ubsan", "__sanitizer", "__bss_start",
                                    "_edata", "_end", "_init", "_fini", "__gmon_start__"};
  for (const char* p : kPrefixes)
    if (name.rfind(p, 0) == 0) return true;
  return false;
}

// Defined dynamic symbols with C linkage (mangled C++ names start with _Z).
std::set<std::string> ExportedCNames() {
  std::set<std::string> names;
  // Each line of nm -D is read as address, type and name; a line with fewer fields is skipped.
  std::string command = std::string("nm -D --defined-only ") + VELMORA_SO;
  FILE* pipe = popen(command.c_str(), "r");
  // A failed popen returns an empty set, which NothingElseLeaksOut then fails on.
  if (!pipe) return names;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    // A name starting with _Z is a mangled C++ name, so only C-linkage names remain.
    if (name.rfind("_Z", 0) == 0 || IsToolchainSymbol(name)) continue;
    names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(Exports, EveryDeclaredNameResolves) {
  // RTLD_NOW resolves every reference at load time, so a missing dependency shows up here as a
  // dlerror message.
  void* library = dlopen(VELMORA_SO, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto declared = DeclaredExports();
  // Requiring more than 100 names catches a scan that found nothing; with an empty set, the loop
  // below would pass without checking anything.
  ASSERT_GT(declared.size(), 100u);
  for (const auto& name : declared) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  dlclose(library);
}

TEST(Exports, NothingElseLeaksOut) {
  const auto declared = DeclaredExports();
  const auto exported = ExportedCNames();
  ASSERT_FALSE(exported.empty());
  for (const auto& name : exported) EXPECT_TRUE(declared.count(name)) << name << " is exported but not declared";
  // These two names are checked by name as well, so they must stay unexported.
  EXPECT_FALSE(exported.count("OsThreadLastError"));
  EXPECT_FALSE(exported.count("OsLastError"));
}

// Routines that other programs load by name and that were once internal: each stays declared
// with VO_API and resolvable.
TEST(Exports, NamedRoutinesStayExported) {
  const char* kNamed[] = {
      "ParseFormatSpec",        "ParseFormatSpecA",         "FormatFixed",          "FormatFixedA",
      "FormatScientific",       "FormatScientificA",        "FormatComplex",        "FormatComplexA",
      "FormatRational",         "FormatRationalA",          "FormatMatrixFixed",    "FormatMatrixFixedA",
      "FormatMatrixScientific", "FormatMatrixScientificA",  "FormatMatrixComplex",  "FormatMatrixComplexA",
      "RArrIndexHeapSort",      "RArrAbsIndexHeapSort",     "RArrNewSortIndex",     "RArrNewAbsSortIndex",
  };
  const auto declared = DeclaredExports();
  void* library = dlopen(VELMORA_SO, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : kNamed) {
    // Each name must be both declared with VO_API and resolvable in the loaded library.
    EXPECT_TRUE(declared.count(name)) << name;
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  dlclose(library);
}

// The file carries the one version, and programs bind to its major number.
TEST(Exports, VersionedFileAndSoname) {
  // The full major.minor.patch version names the file, while the SONAME read from objdump -p
  // carries only the major number; a later SONAME line would replace an earlier one.
  const std::string version = std::to_string(VELMORA_VERSION_MAJOR) + "." + std::to_string(VELMORA_VERSION_MINOR) +
                              "." + std::to_string(VELMORA_VERSION_PATCH);
  EXPECT_EQ(fs::path(VELMORA_SO).filename().string(), "libvelmora.so." + version);
  std::string soname;
  FILE* pipe = popen((std::string("objdump -p ") + VELMORA_SO).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string key, value;
    if (fields >> key >> value && key == "SONAME") soname = value;
  }
  pclose(pipe);
  EXPECT_EQ(soname, "libvelmora.so." + std::to_string(VELMORA_VERSION_MAJOR));
}

}  // namespace
