/*
 * Implements the processes.h layer on Linux by forwarding each routine to a vo::os helper and
 * converting wide text to UTF-8 on the way in. A launched process lives in a heap OsProcess
 * record. The caller tests or waits on that record and then detaches it, which closes both handles
 * and frees the record. Thread priorities cross the boundary as one of seven levels mapped through
 * kPriorityOfLevel. Critical sections are recursive mutexes. Many routines clear the last error
 * first and record it only on failure.
 */
#include "runtime/processes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/os/folders.h"
#include "runtime/os/handles.h"
#include "runtime/os/last_error.h"
#include "runtime/os/modules.h"
#include "runtime/os/process.h"
#include "runtime/os/threads.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "runtime/string_edit.h"
#include "runtime/strings.h"
#include "runtime/integer_rounding.h"

using namespace vo;

// Recursive, so a thread that already holds the section can enter it again; each enter needs its
// own leave before another thread gets in.
struct OsCriticalSection {
  std::recursive_mutex mutex;
};

namespace {

namespace os = vo::os;

// All ones: the "none" value that a new OsProcess record starts with and that OsKillHandle leaves
// behind.
constexpr OsHandle kNoHandle = ~u64{0};

bool IsValidHandle(OsHandle h) { return h != 0 && h != kNoHandle; }

// Each null pointer is skipped, so callers ask only for the times they want.
void StoreTimes(const os::Times& t, u64* creation, u64* exit, u64* kernel, u64* user) {
  if (creation) *creation = t.creation;
  if (exit) *exit = t.exit;
  if (kernel) *kernel = t.kernel;
  if (user) *user = t.user;
}

// The library's seven priority steps and the system's priority value of each.
constexpr i32 kPriorityOfLevel[7] = {-15, -2, -1, 0, 1, 2, 15};

// Only an exact match counts: priority -2 gives level 1, while 5 matches no step and gives all
// ones, which OsThreadPriority records as a failure.
u32 LevelOfPriority(i32 priority) {
  for (u32 level = 0; level < 7; ++level)
    if (kPriorityOfLevel[level] == priority) return level;
  return 0xFFFFFFFFu;
}

// A folder does not count, so a command that begins with a folder's name moves on to a shorter
// prefix.
bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Puts the program's path between double quotes, so the blanks of a path are not taken for
// argument separators while the arguments that follow stay arguments. The program's path is
// the longest beginning of the command, ended by a blank or the end, that names an existing
// file; without one, the first word.
std::string QuoteProgramPath(const std::string& command) {
  // Text that already starts with a quote, or is empty, is returned unchanged.
  if (command.empty() || command.front() == '"') return command;
  // Shortens the prefix blank by blank from the right: for "/opt/my app/run -x", the whole text is
  // tried first, then "/opt/my app/run", which exists, giving "\"/opt/my app/run\" -x".
  for (size_t end = command.size(); end > 0;) {
    if (IsFile(os::ToSystemPath(command.substr(0, end))))
      return '"' + command.substr(0, end) + '"' + command.substr(end);
    size_t blank = command.rfind(' ', end - 1);
    end = blank == std::string::npos ? 0 : blank;
  }
  // When no prefix names a file, the first word is quoted; a command without blanks is quoted
  // whole.
  size_t firstBlank = std::min(command.find(' '), command.size());
  return '"' + command.substr(0, firstBlank) + '"' + command.substr(firstBlank);
}

// Tries the name, then the name with a leading underscore, then the name with its own leading
// underscore removed. Null and all-ones modules give null.
void* LookupExport(void* module, const char* name) {
  if (!module || module == reinterpret_cast<void*>(kNoHandle) || !name) return nullptr;
  if (void* address = os::ProcAddress(module, name)) return address;
  char underscored[1024];
  std::snprintf(underscored, sizeof underscored, "_%s", name);
  if (void* address = os::ProcAddress(module, underscored)) return address;
  if (name[0] == '_') return os::ProcAddress(module, name + 1);
  return nullptr;
}

// Opens the dialog in the desktop folder. Its result is returned as it is (null when nothing was
// chosen), and the desktop string is released either way.
wch* ChooseApplication() {
  wch* desktop = OsStringNewCopy(OS_STR_DESKTOP_FOLDER);
  wch* chosen = NewOsFileSelectDialog(u"Specify an application to run", desktop, u"exe",
                                      u"Executable files (*.exe,*.com)|*.exe;*.com;*.cmd|", FSD_MUST_EXIST,
                                      nullptr, nullptr);
  Kill(desktop);
  return chosen;
}

}  // namespace

