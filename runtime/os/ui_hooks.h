// The replaceable set of services that need a person: message boxes, beeps, the file and
// folder dialogs, the clipboard, opening a document or address, and pumping pending events.
//
// The library calls the functions below (our stand-ins for the system's user-interface
// calls); they forward to the installed hook set. The default set never waits for a person:
// a message box writes its caption and text to standard error and answers as its default
// button, beeps are silent, dialogs answer "cancelled", and no events are pumped. The
// services that need no answer work in the default set too: the clipboard is the X
// display's (none without a display), and documents and addresses open with the desktop's
// opener. The desktop program installs its own set at start-up; tests install a
// ScriptedUiResponder. All texts are UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/vo_types.h"

namespace vo::os {

// Message box style bits (the system's own values) and the button identifiers it answers.
enum : u32 {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5, MB_CANCELTRYCONTINUE = 0x6, MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONASTERISK = 0x40,
  MB_ICONMASK = 0xF0, MB_DEFMASK = 0xF00,
  MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000,
};
enum : u32 {
  IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDTRYAGAIN = 10,
  IDCONTINUE = 11,
};

// File dialog option bits (the system's own values).
enum : u32 {
  OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8, OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000, OFN_NOREADONLYRETURN = 0x8000, OFN_NONETWORKBUTTON = 0x20000,
  OFN_NODEREFERENCELINKS = 0x100000, OFN_LONGNAMES = 0x200000,
};
// Folder dialog flag bits: an edit box and the resizable dialog style.
enum : u32 { BIF_EDITBOX = 0x10, BIF_NEWDIALOGSTYLE = 0x40 };
// The beep type of a plain beep without an icon sound.
inline constexpr u32 kSimpleBeep = 0xFFFFFFFFu;
// The dialog's extended error when the chosen name does not fit its buffer.
inline constexpr u32 FNERR_BUFFERTOOSMALL = 0x3003;

struct MessageBoxRequest {
  u32 style = 0;
  std::string text;
  std::string caption;
};

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string initialFolder;
  std::string defaultExtension;
  std::vector<std::pair<std::string, std::string>> filters;  // (name, pattern), first preselected
  u32 options = 0;  // the dialog's option word (OFN_* values)
};

struct FileDialogAnswer {
  bool chosen = false;
  std::string path;
  u32 extendedError = 0;  // 0 when the user cancelled
};

struct FolderDialogRequest {
  std::string title;
  u32 flags = 0;
};

struct UiHooks {
  void* context = nullptr;
  u32 (*messageBox)(void* context, const MessageBoxRequest& request) = nullptr;  // a button id, 0 failure
  void (*messageBeep)(void* context, u32 type) = nullptr;
  void (*toneBeep)(void* context, u32 frequency, u32 milliseconds) = nullptr;
  FileDialogAnswer (*fileDialog)(void* context, const FileDialogRequest& request) = nullptr;
  bool (*folderDialog)(void* context, const FolderDialogRequest& request, std::string* folder) = nullptr;
  bool (*clipboardSetText)(void* context, const std::string& text) = nullptr;
  bool (*clipboardGetText)(void* context, std::string* text) = nullptr;
  u32 (*shellOpen)(void* context, const std::string& verb, const std::string& target) = nullptr;  // 0 success
  u32 (*pumpEvents)(void* context) = nullptr;  // number of events handled
};

// Installs a hook set (a null member falls back to the default) and returns the previous set.
VO_VISIBLE UiHooks InstallUiHooks(const UiHooks& hooks);
VO_VISIBLE UiHooks DefaultUiHooks();
VO_VISIBLE UiHooks CurrentUiHooks();

// The headless answer of a message box: the identifier of its default button.
u32 DefaultButtonOf(u32 style);

// Stand-ins for the system calls; each forwards to the installed hook.
u32 MessageBox(const std::string& text, const std::string& caption, u32 style);
void MessageBeep(u32 type);
void ToneBeep(u32 frequency, u32 milliseconds);
FileDialogAnswer FileDialog(const FileDialogRequest& request);
bool FolderDialog(const FolderDialogRequest& request, std::string* folder);
bool ClipboardSetText(const std::string& text);
bool ClipboardGetText(std::string* text);
u32 ShellOpen(const std::string& verb, const std::string& target);
u32 PumpEvents();

// How many file and folder dialogs the user has cancelled in this process. A cancel is the
// user's choice, not a failure: a caller that compares the count before and after a command
// can tell the two apart and end the command quietly.
VO_VISIBLE u64 CancelledDialogCount();

}  // namespace vo::os
