// Error codes, their texts and OsLastError, the process-wide word in which the file and
// operating-system wrappers leave the reason of their last failure.
#pragma once

#include "runtime/vo_types.h"

VO_API const char* VoErrorStringA(u32 code);
VO_API const wch* VoErrorString(u32 code);

VO_API void SetOsLastError(u32 value);
VO_API void ClearOsLastError();
VO_API u32 RecordOsLastError();
VO_API u32 FetchOsLastError();
VO_API ErrorCode OsErrorToErrorCode(u32 osError);

// The process-wide word itself: a translated ErrorCode after a file routine failed, the raw
// operating-system number after any other wrapper failed.
extern u32 OsLastError;
