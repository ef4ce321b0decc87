// The clipboard on the test command's X display: texts round-trip in this process, another
// program pastes what the library copied and the library pastes what another program
// copied; without a display the calls fail as the clipboard's own failures.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display_client.h"
#include "runtime/clipboard.h"
#include "runtime/memory.h"
#include "runtime/os/utf.h"

namespace {

using vo_test::DisplayConnection;

std::u16string TakeWide(wch* text) {
  std::u16string copy = text ? std::u16string(text) : u"(null)";
  KillString(reinterpret_cast<void**>(&text));
  return copy;
}

std::string TakeNarrow(char* text) {
  std::string copy = text ? text : "(null)";
  KillStringA(reinterpret_cast<void**>(&text));
  return copy;
}

// Another program on the display, with a window of its own.
class OtherProgram {
 public:
  OtherProgram() {
    if (!x) return;
    window = XCreateSimpleWindow(x.display, DefaultRootWindow(x.display), 0, 0, 1, 1, 0, 0, 0);
    clipboard = x.Intern("CLIPBOARD");
    property = x.Intern("OTHER_PROGRAM_PASTE");
  }
  ~OtherProgram() { StopOwning(); }
  explicit operator bool() const { return static_cast<bool>(x); }

  // The clipboard converted to the target: the bytes and their type, or nothing.
  std::optional<std::pair<Atom, std::string>> Paste(Atom target) {
    XConvertSelection(x.display, clipboard, target, property, window, CurrentTime);
    XFlush(x.display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XEvent event;
    while (!XCheckTypedWindowEvent(x.display, window, SelectionNotify, &event)) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      pollfd watch{ConnectionNumber(x.display), POLLIN, 0};
      ::poll(&watch, 1, 100);
    }
    if (event.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x.display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    std::string bytes;
    // Xlib hands 32-bit items over as longs.
    const unsigned long itemSize = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
    if (data) bytes.assign(reinterpret_cast<const char*>(data), count * itemSize);
    if (data) XFree(data);
    return std::make_pair(type, bytes);
  }

  // Takes the clipboard and offers the bytes as Latin-1 STRING only, answering requests on a
  // thread of its own until StopOwning.
  void Own(const std::string& latin1) {
    XSetSelectionOwner(x.display, clipboard, window, CurrentTime);
    XSync(x.display, False);
    serving = true;
    server = std::thread([this, latin1] {
      while (serving) {
        while (XPending(x.display) > 0) {
          XEvent event;
          XNextEvent(x.display, &event);
          if (event.type == SelectionRequest) Answer(event.xselectionrequest, latin1);
        }
        pollfd watch{ConnectionNumber(x.display), POLLIN, 0};
        ::poll(&watch, 1, 20);
      }
    });
  }

  void StopOwning() {
    serving = false;
    if (server.joinable()) server.join();
  }

  DisplayConnection x;
  Window window = 0;
  Atom clipboard = 0, property = 0;

 private:
  void Answer(const XSelectionRequestEvent& request, const std::string& latin1) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == XA_STRING) {
      XChangeProperty(x.display, request.requestor, request.property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(x.display, request.requestor, False, NoEventMask, &reply);
    XFlush(x.display);
  }

  std::atomic<bool> serving{false};
  std::thread server;
};

// One test holds every exchange with the display's clipboard: the tests run as processes
// side by side on the one display, and would take the clipboard from each other.
TEST(Clipboard, TextTravelsThroughTheDisplay) {
  OtherProgram other;
  REQUIRE_DISPLAY(other);

  // Round trips in this process: the library owns the selection and answers its own
  // conversion. The long text travels in pieces.
  std::u16string longText;
  for (int i = 0; longText.size() < 600000; ++i) longText += u"line " + vo::os::ToUtf16(std::to_string(i)) + u" ÿ€\n";
  for (const std::u16string& text : {std::u16string(u"Grüße, 𝄞 and 漢字"), std::u16string(), longText}) {
    ASSERT_EQ(OsTextToClipboard(text.c_str()), VO_OK);
    EXPECT_TRUE(TakeWide(NewOsTextFromClipboard()) == text) << text.size() << " units";
    EXPECT_EQ(TakeNarrow(NewOsTextFromClipboardA()), vo::os::ToUtf8(text)) << text.size() << " units";
  }
  ASSERT_EQ(OsTextToClipboardA("8-bit Grüße"), VO_OK);  // 8-bit texts are UTF-8
  EXPECT_EQ(TakeNarrow(NewOsTextFromClipboardA()), "8-bit Grüße");
  EXPECT_TRUE(TakeWide(NewOsTextFromClipboard()) == u"8-bit Grüße");

  // Another program pastes it while this one does nothing: in UTF-8, in Latin-1 (with '?'
  // for what Latin-1 lacks), and the list of forms.
  ASSERT_EQ(OsTextToClipboard(u"Café 漢"), VO_OK);
  const auto utf8 = other.Paste(other.x.Intern("UTF8_STRING"));
  ASSERT_TRUE(utf8.has_value());
  EXPECT_EQ(utf8->first, other.x.Intern("UTF8_STRING"));
  EXPECT_EQ(utf8->second, "Café 漢");
  const auto latin1 = other.Paste(XA_STRING);
  ASSERT_TRUE(latin1.has_value());
  EXPECT_EQ(latin1->first, XA_STRING);
  EXPECT_EQ(latin1->second, "Caf\xE9 ?");
  const auto targets = other.Paste(other.x.Intern("TARGETS"));
  ASSERT_TRUE(targets.has_value());
  EXPECT_EQ(targets->first, XA_ATOM);
  std::vector<Atom> offered(targets->second.size() / sizeof(long));
  for (size_t i = 0; i < offered.size(); ++i) offered[i] = reinterpret_cast<const long*>(targets->second.data())[i];
  for (const char* form : {"UTF8_STRING", "STRING", "TEXT"})
    EXPECT_NE(std::find(offered.begin(), offered.end(), other.x.Intern(form)), offered.end()) << form;
  EXPECT_FALSE(other.Paste(other.x.Intern("image/png")).has_value());  // a form it does not have

  // Another program takes the clipboard with Latin-1 text only: its bytes are widened one by one.
  other.Own("Caf\xE9 cr\xE8me");
  EXPECT_TRUE(TakeWide(NewOsTextFromClipboard()) == u"Café crème");
  EXPECT_EQ(TakeNarrow(NewOsTextFromClipboardA()), "Café crème");
  other.StopOwning();
}

TEST(Clipboard, FailsWithoutADisplay) {
  const vo_test::WithoutDisplay none;
  EXPECT_EQ(OsTextToClipboard(u"text"), VO_ERR_CLIPBOARD);
  EXPECT_EQ(OsTextToClipboardA("text"), VO_ERR_CLIPBOARD);
  EXPECT_EQ(NewOsTextFromClipboard(), nullptr);
  EXPECT_EQ(NewOsTextFromClipboardA(), nullptr);
}

}  // namespace
