// The program's windows in this process, on the display the test command provides (Xvfb):
// the main window is built as at start-up, with the scripted responder answering every
// message and dialog, and torn down as at quit.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/app_descriptor.h"
#include "app/core/processing_drivers.h"
#include "app/desktop_view.h"
#include "app/label_symbols.h"
#include "framework/commands/lib_command.h"
#include "framework/context/app_info.h"
#include "runtime/os/folders.h"
#include "runtime/os/scripted_ui.h"
#include "tools/viza_generator.h"

namespace window_test {

namespace fs = std::filesystem;

// Every test has a configuration file name of its own; all other events go to the program.
inline std::u16string gAppName;
inline u64 TestCallback(u32 event, AppContext* context) {
  if (event == EV_APP_NAME) {
    context->result = reinterpret_cast<u64>(gAppName.c_str());
    return 0;
  }
  return AppEventCallback(event, context);
}

// An RGB picture of a window as it is on the screen.
struct Pixels {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[3 * (static_cast<u64>(y) * w + x)]; }
  // Pixels of a rectangle that are neither white nor the plain grey of the toolkit's background.
  u64 Marked(int x0, int y0, int x1, int y1) const {
    u64 n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = At(x, y);
        const bool white = p[0] > 240 && p[1] > 240 && p[2] > 240;
        const bool grey = p[0] == p[1] && p[1] == p[2] && p[0] > 180;
        n += !(white || grey);
      }
    return n;
  }
  // Pixels of a rectangle that are clearly blue.
  u64 Blue(int x0, int y0, int x1, int y1) const {
    u64 n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = At(x, y);
        n += p[2] > 150 && p[0] < 80;
      }
    return n;
  }
};

// A widget's place and size.
struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};
inline Box BoxOf(const Fl_Widget* w) { return {w->x(), w->y(), w->w(), w->h()}; }
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

// A widget the program keeps as a plain pointer, as its toolkit class.
template <typename Widget>
Widget* W(void* widget) {
  return static_cast<Widget*>(widget);
}

// Lets the toolkit map, draw and delete what is pending.
inline void Settle() {
  Fl::flush();
  for (int i = 0; i < 25; ++i) Fl::wait(0.02);
  Fl::flush();
}

inline Pixels Screenshot(Fl_Window* window) {
  Settle();
  window->make_current();
  Pixels p;
  p.w = window->w();
  p.h = window->h();
  unsigned char* data = fl_read_image(nullptr, 0, 0, p.w, p.h);
  p.rgb.assign(data, data + 3 * static_cast<u64>(p.w) * p.h);
  delete[] data;
  return p;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests need a display: run them with bash setup.sh test";
    const std::string name = "tarnik_window_test_" + std::to_string(::getpid());
    gAppName.assign(name.begin(), name.end());
    scratch = fs::temp_directory_path() / name;
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // The program's folder, where the configuration file is kept, is in the test's scratch.
    vo::os::SetProgramPathForTesting((scratch / "program").string());
    App().setup = DefaultProcessingSetup();
    App().prefs = DefaultViewPrefs();
    PrepareInfoBlock();
    // The canvases draw through the program's driver, as LC_RUN would have installed it.
    vo::LibraryAppInfo().graphicsDriver = DrawOnCanvas;
    App().context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(App().context, nullptr);
    App().context->callback = TestCallback;
    AddLabelSymbols();
    SetAppView(&view);
    view.BuildMainWindow();
    ASSERT_NE(Widgets().mainWindow, nullptr);
  }
  void TearDown() override {
    if (Widgets().mainWindow) QuitApplication();
    Settle();
    SetAppView(nullptr);
    vo::LibraryAppInfo().graphicsDriver = nullptr;
    App().context = LibCommand(LC_FREE, App().context);
    vo::os::SetProgramPathForTesting("");
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }

  // A small diffusion series whose data file is the user's answer to the next file dialog.
  void PlanSeries(const std::string& name, const std::string& nucleus = "1H") {
    vizagen::Options o;
    o.folder = scratch / name;
    o.blocks = 8;
    o.td = 1024;
    o.nucleus = nucleus;
    o.lines = {{-600.0, 1e6, 5.0, 1e-5, 0.0}, {900.0, 6e5, 5.0, 1e-6, 0.0}};
    vizagen::WriteVizaFolder(o);
    ui.PlanFile((o.folder / "ser").string());
  }

  std::vector<std::string> Alerts() const {
    std::vector<std::string> texts;
    for (const auto& r : ui.Of(vo::os::UiRequest::kMessageBox)) texts.push_back(r.text);
    return texts;
  }

  vo::os::ScriptedUiResponder ui;
  cDesktopView view;
  fs::path scratch;
};

}  // namespace window_test
