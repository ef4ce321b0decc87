/*
 * Starts programs with posix_spawnp and tracks each through a shared ProcessObject, whose Poll
 * collects the process with wait4 once and keeps its exit code and CPU times for both the process
 * handle and its primary-thread handle to read. Times are turned into 100-ns units, and points in
 * time are offset by kUnixEpochAsFileTime. Thread times come from /proc/self/task/<tid>/stat plus
 * the boot time in /proc/stat. Available memory is the smaller of MemAvailable and the room under
 * each memory-limiting control group, all read through a replaceable TextFileReader unless a test
 * value is set.
 */
#include "runtime/os/process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string_view>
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

// Seconds times 10,000,000 plus microseconds times 10; e.g. 1 s and 5 µs give 10,000,050.
u64 ToFileTimeSpan(const timeval& tv) { return u64(tv.tv_sec) * 10000000u + u64(tv.tv_usec) * 10u; }

// Reads token by token and skips the rest of any line whose first token is not "btime"; 0 when the
// file or key is missing, and creation times then lack the boot offset.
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

// Shared by the process handle and ProcessThreadObject; `lock` serialises Poll, so the process is
// reaped by at most one call.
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
    // Retried on EINTR; with WNOHANG a result of 0 means the child has not ended.
    do r = ::wait4(pid, &status, wait ? 0 : WNOHANG, &usage);
    while (r < 0 && errno == EINTR);
    if (r == 0) return true;  // still running
    if (r < 0) {
      OsRecordErrno(errno);
      return false;
    }
    reaped = true;
    // A process ended by a signal reports 128 plus the signal number, e.g. SIGKILL (9) gives 137.
    exitCode = WIFEXITED(status) ? u32(WEXITSTATUS(status)) : 128u + u32(WTERMSIG(status));
    // The exit time is when the end was collected, which for a non-waiting poll can be later than
    // the actual end.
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
      // The pid is captured by value because the object is being destroyed; the detached thread
      // blocks until the child ends.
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
  // The primary thread's id is the process id.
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

// A name with no slash is left for posix_spawnp's PATH search; a path with a slash is made
// absolute now, since the chdir file action runs in the child before exec and would otherwise
// resolve it inside `folder`. On error the text is kept as given.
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
  // The command name in parentheses may hold spaces or ')', so parsing starts after the last ')'.
  auto close = all.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Skipping ") " makes the state field f[0], so stat field n is f[n-3].
  std::istringstream fields(all.substr(close + 2));
  std::vector<std::string> f;
  for (std::string s; fields >> s;) f.push_back(s);
  if (f.size() < 20) return std::nullopt;  // fields from the third on: utime 14, stime 15, start 22
  const u64 ticks = u64(::sysconf(_SC_CLK_TCK));
  // E.g. with 100 ticks per second each tick is 100,000 units, and 250 ticks give 25,000,000 (2.5
  // s).
  const u64 unitsPerTick = 10000000u / ticks;
  Times t;
  t.user = std::stoull(f[11]) * unitsPerTick;
  t.kernel = std::stoull(f[12]) * unitsPerTick;
  // The start field counts ticks since boot, so boot time in seconds is added first.
  t.creation = kUnixEpochAsFileTime + BootTimeSeconds() * 10000000u + std::stoull(f[19]) * unitsPerTick;
  return t;
}

std::optional<LaunchedProcess> CreateProcess(const std::string& commandLine, const std::string* folder) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  // An empty command line names no program.
  if (args.empty()) {
    OsSetThreadLastError(OS_ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  args[0] = ResolveProgram(ToSystemPath(args[0]));
  std::string dir = folder ? ToSystemPath(*folder) : std::string();
  // The folder is checked before spawning so that a missing one reports OS_ERROR_DIRECTORY rather
  // than a spawn error.
  if (folder && !IsDirectory(dir)) {
    OsSetThreadLastError(OS_ERROR_DIRECTORY);
    return std::nullopt;
  }
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must stay unchanged until the spawn returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (folder) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  auto object = std::make_shared<ProcessObject>();
  // Taken just before the spawn, so creation precedes anything the child does.
  object->times.creation = FileTimeNow();
  int err = ::posix_spawnp(&object->pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    // Marked collected so the destructor starts no waiter for a pid that never ran.
    object->reaped = true;
    // The path is named in the error only when the program was given as a path rather than
    // searched in PATH.
    OsRecordErrno(err, args[0].find('/') != std::string::npos ? args[0].c_str() : nullptr);
    return std::nullopt;
  }
  LaunchedProcess launched;
  launched.processId = launched.threadId = u32(object->pid);
  // Both handles share the one ProcessObject, so the process is collected when the last of them
  // goes.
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
  // Retaken after Poll released it; a process still running leaves kStillActive.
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
  // A failed poll is ignored here: the last known times are returned.
  object->Poll(false);
  std::lock_guard<std::mutex> guard(object->lock);
  *times = object->times;
  return true;
}

u32 ProcessorCount(u32* activeMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  u32 mask = 0;
  // Only CPUs 0 to 31 fit the mask; if the affinity cannot be read the mask stays 0.
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < 32; ++cpu)
      if (CPU_ISSET(cpu, &set)) mask |= 1u << cpu;
  if (activeMask) *activeMask = mask;
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // The count is of online processors, not of the affinity set, and at least 1.
  return online > 0 ? u32(online) : 1;
}

namespace {

std::atomic<bool> gAvailableSet{false};
std::atomic<u64> gAvailableForTesting{0};

std::optional<std::string> ReadSystemText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that opens but fails while being read gives nothing rather than partial text.
  if (in.bad()) return std::nullopt;
  return text;
}

