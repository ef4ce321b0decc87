#include "runtime/os/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "runtime/os/utf.h"

namespace vo::os {

namespace {

using Clock = std::chrono::steady_clock;

// Texts longer than this travel in pieces (the incremental protocol, INCR); every server
// takes requests of this size.
constexpr u64 kPieceBytes = 128 * 1024;
// How long a conversion waits for the selection's owner, and how long a transfer in pieces
// may stand still before it is given up.
constexpr auto kReplyTimeout = std::chrono::seconds(2);
constexpr auto kTransferIdle = std::chrono::seconds(10);
// A display that could not be opened is tried again after this pause, not on every call.
constexpr auto kRetryPause = std::chrono::seconds(5);

constexpr const char* kAtomNames[] = {
    "CLIPBOARD", "TARGETS", "UTF8_STRING", "TEXT", "text/plain;charset=utf-8", "INCR", "_NET_ACTIVE_WINDOW",
    "_NET_WM_PID", "_NET_FRAME_EXTENTS", "_NET_CLIENT_LIST", "_NET_WM_NAME", "VELMORA_SELECTION",
};

struct Atoms {
  Atom clipboard, targets, utf8, text, plainUtf8, incr, activeWindow, wmPid, frameExtents, clientList, wmName,
      incoming;
};
static_assert(sizeof(Atoms) == sizeof(Atom) * std::size(kAtomNames));

// A text going out in pieces: the next piece is written when the requestor has deleted the
// previous one.
struct Transfer {
  Window requestor = 0;
  Atom property = 0;
  Atom type = 0;
  std::string data;
  u64 sent = 0;
  Clock::time_point last;
};

// The library's connection. Every use holds the lock; the thread that answers other
// programs' requests for the clipboard takes it too.
struct Connection {
  ~Connection();

