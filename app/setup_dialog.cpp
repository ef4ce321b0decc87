// The Setup dialog, which edits the processing settings: one tab per nucleus column for FID
// processing and one for the VIZA transform. It is built once, hidden, with the main window;
// building it is the one moment the configuration file's settings are read, and its Save
// button the only way they are written.
#include "app/setup_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Tooltip.H>

#include <initializer_list>
#include <iterator>
#include <span>
#include <string>

#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "runtime/memory.h"

namespace {

constexpr int kOuterMargin = 5, kInnerMargin = 10, kIndent = 20, kRowHeight = 20, kRowStep = 25;
constexpr int kButtonStrip = 60;
constexpr int kWidth = 300, kHeight = 500;
constexpr int kTabHeight = 25;
constexpr int kButtonWidth = 60, kButtonHeight = 30, kButtonGap = 10, kButtonsLeft = 15, kButtonsAbove = 50;
constexpr Fl_Color kSelectionBlue = 0x0070E000;
constexpr float kTooltipDelay = 0.1f;

constexpr char kTitle[] = "Tarnik - Setup";
constexpr char kZeroFillSmall[] = "2|4|8|16|32|64|128|256|512|1024 (1K)|2048 (2K)|4096 (4K)|8192 (8K)|16384 (16K)";
constexpr char kZeroFillLarge[] = "32768 (32K)|65536 (64K)|131072 (128k)|262144 (256k)|524288 (512k)|1048576 (1024k)";
constexpr char kNotChanged[] = "These settings cannot be used; nothing was changed:\n\n";

// The settings of each kind, as the dialog shows them.
using ColumnFlag = ColumnSetting<u8> ProcessingSetup::*;
using ColumnReal = ColumnSetting<f64> ProcessingSetup::*;
using ColumnChoice = ColumnSetting<u32> ProcessingSetup::*;
using SingleReal = SingleSetting<f64> ProcessingSetup::*;

constexpr ColumnFlag kColumnFlags[] = {
    &ProcessingSetup::DoNorm,      &ProcessingSetup::DoGroupDelay, &ProcessingSetup::DoApod,
    &ProcessingSetup::DoApodStanning, &ProcessingSetup::DoApodExp, &ProcessingSetup::DoApodGauss,
    &ProcessingSetup::DoApodSinc,  &ProcessingSetup::DoZeroFill,   &ProcessingSetup::DoFFT,
    &ProcessingSetup::DoPhasing,   &ProcessingSetup::DoBaseline,
};
constexpr ColumnReal kColumnReals[] = {
    &ProcessingSetup::NormScale, &ProcessingSetup::ApoStanPar, &ProcessingSetup::ApoExpPar,
    &ProcessingSetup::ApoGaussPar, &ProcessingSetup::ApoSincPar,
};
constexpr ColumnChoice kColumnChoices[] = {
    &ProcessingSetup::ZeroFillPar, &ProcessingSetup::PhaseMode, &ProcessingSetup::BslnMode,
};
constexpr SingleReal kSingleReals[] = {&ProcessingSetup::DiffMax, &ProcessingSetup::DiffMin, &ProcessingSetup::DResFac};

template <typename Widget>
Widget* WidgetOf(void* widget) {
  return static_cast<Widget*>(widget);
}

// Rows of a tab: each row is one row step below the last, as wide as the tab less its margins;
// a value widget sits at the row's right end with its label to its left.
class TabRows {
 public:
  explicit TabRows(const Fl_Group* tab)
      : x_(tab->x() + kInnerMargin), y_(tab->y() + kInnerMargin), w_(tab->w() - 2 * kInnerMargin) {}

  int Y(int row) const { return y_ + (row - 1) * kRowStep; }

  Fl_Check_Button* Check(int row, const char* label, int indent = 0) const {
    return new Fl_Check_Button(x_ + indent, Y(row), w_ - indent, kRowHeight, label);
  }
  template <typename Widget>
  Widget* Value(int row, int width, const char* label) const {
    return new Widget(x_ + w_ - width, Y(row), width, kRowHeight, label);
  }
  Fl_Group* Frame(int firstRow, int rows) const {
    auto* group = new Fl_Group(x_, Y(firstRow) - 2, w_, rows * kRowStep);
    group->box(FL_BORDER_FRAME);
    return group;
  }

