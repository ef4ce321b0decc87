/*
 * Gives thread handles their objects. A LibraryThread is made here: its new thread publishes its
 * id, then waits on the start gate until ResumeThread opens it; when start returns it freezes its
 * times and exit code and wakes every waiter. gThreadsById keeps weak references by id, so
 * OpenThread returns the same object while any holder keeps it alive; any other live id gets an
 * OtherThread that asks the system each time. Priorities live in gPriorities by id and are dropped
 * when a library thread ends.
 */
#include "runtime/os/threads.h"

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>

#include "runtime/os/last_error.h"

namespace vo::os {

namespace {

std::mutex gPriorityLock;
std::map<pid_t, i32> gPriorities;  // threads without an entry run at 0 (normal)

struct LibraryThread : ThreadObject {
  std::mutex lock;
  std::condition_variable changed;
  pid_t tid = 0;
  bool started = false;  // the gate is open
  bool finished = false;
  // Changes only under lock, once start has returned.
  u32 exitCode = kStillActive;
  Times times;

  pid_t Tid() override { return tid; }
  u32 ExitCode() override {
    std::lock_guard<std::mutex> guard(lock);
    return exitCode;
  }
  std::optional<Times> CpuTimes() override {
    {
      std::lock_guard<std::mutex> guard(lock);
      // After the end the frozen times are returned, since the ended thread can no longer be read
      // from the system; while it runs, live times keep the creation time stamped by CreateThread.
      if (finished) return times;
    }
    auto live = ThreadTimesFromProc(tid);
    if (live) live->creation = times.creation;
    return live;
  }
  void Wait() override {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return finished; });
  }

  void Run(ThreadStart start, void* parameter) {
    {
      // The id is published under the lock and announced so CreateThread can stop waiting; then
      // the thread blocks here, and one never resumed never calls start.
      std::unique_lock<std::mutex> guard(lock);
      tid = CurrentThreadId();
      changed.notify_all();
      changed.wait(guard, [this] { return started; });
    }
    u32 code = start(parameter);
    // Read while this thread still exists, before its end is made visible.
    auto last = ThreadTimesFromProc(tid);
    {
      std::lock_guard<std::mutex> guard(gPriorityLock);
      // Dropped so a later thread that gets the same id starts at the normal priority.
      gPriorities.erase(tid);
    }
    std::lock_guard<std::mutex> guard(lock);
    if (last) {
      times.kernel = last->kernel;
      times.user = last->user;
    }
    times.exit = FileTimeNow();
    exitCode = code;
    finished = true;
    changed.notify_all();
  }
};

std::mutex gThreadsLock;
std::map<pid_t, std::weak_ptr<LibraryThread>> gThreadsById;

// A thread this module did not make: the calling thread or one opened by its id.
struct OtherThread : ThreadObject {
  pid_t tid;
  explicit OtherThread(pid_t t) : tid(t) {}
  pid_t Tid() override { return tid; }
  u32 ExitCode() override { return ThreadExists(tid) ? kStillActive : 0; }
  std::optional<Times> CpuTimes() override { return ThreadTimesFromProc(tid); }
};

