// The writing half of cVoFile: bytes, strings and lines at the system's file pointer, a new
// file with a discriminator first line, and in-place insertion, deletion and replacement of
// byte ranges. Every write is flushed.
#include <initializer_list>

#include "runtime/errors.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/folders.h"
#include "runtime/os/last_error.h"
#include "runtime/text_units.h"
#include "runtime/vo_file.h"

namespace {
constexpr char kLineEnd[] = "\r\n";

bool AllEmpty(std::initializer_list<const char*> texts) {
  for (const char* text : texts)
    if (vo::TextLen(text) != 0) return false;
  return true;
}
}  // namespace

bool cVoFile::WriteBlock(const void* data, u64 n) {
  errorWord = 0;
  if (!IsOpen()) return false;
  // The window may hold the bytes about to change; the next read loads them again.
  FreeBuffer();
  if (!FileWriteBinary(handle, data, n)) return FailWithOsError();
  if (!OsFlushFileOrPortBuffers(handle)) return FailWithOsError();
  return Succeed();
}

bool cVoFile::Write(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5) {
  if (AllEmpty({s1, s2, s3, s4, s5})) return true;
  for (const char* text : {s1, s2, s3, s4, s5}) {
    u64 n = vo::TextLen(text);
    if (n != 0 && !WriteBlock(text, n)) return false;
  }
  return true;
}

bool cVoFile::WriteLine(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5) {
  return Write(s1, s2, s3, s4, s5) && WriteNewLine();
}

bool cVoFile::WriteNewLine() { return WriteBlock(kLineEnd, 2); }

bool cVoFile::Truncate() {
  errorWord = 0;
  if (!IsOpen()) return false;
  FreeBuffer();
  return FileTruncate(handle) ? Succeed() : FailWithOsError();
}

// Makes the file head + middle + the bytes from tailFrom on, all at once (see SpliceFile),
// then leaves the file pointer at `pointerAfter` (the end of the file for a negative value).
bool cVoFile::Splice(i64 head, const void* middle, u64 middleSize, i64 tailFrom, i64 pointerAfter) {
  FreeBuffer();
  ClearOsLastError();
  if (!vo::os::SpliceFile(handle, vo::os::ToSystemPath(name), static_cast<u64>(head), middle, middleSize,
                          static_cast<u64>(tailFrom))) {
    FetchOsLastError();
    return FailWithOsError();
  }
  ReadOsSize(&size);
  if (pointerAfter < 0) pointerAfter = size;
  if (FileSetPointer(handle, pointerAfter, 0, nullptr) != 1) return Fail(OS_ERROR_INVALID_PARAMETER);
  return Succeed();
}

bool cVoFile::DeleteRange(i64 offset, u64 n) {
  errorWord = 0;
  if (!IsOpen()) return false;
  if (n == 0) return Succeed();
  i64 current = 0;
  if (!ReadOsSize(&current)) return false;
  if (offset < 0) return Fail(OS_ERROR_INVALID_PARAMETER);
  if (offset >= current) return Succeed();
  // A range that runs past the end is refused before anything changes.
  if (n > static_cast<u64>(current - offset)) return Fail(OS_ERROR_INVALID_PARAMETER);
  return Splice(offset, nullptr, 0, offset + static_cast<i64>(n), -1);
}

bool cVoFile::InsertBytes(i64 offset, const void* data, u64 n) {
  errorWord = 0;
  if (!IsOpen()) return false;
  if (n == 0) return Succeed();
  i64 current = 0;
  if (!ReadOsSize(&current)) return false;
  if (!data || offset < 0 || offset > current || n > static_cast<u64>(INT64_MAX - current))
    return Fail(OS_ERROR_INVALID_PARAMETER);
  return Splice(offset, data, n, offset, offset + static_cast<i64>(n));
}

bool cVoFile::ReplaceRange(i64 offset, u64 oldLength, const void* data, u64 newLength) {
  if (!data || newLength == 0) return DeleteRange(offset, oldLength);
  errorWord = 0;
  if (!IsOpen()) return false;
  i64 current = 0;
  if (!ReadOsSize(&current)) return false;
  if (offset < 0 || offset > current || oldLength > static_cast<u64>(current - offset) ||
      newLength > static_cast<u64>(INT64_MAX - current))
    return Fail(OS_ERROR_INVALID_PARAMETER);
  // Where the pointer stands afterwards: after the new bytes, or at the new end of a file that shrank.
  i64 after = oldLength > newLength ? -1 : offset + static_cast<i64>(newLength);
  return Splice(offset, data, newLength, offset + static_cast<i64>(oldLength), after);
}

i32 cVoFile::CreateWithDiscriminator(const char* line, bool show) {
  if (!CreateNew(0, false)) return -1;
  if (WriteLine(line)) return 0;
  u32 error = errorWord;
  Close();
  if (show) ShowError("Could not write the discriminator line");
  errorWord = error;
  return 1;
}
