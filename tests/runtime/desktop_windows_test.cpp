// Windows and the desktop on the test command's X display: the desktop's size and colours,
// a window of the test's own (its rectangles, title and focus), the queue of events, and
// the answers without a display.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "display_client.h"
#include "runtime/clipboard.h"
#include "runtime/desktop_windows.h"
#include "runtime/memory.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"

namespace {

using vo_test::DisplayConnection;

void* HandleOf(Window window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

struct Rect {
  u32 left = 7, top = 7, height = 7, width = 7;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{left " << r.left << ", top " << r.top << ", height " << r.height << ", width " << r.width << "}";
}

TEST(Desktop, SizeAndColoursAreTheDisplays) {
  DisplayConnection x;
  REQUIRE_DISPLAY(x);
  const u32 height = static_cast<u32>(DisplayHeight(x.display, x.Screen()));
  const u32 width = static_cast<u32>(DisplayWidth(x.display, x.Screen()));
  u32 first = 0, second = 0;
  ASSERT_TRUE(DesktopSize(&first, &second));
  EXPECT_EQ(first, height);  // height first
  EXPECT_EQ(second, width);
  EXPECT_EQ(OsDesktopWindow(), HandleOf(DefaultRootWindow(x.display)));
  Rect desktop;
  EXPECT_TRUE(OsWindowLocAndSize(nullptr, &desktop.left, &desktop.top, &desktop.height, &desktop.width, 0));
  EXPECT_EQ(desktop, (Rect{0, 0, height, width}));

  u32 bits = 0, planes = 0;
  const u64 colours = OsDesktopColors(&bits, &planes);
  const u32 depth = static_cast<u32>(DefaultDepth(x.display, x.Screen()));
  EXPECT_EQ(bits, depth);
  EXPECT_EQ(planes, 1u);
  EXPECT_EQ(colours, u64{1} << depth);
  if (depth == 24) {
    EXPECT_EQ(colours, 16777216u);  // the test command's display
  }
  EXPECT_EQ(OsDesktopColors(nullptr, nullptr), colours);
}

void SetPid(Display* display, Window window, long pid) {
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSync(display, False);
}

// A top-level window at (40, 30), 200 by 100 with a border of 3, mapped, made by this process.
Window MapProbe(Display* display, const std::string& title) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 30, 200, 100, 3, 0, 0);
  XStoreName(display, window, title.c_str());
  SetPid(display, window, ::getpid());
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do XNextEvent(display, &event);
  while (event.type != MapNotify);
  return window;
}

class ProbeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x) GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    title = "  Velmora probe " + std::to_string(::getpid()) + " window";
    window = MapProbe(x.display, title);
  }
  void TearDown() override {
    if (window) XDestroyWindow(x.display, window);
    if (x) XSync(x.display, False);
  }

  DisplayConnection x;
  Window window = 0;
  std::string title;
};

