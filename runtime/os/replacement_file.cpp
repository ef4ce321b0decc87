#include "runtime/os/replacement_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "runtime/os/file_calls.h"
#include "runtime/os/last_error.h"

namespace vo::os {

namespace {

std::atomic<RenameCall> gRename{nullptr};
std::atomic<ProcessGoneCall> gProcessGone{nullptr};
std::atomic<OwnerCall> gOwner{nullptr};

int Rename(const char* from, const char* to) {
  const RenameCall rename = gRename.load();
  return rename ? rename(from, to) : ::rename(from, to);
}

// Only a process the system does not know at all is gone; one of another user (EPERM) lives.
bool ProcessGone(long pid) {
  const ProcessGoneCall gone = gProcessGone.load();
  if (gone) return gone(pid);
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The user who owns the entry at `path`, of which lstat or stat told `st`.
uid_t OwnerOf(const std::string& path, const struct stat& st) {
  const OwnerCall owner = gOwner.load();
  return owner ? static_cast<uid_t>(owner(path.c_str(), static_cast<u32>(st.st_uid))) : st.st_uid;
}

// The longest name a folder entry may have, and the most digits a process number takes.
constexpr size_t kNameMax = 255;
constexpr size_t kPidDigits = 10;
// A name this long or shorter gives its temporary's name in full.
constexpr size_t kLongestFullName = kNameMax - 1 - 2 - kPidDigits - (sizeof(kReplacementMark) - 1);
// Of a longer name, the temporary keeps this many bytes at most, and a hash of the whole.
constexpr size_t kKeptOfLongName = 200;

// The folder part of a path, with its closing '/', or "".
std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The 64-bit FNV-1a hash of the name, in 16 hex digits: the same in every process.
std::string NameHash(const std::string& name) {
  u64 hash = 0xcbf29ce484222325ull;
  for (const char c : name) hash = (hash ^ static_cast<u8>(c)) * 0x100000001b3ull;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<size_t>(i)] = kDigits[hash & 15];
  return hex;
}

// What every temporary of the target named `targetName` begins with; the writer's process
// number and the mark follow. The length of the name alone chooses the form, so that every
// process names the temporaries of one target alike.
std::string TemporaryPrefix(const std::string& targetName) {
  if (targetName.size() <= kLongestFullName) return "." + targetName + ".~";
  // Cut where no UTF-8 sequence is split, so that the name still reads as the target's.
  size_t kept = kKeptOfLongName;
  while (kept > 0 && (static_cast<u8>(targetName[kept]) & 0xC0) == 0x80) --kept;
  // Appended to a string of its own: "." put in front of a temporary string takes an insertion,
  // whose overlap branch g++ cannot rule out and warns about (-Wrestrict) in optimised builds.
  std::string prefix = ".";
  prefix.append(targetName, 0, kept).append("~").append(NameHash(targetName)).append(".~");
  return prefix;
}

std::string FolderPath(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

void SyncFolder(const std::string& folder) {
  int dir = ::open(FolderPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  BeforeFileChange(FileChange::kSync, FolderPath(folder).c_str());
  ::fsync(dir);
  ::close(dir);
}

bool Refuse(u32 error) {
  OsSetThreadLastError(error);
  return false;
}

bool Fail(int error, const char* path = nullptr) {
  OsRecordErrno(error, path);
  return false;
}

// The most links followed one after another, as the system allows.
constexpr int kMostLinks = 40;

// Whether the system would follow the link at `link` (of which lstat told `st`) itself: in a
// sticky folder that everyone may write (/tmp), only a link of our own or of the folder's owner.
// A link another user put there could lead this process to a file of the folder's owner, or to
// any file this process may write, and have it replaced.
bool MayFollow(const std::string& link, const struct stat& st) {
  const std::string folder = FolderPath(FolderPart(link));
  struct stat shared;
  if (::stat(folder.c_str(), &shared) != 0) return false;
  if (!(shared.st_mode & S_ISVTX) || !(shared.st_mode & S_IWOTH)) return true;
  const uid_t owner = OwnerOf(link, st);
  return owner == ::geteuid() || owner == OwnerOf(folder, shared);
}

// Follows the links at `path` to the file they lead to, each only where the system would follow
// it (MayFollow); the folders on the way are the system's to follow. False with the error
// recorded for a link not followed, and for links that lead nowhere or on and on, which are
// never replaced.
bool FollowLinks(std::string* path) {
  for (int followed = 0;; ++followed) {
    struct stat st;
    if (::lstat(path->c_str(), &st) != 0) {
      // A link that leads nowhere is refused; what else stands in the way Begin reports.
      return followed == 0 || errno != ENOENT || Refuse(OS_ERROR_ACCESS_DENIED);
    }
    if (!S_ISLNK(st.st_mode)) return true;
    if (followed == kMostLinks) return Refuse(OS_ERROR_ACCESS_DENIED);
    if (!MayFollow(*path, st)) return Refuse(OS_ERROR_CANT_RESOLVE_FILENAME);
    std::error_code error;
    const std::string leadsTo = std::filesystem::read_symlink(*path, error).string();
    if (error) return Fail(error.value(), path->c_str());
    *path = leadsTo.starts_with('/') ? leadsTo : FolderPart(*path) + leadsTo;
  }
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
  BeforeFileChange(FileChange::kCreate, name.c_str());
  do {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd != 0) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  if (moved < 0) {
    BeforeFileChange(FileChange::kRemove, name.c_str());
    ::unlink(name.c_str());
    errno = error;
  }
  return moved;
}

// The temporaries this process is writing now, by file: a temporary of this process's name
// that is not among them is the leftover of an earlier attempt (or of an earlier process that
// had the same number). The lock is held from creating a temporary to recording it.
std::mutex& WritersLock() {
  static std::mutex lock;
  return lock;
}

std::set<std::pair<u64, u64>>& LiveTemporaries() {
  static std::set<std::pair<u64, u64>> live;
  return live;
}

bool IsLiveTemporary(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0 &&
         LiveTemporaries().count({static_cast<u64>(st.st_dev), static_cast<u64>(st.st_ino)}) != 0;
}

// What an earlier temporary turned out to be.
enum class Earlier { kKept, kRemoved, kBeingWritten };

// Whether any process holds a record lock (lockf, fcntl, or one of an open file) on any part of
// the file open at fd: every such lock stands in the way of a write lock over the whole file.
// Asked as a lock of this open file, the system counts the locks of this process too; a system
// without those answers for the other processes.
bool RecordLocked(int fd) {
  for (const int question : {F_OFD_GETLK, F_GETLK}) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // from the start, l_len 0: to the end
    if (::fcntl(fd, question, &lock) == 0) return lock.l_type != F_UNLCK;
  }
  return false;
}

// Looks at a temporary by one of our names whose writer is not writing it (as far as this
// process knows): it is removed when it is a regular file of this user, its writer is gone
// (`writerGone`) and no one holds it with a lock of any kind; one that someone holds with the
// lock our writers take (flock) is being written. Our lock is taken before the name is removed,
// so a writer that is still there keeps its file. A file system without locks leaves the
// writer's being gone to decide.
Earlier RemoveLeftover(const std::string& name, bool writerGone) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || OwnerOf(name, st) != ::geteuid())
    return Earlier::kKept;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Earlier::kKept;
  Earlier result = Earlier::kKept;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) result = Earlier::kBeingWritten;
  else if (writerGone && !RecordLocked(fd) && NameLeadsTo(name, fd)) {
    BeforeFileChange(FileChange::kRemove, name.c_str());
    if (::unlink(name.c_str()) == 0) result = Earlier::kRemoved;
  }
  ::close(fd);
  return result;
}

