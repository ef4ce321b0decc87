// The Help menu: the user guide beside the program, and the About box with the maker's web
// site and a feedback address.
#include "app/about_window.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Pixmap.H>

#include <charconv>
#include <string>

#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "app/core/library_facade.h"
#include "app/export_dialog.h"
#include "app/pictures.h"
#include "runtime/desktop.h"
#include "runtime/os/utf.h"

namespace {

constexpr char16_t kUserGuide[] = u"Tarnik_UserGuide.pdf";
constexpr char kWebAddress[] = "https://tarnik.example.org";
constexpr char kFeedbackAddress[] = "feedback@tarnik.example.org";
constexpr Fl_Color kLinkBlue = 0x0000F000;

// The About box keeps its own copy of the logo for as long as it lives.
class cAboutWindow : public Fl_Double_Window {
 public:
  cAboutWindow() : Fl_Double_Window(500, 300, "About"), logo_(NewLogoPicture()) {}
  ~cAboutWindow() override { delete logo_; }
  Fl_Pixmap* Logo() const { return logo_; }

 private:
  Fl_Pixmap* logo_;
};

void AddLink(int y, const char* label, Fl_Callback* callback) {
  auto* link = new Fl_Button(500 / 2 - 75, y, 150, 18);
  link->copy_label(label);
  link->box(FL_NO_BOX);
  link->labelcolor(kLinkBlue);
  link->visible_focus(0);
  link->callback(callback);
}

}  // namespace

void OnManual(Fl_Widget*, void*) {
  std::u16string path = App().info.programFolder;
  if (!path.empty() && path.back() != u'/') path += u'/';
  path += kUserGuide;
  if (OsShellOpen(path.c_str()) != 0) AppAlert("Manual not found:\n" + vo::os::ToUtf8(path));
}

void OnAbout(Fl_Widget*, void*) {
  auto* window = new cAboutWindow;
  window->set_modal();
  AddLink(195, kWebAddress, OnWebSite);
  // "@" would start a label symbol: "@@" shows one "@".
  std::string mail = kFeedbackAddress;
  mail.replace(mail.find('@'), 1, "@@");
  AddLink(213, mail.c_str(), OnFeedback);

  auto* box = new Fl_Box(20, 20, 460, 190);
  box->image(window->Logo());
  box->labelsize(16);
  box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
  char toolkit[32];
  const auto written = std::to_chars(toolkit, toolkit + sizeof toolkit, Fl::version(), std::chars_format::fixed, 4);
  const std::string text = std::string(AppVersionText()) + "\nDeveloped by the Tarnik project\ngraphics based on FLTK " +
                           std::string(toolkit, written.ptr);
  box->copy_label(text.c_str());

  auto* ok = new Fl_Button(500 / 2 - 50, 250, 100, 30, "OK");
  ok->callback(OnExportCancel, window);
  // Closed with Escape or its close box, the box goes the same way as with OK.
  window->callback(OnExportCancel, window);
  window->end();
  window->show();
}

void OnWebSite(Fl_Widget*, void*) {
  OpenWithDesktop(vo::os::ToUtf16(kWebAddress));
}

void OnFeedback(Fl_Widget*, void*) {
  const std::u16string link = u"mailto:" + vo::os::ToUtf16(kFeedbackAddress) + u"?subject=" +
                              std::u16string(App().info.programFileName) + u" feedback";
  OpenWithDesktop(link);
}
