#include "app/desktop_ui_hooks.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>

#include <filesystem>
#include <string>

#include "runtime/os/desktop_opener.h"
#include "runtime/os/ui_hooks.h"

namespace os = vo::os;

namespace {

u32 ShowMessageBox(void*, const os::MessageBoxRequest& request) {
  fl_message_title(request.caption.c_str());
  const char* text = request.text.c_str();
  const u32 icon = request.style & os::MB_ICONMASK;
  switch (request.style & os::MB_TYPEMASK) {
    case os::MB_OKCANCEL:
      return fl_choice("%s", "Cancel", "OK", nullptr, text) == 1 ? os::IDOK : os::IDCANCEL;
    case os::MB_YESNO:
      return fl_choice("%s", "No", "Yes", nullptr, text) == 1 ? os::IDYES : os::IDNO;
    case os::MB_YESNOCANCEL: {
      const int answer = fl_choice("%s", "Cancel", "No", "Yes", text);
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
    default:
      if (icon == os::MB_ICONEXCLAMATION || icon == os::MB_ICONHAND)
        fl_alert("%s", text);
      else
        fl_message("%s", text);
      return os::IDOK;
  }
}

void MessageBeep(void*, u32 type) {
  switch (type & os::MB_ICONMASK) {
    case os::MB_ICONASTERISK: fl_beep(FL_BEEP_MESSAGE); break;
    case os::MB_ICONHAND: fl_beep(FL_BEEP_ERROR); break;
    case os::MB_ICONQUESTION: fl_beep(FL_BEEP_QUESTION); break;
    case os::MB_ICONEXCLAMATION: fl_beep(FL_BEEP_NOTIFICATION); break;
    default: fl_beep(FL_BEEP_DEFAULT); break;
  }
}

void ToneBeep(void*, u32, u32) { fl_beep(FL_BEEP_DEFAULT); }

// A filter pattern of the dialogs ("ser; fid", "*.*") in the chooser's form ("{ser,fid}", "*").
std::string ChooserPattern(const std::string& pattern) {
  std::string items;
  u32 count = 0;
  for (u64 start = 0; start <= pattern.size();) {
    u64 end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    std::string item = pattern.substr(start, end - start);
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (item == "*.*") item = "*";
    if (!item.empty()) items += (count++ ? "," : "") + item;
    start = end + 1;
  }
  return count > 1 ? "{" + items + "}" : items.empty() ? "*" : items;
}

// "Name (pattern)" entries separated by tabs; a pattern already named in the name is left out
// of the name, since the chooser takes the text in parentheses as the pattern.
std::string ChooserFilter(const os::FileDialogRequest& request) {
  std::string filter;
  for (const auto& [name, pattern] : request.filters) {
    std::string shown = name.substr(0, name.find(" ("));
    if (!filter.empty()) filter += "\t";
    filter += shown + " (" + ChooserPattern(pattern) + ")";
  }
  return filter.empty() ? "*" : filter;
}

std::string StartFolder(const std::string& folder) {
  std::error_code ignored;
  return !folder.empty() && std::filesystem::is_directory(folder, ignored) ? folder : ".";
}

// Runs the chooser until the user is done; empty when cancelled.
std::string RunChooser(const std::string& folder, const std::string& filter, int type, const std::string& title) {
  Fl_File_Chooser chooser(StartFolder(folder).c_str(), filter.c_str(), type, title.c_str());
  chooser.show();
  while (chooser.shown()) Fl::wait();
  return chooser.count() > 0 && chooser.value() ? chooser.value() : "";
}

os::FileDialogAnswer FileDialog(void*, const os::FileDialogRequest& request) {
  const int type = request.save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE;
  std::string path = RunChooser(request.initialFolder, ChooserFilter(request), type, request.title);
  if (path.empty()) return {};
  return os::FileDialogAnswer{true, path, 0};
}

bool FolderDialog(void*, const os::FolderDialogRequest& request, std::string* folder) {
  std::string chosen = RunChooser(".", "*", Fl_File_Chooser::DIRECTORY, request.title);
  if (chosen.empty()) return false;
  *folder = chosen;
  return true;
}

u32 PumpEvents(void*) { return Fl::check() ? 1 : 0; }

}  // namespace

void InstallDesktopUiHooks() {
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
