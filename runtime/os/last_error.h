// The calling thread's own last-error value, kept with the Windows error numbers that the
// library's callers expect. POSIX failures enter through OsRecordErrno, the one place where
// errno values are mapped onto those numbers.
#pragma once

#include "runtime/vo_types.h"

// Windows error numbers the library reasons about.
enum : u32 {
  OS_ERROR_SUCCESS = 0,
  OS_ERROR_FILE_NOT_FOUND = 2,
  OS_ERROR_PATH_NOT_FOUND = 3,
  OS_ERROR_TOO_MANY_OPEN_FILES = 4,
  OS_ERROR_ACCESS_DENIED = 5,
  OS_ERROR_INVALID_HANDLE = 6,
  OS_ERROR_NOT_ENOUGH_MEMORY = 8,
  OS_ERROR_INVALID_ACCESS = 12,
  OS_ERROR_INVALID_DRIVE = 15,
  OS_ERROR_NO_MORE_FILES = 18,
  OS_ERROR_WRITE_PROTECT = 19,
  OS_ERROR_BAD_UNIT = 20,
  OS_ERROR_NOT_READY = 21,
  OS_ERROR_NOT_DOS_DISK = 26,
  OS_ERROR_SHARING_VIOLATION = 32,
  OS_ERROR_LOCK_VIOLATION = 33,
  OS_ERROR_WRONG_DISK = 34,
  OS_ERROR_HANDLE_EOF = 38,
  OS_ERROR_HANDLE_DISK_FULL = 39,
  OS_ERROR_NOT_SUPPORTED = 50,
  OS_ERROR_FILE_EXISTS = 80,
  OS_ERROR_INVALID_PARAMETER = 87,
  OS_ERROR_BROKEN_PIPE = 109,
  OS_ERROR_INSUFFICIENT_BUFFER = 122,
  OS_ERROR_INVALID_NAME = 123,
  OS_ERROR_MOD_NOT_FOUND = 126,
  OS_ERROR_PROC_NOT_FOUND = 127,
  OS_ERROR_DIR_NOT_EMPTY = 145,
  OS_ERROR_ALREADY_EXISTS = 183,
  OS_ERROR_FILENAME_EXCED_RANGE = 206,
  OS_ERROR_ENVVAR_NOT_FOUND = 203,
  OS_ERROR_MORE_DATA = 234,
  OS_ERROR_DIRECTORY = 267,
  OS_ERROR_CANT_RESOLVE_FILENAME = 1921,  // a link the library does not follow (ReplacementFile)
  OS_ERROR_GEN_FAILURE = 31,
};

namespace vo {

// The thread's last-error value (the stand-in of GetLastError / SetLastError).
u32 OsThreadLastError();
void OsSetThreadLastError(u32 value);

// Maps an errno value onto the Windows number; `path` (optional, UTF-8) refines ENOENT:
// 3 when the folder that should hold the file is missing, 2 otherwise.
u32 OsErrnoToWindowsError(int err, const char* path = nullptr);

// Sets the thread's last-error value from errno (mapped) and returns the Windows number.
u32 OsRecordErrno(int err, const char* path = nullptr);

}  // namespace vo