// ---- Processes --------------------------------------------------------------------------

VO_API OsProcess* OsProcessLaunch(const wch* commandLine, const wch* folder) {
  // Cleared on entry and again on success, so a successful launch leaves no error behind.
  SetOsLastError(0);
  auto* record = new OsProcess{kNoHandle, kNoHandle, 0, 0, 0};
  std::string dir = os::ToUtf8(folder);
  // The converted folder is passed only when a folder was given; otherwise no folder goes to
  // CreateProcess.
  auto launched = os::CreateProcess(os::ToUtf8(commandLine), folder ? &dir : nullptr);
  if (!launched) {
    delete record;
    RecordOsLastError();
    return nullptr;
  }
  record->process = launched->process;
  record->thread = launched->thread;
  record->processId = launched->processId;
  record->threadId = launched->threadId;
  SetOsLastError(0);
  return record;
}

// Does not wait for the process. It closes the thread handle, then the process handle, and nulls
// the caller's pointer, so a second call returns at once.
VO_API void OsProcessDetach(OsProcess** record) {
  if (!record || !*record) return;
  OsKillHandle(&(*record)->thread);
  OsKillHandle(&(*record)->process);
  delete *record;
  *record = nullptr;
}

namespace {
// Status words are checked in order: no record, no usable process handle, refused query. The exit
// code is stored whenever the query succeeds, even when it is kStillActive. When wait is true, the
// call blocks until the process ends.
u32 ProcessStatus(OsProcess* record, bool wait) {
  if (!record) return OS_PROCESS_NO_RECORD;
  if (!IsValidHandle(record->process)) return OS_PROCESS_NO_HANDLE;
  u32 code = 0;
  if (!os::ProcessExitCode(record->process, wait, &code)) return OS_PROCESS_QUERY_REFUSED;
  record->exitCode = code;
  return code == os::kStillActive ? OS_PROCESS_RUNNING : OS_PROCESS_ENDED;
}
}  // namespace

VO_API u32 OsProcessTest(OsProcess* record) { return ProcessStatus(record, false); }

VO_API u32 OsProcessWaitForTermination(OsProcess* record) { return ProcessStatus(record, true); }

VO_API bool OsProcessTimes(OsHandle process, u64* creation, u64* exit, u64* kernel, u64* user) {
  os::Times t;
  if (!os::ProcessTimes(process, &t)) return false;
  StoreTimes(t, creation, exit, kernel, user);
  return true;
}

VO_API OsHandle OsCurrentProcess(u32* processId) {
  if (processId) *processId = u32(::getpid());
  return os::kCurrentProcessHandle;
}

// An empty or null command opens the application chooser; -1 means nothing was chosen. The call
// returns 1 when the launch fails, with a warning unless quiet is set, and 0 otherwise. It waits
// only when exitCode is given, and writes it only if the wait reports the end.
VO_API i32 OsRunApplication(const wch* command, const wch* folder, const void* /*unused*/, u32 quiet,
                            u32* exitCode) {
  wch* text = command && *command ? vo::NewCopyStr<wch>(command) : ChooseApplication();
  if (!text) return -1;
  vo::StrGroom<wch>(text, 0);
  std::string line = QuoteProgramPath(os::ToUtf8(text));
  Kill(text);
  std::u16string wideLine = os::ToUtf16(line);
  bool withFolder = folder && *folder;
  OsProcess* record = OsProcessLaunch(wideLine.c_str(), withFolder ? folder : nullptr);
  if (!record) {
    // %S: the wide engine's conversion for a wide string (its %s reads an 8-bit one).
    if (!quiet) OsMessagef(MSG_WARNING, u"Failed to launch\n%S", wideLine.c_str());
    return 1;
  }
  if (exitCode && OsProcessWaitForTermination(record) == OS_PROCESS_ENDED) *exitCode = record->exitCode;
  OsProcessDetach(&record);
  return 0;
}

// ---- Modules ----------------------------------------------------------------------------

