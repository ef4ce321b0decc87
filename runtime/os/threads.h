// Stand-ins for the system's thread services on std::thread and Linux thread ids. A thread
// made here starts suspended: it waits on a start gate until it is resumed. Priorities are
// kept as the system's priority values (-15 .. 15) for each thread; the Linux scheduler of
// ordinary threads has no per-thread priority to give them to, so they are bookkeeping here.
#pragma once

#include <optional>
#include <sys/types.h>

#include "runtime/os/handles.h"
#include "runtime/os/process.h"

namespace vo::os {

struct ThreadObject : SystemObject {
  virtual pid_t Tid() = 0;
  virtual u32 ExitCode() = 0;  // kStillActive while the thread runs
  virtual std::optional<Times> CpuTimes() = 0;
  // Blocks until the thread has ended.
  virtual void Wait() {}
};

using ThreadStart = u32 (*)(void* parameter);

pid_t CurrentThreadId();

// A new suspended thread; 0 on failure (last error set).
Handle CreateThread(ThreadStart start, void* parameter, u32* threadId);
bool ResumeThread(Handle thread);
Handle OpenThread(u32 threadId);
bool ThreadExitCode(Handle thread, u32* exitCode);
bool WaitForThread(Handle thread);

bool GetThreadPriority(Handle thread, i32* priority);
bool SetThreadPriority(Handle thread, i32 priority);
// The previous mask, 0 on failure (last error set).
u64 SetThreadAffinity(Handle thread, u64 mask);
bool ThreadTimes(Handle thread, Times* times);

// The one desktop every thread of the process is assigned to.
inline constexpr Handle kDesktopHandle = kObjectHandleBit;

}  // namespace vo::os