 private:
  int x_, y_, w_;
};

Fl_Group* NewTab(const Fl_Tabs* tabs, const char* label) {
  return new Fl_Group(tabs->x(), tabs->y() + kTabHeight, tabs->w(), tabs->h() - kTabHeight, label);
}

Fl_Float_Input* RealInput(const TabRows& rows, int row, int width, const char* label, const char* tooltip = nullptr) {
  auto* input = rows.Value<Fl_Float_Input>(row, width, label);
  if (tooltip) input->tooltip(tooltip);
  return input;
}

// A choice whose items are added from texts, each of which the toolkit splits at '|'.
Fl_Choice* Choice(const TabRows& rows, int row, int width, const char* label, std::initializer_list<const char*> items) {
  auto* choice = rows.Value<Fl_Choice>(row, width, label);
  for (const char* item : items) choice->add(item);
  return choice;
}

// A choice whose items are those of a settings choice, in its order.
Fl_Choice* Choice(const TabRows& rows, int row, int width, const char* label, std::span<const SetupChoice> choices) {
  auto* choice = rows.Value<Fl_Choice>(row, width, label);
  for (const SetupChoice& c : choices) choice->add(c.item);
  return choice;
}

// The apodization windows, one row each inside the apodization group's frame.
struct WindowRow {
  ColumnFlag flag;
  ColumnReal value;
  const char* label;
  const char* tooltip;
  const char* valueLabel;
  const char* valueTooltip;
};
constexpr int kFirstWindowRow = 4;
constexpr WindowRow kWindowRows[] = {
    {&ProcessingSetup::DoApodStanning, &ProcessingSetup::ApoStanPar, " Stanning", "Stanning: cos^2(a*t)", "factor ",
     "factor: # times the mean decay time, when cos^2 gets 0"},
    {&ProcessingSetup::DoApodExp, &ProcessingSetup::ApoExpPar, " Exponential", "Exponential: exp(-a*t)", "[Hz] ",
     "a = [Hz] * Pi"},
    {&ProcessingSetup::DoApodGauss, &ProcessingSetup::ApoGaussPar, " Gaussian", "Gaussian: exp(-a*t^2)", "[Hz] ",
     "a = ([Hz] * Pi)^2 / (4 log(2))"},
    {&ProcessingSetup::DoApodSinc, &ProcessingSetup::ApoSincPar, " Sinc", "Sinc: sin(a*x)/(a*x)", "[Hz] ",
     "a = [Hz] * Pi"},
};

// The FID-processing tab of one settings column.
void BuildColumnTab(const Fl_Tabs* tabs, ProcessingSetup& s, u32 c) {
  Fl_Group* tab = NewTab(tabs, kSetupColumnNames[c]);
  const TabRows rows(tab);
  s.DoNorm.widget[c] = rows.Check(1, " Normalization");
  s.NormScale.widget[c] = RealInput(rows, 1, 50, "scale ");
  s.DoGroupDelay.widget[c] = rows.Check(2, " Correct group delay");
  Fl_Check_Button* apodization = rows.Check(3, " Apodization");
  s.DoApod.widget[c] = apodization;

  Fl_Group* windows = rows.Frame(kFirstWindowRow, static_cast<int>(std::size(kWindowRows)));
  int row = kFirstWindowRow;
  for (const WindowRow& w : kWindowRows) {
    Fl_Check_Button* check = rows.Check(row, w.label, kIndent);
    check->tooltip(w.tooltip);
    (s.*w.flag).widget[c] = check;
    (s.*w.value).widget[c] = RealInput(rows, row++, 50, w.valueLabel, w.valueTooltip);
  }
  windows->end();
  apodization->callback(EnableGroupByCheck, windows);

  s.DoZeroFill.widget[c] = rows.Check(8, " Zero filling");
  s.ZeroFillPar.widget[c] = Choice(rows, 8, 100, "size ", {"Double", kZeroFillSmall, kZeroFillLarge});
  s.DoFFT.widget[c] = rows.Check(9, " Fourier Transform");
  s.DoPhasing.widget[c] = rows.Check(10, " Phase correction");
  s.PhaseMode.widget[c] = Choice(rows, 11, 160, "Mode ", kPhaseChoices);
  s.DoBaseline.widget[c] = rows.Check(12, " Baseline correction");
  Fl_Choice* baseline = Choice(rows, 13, 160, "Mode ", kBaselineChoices);
  s.BslnMode.widget[c] = baseline;
  auto* coefficients = rows.Value<Fl_Spinner>(14, 50, "# coefficients ");
  coefficients->type(FL_INT_INPUT);
  coefficients->range(0, kMaxBaselineCoefficients);
  coefficients->step(1);
  s.BslnNCoeff.widget[c] = coefficients;
  baseline->callback(EnableWidgetByCheck, coefficients);
  tab->end();
}

Fl_Group* BuildVizaTab(const Fl_Tabs* tabs, ProcessingSetup& s) {
  Fl_Group* tab = NewTab(tabs, "VIZA\n");
  tab->align(FL_ALIGN_TOP);
  const TabRows rows(tab);
  s.DoViza.widget = rows.Check(1, " Bayesian VIZA transform");
  s.DiffMax.widget = RealInput(rows, 2, 100, "D max [cm^2/s] ");
  s.DiffMin.widget = RealInput(rows, 3, 100, "D min [cm^2/s] ");
  s.DiffGrid.widget = Choice(rows, 4, 100, "grid ", kGridChoices);
  s.NDiff.widget = rows.Value<Fl_Int_Input>(5, 100, "# points ");
  s.DResFac.widget = RealInput(rows, 6, 100, "D resolution factor ");
  tab->end();
  return tab;
}

void AddButtons(ProcessingSetup* setup) {
  struct Button {
    const char* label;
    Fl_Callback* callback;
  };
  const Button buttons[] = {
      {"Save", OnSetupSave}, {"Cancel", OnSetupCancel}, {"OK", OnSetupOk}, {"Apply", OnSetupApply}};
  int x = kButtonsLeft;
  for (const Button& b : buttons) {
    auto* button = new Fl_Button(x, kHeight - kButtonsAbove, kButtonWidth, kButtonHeight, b.label);
    button->callback(b.callback, setup);
    x += kButtonWidth + kButtonGap;
  }
}

// The dialog's values, read into a copy of the record; the copy keeps the widget pointers.
ProcessingSetup ReadDialog(const ProcessingSetup& setup) {
  ProcessingSetup s = setup;
  for (u32 c = 0; c < 2; ++c) {
    for (ColumnFlag flag : kColumnFlags)
      (s.*flag).value[c] = WidgetOf<Fl_Check_Button>((s.*flag).widget[c])->value() ? 1 : 0;
    for (ColumnReal real : kColumnReals)
      (s.*real).value[c] = ReadSetupReal(WidgetOf<Fl_Input>((s.*real).widget[c])->value());
    for (ColumnChoice choice : kColumnChoices)
      (s.*choice).value[c] = static_cast<u32>(WidgetOf<Fl_Choice>((s.*choice).widget[c])->value());
    // The spinner's value, truncated to a count; a negative one counts as none.
    const double coefficients = WidgetOf<Fl_Spinner>(s.BslnNCoeff.widget[c])->value();
    s.BslnNCoeff.value[c] = coefficients > 0 ? static_cast<u32>(coefficients) : 0;
  }
  s.DoViza.value = WidgetOf<Fl_Check_Button>(s.DoViza.widget)->value() ? 1 : 0;
  for (SingleReal real : kSingleReals) (s.*real).value = ReadSetupReal(WidgetOf<Fl_Input>((s.*real).widget)->value());
  // No item chosen reads as no grid, which the check refuses.
  const int grid = WidgetOf<Fl_Choice>(s.DiffGrid.widget)->value();
  s.DiffGrid.value = grid < 0 ? 0 : static_cast<u32>(ChoiceValue(kGridChoices, static_cast<u64>(grid), 0));
  s.NDiff.value = ReadSetupCount(WidgetOf<Fl_Input>(s.NDiff.widget)->value());
  return s;
}

void ShowReal(void* widget, f64 value) { WidgetOf<Fl_Input>(widget)->value(FormatG(value).c_str()); }

Fl_Window* DialogOf(const ProcessingSetup* setup) { return static_cast<Fl_Window*>(setup->setupDialog); }

}  // namespace

