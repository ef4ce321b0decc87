// Handles of system objects (processes, threads) as the library's callers know them: plain
// 64-bit values that are closed one by one. Our objects live in a table keyed by values that
// carry bit 62, so they never collide with file descriptors, which are the other handles the
// library closes. Two pseudo-handles name the calling process (all ones) and the calling
// thread (all ones minus 1); closing them does nothing.
#pragma once

#include <memory>

#include "runtime/vo_types.h"

namespace vo::os {

using Handle = u64;

inline constexpr Handle kCurrentProcessHandle = ~u64{0};
inline constexpr Handle kCurrentThreadHandle = ~u64{0} - 1;
inline constexpr Handle kObjectHandleBit = u64{1} << 62;

struct SystemObject {
  virtual ~SystemObject() = default;
};

Handle RegisterObject(std::shared_ptr<SystemObject> object);
std::shared_ptr<SystemObject> LookupObject(Handle handle);

template <typename T>
std::shared_ptr<T> LookupAs(Handle handle) {
  return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

// The stand-in of the system's handle close: releases a table entry or closes a file
// descriptor; false (last error 6) for a value that is neither.
bool CloseHandle(Handle handle);

}  // namespace vo::os
