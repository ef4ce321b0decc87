// Request records of the utility commands.
#pragma once

#include "runtime/vo_types.h"

// LC_ERROR_TEXT and LC_ERROR_TEXT_A: the code in, one of the two texts out. The texts are
// the library's static texts and are not released.
struct ErrorTextRequest {
  u32 code;
  u32 unused;  // not read by the commands
  const wch* wideText;  // filled by LC_ERROR_TEXT (valid until the next call)
  const char* text;     // filled by LC_ERROR_TEXT_A
};

// LC_NOTIFY: the library only compares the fifth word with kNotifyAnswer; the meaning of the
// record belongs to the application.
struct NotifyRequest {
  u64 words[5];
};
inline constexpr u64 kNotifyAnswer = 13;
