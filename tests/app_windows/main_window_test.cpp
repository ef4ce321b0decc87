// The main window as built at start-up: title, size, menus with their shortcuts, symbols and
// pictures, the logo, and the quit question.
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Label.H>

#include "window_fixture.h"

namespace {

using namespace window_test;

// One expected menu entry: the callback it runs, the label text compared, its shortcut key,
// whether the label is a picture followed by text, and whether a divider follows it.
struct MenuEntry {
  Fl_Callback* callback;
  const char* label;  // the text after the picture for entries with a picture
  int shortcut;
  bool picture;
  bool dividerAfter;
};

// Listed in the order a walk of the menu bar's items meets items with callbacks; the test compares
// index by index, so adding or moving an entry in the window needs the same change here. Leading
// and trailing spaces are part of the expected text.
const MenuEntry kEntries[] = {
    {OnOpenTwoDataSets, "@fileopen Open two VIZA data sets  ", FL_CTRL + 'l', false, false},
    {OnOpenVizaData, "@fileopen Open VIZA data", 0, false, false},
    {OnExport, "@-1filesaveas Export...", 0, false, false},
    {OnClose, "@1+ Close", 0, false, true},
    {OnExit, " Exit", FL_Escape, true, false},
    {OnSetup, " Setup...", FL_CTRL + 's', true, false},
    {OnRunFidProcessing, "@> Run FID Processing", FL_CTRL + 'f', false, false},
    {OnRunVizaTransform, "@> Run VIZA transform   ", FL_CTRL + 'd', false, false},
    {OnRunAll, "@>> Run all", FL_CTRL + 'a', false, true},
    {OnUndo, "@< Undo", FL_CTRL + 'z', false, false},
    {OnRestart, "@|< Restart", FL_CTRL + FL_Home, false, false},
    {OnPreferences, "@options Preferences...", 0, false, false},
    {OnDataInfo, "@options Data Info...", 0, false, false},
    {OnManual, "@-1filenew  Manual", 0, false, false},
    {OnAbout, "@help  About...", FL_F + 1, false, false},
};

// For a picture entry the expected text is the second half of a multi-label whose first half is an
// image; any other shape gives "<no picture>", which matches no expected label, so the comparison
// fails with a readable value.
std::string LabelOf(const Fl_Menu_Item& item, bool picture) {
  if (!picture) return item.label() ? item.label() : "";
  if (item.labeltype_ != _FL_MULTI_LABEL) return "<no picture>";
  // On a multi-label item, label() holds the Fl_Multi_Label pointer rather than text, hence the
  // cast.
  const auto* multi = reinterpret_cast<const Fl_Multi_Label*>(item.label());
  return multi->typea == _FL_IMAGE_LABEL && multi->labela ? multi->labelb : "<no picture>";
}

using MainWindow = WindowTest;

TEST_F(MainWindow, TitleSizeAndEveryMenuEntry) {
  Fl_Double_Window* window = Widgets().mainWindow;
  EXPECT_STREQ(window->label(), "Tarnik 1.0.483");
  EXPECT_EQ(window->w(), 1000);
  EXPECT_EQ(window->h(), 700);
  const Fl_Menu_Bar* bar = Widgets().menuBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->h(), 25);

