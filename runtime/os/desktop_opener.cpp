#include "runtime/os/desktop_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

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

// How long the opener is watched for an answer. It normally hands the target to the
// desktop and ends within this time; on a desktop where it runs the viewer itself it is
// still busy then, and is left to run.
constexpr auto kWatchTime = std::chrono::milliseconds(500);

// The opener's exit codes: 1 its arguments, 2 a missing file, 3 no program for the target,
// 4 a failed action.
u32 ErrorOfExit(int status) {
  if (!WIFEXITED(status)) return OS_ERROR_GEN_FAILURE;
  switch (WEXITSTATUS(status)) {
    case 0: return 0;
    case 1: return OS_ERROR_INVALID_PARAMETER;
    case 2: return OS_ERROR_FILE_NOT_FOUND;
    case 3: return OS_ERROR_NOT_SUPPORTED;
    default: return OS_ERROR_GEN_FAILURE;
  }
}

// 0 when it cannot be started. The opener gets the target as its one argument, no terminal input or output, and a session
// of its own, so that an interrupt typed for the caller does not end the viewer.
pid_t Spawn(const std::string& opener, const std::string& target) {
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&files);
  ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&files, 1, 2);
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  const char* argv[] = {opener.c_str(), target.c_str(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, opener.c_str(), &files, &attributes, const_cast<char**>(argv), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&files);
  return error == 0 ? pid : 0;
}

u32 RunOpener(const std::string& opener, const std::string& target) {
  const pid_t pid = Spawn(opener, target);
  if (pid == 0) return OS_ERROR_GEN_FAILURE;
  const auto deadline = std::chrono::steady_clock::now() + kWatchTime;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return ErrorOfExit(status);
    if (ended < 0 && errno != EINTR) return 0;  // collected elsewhere (children ignored): nothing to report
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Still busy: collected in the background when it ends, so that it never lingers as a zombie.
  try {
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
  return 0;
}

// The path as the opener's argument: a relative one that begins with '-' ("--help") would be
// read as an option, so it goes as "./--help", the same file.
std::string PathArgument(const std::string& path) { return path[0] == '-' ? "./" + path : path; }

}  // namespace

u32 OpenWithDesktop(const std::string& target) {
  if (target.empty()) return OS_ERROR_FILE_NOT_FOUND;
  const bool address = IsAddress(target);
  if (!address) {
    struct stat info{};
    if (::stat(target.c_str(), &info) != 0) return OsErrnoToWindowsError(errno, target.c_str());
  }
  const std::string opener = FindOpener();
  if (opener.empty()) return OS_ERROR_NOT_SUPPORTED;
  return RunOpener(opener, address ? target : PathArgument(target));
}

u32 DesktopShellOpenHook(void*, const std::string&, const std::string& target) { return OpenWithDesktop(target); }

}  // namespace vo::os