// A whole decimal number at the start of the text (blanks before it allowed); nothing for
// anything else, "max" (no limit) included.
std::optional<u64> LeadingCount(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  u64 value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out-of-range numbers also fail here; ptr equal to the start means no digits were read.
  if (read.ec != std::errc() || read.ptr == text.data()) return std::nullopt;
  return value;
}

// The number after "key" at the start of a line of a text of "key value" lines; nothing
// when no line holds it.
std::optional<u64> KeyedCount(const std::string& text, std::string_view key) {
  for (u64 at = 0; at < text.size();) {
    // The last line may lack a newline: npos is clamped to the text's size.
    const u64 end = std::min<u64>(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, end - at);
    // The key must be followed by a blank, so a key that is only a prefix of a longer one does not
    // match.
    if (line.starts_with(key) && line.size() > key.size() && (line[key.size()] == ' ' || line[key.size()] == '\t'))
      return LeadingCount(line.substr(key.size()));
    at = end + 1;
  }
  return std::nullopt;
}

// MemAvailable of /proc/meminfo, given in kB.
std::optional<u64> MemAvailableOf(const std::string& meminfo) {
  const std::optional<u64> kb = KeyedCount(meminfo, "MemAvailable:");
  // Values that would overflow when shifted into bytes give nothing; e.g. 2048 kB gives 2,097,152
  // bytes.
  if (!kb || *kb > (~u64{0} >> 10)) return std::nullopt;
  return *kb << 10;
}

struct GroupFiles {
  const char* mount;
  const char* limit;
  const char* usage;
  const char* inactiveFile;  // the key of memory.stat: file cache given back at once
};
constexpr GroupFiles kGroupV2{"/sys/fs/cgroup", "memory.max", "memory.current", "inactive_file"};
constexpr GroupFiles kGroupV1{"/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes",
                              "total_inactive_file"};

// The room left below a control group's limit along its path: at each level its limit less
// its use, where the use counts the file cache the group gives back at once as free (as
// MemAvailable does). A level without a limit, or whose files cannot be read, leaves any room.
u64 GroupRoom(TextFileReader read, const GroupFiles& files, std::string path) {
  // All ones stands for no limit found.
  u64 room = ~u64{0};
  for (;;) {
    const std::string folder = files.mount + (path == "/" ? std::string() : path) + "/";
    const std::optional<std::string> limitText = read(folder + files.limit);
    const std::optional<std::string> usageText = read(folder + files.usage);
    const std::optional<std::string> stat = read(folder + "memory.stat");
    const std::optional<u64> limit = limitText ? LeadingCount(*limitText) : std::nullopt;
    std::optional<u64> usage = usageText ? LeadingCount(*usageText) : std::nullopt;
    if (limit && usage) {
      const std::optional<u64> cache = stat ? KeyedCount(*stat, files.inactiveFile) : std::nullopt;
      // The cache is clamped to the use, so usage never drops below 0.
      if (cache) *usage -= std::min(*usage, *cache);
      // A use at or above the limit leaves no room.
      room = std::min(room, *limit > *usage ? *limit - *usage : 0);
    }
    if (path.empty() || path == "/") return room;
    const u64 slash = path.find_last_of('/');
    // Walks up one level per pass, e.g. "/a/b" to "/a" to "/", and stops after the root.
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
}

// The room of every control group of this process that limits memory: "0::/path" of version
// 2, "N:...memory...:/path" of version 1.
u64 ControlGroupRoom(TextFileReader read) {
  const std::optional<std::string> groups = read("/proc/self/cgroup");
  // Without the file no group limit applies.
  if (!groups) return ~u64{0};
  u64 room = ~u64{0};
  for (u64 at = 0; at < groups->size();) {
    const u64 end = std::min<u64>(groups->find('\n', at), groups->size());
    const std::string line = groups->substr(at, end - at);
    at = end + 1;
    const u64 first = line.find(':');
    const u64 second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    // A version 2 line has hierarchy 0 and an empty controller field.
    if (controllers.empty() && line.starts_with("0:"))
      room = std::min(room, GroupRoom(read, kGroupV2, path));
    else if (("," + controllers + ",").find(",memory,") != std::string::npos)
      room = std::min(room, GroupRoom(read, kGroupV1, path));
  }
  return room;
}

}  // namespace

u64 AvailableMemoryFrom(TextFileReader read) {
  const std::optional<std::string> meminfo = read("/proc/meminfo");
  const std::optional<u64> available = meminfo ? MemAvailableOf(*meminfo) : std::nullopt;
  // E.g. 8 GiB available but 512 MiB of group room gives 512 MiB.
  return std::min(available ? *available : ~u64{0}, ControlGroupRoom(read));
}

u64 AvailableMemoryBytes() {
  if (gAvailableSet.load()) return gAvailableForTesting.load();
  return AvailableMemoryFrom(ReadSystemText);
}

void SetAvailableMemoryForTesting(u64 bytes) {
  gAvailableForTesting.store(bytes);
  // Stored after the value, so a reader that sees the flag set also sees the value.
  gAvailableSet.store(true);
}

void ClearAvailableMemoryForTesting() { gAvailableSet.store(false); }

u64 PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  u64 bytes = 0;
  // A product that overflows saturates to all ones.
  return __builtin_mul_overflow(static_cast<u64>(pages), static_cast<u64>(pageSize), &bytes) ? ~u64{0} : bytes;
}

}  // namespace vo::os
