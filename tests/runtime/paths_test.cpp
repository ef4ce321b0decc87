/*
 * Tests the runtime's path helpers, program and folder strings, folder creation, file locator,
 * temporary files and file and folder dialogs through their C-style entry points. The Take helpers
 * turn each returned string into a std::string and pass the buffer to Kill, so a check can compare
 * text in one expression. TempDir and ScopedEnv give a test a fresh folder and an environment
 * variable that are undone at scope end. Dialog tests plan answers on a ScriptedUiResponder, make
 * the calls, then read back the requests it recorded.
 */
#include "runtime/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/os/utf.h"

namespace {

namespace fs = std::filesystem;
using vo::os::ToUtf16;
using vo::os::ToUtf8;

// Takes ownership of a returned wide string: its UTF-8 text, or "<null>".
std::string Take(wch* s) {
  // A null result becomes "<null>" so tables can state failure as text; e.g. part 1 of
  // "/home/u/dir.x/file" expects "<null>".
  if (!s) return "<null>";
  std::string text = ToUtf8(s);
  // The text is copied out before Kill, so the returned string never refers to the buffer just
  // handed back.
  Kill(s);
  return text;
}

// The same for the 8-bit results of the A entry points.
std::string Take(char* s) {
  if (!s) return "<null>";
  std::string text = s;
  Kill(s);
  return text;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vo_paths_XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside pattern's own buffer, which is why pattern is a mutable
    // string passed by data(); the returned name becomes path.
    path = ::mkdtemp(pattern.data());
  }
  // remove_all deletes the folder together with everything a test put in it.
  ~TempDir() { fs::remove_all(path); }
  std::string str() const { return path.string(); }
};

// Writes one byte so the file exists; the locator tests only need it to be found.
void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// Sets an environment variable for one scope.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(const char* n, const std::string& value) : name(n) {
    // old stays empty when the variable was unset, so the destructor knows to unset rather than
    // restore it.
    if (const char* v = std::getenv(n)) old = v;
    ::setenv(n, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old) ::setenv(name.c_str(), old->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
};

// As the cases expect: part 1 is the extension, 2 the name without it, 3 the name with it, 4 the
// folder with its separator, 5 the drive, and 9 the whole path.
TEST(PathArithmetic, FractionTable) {
  struct Case {
    const char* path;
    u32 part;
    const char* expected;
  } cases[] = {
      {"/home/u/dir.x/file", 1, "<null>"},
      {"/home/u/dir.x/file", 2, "file"},
      {"/home/u/dir.x/file", 3, "file"},
      {"/home/u/dir.x/file", 4, "/home/u/dir.x/"},
      {"a.tar.gz", 1, "gz"},
      {"a.tar.gz", 2, "a.tar"},
      {"a.tar.gz", 4, "<null>"},
      {"/data/run/acqus", 3, "acqus"},
      {"/data/run/", 3, ""},
      {"/f", 4, "/"},
      {"run\\acqus", 3, "acqus"},  // a '\' built by the program counts as a separator
      {"run\\acqus", 4, "run\\"},
      {"/data/scan.01/fid.", 1, ""},
      {"C:\\x", 5, "C"},
      {"/data/a:b", 5, "<null>"},  // a ':' inside a Linux path is no drive
      {":x", 5, "<null>"},
      {"/data/x.txt", 9, "/data/x.txt"},
  };
  for (const auto& c : cases) {
    std::u16string path = ToUtf16(c.path);
    // The entry point takes UTF-16, so each path is converted first; the message names the failing
    // case.
    EXPECT_EQ(Take(NewFilePathFraction(path.c_str(), c.part)), c.expected) << c.path << " part " << c.part;
  }
  EXPECT_EQ(NewFilePathFraction(nullptr, 3), nullptr);
}

TEST(PathArithmetic, NameOffsetTable) {
  struct Case {
    const char16_t* path;
    u64 offset;
  } cases[] = {{u"/a/bc", 3}, {u"bc", 0}, {u"", 0}, {u"/", 1}, {u"a\\b/c", 4}, {u"a:b", 0}};
  for (const auto& c : cases) EXPECT_EQ(OffsetToCleanNameInPath(c.path), c.offset) << ToUtf8(c.path);
  EXPECT_EQ(OffsetToCleanNameInPath(nullptr), 0u);
}

