/*
 * Carries out the library's file calls on POSIX descriptors: a handle is a descriptor number held
 * in a u64, checked by IsDescriptor before use, and a failure becomes a Windows error number in
 * the thread's last-error value. Reads and writes loop over interrupted and short system calls in
 * pieces of at most 1 GiB. Copies and splices move bytes through a 32 KiB buffer with positioned
 * reads into a ReplacementFile, which is committed only after every byte is written. Calls that
 * change a file first report it through BeforeFileChange, and every write passes OneWrite, where
 * the write-failure countdown is taken. Listing matches names with a wildcard matcher and returns
 * the entries sorted by name.
 */
#include "runtime/os/file_calls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os/last_error.h"
#include "runtime/os/replacement_file.h"

namespace vo::os {

namespace {

// Countdown of the write-failure hook, 0 when disarmed. After a store of 3, the first two writes
// take it to 2 and 1, and the third takes the 1, fails and leaves 0, which disarms the hook again.
std::atomic<u64> gWritesUntilFailure{0};
// The test seam, null when none is set; BeforeFileChange loads it once per call.
std::atomic<FileChangeCall> gFileChange{nullptr};
constexpr u64 kChunk = 32768;

// Only meaningful after IsDescriptor has bounded the value to the int range.
int Fd(u64 file) { return static_cast<int>(file); }

// Descriptor 0 is the process's standard input, never a file the library opened (OpenFile
// moves it away): a handle of 0 names no file, as it does for the callers' zeroed records.
bool IsDescriptor(u64 file) { return file != 0 && file != kNoFile && file <= 0x7FFFFFFF; }

// Returns false so that callers can return its result directly.
bool FailBadHandle() {
  OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
  return false;
}

// One write call of at most n bytes; the countdown of the test hook is taken here.
ssize_t OneWrite(int fd, const void* data, size_t n) {
  // The seam is called before the countdown, so a test sees the write even when the hook then
  // makes it fail.
  BeforeFileChange(FileChange::kWrite);
  u64 left = gWritesUntilFailure.load();
  // Decrements only a nonzero count; a failed exchange reloads `left` and tries again, so exactly
  // one caller takes the value 1 and fails.
  while (left > 0 && !gWritesUntilFailure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 1) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, n);
}

bool WriteAll(int fd, const void* data, u64 n, u64* written) {
  const u8* p = static_cast<const u8*>(data);
  u64 done = 0;
  while (done < n) {
    // Each system call is given at most 1 GiB; the loop continues with the rest.
    size_t piece = static_cast<size_t>(std::min<u64>(n - done, 0x40000000));
    ssize_t w = OneWrite(fd, p + done, piece);
    if (w < 0) {
      if (errno == EINTR) continue;
      OsRecordErrno(errno);
      break;
    }
    // A write of 0 bytes makes no progress; it is treated as disk full so that the loop cannot
    // spin.
    if (w == 0) {
      OsRecordErrno(ENOSPC);
      break;
    }
    done += static_cast<u64>(w);
  }
  // Set on failure too, to the bytes that did reach the file.
  if (written) *written = done;
  return done == n;
}

// Reads at an offset without moving the file pointer; -1 on failure.
i64 ReadAt(int fd, void* buffer, u64 n, u64 offset) {
  u8* p = static_cast<u8*>(buffer);
  u64 done = 0;
  while (done < n) {
    // pread takes its own offset, so the file pointer of `fd` stays where it was.
    ssize_t r = ::pread(fd, p + done, static_cast<size_t>(std::min<u64>(n - done, 0x40000000)),
                        static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      OsRecordErrno(errno);
      return -1;
    }
    // The end of the file ends the loop early; the count returned is then below n.
    if (r == 0) break;
    done += static_cast<u64>(r);
  }
  return static_cast<i64>(done);
}

// Copies the bytes [from, to) of `in` to the file pointer of `out`.
bool CopyRange(int in, int out, u64 from, u64 to) {
  std::vector<u8> chunk(kChunk);
  while (from < to) {
    u64 piece = std::min<u64>(kChunk, to - from);
    i64 r = ReadAt(in, chunk.data(), piece, from);
    if (r < 0) return false;
    if (r == 0) {  // the file shrank under us
      OsSetThreadLastError(OS_ERROR_HANDLE_EOF);
      return false;
    }
    if (!WriteAll(out, chunk.data(), static_cast<u64>(r), nullptr)) return false;
    from += static_cast<u64>(r);
  }
  return true;
}

// Unix has no hidden bit, so a leading dot marks hidden, and read-only comes from the owner's
// write bit alone. A writable regular file "a.txt" gets no bit and so kAttrNormal (0x80); a
// writable ".profile" gets kAttrHidden (0x2).
u32 AttributesOf(const struct stat& st, const std::string& name) {
  u32 attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.') attributes |= kAttrHidden;
  return attributes == 0 ? u32{kAttrNormal} : attributes;
}

std::string NamePart(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

// Shifts the epoch to 1601 and counts in 100 ns units, dropping finer nanoseconds. Time 0 (1970)
// gives 11644473600 * 10000000 = 116444736000000000; a time before 1601 gives 0.
u64 WindowsFileTime(i64 seconds, i64 nanoseconds) {
  constexpr i64 kSecondsFrom1601To1970 = 11644473600;
  i64 s = seconds + kSecondsFrom1601To1970;
  if (s < 0) return 0;
  return static_cast<u64>(s) * 10000000u + static_cast<u64>(nanoseconds / 100);
}

// O_CLOEXEC keeps the descriptor from started programs, and O_NOCTTY keeps a terminal device from
// becoming the controlling terminal.
u64 OpenFile(const std::string& path, bool readWrite, Disposition disposition, bool readOnlyFile) {
  // Non-blocking only while opening: the open of a named pipe would otherwise wait for ever
  // for a writer. What is opened is checked below, and regular files read and write as usual.
  int flags = (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (disposition) {
    case Disposition::kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case Disposition::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case Disposition::kOpenExisting: break;
    case Disposition::kOpenAlways: flags |= O_CREAT; break;
    case Disposition::kTruncateExisting: flags |= O_TRUNC; break;
  }
  // A read-only open cannot truncate; the system then asks for write access.
  if ((flags & O_TRUNC) && !readWrite) flags = (flags & ~O_ACCMODE) | O_RDWR;
  // The system narrows this mode by the process's umask; 0444 gives no write bit to anyone.
  mode_t mode = readOnlyFile ? 0444 : 0666;
  // Reported with the path before the open that may create or truncate; a plain open is not a
  // change.
  if (flags & (O_CREAT | O_TRUNC)) BeforeFileChange(FileChange::kCreate, path.c_str());
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    OsRecordErrno(errno, path.c_str());
    return kNoFile;
  }
  // A folder is no file to open, and neither is a pipe or a socket: the library's files are
  // byte ranges that can be measured and sought, and reading a pipe could wait for ever.
  struct stat st;
  // These kinds are refused with "access denied".
  if (::fstat(fd, &st) == 0 && (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    ::close(fd);
    OsSetThreadLastError(OS_ERROR_ACCESS_DENIED);
    return kNoFile;
  }
  // The non-blocking flag is cleared only after the checks, so later reads and writes on the file
  // wait as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    OsRecordErrno(errno);
    ::close(fd);
    return kNoFile;
  }
  if (fd == 0) {  // descriptor 0 would read as "no file"
    // F_DUPFD_CLOEXEC with 3 takes the lowest free descriptor at 3 or above, away from 0, 1 and 2.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (moved < 0) {
      OsRecordErrno(errno);
      return kNoFile;
    }
    fd = moved;
  }
  return static_cast<u64>(fd);
}

bool CloseFile(u64 file) {
  if (!IsDescriptor(file)) return FailBadHandle();
  // An interrupted close counts as done.
  if (::close(Fd(file)) != 0 && errno != EINTR) {
    OsRecordErrno(errno);
    return false;
  }
  return true;
}

i64 ReadFile(u64 file, void* buffer, u64 n) {
  if (!IsDescriptor(file)) {
    FailBadHandle();
    return -1;
  }
  u8* p = static_cast<u8*>(buffer);
  u64 done = 0;
  while (done < n) {
    ssize_t r = ::read(Fd(file), p + done, static_cast<size_t>(std::min<u64>(n - done, 0x40000000)));
    if (r < 0) {
      if (errno == EINTR) continue;
      OsRecordErrno(errno);
      return -1;
    }
    if (r == 0) break;
    done += static_cast<u64>(r);
  }
  return static_cast<i64>(done);
}

bool WriteFile(u64 file, const void* data, u64 n, u64* written) {
  // Zeroed first, so that an invalid handle reports 0 bytes written.
  if (written) *written = 0;
  if (!IsDescriptor(file)) return FailBadHandle();
  return WriteAll(Fd(file), data, n, written);
}

bool SeekFile(u64 file, i64 distance, u32 origin, u64* newPosition) {
  if (!IsDescriptor(file)) return FailBadHandle();
  // Any other origin is refused with "invalid parameter" before the system is asked.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) {
    OsSetThreadLastError(OS_ERROR_INVALID_PARAMETER);
    return false;
  }
  off_t at = ::lseek(Fd(file), static_cast<off_t>(distance), whence);
  if (at < 0) {
    OsRecordErrno(errno);
    return false;
  }
  if (newPosition) *newPosition = static_cast<u64>(at);
  return true;
}

