// Helpers shared by the file tests: a temporary folder that is removed afterwards, whole-file
// reads and writes, wide paths, and a child process whose writes fail for real.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// What happens to a process whose file would grow beyond its size limit.
enum class AtSizeLimit {
  kWriteFails,  // the write fails with "file too large", as on a full disk
  kKilled,      // the process is killed in the middle of the write (SIGXFSZ)
};

// Runs `work` in a child process whose files cannot grow beyond `limit` bytes, which makes
// writes fail for real, as root too (a read-only folder does not stop root). Answers what
// `work` returned (0 to 255), or 128 plus the signal that killed the child. The child leaves
// no core file and runs none of the test program's exit handlers.
inline int RunWithFileSizeLimit(u64 limit, AtSizeLimit at, const std::function<int()>& work) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_DUMPABLE, 0);
    std::signal(SIGXFSZ, at == AtSizeLimit::kWriteFails ? SIG_IGN : SIG_DFL);
    const rlimit size{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(255);
    ::_exit(work() & 0xFF);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vo_test
