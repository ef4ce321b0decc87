/*
 * Records every hook call of the library as a UiRequest on the responder passed as context, then
 * answers from the planned queue of that kind, or with the headless default once that queue is
 * empty. The constructor installs all nine hooks with itself as context and keeps the set it
 * replaced. The destructor puts that set back, so nested responders must end in the reverse order
 * of their start.
 */
#include "runtime/os/scripted_ui.h"

namespace vo::os {

namespace {

// The context of every hook is the responder that installed it, and the cast holds only while that
// responder lives.
ScriptedUiResponder& Self(void* context) { return *static_cast<ScriptedUiResponder*>(context); }

// Each call consumes at most one planned answer, oldest first. A test that plans two buttons and
// then meets three boxes gets the default button for the third.
template <typename T, typename D>
T TakeOr(std::deque<T>& planned, D fallback) {
  if (planned.empty()) return fallback;
  T answer = planned.front();
  planned.pop_front();
  return answer;
}

u32 OnMessageBox(void* context, const MessageBoxRequest& request) {
  auto& self = Self(context);
  // The style goes into code and the caption into caption; value and file stay empty.
  self.requests.push_back({UiRequest::kMessageBox, request.style, 0, request.text, request.caption, {}});
  return TakeOr(self.buttons, DefaultButtonOf(request.style));
}

void OnMessageBeep(void* context, u32 type) {
  Self(context).requests.push_back({UiRequest::kMessageBeep, type, 0, {}, {}, {}});
}

void OnToneBeep(void* context, u32 frequency, u32 milliseconds) {
  Self(context).requests.push_back({UiRequest::kToneBeep, frequency, milliseconds, {}, {}, {}});
}

FileDialogAnswer OnFileDialog(void* context, const FileDialogRequest& request) {
  auto& self = Self(context);
  // Only file dialogs keep the whole request, so a test can check filters and options as well as
  // the title.
  self.requests.push_back({UiRequest::kFileDialog, request.options, 0, {}, request.title, request});
  return TakeOr(self.files, FileDialogAnswer{});
}

bool OnFolderDialog(void* context, const FolderDialogRequest& request, std::string* folder) {
  auto& self = Self(context);
  self.requests.push_back({UiRequest::kFolderDialog, request.flags, 0, {}, request.title, {}});
  // A planned nullopt (PlanFolderCancel) and an empty queue both end as a cancelled dialog that
  // leaves folder untouched.
  std::optional<std::string> answer = TakeOr(self.folders, std::optional<std::string>{});
  if (!answer) return false;
  *folder = *answer;
  return true;
}

bool OnClipboardSet(void* context, const std::string& text) {
  auto& self = Self(context);
  self.requests.push_back({UiRequest::kClipboardSet, 0, 0, text, {}, {}});
  // Setting never fails and keeps the text for later gets.
  self.clipboard = text;
  return true;
}

bool OnClipboardGet(void* context, std::string* text) {
  auto& self = Self(context);
  self.requests.push_back({UiRequest::kClipboardGet, 0, 0, {}, {}, {}});
  // A get fails until something was set; once text is there, a null text pointer still reports
  // success.
  if (!self.clipboard) return false;
  if (text) *text = *self.clipboard;
  return true;
}

u32 OnShellOpen(void* context, const std::string& verb, const std::string& target) {
  auto& self = Self(context);
  self.requests.push_back({UiRequest::kShellOpen, 0, 0, target, verb, {}});
  // Without a planned status the answer is 0, which ShellOpen callers read as success.
  return TakeOr(self.shellStatuses, 0u);
}

u32 OnPumpEvents(void* context) {
  Self(context).requests.push_back({UiRequest::kPumpEvents, 0, 0, {}, {}, {}});
  return 0;
}

}  // namespace

ScriptedUiResponder::ScriptedUiResponder() {
  UiHooks h;
  h.context = this;
  h.messageBox = OnMessageBox;
  h.messageBeep = OnMessageBeep;
  h.toneBeep = OnToneBeep;
  h.fileDialog = OnFileDialog;
  h.folderDialog = OnFolderDialog;
  h.clipboardSetText = OnClipboardSet;
  h.clipboardGetText = OnClipboardGet;
  h.shellOpen = OnShellOpen;
  h.pumpEvents = OnPumpEvents;
  previous_ = InstallUiHooks(h);
}

ScriptedUiResponder::~ScriptedUiResponder() { InstallUiHooks(previous_); }

std::vector<UiRequest> ScriptedUiResponder::Of(UiRequest::Kind kind) const {
  std::vector<UiRequest> selected;
  for (const auto& r : requests)
    if (r.kind == kind) selected.push_back(r);
  return selected;
}

}  // namespace vo::os
