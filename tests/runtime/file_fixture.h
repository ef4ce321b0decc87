// Helpers shared by the file tests: a temporary folder that is removed afterwards, whole-file
// reads and writes, and wide paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "runtime/os/file_calls.h"
#include "runtime/os/utf.h"

namespace vo_test {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vo_files_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
  }
  std::string At(const std::string& name) const { return (path / name).string(); }
  std::u16string WideAt(const std::string& name) const { return vo::os::ToUtf16(At(name)); }
};

inline void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Disarms the write-failure hook when a test ends, whatever happens.
struct WriteFailureHook {
  explicit WriteFailureHook(u64 n) { vo::os::FailNthWriteForTesting(n); }
  ~WriteFailureHook() { vo::os::FailNthWriteForTesting(0); }
};

inline bool RunningAsRoot() { return ::geteuid() == 0; }

}  // namespace vo_test
