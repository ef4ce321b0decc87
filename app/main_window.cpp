#include "app/main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Label.H>
#include <FL/Fl_Pixmap.H>

#include <string>

#include "app/about_window.h"
#include "app/canvas.h"
#include "app/core/app_descriptor.h"
#include "app/core/processing_drivers.h"
#include "app/desktop_widgets.h"
#include "app/export_dialog.h"
#include "app/pictures.h"
#include "app/preferences_dialog.h"
#include "app/setup_dialog.h"
#include "runtime/lists.h"

namespace {

constexpr Fl_Color kSelectionBlue = 0x0070E000;
constexpr int kMenuBarHeight = 25;
constexpr int kStatusHeight = 25;
constexpr int kMainWidth = 1000, kMainHeight = 700;
constexpr int kMinWidth = 500, kMinHeight = 300;
constexpr char kMakerNote[] = "Tarnik project";

Fl_Menu_Item kMainMenu[] = {
    {"&File", 0, nullptr, nullptr, FL_SUBMENU},
    {"@fileopen Open two VIZA data sets  ", FL_CTRL + 'l', OnOpenTwoDataSets},
    {"@fileopen Open VIZA data", 0, OnOpenVizaData},
    {"@-1filesaveas Export...", 0, OnExport},
    {"@1+ Close", 0, OnClose, nullptr, FL_MENU_DIVIDER},
    {"Exit", FL_Escape, OnExit},
    {nullptr},
    {"&Processing", 0, nullptr, nullptr, FL_SUBMENU},
    {"@options Setup...", FL_CTRL + 's', OnSetup},
    {"@> Run FID Processing", FL_CTRL + 'f', OnRunFidProcessing},
    {"@> Run VIZA transform   ", FL_CTRL + 'd', OnRunVizaTransform},
    {"@>> Run all", FL_CTRL + 'a', OnRunAll, nullptr, FL_MENU_DIVIDER},
    {"@< Undo", FL_CTRL + 'z', OnUndo},
    {"@|< Restart", FL_CTRL + FL_Home, OnRestart},
    {nullptr},
    {"&View", 0, nullptr, nullptr, FL_SUBMENU},
    {"@options Preferences...", 0, OnPreferences},
    {"@options Data Info...", 0, OnDataInfo},
    {nullptr},
    {"&Report", 0, nullptr, nullptr, FL_MENU_INVISIBLE},
    {"&Help", 0, nullptr, nullptr, FL_SUBMENU},
    {"@-1filenew  Manual", 0, OnManual},
    {"@help  About...", FL_F + 1, OnAbout},
    {nullptr},
    {nullptr},
};

// A picture followed by a text, as one menu label.
void GivePictureLabel(Fl_Menu_Item* item, Fl_Pixmap* picture, const char* text) {
  picture->label(item);  // makes the toolkit know how to draw a picture as a label
  auto* label = new Fl_Multi_Label;  // lives as long as the menu
  label->labela = reinterpret_cast<const char*>(picture);
  label->typea = _FL_IMAGE_LABEL;
  label->labelb = text;
  label->typeb = FL_NORMAL_LABEL;
  label->label(item);
}

Fl_Menu_Item* MenuItemWithCallback(Fl_Callback* callback) {
  for (Fl_Menu_Item& item : kMainMenu)
    if (item.callback_ == callback) return &item;
  return nullptr;
}

template <typename Window>
void DeleteWindow(void** slot) {
  delete static_cast<Window*>(*slot);
  *slot = nullptr;
}

}  // namespace

