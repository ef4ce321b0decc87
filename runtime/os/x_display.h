// The X display as the library's own client: window queries, the desktop's size and colour
// depth, and the text clipboard, for every program that loads the library (a program's
// toolkit keeps its own connection beside this one).
//
// The connection is opened on first use for the display that DISPLAY names, and opened anew
// when DISPLAY names another one. While DISPLAY is unset or the display cannot be opened,
// every query answers "no display" (0, false or empty). Window identifiers are the display's
// own; 0 is none.
#pragma once

#include <string>
#include <vector>

#include "runtime/vo_types.h"

namespace vo::os {

// A window's rectangle on the screen, or its inside when left and top are 0.
struct ScreenRect {
  i64 left = 0;
  i64 top = 0;
  u64 width = 0;
  u64 height = 0;
};

struct TopLevelWindow {
  u64 window = 0;
  std::string title;  // UTF-8
};

// The root window of the display's default screen.
u64 DisplayRootWindow();
// The window the desktop has made active (the window manager's, else the input focus's
// top-level window).
u64 DisplayForegroundWindow();
// The foreground window when this process made it (its _NET_WM_PID), else 0.
u64 DisplayOwnForegroundWindow();
// The window's rectangle on the screen including its border and the window manager's frame,
// or with clientArea its inside (left and top 0). Window 0 is the root window.
bool DisplayWindowRect(u64 window, bool clientArea, ScreenRect* rect);
// The default screen's depth in bits per pixel and its number of planes (always 1 here).
bool DisplayColorDepth(u32* bitsPerPixel, u32* planes);
// The top-level windows (the window manager's client list, else the root's children).
std::vector<TopLevelWindow> DisplayTopLevelWindows();

// The clipboard (the CLIPBOARD selection) as UTF-8 text. Setting makes the library the
// selection's owner: a thread of its own answers other programs' requests from then on, and
// the text lasts until another program takes the clipboard or this one ends. Reading
// converts the selection (UTF8_STRING, else Latin-1 STRING), also when this process owns it.
bool DisplayClipboardSetText(const std::string& text);
bool DisplayClipboardGetText(std::string* text);

// The two clipboard calls in the form of the user-interface hooks (UiHooks).
bool DisplayClipboardSetHook(void* context, const std::string& text);
bool DisplayClipboardGetHook(void* context, std::string* text);

}  // namespace vo::os
