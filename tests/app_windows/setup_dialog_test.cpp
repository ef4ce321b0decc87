// The Setup dialog: its tabs and widgets with the values saved in the configuration file,
// Save (which keeps the file's other sections), Apply, OK and Cancel, entries that cannot be
// used, and the widgets that follow a check or a mode.
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Tabs.H>

#include <fstream>
#include <sstream>

#include "framework/data/vo_data.h"
#include "runtime/memory.h"
#include "window_fixture.h"

namespace {

using namespace window_test;

// Each test starts and ends with no configuration file, because SetUp and TearDown both remove it.
// Saved values therefore come only from SaveSetupText or a Save pressed in the same test. The
// helpers reach widgets either through the setup record or by searching the dialog's direct
// children.
class SetupDialog : public WindowTest {
 protected:
  // Tabs and Button dereference this pointer without checking it, so they need a built dialog;
  // Rebuild asserts one exists.
  Fl_Window* Dialog() const { return static_cast<Fl_Window*>(App().setup.setupDialog); }
  // Only direct children of the dialog are searched, and the first Fl_Tabs found wins; the result
  // is nullptr when there is none.
  Fl_Tabs* Tabs() const {
    for (int i = 0; i < Dialog()->children(); ++i)
      if (auto* tabs = dynamic_cast<Fl_Tabs*>(Dialog()->child(i))) return tabs;
    return nullptr;
  }
  // Matches the first direct child that is an Fl_Button, or a class derived from it such as
  // Fl_Return_Button, with exactly this label. Buttons inside the tabs are never searched.
  Fl_Button* Button(const std::string& label) const {
    for (int i = 0; i < Dialog()->children(); ++i)
      if (auto* b = dynamic_cast<Fl_Button*>(Dialog()->child(i)); b && b->label() && label == b->label()) return b;
    return nullptr;
  }
  // Calls the button's callback directly, with no event. A failed ASSERT here returns only from
  // Press, so the calling test carries on.
  void Press(const std::string& label) {
    Fl_Button* button = Button(label);
    ASSERT_NE(button, nullptr) << label;
    button->do_callback();
  }
  // Sets the input's text as if typed, and no callback runs. The record's value changes only when
  // a button such as Apply or OK takes the widgets' values.
  static void Type(void* input, const char* text) { W<Fl_Input>(input)->value(text); }