void BuildSetupDialog() {
  ProcessingSetup& setup = App().setup;
  if (setup.setupDialog) return;
  SetupFromText(App().context, &setup);
  Fl_Tooltip::delay(kTooltipDelay);

  auto* window = new Fl_Double_Window(kWidth, kHeight, kTitle);
  setup.setupDialog = window;
  auto* tabs = new Fl_Tabs(kOuterMargin, kOuterMargin, kWidth - 2 * kOuterMargin,
                           kHeight - 2 * kOuterMargin - kButtonStrip);
  tabs->selection_color(kSelectionBlue);
  tabs->box(FL_THIN_UP_BOX);
  BuildColumnTab(tabs, setup, 0);
  BuildColumnTab(tabs, setup, 1);
  tabs->value(BuildVizaTab(tabs, setup));
  tabs->end();
  AddButtons(&setup);
  window->resizable(tabs);
  window->size_range(kWidth, kHeight, kWidth, kHeight);
  // Closing the window or pressing Escape in it cancels, as the Cancel button does.
  window->callback(OnSetupCancel, &setup);
  window->end();

  SetupToDialog(&setup);
  // The record now holds exactly what the widgets show (reals as their "%g" text reads).
  OnSetupOk(nullptr, &setup);
}

void OnSetup(Fl_Widget*, void*) {
  if (Fl_Window* dialog = DialogOf(&App().setup)) dialog->show();
}

