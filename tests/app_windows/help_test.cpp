// The Help menu: the user guide opened with the desktop, the About box and its two links.
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include "app/desktop_ui_hooks.h"
#include "runtime/desktop_windows.h"
#include "window_fixture.h"

namespace {

using namespace window_test;
using vo::os::UiRequest;

using Help = WindowTest;

TEST_F(Help, ManualIsOpenedBesideTheProgramOrReportedMissing) {
  const std::u16string folder = u"/opt/tarnik/";
  std::copy(folder.begin(), folder.end() + 1, App().info.programFolder);
  ui.PlanShellStatus(0);
  OnManual(nullptr, nullptr);
  EXPECT_TRUE(Alerts().empty());
  ui.PlanShellStatus(2);  // no such file
  OnManual(nullptr, nullptr);
  const auto opened = ui.Of(UiRequest::kShellOpen);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].text, "/opt/tarnik/Tarnik_UserGuide.pdf");
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Manual not found:\n/opt/tarnik/Tarnik_UserGuide.pdf"});
}

TEST_F(Help, AboutShowsTheVersionAndItsLinksOpenWithTheDesktop) {
  const std::u16string program = u"tarnik";
  std::copy(program.begin(), program.end() + 1, App().info.programFileName);
  OnAbout(nullptr, nullptr);
  Settle();
  Fl_Window* about = nullptr;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->label() && std::string(w->label()) == "About") about = w;
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->w(), 500);
  EXPECT_EQ(about->h(), 300);
  EXPECT_TRUE(about->modal());
  std::vector<Fl_Button*> buttons;
  std::string text;
  for (int i = 0; i < about->children(); ++i) {
    Fl_Widget* child = about->child(i);
    if (auto* button = dynamic_cast<Fl_Button*>(child)) buttons.push_back(button);
    else if (child->image() && child->label()) text = child->label();
  }
  EXPECT_EQ(text.substr(0, text.find('\n')), "VoTarnik 1.0.483");
  EXPECT_NE(text.find("graphics based on FLTK 1.03"), std::string::npos) << text;
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_NE(std::string(buttons[1]->label()).find("@@"), std::string::npos);  // shows one "@"
  buttons[0]->do_callback();
  buttons[1]->do_callback();
  const auto opened = ui.Of(UiRequest::kShellOpen);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].text.rfind("https://", 0), 0u);
  EXPECT_EQ(opened[1].text.rfind("mailto:", 0), 0u);
  EXPECT_NE(opened[1].text.find("?subject=tarnik feedback"), std::string::npos) << opened[1].text;
  // OK closes the box and the toolkit deletes it.
  buttons[2]->do_callback();
  Settle();
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) EXPECT_NE(w, about);
  // Escape or the close box: the same.
  OnAbout(nullptr, nullptr);
  Settle();
  Fl_Window* again = Fl::first_window();
  ASSERT_NE(again, nullptr);
  ASSERT_STREQ(again->label(), "About");
  again->do_callback();
  Settle();
  EXPECT_EQ(Fl::first_window(), nullptr);
}

// The program's event pump answers as the library's own does: 0 for an empty queue, and the
// passes it took when something was waiting.
TEST_F(Help, QueuedMessagesOfTheDesktopProgramDrainAsTheLibrarysDo) {
  const vo::os::UiHooks scripted = vo::os::CurrentUiHooks();
  InstallDesktopUiHooks();
  Settle();
  EXPECT_EQ(OsProcessQueuedMessages(), 0u);
  static bool ran;
  ran = false;
  Fl::add_timeout(0.0, [](void*) { ran = true; });
  EXPECT_GE(OsProcessQueuedMessages(), 1u);
  EXPECT_TRUE(ran);
  EXPECT_EQ(OsProcessQueuedMessages(), 0u);
  vo::os::InstallUiHooks(scripted);
}

}  // namespace
