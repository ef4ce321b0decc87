/*
 * Turns the display layer's window identifiers into opaque pointer handles and back, and answers
 * window, desktop and colour queries through the X display functions. Results are stored only into
 * the out-pointers that are given. The window search walks the top-level windows, converts each
 * title into the caller's unit type, and matches the caller's text as a prefix after leading
 * blanks and tabs.
 */
#include "runtime/desktop_windows.h"

#include <cstdint>
#include <string>

#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"
#include "runtime/os/x_display.h"

namespace {

// Round-trips through uintptr_t, so identifier 0 becomes a null handle and back.
void* HandleOf(u64 window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }
u64 WindowOf(void* handle) { return static_cast<u64>(reinterpret_cast<std::uintptr_t>(handle)); }

u32 ClampToU32(u64 value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(value); }

template <typename T>
void Store(T* target, T value) {
  if (target) *target = value;
}

constexpr u64 kTitleLength = 1023;

// The second parameter only picks the overload from the caller's pointer type; a wide caller gets
// the title as UTF-16.
std::u16string InForm(const std::string& text, const wch*) { return vo::os::ToUtf16(text); }
std::string InForm(const std::string& text, const char*) { return text; }

template <typename C>
void* FindWindowTitled(const C* wanted) {
  if (!wanted) return nullptr;
  const std::basic_string<C> prefix(wanted);
  for (const vo::os::TopLevelWindow& window : vo::os::DisplayTopLevelWindows()) {
    std::basic_string<C> title = InForm(window.title, wanted);
    // Titles are cut to 1023 units before matching, so a longer search text never matches.
    if (title.size() > kTitleLength) title.resize(kTitleLength);
    u64 start = 0;
    while (start < title.size() && (title[start] == ' ' || title[start] == '\t')) ++start;
    // start never passes the size, so compare does not throw. An empty search text matches the
    // first window listed.
    if (title.compare(start, prefix.size(), prefix) == 0) return HandleOf(window.window);
  }
  return nullptr;
}

}  // namespace

VO_API void* OsActiveWindow() { return HandleOf(vo::os::DisplayOwnForegroundWindow()); }

VO_API void* OsForegroundWindow() { return HandleOf(vo::os::DisplayForegroundWindow()); }

VO_API void* OsDesktopWindow() { return HandleOf(vo::os::DisplayRootWindow()); }

// The four are stored in this order, so that callers may pass one variable for two of them.
VO_API bool OsWindowLocAndSize(void* window, u32* left, u32* top, u32* height, u32* width, u32 flags) {
  vo::os::ScreenRect rect;
  if (!vo::os::DisplayWindowRect(WindowOf(window), (flags & 1) != 0, &rect)) return false;
  // Height and width are stored after left and top, so when DesktopSize passes one variable for
  // two of them, the size values win.
  Store(left, static_cast<u32>(rect.left));
  Store(top, static_cast<u32>(rect.top));
  Store(height, ClampToU32(rect.height));
  Store(width, ClampToU32(rect.width));
  return true;
}

VO_API bool OsActiveWindowLocAndSize(u32* left, u32* top, u32* height, u32* width, u32 flags) {
  return OsWindowLocAndSize(OsActiveWindow(), left, top, height, width, flags);
}

VO_API bool OsForegroundWindowLocAndSize(u32* left, u32* top, u32* height, u32* width, u32 flags) {
  return OsWindowLocAndSize(OsForegroundWindow(), left, top, height, width, flags);
}

VO_API bool DesktopSize(u32* first, u32* second) {
  // first receives left and then height; second receives top and then width. Flags of 0 ask for
  // the outer rectangle.
  return OsWindowLocAndSize(OsDesktopWindow(), first, second, first, second, 0);
}

VO_API u64 OsDesktopColors(u32* bitsPerPixel, u32* planes) {
  u32 bits = 0, count = 0;
  vo::os::DisplayColorDepth(&bits, &count);
  Store(bitsPerPixel, bits);
  Store(planes, count);
  // For 24 bits and 1 plane the exponent is 24, giving 16777216. An exponent of 0, or of 64 or
  // more, which would not fit in a shift of u64, gives 0.
  const u64 exponent = u64{bits} * count;
  return exponent < 64 && exponent > 0 ? u64{1} << exponent : 0;
}

VO_API void* OsIsWindowPresent(const wch* title) { return FindWindowTitled(title); }

VO_API void* OsIsWindowPresentA(const char* title) { return FindWindowTitled(title); }

VO_API u64 OsProcessQueuedMessages() { return vo::os::PumpEvents(); }
