// Tests of the desktop services meet the X display as another program would: a connection
// of their own, DISPLAY set or removed for a scope, and a display of their own where a test
// moves the input focus (which would disturb the other tests on the shared display).
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

extern char** environ;

namespace vo_test {

// The display the test command starts; null (and the test skipped) without one.
#define REQUIRE_DISPLAY(display)                                                    \
  if (!(display)) GTEST_SKIP() << "no X display (the test command starts Xvfb)"

struct DisplayConnection {
  explicit DisplayConnection(const char* name = nullptr) : display(XOpenDisplay(name)) {}
  ~DisplayConnection() { Close(); }
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;
  void Close() {
    if (display) XCloseDisplay(display);
    display = nullptr;
  }
  explicit operator bool() const { return display != nullptr; }
  int Screen() const { return DefaultScreen(display); }
  Atom Intern(const char* name) const { return XInternAtom(display, name, False); }

  Display* display;
};

// DISPLAY set to the name, or removed, for the scope.
class DisplayVariable {
 public:
  explicit DisplayVariable(const std::optional<std::string>& value) {
    if (const char* name = std::getenv("DISPLAY")) saved_ = name;
    Set(value);
  }
  ~DisplayVariable() { Set(saved_); }
  DisplayVariable(const DisplayVariable&) = delete;
  DisplayVariable& operator=(const DisplayVariable&) = delete;

 private:
  static void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv("DISPLAY", value->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
  std::optional<std::string> saved_;
};

struct WithoutDisplay : DisplayVariable {
  WithoutDisplay() : DisplayVariable(std::nullopt) {}
};

// An Xvfb of the test's own; its name is empty when none could be started.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(ready[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, "Xvfb", &files, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    ::posix_spawn_file_actions_destroy(&files);
    ::close(ready[1]);
    // The server writes its display number when it takes connections.
    std::string number;
    pollfd watch{ready[0], POLLIN, 0};
    char c = 0;
    while (pid_ && ::poll(&watch, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) name = ":" + number;
  }
  ~PrivateDisplay() { Stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  std::string name;

 private:
  pid_t pid_ = 0;
};

}  // namespace vo_test