void BuildMainWindow() {
  DesktopWidgets& w = Widgets();
  auto* window = new Fl_Double_Window(kMainWidth, kMainHeight, App().info.title);
  w.mainWindow = window;
  window->size_range(kMinWidth, kMinHeight, 0, 0);
  window->callback(OnExit);
  window->icon(WindowIcon());
  const int W = window->w(), H = window->h();

  static bool labelled = false;
  if (!labelled) {
    GivePictureLabel(MenuItemWithCallback(OnSetup), SetupMenuPicture(), " Setup...");
    GivePictureLabel(MenuItemWithCallback(OnExit), ExitMenuPicture(), " Exit");
    labelled = true;
  }
  w.menuBar = new Fl_Menu_Bar(0, 0, W, kMenuBarHeight);
  w.menuBar->box(FL_FLAT_BOX);
  w.menuBar->selection_color(kSelectionBlue);
  w.menuBar->menu(kMainMenu);
  w.menuBar->down_box(FL_FLAT_BOX);

  w.statusGroup = new Fl_Group(0, H - kStatusHeight, W, kStatusHeight);
  w.statusGroup->box(FL_FLAT_BOX);
  w.statusGroup->align(FL_ALIGN_INSIDE);
  w.statusGroup->end();

  w.centralGroup = new Fl_Group(0, kMenuBarHeight, W, H - kMenuBarHeight - kStatusHeight);
  w.centralGroup->box(FL_NO_BOX);
  w.logo = NewLogoPicture();
  w.centralGroup->image(w.logo);
  w.centralGroup->align(FL_ALIGN_INSIDE);
  const std::string label = std::string("\n") + App().info.title + " (" + kMakerNote + ")";
  w.centralGroup->copy_label(label.c_str());
  w.centralGroup->end();
  window->resizable(w.centralGroup);
  window->end();

  BuildSetupDialog();
  BuildPreferencesDialog();
  Fl::dnd_text_ops(0);
}

void RunMainWindow() {
  Widgets().mainWindow->show();
  Fl::event_dispatch(DispatchEvent);
  Fl::run();
}

int DispatchEvent(int event, Fl_Window* window) { return Fl::handle_(event, window); }

// The main window goes at the next turn of the event loop; every other window is closed too,
// so that the loop ends.
void CloseWindows() {
  DesktopWidgets& w = Widgets();
  if (w.centralGroup) w.centralGroup->image(nullptr);
  if (w.mainWindow) Fl::delete_widget(w.mainWindow);
  w.mainWindow = nullptr;
  w.menuBar = nullptr;
  w.statusGroup = nullptr;
  w.centralGroup = nullptr;
  DeleteWindow<Fl_Window>(&App().setup.setupDialog);
  DeleteWindow<Fl_Window>(&App().prefs.preferencesDialog);
  delete w.logo;
  w.logo = nullptr;
  while (Fl_Window* open = Fl::first_window()) open->hide();
}

// The canvases are windows of their own, with shapes of their own: they show the wait cursor
// too, and get their shape back at the next mouse move. The wait cursor is shown at once, before
// the work; the normal one comes with the next turn of the event loop, which also draws what
// the work changed: drawing here would build every plot once more only for the refresh that
// follows the work to drop it again.
void ShowWaitCursor(bool wait) {
  const Fl_Cursor shape = wait ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT;
  if (Fl_Window* window = Widgets().mainWindow) window->cursor(shape);
  for (cCanvas* canvas : Widgets().canvas)
    if (canvas) canvas->cursor(shape);
  if (wait) Fl::flush();
}

// ---- Menu commands -----------------------------------------------------------------------------

void OnExit(Fl_Widget*, void*) { OnQuitRequested(); }

void OnClose(Fl_Widget*, void*) {
  if (Fl_Window* window = Widgets().mainWindow) window->cursor(FL_CURSOR_DEFAULT);
  CloseDataSets();
  if (Fl_Window* window = Widgets().mainWindow) window->redraw();
}

void OnOpenVizaData(Fl_Widget*, void*) { OpenVizaData(kBrukerDataType, 1); }
void OnOpenTwoDataSets(Fl_Widget*, void*) { OpenVizaData(kBrukerDataType, 2); }
void OnRunFidProcessing(Fl_Widget*, void*) { RunProcessing(true, false); }
void OnRunVizaTransform(Fl_Widget*, void*) { RunProcessing(false, true); }
void OnRunAll(Fl_Widget*, void*) { RunProcessing(true, true); }
void OnUndo(Fl_Widget*, void*) { UndoLastRun(); }
void OnRestart(Fl_Widget*, void*) { RestartFromLoadedData(); }