  // The file lies beside the program's executable and is named after gAppName plus ".config".
  fs::path ConfigFile() const {
    return fs::path(*vo::os::ProgramPath()).parent_path() / (std::string(gAppName.begin(), gAppName.end()) + ".config");
  }
  // Read in binary mode so the CRLF line ends stay in the text. A missing file gives an empty
  // string.
  std::string ConfigText() const {
    std::ifstream in(ConfigFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The error_code overload keeps a missing file from counting as a failure.
  void SetUp() override {
    WindowTest::SetUp();
    std::error_code ignored;
    fs::remove(ConfigFile(), ignored);
  }
  // Removing the file here stops a Save in this test from reaching the next test.
  void TearDown() override {
    WindowTest::TearDown();
    std::error_code ignored;
    fs::remove(ConfigFile(), ignored);
  }

  // Builds the dialog again, as at a start with the configuration file as it now is.
  void Rebuild() {
    // The old dialog is deleted and its pointer nulled. The record is then reset to defaults, so
    // the values the new dialog shows come from the file and not from earlier edits.
    DeleteAndNull(reinterpret_cast<Fl_Window**>(&App().setup.setupDialog));
    App().setup = DefaultProcessingSetup();
    BuildSetupDialog();
    ASSERT_NE(Dialog(), nullptr);
  }
  // Issue returns 0 when the setup text is stored. The text is freed with Kill afterwards.
  void SaveSetupText(const ProcessingSetup& s) {
    char* text = SetupToText(&s);
    ASSERT_EQ(Issue(LC_SET_SETUP, text), 0u);
    Kill(text);
  }
};

TEST_F(SetupDialog, ShowsItsTabsAndWidgetsWithTheSavedValues) {
  ProcessingSetup saved = DefaultProcessingSetup();
  // The zero-fill menu lists "Double" at item 0, and each item k from 1 up is 2^k. So 14 shows
  // "16384 (16K)", item 10 is 1024 and item 20 is 1048576.
  saved.ZeroFillPar.value[0] = 14;
  saved.PhaseMode.value[1] = 2;
  saved.BslnMode.value[0] = 1;
  saved.BslnNCoeff.value[0] = 7;
  saved.DoApodExp.value[1] = 1;
  saved.ApoGaussPar.value[0] = 2.75;
  saved.DiffGrid.value = 1;
  saved.NDiff.value = 64;
  saved.DiffMax.value = 1e-4;
  saved.DoViza.value = 0;
  SaveSetupText(saved);
  Rebuild();
  Fl_Window* dialog = Dialog();
  EXPECT_STREQ(dialog->label(), "Tarnik - Setup");
  // The dialog's own x and y are used, so only the 300 by 500 size is checked.
  EXPECT_EQ(BoxOf(dialog), (Box{dialog->x(), dialog->y(), 300, 500}));
  EXPECT_FALSE(dialog->modal());
  EXPECT_FALSE(dialog->shown()) << "built hidden";

  // Tabs 1H, 29Si and VIZA, the VIZA tab in front.
  Fl_Tabs* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(BoxOf(tabs), (Box{5, 5, 290, 430}));
  ASSERT_EQ(tabs->children(), 3);
  EXPECT_STREQ(tabs->child(0)->label(), "1H");
  EXPECT_STREQ(tabs->child(1)->label(), "29Si");
  // The VIZA tab's label ends in a newline, and it is compared exactly.
  EXPECT_STREQ(tabs->child(2)->label(), "VIZA\n");
  EXPECT_EQ(tabs->value(), tabs->child(2));
  EXPECT_EQ(BoxOf(tabs->child(0)), (Box{5, 30, 290, 405}));

  // The buttons, in a row 50 above the bottom.
  const char* labels[] = {"Save", "Cancel", "OK", "Apply"};
  // x is 15 + 70*i: Save 15, Cancel 85, OK 155, Apply 225. Each button is 60 wide, which leaves a
  // 10-pixel gap.
  for (int i = 0; i < 4; ++i) {
    Fl_Button* b = Button(labels[i]);
    ASSERT_NE(b, nullptr) << labels[i];
    EXPECT_EQ(BoxOf(b), (Box{15 + 70 * i, 450, 60, 30})) << labels[i];
  }

  // The rows of both FID tabs: a check at the row's start, a value widget at its end.
  const ProcessingSetup& s = App().setup;
  // Column 0 is the 1H tab and column 1 the 29Si tab. Each widget array is indexed by column and
  // must sit inside tab c.
  for (u32 c = 0; c < 2; ++c) {
    const struct {
      void* widget;
      const char* label;
      Box box;
    } rows[] = {
        {s.DoNorm.widget[c], " Normalization", {15, 40, 270, 20}},
        {s.NormScale.widget[c], "scale ", {235, 40, 50, 20}},
        {s.DoGroupDelay.widget[c], " Correct group delay", {15, 65, 270, 20}},
        {s.DoApod.widget[c], " Apodization", {15, 90, 270, 20}},
        {s.DoApodStanning.widget[c], " Stanning", {35, 115, 250, 20}},
        {s.ApoStanPar.widget[c], "factor ", {235, 115, 50, 20}},
        {s.DoApodExp.widget[c], " Exponential", {35, 140, 250, 20}},
        {s.ApoExpPar.widget[c], "[Hz] ", {235, 140, 50, 20}},
        {s.DoApodGauss.widget[c], " Gaussian", {35, 165, 250, 20}},
        {s.ApoGaussPar.widget[c], "[Hz] ", {235, 165, 50, 20}},
        {s.DoApodSinc.widget[c], " Sinc", {35, 190, 250, 20}},
        {s.ApoSincPar.widget[c], "[Hz] ", {235, 190, 50, 20}},
        {s.DoZeroFill.widget[c], " Zero filling", {15, 215, 270, 20}},
        {s.ZeroFillPar.widget[c], "size ", {185, 215, 100, 20}},
        {s.DoFFT.widget[c], " Fourier Transform", {15, 240, 270, 20}},
        {s.DoPhasing.widget[c], " Phase correction", {15, 265, 270, 20}},
        {s.PhaseMode.widget[c], "Mode ", {125, 290, 160, 20}},
        {s.DoBaseline.widget[c], " Baseline correction", {15, 315, 270, 20}},
        {s.BslnMode.widget[c], "Mode ", {125, 340, 160, 20}},
        {s.BslnNCoeff.widget[c], "# coefficients ", {235, 365, 50, 20}},
    };
    for (const auto& row : rows) {
      ASSERT_NE(row.widget, nullptr) << row.label;
      const auto* widget = W<Fl_Widget>(row.widget);
      EXPECT_STREQ(widget->label(), row.label);
      EXPECT_EQ(BoxOf(widget), row.box) << row.label;
      // inside() is true for any descendant of the tab group, not only its direct children.
      EXPECT_TRUE(widget->inside(tabs->child(static_cast<int>(c)))) << row.label;
    }
    EXPECT_STREQ(W<Fl_Widget>(s.DoApodStanning.widget[c])->tooltip(), "Stanning: cos^2(a*t)");
    EXPECT_STREQ(W<Fl_Widget>(s.ApoGaussPar.widget[c])->tooltip(), "a = ([Hz] * Pi)^2 / (4 log(2))");
    auto* size = W<Fl_Choice>(s.ZeroFillPar.widget[c]);
    // size() counts the terminating null item of the menu.
    ASSERT_EQ(size->size(), 22);  // 21 items and the end of the menu
    EXPECT_STREQ(size->menu()[0].label(), "Double");
    EXPECT_STREQ(size->menu()[10].label(), "1024 (1K)");
    EXPECT_STREQ(size->menu()[20].label(), "1048576 (1024k)");
  }
  const struct {
    void* widget;
    const char* label;
    Box box;
  } vizaRows[] = {
      {s.DoViza.widget, " Bayesian VIZA transform", {15, 40, 270, 20}},
      {s.DiffMax.widget, "D max [cm^2/s] ", {185, 65, 100, 20}},
      {s.DiffMin.widget, "D min [cm^2/s] ", {185, 90, 100, 20}},
      {s.DiffGrid.widget, "grid ", {185, 115, 100, 20}},
      {s.NDiff.widget, "# points ", {185, 140, 100, 20}},
      {s.DResFac.widget, "D resolution factor ", {185, 165, 100, 20}},
  };
  for (const auto& row : vizaRows) {
    EXPECT_STREQ(W<Fl_Widget>(row.widget)->label(), row.label);
    EXPECT_EQ(BoxOf(W<Fl_Widget>(row.widget)), row.box) << row.label;
  }

  // The saved values, in the widgets and in the record.
  EXPECT_STREQ(W<Fl_Choice>(s.ZeroFillPar.widget[0])->text(), "16384 (16K)");
  EXPECT_STREQ(W<Fl_Choice>(s.ZeroFillPar.widget[1])->text(), "Double");
  EXPECT_STREQ(W<Fl_Choice>(s.PhaseMode.widget[1])->text(), "Power");
  EXPECT_STREQ(W<Fl_Choice>(s.BslnMode.widget[0])->text(), "PcBc");
  EXPECT_EQ(W<Fl_Spinner>(s.BslnNCoeff.widget[0])->value(), 7.0);
  EXPECT_EQ(W<Fl_Check_Button>(s.DoApodExp.widget[1])->value(), 1);
  EXPECT_EQ(W<Fl_Check_Button>(s.DoApodExp.widget[0])->value(), 0);
  EXPECT_STREQ(W<Fl_Input>(s.ApoGaussPar.widget[0])->value(), "2.75");
  EXPECT_STREQ(W<Fl_Choice>(s.DiffGrid.widget)->text(), "LIN");
  EXPECT_STREQ(W<Fl_Input>(s.NDiff.widget)->value(), "64");
  EXPECT_STREQ(W<Fl_Input>(s.DiffMax.widget)->value(), "0.0001");
  // DiffMin was not saved, so it shows its default value.
  EXPECT_STREQ(W<Fl_Input>(s.DiffMin.widget)->value(), "1e-08");
  EXPECT_EQ(W<Fl_Check_Button>(s.DoViza.widget)->value(), 0);
  EXPECT_EQ(s.NDiff.value, 64u);
  EXPECT_EQ(s.ApoGaussPar.value[0], 2.75);
  EXPECT_TRUE(Alerts().empty());

  // Shown: every row of the 1H tab draws its label or its box.
  OnSetup(nullptr, nullptr);
  tabs->value(tabs->child(0));
  const Pixels shot = Screenshot(dialog);
  // Rows are 25 pixels apart from y 40, so row r spans 40+25r to 60+25r. The 14 rows end at y 385,
  // which leaves 395 to 430 empty.
  for (int row = 0; row < 14; ++row) EXPECT_GT(shot.Marked(15, 40 + 25 * row, 285, 60 + 25 * row), 30u) << "row " << row + 1;
  EXPECT_EQ(shot.Marked(15, 395, 285, 430), 0u) << "nothing below the last row";
  EXPECT_GT(shot.Blue(5, 5, 150, 30), 50u) << "the chosen tab in the selection colour";
}

TEST_F(SetupDialog, SaveWritesTheSettingsAndKeepsTheOtherSections) {
  // A user script is stored first, so the test can show that Save keeps that section of the file.
  ASSERT_EQ(Issue(LC_SET_USER_SCRIPT, "#A\r\n#B"), 0u);
  OnSetup(nullptr, nullptr);
  ProcessingSetup& s = App().setup;
  Type(s.NDiff.widget, "256");
  W<Fl_Choice>(s.ZeroFillPar.widget[1])->value(3);
  Press("Save");
  EXPECT_TRUE(Dialog()->shown()) << "Save leaves the dialog open";
  EXPECT_EQ(s.NDiff.value, 256u);
  EXPECT_EQ(s.ZeroFillPar.value[1], 3u);
  const std::string file = ConfigText();
  EXPECT_EQ(file.rfind("VuDuv Configuration\r\n", 0), 0u) << file;
  EXPECT_NE(file.find("User's script:\r\n\"#A\r\n#B\"\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Setup:\r\nDoNorm 1 1\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("ZeroFillPar 0 3\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("NDiff 256\r\n"), std::string::npos) << file;

  // Saved again: one copy of the settings, and the script is still there.
  Type(s.NDiff.widget, "300");
  Press("Save");
  const std::string again = ConfigText();
  // Equal first and last positions mean no second copy of the settings was appended.
  EXPECT_EQ(again.find("DoNorm"), again.rfind("DoNorm")) << again;
  EXPECT_NE(again.find("NDiff 300\r\n"), std::string::npos) << again;
  // LastResult points to the stored script. It is freed through LC_FREE_ARRAY on the context's
  // result.
  Issue(LC_GET_USER_SCRIPT);
  ASSERT_NE(LastResult(), 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(LastResult()), "#A\r\n#B");
  Issue(LC_FREE_ARRAY, &App().context->result);

  // The next start reads what was saved.
  Rebuild();
  EXPECT_EQ(App().setup.NDiff.value, 300u);
  EXPECT_STREQ(W<Fl_Input>(App().setup.NDiff.widget)->value(), "300");
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(SetupDialog, ApplyOkAndCancel) {
  PlanSeries("one");
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(App().context->dataRoot, nullptr);
  ProcessingSetup& s = App().setup;
  OnSetup(nullptr, nullptr);

  // Apply: the next run uses the values; the dialog stays open and nothing is written.
  Type(s.NDiff.widget, "40");
  // Apply with data open: the run below must produce 40 rows, one for each of the applied NDiff
  // points.
  Press("Apply");
  EXPECT_TRUE(Dialog()->shown());
  EXPECT_EQ(s.NDiff.value, 40u);
  RunProcessing(true, true);
  ASSERT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE});
  EXPECT_EQ(App().context->dataRoot->ChildAt(0)->ChildCount(), 40u) << "one row per trial coefficient";
  // Apply alone must not create the configuration file.
  EXPECT_FALSE(fs::exists(ConfigFile()));

  // Cancel puts every edited widget back and hides the dialog.
  Type(s.NDiff.widget, "999");
  Type(s.ApoStanPar.widget[1], "7");
  W<Fl_Check_Button>(s.DoFFT.widget[0])->value(0);
  W<Fl_Choice>(s.PhaseMode.widget[0])->value(2);
  // Cancel restores every widget from the record. NDiff goes back to the applied 40, not to its
  // default, and ApoStanPar goes back to its untouched "4".
  Press("Cancel");
  EXPECT_FALSE(Dialog()->shown());
  EXPECT_STREQ(W<Fl_Input>(s.NDiff.widget)->value(), "40");
  EXPECT_STREQ(W<Fl_Input>(s.ApoStanPar.widget[1])->value(), "4");
  EXPECT_EQ(W<Fl_Check_Button>(s.DoFFT.widget[0])->value(), 1);
  EXPECT_EQ(W<Fl_Choice>(s.PhaseMode.widget[0])->value(), 0);
  EXPECT_EQ(s.NDiff.value, 40u);

  // OK takes the values and hides the dialog; reals keep the six digits their text shows.
  OnSetup(nullptr, nullptr);
  // The record keeps the full double. Refilling the widgets prints six significant digits, so
  // 2.123456789e-9 rounds to "2.12346e-09".
  Type(s.DiffMin.widget, "2.123456789e-9");
  Press("OK");
  EXPECT_FALSE(Dialog()->shown());
  EXPECT_EQ(s.DiffMin.value, 2.123456789e-9);
  SetupToDialog(&s);
  EXPECT_STREQ(W<Fl_Input>(s.DiffMin.widget)->value(), "2.12346e-09");

  // Closing the window is Cancel.
  OnSetup(nullptr, nullptr);
  Type(s.NDiff.widget, "12");
  // The window's own callback, as run when it is closed, behaves like Cancel and restores the
  // widgets.
  Dialog()->do_callback();
  EXPECT_FALSE(Dialog()->shown());
  EXPECT_STREQ(W<Fl_Input>(s.NDiff.widget)->value(), "40");
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(SetupDialog, EntriesThatCannotBeUsedAreRefusedWithTheirNames) {
  ProcessingSetup& s = App().setup;
  OnSetup(nullptr, nullptr);
  // A copy of the record is kept so each refused press can be checked to leave the stored values
  // unchanged.
  const ProcessingSetup before = s;
  const struct {
    const char* button;
    void* widget;
    const char* text;
    const char* named;
  } cases[] = {
      {"Apply", s.DiffMax.widget, "abc", "VIZA, D min, D max = 1e-08, nan"},
      {"Apply", s.DiffMax.widget, "", "VIZA, D min, D max = 1e-08, nan"},
      {"OK", s.DiffMin.widget, "1e-3", "VIZA, D min, D max = 0.001, 2.5e-05"},
      {"Apply", s.NDiff.widget, "0", "VIZA, # points = 0"},
      {"OK", s.NDiff.widget, "", "VIZA, # points = 0"},
      {"Save", s.NDiff.widget, "5000", "VIZA, # points = 5000"},
      {"Apply", s.DResFac.widget, "-1", "VIZA, D resolution factor = -1"},
      {"Apply", s.ApoSincPar.widget[1], "1e999", "29Si, Sinc [Hz] = inf"},
      {"OK", s.NormScale.widget[0], "-", "1H, scale = nan"},
  };
  for (const auto& c : cases) {
    // Refilling the widgets from the unchanged record before each case leaves exactly one bad
    // entry per press.
    SetupToDialog(&s);
    Type(c.widget, c.text);
    const u64 alerts = Alerts().size();
    Press(c.button);
    ASSERT_EQ(Alerts().size(), alerts + 1) << c.button << " " << c.text;
    const std::string alert = Alerts().back();
    EXPECT_EQ(alert.rfind("These settings cannot be used; nothing was changed:\n\n", 0), 0u) << alert;
    EXPECT_NE(alert.find(c.named), std::string::npos) << c.named << " in\n" << alert;
    EXPECT_TRUE(Dialog()->shown()) << "the dialog stays open to mend the value";
    EXPECT_EQ(s.DiffMax.value, before.DiffMax.value);
    EXPECT_EQ(s.DiffMin.value, before.DiffMin.value);
    EXPECT_EQ(s.NDiff.value, before.NDiff.value);
    EXPECT_EQ(s.DResFac.value, before.DResFac.value);
    EXPECT_EQ(s.ApoSincPar.value[1], before.ApoSincPar.value[1]);
    EXPECT_EQ(s.NormScale.value[0], before.NormScale.value[0]);
  }
  // No Save in the cases wrote the file, because a refused Save writes nothing.
  EXPECT_FALSE(fs::exists(ConfigFile())) << "Save wrote nothing";
  // Mended, the values are taken.
  SetupToDialog(&s);
  // A count of 2 is accepted, so the refusals above are not of small counts in general.
  Type(s.NDiff.widget, "2");
  Press("OK");
  EXPECT_EQ(s.NDiff.value, 2u);
  EXPECT_FALSE(Dialog()->shown());
}

TEST_F(SetupDialog, WidgetsFollowTheirCheckOrMode) {
  ProcessingSetup& s = App().setup;
  auto* mode = W<Fl_Choice>(s.BslnMode.widget[1]);
  auto* coefficients = W<Fl_Widget>(s.BslnNCoeff.widget[1]);
  mode->value(1);
  // Setting value() does not run a callback, so do_callback stands in for the user's pick. Mode 1
  // (PcBc) enables the coefficient count and mode 0 (Ablative) disables it, in this column only.
  mode->do_callback();
  EXPECT_TRUE(coefficients->active()) << "PcBc";
  mode->value(0);
  mode->do_callback();
  EXPECT_FALSE(coefficients->active()) << "Ablative";
  EXPECT_TRUE(W<Fl_Widget>(s.BslnNCoeff.widget[0])->active()) << "the other column is its own";

  auto* apodization = W<Fl_Check_Button>(s.DoApod.widget[0]);
  apodization->value(0);
  // Unchecking Apodization disables the eight apodization widgets in its own column. The check
  // itself and the other column stay active.
  apodization->do_callback();
  for (void* w : {s.DoApodStanning.widget[0], s.ApoStanPar.widget[0], s.DoApodExp.widget[0], s.ApoExpPar.widget[0],
                  s.DoApodGauss.widget[0], s.ApoGaussPar.widget[0], s.DoApodSinc.widget[0], s.ApoSincPar.widget[0]})
    EXPECT_FALSE(W<Fl_Widget>(w)->active());
  EXPECT_TRUE(W<Fl_Widget>(s.DoApodGauss.widget[1])->active());
  apodization->value(1);
  apodization->do_callback();
  EXPECT_TRUE(W<Fl_Widget>(s.ApoSincPar.widget[0])->active());
  EXPECT_TRUE(W<Fl_Widget>(s.DoApod.widget[0])->active()) << "the check itself stays";
}

}  // namespace
