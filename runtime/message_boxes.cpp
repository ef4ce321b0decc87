/*
 * Shows message boxes for five kinds of message and turns the pressed button into an answer. The
 * wide and 8-bit entry points check the kind with MessageStyleOfKind, convert their texts to UTF-8
 * and pass them to Show, which beeps with the box's style before showing it. A missing caption
 * becomes the program's name. The formatted forms build the text first and release it with Kill
 * once the box has closed.
 */
#include "runtime/message_boxes.h"

#include <cstdarg>
#include <string>

#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"

using namespace vo;

namespace {

namespace os = vo::os;

// Flags shared by every box; MessageStyleOfKind adds an icon and a button set to them.
constexpr u32 kEveryBox = os::MB_TOPMOST | os::MB_SETFOREGROUND | os::MB_TASKMODAL;

// Only OK and Yes give 1 and only No gives 0; Cancel and any other returned value fall to all
// ones.
u32 AnswerOf(u32 button) {
  if (button == os::IDOK || button == os::IDYES) return 1;
  if (button == os::IDNO) return 0;
  return 0xFFFFFFFFu;
}

// The default caption: the program's name without its extension.
std::string ProgramName() {
  wch* name = OsStringNewCopy(OS_STR_PROGRAM_NAME);
  std::string text = os::ToUtf8(name);
  Kill(name);
  return text;
}

u32 Show(u32 kind, const std::string& text, const std::string& caption) {
  u32 style = MessageStyleOfKind(kind);
  if (!style) return 0xFFFFFFFFu;
  os::MessageBeep(style);
  return AnswerOf(os::MessageBox(text, caption, style));
}

}  // namespace

u32 vo::MessageStyleOfKind(u32 kind) {
  // Indexed by kind in the order of MSG_INFORMATION to MSG_QUESTION_CANCEL: kind 3 gets Yes and
  // No, and kind 4 adds Cancel.
  static const u32 kStyles[5] = {
      kEveryBox | os::MB_ICONASTERISK | os::MB_OK,
      kEveryBox | os::MB_ICONEXCLAMATION | os::MB_OK,
      kEveryBox | os::MB_ICONHAND | os::MB_OK,
      kEveryBox | os::MB_ICONQUESTION | os::MB_YESNO,
      kEveryBox | os::MB_ICONQUESTION | os::MB_YESNOCANCEL,
  };
  return kind < 5 ? kStyles[kind] : 0;
}

VO_API u32 OsMessage(u32 kind, const wch* text, const wch* caption) {
  // The kind is tested before any text is converted, so a bad kind shows nothing and builds no
  // caption.
  if (!MessageStyleOfKind(kind)) return 0xFFFFFFFFu;
  return Show(kind, os::ToUtf8(text), caption ? os::ToUtf8(caption) : ProgramName());
}

// 8-bit texts are UTF-8, and so is the default caption: no character of the name is lost.
VO_API u32 OsMessageA(u32 kind, const char* text, const char* caption) {
  if (!MessageStyleOfKind(kind)) return 0xFFFFFFFFu;
  return Show(kind, text ? text : "", caption ? caption : ProgramName());
}

VO_API u32 OsMessagef(u32 kind, const wch* format, ...) {
  va_list args;
  va_start(args, format);
  wch* text = NewVsprintf(format, args);
  va_end(args);
  u32 answer = OsMessage(kind, text, nullptr);
  Kill(text);
  return answer;
}

VO_API u32 OsMessagefA(u32 kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = NewVsprintfA(format, args);
  va_end(args);
  u32 answer = OsMessageA(kind, text, nullptr);
  Kill(text);
  return answer;
}

// The tone routine takes the frequency first, so the arguments swap places here.
VO_API void OsBeep(u32 milliseconds, u32 frequency) { os::ToneBeep(frequency, milliseconds); }
