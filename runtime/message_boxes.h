// Message boxes with their beeps and answers, and a plain tone beep. Every box is top-most,
// task-modal, brought to the foreground and preceded by the message beep of its icon.
#pragma once

#include "runtime/vo_types.h"

// Message kinds.
enum : u32 {
  MSG_INFORMATION = 0,  // OK
  MSG_WARNING = 1,      // OK
  MSG_ERROR = 2,        // OK
  MSG_QUESTION = 3,     // Yes, No
  MSG_QUESTION_CANCEL = 4,  // Yes, No, Cancel
};

// Answers: 1 for OK or Yes, 0 for No, all ones for Cancel, a closed box, a failure or a kind
// outside 0 to 4 (which shows nothing).
VO_API u32 OsMessage(u32 kind, const wch* text, const wch* caption);
VO_API u32 OsMessageA(u32 kind, const char* text, const char* caption);
// The text comes from the library's formatting engine; the caption is the program's name.
VO_API u32 OsMessagef(u32 kind, const wch* format, ...);
VO_API u32 OsMessagefA(u32 kind, const char* format, ...);
VO_API void OsBeep(u32 milliseconds, u32 frequency);

namespace vo {

// The style word of a kind's box, 0 for a kind outside 0 to 4.
u32 MessageStyleOfKind(u32 kind);

}  // namespace vo
