// Tests of the desktop services meet the X display as another program would: a connection
// of their own, and the scoped removal of DISPLAY for the answers without a display.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vo_test {

// The display the test command starts; null (and the test skipped) without one.
#define REQUIRE_DISPLAY(display)                                                    \
  if (!(display)) GTEST_SKIP() << "no X display (the test command starts Xvfb)"

struct DisplayConnection {
  Display* display = XOpenDisplay(nullptr);
  ~DisplayConnection() {
    if (display) XCloseDisplay(display);
  }
  DisplayConnection() = default;
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;
  explicit operator bool() const { return display != nullptr; }
  int Screen() const { return DefaultScreen(display); }
  Atom Intern(const char* name) const { return XInternAtom(display, name, False); }
};

// DISPLAY unset for the scope.
class WithoutDisplay {
 public:
  WithoutDisplay() {
    if (const char* name = std::getenv("DISPLAY")) saved_ = name;
    ::unsetenv("DISPLAY");
  }
  ~WithoutDisplay() {
    if (saved_) ::setenv("DISPLAY", saved_->c_str(), 1);
  }
  WithoutDisplay(const WithoutDisplay&) = delete;
  WithoutDisplay& operator=(const WithoutDisplay&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace vo_test
