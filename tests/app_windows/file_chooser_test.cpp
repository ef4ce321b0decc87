// The program's own file and folder chooser, driven with the toolkit's own key events: typed
// paths are taken whole, it starts in a folder of this machine, missing names are refused in
// the chooser itself, and the folder chooser makes folders and accepts them with Return.
// The test framework comes before the toolkit, whose X11 headers define None.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/file_chooser.h"
#include "runtime/os/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using vo::os::UiRequest;

class FileChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests need a display: run them with bash setup.sh test";
    scratch = fs::temp_directory_path() / ("tarnik_chooser_test_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "home");
    fs::create_directories(scratch / "data" / "exp 1");
    std::ofstream(scratch / "data" / "exp 1" / "ser") << "x";
    const char* home = std::getenv("HOME");
    savedHome = home ? home : "";
    ::setenv("HOME", (scratch / "home").c_str(), 1);
  }
  void TearDown() override {
    chooser.reset();
    Fl::flush();
    if (savedHome.empty())
      ::unsetenv("HOME");
    else
      ::setenv("HOME", savedHome.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }

  cFileChooser* Open(ChooserKind kind, const std::string& start = "") {
    ChooserRequest request;
    request.kind = kind;
    request.title = "Pick";
    request.startFolder = start;
    request.defaultExtension = kind == ChooserKind::kSave ? "csv" : "";
    request.filters = {{"Bruker data files (ser; fid)", "ser; fid"}, {"All files", "*.*"}};
    request.mustExist = kind == ChooserKind::kOpen;
    request.overwritePrompt = kind == ChooserKind::kSave;
    chooser = std::make_unique<cFileChooser>(request);
    chooser->show();
    chooser->nameField->take_focus();
    Fl::flush();
    return chooser.get();
  }

  // Keys as the toolkit hands them to the window with the focus.
  void Type(const std::string& text) {
    for (char c : text) {
      char key[2] = {c, 0};
      Fl::e_keysym = static_cast<unsigned char>(c);
      Fl::e_text = key;
      Fl::e_length = 1;
      Fl::e_state = 0;
      Fl::handle(FL_KEYBOARD, chooser.get());
    }
  }
  void Press(int key) {
    Fl::e_keysym = key;
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    Fl::handle(FL_KEYBOARD, chooser.get());
  }

  std::string Data() const { return (scratch / "data").string(); }

  fs::path scratch;
  std::string savedHome;
  std::unique_ptr<cFileChooser> chooser;
  vo::os::ScriptedUiResponder ui;
};

TEST_F(FileChooser, AnAbsolutePathTypedIsTakenWholeOnReturn) {
  cFileChooser* c = Open(ChooserKind::kOpen, Data());
  const std::string path = Data() + "/exp 1/ser";
  Type(path);
  EXPECT_EQ(std::string(c->nameField->value()), path) << "nothing is completed or replaced while typing";
  EXPECT_EQ(c->Folder(), Data()) << "the first \"/\" does not leave the folder";
  Press(FL_Enter);
  EXPECT_TRUE(c->Accepted());
  EXPECT_EQ(c->Chosen(), path);
  EXPECT_FALSE(c->shown());
  EXPECT_EQ(LastChooserFolder(), Data() + "/exp 1");
}

TEST_F(FileChooser, NamesAreTakenInsideTheFolderShownAndFoldersOpen) {
  cFileChooser* c = Open(ChooserKind::kOpen, Data());
  Type("exp 1");
  Press(FL_Enter);
  EXPECT_FALSE(c->Accepted()) << "a folder named opens";
  EXPECT_EQ(c->Folder(), Data() + "/exp 1");
  EXPECT_EQ(std::string(c->nameField->value()), "");
  // Pasted text keeps no line end; a missing file is refused in the chooser, without an alert.
  c->nameField->value("nothing\n");
  c->Accept();
  EXPECT_FALSE(c->Accepted());
  EXPECT_EQ(c->Message(), "No such file: " + Data() + "/exp 1/nothing");
  EXPECT_TRUE(ui.Of(UiRequest::kMessageBox).empty());
  c->nameField->value(" ser ");
  c->okButton->do_callback();
  EXPECT_TRUE(c->Accepted());
  EXPECT_EQ(c->Chosen(), Data() + "/exp 1/ser");
}

TEST_F(FileChooser, ItStartsInAFolderOfThisMachine) {
  // A Windows path, a relative or missing folder or none gives the folder last used (while it
  // exists; earlier tests may have used one) or the home folder; an existing absolute folder
  // is taken.
  const std::string home = (scratch / "home").string();
  const std::string last = LastChooserFolder();
  const std::string fallback = !last.empty() && fs::is_directory(last) ? last : home;
  const struct {
    std::string given, expected;
  } cases[] = {
      {"C:\\", fallback}, {"D:", fallback},   {"", fallback}, {Data() + "/missing", fallback},
      {"data", fallback}, {Data() + "/", Data()},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooserStartFolder(c.given), c.expected) << c.given;

  // Once a chooser has been accepted, its folder is where the next one starts.
  cFileChooser* c = Open(ChooserKind::kOpen, "C:\\");
  c->nameField->value((Data() + "/exp 1/ser").c_str());
  c->Accept();
  ASSERT_TRUE(c->Accepted());
  EXPECT_EQ(Open(ChooserKind::kFolder, "C:\\")->Folder(), Data() + "/exp 1");
  EXPECT_EQ(Open(ChooserKind::kOpen, home)->Folder(), home);
}