bool FileSize(u64 file, u64* size) {
  if (!IsDescriptor(file)) return FailBadHandle();
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) {
    OsRecordErrno(errno);
    return false;
  }
  *size = static_cast<u64>(st.st_size);
  return true;
}

bool TruncateFileHere(u64 file) {
  u64 here = 0;
  // Finds the file pointer by moving 0 from it; this also rejects an invalid handle before Fd is
  // used.
  if (!SeekFile(file, 0, 1, &here)) return false;
  BeforeFileChange(FileChange::kTruncate);
  if (::ftruncate(Fd(file), static_cast<off_t>(here)) != 0) {
    OsRecordErrno(errno);
    return false;
  }
  return true;
}

bool FlushFile(u64 file) {
  if (!IsDescriptor(file)) return FailBadHandle();
  BeforeFileChange(FileChange::kSync);
  // Other fsync failures are recorded and returned as false.
  if (::fsync(Fd(file)) != 0 && errno != EINVAL && errno != EROFS) {  // pipes and the like have nothing to flush
    OsRecordErrno(errno);
    return false;
  }
  return true;
}

bool IsWritable(u64 file) {
  if (!IsDescriptor(file)) return false;
  int flags = ::fcntl(Fd(file), F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// stat follows a link, so the details are those of its target. A folder reports size 0, the space
// on disk counts 512-byte blocks, and the creation time is the write time unless statx gives a
// birth time.
bool QueryPath(const std::string& path, PathInfo* info) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    OsRecordErrno(errno, path.c_str());
    return false;
  }
  info->attributes = AttributesOf(st, NamePart(path));
  info->size = S_ISDIR(st.st_mode) ? 0 : static_cast<u64>(st.st_size);
  info->allocatedSize = static_cast<u64>(st.st_blocks) * 512u;
  info->writeTime = WindowsFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  info->accessTime = WindowsFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  info->creationTime = info->writeTime;
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    info->creationTime = WindowsFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  return true;
}

