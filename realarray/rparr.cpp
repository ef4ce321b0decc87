/*
 * Builds pointer arrays on the 64-bit integer-array allocator, treating each pointer as one u64
 * word; the variadic constructor takes the count given, or first walks the arguments to the first
 * null to find it.
 */
#include "realarray/rparr.h"

#include <cstdarg>

#include "integer/int_arrays.h"

using namespace vo;

// Pointers are moved as 64-bit words by the integer-array kernels.
VO_API ErrorCode RPArrCopy(u64 n, void* const* src, void** dst) {
  return IQArrCopyKernel(reinterpret_cast<const u64*>(src), n, reinterpret_cast<u64*>(dst));
}

VO_API void** RPArrNewCopy(u32* status, u64 n, void* const* src) {
  return reinterpret_cast<void**>(IQArrNewCopyWithRoom(status, reinterpret_cast<const u64*>(src), n, 0));
}

VO_API void** RPArrNewVa(u32* status, u64* count, ...) {
  // A missing status points at a local, so later writes need no checks.
  u32 ignored = 0;
  if (!status) status = &ignored;
  *status = VO_OK;
  if (!count) {
    *status = VO_ERR_MISSING_INPUT;
    return nullptr;
  }
  va_list args;
  if (*count == 0) {  // count the pointers up to the first null one
    va_start(args, count);
    while (va_arg(args, void*) != nullptr) ++*count;
    va_end(args);
  }
  // Nothing to store: null with status VO_OK.
  if (*count == 0) return nullptr;
  void** block = reinterpret_cast<void**>(IQArrAlloc(status, *count, nullptr));
  if (!block) return nullptr;
  // A fresh va_start rereads the arguments from the first one after the counting pass.
  va_start(args, count);
  for (u64 i = 0; i < *count; ++i) block[i] = va_arg(args, void*);
  va_end(args);
  return block;
}