void SetupToDialog(ProcessingSetup* setup) {
  if (!setup || !setup->setupDialog) return;
  ProcessingSetup& s = *setup;
  for (u32 c = 0; c < 2; ++c) {
    for (ColumnFlag flag : kColumnFlags) WidgetOf<Fl_Check_Button>((s.*flag).widget[c])->value((s.*flag).value[c]);
    for (ColumnReal real : kColumnReals) ShowReal((s.*real).widget[c], (s.*real).value[c]);
    for (ColumnChoice choice : kColumnChoices)
      WidgetOf<Fl_Choice>((s.*choice).widget[c])->value(static_cast<int>((s.*choice).value[c]));
    WidgetOf<Fl_Spinner>(s.BslnNCoeff.widget[c])->value(s.BslnNCoeff.value[c]);
  }
  WidgetOf<Fl_Check_Button>(s.DoViza.widget)->value(s.DoViza.value);
  for (SingleReal real : kSingleReals) ShowReal((s.*real).widget, (s.*real).value);
  WidgetOf<Fl_Choice>(s.DiffGrid.widget)->value(static_cast<int>(ChoiceItem(kGridChoices, s.DiffGrid.value)));
  WidgetOf<Fl_Input>(s.NDiff.widget)->value(std::to_string(s.NDiff.value).c_str());
}

// Values that processing cannot use never reach the record: the user is told which, and the
// record (and with it the next processing run and the configuration file) stays as it was.
bool SetupFromDialog(ProcessingSetup* setup) {
  if (!setup || !setup->setupDialog) return false;
  const ProcessingSetup entered = ReadDialog(*setup);
  const std::string problems = SetupEntryProblems(entered);
  if (!problems.empty()) {
    AppAlert(kNotChanged + problems);
    return false;
  }
  *setup = entered;
  return true;
}

void OnSetupSave(Fl_Widget*, void* data) {
  auto* setup = static_cast<ProcessingSetup*>(data);
  if (!SetupFromDialog(setup)) return;
  SaveSetup(App().context, setup);
}

void OnSetupCancel(Fl_Widget*, void* data) {
  auto* setup = static_cast<ProcessingSetup*>(data);
  if (!setup || !setup->setupDialog) return;
  DialogOf(setup)->hide();
  SetupToDialog(setup);
}

void OnSetupOk(Fl_Widget*, void* data) {
  auto* setup = static_cast<ProcessingSetup*>(data);
  if (!setup || !setup->setupDialog) return;
  // Values that cannot be used keep the dialog open for the user to mend them.
  if (SetupFromDialog(setup)) DialogOf(setup)->hide();
}

void OnSetupApply(Fl_Widget*, void* data) { SetupFromDialog(static_cast<ProcessingSetup*>(data)); }

void EnableGroupByCheck(Fl_Widget* check, void* group) {
  auto* button = static_cast<Fl_Check_Button*>(check);
  auto* children = static_cast<Fl_Group*>(group);
  if (!button || !children) return;
  for (int i = 0; i < children->children(); ++i) {
    if (button->value())
      children->child(i)->activate();
    else
      children->child(i)->deactivate();
  }
}

void EnableWidgetByCheck(Fl_Widget* choice, void* widget) {
  auto* menu = static_cast<Fl_Choice*>(choice);
  auto* target = static_cast<Fl_Widget*>(widget);
  if (!menu || !target) return;
  if (menu->value() != 0)
    target->activate();
  else
    target->deactivate();
  target->redraw();
}