PathKind KindOfPath(const std::string& path, bool followLink) {
  struct stat st;
  if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return PathKind::kMissing;
  if (S_ISREG(st.st_mode)) return PathKind::kFile;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  // kLink can come only when the link is not followed.
  return S_ISLNK(st.st_mode) ? PathKind::kLink : PathKind::kOther;
}

// Steps in order: open the source without waiting, require a regular file, refuse an existing
// destination when asked, write the copy beside it, then commit it with the source's permission
// bits (including the set-id and sticky bits of 07777).
bool CopyFile(const std::string& source, const std::string& destination, bool failIfPresent) {
  // Non-blocking, so that a named pipe cannot hold the open; only a regular file is copied.
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) {
    OsRecordErrno(errno, source.c_str());
    return false;
  }
  struct stat st;
  if (::fstat(in, &st) != 0) {
    OsRecordErrno(errno);
    ::close(in);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {  // O_NONBLOCK changes nothing for the regular file read below
    OsSetThreadLastError(OS_ERROR_ACCESS_DENIED);
    ::close(in);
    return false;
  }
  struct stat existing;
  if (failIfPresent && ::stat(destination.c_str(), &existing) == 0) {
    ::close(in);
    OsSetThreadLastError(OS_ERROR_FILE_EXISTS);
    return false;
  }
  ReplacementFile copy;
  bool ok = copy.Begin(destination) && CopyRange(in, Fd(copy.Handle()), 0, static_cast<u64>(st.st_size));
  ::close(in);
  const int mode = static_cast<int>(st.st_mode & 07777);
  return ok && (failIfPresent ? copy.CommitAsNew(mode) : copy.Commit(mode));
}

