// The Preferences dialog, which edits the view preferences (never stored: every start begins
// with the defaults), and the data-information windows, which describe the open data sets.
#include "app/preferences_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <string>

#include "app/core/app_descriptor.h"
#include "app/core/data_info.h"
#include "app/core/processing_drivers.h"
#include "app/view_coordination.h"
#include "runtime/memory.h"

namespace {

constexpr int kPrefsWidth = 250, kPrefsHeight = 330;
constexpr int kGroupWidth = 240;  // the width the dialog's groups and value widgets are placed in
constexpr int kInfoWidth = 500, kInfoHeight = 300;
constexpr int kInfoGap = 1024;  // the text buffer's gap
constexpr Fl_Fontsize kPrefsLabelSize = 13;

template <typename Widget>
Widget* WidgetOf(void* widget) {
  return static_cast<Widget*>(widget);
}

Fl_Group* NewFrameGroup(int x, int y, int w, int h, const char* label) {
  auto* group = new Fl_Group(x, y, w, h, label);
  group->align(FL_ALIGN_TOP_LEFT);
  group->box(FL_ENGRAVED_BOX);
  return group;
}

Fl_Choice* NewChoice(int x, int y, int w, const char* label, const char* first, const char* second) {
  auto* choice = new Fl_Choice(x, y, w, 20, label);
  choice->add(first);
  choice->add(second);
  return choice;
}

Fl_Spinner* NewSpinner(int y, const char* label, int type, double maximum, double step) {
  auto* spinner = new Fl_Spinner(kGroupWidth - 140, y, 140, 20, label);
  spinner->type(type);
  spinner->range(0, maximum);
  spinner->step(step);
  return spinner;
}

// The labels of the dialog's widgets and groups; the longest ("Max # traces ") fits left of
// its spinner inside its group's frame only at this size.
void SetLabelSize(Fl_Group* group, Fl_Fontsize size) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    child->labelsize(size);
    if (Fl_Group* inner = child->as_group()) SetLabelSize(inner, size);
  }
}

// Every widget shows the value it edits.
void PrefsToDialog(const ViewPrefs& p) {
  WidgetOf<Fl_Spinner>(p.mapAngle.widget)->value(p.mapAngle.value);
  WidgetOf<Fl_Spinner>(p.maxTraces.widget)->value(p.maxTraces.value);
  WidgetOf<Fl_Choice>(p.traceChoice.widget)->value(p.traceChoice.value);
  WidgetOf<Fl_Check_Button>(p.showProjection.widget)->value(p.showProjection.value);
  WidgetOf<Fl_Choice>(p.projectionMode.widget)->value(static_cast<int>(p.projectionMode.value));
  WidgetOf<Fl_Choice>(p.region.widget)->value(static_cast<int>(p.region.value));
  WidgetOf<Fl_Choice>(p.frequencyUnits.widget)->value(static_cast<int>(p.frequencyUnits.value));
}

// The widgets' values as preferences (the widget pointers are those of the record).
ViewPrefs PrefsFromDialog(const ViewPrefs& p) {
  ViewPrefs taken = p;
  taken.mapAngle.value = WidgetOf<Fl_Spinner>(p.mapAngle.widget)->value();
  const double traces = WidgetOf<Fl_Spinner>(p.maxTraces.widget)->value();
  taken.maxTraces.value = traces > 0 ? static_cast<u32>(traces) : 0;
  taken.traceChoice.value = static_cast<u8>(WidgetOf<Fl_Choice>(p.traceChoice.widget)->value());
  taken.showProjection.value = WidgetOf<Fl_Check_Button>(p.showProjection.widget)->value() ? 1 : 0;
  taken.projectionMode.value = static_cast<u32>(WidgetOf<Fl_Choice>(p.projectionMode.widget)->value());
  taken.region.value = static_cast<u32>(WidgetOf<Fl_Choice>(p.region.widget)->value());
  taken.frequencyUnits.value = static_cast<u32>(WidgetOf<Fl_Choice>(p.frequencyUnits.widget)->value());
  return taken;
}

// A window that goes when it is closed (by its close box, or hidden at quit).
class cTransientWindow : public Fl_Double_Window {
 public:
  cTransientWindow(int w, int h, const char* title) : Fl_Double_Window(w, h, title) {}
  void hide() override {
    Fl_Double_Window::hide();
    if (scheduled_) return;
    scheduled_ = true;
    Fl::delete_widget(this);
  }

 private:
  bool scheduled_ = false;
};

// The data-information window owns the text its display shows; the display goes first.
class cDataInfoWindow : public cTransientWindow {
 public:
  cDataInfoWindow() : cTransientWindow(kInfoWidth, kInfoHeight, "Data info"), buffer_(0, kInfoGap) {}
  ~cDataInfoWindow() override { clear(); }
  Fl_Text_Buffer* Buffer() { return &buffer_; }

