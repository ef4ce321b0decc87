/*
 * Maps path and folder services onto POSIX calls, turning every '\' in an incoming path into '/'
 * with ToSystemPath. Failures become Windows error numbers in the thread's last-error value. Calls
 * that change the file system first report the change to BeforeFileChange. SearchFile returns the
 * first existing non-folder from a list of candidate folders, and CreateTemporaryFile walks 16-bit
 * numbers through TemporaryName until an exclusive open succeeds.
 */
#include "runtime/os/folders.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os/file_calls.h"
#include "runtime/os/last_error.h"
#include "runtime/os/utf.h"

namespace vo::os {

namespace fs = std::filesystem;

namespace {

std::string WithTrailingSlash(std::string folder) {
  // An empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a file counts and a dangling link does not; devices and
  // sockets count as files.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  // Keeps the slash: "/opt/app/run" gives "/opt/app/"; a name with no slash gives an empty string.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> SplitFolders(const std::string& list) {
  std::vector<std::string> folders;
  std::string current;
  for (char c : list) {
    // "a;b:c" gives a, b and c; empty entries from doubled or trailing separators are dropped.
    if (c == ';' || c == ':') {
      if (!current.empty()) folders.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) folders.push_back(current);
  return folders;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  // When absolute fails the path is only normalized, so a relative path can come back relative.
  return (ec ? fs::path(path) : p).lexically_normal().string();
}

}  // namespace

std::string ToSystemPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string ToSystemPath(const wch* path) { return ToSystemPath(ToUtf8(path)); }

namespace {
std::string& ProgramPathForTesting() {
  static std::string path;
  return path;
}
}  // namespace

void SetProgramPathForTesting(const std::string& path) { ProgramPathForTesting() = path; }

std::optional<std::string> ProgramPath() {
  if (!ProgramPathForTesting().empty()) return ProgramPathForTesting();
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    OsRecordErrno(ec.value());
    return std::nullopt;
  }
  return exe.string();
}

std::optional<std::string> CurrentFolder() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) {
    OsRecordErrno(ec.value());
    return std::nullopt;
  }
  return cwd.string();
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return WithTrailingSlash(tmp && *tmp ? tmp : "/tmp");
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string DesktopFolder() {
  std::string desktop = WithTrailingSlash(HomeFolder()) + "Desktop";
  return IsDirectory(desktop) ? desktop : HomeFolder();
}

std::vector<std::string> CommandLineArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string current;
  for (char c : all) {
    // Each argument ends in a NUL, so empty arguments are kept; the check after the loop catches a
    // last argument without one.
    if (c == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

bool CreateFolder(const std::string& path) {
  std::string p = ToSystemPath(path);
  BeforeFileChange(FileChange::kMakeFolder, p.c_str());
  if (::mkdir(p.c_str(), 0777) == 0) return true;
  // An existing name gives 183, not the 80 the general mapping gives for EEXIST.
  if (errno == EEXIST) OsSetThreadLastError(OS_ERROR_ALREADY_EXISTS);
  else OsRecordErrno(errno, p.c_str());
  return false;
}

bool RemoveEmptyFolder(const std::string& path) {
  const std::string p = ToSystemPath(path);
  BeforeFileChange(FileChange::kRemoveFolder, p.c_str());
  if (::rmdir(p.c_str()) == 0) return true;
  OsRecordErrno(errno, p.c_str());
  return false;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

bool FolderLock::TryLock(const std::string& folder) {
  if (fd_ >= 0) ::close(fd_);
  const std::string p = ToSystemPath(folder);
  fd_ = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    OsRecordErrno(errno, p.c_str());
    return false;
  }
  // Only EWOULDBLOCK means another holder; any other flock failure keeps the descriptor and
  // reports success without a lock.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return true;
  ::close(fd_);
  fd_ = -1;
  OsSetThreadLastError(OS_ERROR_SHARING_VIOLATION);
  return false;
}

bool FolderLock::Sync() {
  if (fd_ < 0) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  BeforeFileChange(FileChange::kSync);
  if (::fsync(fd_) == 0) return true;
  OsRecordErrno(errno);
  return false;
}

std::optional<std::string> SearchFile(const std::string* searchPath, const std::string& name,
                                      const std::string& extension) {
  std::string file = ToSystemPath(name);
  if (file.empty()) {
    OsSetThreadLastError(OS_ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // With no slash, npos + 1 wraps to 0, so the whole name is the name part; a dot in a folder, as
  // in "dir.d/run", does not stop the extension.
  std::string namePart = file.substr(file.find_last_of('/') + 1);
  if (namePart.find('.') == std::string::npos) file += extension;

  std::vector<std::string> folders;
  if (file.front() == '/') {
    folders.push_back("");
  } else if (searchPath) {
    folders = SplitFolders(ToSystemPath(*searchPath));
  } else {
    if (auto exe = ProgramPath()) folders.push_back(ParentOf(*exe));
    if (auto cwd = CurrentFolder()) folders.push_back(*cwd);
    if (const char* path = std::getenv("PATH")) {
      for (auto& f : SplitFolders(path)) folders.push_back(f);
    }
  }
  for (const auto& folder : folders) {
    // The first hit in list order wins, so the program's folder beats the current folder.
    std::string candidate = folder.empty() ? file : WithTrailingSlash(folder) + file;
    if (IsFile(candidate)) return Absolute(candidate);
  }
  OsSetThreadLastError(OS_ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

namespace {

std::string TemporaryName(const std::string& dir, const std::string& prefix, u32 number) {
  char hex[8];
  // Only the low 16 bits are used: 0x2A7F gives "2A7F", 5 gives "5".
  std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
  return dir + prefix.substr(0, 3) + hex + ".TMP";
}

}  // namespace

int CreateTemporaryFile(const std::string& folder, const std::string& prefix, std::string* name) {
  std::string dir = WithTrailingSlash(ToSystemPath(folder));
  if (!IsDirectory(dir)) {
    OsSetThreadLastError(OS_ERROR_DIRECTORY);
    return -1;
  }
  // Numbers start from the clock and are tried in turn; O_EXCL never takes an existing name,
  // and O_NOFOLLOW keeps a link out even where O_EXCL alone would not.
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  u32 number = u32(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) & 0xFFFF;
  // Each of the 65536 values is tried once, wrapping from 0xFFFF to 0.
  for (u32 attempt = 0; attempt < 0x10000; ++attempt, number = (number + 1) & 0xFFFF) {
    // 0 is skipped because TemporaryFileName reads a unique of 0 as a request to choose the
    // number.
    if (number == 0) continue;
    std::string candidate = TemporaryName(dir, prefix, number);
    BeforeFileChange(FileChange::kCreate, candidate.c_str());
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    // Only a taken name moves on; any other failure ends the search at once.
    if (errno != EEXIST) {
      OsRecordErrno(errno, candidate.c_str());
      return -1;
    }
  }
  OsSetThreadLastError(OS_ERROR_FILE_EXISTS);
  return -1;
}

std::optional<std::string> TemporaryFileName(const std::string& folder, const std::string& prefix, u32 unique) {
  // A given number only forms the name: nothing is created or checked.
  if (unique != 0) return TemporaryName(WithTrailingSlash(ToSystemPath(folder)), prefix, unique);
  std::string name;
  int fd = CreateTemporaryFile(folder, prefix, &name);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return name;
}

}  // namespace vo::os
