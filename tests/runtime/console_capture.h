// Console doubles for tests: the console's descriptors pointed at a pipe pair or at a
// pseudo-terminal for the lifetime of an object, with everything written gathered by a
// thread. A pipe gets its whole input at once and then its end, so a reader that waits
// forever shows as a test that never ends; a terminal is typed on while the code under test
// runs.
#pragma once

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/os/console.h"

namespace vo_test {

// Gathers what a descriptor delivers until its writer side is closed.
class Collector {
 public:
  explicit Collector(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~Collector() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  // Waits until the text holds `part` (false after a generous time: the test then fails
  // instead of hanging).
  bool WaitFor(const std::string& part) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return text_.find(part) != std::string::npos; });
  }

 private:
  void Run() {
    char block[4096];
    for (;;) {
      const ssize_t got = read(fd_, block, sizeof block);
      if (got <= 0) return;  // the writer closed (a terminal reports EIO)
      std::lock_guard<std::mutex> lock(mutex_);
      text_.append(block, static_cast<size_t>(got));
      changed_.notify_all();
    }
  }
  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  std::thread thread_;
};

// Standard input from a pipe holding `input` and then its end; standard output into a pipe
// (or, with `terminalOutput`, into a pseudo-terminal, while the keys still come from the
// pipe). Output() ends the capture and returns all that was written.
class PipeConsole {
 public:
  explicit PipeConsole(const std::string& input = "", bool terminalOutput = false) {
    int in[2];
    EXPECT_EQ(pipe(in), 0);
    input_ = in[0];
    writer_ = std::thread([fd = in[1], input] {
      for (size_t at = 0; at < input.size();) {
        const ssize_t put = write(fd, input.data() + at, input.size() - at);
        if (put <= 0) break;
        at += static_cast<size_t>(put);
      }
      close(fd);
    });
    if (terminalOutput) {
      winsize size{24, 80, 0, 0};
      EXPECT_EQ(openpty(&outRead_, &outWrite_, nullptr, nullptr, &size), 0);
      termios mode;
      tcgetattr(outWrite_, &mode);
      mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes arrive as written
      tcsetattr(outWrite_, TCSANOW, &mode);
    } else {
      int out[2];
      EXPECT_EQ(pipe(out), 0);
      outRead_ = out[0];
      outWrite_ = out[1];
    }
    collector_ = std::make_unique<Collector>(outRead_);
    previous_ = vo::os::SetConsoleDescriptors({input_, outWrite_});
  }
  ~PipeConsole() { Output(); }
  PipeConsole(const PipeConsole&) = delete;
  PipeConsole& operator=(const PipeConsole&) = delete;

  std::string Output() {
    if (!done_) {
      done_ = true;
      vo::os::SetConsoleDescriptors(previous_);
      close(outWrite_);
      collector_->Join();
      text_ = collector_->Text();
      writer_.join();
      close(input_);
      close(outRead_);
    }
    return text_;
  }

 private:
  int input_ = -1, outRead_ = -1, outWrite_ = -1;
  std::thread writer_;
  std::unique_ptr<Collector> collector_;
  vo::os::ConsoleDescriptors previous_;
  bool done_ = false;
  std::string text_;
};

// Input and output through one pseudo-terminal of 80 x 24 cells, without echo and with the
// output bytes as written. Type() sends text at once (a typed line); PressWhenAsked() types
// keys from a thread of its own while the code under test waits for them.
class TerminalConsole {
 public:
  TerminalConsole() {
    winsize size{24, 80, 0, 0};
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    termios mode;
    tcgetattr(slave_, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave_, TCSANOW, &mode);
    collector_ = std::make_unique<Collector>(master_);
    previous_ = vo::os::SetConsoleDescriptors({slave_, slave_});
  }
  ~TerminalConsole() { Output(); }
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Type(const std::string& text) { EXPECT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size())); }

  // Typed lines that have reached the console's side before the call returns.
  void TypeAhead(const std::string& lines) {
    Type(lines);
    EXPECT_TRUE(WaitUntil([&] { return Pending() >= static_cast<int>(lines.size()); }));
  }

  // Types `first` (when given) once the console reads the terminal in raw mode, then `key`
  // whenever the console waits in raw mode with nothing typed, until *done is set. A key
  // typed before the console drops the typed-ahead input would be lost, so it is sent again
  // until it is taken.
  void PressWhenAsked(const std::string& first, const std::string& key, const std::atomic<bool>* done) {
    typist_ = std::thread([this, first, key, done] {
      if (!first.empty()) {
        if (!WaitUntil([&] { return InRawMode() || *done; })) return;
        Type(first);
        WaitUntil([&] { return Pending() == 0 || *done; });
      }
      while (!*done) {
        if (InRawMode() && Pending() == 0) Type(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }

  // Answers the next cursor query with the report of the given 1-based row and column.
  void AnswerCursorQuery(unsigned row, unsigned column) {
    typist_ = std::thread([this, row, column] {
      if (collector_->WaitFor("\x1b[6n")) Type("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R");
    });
  }

  bool InRawMode() const {
    termios mode;
    tcgetattr(slave_, &mode);
    return (mode.c_lflag & ICANON) == 0;
  }

  std::string Output() {
    if (!done_) {
      done_ = true;
      if (typist_.joinable()) typist_.join();
      vo::os::SetConsoleDescriptors(previous_);
      close(slave_);
      collector_->Join();
      text_ = collector_->Text();
      close(master_);
    }
    return text_;
  }

 private:
  template <typename Condition>
  bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Bytes typed and not yet read by the console.
  int Pending() const {
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }

  int master_ = -1, slave_ = -1;
  std::unique_ptr<Collector> collector_;
  std::thread typist_;
  vo::os::ConsoleDescriptors previous_;
  bool done_ = false;
  std::string text_;
};

}  // namespace vo_test
