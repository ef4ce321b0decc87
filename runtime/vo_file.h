// cVoFile: the library's buffered file object. It owns one file name and one file handle,
// reads through a large read window (up to 0x800002 bytes) so that lines and searches run in
// memory, writes at the system's file pointer and edits a file in place.
//
// Two positions: `position` is the logical read position, moved by Read, ReadLine and
// LocateText as they consume bytes from the window; the system's file pointer moves when the
// window is loaded, when the object writes and in the editing methods. Seek, Rewind and
// SeekToEnd set both; Tell copies the file pointer into `position`. Writes do not move
// `position`; callers Seek before writing where they have read up to and Tell afterwards.
//
// Methods return a bool (or a count) and keep the reason of a failure in `errorWord` (the
// translated ErrorCode, 0 after success).
//
// In-place edits (InsertBytes, DeleteRange, ReplaceRange) check their ranges first and are
// all-or-nothing: the new content is written beside the file and put in its place in one
// step, so a failure or a crash part-way leaves the file as it was. Any write or edit drops
// the read window, so a later read sees the new bytes.
#pragma once

#include "runtime/files.h"
#include "runtime/vo_types.h"

// State flag bits.
enum : u32 {
  VOFILE_READONLY = 0x1,                // opened without write access: closing does not flush
  VOFILE_RESERVED_TEMPORARY = 0x10000,  // the name is an empty temporary file this object holds
};

inline constexpr i64 kVoFileNoSize = static_cast<i64>(0x8000000000000000ull);
inline constexpr i64 kVoFileWindowSize = 0x800002;

class VO_CLASS cVoFile {
 public:
  cVoFile();
  cVoFile(const wch* name, const wch* folder, const wch* extension);
  virtual ~cVoFile();
  cVoFile(const cVoFile&) = delete;
  cVoFile& operator=(const cVoFile&) = delete;

  // Construction and naming.
  void Reset();
  bool SetName(const wch* name, const wch* folder, const wch* defaultExtension);
  bool SetNameByDialog(const wch* title, const wch* folder, const wch* defaultExtension, const wch* filter,
                       u32 dialogFlags, void* owner, u32* dialogFlagsInOut);
  bool AskName(const wch* title, const wch* folder, const wch* defaultExtension, const wch* filter, u32 dialogFlags,
               void* owner, u32* dialogFlagsInOut);
  wch* NewFileName() const;
  wch* NewFolder() const;

  // Opening and closing.
  bool Open(FileOpenFlags flags);
  bool OpenExisting(FileOpenFlags flags, bool show);
  bool OpenForRewrite(FileOpenFlags flags, bool show);
  bool CreateNew(FileOpenFlags flags, bool show);
  i32 CheckDiscriminator(const char* expected, bool show);
  bool Close();
  bool CloseFind();
  bool IsOpen() const;
  bool IsClosed() const;
  i32 IsPresent();
  bool UpdateSize();

  // Reading.
  i64 FillBuffer(void* destination, i64 n);
  i64 Read(void* destination, i64 n);
  void FreeBuffer();
  i64 ReadLine(char** line);
  i64 SkipLine();
  i64 LocateText(const char* text, u32 flags, u64 length, u8 wildcard);

  // Positioning.
  bool Seek(i64 offset);
  bool Rewind();
  bool SeekToEnd();
  bool SeekRelative(i64 distance);
  i64 Tell();
  bool StartOfLine();
  bool SeekPreviousLine();

  // Writing and in-place editing.
  bool WriteBlock(const void* data, u64 n);
  bool Write(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr, const char* s4 = nullptr,
             const char* s5 = nullptr);
  bool WriteLine(const char* s1 = nullptr, const char* s2 = nullptr, const char* s3 = nullptr,
                 const char* s4 = nullptr, const char* s5 = nullptr);
  bool WriteNewLine();
  bool InsertBytes(i64 offset, const void* data, u64 n);
  bool DeleteRange(i64 offset, u64 n);
  bool ReplaceRange(i64 offset, u64 oldLength, const void* data, u64 newLength);
  bool Truncate();
  i32 CreateWithDiscriminator(const char* line, bool show);

  // Messages and results.
  void ShowError(const char* text);
  bool Succeed();
  bool FailWithOsError();

  u32 stateFlags = 0;
  FileHandle handle = kNoFileHandle;
  wch* name = nullptr;  // the full path; null when none is set
  u32 errorWord = 0;
  i64 size = 0;
  i64 position = 0;
  u64 findHandle = ~u64{0};
  i64 windowCapacity = 0;
  i64 windowFill = 0;
  i64 windowStart = 0;
  u8* window = nullptr;  // windowCapacity + 2 bytes

 private:
  bool Fail(u32 windowsError);
  bool LoadWindow(i64 at, i64 capacity, i64* status);
  bool SlideWindow(i64 offset, i64* status);
  i64 FirstWindow();
  int ByteAt(i64 offset);
  bool Splice(i64 head, const void* middle, u64 middleSize, i64 tailFrom, i64 pointerAfter);
  bool ReadOsSize(i64* value);
  void DropReservedTemporary();
};