TEST_F(FileChooser, TheFolderChooserMakesFoldersAndAcceptsThemWithReturn) {
  cFileChooser* c = Open(ChooserKind::kFolder, Data());
  ASSERT_NE(c->newFolderButton, nullptr);
  EXPECT_TRUE(c->newFolderButton->active());
  EXPECT_EQ(c->filterChoice, nullptr);

  // The button's folder is made, shown selected and named in the field: Return accepts it.
  ASSERT_TRUE(c->MakeFolder("made"));
  EXPECT_TRUE(fs::is_directory(scratch / "data" / "made"));
  EXPECT_EQ(std::string(c->nameField->value()), "made");
  ASSERT_GT(c->list->value(), 0);
  EXPECT_STREQ(c->list->text(c->list->value()), "made/");
  EXPECT_FALSE(c->MakeFolder("made")) << "it exists";
  EXPECT_NE(c->Message().find("Cannot make the folder"), std::string::npos);
  Press(FL_Enter);
  EXPECT_TRUE(c->Accepted());
  EXPECT_EQ(c->Chosen(), Data() + "/made");

  // An existing folder named is accepted, not opened; a new name is accepted as typed, for the
  // export to make (and take back when it fails); a name whose parent is missing is refused.
  c = Open(ChooserKind::kFolder, Data());
  Type("exp 1");
  Press(FL_Enter);
  EXPECT_EQ(c->Chosen(), Data() + "/exp 1");
  c = Open(ChooserKind::kFolder, Data());
  Type("/missing/deeper");
  Press(FL_Enter);
  EXPECT_FALSE(c->Accepted());
  EXPECT_EQ(c->Message(), "No such folder: /missing");
  Type("x");  // the refused name is mended, not replaced
  EXPECT_EQ(std::string(c->nameField->value()), "/missing/deeperx");
  c->nameField->value((Data() + "/typed new").c_str());
  c->okButton->do_callback();
  EXPECT_TRUE(c->Accepted());
  EXPECT_EQ(c->Chosen(), Data() + "/typed new");
  EXPECT_FALSE(fs::exists(scratch / "data" / "typed new"));
  // An empty field accepts the folder shown.
  c = Open(ChooserKind::kFolder, Data() + "/exp 1");
  c->Accept();
  EXPECT_EQ(c->Chosen(), Data() + "/exp 1");
}

TEST_F(FileChooser, TheSaveChooserAddsTheExtensionAndAsksBeforeReplacing) {
  cFileChooser* c = Open(ChooserKind::kSave, Data());
  c->nameField->value("table");
  c->Accept();
  EXPECT_EQ(c->Chosen(), Data() + "/table.csv");

  std::ofstream(scratch / "data" / "old.csv") << "mine";
  c = Open(ChooserKind::kSave, Data());
  c->nameField->value("old.csv");
  ui.PlanButton(vo::os::IDNO);
  c->Accept();
  EXPECT_FALSE(c->Accepted()) << "No keeps the chooser open";
  ui.PlanButton(vo::os::IDYES);
  c->Accept();
  EXPECT_TRUE(c->Accepted());
  const auto asked = ui.Of(UiRequest::kMessageBox);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, Data() + "/old.csv already exists.\nDo you want to replace it?");
}

TEST_F(FileChooser, CancelAndEscapeChooseNothing) {
  cFileChooser* c = Open(ChooserKind::kOpen, Data());
  Type("/anything");
  c->cancelButton->do_callback();
  EXPECT_FALSE(c->Accepted());
  EXPECT_EQ(c->Chosen(), "");
  EXPECT_FALSE(c->shown());
  c = Open(ChooserKind::kFolder, Data());
  Press(FL_Escape);
  EXPECT_FALSE(c->Accepted());
  EXPECT_FALSE(c->shown());
}

TEST_F(FileChooser, FilterPatternsOfTheDialogs) {
  EXPECT_EQ(ChooserPattern("ser; fid"), "{ser,fid}");
  EXPECT_EQ(ChooserPattern("*.*"), "*");
  EXPECT_EQ(ChooserPattern("*.csv"), "*.csv");
  EXPECT_EQ(ChooserPattern(""), "*");
  // Only the files of the chosen filter are listed, with the folders that are not hidden.
  cFileChooser* c = Open(ChooserKind::kOpen, Data() + "/exp 1");
  std::ofstream(scratch / "data" / "exp 1" / "acqus") << "x";
  fs::create_directories(scratch / "data" / "exp 1" / ".hidden");
  c->ShowFolder(c->Folder());
  std::vector<std::string> listed;
  for (int i = 1; i <= c->list->size(); ++i) listed.push_back(c->list->text(i));
  EXPECT_EQ(listed, (std::vector<std::string>{"../", "ser"}));
}

}  // namespace