  std::mutex lock;
  Display* display = nullptr;
  std::string name;  // the DISPLAY it was opened for
  std::string failedName;
  Clock::time_point failedAt;
  Window window = 0;  // unmapped; owns the selection and receives conversions
  Atoms atoms{};
  bool owner = false;
  std::string held;  // the text offered while owner
  std::vector<Transfer> transfers;
  bool lost = false;  // the display went away: the connection is only closed now
  std::thread server;
  int wake[2] = {-1, -1};
  bool stopping = false;
};

Connection& TheConnection() {
  static Connection connection;
  return connection;
}

// A display that goes away (its server ends) must not end the program, as Xlib's own answer
// would: the connection is marked lost, its calls fail from then on, and the next use closes
// it and opens the display anew. The lost-connection handler is Xlib's, for all connections;
// other connections keep their own answer.
std::atomic<Display*> gLibraryDisplay{nullptr};
XIOErrorHandler gPreviousIOHandler = nullptr;
bool gQuietInstalled = false;

int QuietForTheLibrary(Display* display) {
  if (display == gLibraryDisplay.load()) return 0;
  return gPreviousIOHandler ? gPreviousIOHandler(display) : 0;
}

void MarkLost(Display*, void* connection) { static_cast<Connection*>(connection)->lost = true; }

// A write to a connection whose server has ended fails with EPIPE, which Xlib takes for the
// loss of the connection; but the SIGPIPE that comes with it would end the program first (the
// thread that answers clipboard requests wakes up and writes the moment the server closes
// its end). The signal is held back in the calling thread while it talks to the display, and
// one raised meanwhile is taken away before the thread's own mask comes back; one that was
// waiting before stays.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    sigset_t pending;
    sigemptyset(&pending);
    waiting_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() {
    if (!waiting_) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
  bool waiting_ = false;
};

// A lost connection is left as it is: Xlib may wait for ever to close it.
void Close(Connection& c) {
  if (!c.display) return;
  if (!c.lost) {
    XDestroyWindow(c.display, c.window);
    XCloseDisplay(c.display);
  }
  gLibraryDisplay = nullptr;
  c.display = nullptr;
  c.lost = false;
  c.window = 0;
  c.owner = false;
  c.held.clear();
  c.transfers.clear();
}

void WakeServer(const Connection& c) {
  if (c.wake[1] < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(c.wake[1], "w", 1);
}

Connection::~Connection() {
  {
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
  }
  if (server.joinable()) {
    WakeServer(*this);
    server.join();
  }
  for (int fd : wake)
    if (fd >= 0) ::close(fd);
  std::lock_guard<std::mutex> guard(lock);
  const PipeSignalHeld quiet;
  Close(*this);
}

// Opens the display DISPLAY names (or keeps the one open for it); false without one.
bool Open(Connection& c) {
  const char* wanted = std::getenv("DISPLAY");
  if (!wanted || !*wanted) return false;
  if (c.display && !c.lost) XPending(c.display);  // notices a server that has gone meanwhile
  if (c.display && !c.lost && c.name == wanted) return true;
  if (c.failedName == wanted && Clock::now() - c.failedAt < kRetryPause) return false;
  Close(c);
  Display* display = XOpenDisplay(wanted);
  if (!display) {
    c.failedName = wanted;
    c.failedAt = Clock::now();
    return false;
  }
  if (!gQuietInstalled) {
    gPreviousIOHandler = XSetIOErrorHandler(QuietForTheLibrary);
    gQuietInstalled = true;
  }
  XSetIOErrorExitHandler(display, MarkLost, &c);
  gLibraryDisplay = display;
  c.display = display;
  c.name = wanted;
  c.lost = false;
  c.failedName.clear();
  c.window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display, c.window, PropertyChangeMask);
  XInternAtoms(display, const_cast<char**>(kAtomNames), static_cast<int>(std::size(kAtomNames)), False,
               reinterpret_cast<Atom*>(&c.atoms));
  WakeServer(c);  // the server thread watches the new connection
  return true;
}

// ---- Errors -----------------------------------------------------------------------------

// Errors of the library's requests (a window that went away meanwhile) are answers, not
// reasons to end the program: while a session lasts they are only noted; errors of other
// connections go to the handler installed before.
XErrorHandler gPreviousHandler = nullptr;
Display* gSessionDisplay = nullptr;

int NoteError(Display* display, XErrorEvent* error) {
  if (display == gSessionDisplay) return 0;
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

void Serve(Connection& c, const XEvent& event);

// Answers every request sent so far and handles the events that came meanwhile, until none
// is left waiting in the queue.
void Settle(Connection& c) {
  for (;;) {
    XSync(c.display, False);
    if (XQLength(c.display) == 0) return;
    while (XQLength(c.display) > 0) {
      XEvent event;
      XNextEvent(c.display, &event);
      Serve(c, event);
    }
  }
}

// The connection locked for one conversation with the display, with the error trap in place.
// A caller's session follows DISPLAY; the server's uses the connection as it is.
class Session {
 public:
  explicit Session(Connection& c = TheConnection(), bool followDisplay = true) : c_(c), guard_(c_.lock) {
    if (followDisplay ? !Open(c_) : !c_.display || c_.lost) return;
    gSessionDisplay = c_.display;
    gPreviousHandler = XSetErrorHandler(NoteError);
  }
  ~Session() {
    if (!gSessionDisplay) return;
    Settle(c_);
    XSetErrorHandler(gPreviousHandler);
    gSessionDisplay = nullptr;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  explicit operator bool() const { return gSessionDisplay != nullptr; }
  Connection& connection() { return c_; }
  Display* display() { return c_.display; }
  Window root() { return DefaultRootWindow(c_.display); }

 private:
  Connection& c_;
  std::lock_guard<std::mutex> guard_;
  const PipeSignalHeld quiet_;  // held until the settling after the conversation is done
};

// ---- Properties -------------------------------------------------------------------------

// A property of 8-bit items as bytes; its type, None when it is missing.
Atom ReadBytes(Display* display, Window window, Atom property, bool remove, std::string* bytes) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bytes->clear();
  if (XGetWindowProperty(display, window, property, 0, 0x1FFFFFFF, remove ? True : False, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success)
    return None;
  if (data) {
    if (format == 8) bytes->assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return type;
}

// A property of 32-bit items of the given type (Xlib hands them over as longs).
std::vector<unsigned long> ReadLongs(Display* display, Window window, Atom property, Atom wantedType) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 0x10000, False, wantedType, &type, &format, &count, &after,
                         &data) != Success)
    return values;
  if (data) {
    if (type == wantedType && format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  for (const unsigned char b : bytes) {
    if (b < 0x80) {
      text.push_back(static_cast<char>(b));
    } else {
      text.push_back(static_cast<char>(0xC0 | (b >> 6)));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return text;
}

// Characters beyond Latin-1 become '?'.
std::string Utf8ToLatin1(const std::string& text) {
  std::string bytes;
  for (size_t at = 0; at < text.size();) {
    size_t used = 1;
    const char32_t c = DecodeUtf8(text.data() + at, text.size() - at, &used);
    bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    at += used;
  }
  return bytes;
}

// ---- Serving the clipboard --------------------------------------------------------------

void Send(Connection& c, Window requestor, Atom property, Atom type, std::string data) {
  Display* display = c.display;
  if (data.size() <= kPieceBytes) {
    XChangeProperty(display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    return;
  }
  if (requestor != c.window) XSelectInput(display, requestor, PropertyChangeMask);
  const long size = static_cast<long>(data.size());
  XChangeProperty(display, requestor, property, c.atoms.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  std::erase_if(c.transfers, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
  c.transfers.push_back(Transfer{requestor, property, type, std::move(data), 0, Clock::now()});
}

void Answer(Connection& c, const XSelectionRequestEvent& request) {
  const Atoms& a = c.atoms;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = c.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  const Atom property = request.property != None ? request.property : request.target;  // clients of old
  if (request.selection == a.clipboard && request.owner == c.window && c.owner) {
    const Atom target = request.target;
    if (target == a.targets) {
      const Atom offered[] = {a.targets, a.utf8, a.plainUtf8, a.text, XA_STRING};
      XChangeProperty(c.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), static_cast<int>(std::size(offered)));
      reply.xselection.property = property;
    } else if (target == a.utf8 || target == a.plainUtf8 || target == a.text) {
      Send(c, request.requestor, property, target == a.text ? a.utf8 : target, c.held);
      reply.xselection.property = property;
    } else if (target == XA_STRING) {
      Send(c, request.requestor, property, XA_STRING, Utf8ToLatin1(c.held));
      reply.xselection.property = property;
    }
  }
  XSendEvent(c.display, request.requestor, False, NoEventMask, &reply);
}

// The requestor took the last piece: the next one, or the empty piece that ends the transfer.
void Continue(Connection& c, Window window, Atom property) {
  const auto transfer = std::find_if(c.transfers.begin(), c.transfers.end(), [&](const Transfer& t) {
    return t.requestor == window && t.property == property;
  });
  if (transfer == c.transfers.end()) return;
  const u64 n = std::min<u64>(kPieceBytes, transfer->data.size() - transfer->sent);
  XChangeProperty(c.display, window, property, transfer->type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(transfer->data.data() + transfer->sent),
                  static_cast<int>(n));
  transfer->sent += n;
  transfer->last = Clock::now();
  if (n > 0) return;
  if (window != c.window) XSelectInput(c.display, window, NoEventMask);
  c.transfers.erase(transfer);
}

void Serve(Connection& c, const XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      Answer(c, event.xselectionrequest);
      break;
    case SelectionClear:
      if (event.xselectionclear.selection == c.atoms.clipboard && event.xselectionclear.window == c.window) {
        c.owner = false;
        c.held.clear();
      }
      break;
    case PropertyNotify:
      if (event.xproperty.state == PropertyDelete) Continue(c, event.xproperty.window, event.xproperty.atom);
      break;
    default:
      break;
  }
  const auto now = Clock::now();
  std::erase_if(c.transfers, [&](const Transfer& t) { return now - t.last > kTransferIdle; });
}

void ServeLoop(Connection* c) {
  for (;;) {
    int fd = -1;
    {
      Session session(*c, false);
      if (c->stopping) return;
      if (session) fd = ConnectionNumber(session.display());
    }  // the session settles: every request answered, no event left in the queue
    pollfd watch[2] = {{c->wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
    ::poll(watch, fd >= 0 ? 2 : 1, -1);
    if (watch[0].revents & POLLIN) {
      char drained[64];
      while (::read(c->wake[0], drained, sizeof drained) > 0) {
      }
    }
  }
}

// Called with the lock held: from the first time the library owns the clipboard, a thread
// of its own answers other programs' requests while the program does other things.
void StartServer(Connection& c) {
  if (c.server.joinable()) return;
  if (c.wake[0] < 0 && ::pipe2(c.wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
  try {
    c.server = std::thread(ServeLoop, &c);
  } catch (const std::system_error&) {
    // Without a thread to spare, requests are answered whenever the library next talks to the display.
  }
}

// ---- Reading the clipboard --------------------------------------------------------------

// Waits for the first event that matches, handling every other one on the way; also the
// requests this process answers itself when it owns the selection.
template <typename Match>
std::optional<XEvent> WaitFor(Connection& c, Match match) {
  const auto deadline = Clock::now() + kReplyTimeout;
  for (;;) {
    while (XPending(c.display) > 0) {
      XEvent event;
      XNextEvent(c.display, &event);
      if (match(event)) return event;
      Serve(c, event);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || c.lost) return std::nullopt;
    pollfd watch{ConnectionNumber(c.display), POLLIN, 0};
    ::poll(&watch, 1, static_cast<int>(left) + 1);
  }
}

// The selection converted to the target: its bytes and their type, or nothing when the owner
// refuses or does not answer.
std::optional<std::string> Convert(Connection& c, Atom target, Atom* type) {
  Display* display = c.display;
  const Atom incoming = c.atoms.incoming;
  XDeleteProperty(display, c.window, incoming);
  XConvertSelection(display, c.atoms.clipboard, target, incoming, c.window, CurrentTime);
  const auto notified = WaitFor(c, [&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == c.window &&
           e.xselection.selection == c.atoms.clipboard;
  });
  if (!notified || notified->xselection.property == None) return std::nullopt;
  std::string data;
  *type = ReadBytes(display, c.window, incoming, true, &data);
  if (*type == None) return std::nullopt;
  if (*type != c.atoms.incr) return data;
  // In pieces: each new value of the property is the next piece; an empty one ends the text.
  data.clear();
  *type = None;
  for (;;) {
    const auto piece = WaitFor(c, [&](const XEvent& e) {
      return e.type == PropertyNotify && e.xproperty.window == c.window && e.xproperty.atom == incoming &&
             e.xproperty.state == PropertyNewValue;
    });
    if (!piece) return std::nullopt;
    std::string bytes;
    const Atom pieceType = ReadBytes(display, c.window, incoming, true, &bytes);
    if (bytes.empty()) break;
    if (*type == None) *type = pieceType;
    data += bytes;
  }
  return data;
}

// ---- Windows ----------------------------------------------------------------------------

Window TopLevelOf(Display* display, Window window) {
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
}

Window Foreground(Session& s) {
  const auto active = ReadLongs(s.display(), s.root(), s.connection().atoms.activeWindow, XA_WINDOW);
  if (!active.empty() && active[0] != None) return active[0];
  Window focus = None;
  int revert = 0;
  XGetInputFocus(s.display(), &focus, &revert);
  if (focus == None || focus == PointerRoot) return 0;
  return TopLevelOf(s.display(), focus);
}

std::string TitleOf(Session& s, Window window) {
  Display* display = s.display();
  std::string title;
  if (ReadBytes(display, window, s.connection().atoms.wmName, false, &title) != None && !title.empty()) return title;
  title.clear();
  XTextProperty name{};
  if (!XGetWMName(display, window, &name) || !name.value) return title;
  const std::string_view bytes(reinterpret_cast<const char*>(name.value), name.nitems);
  if (name.encoding == XA_STRING) {
    title = Latin1ToUtf8(bytes);
  } else if (name.encoding == s.connection().atoms.utf8) {
    title = bytes;
  } else {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &name, &list, &count) >= Success && list) {
      if (count > 0 && list[0]) title = list[0];
      XFreeStringList(list);
    }
  }
  XFree(name.value);
  return title;
}

}  // namespace

u64 DisplayRootWindow() {
  Session s;
  return s ? s.root() : 0;
}

u64 DisplayForegroundWindow() {
  Session s;
  return s ? Foreground(s) : 0;
}

u64 DisplayOwnForegroundWindow() {
  Session s;
  if (!s) return 0;
  const Window window = Foreground(s);
  if (window == 0) return 0;
  const auto pid = ReadLongs(s.display(), window, s.connection().atoms.wmPid, XA_CARDINAL);
  return !pid.empty() && pid[0] == static_cast<unsigned long>(::getpid()) ? window : 0;
}

bool DisplayWindowRect(u64 window, bool clientArea, ScreenRect* rect) {
  Session s;
  if (!s || !rect) return false;
  Display* display = s.display();
  const Window w = window ? static_cast<Window>(window) : s.root();
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, w, &attributes)) return false;
  if (clientArea) {
    *rect = ScreenRect{0, 0, u64(attributes.width), u64(attributes.height)};
    return true;
  }
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, w, attributes.root, 0, 0, &x, &y, &child)) return false;
  const i64 border = attributes.border_width;
  ScreenRect r{x - border, y - border, u64(attributes.width + 2 * border), u64(attributes.height + 2 * border)};
  // The window manager's frame around it: left, right, top and bottom.
  const auto frame = ReadLongs(display, w, s.connection().atoms.frameExtents, XA_CARDINAL);
  if (frame.size() == 4) {
    r.left -= i64(frame[0]);
    r.top -= i64(frame[2]);
    r.width += frame[0] + frame[1];
    r.height += frame[2] + frame[3];
  }
  *rect = r;
  return true;
}

bool DisplayColorDepth(u32* bitsPerPixel, u32* planes) {
  Session s;
  if (!s) return false;
  if (bitsPerPixel) *bitsPerPixel = static_cast<u32>(DefaultDepth(s.display(), DefaultScreen(s.display())));
  if (planes) *planes = 1;
  return true;
}

std::vector<TopLevelWindow> DisplayTopLevelWindows() {
  std::vector<TopLevelWindow> windows;
  Session s;
  if (!s) return windows;
  std::vector<unsigned long> ids = ReadLongs(s.display(), s.root(), s.connection().atoms.clientList, XA_WINDOW);
  if (ids.empty()) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(s.display(), s.root(), &root, &parent, &children, &count) && children) {
      ids.assign(children, children + count);
      XFree(children);
    }
  }
  for (const unsigned long id : ids)
    if (id != s.connection().window) windows.push_back(TopLevelWindow{id, TitleOf(s, id)});
  return windows;
}

bool DisplayClipboardSetText(const std::string& text) {
  Session s;
  if (!s) return false;
  Connection& c = s.connection();
  c.held = text;
  XSetSelectionOwner(s.display(), c.atoms.clipboard, c.window, CurrentTime);
  c.owner = XGetSelectionOwner(s.display(), c.atoms.clipboard) == c.window;
  if (!c.owner) c.held.clear();
  StartServer(c);
  return c.owner;
}

bool DisplayClipboardGetText(std::string* text) {
  Session s;
  if (!s) return false;
  Connection& c = s.connection();
  if (XGetSelectionOwner(s.display(), c.atoms.clipboard) == None) return false;
  for (const Atom target : {c.atoms.utf8, Atom{XA_STRING}}) {
    Atom type = None;
    const auto data = Convert(c, target, &type);
    if (!data || (type != c.atoms.utf8 && type != XA_STRING)) continue;
    if (text) *text = type == XA_STRING ? Latin1ToUtf8(*data) : *data;
    return true;
  }
  return false;
}

bool DisplayClipboardSetHook(void*, const std::string& text) { return DisplayClipboardSetText(text); }

bool DisplayClipboardGetHook(void*, std::string* text) { return DisplayClipboardGetText(text); }

}  // namespace vo::os
