// Windows and the desktop: the active, foreground and desktop windows, window rectangles, the
// desktop's size and colours, finding a window by its title, and draining the calling
// thread's queue of user-interface events.
//
// A window handle is the X display's window identifier (runtime/os/x_display.h); null is
// none. Without a display the handles are null, the rectangles are not stored (false) and
// the colours are 0.
#pragma once

#include "runtime/vo_types.h"

// The active window: the foreground window when this process made it, else null.
VO_API void* OsActiveWindow();
VO_API void* OsForegroundWindow();
VO_API void* OsDesktopWindow();

// The window's rectangle on the screen (left, top, height, width, stored in this order),
// with flag bit 0 its inside (left and top then 0); a null window is the desktop window.
// Nothing is stored when the query fails.
VO_API bool OsWindowLocAndSize(void* window, u32* left, u32* top, u32* height, u32* width, u32 flags);
VO_API bool OsActiveWindowLocAndSize(u32* left, u32* top, u32* height, u32* width, u32 flags);
VO_API bool OsForegroundWindowLocAndSize(u32* left, u32* top, u32* height, u32* width, u32 flags);
// The desktop window's rectangle with first standing for left and height and second for top
// and width: first ends as the desktop's height, second as its width.
VO_API bool DesktopSize(u32* first, u32* second);
// 2 to the power of bits per pixel times planes; each pointer, when given, receives its value.
VO_API u64 OsDesktopColors(u32* bitsPerPixel, u32* planes);

// The first top-level window whose title, after its leading blanks (of the first 1023
// characters), begins with the text; null when there is none or the text is null.
VO_API void* OsIsWindowPresent(const wch* title);
VO_API void* OsIsWindowPresentA(const char* title);

// Dispatches every event waiting in the calling thread's queue through the installed event
// pump and returns how many there were; 0 when no pump is installed.
VO_API u64 OsProcessQueuedMessages();
