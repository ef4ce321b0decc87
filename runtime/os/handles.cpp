/*
 * Keeps one process-wide table, guarded by a mutex, from handles to shared system objects.
 * RegisterObject hands out increasing indexes with kObjectHandleBit set, and LookupObject returns
 * a shared owner that outlives a later close. CloseHandle removes table entries, ignores the two
 * pseudo-handles and closes any other in-range value as a file descriptor.
 */
#include "runtime/os/handles.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

#include "runtime/os/last_error.h"

namespace vo::os {

namespace {
std::mutex gTableLock;
std::unordered_map<Handle, std::shared_ptr<SystemObject>> gTable;
Handle gNextIndex = 1;
}  // namespace

Handle RegisterObject(std::shared_ptr<SystemObject> object) {
  std::lock_guard<std::mutex> lock(gTableLock);
  // Indexes start at 1 and are never reused: the first object gets 0x4000000000000001.
  Handle handle = kObjectHandleBit | gNextIndex++;
  gTable.emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<SystemObject> LookupObject(Handle handle) {
  std::lock_guard<std::mutex> lock(gTableLock);
  auto it = gTable.find(handle);
  return it == gTable.end() ? nullptr : it->second;
}

bool CloseHandle(Handle handle) {
  if (handle == kCurrentProcessHandle || handle == kCurrentThreadHandle) return true;
  if (handle & kObjectHandleBit) {
    std::shared_ptr<SystemObject> released;  // destroyed outside the lock
    std::lock_guard<std::mutex> lock(gTableLock);
    auto it = gTable.find(handle);
    if (it == gTable.end()) {
      OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
      return false;
    }
    released = std::move(it->second);
    gTable.erase(it);
    return true;
  }
  // Values above 0x7FFFFFFF do not fit an int descriptor.
  if (handle == 0 || handle > 0x7FFFFFFF) {  // 0 is standard input, never a handle to close
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  if (::close(static_cast<int>(handle)) != 0) {
    OsRecordErrno(errno);
    return false;
  }
  return true;
}

}  // namespace vo::os
