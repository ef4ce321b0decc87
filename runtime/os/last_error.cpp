/*
 * Keeps one last-error value per thread and maps errno values onto Windows error numbers.
 * OsRecordErrno maps and stores in one step, and only ENOENT consults the file system, through
 * ParentFolderExists, to tell a missing folder from a missing file.
 */
#include "runtime/os/last_error.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {
thread_local u32 tThreadLastError = 0;

bool ParentFolderExists(const char* path) {
  std::string p(path);
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return true;  // relative to the current folder
  // For "/x" the slash is at 0, so the parent is the root rather than an empty string; "a/b"
  // checks "a".
  std::string parent = slash == 0 ? std::string("/") : p.substr(0, slash);
  struct stat st;
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

u32 vo::OsThreadLastError() { return tThreadLastError; }
void vo::OsSetThreadLastError(u32 value) { tThreadLastError = value; }

u32 vo::OsErrnoToWindowsError(int err, const char* path) {
  switch (err) {
    case 0: return OS_ERROR_SUCCESS;
    // Without a path ENOENT gives 2; with one, it gives 3 only when the parent is missing or is
    // not a folder.
    case ENOENT: return path && !ParentFolderExists(path) ? OS_ERROR_PATH_NOT_FOUND : OS_ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return OS_ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return OS_ERROR_ACCESS_DENIED;
    case EROFS: return OS_ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return OS_ERROR_HANDLE_DISK_FULL;  // EFBIG: the file-size limit leaves no room either
    case EEXIST: return OS_ERROR_FILE_EXISTS;
    case EBUSY:
    case ETXTBSY: return OS_ERROR_SHARING_VIOLATION;
    case EAGAIN: return OS_ERROR_LOCK_VIOLATION;
    case EMFILE:
    case ENFILE: return OS_ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return OS_ERROR_INVALID_HANDLE;
    case ENOMEM: return OS_ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return OS_ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return OS_ERROR_FILENAME_EXCED_RANGE;
    case EISDIR: return OS_ERROR_DIRECTORY;
    case ENOTEMPTY: return OS_ERROR_DIR_NOT_EMPTY;
    case EPIPE: return OS_ERROR_BROKEN_PIPE;
    case ENXIO:
    case ENODEV: return OS_ERROR_NOT_READY;
    case ENOTSUP: return OS_ERROR_NOT_SUPPORTED;
    // Any errno not listed gives 31.
    default: return OS_ERROR_GEN_FAILURE;
  }
}

u32 vo::OsRecordErrno(int err, const char* path) {
  u32 windowsError = OsErrnoToWindowsError(err, path);
  // The mapped number is stored, not errno, so OsThreadLastError only ever reads Windows numbers.
  tThreadLastError = windowsError;
  return windowsError;
}
