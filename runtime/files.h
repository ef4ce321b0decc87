// Files: the library's unbuffered file interface over the system's file handles. Open with
// one flag word, read and write raw bytes or text, print strings and numbers, move the file
// pointer, search a file for a text, list files by pattern, query attributes and the full
// file-information record, copy and delete.
//
// Every routine first clears OsLastError and, on failure, leaves the translated ErrorCode of
// the system error there (56 missing file, 55 missing folder, 58 not accessible, 53 disk
// full, 48 any other). Wide routines take UTF-16 paths; the 8-bit twins (suffix A) take
// UTF-8 paths. Patterns list the folder they name ("data/*.txt" lists data/), not the
// current folder.
//
// Information this platform does not have: the system keeps no version resources, no
// executable-kind answer of the kind Windows gives and no shell display or type names. In a
// FileInfo filled by FileGetFullInfo the binary type stays all ones and valid bit 2 clear,
// the version data size stays 0 with valid bits 7-15 clear, and the shell fields stay 0 or
// null with bits 16-21 clear; FileGetFullInfo then reports the status
// FILE_INFO_NOT_AVAILABLE in OsLastError although it succeeds.
//
// Sharing bits 5-8 of the open flags are accepted and not enforced: the system has no
// mandatory sharing modes. Of the attribute bits 9-16 only read-only has an effect.
#pragma once

#include <cstdint>

#include "runtime/vo_types.h"

using FileHandle = u64;
inline constexpr FileHandle kNoFileHandle = ~u64{0};

// The flag word of FileOpen (and of cVoFile::Open) and its bits.
using FileOpenFlags = u32;
enum : u32 {
  FILE_READWRITE = 0x1,        // clear: read only
  FILE_EXISTING = 0x2,         // the file must exist (with FILE_CREATE: truncate it)
  FILE_CREATE_NEW = 0x4,       // create a new file, failing when it exists (wins over bits 1, 4)
  FILE_TO_END = 0x8,           // move the file pointer to the end after opening
  FILE_CREATE = 0x10,          // without bits 1, 2: create always, truncating an existing file
  FILE_SHARE_READ = 0x20,
  FILE_SHARE_WRITE = 0x40,
  FILE_SHARE_READWRITE = 0x80,
  FILE_SHARE_EXCLUSIVE = 0x100,
  FILE_ATTR_READONLY = 0x200,
  FILE_ATTR_HIDDEN = 0x400,
  FILE_ATTR_SYSTEM = 0x800,
  FILE_ATTR_ARCHIVE = 0x1000,
  FILE_ATTR_COMPRESSED = 0x4000,
  FILE_ATTR_TEMPORARY = 0x8000,
  FILE_ATTR_OFFLINE = 0x10000,
  FILE_SHOW_ERROR = 0x10000000,  // show an error message box on failure
};

// The library attribute word of FileGetAttributes and FileIsPresent.
enum : u32 {
  FILE_IS_FOLDER = 0x10000,
  FILE_IS_READONLY = 0x20000,
  FILE_IS_MISSING = 0xFFFFFFFFu,
};

// FileLocateString flag bits read by the routine itself (bit 0, ignore ASCII case, and the
// rest go on to the substring search).
enum : u32 {
  LOCATE_IGNORE_CASE = 0x1,
  LOCATE_FROM_START = 0x10,
  LOCATE_SKIP_TEXT = 0x40,     // after a hit, advance the position past the text
  LOCATE_PAST_CTRL_Z = 0x100,  // a Ctrl-Z (26) does not end the text
};

// FileInfo valid bits.
enum : u32 {
  FI_ATTRIBUTES = 0x1, FI_SIZE = 0x2, FI_BINARY_TYPE = 0x4, FI_TIMES = 0x8 | 0x20, FI_COMPRESSED_SIZE = 0x10,
  FI_FILE_VERSION = 0x80, FI_PRODUCT_VERSION = 0x100, FI_FILE_FLAGS = 0x200, FI_FILE_TYPE = 0x400,
  FI_TARGET_OS = 0x800, FI_FILE_DATE = 0x1000, FI_TRANSLATIONS = 0x2000, FI_EXECUTABLE_TYPE = 0x10000,
  FI_FOUND = 43,  // attributes, size and the three times, as a find fills them
};

// The status FileGetFullInfo leaves in OsLastError for the information the system lacks.
inline constexpr u32 FILE_INFO_NOT_AVAILABLE = VO_ERR_NOT_IMPLEMENTED;

template <typename C>
struct BasicFileInfo {
  u32 validFlags;
  u32 attributes;  // the system's attribute bits; all ones when unknown
  u64 size;
  u64 compressedSize;
  u64 creationTime;  // Windows file times: 100 ns since 1 January 1601
  u64 lastAccessTime;
  u64 lastWriteTime;
  u32 binaryType;  // all ones until known
  u32 versionDataSize;
  u32 productVersion[2];  // most significant word first
  u32 fileVersion[2];
  u32 fileFlags;
  u32 fileType;
  u32 fileSubtype;
  u32 targetOs;
  u32 fileDate[2];  // low word first
  u32 translationCount;
  u32 executableType;
  u32 shellAttributes;
  u32 iconIndex;
  void* translations;
  C* displayName;  // owned
  C* typeName;     // owned
  C* iconLocation; // owned
  u8* versionData; // owned
};
using FileInfo = BasicFileInfo<wch>;
using FileInfoA = BasicFileInfo<char>;

