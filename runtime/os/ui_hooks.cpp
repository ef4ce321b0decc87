#include "runtime/os/ui_hooks.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "runtime/os/desktop_opener.h"
#include "runtime/os/x_display.h"

namespace vo::os {

namespace {

// The buttons of each box type in their order; the default-button bits pick one of them.
const std::vector<u32>& ButtonsOf(u32 style) {
  // Indexed by the type value, from MB_OK (0) to MB_CANCELTRYCONTINUE (6).
  static const std::vector<u32> kButtons[] = {
      {IDOK}, {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO},
      {IDRETRY, IDCANCEL}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  u32 type = style & MB_TYPEMASK;
  // Types 7 to 15 fall back to the OK box.
  return kButtons[type < 7 ? type : 0];
}

u32 HeadlessMessageBox(void*, const MessageBoxRequest& request) {
  // Caption and text go on one line, flushed so the line appears at once.
  std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
  std::fflush(stderr);
  return DefaultButtonOf(request.style);
}

void SilentBeep(void*, u32) {}
void SilentTone(void*, u32, u32) {}
// An empty answer is not chosen and has extended error 0, which FileDialog counts as a cancel.
FileDialogAnswer CancelledFileDialog(void*, const FileDialogRequest&) { return {}; }
bool CancelledFolderDialog(void*, const FolderDialogRequest&, std::string*) { return false; }

u32 NoEvents(void*) { return 0; }

UiHooks MakeDefaults() {
  UiHooks h;
  h.messageBox = HeadlessMessageBox;
  h.messageBeep = SilentBeep;
  h.toneBeep = SilentTone;
  h.fileDialog = CancelledFileDialog;
  h.folderDialog = CancelledFolderDialog;
  h.clipboardSetText = DisplayClipboardSetHook;
  h.clipboardGetText = DisplayClipboardGetHook;
  h.shellOpen = DesktopShellOpenHook;
  h.pumpEvents = NoEvents;
  return h;
}

std::mutex gHooksLock;
UiHooks gHooks = MakeDefaults();
std::atomic<u64> gCancelledDialogs{0};

template <typename F>
void FillMissing(F& slot, F fallback) {
  // Only null slots are replaced; the context is never filled in and stays as the caller gave it.
  if (!slot) slot = fallback;
}

}  // namespace

u32 DefaultButtonOf(u32 style) {
  const auto& buttons = ButtonsOf(style);
  // Bits 8 to 11 pick the button: MB_YESNOCANCEL with 0x200 gives index 2, IDCANCEL; MB_YESNO with
  // 0x200 has no third button and answers IDYES.
  u32 index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

// A fresh default set, whatever is installed.
UiHooks DefaultUiHooks() { return MakeDefaults(); }

UiHooks CurrentUiHooks() {
  std::lock_guard<std::mutex> lock(gHooksLock);
  return gHooks;
}

UiHooks InstallUiHooks(const UiHooks& hooks) {
  UiHooks complete = hooks;
  const UiHooks d = MakeDefaults();
  FillMissing(complete.messageBox, d.messageBox);
  FillMissing(complete.messageBeep, d.messageBeep);
  FillMissing(complete.toneBeep, d.toneBeep);
  FillMissing(complete.fileDialog, d.fileDialog);
  FillMissing(complete.folderDialog, d.folderDialog);
  FillMissing(complete.clipboardSetText, d.clipboardSetText);
  FillMissing(complete.clipboardGetText, d.clipboardGetText);
  FillMissing(complete.shellOpen, d.shellOpen);
  FillMissing(complete.pumpEvents, d.pumpEvents);
  std::lock_guard<std::mutex> lock(gHooksLock);
  UiHooks previous = gHooks;
  gHooks = complete;
  return previous;
}

// The hook runs outside the lock: a box may pump events that call back into the library.
u32 MessageBox(const std::string& text, const std::string& caption, u32 style) {
  // The copy is called, so a hook set installed while a box is open only affects later calls.
  UiHooks h = CurrentUiHooks();
  return h.messageBox(h.context, MessageBoxRequest{style, text, caption});
}

void MessageBeep(u32 type) {
  UiHooks h = CurrentUiHooks();
  h.messageBeep(h.context, type);
}

void ToneBeep(u32 frequency, u32 milliseconds) {
  UiHooks h = CurrentUiHooks();
  h.toneBeep(h.context, frequency, milliseconds);
}

// A file dialog answered without a path and without an extended error was cancelled.
FileDialogAnswer FileDialog(const FileDialogRequest& request) {
  UiHooks h = CurrentUiHooks();
  FileDialogAnswer answer = h.fileDialog(h.context, request);
  // A failure with an extended error, such as FNERR_BUFFERTOOSMALL, is not counted as a cancel.
  if (!answer.chosen && answer.extendedError == 0) ++gCancelledDialogs;
  return answer;
}

bool FolderDialog(const FolderDialogRequest& request, std::string* folder) {
  UiHooks h = CurrentUiHooks();
  std::string chosen;
  // A scratch string takes the answer, so a null folder is allowed and a failing hook never
  // changes the caller's string.
  bool ok = h.folderDialog(h.context, request, &chosen);
  // Any false answer counts as a cancel.
  if (!ok) ++gCancelledDialogs;
  if (ok && folder) *folder = chosen;
  return ok;
}

// The count only grows for the life of the process.
u64 CancelledDialogCount() { return gCancelledDialogs.load(); }

bool ClipboardSetText(const std::string& text) {
  UiHooks h = CurrentUiHooks();
  return h.clipboardSetText(h.context, text);
}

bool ClipboardGetText(std::string* text) {
  UiHooks h = CurrentUiHooks();
  return h.clipboardGetText(h.context, text);
}

u32 ShellOpen(const std::string& verb, const std::string& target) {
  UiHooks h = CurrentUiHooks();
  return h.shellOpen(h.context, verb, target);
}

u32 PumpEvents() {
  UiHooks h = CurrentUiHooks();
  return h.pumpEvents(h.context);
}

}  // namespace vo::os