// The temporaries of the same target that other processes made: a leftover of a process that
// is gone is removed; false when another writer holds one, that is, is writing the target now.
bool ClearOthersTemporaries(const std::string& target) {
  const std::string folder = FolderPart(target), targetName = NameOf(target);
  DIR* dir = ::opendir(FolderPath(folder).c_str());
  if (!dir) return true;  // a missing folder is reported when the temporary is created
  const long self = static_cast<long>(::getpid());
  bool free = true;
  while (const dirent* entry = ::readdir(dir)) {
    const long writer = ReplacementTemporaryWriter(targetName, entry->d_name);
    if (writer == 0 || writer == self) continue;
    const std::string name = folder + entry->d_name;
    if (RemoveLeftover(name, ProcessGone(writer)) == Earlier::kBeingWritten) free = false;
  }
  ::closedir(dir);
  return free;
}

}  // namespace

std::string ReplacementTemporaryName(const std::string& target, long pid) {
  return FolderPart(target) + TemporaryPrefix(NameOf(target)) + std::to_string(pid) + kReplacementMark;
}

long ReplacementTemporaryWriter(const std::string& targetName, const std::string& name) {
  const std::string prefix = TemporaryPrefix(targetName);
  constexpr size_t markSize = sizeof(kReplacementMark) - 1;
  if (name.size() <= prefix.size() + markSize || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - markSize, markSize, kReplacementMark) != 0)
    return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - markSize);
  if (digits.size() > kPidDigits || digits[0] == '0') return 0;
  long pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid <= INT_MAX ? pid : 0;
}

bool RemoveReplacementLeftovers(const std::string& target) {
  bool free = ClearOthersTemporaries(target);
  // One of this process's own name that no writer of it holds is an earlier attempt's.
  const std::string own = ReplacementTemporaryName(target, static_cast<long>(::getpid()));
  std::lock_guard<std::mutex> writers(WritersLock());
  if (IsLiveTemporary(own) || RemoveLeftover(own, true) == Earlier::kBeingWritten) free = false;
  return free;
}