// The policy of FilesCopy for a destination that exists: null skips, FILES_COPY_OVERWRITE
// overwrites, any other value is asked with the destination path (true overwrites).
using FilesCopyPolicy = bool (*)(const wch* destination);
using FilesCopyPolicyA = bool (*)(const char* destination);
#define FILES_COPY_OVERWRITE(Policy) (reinterpret_cast<Policy>(static_cast<uintptr_t>(1)))

// Opening, closing, positioning.
VO_API FileHandle FileOpen(const wch* path, FileOpenFlags flags);
VO_API FileHandle FileOpenA(const char* path, FileOpenFlags flags);
VO_API bool FileClose(FileHandle* handle, bool flush);
VO_API u32 FileSetPointer(FileHandle handle, i64 distance, u32 origin, u64* newPosition);
VO_API u32 FileGetPointer(FileHandle handle, u64* position);
VO_API u32 FileRewind(FileHandle handle, u64* position);
VO_API u32 FileMoveToEnd(FileHandle handle, u64* position);
VO_API bool FileGetSize(FileHandle handle, u64* size);
VO_API bool FileTruncate(FileHandle handle);
VO_API bool OsFlushFileOrPortBuffers(FileHandle handle);
VO_API FileHandle FileCreateByDialog(const wch* title, wch** name);

// Reading and writing.
VO_API i64 FileReadBinary(FileHandle handle, void* buffer, u64 n);
VO_API i64 FileRead(FileHandle handle, wch* buffer, u64 n);
VO_API i64 FileReadA(FileHandle handle, char* buffer, u64 n);
VO_API bool FileWriteBinary(FileHandle handle, const void* data, u64 n);
VO_API bool FileWrite(FileHandle handle, const wch* text);
VO_API bool FileWriteA(FileHandle handle, const char* text);
VO_API bool FilePrint(FileHandle handle, const wch* s1, const wch* s2, const wch* s3, const wch* s4);
VO_API bool FilePrintA(FileHandle handle, const char* s1, const char* s2, const char* s3, const char* s4);
VO_API bool FilePrintDword(FileHandle handle, const wch* prefix, u32 value, const wch* suffix, u32 width, u32 radix);
VO_API bool FilePrintDwordA(FileHandle handle, const char* prefix, u32 value, const char* suffix, u32 width,
                            u32 radix);
VO_API bool FilePrintLong(FileHandle handle, const wch* prefix, i32 value, const wch* suffix, u32 reserved,
                          u32 radix);
VO_API bool FilePrintLongA(FileHandle handle, const char* prefix, i32 value, const char* suffix, u32 reserved,
                           u32 radix);
VO_API bool FilePrintReal(FileHandle handle, const wch* prefix, f64 value, const wch* suffix, i32 digits, u32 radix);
VO_API bool FilePrintRealA(FileHandle handle, const char* prefix, f64 value, const char* suffix, i32 digits,
                           u32 radix);
VO_API bool FilePrintf(FileHandle handle, const wch* format, ...);
VO_API bool FilePrintfA(FileHandle handle, const char* format, ...);

// Searching: 1 found (the position at the match), 0 not found, -1 no file or a read error,
// -2 a text longer than 0x1000000 units or no memory. When nothing is found the position
// is left where it was before the call.
VO_API i64 FileLocateString(FileHandle handle, const wch* text, u32 flags, u64 length, wch wildcard);
VO_API i64 FileLocateStringA(FileHandle handle, const char* text, u32 flags, u64 length, char wildcard);

// Listing and information.
VO_API u64 FileFindFirst(const wch* pattern, wch** name, FileInfo* info);
VO_API u64 FileFindFirstA(const char* pattern, char** name, FileInfoA* info);
VO_API bool FileFindNext(u64 find, wch** name, FileInfo* info);
VO_API bool FileFindNextA(u64 find, char** name, FileInfoA* info);
VO_API bool FileFindClose(u64 find, wch** name);
VO_API bool FileFindCloseA(u64 find, char** name);
VO_API u32 FileGetAttributes(const wch* path);
VO_API u32 FileGetAttributesA(const char* path);
VO_API bool FileIsPresent(const wch* path, u32* attributes);
VO_API bool FileIsPresentA(const char* path, u32* attributes);
VO_API bool FileGetFullInfo(const wch* path, wch** name, FileInfo* info);
VO_API bool FileGetFullInfoA(const char* path, char** name, FileInfoA* info);
VO_API void InitializeFileInfo(FileInfo* info);
VO_API void InitializeFileInfoA(FileInfoA* info);
VO_API void EraseFileInfo(FileInfo* info);
VO_API void EraseFileInfoA(FileInfoA* info);

// Copying and deleting.
VO_API bool FileCopy(const wch* source, const wch* destination, bool failIfPresent);
VO_API bool FileCopyA(const char* source, const char* destination, bool failIfPresent);
VO_API bool FileDelete(const wch* path);
VO_API bool FileDeleteA(const char* path);
VO_API bool FilesCopy(const wch* pattern, const wch* folder, FilesCopyPolicy policy, u32* count);
VO_API bool FilesCopyA(const char* pattern, const char* folder, FilesCopyPolicyA policy, u32* count);
// Deletes every file that matches; *count receives the attempts. False when a deletion
// failed (the others are still attempted; OsLastError holds the first failure).
VO_API bool FilesDelete(const wch* pattern, u32* count);
VO_API bool FilesDeleteA(const char* pattern, u32* count);

namespace vo {

// What a writer answers when writing a file failed, from the status the failure left (in
// OsLastError or a cVoFile's error word): a full disk as such, so the user learns to make
// room, and any other failure as a file that cannot be reached.
ErrorCode WriteFailureStatus(u32 failure);

}  // namespace vo