  // The top level in order, with Report present but invisible.
  std::vector<std::string> titles;
  const Fl_Menu_Item* menu = bar->menu();
  int depth = 0;
  // The last item of the array is the null item that ends the whole menu, so size() - 1 leaves it
  // out.
  for (int i = 0; i < bar->size() - 1; ++i) {
    // An item without a label ends a submenu, so depth drops by one; titles are collected only at
    // depth 0. For example File, its entries and its null end bring depth back to 0 before
    // Processing.
    if (!menu[i].label()) {
      --depth;
      continue;
    }
    if (depth == 0) {
      titles.push_back(menu[i].label());
      // Report must be the only hidden title; every other one must be visible.
      EXPECT_EQ(menu[i].visible() == 0, titles.back() == "&Report") << titles.back();
    }
    if (menu[i].submenu()) ++depth;
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Processing", "&View", "&Report", "&Help"}));

  // The entries in menu order, each once, with label, shortcut and divider.
  std::vector<const Fl_Menu_Item*> entries;
  // Titles and submenu ends carry no callback, so only entries are collected here, and their count
  // must equal the table's.
  for (int i = 0; i < bar->size(); ++i)
    if (menu[i].callback_) entries.push_back(&menu[i]);
  ASSERT_EQ(entries.size(), std::size(kEntries));
  for (u64 i = 0; i < entries.size(); ++i) {
    const MenuEntry& e = kEntries[i];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(entries[i]->callback_, e.callback);
    EXPECT_EQ(LabelOf(*entries[i], e.picture), e.label);
    EXPECT_EQ(entries[i]->shortcut(), e.shortcut);
    EXPECT_EQ((entries[i]->flags & FL_MENU_DIVIDER) != 0, e.dividerAfter);
  }
}

TEST_F(MainWindow, ScreenshotShowsTheMenuBarTheLogoAndTheSymbols) {
  Fl_Double_Window* window = Widgets().mainWindow;
  window->show();
  const Pixels shot = Screenshot(window);
  ASSERT_EQ(shot.w, 1000);
  // The four numbers are left, top, right and bottom of the area counted.
  EXPECT_GT(shot.Marked(0, 0, 250, 25), 100u) << "menu titles";
  EXPECT_EQ(shot.Marked(300, 0, 1000, 25), 0u) << "nothing right of the menu titles";
  // The logo (390 x 95, blue on the background) stands in the middle of the central area,
  // with the title below it.
  EXPECT_GT(shot.Blue(300, 250, 700, 420), 3000u) << "logo";
  EXPECT_EQ(shot.Blue(0, 25, 250, 250), 0u) << "nothing in the corner";
  EXPECT_GT(shot.Marked(350, 385, 650, 430), 100u) << "title under the logo";

  // Both symbols of the program are known to the toolkit and draw something.
  window->make_current();
  for (const char* symbol : {"@options", "@help"}) {
    fl_color(FL_WHITE);
    fl_rectf(0, 0, 40, 40);
    EXPECT_EQ(fl_draw_symbol(symbol, 0, 0, 40, 40, FL_BLACK), 1) << symbol;
    unsigned char* data = fl_read_image(nullptr, 0, 0, 40, 40);
    u64 dark = 0;
    // With a null buffer fl_read_image allocates an RGB array of three bytes per pixel that the
    // caller deletes; a red byte below 128 counts a pixel as dark on the white square.
    for (int i = 0; i < 40 * 40; ++i) dark += data[3 * i] < 128;
    delete[] data;
    EXPECT_GT(dark, 40u) << symbol;
  }
  // An unknown name returns 0, so the 1 above shows both symbols are registered with the toolkit.
  EXPECT_EQ(fl_draw_symbol("@nosuchsymbol", 0, 0, 40, 40, FL_BLACK), 0);
}

// After No the main window stays and the quit question is the only alert; after Yes the window and
// central group pointers are cleared and, once events settle, no window is left.
TEST_F(MainWindow, QuitAsksAndNoKeepsTheWindow) {
  ui.PlanButton(vo::os::IDNO);
  OnExit(nullptr, nullptr);
  ASSERT_NE(Widgets().mainWindow, nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{kQuitQuestion});
  ui.PlanButton(vo::os::IDYES);
  OnExit(nullptr, nullptr);
  EXPECT_EQ(Widgets().mainWindow, nullptr);
  EXPECT_EQ(Widgets().centralGroup, nullptr);
  Settle();
  EXPECT_EQ(Fl::first_window(), nullptr);
}

}  // namespace