VO_API void* OsLoadModule(const wch* name) { return os::LoadModule(os::ToUtf8(name)); }

// A null name becomes the empty string before it is passed to the loader.
VO_API void* OsLoadModuleA(const char* name) { return os::LoadModule(name ? name : ""); }

namespace {
// An empty name means the program itself. An already loaded module is preferred, and loading
// happens only when load is true.
void* ModuleHandle(const std::string& name, bool load) {
  if (name.empty()) return os::ProgramModule();
  if (void* module = os::LoadedModule(name)) return module;
  return load ? os::LoadModule(name) : nullptr;
}
}  // namespace

VO_API void* OsModuleHandle(const wch* name, bool load) { return ModuleHandle(os::ToUtf8(name), load); }

VO_API void* OsModuleHandleA(const char* name, bool load) { return ModuleHandle(name ? name : "", load); }

// A null module counts as freed. The caller's pointer is cleared even when freeing fails.
VO_API bool OsFreeModule(void** module) {
  if (!module || !*module) return true;
  bool freed = os::FreeModule(*module);
  *module = nullptr;
  return freed;
}

// A null or all-ones module means the program's own module.
VO_API void* OsProcAddress(const char* name, void* module) {
  if (!module || module == reinterpret_cast<void*>(kNoHandle)) module = os::ProgramModule();
  return LookupExport(module, name);
}

// Returns the first export found, in kSystemModules order. Modules that are not loaded give null
// and are passed over by LookupExport.
VO_API void* OsOsProcAddress(const char* name) {
  for (const char* library : os::kSystemModules)
    if (void* address = LookupExport(os::LoadedModule(library), name)) return address;
  return nullptr;
}

// ---- Environment ------------------------------------------------------------------------

namespace {
// An unset variable records OS_ERROR_ENVVAR_NOT_FOUND. A set but empty one also returns nullopt,
// but with the last error still 0.
std::optional<std::string> EnvironmentValue(const std::string& name) {
  SetOsLastError(0);
  const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
  if (!value) OsSetThreadLastError(OS_ERROR_ENVVAR_NOT_FOUND);
  if (!value || !*value) {
    RecordOsLastError();
    return std::nullopt;
  }
  return std::string(value);
}

// A null value unsets the variable. An empty name fails with EINVAL, and an existing value is
// overwritten.
bool SetEnvironment(const std::string& name, const char* value) {
  SetOsLastError(0);
  int result = name.empty() ? (errno = EINVAL, -1) : value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
  if (result == 0) return true;
  OsRecordErrno(errno);
  RecordOsLastError();
  return false;
}
}  // namespace

VO_API wch* OsEnvironmentVariableNewCopy(const wch* name) {
  auto value = EnvironmentValue(os::ToUtf8(name));
  return value ? os::NewWideFromUtf8(*value) : nullptr;
}

VO_API char* OsEnvironmentVariableNewCopyA(const char* name) {
  auto value = EnvironmentValue(name ? name : "");
  return value ? os::NewNarrowFromUtf8(*value) : nullptr;
}

VO_API bool OsSetEnvironmentVariable(const wch* name, const wch* value) {
  std::string text = os::ToUtf8(value);
  return SetEnvironment(os::ToUtf8(name), value ? text.c_str() : nullptr);
}

VO_API bool OsSetEnvironmentVariableA(const char* name, const char* value) {
  return SetEnvironment(name ? name : "", value);
}

// ---- Threads ----------------------------------------------------------------------------

VO_API OsHandle OsThreadCreate(OsThreadStart start, void* parameter, u32* threadId) {
  // Zero means failure, with the system error recorded.
  OsHandle thread = os::CreateThread(start, parameter, threadId);
  if (!thread) RecordOsLastError();
  return thread;
}

VO_API void OsThreadResume(OsHandle thread) {
  if (thread) os::ResumeThread(thread);
}

VO_API OsHandle OsThreadOpen(u32 threadId) {
  OsHandle thread = os::OpenThread(threadId);
  if (!thread) RecordOsLastError();
  return thread;
}

// False when the handle is 0, when the query fails, or when the exit code is anything but
// kStillActive.
VO_API bool OsThreadIsActive(OsHandle thread) {
  u32 code = 0;
  return thread && os::ThreadExitCode(thread, &code) && code == os::kStillActive;
}

