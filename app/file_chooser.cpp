#include "app/file_chooser.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "runtime/os/ui_hooks.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 520, kHeight = 420;
constexpr int kMargin = 10, kRow = 25, kGap = 5, kLabelWidth = 90, kButtonWidth = 95;
constexpr Fl_Color kSelectionBlue = 0x0070E000;

std::string gLastFolder;

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && fs::is_directory(path, ignored);
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// A path as this machine names it: absolute, without "." and ".." steps or a trailing "/".
std::string Normal(const fs::path& path) {
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && IsFolder(home) ? home : "";
}

// Blanks and line ends around a pasted path are no part of it.
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsFolderEntry(const std::string& entry) { return !entry.empty() && entry.back() == '/'; }

cFileChooser* Of(void* chooser) { return static_cast<cFileChooser*>(chooser); }

}  // namespace

std::string ChooserPattern(const std::string& pattern) {
  std::string items;
  int count = 0;
  for (size_t start = 0; start <= pattern.size();) {
    size_t end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    std::string item = Trimmed(pattern.substr(start, end - start));
    if (item == "*.*") item = "*";
    if (!item.empty()) items += (count++ ? "," : "") + item;
    start = end + 1;
  }
  return count > 1 ? "{" + items + "}" : items.empty() ? "*" : items;
}

std::string ChooserStartFolder(const std::string& given) {
  if (!given.empty() && given.front() == '/' && IsFolder(given)) return Normal(given);
  if (IsFolder(gLastFolder)) return gLastFolder;
  const std::string home = HomeFolder();
  if (!home.empty()) return Normal(home);
  std::error_code ignored;
  return Normal(fs::current_path(ignored));
}

std::string LastChooserFolder() { return gLastFolder; }

cFileChooser::cFileChooser(const ChooserRequest& request)
    : Fl_Double_Window(kWidth, kHeight), request_(request) {
  copy_label(request.title.c_str());
  set_modal();
  const bool folders = request.kind == ChooserKind::kFolder;
  const int W = w(), H = h();

  folderLabel = new Fl_Box(kMargin, kMargin, W - 2 * kMargin - 2 * (kButtonWidth + kGap), kRow);
  folderLabel->box(FL_DOWN_BOX);
  folderLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  upButton = new Fl_Button(W - kMargin - 2 * kButtonWidth - kGap, kMargin, kButtonWidth, kRow, "@8->  &Up");
  upButton->callback(OnUp, this);
  if (folders || request.kind == ChooserKind::kSave) {
    newFolderButton = new Fl_Button(W - kMargin - kButtonWidth, kMargin, kButtonWidth, kRow, "&New folder");
    newFolderButton->callback(OnNewFolder, this);
  }

  const int bottom = H - 3 * kRow - 4 * kGap - 30;
  list = new Fl_File_Browser(kMargin, kMargin + kRow + kGap, W - 2 * kMargin, bottom - kMargin - kRow - kGap);
  list->type(FL_HOLD_BROWSER);
  list->selection_color(kSelectionBlue);
  list->filetype(folders ? Fl_File_Browser::DIRECTORIES : Fl_File_Browser::FILES);
  list->callback(OnList, this);
  list->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE_ALWAYS);

  nameField = new Fl_Input(kMargin + kLabelWidth, bottom + kGap, W - 2 * kMargin - kLabelWidth, kRow,
                           folders ? "Folder: " : "File name: ");
  nameField->when(FL_WHEN_ENTER_KEY_ALWAYS);
  nameField->callback(OnAccept, this);

  int y = bottom + kGap + kRow + kGap;
  if (!folders) {
    filterChoice = new Fl_Choice(kMargin + kLabelWidth, y, W - 2 * kMargin - kLabelWidth, kRow, "Show: ");
    // Each name is put in place after its item is made: a "/" in it would make a submenu.
    for (const auto& [name, pattern] : request.filters) {
      filterChoice->replace(filterChoice->add("filter", 0, nullptr, nullptr, 0), name.c_str());
      patterns_.push_back(ChooserPattern(pattern));
    }
    if (patterns_.empty()) {
      filterChoice->add("All files", 0, nullptr, nullptr, 0);
      patterns_.push_back("*");
    }
    filterChoice->value(0);
    filterChoice->callback(OnFilter, this);
    y += kRow + kGap;
  }
  messageBox = new Fl_Box(kMargin, y, W - 2 * kMargin, kRow);
  messageBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  messageBox->labelcolor(FL_RED);

  cancelButton = new Fl_Button(W - 2 * (kButtonWidth + kMargin), H - 30 - kMargin, kButtonWidth, 30, "Cancel");
  cancelButton->callback(OnCancel, this);
  okButton = new Fl_Return_Button(W - kButtonWidth - kMargin, H - 30 - kMargin, kButtonWidth, 30, "OK");
  okButton->callback(OnAccept, this);
  callback(OnCancel, this);  // the close box and Escape
  size_range(kWidth, kHeight, kWidth, kHeight);
  end();

  ApplyFilter();
  ShowFolder(ChooserStartFolder(request.startFolder));
}

std::string cFileChooser::Run() {
  show();
  nameField->take_focus();
  while (shown()) Fl::wait();
  return accepted_ ? chosen_ : "";
}

std::string cFileChooser::Message() const { return message_; }

// A refused name stays in the field to be mended, with the cursor at its end: the toolkit
// selects the whole text on Return, and the next key would replace it all.
void cFileChooser::Say(const std::string& text) {
  message_ = text;
  messageBox->copy_label(text.c_str());
  messageBox->redraw();
  if (!text.empty()) nameField->position(nameField->size());
}

