// Raw file calls: the stand-ins for the system's file services, on POSIX descriptors and
// std::filesystem. A file handle is the descriptor carried as u64; all ones is no file.
// Paths are UTF-8 with '/' (callers convert at the boundary). Every failing call leaves the
// Windows error number in the thread's last-error value (OsRecordErrno); nothing here
// touches OsLastError, which the library's File routines fill from that value.
#pragma once

#include <string>
#include <vector>

#include "runtime/vo_types.h"

namespace vo::os {

inline constexpr u64 kNoFile = ~u64{0};

// How an open treats an existing or missing file.
enum class Disposition {
  kCreateNew,         // fail when the file exists
  kCreateAlways,      // create, or truncate an existing file
  kOpenExisting,      // fail when the file is missing
  kOpenAlways,        // open, or create when missing
  kTruncateExisting,  // fail when missing, else truncate
};

// Windows attribute bits of a file.
enum : u32 {
  kAttrReadOnly = 0x1, kAttrHidden = 0x2, kAttrSystem = 0x4, kAttrDirectory = 0x10, kAttrArchive = 0x20,
  kAttrNormal = 0x80, kAttrTemporary = 0x100, kAttrCompressed = 0x800, kAttrOffline = 0x1000,
  kInvalidAttributes = 0xFFFFFFFFu,
};

// Opens a file; `readOnlyFile` makes a created file read-only for everybody. Never returns
// descriptor 0, which callers treat as "no file" as well.
u64 OpenFile(const std::string& path, bool readWrite, Disposition disposition, bool readOnlyFile);
bool CloseFile(u64 file);

// Reads up to n bytes at the file pointer; the count (0 at the end), -1 on failure. Interrupted
// and short reads are continued until n bytes or the end of the file.
i64 ReadFile(u64 file, void* buffer, u64 n);
// Writes all n bytes at the file pointer; false on failure (the count written so far is stored).
bool WriteFile(u64 file, const void* data, u64 n, u64* written = nullptr);

// origin 0 start, 1 current, 2 end.
bool SeekFile(u64 file, i64 distance, u32 origin, u64* newPosition);
bool FileSize(u64 file, u64* size);
bool TruncateFileHere(u64 file);  // ends the file at the file pointer
bool FlushFile(u64 file);
// Whether the descriptor was opened with write access (false for no file).
bool IsWritable(u64 file);

struct PathInfo {
  u32 attributes = kInvalidAttributes;  // Windows attribute bits
  u64 size = 0;
  u64 allocatedSize = 0;                // bytes occupied on disk
  u64 creationTime = 0;                 // Windows file times (100 ns since 1601)
  u64 accessTime = 0;
  u64 writeTime = 0;
};
bool QueryPath(const std::string& path, PathInfo* info);

// What a name stands for: a regular file, a folder, something else (a device, a pipe, a
// socket), nothing at all, or, when links are not followed, a symbolic link as such.
enum class PathKind { kMissing, kFile, kFolder, kLink, kOther };
PathKind KindOfPath(const std::string& path, bool followLink);

// A whole-file copy: the destination is written beside it as a ReplacementFile and then put
// in place, so a failure never leaves a half-written destination behind. With
// `failIfPresent` an existing destination stays untouched and the copy fails (80).
bool CopyFile(const std::string& source, const std::string& destination, bool failIfPresent);
bool DeleteFile(const std::string& path);
// Gives a file (a link as such, never what it leads to) the name `to` in the same file
// system, where nothing has that name: an existing one stays and the move fails
// (OS_ERROR_FILE_EXISTS). The file is never without a name: it holds both until the old one
// is removed, so a process that ends in between leaves it under both, never under neither.
bool MoveFileAsNew(const std::string& from, const std::string& to);

// Replaces the whole content of the open file with the bytes `head` of it, then `middle`,
// then the bytes from `tailFrom` to its end. The new content is written beside the file as a
// ReplacementFile, flushed and renamed over the original, and the descriptor is then made
// to refer to the new file (its number stays the same). A failure at any step leaves the
// original file as it was. The file pointer afterwards is unspecified.
bool SpliceFile(u64 file, const std::string& path, u64 head, const void* middle, u64 middleSize, u64 tailFrom);

// Listing: the entries of the pattern's folder whose names match its name part ('*' any run,
// '?' any one character, ASCII case ignored; "*.*" matches every name); "." and ".." are
// never listed.
struct FoundEntry {
  std::string name;
  PathInfo info;
};
bool ListMatches(const std::string& pattern, std::vector<FoundEntry>* entries);
bool NameMatches(const std::string& pattern, const std::string& name);
std::string FolderOfPattern(const std::string& pattern);  // "" or with a trailing '/'

// What a call of the file layer is about to change.
enum class FileChange {
  kCreate,      // a file is created, or opened so that it may be created or truncated
  kWrite,       // bytes are written into an open file
  kTruncate,    // an open file is cut at its file pointer
  kSync,        // a file's content, or a folder's names, are made durable
  kPermissions, // a file's permissions or owner are set
  kRename,      // a name is put over another
  kLink,        // a second name is given to a file
  kRemove,      // a file's name is taken away
  kMakeFolder,
  kRemoveFolder,
};

// Test seam: `call` is called before every call of the file layer (the routines of this file,
// ReplacementFile and the folder routines) that changes a file or a folder, with what it
// changes and the path concerned (null where only a descriptor is at hand). A sync is counted
// too although nothing a process reads changes with it: it is where a write becomes durable,
// and a test that stops a process there must be able to. Nothing that only reads, opens for
// reading, locks or closes is counted. Null removes the seam.
using FileChangeCall = void (*)(FileChange change, const char* path);
void SetFileChangeForTesting(FileChangeCall call);
// Called by the file layer before each such call.
void BeforeFileChange(FileChange change, const char* path = nullptr);

// Test hook: the n-th write from now on (counting every WriteFile call and every write of
// the copy and splice routines) fails with "disk full"; 0 disarms.
void FailNthWriteForTesting(u64 n);

// Conversion between Unix times and Windows file times.
u64 WindowsFileTime(i64 seconds, i64 nanoseconds);

}  // namespace vo::os