TEST(PathArithmetic, CombinationTable) {
  struct Case {
    const char16_t* folder;
    const char16_t* name;
    const char* expected;
  } cases[] = {
      {u"/x/", u"f", "/x/f"}, {u"/x", u"f", "/x/f"}, {u"", u"f", "/f"},
      {u"run\\", u"acqus", "run\\acqus"}, {nullptr, u"f", "/f"}, {u"/x", u"", "/x/"},
  };
  // One separator joins folder and name: "/x" and "/x/" both give "/x/f", and an empty or null
  // folder gives "/f".
  for (const auto& c : cases) EXPECT_EQ(Take(NewFilePathCombination(c.folder, c.name)), c.expected);
}

TEST(PathArithmetic, AppendCharIfMissing) {
  // Eight units leave room for the appended '/'; the second call finds '/' already last and
  // changes nothing.
  wch w[8] = u"/a";
  AppendCharIfMissing(w, u'/');
  EXPECT_EQ(std::u16string(w), u"/a/");
  AppendCharIfMissing(w, u'/');
  EXPECT_EQ(std::u16string(w), u"/a/");
  char a[8] = "";
  AppendCharIfMissingA(a, '/');
  EXPECT_STREQ(a, "/");
  // A null buffer is accepted; the call must return without touching anything.
  AppendCharIfMissingA(nullptr, '/');
}

TEST(SystemStrings, ProgramAndFolders) {
  TempDir tmp;
  // TMPDIR points at a fresh folder so the expected temporary folder is known.
  ScopedEnv env("TMPDIR", tmp.str());
  std::string exe = Take(OsStringNewCopy(6));
  std::string folder = Take(OsStringNewCopy(7));
  std::string file = Take(OsStringNewCopy(8));
  std::string name = Take(OsStringNewCopy(9));
  // The program's path, its folder and its file name are checked against /proc/self/exe and
  // against each other.
  EXPECT_EQ(exe, fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(folder + file, exe);
  EXPECT_EQ(folder.back(), '/');
  EXPECT_NE(file.find('/'), 0u);
  // The name is the file up to its last '.', or the whole file when it has none: "tool.bin" would
  // give "tool".
  EXPECT_EQ(name, file.substr(0, file.rfind('.') == std::string::npos ? file.size() : file.rfind('.')));
  EXPECT_EQ(Take(OsStringNewCopy(4)), tmp.str() + "/");
  EXPECT_EQ(Take(OsStringNewCopy(5)), fs::current_path().string() + "/");
  for (u32 code : {1u, 2u, 3u}) EXPECT_EQ(Take(OsStringNewCopy(code)).back(), '/') << code;
  EXPECT_EQ(OsStringNewCopy(11), nullptr);
  EXPECT_EQ(OsStringNewCopy(0), nullptr);
  EXPECT_EQ(Take(OsStringNewCopyA(7)), folder);
  // Successful calls leave OsLastError at zero.
  EXPECT_EQ(OsLastError, 0u);
}

TEST(SystemStrings, TemporaryFolderDefaultsToTmp) {
  // An empty TMPDIR is treated like an unset one, so the folder falls back to /tmp/.
  ScopedEnv env("TMPDIR", "");
  EXPECT_EQ(Take(OsStringNewCopy(4)), "/tmp/");
}

TEST(SystemStrings, CommandLine) {
  std::string wide = Take(OsStringNewCopy(10));
  std::string whole = Take(OsStringNewCopyA(10));
  // The 8-bit form starts with the program itself; the wide form leaves it out.
  EXPECT_NE(whole.find("test_runtime"), std::string::npos);
  EXPECT_EQ(wide.find("test_runtime"), std::string::npos);
  // A run without arguments gives an empty wide line; otherwise it ends with a space.
  if (!wide.empty()) {
    EXPECT_EQ(wide.back(), ' ');
  }
}

TEST(Folders, CreateFolderStatuses) {
  TempDir tmp;
  std::u16string fresh = ToUtf16(tmp.str() + "/new");
  EXPECT_EQ(OsCreateFolder(fresh.c_str()), 0u);
  EXPECT_TRUE(fs::is_directory(tmp.path / "new"));
  // Creating an existing folder fails and also sets OsLastError; a missing parent gives its own
  // status.
  EXPECT_EQ(OsCreateFolder(fresh.c_str()), VO_ERR_FILE_SYSTEM);  // exists already
  EXPECT_EQ(OsLastError, VO_ERR_FILE_SYSTEM);
  std::u16string deep = ToUtf16(tmp.str() + "/missing/new");
  EXPECT_EQ(OsCreateFolder(deep.c_str()), VO_ERR_MISSING_FOLDER);  // missing folder
  // The A form accepts '\' as a separator, so "\\other" creates "other" inside tmp.
  EXPECT_EQ(OsCreateFolderA((tmp.str() + "\\other").c_str()), 0u);
  EXPECT_TRUE(fs::is_directory(tmp.path / "other"));
}

// The locator's order: an absolute name as given; a given search path in its order; without
// one the program's folder, the current folder, then PATH.
TEST(FileLocator, SearchOrder) {
  TempDir a, b, cwd;
  Touch(a.path / "tool.cfg");
  Touch(b.path / "tool.cfg");
  Touch(b.path / "only.cfg");
  std::u16string list = ToUtf16(a.str() + ";" + b.str());
  wch* part = nullptr;
  // The list is ';'-separated and a comes first, so a's tool.cfg wins; part receives the file name
  // inside found.
  wch* found = NewFilePathLocator(u"tool", u"cfg", list.c_str(), &part);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(ToUtf8(part), "tool.cfg");
  EXPECT_EQ(Take(found), (a.path / "tool.cfg").string());
  // The extension may carry a leading dot; a name that already has one keeps it and "txt" is not
  // added.
  EXPECT_EQ(Take(NewFilePathLocator(u"only", u".cfg", list.c_str(), nullptr)), (b.path / "only.cfg").string());
  EXPECT_EQ(Take(NewFilePathLocator(u"tool.cfg", u"txt", list.c_str(), nullptr)), (a.path / "tool.cfg").string());

  // part is made non-null so the check below proves failure resets it to null.
  part = part + 1;  // stale value must be cleared on failure
  EXPECT_EQ(NewFilePathLocator(u"absent", u"cfg", list.c_str(), &part), nullptr);
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FILE);

  std::u16string absolute = ToUtf16((b.path / "only.cfg").string());
  EXPECT_EQ(Take(NewFilePathLocator(absolute.c_str(), nullptr, list.c_str(), nullptr)), (b.path / "only.cfg").string());

  // Without a search path: the current folder comes before PATH, the program's folder first.
  Touch(cwd.path / "tool.cfg");
  fs::path home = fs::current_path();
  // This changes the whole process's current folder, so it is put back after the block.
  fs::current_path(cwd.path);
  {
    ScopedEnv path("PATH", a.str());
    EXPECT_EQ(Take(NewFilePathLocator(u"tool.cfg", nullptr, nullptr, nullptr)), (cwd.path / "tool.cfg").string());
    // An empty list is a search path with no folders, so nothing is found, unlike a null list.
    EXPECT_EQ(Take(NewFilePathLocator(u"tool.cfg", nullptr, u"", nullptr)), "<null>");  // empty list
    fs::remove(cwd.path / "tool.cfg");
    EXPECT_EQ(Take(NewFilePathLocator(u"tool.cfg", nullptr, nullptr, nullptr)), (a.path / "tool.cfg").string());
    // The probe lies beside the program and in the current folder, and the program's folder must
    // win; it is removed by hand since no TempDir owns that folder.
    fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "vo_locator_probe.cfg";
    Touch(beside);
    Touch(cwd.path / "vo_locator_probe.cfg");
    EXPECT_EQ(Take(NewFilePathLocator(u"vo_locator_probe", u"cfg", nullptr, nullptr)), beside.string());
    fs::remove(beside);
  }
  fs::current_path(home);
}

