// Helpers of the Bruker folder tests: a scratch folder per test, generated folders, file
// edits, and reading a data set's parameters and samples.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/bruker_folder.h"
#include "framework/commands/lib_command.h"
#include "framework/data/data_kinds.h"
#include "runtime/number_text.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/replacement_file.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/os/utf.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"
#include "tools/viza_generator.h"

namespace bruker_test {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Spill(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Replaces the first occurrence of `from` in the file; the test fails when there is none.
inline void Edit(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = Slurp(path);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << path;
  text.replace(at, from.size(), to);
  Spill(path, text);
}

inline std::u16string Wide(const fs::path& path) { return vo::os::ToUtf16(path.string()); }

// Every file of a folder with its bytes.
inline std::map<std::string, std::string> FolderContent(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = Slurp(entry.path());
  return files;
}

inline std::string Param(const cVoData* set, const char* key) {
  char value[cVoAsciPars::kLongReadLimit + 1] = {};
  if (set->parameters.FindKey(key, value, nullptr) == VO_ALL) return "<missing>";
  return value;
}

inline f64 Real(const cVoData* set, const char* key) { return set->parameters.GetReal(key); }

// The keys of a parameter text in their order.
inline std::vector<std::string> KeyOrder(const cVoData* set) {
  std::vector<std::string> keys;
  char key[cVoAsciPars::kReadLimit + 1];
  for (u64 at = set->parameters.NextKey(0, key, nullptr, nullptr); at != VO_ALL;
       at = set->parameters.NextKey(at, key, nullptr, nullptr))
    keys.push_back(key);
  return keys;
}

// Disarms the write-failure hook when a test ends, whatever happens.
struct WriteFailureHook {
  explicit WriteFailureHook(u64 n) { vo::os::FailNthWriteForTesting(n); }
  ~WriteFailureHook() { vo::os::FailNthWriteForTesting(0); }
};

// Makes the renames that put replacement files in place fail, from the `first` (counted
// from 1) to the `last`, with "Permission denied", as a sticky shared folder answers for
// another user's file; the system's rename again when a test ends, whatever happens.
class RenameFailureHook {
 public:
  explicit RenameFailureHook(u64 first, u64 last = 0) {
    count_ = 0;
    first_ = first;
    last_ = last ? last : first;
    vo::os::SetRenameForTesting(&Rename);
  }
  ~RenameFailureHook() { vo::os::SetRenameForTesting(nullptr); }
  RenameFailureHook(const RenameFailureHook&) = delete;
  RenameFailureHook& operator=(const RenameFailureHook&) = delete;

 private:
  static int Rename(const char* from, const char* to) {
    const u64 n = ++count_;
    if (n >= first_ && n <= last_) {
      errno = EACCES;
      return -1;
    }
    return std::rename(from, to);
  }
  static inline std::atomic<u64> count_{0}, first_{0}, last_{0};
};

class BrukerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = fs::temp_directory_path() / ("bruker_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    root = new cVoData(0);
  }
  void TearDown() override {
    delete root;
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }

  // A small folder: 4 blocks of 256 complex points, no noise.
  vizagen::Options Small(const std::string& name = "a") const {
    vizagen::Options o;
    o.folder = scratch / name;
    o.blocks = 4;
    o.td = 512;
    o.lines = {{-600.0, 1e6, 5.0, 1e-5, 0.3}, {900.0, 4e5, 8.0, 1e-6, 0.0}};
    return o;
  }
  static fs::path DataFile(const vizagen::Options& o) { return o.folder / (o.serial ? "ser" : "fid"); }

  u32 Import(const fs::path& dataFile) {
    const std::u16string path = Wide(dataFile);
    return BrukerImport(root, path.c_str());
  }
  u32 Export(cVoData* set, const fs::path& folder) {
    const std::u16string path = Wide(folder);
    return BrukerExport(set, path.c_str());
  }
  cVoData* Set(u64 i) const { return root->ChildAt(i); }

  // A set loaded before the folders under test: whatever they do, it must stay as it was.
  struct EarlierSet {
    const cVoData* set = nullptr;
    std::string parameters;
    f64 sample = 0.0;
  };
  EarlierSet LoadEarlierSet() {
    const vizagen::Options good = Small("good");
    vizagen::WriteVizaFolder(good);
    EXPECT_EQ(Import(DataFile(good)), 0u);
    return {Set(0), Set(0)->parameters.Text(), Set(0)->FirstChild()->RowPointer(1)[7]};
  }
  void ExpectEarlierSetIntact(const EarlierSet& earlier) {
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(Set(0), earlier.set);
    EXPECT_EQ(std::string(earlier.set->parameters.Text()), earlier.parameters);
    ASSERT_EQ(earlier.set->ChildCount(), 4u);
    EXPECT_EQ(earlier.set->FirstChild()->RowPointer(1)[7], earlier.sample);
  }

  fs::path scratch;
  cVoData* root = nullptr;
  vo::os::ScriptedUiResponder ui;  // no dialog may reach a person
};

// A Bruker test with the library's context, which owns the data tree, for the program's road.
class BrukerRoadTest : public BrukerTest {
 protected:
  void SetUp() override {
    BrukerTest::SetUp();
    context = LibCommand(LC_CREATE, nullptr);
    context->dataRoot = root;  // the context owns the tree from here on
    root = nullptr;
  }
  void TearDown() override {
    LibCommand(LC_FREE, context);
    BrukerTest::TearDown();
  }
  ErrorCode RunScript(const std::string& script) {
    context->argument = reinterpret_cast<u64>(script.c_str());
    LibCommand(LC_RUN_SCRIPT, context);
    return context->status;
  }

  AppContext* context = nullptr;
};

}  // namespace bruker_test