 private:
  Fl_Text_Buffer buffer_;
};

// The text display shows lines ended by LF; the carriage returns of the text's CR LF ends
// would show as control characters.
void AppendWithoutCarriageReturns(Fl_Text_Buffer* buffer, const char* text) {
  std::string lines;
  for (const char* p = text; *p; ++p)
    if (*p != '\r') lines += *p;
  buffer->append(lines.c_str());
}

}  // namespace

void BuildPreferencesDialog() {
  ViewPrefs& p = App().prefs;
  if (p.preferencesDialog) return;
  constexpr int w = kGroupWidth;
  auto* window = new Fl_Double_Window(kPrefsWidth, kPrefsHeight, "Preferences");
  p.preferencesDialog = window;
  window->set_modal();

  Fl_Group* map = NewFrameGroup(5, 25, w, 80, " 2D Map");
  p.mapAngle.widget = NewSpinner(30, "Angle [\xC2\xB0] ", FL_FLOAT_INPUT, 90, 5);
  p.maxTraces.widget = NewSpinner(55, "Max # traces ", FL_INT_INPUT, 256, 1);
  p.traceChoice.widget = NewChoice(w - 140, 80, 140, "Show ", "First traces", "Distributed traces");
  map->end();

  Fl_Group* projection = NewFrameGroup(5, 130, w, 80, " Projection");
  p.showProjection.widget = new Fl_Check_Button(10, 135, w - 10, 20, " Show projection");
  p.projectionMode.widget = NewChoice(w - 170, 160, 170, "Mode ", "Integral", "Max");
  p.region.widget = NewChoice(w - 170, 185, 170, "Region ", "All spectrum", "Between cursors");
  projection->end();

  Fl_Group* all = NewFrameGroup(5, 235, w, 30, " All");
  p.frequencyUnits.widget = NewChoice(w - 110, 240, 110, "Frequency units ", "ppm", "ppm + Hz");
  all->end();

  auto* cancel = new Fl_Button(12, 280, 100, 30, "Cancel");
  cancel->callback(OnPreferencesCancel, window);
  auto* apply = new Fl_Return_Button(137, 280, 100, 30, "Apply");
  apply->callback(OnPreferencesApply, &p);
  // Closing the window or pressing Escape in it cancels, as the Cancel button does.
  window->callback(OnPreferencesCancel, window);
  window->end();

  SetLabelSize(window, kPrefsLabelSize);
  PrefsToDialog(p);
  // Only the projection mode can be changed in this program; the other values are shown.
  for (void* widget : {p.mapAngle.widget, p.maxTraces.widget, p.traceChoice.widget, p.showProjection.widget,
                       p.region.widget, p.frequencyUnits.widget})
    WidgetOf<Fl_Widget>(widget)->deactivate();
  window->hide();
}

void OnPreferences(Fl_Widget*, void*) {
  BuildPreferencesDialog();
  if (auto* dialog = static_cast<Fl_Window*>(App().prefs.preferencesDialog)) dialog->show();
}

void OnPreferencesCancel(Fl_Widget*, void* window) {
  if (auto* dialog = static_cast<Fl_Window*>(window)) dialog->hide();
  if (App().prefs.preferencesDialog) PrefsToDialog(App().prefs);
}

void OnPreferencesApply(Fl_Widget*, void* data) {
  auto* prefs = static_cast<ViewPrefs*>(data);
  if (!prefs || !prefs->preferencesDialog) return;
  static_cast<Fl_Window*>(prefs->preferencesDialog)->hide();
  const ViewPrefsEffects effects = TakeViewPrefs(prefs, PrefsFromDialog(*prefs));
  if (effects.referenceFrequency) ApplyReferenceFrequency();
  // Another mode or region gives amounts of another size: the projections show them whole.
  if (effects.quantify) RunQArray(VO_ALL, ProjectionScale::kFull);
  if (effects.refresh) RefreshAll();
}

void OnDataInfo(Fl_Widget*, void*) {
  if (!App().context || !App().context->dataRoot) return;
  auto* window = new cDataInfoWindow;
  auto* display = new Fl_Text_Display(10, 10, kInfoWidth - 20, kInfoHeight - 20);
  display->box(FL_BORDER_BOX);
  display->buffer(window->Buffer());
  display->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  window->resizable(display);
  window->end();
  for (u64 i = 0, n = CountDataSets(); i < n; ++i) {
    char* text = DataInfoText(i);
    AppendWithoutCarriageReturns(window->Buffer(), text);
    AppendWithoutCarriageReturns(window->Buffer(), "\r\n\r\n");
    Kill(text);
  }
  window->show();
}
