// Stand-ins for the system's process services: start a program from a command line, read
// its exit code, wait for it, and the processor and drive counts. Times are file times
// (100-ns units; points in time counted from 1601-01-01 UTC), stored low word first, which
// is the layout of a u64 here.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "runtime/os/handles.h"

namespace vo::os {

inline constexpr u32 kStillActive = 259;

struct Times {
  u64 creation = 0, exit = 0, kernel = 0, user = 0;
};

u64 FileTimeNow();

// CPU and start times of a thread of this process (or of the process when tid is its pid).
std::optional<Times> ThreadTimesFromProc(pid_t tid);
bool ThreadExists(pid_t tid);

struct LaunchedProcess {
  Handle process = 0;
  Handle thread = 0;
  u32 processId = 0;
  u32 threadId = 0;
};

// Starts the program the command line names (its first argument, searched in PATH when it
// has no '/'), with the remaining arguments, in `folder` when one is given.
std::optional<LaunchedProcess> CreateProcess(const std::string& commandLine, const std::string* folder);

// The exit code of a process handle (kStillActive while it runs); false for a handle that
// names no process or whose state cannot be read. `wait` blocks until the process ends.
bool ProcessExitCode(Handle process, bool wait, u32* exitCode);
bool ProcessTimes(Handle process, Times* times);

u32 ProcessorCount(u32* activeMask);

// The machine's physical memory in bytes; 0 when the system does not say.
u64 PhysicalMemoryBytes();

// The memory this process may take now, in bytes: what the system counts as available (free,
// or given back at once without swapping: MemAvailable of /proc/meminfo), and less where the
// process's control group leaves it less room below its limit (at any level of the group's
// path, version 1 or 2). All ones when the system says nothing. Asked afresh on every call:
// other programs take and give memory all the time.
u64 AvailableMemoryBytes();
// Test hook: AvailableMemoryBytes answers `bytes` instead of asking the system, until
// ClearAvailableMemoryForTesting.
void SetAvailableMemoryForTesting(u64 bytes);
void ClearAvailableMemoryForTesting();

// The reading of AvailableMemoryBytes, with the files it reads given by `read` (the content of
// a path, or nothing where there is no such file).
using TextFileReader = std::optional<std::string> (*)(const std::string& path);
u64 AvailableMemoryFrom(TextFileReader read);

}  // namespace vo::os
