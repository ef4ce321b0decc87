#include "runtime/os/process.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runtime/os/command_line.h"
#include "runtime/os/folders.h"
#include "runtime/os/last_error.h"
#include "runtime/os/threads.h"

extern char** environ;

namespace vo::os {

namespace {

constexpr u64 kUnixEpochAsFileTime = 116444736000000000ull;

u64 ToFileTimeSpan(const timeval& tv) { return u64(tv.tv_sec) * 10000000u + u64(tv.tv_usec) * 10u; }

u64 BootTimeSeconds() {
  std::ifstream in("/proc/stat");
  std::string key;
  u64 value = 0;
  while (in >> key) {
    if (key == "btime") {
      in >> value;
      return value;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

struct ProcessObject : SystemObject {
  pid_t pid = 0;
  std::mutex lock;
  bool reaped = false;
  u32 exitCode = kStillActive;
  Times times;

  // Collects the process's end once; false when its state cannot be read.
  bool Poll(bool wait) {
    std::lock_guard<std::mutex> guard(lock);
    if (reaped) return true;
    int status = 0;
    rusage usage{};
    pid_t r;
    do r = ::wait4(pid, &status, wait ? 0 : WNOHANG, &usage);
    while (r < 0 && errno == EINTR);
    if (r == 0) return true;  // still running
    if (r < 0) {
      OsRecordErrno(errno);
      return false;
    }
    reaped = true;
    exitCode = WIFEXITED(status) ? u32(WEXITSTATUS(status)) : 128u + u32(WTERMSIG(status));
    times.exit = FileTimeNow();
    times.kernel = ToFileTimeSpan(usage.ru_stime);
    times.user = ToFileTimeSpan(usage.ru_utime);
    return true;
  }

  // A process whose last handle goes while it still runs is collected in the background,
  // so it never lingers as a zombie.
  ~ProcessObject() override {
    if (reaped) return;
    try {
      std::thread([p = pid] { ::waitpid(p, nullptr, 0); }).detach();
    } catch (const std::system_error&) {
      ::waitpid(pid, nullptr, WNOHANG);  // no thread to spare: collect it only if it has ended
    }
  }
};

// The primary thread of a started process: it lives as long as the process.
struct ProcessThreadObject : ThreadObject {
  std::shared_ptr<ProcessObject> process;
  explicit ProcessThreadObject(std::shared_ptr<ProcessObject> p) : process(std::move(p)) {}
  pid_t Tid() override { return process->pid; }
  u32 ExitCode() override {
    process->Poll(false);
    return process->exitCode;
  }
  std::optional<Times> CpuTimes() override {
    process->Poll(false);
    return process->times;
  }
};

std::string ResolveProgram(const std::string& program) {
  if (program.find('/') == std::string::npos) return program;  // PATH search by the spawn
  std::error_code ec;
  auto absolute = std::filesystem::absolute(program, ec);
  return ec ? program : absolute.string();
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

u64 FileTimeNow() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochAsFileTime + u64(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

bool ThreadExists(pid_t tid) {
  struct stat st;
  return ::stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0;
}

std::optional<Times> ThreadTimesFromProc(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = all.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(all.substr(close + 2));
  std::vector<std::string> f;
  for (std::string s; fields >> s;) f.push_back(s);
  if (f.size() < 20) return std::nullopt;  // fields from the third on: utime 14, stime 15, start 22
  const u64 ticks = u64(::sysconf(_SC_CLK_TCK));
  const u64 unitsPerTick = 10000000u / ticks;
  Times t;
  t.user = std::stoull(f[11]) * unitsPerTick;
  t.kernel = std::stoull(f[12]) * unitsPerTick;
  t.creation = kUnixEpochAsFileTime + BootTimeSeconds() * 10000000u + std::stoull(f[19]) * unitsPerTick;
  return t;
}

std::optional<LaunchedProcess> CreateProcess(const std::string& commandLine, const std::string* folder) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty()) {
    OsSetThreadLastError(OS_ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  args[0] = ResolveProgram(ToSystemPath(args[0]));
  std::string dir = folder ? ToSystemPath(*folder) : std::string();
  if (folder && !IsDirectory(dir)) {
    OsSetThreadLastError(OS_ERROR_DIRECTORY);
    return std::nullopt;
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (folder) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  auto object = std::make_shared<ProcessObject>();
  object->times.creation = FileTimeNow();
  int err = ::posix_spawnp(&object->pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    object->reaped = true;
    OsRecordErrno(err, args[0].find('/') != std::string::npos ? args[0].c_str() : nullptr);
    return std::nullopt;
  }
  LaunchedProcess launched;
  launched.processId = launched.threadId = u32(object->pid);
  launched.thread = RegisterObject(std::make_shared<ProcessThreadObject>(object));
  launched.process = RegisterObject(object);
  return launched;
}

bool ProcessExitCode(Handle process, bool wait, u32* exitCode) {
  if (process == kCurrentProcessHandle) {
    *exitCode = kStillActive;
    return true;
  }
  auto object = LookupAs<ProcessObject>(process);
  if (!object) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  if (!object->Poll(wait)) return false;
  std::lock_guard<std::mutex> guard(object->lock);
  *exitCode = object->exitCode;
  return true;
}

bool ProcessTimes(Handle process, Times* times) {
  if (process == kCurrentProcessHandle) {
    auto own = ThreadTimesFromProc(::getpid());  // the main thread's start is the process's
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    *times = Times{own ? own->creation : 0, 0, ToFileTimeSpan(usage.ru_stime), ToFileTimeSpan(usage.ru_utime)};
    return true;
  }
  auto object = LookupAs<ProcessObject>(process);
  if (!object) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  object->Poll(false);
  std::lock_guard<std::mutex> guard(object->lock);
  *times = object->times;
  return true;
}

u32 ProcessorCount(u32* activeMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  u32 mask = 0;
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < 32; ++cpu)
      if (CPU_ISSET(cpu, &set)) mask |= 1u << cpu;
  if (activeMask) *activeMask = mask;
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? u32(online) : 1;
}

u64 PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  u64 bytes = 0;
  return __builtin_mul_overflow(static_cast<u64>(pages), static_cast<u64>(pageSize), &bytes) ? ~u64{0} : bytes;
}

}  // namespace vo::os
