// Stand-ins for the system's folder and path services. Paths are UTF-8 and use '/'; a '\'
// in a path the program builds itself (such as "\acqus") is read as '/'.
//
// The well-known folders map onto Linux as follows: the program's path comes from
// /proc/self/exe; the temporary folder is $TMPDIR, or /tmp when that is unset or empty; the
// desktop is ~/Desktop when that folder exists; the system folders that have no equivalent
// here (the Windows folder and the system folder) are the user's home folder ($HOME, else
// the password database's entry).
//
// Failures leave the Windows error number in the thread's last-error value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/vo_types.h"

namespace vo::os {

std::string ToSystemPath(std::string path);  // every '\' becomes '/'
std::string ToSystemPath(const wch* path);   // UTF-16 to UTF-8, then the same

std::optional<std::string> ProgramPath();
// Test hook: the program's path as given, in place of /proc/self/exe, so that what the
// library keeps beside the program (its configuration file) goes into a test's own folder;
// an empty path restores the real one.
void SetProgramPathForTesting(const std::string& path);
std::optional<std::string> CurrentFolder();
std::string TemporaryFolder();  // with a trailing '/'
std::string HomeFolder();
std::string DesktopFolder();
std::vector<std::string> CommandLineArguments();  // the program's own first

// A new folder; fails (183) when the name exists already.
bool CreateFolder(const std::string& path);
// Takes an empty folder away; one that holds anything stays, and the call fails.
bool RemoveEmptyFolder(const std::string& path);

// An exclusive lock on a folder while this object holds it: a lock of the folder's own
// descriptor (flock), which is refused to every other holder, another process or another
// descriptor of this one, until this object goes or its process ends.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // False with OS_ERROR_SHARING_VIOLATION while another holds the lock, or with the system's
  // error when the folder cannot be opened. On a file system that has no locks it is granted
  // without one being held: there nothing can be told of other holders.
  bool TryLock(const std::string& folder);
  // Makes the names made, replaced and removed in the folder durable; false with the
  // system's error (also before TryLock).
  bool Sync();

 private:
  int fd_ = -1;
};

// Finds an existing file: `name` as given when it is absolute, otherwise in each folder of
// the search path (folders separated by ';' or ':'), or, without a search path, in the
// program's folder, the current folder and the folders of PATH, in that order. The
// extension (with its '.') is added when the name part has none. The result is absolute.
std::optional<std::string> SearchFile(const std::string* searchPath, const std::string& name,
                                      const std::string& extension);

// A temporary file name "<folder>/<first 3 of prefix><the number in 1 to 4 hex digits>.TMP". With unique 0 the
// number is chosen here and the file is created empty and exclusively (never an existing
// one); otherwise the name is only formed.
std::optional<std::string> TemporaryFileName(const std::string& folder, const std::string& prefix, u32 unique);

// Creates a new empty file under a fresh temporary name as TemporaryFileName forms it and
// returns it open for reading and writing (-1 on failure, the error recorded). The file is
// created exclusively: a name that exists in any form, a planted link included, is never
// opened, so what the caller writes lands in the new file and nowhere else.
int CreateTemporaryFile(const std::string& folder, const std::string& prefix, std::string* name);

}  // namespace vo::os
