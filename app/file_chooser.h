// The program's own file and folder chooser, which answers the library's file and folder
// dialogs. A path typed or pasted into its name field is taken whole when Return or OK is
// pressed (nothing is completed or acted on while the user types), so an absolute path keeps
// its leading "/". It starts in the folder the caller names when that is a folder of this
// machine, else in the folder last used, else in the home folder. The folder chooser makes
// new folders (with its button, or from a new name typed into the field) and accepts the
// folder named with Return or OK; a double click opens a folder.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>
#include <utility>
#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Choice;
class Fl_File_Browser;
class Fl_Input;
class Fl_Return_Button;

enum class ChooserKind { kOpen, kSave, kFolder };

struct ChooserRequest {
  ChooserKind kind = ChooserKind::kOpen;
  std::string title;
  std::string startFolder;
  std::string defaultExtension;  // a save chooser appends it to a name without an extension
  // (name, pattern) in the dialogs' form ("ser; fid", "*.*"); the first one is shown first.
  std::vector<std::pair<std::string, std::string>> filters;
  bool mustExist = false;        // an open chooser accepts existing files only
  bool overwritePrompt = false;  // a save chooser asks before it names an existing file
};

class cFileChooser : public Fl_Double_Window {
 public:
  explicit cFileChooser(const ChooserRequest& request);

  // Shows the chooser until the user accepts or cancels; the accepted path, empty when cancelled.
  std::string Run();

  // What Return in the name field and the OK button do with the name field's text.
  void Accept();
  void Cancel();
  // Shows another folder; the name field is emptied.
  void ShowFolder(const std::string& folder);
  // Makes a folder of that name in the folder shown and chooses it; false (with a message in
  // the chooser) when it cannot be made.
  bool MakeFolder(const std::string& name);

  const std::string& Folder() const { return folder_; }
  const std::string& Chosen() const { return chosen_; }
  bool Accepted() const { return accepted_; }
  // The text below the list that says why a name was not taken ("" while there is none).
  std::string Message() const;

  Fl_Box* folderLabel = nullptr;
  Fl_Button* upButton = nullptr;
  Fl_Button* newFolderButton = nullptr;  // folder and save choosers only
  Fl_File_Browser* list = nullptr;
  Fl_Input* nameField = nullptr;
  Fl_Choice* filterChoice = nullptr;     // file choosers only
  Fl_Box* messageBox = nullptr;
  Fl_Button* cancelButton = nullptr;
  Fl_Return_Button* okButton = nullptr;

 private:
  std::string Resolve(const std::string& typed) const;
  void Finish(const std::string& path);
  void Say(const std::string& text);
  void ApplyFilter();
  void OnListClick();
  void AcceptFolder(const std::string& path);
  void AcceptFile(std::string path);

  static void OnAccept(Fl_Widget*, void* chooser);
  static void OnCancel(Fl_Widget*, void* chooser);
  static void OnUp(Fl_Widget*, void* chooser);
  static void OnNewFolder(Fl_Widget*, void* chooser);
  static void OnList(Fl_Widget*, void* chooser);
  static void OnFilter(Fl_Widget*, void* chooser);

  ChooserRequest request_;
  std::vector<std::string> patterns_;  // the filters in the toolkit's form, one per choice item
  std::string folder_;
  std::string folderText_;             // the folder label's text
  std::string message_;
  std::string chosen_;
  bool accepted_ = false;
};

// The folder a chooser starts in: the given one when it is an existing folder named by an
// absolute path, else the folder last used, else the home folder.
std::string ChooserStartFolder(const std::string& given);
// The folder of the last path a chooser accepted (the chosen folder itself for a folder
// chooser); empty before the first.
std::string LastChooserFolder();
// A pattern of the dialogs ("ser; fid", "*.*") in the toolkit's form ("{ser,fid}", "*").
std::string ChooserPattern(const std::string& pattern);