// Returns a level from 0 to 6, or all ones with the error recorded, both when the query fails and
// when the system value is none of the seven steps.
VO_API u32 OsThreadPriority(OsHandle thread) {
  if (!thread) return 0xFFFFFFFFu;
  i32 priority = 0;
  u32 level = os::GetThreadPriority(thread, &priority) ? LevelOfPriority(priority) : 0xFFFFFFFFu;
  if (level == 0xFFFFFFFFu) RecordOsLastError();
  return level;
}

// Levels above 6 are refused without touching the last error.
VO_API bool OsThreadSetPriority(OsHandle thread, u32 level) {
  if (!thread || level > 6) return false;
  if (os::SetThreadPriority(thread, kPriorityOfLevel[level])) return true;
  RecordOsLastError();
  return false;
}

// The 32-bit mask is widened to 64 bits. A previous mask of 0 means failure, and it is still
// written to previousMask.
VO_API bool OsThreadSetAffinity(OsHandle thread, u32 mask, u64* previousMask) {
  if (!thread) return false;
  u64 previous = os::SetThreadAffinity(thread, u64(mask));
  if (previousMask) *previousMask = previous;
  if (previous == 0) RecordOsLastError();
  return previous != 0;
}

VO_API bool OsThreadTimes(OsHandle thread, u64* creation, u64* exit, u64* kernel, u64* user) {
  os::Times t;
  if (!os::ThreadTimes(thread, &t)) return false;
  StoreTimes(t, creation, exit, kernel, user);
  return true;
}

// The level goes through OsThreadPriority, so asking for it may record an error.
VO_API OsHandle OsThisThreadInfo(u32* threadId, u32* level, OsHandle* desktop) {
  OsHandle self = os::kCurrentThreadHandle;
  if (threadId) *threadId = u32(os::CurrentThreadId());
  if (desktop) *desktop = os::kDesktopHandle;
  if (level) *level = OsThreadPriority(self);
  return self;
}

// The previous level is read before the change. The change is attempted even when that read gave
// all ones.
VO_API bool OsThisThreadSetPriority(u32 level, u32* previousLevel) {
  OsHandle self = OsThisThreadInfo(nullptr, previousLevel, nullptr);
  return OsThreadSetPriority(self, level);
}

// ---- Critical sections ------------------------------------------------------------------

VO_API OsCriticalSection* OsMakeCriticalSection() { return new OsCriticalSection; }

VO_API void OsEnterCriticalSection(OsCriticalSection* cs) {
  if (cs) cs->mutex.lock();
}

VO_API void OsLeaveCriticalSection(OsCriticalSection* cs) {
  if (cs) cs->mutex.unlock();
}

// Returns 1 when locked; because the mutex is recursive, the owning thread also gets 1.
VO_API u32 OsTryEnterCriticalSection(OsCriticalSection* cs) { return cs && cs->mutex.try_lock() ? 1 : 0; }

VO_API void OsDeleteCriticalSection(OsCriticalSection** cs) {
  if (!cs || !*cs) return;
  delete *cs;
  *cs = nullptr;
}

// ---- Machine, handles, seed -------------------------------------------------------------

VO_API u32 OsProcessors(u32* mask) { return os::ProcessorCount(mask); }

// Linux has no drive letters: the mask of lettered drives is empty.
VO_API u32 OsDiskDrives(u32* mask) {
  // The mask and the count are both zero.
  u32 drives = 0;
  if (mask) *mask = drives;
  return u32(uHammingWeight(drives));
}

// A zero handle counts as closed. After any close attempt the handle becomes all ones, whether or
// not the close succeeded.
VO_API bool OsKillHandle(OsHandle* handle) {
  SetOsLastError(0);
  if (!handle || *handle == 0) return true;
  bool closed = os::CloseHandle(*handle);
  *handle = kNoHandle;
  if (!closed) RecordOsLastError();
  return closed;
}

// The low 16 bits of a monotonic nanosecond clock.
VO_API u64 VoRandomSeed() {
  // Example: 3 s and 5 ns give 3000000005, whose low 16 bits are 24069; the seed always lies in
  // 0..65535.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (u64(now.tv_sec) * 1000000000u + u64(now.tv_nsec)) & 0xFFFF;
}