TEST(TemporaryFiles, CreatedExclusivelyInTheTemporaryFolder) {
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.str());
  std::set<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // Number 0 asks for a new file each call; the set proves all 40 names differ.
    wch* made = NewCreateTemporaryFile(nullptr, u"~VOX", 0);
    ASSERT_NE(made, nullptr);
    std::string name = Take(made);
    EXPECT_EQ(name.rfind(tmp.str() + "/~VO", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(fs::file_size(name), 0u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 40u);  // every call made a file of its own

  std::u16string folder = ToUtf16(tmp.str());
  // A given number forms the name in uppercase hex: 0x1A2B gives "ab1A2B.TMP", and no file is
  // created.
  std::string given = Take(NewCreateTemporaryFile(folder.c_str(), u"ab", 0x1A2B));
  EXPECT_EQ(given, tmp.str() + "/ab1A2B.TMP");
  EXPECT_FALSE(fs::exists(given));  // a given number only forms the name

  wch* sized = NewCreateTemporaryFile(folder.c_str(), u"~VO", 0);
  ASSERT_NE(sized, nullptr);
  // Writing the 512th unit checks that the buffer really is that large.
  sized[511] = 0;  // the result has room for 512 units
  Kill(sized);

  std::u16string missing = ToUtf16(tmp.str() + "/none");
  // A folder that does not exist gives null and sets OsLastError.
  EXPECT_EQ(NewCreateTemporaryFile(missing.c_str(), u"~VO", 0), nullptr);
  EXPECT_NE(OsLastError, 0u);
}

TEST(FileDialog, RequestsAndAnswers) {
  vo::os::ScriptedUiResponder ui;
  // Answers are consumed in planned order: a chosen file, a user cancel, then a failure whose code
  // comes back through OsLastError.
  ui.PlanFile("/data/exp1/acqus");
  ui.PlanFileCancel(0);
  ui.PlanFileCancel(0x3002);
  u32 inout = 0;
  // Only the user's cancel counts as one; a chosen file and a failing dialog do not.
  const u64 cancels = vo::os::CancelledDialogCount();
  EXPECT_EQ(Take(NewOsFileSelectDialog(u"Open", u"/data", u"txt", nullptr, 0x2, nullptr, &inout)), "/data/exp1/acqus");
  EXPECT_EQ(inout, 0x2u);  // the caller's own flag word comes back
  EXPECT_EQ(vo::os::CancelledDialogCount(), cancels);
  // The filter string holds '|'-separated label and pattern pairs, here two filters.
  EXPECT_EQ(NewOsFileSelectDialog(u"Save", nullptr, nullptr, u"Text:|*.txt|CSV:|*.csv|", 0x40001, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(OsLastError, 0u);
  EXPECT_EQ(vo::os::CancelledDialogCount(), cancels + 1);
  inout = 0x1234;
  EXPECT_EQ(NewOsFileSelectDialog(u"Own", nullptr, nullptr, nullptr, 0x120000, nullptr, &inout), nullptr);
  EXPECT_EQ(OsLastError, 0x3002u);
  EXPECT_EQ(inout, 0x120000u);
  EXPECT_EQ(vo::os::CancelledDialogCount(), cancels + 1);

  auto dialogs = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(dialogs.size(), 3u);
  const auto& open = dialogs[0].file;
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.title, "Open");
  EXPECT_EQ(open.initialFolder, "/data");
  EXPECT_EQ(open.defaultExtension, "txt");
  ASSERT_EQ(open.filters.size(), 1u);
  // With no filter string, one "All:" filter for "*.*" is used.
  EXPECT_EQ(open.filters[0], (std::pair<std::string, std::string>{"All:", "*.*"}));
  EXPECT_EQ(open.options, 0x22080Cu | 0x1000u);
  const auto& save = dialogs[1].file;
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.filters.size(), 2u);
  EXPECT_EQ(save.filters[1].second, "*.csv");
  EXPECT_EQ(save.options, 0x22080Cu | 0x2u | 0x8000u);
  EXPECT_EQ(dialogs[2].file.options, 0x1234u);  // bit 20: the in/out word is the option word
  // A simple beep before each dialog except the one with bit 17.
  auto beeps = ui.Of(vo::os::UiRequest::kMessageBeep);
  // 0x120000 contains bit 17 (0x20000), so of the three dialogs only the first two beep.
  ASSERT_EQ(beeps.size(), 2u);
  EXPECT_EQ(beeps[0].code, 0xFFFFFFFFu);
}

TEST(FileDialog, DefaultHooksCancelAtOnce) {
  // Without a scripted responder the default hooks cancel: the file dialog gives null, the folder
  // dialog an empty string that still goes to Kill.
  EXPECT_EQ(NewOsFileSelectDialog(u"t", nullptr, nullptr, nullptr, 0, nullptr, nullptr), nullptr);
  wch* folder = NewOsFolderSelectDialog(u"t", 0, nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder[0], 0);
  Kill(folder);
}

TEST(FolderDialog, ChosenOrEmpty) {
  vo::os::ScriptedUiResponder ui;
  ui.PlanFolder("/data/exp 1");
  ui.PlanFolderCancel();
  const u64 cancels = vo::os::CancelledDialogCount();
  wch* chosen = NewOsFolderSelectDialog(u"Pick", 0x1, nullptr);
  EXPECT_EQ(ToUtf8(chosen), "/data/exp 1");
  // Writing the 260th unit checks the buffer's size.
  chosen[259] = 0;  // 260 units
  Kill(chosen);
  EXPECT_EQ(vo::os::CancelledDialogCount(), cancels);
  // A cancelled folder dialog yields an empty string rather than null, and adds one to the cancel
  // count.
  EXPECT_EQ(Take(NewOsFolderSelectDialog(u"Pick", 0, nullptr)), "");
  EXPECT_EQ(vo::os::CancelledDialogCount(), cancels + 1);
  auto asked = ui.Of(vo::os::UiRequest::kFolderDialog);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Pick");
  EXPECT_EQ(asked[0].code, 0x51u);
}

}  // namespace
