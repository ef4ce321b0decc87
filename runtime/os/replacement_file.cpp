#include "runtime/os/replacement_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os/file_calls.h"
#include "runtime/os/last_error.h"

namespace vo::os {

namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

std::string ResolvedPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string result(real);
  ::free(real);
  return result;
}

// Whether the name leads to the file open at fd itself, not through a link.
bool NameLeadsTo(const std::string& name, int fd) {
  struct stat named, open;
  return ::lstat(name.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

// A new file by that name, never an existing one and never through a link; -1 with errno.
// Descriptor 0 is moved away: a handle of 0 names no file.
int CreateExclusive(const std::string& name, mode_t mode) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd != 0) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  if (moved < 0) {
    ::unlink(name.c_str());
    errno = error;
  }
  return moved;
}

// Removes the temporary of a replacement that never finished, and nothing else: a regular
// file of this user that no live process holds locked. Its lock is taken before the name is
// removed, so a writer that has just created the name either fails to lock it or finds the
// name gone, and gives up without writing.
bool RemoveLeftover(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(name, fd) && ::unlink(name.c_str()) == 0;
  ::close(fd);
  return removed;
}

bool Fail(int error, const char* path = nullptr) {
  OsRecordErrno(error, path);
  return false;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Begin(const std::string& target, bool followLink) {
  Abandon();
  committed_ = false;
  target_ = followLink ? ResolvedPath(target) : target;
  temporary_ = target_ + kReplacementSuffix;
  struct stat st;
  const bool present = ::lstat(target_.c_str(), &st) == 0;
  if (!present && errno != ENOENT) return Fail(errno, target_.c_str());
  const bool file = present && S_ISREG(st.st_mode), link = present && S_ISLNK(st.st_mode);
  // A folder, a device or a pipe is never replaced, nor a link that leads nowhere when links
  // are followed.
  if (present && !file && !(link && !followLink)) {
    OsSetThreadLastError(OS_ERROR_ACCESS_DENIED);
    return false;
  }
  // A file this process may not write is not replaced either.
  if (file && ::access(target_.c_str(), W_OK) != 0) return Fail(errno);
  // The temporary of a file that exists is private until Commit gives it that file's mode.
  const mode_t mode = file ? 0600 : 0666;
  fd_ = CreateExclusive(temporary_, mode);
  if (fd_ < 0 && errno == EEXIST) {
    if (RemoveLeftover(temporary_)) fd_ = CreateExclusive(temporary_, mode);
    else errno = EEXIST;
  }
  if (fd_ < 0) {
    if (errno != EEXIST) return Fail(errno, temporary_.c_str());
    OsSetThreadLastError(OS_ERROR_SHARING_VIOLATION);  // another writer's, or not ours to remove
    return false;
  }
  // A file system without locks leaves the temporary unlocked: it is then never taken for a
  // leftover, since RemoveLeftover needs the lock.
  const bool taken = ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (taken || !NameLeadsTo(temporary_, fd_)) {
    // Taken as a leftover by another writer in the moment between creating and locking it:
    // the name is no longer ours to write or remove.
    ::close(fd_);
    fd_ = -1;
    OsSetThreadLastError(OS_ERROR_SHARING_VIOLATION);
    return false;
  }
  return true;
}

u64 ReplacementFile::Handle() const { return fd_ < 0 ? kNoFile : static_cast<u64>(fd_); }

bool ReplacementFile::Commit(int mode) { return Place(mode, true); }

bool ReplacementFile::CommitAsNew(int mode) { return Place(mode, false); }

bool ReplacementFile::Place(int mode, bool replace) {
  if (fd_ < 0 || committed_) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  struct stat replaced;
  if (mode == kTargetMode && ::lstat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    // The replaced file keeps its owner where we may set it: a privileged process editing a
    // user's file must not take the file from that user.
    if (replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid()) {
      [[maybe_unused]] int kept = ::fchown(fd_, replaced.st_uid, replaced.st_gid);
    }
    mode = static_cast<int>(replaced.st_mode & 07777);
  }
  if (mode != kTargetMode && ::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0) return Fail(errno);
  if (::fsync(fd_) != 0) return Fail(errno);
  // link() never replaces a name, so a target that appeared meanwhile stays.
  if (replace ? ::rename(temporary_.c_str(), target_.c_str()) != 0 : ::link(temporary_.c_str(), target_.c_str()) != 0)
    return Fail(errno, target_.c_str());
  if (!replace) ::unlink(temporary_.c_str());
  committed_ = true;
  ::flock(fd_, LOCK_UN);
  SyncFolder(FolderOf(target_));
  return true;
}

void ReplacementFile::Abandon() {
  if (fd_ < 0) return;
  // The failure that led here stays the one reported.
  const int savedErrno = errno;
  const u32 savedError = OsThreadLastError();
  if (!committed_ && NameLeadsTo(temporary_, fd_)) ::unlink(temporary_.c_str());
  ::close(fd_);
  fd_ = -1;
  errno = savedErrno;
  OsSetThreadLastError(savedError);
}

}  // namespace vo::os
