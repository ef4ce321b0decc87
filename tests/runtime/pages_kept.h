// Pages the system keeps when it is asked to take them back, so that whoever asked must write
// the zeros itself: pages locked in memory, or any pages while the hook refuses.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include "runtime/os/pages.h"

namespace vo_test {

// Locks the pages of [at, at + bytes) in memory; false where the system refuses (the limit of
// locked memory). AddressSanitizer takes mlock over and ignores it: the system is called itself.
inline bool LockInMemory(void* at, u64 bytes) { return ::syscall(SYS_mlock, at, bytes) == 0; }
inline void UnlockFromMemory(void* at, u64 bytes) { ::syscall(SYS_munlock, at, bytes); }

// While it lives, the system refuses every request to take pages back.
class GiveBackRefused {
 public:
  GiveBackRefused() { vo::os::SetGiveBackForTesting(Refuse); }
  ~GiveBackRefused() { vo::os::SetGiveBackForTesting(nullptr); }
  GiveBackRefused(const GiveBackRefused&) = delete;
  GiveBackRefused& operator=(const GiveBackRefused&) = delete;

 private:
  static bool Refuse(void*, u64) { return false; }
};

}  // namespace vo_test