std::shared_ptr<ThreadObject> ThreadOf(Handle handle) {
  // The pseudo handle makes a fresh, unregistered OtherThread for the caller's id on each use.
  if (handle == kCurrentThreadHandle) return std::make_shared<OtherThread>(CurrentThreadId());
  auto thread = LookupAs<ThreadObject>(handle);
  if (!thread) OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

pid_t CurrentThreadId() { return ::gettid(); }

Handle CreateThread(ThreadStart start, void* parameter, u32* threadId) {
  if (!start) {
    OsSetThreadLastError(OS_ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto thread = std::make_shared<LibraryThread>();
  thread->times.creation = FileTimeNow();
  try {
    // The lambda holds its own shared pointer, so the object outlives every handle while the
    // thread runs; failure to start a thread arrives as std::system_error.
    std::thread([thread, start, parameter] { thread->Run(start, parameter); }).detach();
  } catch (const std::system_error& e) {
    OsRecordErrno(e.code().value());
    return 0;
  }
  pid_t tid;
  {
    std::unique_lock<std::mutex> guard(thread->lock);
    // Returns only after the new thread has published its nonzero id.
    thread->changed.wait(guard, [&] { return thread->tid != 0; });
    tid = thread->tid;
  }
  {
    std::lock_guard<std::mutex> guard(gThreadsLock);
    // Expired entries are pruned at each creation, so the map holds only ids whose objects still
    // live.
    std::erase_if(gThreadsById, [](const auto& entry) { return entry.second.expired(); });
    gThreadsById[tid] = thread;
  }
  if (threadId) *threadId = u32(tid);
  return RegisterObject(thread);
}

bool ResumeThread(Handle handle) {
  auto thread = LookupAs<LibraryThread>(handle);
  if (!thread) return false;
  std::lock_guard<std::mutex> guard(thread->lock);
  thread->started = true;
  thread->changed.notify_all();
  return true;
}

Handle OpenThread(u32 threadId) {
  std::shared_ptr<ThreadObject> thread;
  {
    std::lock_guard<std::mutex> guard(gThreadsLock);
    auto it = gThreadsById.find(pid_t(threadId));
    if (it != gThreadsById.end()) thread = it->second.lock();
  }
  // Id 0 is never opened as an OtherThread.
  if (!thread && threadId != 0 && ThreadExists(pid_t(threadId))) thread = std::make_shared<OtherThread>(pid_t(threadId));
  if (!thread) {
    OsSetThreadLastError(OS_ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterObject(thread);
}

bool ThreadExitCode(Handle handle, u32* exitCode) {
  auto thread = ThreadOf(handle);
  if (!thread) return false;
  *exitCode = thread->ExitCode();
  return true;
}

bool WaitForThread(Handle handle) {
  auto thread = ThreadOf(handle);
  if (!thread) return false;
  thread->Wait();
  return true;
}

bool GetThreadPriority(Handle handle, i32* priority) {
  auto thread = ThreadOf(handle);
  if (!thread) return false;
  std::lock_guard<std::mutex> guard(gPriorityLock);
  auto it = gPriorities.find(thread->Tid());
  *priority = it == gPriorities.end() ? 0 : it->second;
  return true;
}

bool SetThreadPriority(Handle handle, i32 priority) {
  auto thread = ThreadOf(handle);
  if (!thread) return false;
  // The range is inclusive: 15 is kept, 16 is refused; the value only goes to the bookkeeping map.
  if (priority < -15 || priority > 15) {
    OsSetThreadLastError(OS_ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard<std::mutex> guard(gPriorityLock);
  gPriorities[thread->Tid()] = priority;
  return true;
}

u64 SetThreadAffinity(Handle handle, u64 mask) {
  auto thread = ThreadOf(handle);
  if (!thread) return 0;
  cpu_set_t old, wanted;
  CPU_ZERO(&old);
  CPU_ZERO(&wanted);
  if (::sched_getaffinity(thread->Tid(), sizeof old, &old) != 0) {
    OsRecordErrno(errno);
    return 0;
  }
  // Only CPUs 0 to 63 have mask bits; a mask of 0x5 asks for CPUs 0 and 2.
  for (int cpu = 0; cpu < 64; ++cpu)
    if (mask & (u64{1} << cpu)) CPU_SET(cpu, &wanted);
  if (::sched_setaffinity(thread->Tid(), sizeof wanted, &wanted) != 0) {
    OsRecordErrno(errno);
    return 0;
  }
  u64 previous = 0;
  // The previous mask is built from the set read before the change, again limited to the first 64
  // CPUs.
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &old)) previous |= u64{1} << cpu;
  return previous;
}

bool ThreadTimes(Handle handle, Times* times) {
  auto thread = ThreadOf(handle);
  if (!thread) return false;
  auto t = thread->CpuTimes();
  if (!t) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  *times = *t;
  return true;
}

}  // namespace vo::os