bool MoveFileAsNew(const std::string& from, const std::string& to) {
  // linkat fails when `to` exists, so nothing is overwritten; it also fails across file systems.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
    OsRecordErrno(errno, to.c_str());
    return false;
  }
  if (::unlink(from.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(to.c_str());  // the one name made here: the file stays under its old name
  OsRecordErrno(error, from.c_str());
  return false;
}

bool DeleteFile(const std::string& path) {
  struct stat st;
  // lstat, so a link that leads to a folder is removed as a link; a missing path goes on to
  // unlink, which reports the error.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    OsSetThreadLastError(OS_ERROR_ACCESS_DENIED);  // folders are not files to delete
    return false;
  }
  BeforeFileChange(FileChange::kRemove, path.c_str());
  if (::unlink(path.c_str()) != 0) {
    OsRecordErrno(errno, path.c_str());
    return false;
  }
  return true;
}

// Example: a 10-byte file with head 3, middle "xy" and tailFrom 5 becomes bytes 0 to 2, "xy", then
// bytes 5 to 9, 7 bytes in all. head equal to tailFrom only inserts; a middleSize of 0 only
// removes.
bool SpliceFile(u64 file, const std::string& path, u64 head, const void* middle, u64 middleSize, u64 tailFrom) {
  if (!IsDescriptor(file)) return FailBadHandle();
  if (!IsWritable(file)) {
    OsSetThreadLastError(OS_ERROR_ACCESS_DENIED);
    return false;
  }
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) {
    OsRecordErrno(errno);
    return false;
  }
  const u64 size = static_cast<u64>(st.st_size);
  // The ranges are checked against the size at this moment; a file that shrinks later fails in
  // CopyRange.
  if (head > size || tailFrom > size || tailFrom < head) {
    OsSetThreadLastError(OS_ERROR_INVALID_PARAMETER);
    return false;
  }
  ReplacementFile edited;
  if (!edited.Begin(path)) return false;
  // The name must still lead to the open file: renaming over whatever else stands there now
  // would destroy another file.
  struct stat named;
  if (::stat(edited.Target().c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
    OsSetThreadLastError(OS_ERROR_FILE_NOT_FOUND);
    return false;
  }
  const int out = Fd(edited.Handle());
  if (!CopyRange(Fd(file), out, 0, head) || (middleSize != 0 && !WriteAll(out, middle, middleSize, nullptr)) ||
      !CopyRange(Fd(file), out, tailFrom, size) || !edited.Commit())
    return false;
  // The caller's descriptor number now refers to the new file.
  if (::dup3(out, Fd(file), O_CLOEXEC) < 0) {
    OsRecordErrno(errno);
    return false;
  }
  return true;
}

// Example: pattern "a*c", name "abbc". 'a' matches, '*' is recorded at pattern index 1 with name
// index 1, and each mismatch of 'c' with 'b' moves the star's name index on by one, until 'c'
// matches the last character and the pattern is used up.
bool NameMatches(const std::string& pattern, const std::string& name) {
  // Both forms match every name, also one without a dot.
  if (pattern == "*.*" || pattern == "*") return true;
  // Greedy matching with one backtrack point for the last '*'.
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars have just been skipped, as they match an empty rest.
  return p == pattern.size();
}

std::string FolderOfPattern(const std::string& pattern) {
  auto slash = pattern.find_last_of('/');
  return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

bool ListMatches(const std::string& pattern, std::vector<FoundEntry>* entries) {
  entries->clear();
  const std::string folder = FolderOfPattern(pattern);
  const std::string namePattern = NamePart(pattern);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    // A missing folder is reported as "path not found", other failures by their own error number.
    OsSetThreadLastError(errno == ENOENT || errno == ENOTDIR ? u32{OS_ERROR_PATH_NOT_FOUND} : OsErrnoToWindowsError(errno));
    return false;
  }
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !NameMatches(namePattern, name)) continue;
    FoundEntry found{name, {}};
    if (!QueryPath(folder + name, &found.info)) {  // a dangling link: listed without details
      found.info = PathInfo{};
      found.info.attributes = kAttrNormal;
    }
    entries->push_back(std::move(found));
  }
  ::closedir(dir);
  // Sorted by the bytes of the names, so the order does not depend on how readdir returns them.
  std::sort(entries->begin(), entries->end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  // No match is an error ("file not found") with an empty list.
  if (entries->empty()) {
    OsSetThreadLastError(OS_ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

// Overwrites any countdown still running; 0 disarms.
void FailNthWriteForTesting(u64 n) { gWritesUntilFailure.store(n); }

void SetFileChangeForTesting(FileChangeCall call) { gFileChange.store(call); }

void BeforeFileChange(FileChange change, const char* path) {
  // A null path is passed on unchanged where only a descriptor is at hand.
  if (const FileChangeCall call = gFileChange.load()) call(change, path);
}

}  // namespace vo::os