void SetRenameForTesting(RenameCall rename) { gRename.store(rename); }

void SetProcessGoneForTesting(ProcessGoneCall gone) { gProcessGone.store(gone); }

void SetOwnerForTesting(OwnerCall owner) { gOwner.store(owner); }

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Begin(const std::string& target, bool followLink) {
  Abandon();
  committed_ = false;
  target_ = target;
  if (followLink && !FollowLinks(&target_)) return false;
  temporary_ = ReplacementTemporaryName(target_, static_cast<long>(::getpid()));
  struct stat st;
  const bool present = ::lstat(target_.c_str(), &st) == 0;
  if (!present && errno != ENOENT) return Fail(errno, target_.c_str());
  const bool file = present && S_ISREG(st.st_mode), link = present && S_ISLNK(st.st_mode);
  // A folder, a device or a pipe is never replaced, nor a link when links are followed (one
  // that appeared after FollowLinks).
  if (present && !file && !(link && !followLink)) return Refuse(OS_ERROR_ACCESS_DENIED);
  // A file this process may not write is not replaced either.
  if (file && ::access(target_.c_str(), W_OK) != 0) return Fail(errno);
  if (!ClearOthersTemporaries(target_))
    return Refuse(OS_ERROR_SHARING_VIOLATION);  // another process is writing the target
  // The temporary of a file that exists is private until Commit gives it that file's mode.
  const mode_t mode = file ? 0600 : 0666;
  std::lock_guard<std::mutex> writers(WritersLock());
  fd_ = CreateExclusive(temporary_, mode);
  if (fd_ < 0 && errno == EEXIST) {
    // Our own name: a writer of this process is at it, or an earlier attempt left it.
    if (!IsLiveTemporary(temporary_) && RemoveLeftover(temporary_, true) == Earlier::kRemoved)
      fd_ = CreateExclusive(temporary_, mode);
    else errno = EEXIST;
  }
  if (fd_ < 0) {
    if (errno != EEXIST) return Fail(errno, temporary_.c_str());
    return Refuse(OS_ERROR_SHARING_VIOLATION);  // being written, or not ours to remove
  }
  // A file system without locks leaves the temporary unlocked: whether its writer is gone then
  // decides alone.
  const bool taken = ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  struct stat own;
  if (taken || !NameLeadsTo(temporary_, fd_) || ::fstat(fd_, &own) != 0) {
    // Taken by another writer in the moment between creating and locking it: the name is no
    // longer ours to write or remove.
    ::close(fd_);
    fd_ = -1;
    OsSetThreadLastError(OS_ERROR_SHARING_VIOLATION);
    return false;
  }
  device_ = static_cast<u64>(own.st_dev);
  inode_ = static_cast<u64>(own.st_ino);
  registered_ = LiveTemporaries().insert({device_, inode_}).second;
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
      BeforeFileChange(FileChange::kPermissions, temporary_.c_str());
      [[maybe_unused]] int kept = ::fchown(fd_, replaced.st_uid, replaced.st_gid);
    }
    mode = static_cast<int>(replaced.st_mode & 07777);
  }
  if (mode != kTargetMode) {
    BeforeFileChange(FileChange::kPermissions, temporary_.c_str());
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0) return Fail(errno);
  }
  BeforeFileChange(FileChange::kSync, temporary_.c_str());
  if (::fsync(fd_) != 0) return Fail(errno);
  // The old file stays until the rename replaces it in one step; link() never replaces a
  // name, so a target that appeared meanwhile stays.
  BeforeFileChange(replace ? FileChange::kRename : FileChange::kLink, target_.c_str());
  if (replace ? Rename(temporary_.c_str(), target_.c_str()) != 0 : ::link(temporary_.c_str(), target_.c_str()) != 0)
    return Fail(errno, target_.c_str());
  if (!replace) {
    BeforeFileChange(FileChange::kRemove, temporary_.c_str());
    ::unlink(temporary_.c_str());
  }
  committed_ = true;
  Forget();
  ::flock(fd_, LOCK_UN);
  SyncFolder(FolderPart(target_));
  return true;
}

// The temporary is no longer one this process is writing.
void ReplacementFile::Forget() {
  if (!registered_) return;
  std::lock_guard<std::mutex> writers(WritersLock());
  LiveTemporaries().erase({device_, inode_});
  registered_ = false;
}

void ReplacementFile::Abandon() {
  if (fd_ < 0) return;
  // The failure that led here stays the one reported.
  const int savedErrno = errno;
  const u32 savedError = OsThreadLastError();
  if (!committed_ && NameLeadsTo(temporary_, fd_)) {
    BeforeFileChange(FileChange::kRemove, temporary_.c_str());
    ::unlink(temporary_.c_str());
  }
  Forget();
  ::close(fd_);
  fd_ = -1;
  errno = savedErrno;
  OsSetThreadLastError(savedError);
}

}  // namespace vo::os
