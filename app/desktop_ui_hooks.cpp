/*
 * Backs the library's user-interface hooks with desktop code: FLTK message boxes and beeps, the
 * program's own chooser for file and folder dialogs, the desktop opener, and a non-blocking event
 * pump. Each hook ignores its leading context pointer.
 */
#include "app/desktop_ui_hooks.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <string>

#include "app/file_chooser.h"
#include "runtime/os/desktop_opener.h"
#include "runtime/os/ui_hooks.h"

namespace os = vo::os;

namespace {

u32 ShowMessageBox(void*, const os::MessageBoxRequest& request) {
  fl_message_title(request.caption.c_str());
  const char* text = request.text.c_str();
  const u32 icon = request.style & os::MB_ICONMASK;
  // The type bits pick the buttons, and fl_choice returns the index of the button pressed; the
  // refusing button (Cancel, No or Abort) comes first, so index 0 maps to the refusing answer.
  switch (request.style & os::MB_TYPEMASK) {
    case os::MB_OKCANCEL:
      return fl_choice("%s", "Cancel", "OK", nullptr, text) == 1 ? os::IDOK : os::IDCANCEL;
    case os::MB_YESNO:
      return fl_choice("%s", "No", "Yes", nullptr, text) == 1 ? os::IDYES : os::IDNO;
    case os::MB_YESNOCANCEL: {
      const int answer = fl_choice("%s", "Cancel", "No", "Yes", text);
      // For example, pressing Yes, the third button, gives 2 and so IDYES.
      return answer == 2 ? os::IDYES : answer == 1 ? os::IDNO : os::IDCANCEL;
    }
    case os::MB_RETRYCANCEL:
      return fl_choice("%s", "Cancel", "Retry", nullptr, text) == 1 ? os::IDRETRY : os::IDCANCEL;
    case os::MB_ABORTRETRYIGNORE: {
      const int answer = fl_choice("%s", "Abort", "Retry", "Ignore", text);
      return answer == 2 ? os::IDIGNORE : answer == 1 ? os::IDRETRY : os::IDABORT;
    }
    case os::MB_CANCELTRYCONTINUE: {
      const int answer = fl_choice("%s", "Cancel", "Try Again", "Continue", text);
      return answer == 2 ? os::IDCONTINUE : answer == 1 ? os::IDTRYAGAIN : os::IDCANCEL;
    }
    // MB_OK and any type not listed show only an OK button and always answer IDOK; the hand and
    // exclamation icons get the alert form.
    default:
      if (icon == os::MB_ICONEXCLAMATION || icon == os::MB_ICONHAND)
        fl_alert("%s", text);
      else
        fl_message("%s", text);
      return os::IDOK;
  }
}

void MessageBeep(void*, u32 type) {
  // Only the icon bits choose the sound; no icon, or one not listed, gives the default beep.
  switch (type & os::MB_ICONMASK) {
    case os::MB_ICONASTERISK: fl_beep(FL_BEEP_MESSAGE); break;
    case os::MB_ICONHAND: fl_beep(FL_BEEP_ERROR); break;
    case os::MB_ICONQUESTION: fl_beep(FL_BEEP_QUESTION); break;
    case os::MB_ICONEXCLAMATION: fl_beep(FL_BEEP_NOTIFICATION); break;
    default: fl_beep(FL_BEEP_DEFAULT); break;
  }
}

// Both numbers are unused; every tone is the default beep.
void ToneBeep(void*, u32, u32) { fl_beep(FL_BEEP_DEFAULT); }

// The program's own chooser for the library's file dialogs: an open or a save dialog, with
// the option word's must-exist and overwrite questions.
os::FileDialogAnswer FileDialog(void*, const os::FileDialogRequest& request) {
  ChooserRequest chooser;
  chooser.kind = request.save ? ChooserKind::kSave : ChooserKind::kOpen;
  chooser.title = request.title;
  chooser.startFolder = request.initialFolder;
  chooser.defaultExtension = request.defaultExtension;
  chooser.filters = request.filters;
  chooser.mustExist = request.options & os::OFN_FILEMUSTEXIST;
  chooser.overwritePrompt = request.options & os::OFN_OVERWRITEPROMPT;
  const std::string path = cFileChooser(chooser).Run();
  // An empty path means the chooser was cancelled, so the default answer goes back.
  if (path.empty()) return {};
  return os::FileDialogAnswer{true, path, 0};
}

bool FolderDialog(void*, const os::FolderDialogRequest& request, std::string* folder) {
  ChooserRequest chooser;
  chooser.kind = ChooserKind::kFolder;
  chooser.title = request.title;
  const std::string chosen = cFileChooser(chooser).Run();
  // On cancel the caller's string is left as it was.
  if (chosen.empty()) return false;
  *folder = chosen;
  return true;
}

// Handles what is waiting without waiting for more: a pass for every batch the toolkit has
// ready, so that an empty queue answers 0 as the library's own pump does. The count is
// bounded, since a timer due at once keeps the toolkit ready.
u32 PumpEvents(void*) {
  constexpr u32 kMostPasses = 1000;
  u32 passes = 0;
  // Fl::check handles what is pending without blocking, so the loop ends at the first pass that
  // finds nothing ready.
  while (passes < kMostPasses && Fl::ready()) {
    Fl::check();
    ++passes;
  }
  return passes;
}

}  // namespace

void InstallDesktopUiHooks() {
  // Starting from the defaults keeps every hook not replaced below as the library's own.
  os::UiHooks hooks = os::DefaultUiHooks();
  hooks.messageBox = ShowMessageBox;
  hooks.messageBeep = MessageBeep;
  hooks.toneBeep = ToneBeep;
  hooks.fileDialog = FileDialog;
  hooks.folderDialog = FolderDialog;
  hooks.shellOpen = os::DesktopShellOpenHook;
  hooks.pumpEvents = PumpEvents;
  os::InstallUiHooks(hooks);
}
