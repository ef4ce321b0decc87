/*
 * Maps status codes to fixed texts and keeps OsLastError in step with the calling thread's error
 * value. FetchOsLastError first records the raw thread value and then replaces it with its
 * ErrorCode translation, so afterwards OsLastError and the thread value differ in kind.
 */
#include "runtime/errors.h"

#include "runtime/os/last_error.h"

using namespace vo;

u32 OsLastError = 0;

namespace {

wch gErrorTextBuffer[256];

}  // namespace

VO_API const char* VoErrorStringA(u32 code) {
  // Bits outside VO_STATUS_CODE_MASK are dropped first, so codes differing only there share a
  // text; the table macro expands into one case per status.
  switch (code & VO_STATUS_CODE_MASK) {
#define VO_STATUS_TEXT(name, number, text) \
  case number:                             \
    return text;
    VO_STATUS_TABLE(VO_STATUS_TEXT)
#undef VO_STATUS_TEXT
    default:
      return "Unnamed error";
  }
}

// Returns the one shared buffer, overwritten by the next call; texts over 255 units are cut there
// so the terminator still fits.
VO_API const wch* VoErrorString(u32 code) {
  const char* text = VoErrorStringA(code);
  u64 i = 0;
  for (; text[i] && i < 255; ++i) gErrorTextBuffer[i] = static_cast<wch>(static_cast<signed char>(text[i]));
  gErrorTextBuffer[i] = 0;
  return gErrorTextBuffer;
}

VO_API void SetOsLastError(u32 value) {
  OsSetThreadLastError(value);
  OsLastError = value;
}

VO_API void ClearOsLastError() { SetOsLastError(0); }

VO_API u32 RecordOsLastError() {
  OsLastError = OsThreadLastError();
  return OsLastError;
}

VO_API u32 FetchOsLastError() {
  OsLastError = OsErrorToErrorCode(RecordOsLastError());
  return OsLastError;
}

// Any unlisted system number becomes VO_ERR_FILE_SYSTEM.
VO_API ErrorCode OsErrorToErrorCode(u32 osError) {
  switch (osError) {
    case OS_ERROR_SUCCESS: return VO_OK;
    case OS_ERROR_FILE_NOT_FOUND: return VO_ERR_MISSING_FILE;
    case OS_ERROR_PATH_NOT_FOUND: return VO_ERR_MISSING_FOLDER;
    case OS_ERROR_ACCESS_DENIED:
    case OS_ERROR_INVALID_ACCESS: return VO_ERR_FILE_NOT_ACCESSIBLE;
    case OS_ERROR_INVALID_DRIVE:
    case OS_ERROR_BAD_UNIT: return VO_ERR_MISSING_DISK;
    case OS_ERROR_WRITE_PROTECT: return VO_ERR_WRITE_PROTECTED;
    case OS_ERROR_NOT_READY: return VO_ERR_DISK_NOT_READY;
    case OS_ERROR_NOT_DOS_DISK: return VO_ERR_BAD_DISK_FAT;
    case OS_ERROR_SHARING_VIOLATION:
    case OS_ERROR_LOCK_VIOLATION: return VO_ERR_FILE_SHARING;
    case OS_ERROR_WRONG_DISK: return VO_ERR_WRONG_DISK;
    case OS_ERROR_HANDLE_DISK_FULL: return VO_ERR_DISK_FULL;
    default: return VO_ERR_FILE_SYSTEM;
  }
}
