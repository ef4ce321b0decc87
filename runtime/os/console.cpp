#include "runtime/os/console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>

#include "runtime/os/last_error.h"
#include "runtime/os/utf.h"

namespace vo::os {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr u32 kDefaultWidth = 80;
constexpr u32 kDefaultHeight = 24;
// How long the rest of an escape sequence or of a UTF-8 character may take to arrive after
// its first byte, and how long a terminal may take to report the cursor.
constexpr int kSequenceGapMs = 30;
constexpr int kCursorReplyMs = 1000;

// The process-wide console: the descriptors and the input read but not yet taken.
struct ConsoleState {
  ConsoleDescriptors descriptors;
  std::string pending;
  size_t at = 0;  // first byte of `pending` not yet taken
  bool ended = false;  // the last attempt to read more found the end of the input
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

size_t Available() { return State().pending.size() - State().at; }

// Reads what the input has (at most one block) behind the pending bytes; false at the end of
// the input or on a read error.
bool Refill() {
  ConsoleState& s = State();
  if (s.at > 0) {
    s.pending.erase(0, s.at);
    s.at = 0;
  }
  char block[4096];
  for (;;) {
    const ssize_t got = read(s.descriptors.input, block, sizeof block);
    if (got > 0) {
      s.pending.append(block, static_cast<size_t>(got));
      s.ended = false;
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    s.ended = true;
    return false;
  }
}

// Makes at least n bytes available unless the input ends first; false then.
bool Ensure(size_t n) {
  while (Available() < n)
    if (!Refill()) return false;
  return true;
}

int PeekByte(size_t offset = 0) {
  if (!Ensure(offset + 1)) return -1;
  return static_cast<unsigned char>(State().pending[State().at + offset]);
}

void Skip(size_t n) { State().at += n; }

// The length of the line end at the read position: 1 for "\n", 2 for "\r\n", 0 for none.
size_t LineEndLength() {
  const int b = PeekByte();
  if (b == '\n') return 1;
  if (b == '\r' && PeekByte(1) == '\n') return 2;
  return 0;
}

// The character at the read position, decoded as far as the input holds it.
char32_t PeekCharacter(size_t* used) {
  const int lead = PeekByte();
  const int length = Utf8SequenceLength(static_cast<unsigned char>(lead));
  if (length > 1) Ensure(static_cast<size_t>(length));  // a short end still decodes (as U+FFFD)
  return DecodeUtf8(State().pending.data() + State().at, Available(), used);
}

// Waits up to `ms` milliseconds for a byte on the descriptor and reads it; -1 for none.
int ReadByteWithin(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    unsigned char b;
    const ssize_t got = read(fd, &b, 1);
    if (got == 1) return b;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

// Blocks for one byte; -1 at the end of the input or on an error.
int ReadByteBlocking(int fd) {
  for (;;) {
    unsigned char b;
    const ssize_t got = read(fd, &b, 1);
    if (got == 1) return b;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

// Raw input on a terminal for the lifetime of the object: no line editing, no echo, no
// signal keys (Ctrl+C arrives as a key), one byte at a time. With `dropTypedAhead` the input
// the terminal holds is discarded in the same step.
class RawTerminal {
 public:
  RawTerminal(int fd, bool dropTypedAhead) : fd_(fd) {
    if (tcgetattr(fd, &saved_) != 0) {
      OsRecordErrno(errno);
      return;
    }
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd, dropTypedAhead ? TCSAFLUSH : TCSANOW, &raw) == 0;
    if (!active_) OsRecordErrno(errno);
  }
  ~RawTerminal() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool Active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// The rest of an escape sequence whose ESC was read: CSI ("ESC [" parameters, final byte
// 0x40-0x7E) or SS3 ("ESC O" and one byte). Returns false when nothing followed the ESC
// (the Escape key itself).
bool SwallowEscapeSequence(int fd) {
  const int second = ReadByteWithin(fd, kSequenceGapMs);
  if (second < 0) return false;
  if (second == 'O') {
    ReadByteWithin(fd, kSequenceGapMs);
  } else if (second == '[') {
    for (int b; (b = ReadByteWithin(fd, kSequenceGapMs)) >= 0;)
      if (b >= 0x40 && b <= 0x7E) break;
  }
  return true;
}

u32 TerminalKey(bool wide, bool* ended) {
  const int fd = State().descriptors.input;
  RawTerminal raw(fd, true);
  if (!raw.Active()) {
    *ended = true;
    return 0;
  }
  const int b = ReadByteBlocking(fd);
  if (b < 0) {
    *ended = true;
    return 0;
  }
  if (b == 0x1B) return SwallowEscapeSequence(fd) ? 0 : 0x1B;
  const int length = Utf8SequenceLength(static_cast<unsigned char>(b));
  if (!wide || length <= 1) return static_cast<u32>(b);
  char bytes[4] = {static_cast<char>(b)};
  size_t n = 1;
  for (int c; n < static_cast<size_t>(length) && (c = ReadByteWithin(fd, kSequenceGapMs)) >= 0;)
    bytes[n++] = static_cast<char>(c);
  size_t used;
  const char32_t cp = DecodeUtf8(bytes, n, &used);
  return cp > 0xFFFF ? kReplacement : static_cast<u32>(cp);
}

u32 StreamKey(bool wide, bool* ended) {
  const int b = PeekByte();
  if (b < 0) {
    *ended = true;
    return 0;
  }
  if (!wide) {
    Skip(1);
    return static_cast<u32>(b);
  }
  size_t used;
  const char32_t cp = PeekCharacter(&used);
  Skip(used);
  return cp > 0xFFFF ? kReplacement : static_cast<u32>(cp);
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

std::string Decimal(u32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", value);
  return text;
}

}  // namespace

ConsoleDescriptors SetConsoleDescriptors(ConsoleDescriptors descriptors) {
  ConsoleState& s = State();
  const ConsoleDescriptors previous = s.descriptors;
  s.descriptors = descriptors;
  s.pending.clear();
  s.at = 0;
  s.ended = false;
  return previous;
}

bool ConsoleInputEnded() { return State().ended && Available() == 0; }

bool ConsoleOutputIsTerminal() { return IsTerminal(State().descriptors.output); }
bool ConsoleInputIsTerminal() { return IsTerminal(State().descriptors.input); }

void ConsoleWrite(std::string_view bytes) {
  const int fd = State().descriptors.output;
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      OsRecordErrno(put < 0 ? errno : EIO);
      return;
    }
  }
}

bool ConsoleControl(std::string_view sequence) {
  if (!ConsoleOutputIsTerminal()) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  OsSetThreadLastError(OS_ERROR_SUCCESS);
  ConsoleWrite(sequence);
  return OsThreadLastError() == OS_ERROR_SUCCESS;
}

bool ConsoleSetColour(u32 id) {
  // Select Graphic Rendition: the bright colours 91-96, grey 37; normal text resets, so the
  // terminal is left in its own colours whenever a routine has finished.
  static constexpr std::string_view kColours[] = {
      "\x1b[0m", "\x1b[91m", "\x1b[92m", "\x1b[94m", "\x1b[93m", "\x1b[96m", "\x1b[95m", "\x1b[37m",
  };
  return ConsoleControl(id < std::size(kColours) ? kColours[id] : kColours[0]);
}

bool ConsoleSetTitle(std::string_view utf8) {
  std::string sequence = "\x1b]0;";
  for (size_t i = 0; i < utf8.size();) {
    size_t used;
    const char32_t cp = DecodeUtf8(utf8.data() + i, utf8.size() - i, &used);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (!control) sequence.append(utf8.substr(i, used));
    i += used;
  }
  sequence += '\a';
  return ConsoleControl(sequence);
}

bool ConsoleScreenSize(u32* width, u32* height) {
  const int fd = State().descriptors.output;
  winsize size{};
  if (!IsTerminal(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  *width = size.ws_col ? size.ws_col : kDefaultWidth;
  *height = size.ws_row ? size.ws_row : kDefaultHeight;
  return true;
}

bool ConsoleCursor(u32* x, u32* y) {
  const int in = State().descriptors.input;
  if (!ConsoleOutputIsTerminal() || !IsTerminal(in)) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return false;
  }
  RawTerminal raw(in, false);
  if (!raw.Active() || !ConsoleControl("\x1b[6n")) return false;
  // The report is ESC [ row ; column R. Whatever else arrives meanwhile was typed ahead and
  // stays for the readers, in order.
  std::string typed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorReplyMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int b = left.count() > 0 ? ReadByteWithin(in, static_cast<int>(left.count())) : -1;
    if (b < 0) break;
    typed += static_cast<char>(b);
    if (b != 'R') continue;
    const size_t start = typed.rfind("\x1b[");
    unsigned row = 0, column = 0;
    char end = 0;
    if (start != std::string::npos &&
        std::sscanf(typed.c_str() + start, "\x1b[%u;%u%c", &row, &column, &end) == 3 && end == 'R' && row > 0 &&
        column > 0) {
      typed.erase(start);
      State().pending.append(typed);
      *x = column - 1;
      *y = row - 1;
      return true;
    }
  }
  State().pending.append(typed);
  OsSetThreadLastError(OS_ERROR_GEN_FAILURE);
  return false;
}

bool ConsoleMoveCursor(u32 x, u32 y) {
  return ConsoleControl("\x1b[" + Decimal(y + 1) + ";" + Decimal(x + 1) + "H");
}

bool ConsoleBlankCells(u32 x, u32 y, u32 count) {
  if (count == 0) return true;
  // Save the cursor, go to the cell, erase the characters (ECH), come back.
  return ConsoleControl("\x1b" "7\x1b[" + Decimal(y + 1) + ";" + Decimal(x + 1) + "H\x1b[" + Decimal(count) +
                        "X\x1b" "8");
}

namespace {

// The frame of both line readers: `take` moves one character into the line and answers false
// when the line is full. The line end right behind the last character is swallowed.
template <typename Line, typename Take>
bool ReadLineWith(Line* line, Take take) {
  line->clear();
  if (PeekByte() < 0) return false;
  while (!LineEndLength() && PeekByte() >= 0 && take()) {
  }
  Skip(LineEndLength());
  return true;
}

}  // namespace

bool ConsoleReadLine(std::u16string* line, u64 limit) {
  return ReadLineWith(line, [&] {
    size_t used;
    char32_t cp = PeekCharacter(&used);
    const u64 units = cp > 0xFFFF ? 2 : 1;
    if (line->size() + units > limit) {
      // A pair that no longer fits stays for the next read, unless nothing could ever take it.
      if (!line->empty() || limit == 0) return false;
      cp = kReplacement;
    }
    Skip(used);
    if (cp > 0xFFFF) {
      line->push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      line->push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      line->push_back(static_cast<char16_t>(cp));
    }
    return true;
  });
}

bool ConsoleReadLine(std::string* line, u64 limit) {
  return ReadLineWith(line, [&] {
    size_t used;
    PeekCharacter(&used);
    if (line->size() + used > limit) {
      // A character is split only where nothing else would move the reader on.
      if (!line->empty() || limit == 0) return false;
      used = static_cast<size_t>(limit);
    }
    line->append(State().pending, State().at, used);
    Skip(used);
    return true;
  });
}

u32 ConsoleReadKey(bool wide, bool* ended) {
  *ended = false;
  return ConsoleInputIsTerminal() ? TerminalKey(wide, ended) : StreamKey(wide, ended);
}

}  // namespace vo::os