TEST_F(ProbeWindow, RectanglesIncludeBorderAndFrame) {
  Rect outer, inner;
  ASSERT_TRUE(OsWindowLocAndSize(HandleOf(window), &outer.left, &outer.top, &outer.height, &outer.width, 0));
  EXPECT_EQ(outer, (Rect{40, 30, 106, 206}));  // the border of 3 on each side
  ASSERT_TRUE(OsWindowLocAndSize(HandleOf(window), &inner.left, &inner.top, &inner.height, &inner.width, 1));
  EXPECT_EQ(inner, (Rect{0, 0, 100, 200}));
  // A window manager's frame of 1 left, 2 right, 3 above and 4 below.
  const long frame[] = {1, 2, 3, 4};
  XChangeProperty(x.display, window, x.Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(frame), 4);
  XSync(x.display, False);
  ASSERT_TRUE(OsWindowLocAndSize(HandleOf(window), &outer.left, &outer.top, &outer.height, &outer.width, 0));
  EXPECT_EQ(outer, (Rect{39, 27, 113, 209}));
  // A window that is gone: nothing is stored.
  const Window gone = XCreateSimpleWindow(x.display, DefaultRootWindow(x.display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(x.display, gone);
  XSync(x.display, False);
  Rect untouched;
  EXPECT_FALSE(OsWindowLocAndSize(HandleOf(gone), &untouched.left, &untouched.top, &untouched.height,
                                  &untouched.width, 0));
  EXPECT_EQ(untouched, Rect{});
}

TEST_F(ProbeWindow, FoundByTheBeginningOfItsTitle) {
  const std::string name = title.substr(2);  // the title without its leading blanks
  const std::u16string wide(name.begin(), name.end());
  EXPECT_EQ(OsIsWindowPresent(wide.c_str()), HandleOf(window));
  EXPECT_EQ(OsIsWindowPresentA(name.substr(0, name.size() - 3).c_str()), HandleOf(window));
  EXPECT_EQ(OsIsWindowPresentA(("  " + name).c_str()), nullptr);  // the blanks are not part of the comparison
  EXPECT_EQ(OsIsWindowPresentA(name.substr(1).c_str()), nullptr);  // only the beginning counts
  EXPECT_EQ(OsIsWindowPresentA((name + "x").c_str()), nullptr);
  EXPECT_EQ(OsIsWindowPresent(nullptr), nullptr);
  // A title in UTF-8 (the window manager's name) is compared as text.
  const std::string utf8 = "Grüße " + std::to_string(::getpid());
  XChangeProperty(x.display, window, x.Intern("_NET_WM_NAME"), x.Intern("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  XSync(x.display, False);
  EXPECT_EQ(OsIsWindowPresent(vo::os::ToUtf16(utf8).c_str()), HandleOf(window));
  EXPECT_EQ(OsIsWindowPresentA(utf8.c_str()), HandleOf(window));
}

// The input focus moves on a display of the test's own: on the shared one it would take the
// keys that other tests type into their windows.
TEST(ForegroundWindow, FollowsTheFocusOrTheWindowManager) {
  vo_test::PrivateDisplay server;
  if (server.name.empty()) GTEST_SKIP() << "no Xvfb to start";
  {
    const vo_test::DisplayVariable use(server.name);
    DisplayConnection x(server.name.c_str());
    ASSERT_TRUE(x);
    Display* d = x.display;
    EXPECT_EQ(OsForegroundWindow(), nullptr);  // the focus follows the pointer: no window in front
    const Window window = MapProbe(d, "front");
    const Window inside = XCreateSimpleWindow(d, window, 5, 5, 20, 20, 0, 0, 0);
    XMapWindow(d, inside);
    XSync(d, False);
    // Without a window manager: the top-level window of the input focus.
    XSetInputFocus(d, inside, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    EXPECT_EQ(OsForegroundWindow(), HandleOf(window));
    EXPECT_EQ(OsActiveWindow(), HandleOf(window));
    Rect foreground, active;
    ASSERT_TRUE(OsForegroundWindowLocAndSize(&foreground.left, &foreground.top, &foreground.height, &foreground.width, 0));
    EXPECT_EQ(foreground, (Rect{40, 30, 106, 206}));
    ASSERT_TRUE(OsActiveWindowLocAndSize(&active.left, &active.top, &active.height, &active.width, 1));
    EXPECT_EQ(active, (Rect{0, 0, 100, 200}));
    // Another process's window in front: no active window, whose rectangle is the desktop's.
    SetPid(d, window, ::getpid() + 100000);
    EXPECT_EQ(OsForegroundWindow(), HandleOf(window));
    EXPECT_EQ(OsActiveWindow(), nullptr);
    ASSERT_TRUE(OsActiveWindowLocAndSize(&active.left, &active.top, &active.height, &active.width, 0));
    EXPECT_EQ(active, (Rect{0, 0, 480, 640}));
    // A window manager names the active window on the root window.
    const Window managed = MapProbe(d, "managed");
    XChangeProperty(d, DefaultRootWindow(d), x.Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&managed), 1);
    XSync(d, False);
    EXPECT_EQ(OsForegroundWindow(), HandleOf(managed));
    EXPECT_EQ(OsActiveWindow(), HandleOf(managed));
  }
  // The display goes away while the library holds the clipboard (its thread that answers
  // requests wakes up as the server closes the connection): the calls fail and the program
  // goes on. The freed display number may be taken by another server at once, which the
  // library would rightly open, so the calls after it are made with a DISPLAY that no server
  // answers: the lost connection is all they find.
  {
    const vo_test::DisplayVariable use(server.name);
    ASSERT_EQ(OsTextToClipboardA("held while the display lives"), VO_OK);
    server.Stop();
    const vo_test::DisplayVariable gone("no display of a server");
    EXPECT_EQ(OsDesktopWindow(), nullptr);
    EXPECT_EQ(NewOsTextFromClipboardA(), nullptr);
    EXPECT_EQ(OsTextToClipboardA("text"), VO_ERR_CLIPBOARD);
    u32 first = 7, second = 7;
    EXPECT_FALSE(DesktopSize(&first, &second));
    EXPECT_EQ(first + second, 14u);
  }
}

TEST(Queue, DrainsThroughTheInstalledPump) {
  EXPECT_EQ(OsProcessQueuedMessages(), 0u);  // no pump: an empty queue
  vo::os::UiHooks hooks;
  hooks.pumpEvents = [](void*) -> u32 { return 3; };
  const vo::os::UiHooks previous = vo::os::InstallUiHooks(hooks);
  EXPECT_EQ(OsProcessQueuedMessages(), 3u);
  vo::os::InstallUiHooks(previous);
}

TEST(Desktop, AnswersWithoutADisplay) {
  const vo_test::WithoutDisplay none;
  Rect untouched;
  EXPECT_FALSE(DesktopSize(&untouched.height, &untouched.width));
  EXPECT_FALSE(OsWindowLocAndSize(nullptr, &untouched.left, &untouched.top, &untouched.height, &untouched.width, 1));
  EXPECT_FALSE(OsActiveWindowLocAndSize(&untouched.left, &untouched.top, &untouched.height, &untouched.width, 0));
  EXPECT_EQ(untouched, Rect{});
  u32 bits = 9, planes = 9;
  EXPECT_EQ(OsDesktopColors(&bits, &planes), 0u);
  EXPECT_EQ(bits, 0u);
  EXPECT_EQ(planes, 0u);
  EXPECT_EQ(OsDesktopWindow(), nullptr);
  EXPECT_EQ(OsForegroundWindow(), nullptr);
  EXPECT_EQ(OsActiveWindow(), nullptr);
  EXPECT_EQ(OsIsWindowPresentA(""), nullptr);
  EXPECT_EQ(OsProcessQueuedMessages(), 0u);
}

}  // namespace
