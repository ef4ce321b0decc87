#include "runtime/os/desktop_opener.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "runtime/os/last_error.h"

extern char** environ;

namespace vo::os {

namespace {

constexpr const char* kOpener = "xdg-open";

// "scheme:" with a scheme of at least two characters, so that a drive-like "C:" is a path.
bool IsAddress(const std::string& target) {
  const u64 colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (u64 i = 0; i < colon; ++i) {
    const char c = target[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(i > 0 && other)) return false;
  }
  return true;
}

// The opener's full path from PATH; empty when there is none.
std::string FindOpener() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (u64 start = 0; start <= folders.size();) {
    u64 end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start);
    candidate = (candidate.empty() ? std::string(".") : candidate) + "/" + kOpener;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A shell starts the opener in the background and ends at once: the opener outlives this
// call without becoming a child this process must wait for.
u32 StartDetached(const std::string& opener, const std::string& target) {
  const char* argv[] = {"sh", "-c", "\"$0\" \"$1\" </dev/null >/dev/null 2>&1 &", opener.c_str(), target.c_str(),
                        nullptr};
  pid_t shell = 0;
  if (::posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return u32{OS_ERROR_GEN_FAILURE};
  int status = 0;
  while (::waitpid(shell, &status, 0) < 0) {
    if (errno != EINTR) return OS_ERROR_GEN_FAILURE;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0u : u32{OS_ERROR_GEN_FAILURE};
}

}  // namespace

u32 OpenWithDesktop(const std::string& target) {
  if (target.empty()) return OS_ERROR_FILE_NOT_FOUND;
  if (!IsAddress(target)) {
    struct stat info{};
    if (::stat(target.c_str(), &info) != 0) return OsErrnoToWindowsError(errno, target.c_str());
  }
  const std::string opener = FindOpener();
  if (opener.empty()) return OS_ERROR_NOT_SUPPORTED;
  return StartDetached(opener, target);
}

u32 DesktopShellOpenHook(void*, const std::string&, const std::string& target) { return OpenWithDesktop(target); }

}  // namespace vo::os