void cFileChooser::ShowFolder(const std::string& folder) {
  folder_ = Normal(folder);
  folderText_ = folder_;
  folderLabel->label(folderText_.c_str());
  folderLabel->redraw();
  list->load(folder_.c_str());
  // Hidden entries stay hidden, as a desktop's file manager keeps them (a typed name still
  // reaches them); the root folder has no parent to go up to.
  for (int i = list->size(); i >= 1; --i) {
    const std::string entry = list->text(i) ? list->text(i) : "";
    if (entry.starts_with('.') && (entry != "../" || folder_ == "/")) list->remove(i);
  }
  nameField->value("");
  Say("");
}

void cFileChooser::ApplyFilter() {
  if (!filterChoice) return;
  const int k = filterChoice->value();
  list->filter(patterns_[k >= 0 && static_cast<size_t>(k) < patterns_.size() ? k : 0].c_str());
  if (!folder_.empty()) ShowFolder(folder_);
}

// The typed text as a path: an absolute path as it stands, "~" for the home folder, anything
// else inside the folder shown.
std::string cFileChooser::Resolve(const std::string& typed) const {
  const std::string text = Trimmed(typed);
  if (text.empty()) return folder_;
  if (text.front() == '/') return Normal(text);
  if (text == "~" || text.starts_with("~/")) return Normal(HomeFolder() + text.substr(1));
  return Normal(fs::path(folder_) / text);
}

void cFileChooser::Accept() {
  const std::string path = Resolve(nameField->value());
  if (request_.kind == ChooserKind::kFolder)
    AcceptFolder(path);
  else
    AcceptFile(path);
}

// A folder that does not exist yet is taken as typed, when its parent folder exists: whoever
// writes into it makes it, and can take it back when what it writes fails.
void cFileChooser::AcceptFolder(const std::string& path) {
  if (IsFolder(path)) return Finish(path);
  if (Exists(path)) return Say("Not a folder: " + path);
  const std::string parent = fs::path(path).parent_path().string();
  if (!IsFolder(parent)) return Say("No such folder: " + parent);
  Finish(path);
}

// A folder named opens; a file is taken when the chooser's rules allow it.
void cFileChooser::AcceptFile(std::string path) {
  if (Trimmed(nameField->value()).empty()) return Say("Type or choose a file name.");
  if (IsFolder(path)) return ShowFolder(path);
  const bool save = request_.kind == ChooserKind::kSave;
  if (save && !request_.defaultExtension.empty() && fs::path(path).extension().empty())
    path += "." + request_.defaultExtension;
  if (!save && request_.mustExist && !Exists(path)) return Say("No such file: " + path);
  const std::string parent = fs::path(path).parent_path().string();
  if (!IsFolder(parent)) return Say("No such folder: " + parent);
  if (save && request_.overwritePrompt && Exists(path)) {
    const std::string question = path + " already exists.\nDo you want to replace it?";
    if (vo::os::MessageBox(question, request_.title, vo::os::MB_YESNO | vo::os::MB_ICONEXCLAMATION) != vo::os::IDYES)
      return;
  }
  Finish(path);
}

void cFileChooser::Finish(const std::string& path) {
  chosen_ = path;
  accepted_ = true;
  gLastFolder = request_.kind == ChooserKind::kFolder ? path : fs::path(path).parent_path().string();
  hide();
}

void cFileChooser::Cancel() {
  accepted_ = false;
  chosen_.clear();
  hide();
}

bool cFileChooser::MakeFolder(const std::string& name) {
  const std::string text = Trimmed(name);
  if (text.empty()) return false;
  const std::string path = Resolve(text);
  std::error_code error;
  if (!fs::create_directory(path, error)) {
    Say("Cannot make the folder " + path + (error ? ": " + error.message() : ": it exists"));
    return false;
  }
  const std::string parent = fs::path(path).parent_path().string();
  ShowFolder(parent);
  const std::string entry = fs::path(path).filename().string() + "/";
  for (int i = 1; i <= list->size(); ++i)
    if (list->text(i) && entry == list->text(i)) list->select(i);
  // Chosen in the name field: Return or OK accepts the new folder in a folder chooser, and
  // opens it in a save chooser.
  nameField->value(fs::path(path).filename().c_str());
  nameField->take_focus();
  return true;
}

// A click names the entry in the name field; a double click opens a folder or takes a file.
void cFileChooser::OnListClick() {
  const int line = list->value();
  const char* text = line > 0 ? list->text(line) : nullptr;
  if (!text) return;
  std::string entry = text;
  const bool folder = IsFolderEntry(entry);
  if (folder) entry.pop_back();
  if (Fl::event_clicks() > 0 && Fl::event() == FL_RELEASE) {
    Fl::event_clicks(0);
    if (folder) return ShowFolder(Resolve(entry));
    nameField->value(entry.c_str());
    return Accept();
  }
  nameField->value(entry.c_str());
}

void cFileChooser::OnAccept(Fl_Widget*, void* chooser) { Of(chooser)->Accept(); }
void cFileChooser::OnCancel(Fl_Widget*, void* chooser) { Of(chooser)->Cancel(); }
void cFileChooser::OnList(Fl_Widget*, void* chooser) { Of(chooser)->OnListClick(); }
void cFileChooser::OnFilter(Fl_Widget*, void* chooser) { Of(chooser)->ApplyFilter(); }

void cFileChooser::OnUp(Fl_Widget*, void* chooser) {
  cFileChooser* self = Of(chooser);
  self->ShowFolder(fs::path(self->folder_).parent_path().string());
}

void cFileChooser::OnNewFolder(Fl_Widget*, void* chooser) {
  fl_message_title("New folder");
  if (const char* name = fl_input("Name of the new folder:", "")) Of(chooser)->MakeFolder(name);
}
