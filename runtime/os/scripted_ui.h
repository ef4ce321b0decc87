// A hook set for tests: installs itself for its lifetime, records every request the library
// makes of the user and gives planned answers in order. When no answer is planned for a
// request it answers as the headless default would (default button, cancelled dialog).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "runtime/os/ui_hooks.h"

namespace vo::os {

struct UiRequest {
  enum Kind { kMessageBox, kMessageBeep, kToneBeep, kFileDialog, kFolderDialog, kClipboardSet, kClipboardGet,
              kShellOpen, kPumpEvents };
  Kind kind;
  u32 code = 0;  // style, beep type, dialog flags or option word; tone frequency
  u32 value = 0; // tone duration
  std::string text;     // message text, clipboard text, shell target
  std::string caption;  // message caption, dialog title, shell verb
  FileDialogRequest file;  // for kFileDialog
};

class ScriptedUiResponder {
 public:
  ScriptedUiResponder();
  ~ScriptedUiResponder();
  ScriptedUiResponder(const ScriptedUiResponder&) = delete;
  ScriptedUiResponder& operator=(const ScriptedUiResponder&) = delete;

  void PlanButton(u32 buttonId) { buttons.push_back(buttonId); }
  void PlanFile(const std::string& path) { files.push_back(FileDialogAnswer{true, path, 0}); }
  void PlanFileCancel(u32 extendedError = 0) { files.push_back(FileDialogAnswer{false, {}, extendedError}); }
  void PlanFolder(const std::string& folder) { folders.emplace_back(folder); }
  void PlanFolderCancel() { folders.emplace_back(std::nullopt); }
  void PlanShellStatus(u32 status) { shellStatuses.push_back(status); }

  // Requests of one kind, in order.
  std::vector<UiRequest> Of(UiRequest::Kind kind) const;

  std::vector<UiRequest> requests;
  std::deque<u32> buttons;
  std::deque<FileDialogAnswer> files;
  std::deque<std::optional<std::string>> folders;
  std::deque<u32> shellStatuses;
  std::optional<std::string> clipboard;

 private:
  UiHooks previous_;
};

}  // namespace vo::os
