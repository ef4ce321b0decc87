/*
 * Shows alerts, the question and warnings through the library's message hooks, with the product
 * name as their title, and keeps one refusal note that a later report takes once.
 */
#include "app/core/app_messages.h"

#include "app/core/app_descriptor.h"
#include "runtime/message_boxes.h"
#include "runtime/os/ui_hooks.h"

namespace os = vo::os;

void AppAlert(const std::string& text) { os::MessageBox(text, kProductName, os::MB_OK | os::MB_ICONEXCLAMATION); }

bool AppAsk(const std::string& question) {
  return os::MessageBox(question, kProductName, os::MB_YESNO | os::MB_ICONQUESTION) == os::IDYES;
}

void AppMessageBeep() { os::MessageBeep(os::MB_ICONASTERISK); }

void AppWarning(const std::string& text) { OsMessageA(MSG_WARNING, text.c_str(), kProductName); }

namespace {

struct RefusalNote {
  ErrorCode status = 0;
  std::string detail;
};

RefusalNote& Note() {
  static RefusalNote note;
  return note;
}

}  // namespace

void NoteRefusal(ErrorCode status, const std::string& detail) { Note() = {status, detail}; }

void ForgetRefusal() { Note() = {}; }

std::string TakeRefusal(ErrorCode status) {
  RefusalNote note = Note();
  ForgetRefusal();
  // The note comes back only for the same nonzero status, and it is forgotten either way.
  return note.status == status && status != 0 ? note.detail : std::string();
}
