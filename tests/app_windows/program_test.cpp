// The program itself, driven from outside as a user would: it starts, shows its window with
// the right title, and Escape asks before it quits; "No" keeps it running, "Yes" ends it with
// exit code 0. A whole session opens the example by typing its path into File > Open, runs
// all processing, shows the three plots, exports into a new folder and quits.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/vo_types.h"

extern char** environ;

namespace {

// Runs a shell command and returns its first output line.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, pipe)) text = line;
    ::pclose(pipe);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The id of the newest window whose name begins with the text, waiting up to `seconds`.
std::string WaitForWindow(const std::string& name, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    const std::string id = Output("xdotool search --onlyvisible --name '^" + name + "' 2>/dev/null | tail -1");
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

void Key(const std::string& window, const std::string& key) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key " + key).c_str()), 0);
}

void Type(const std::string& window, const std::string& text) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " type --delay 100 " + text).c_str()), 0);
}

// The exit status once the program has ended, -1 while it still runs after `seconds`.
int WaitForExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

TEST(Program, EscapeAsksAndYesQuitsWithExitCodeZero) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests need a display: run them with bash setup.sh test";
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is needed (bash setup.sh test installs it)";
  pid_t pid = 0;
  const char* argv[] = {TARNIK_PROGRAM, nullptr};
  ASSERT_EQ(::posix_spawn(&pid, TARNIK_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);

  const std::string main = WaitForWindow("Tarnik 1.0.483", 60);
  ASSERT_FALSE(main.empty()) << "no window titled Tarnik 1.0.483";
  EXPECT_EQ(Output("xdotool getwindowname " + main), "Tarnik 1.0.483");

  // Escape, then "No" (the question's Escape): the program goes on.
  Key(main, "Escape");
  std::string question = WaitForWindow("Tarnik$", 20);
  ASSERT_FALSE(question.empty()) << "no quit question";
  Key(question, "Escape");
  EXPECT_EQ(WaitForExit(pid, 2), -1) << "the program ended on No";

  // Escape, then "Yes" (the question's Return button): the program ends with code 0.
  Key(main, "Escape");
  question = WaitForWindow("Tarnik$", 20);
  ASSERT_FALSE(question.empty()) << "no quit question";
  Key(question, "Return");
  const int code = WaitForExit(pid, 60);
  if (code == -1) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A picture of a window taken from outside, as a binary PPM read back.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Marked(int x, int y) const {
    const unsigned char* p = &rgb[3 * (static_cast<u64>(y) * w + x)];
    const bool white = p[0] > 240 && p[1] > 240 && p[2] > 240;
    const bool grey = p[0] == p[1] && p[1] == p[2] && p[0] > 180;
    return !(white || grey);
  }
  u64 MarkedIn(int x0, int y0, int x1, int y1) const {
    u64 n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Marked(x, y);
    return n;
  }
};

Picture TakePicture(const std::string& window, const fs::path& file) {
  Picture picture;
  if (std::system(("import -window " + window + " -depth 8 ppm:'" + file.string() + "'").c_str()) != 0) return picture;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> picture.w >> picture.h >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255 || picture.w <= 0 || picture.h <= 0) return Picture{};
  picture.rgb.resize(3 * static_cast<u64>(picture.w) * picture.h);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  return in ? picture : Picture{};
}

// The program started in `folder`; it is killed when the test ends before it did.
class Session {
 public:
  explicit Session(const fs::path& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const char* argv[] = {TARNIK_PROGRAM, nullptr};
    if (::posix_spawn(&pid_, TARNIK_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Session() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  int WaitForExit(int seconds) {
    const int code = ::WaitForExit(pid_, seconds);
    if (code != -1) pid_ = 0;
    return code;
  }

 private:
  pid_t pid_ = 0;
};

// The files a folder holds, waiting up to `seconds` for them to appear.
bool WaitForFiles(const fs::path& folder, const std::vector<std::string>& names, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    bool all = true;
    for (const std::string& name : names) all = all && fs::exists(folder / name);
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A whole session as a chemist has it: the example opened by typing its absolute path into
// File > Open, all processing run, the FID-processed data exported into a new folder made in
// the folder dialog (the transformed data are no FIDs to export), and quit.
TEST(Program, OpensTheExampleByItsPathRunsAllExportsToANewFolderAndQuits) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests need a display: run them with bash setup.sh test";
  ASSERT_EQ(std::system("command -v xdotool >/dev/null && command -v import >/dev/null"), 0)
      << "xdotool and imagemagick are needed (bash setup.sh test installs them)";
  const fs::path scratch = fs::temp_directory_path() / ("tarnik_session_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "elsewhere");
  const fs::path example = scratch / "viza-1H";
  fs::copy(fs::path(TARNIK_SOURCE_DIR) / "examples" / "viza-1H", example);
  // Started in another folder: the path typed, leading "/" included, must carry the chooser.
  Session session(scratch / "elsewhere");
  ASSERT_NE(session.pid(), 0);

  const std::string main = WaitForWindow("Tarnik 1.0.483$", 60);
  ASSERT_FALSE(main.empty()) << "no window titled Tarnik 1.0.483";
  Key(main, "alt+f Down Down Return");
  const std::string chooser = WaitForWindow("Specify an existing Bruker data file", 30);
  ASSERT_FALSE(chooser.empty()) << "no file chooser";
  Type(chooser, "'" + (example / "ser").string() + "'");
  Key(chooser, "Return");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // Processing > Run all. The program takes keys again once it is done: the quit question
  // comes after the processing, and "No" keeps the program.
  Key(main, "ctrl+a");
  Key(main, "Escape");
  std::string question = WaitForWindow("Tarnik$", 180);
  ASSERT_FALSE(question.empty()) << "no quit question after processing";
  Key(question, "Escape");
  std::this_thread::sleep_for(std::chrono::seconds(1));

  const Picture shot = TakePicture(main, scratch / "session.ppm");
  ASSERT_EQ(shot.w, 1000);
  ASSERT_EQ(shot.h, 700);
  // The projection's curve left of its axis, the 2D map's strips (one for each of the 128
  // rows of the diffusion grid), the 1D plot's lines.
  EXPECT_GT(shot.MarkedIn(5, 30, 150, 650), 200u) << "the projection";
  u64 stripRows = 0;
  for (int y = 30; y < 650; ++y) stripRows += shot.Marked(230, y);
  EXPECT_GE(stripRows, 120u) << "the 2D map after the transform";
  EXPECT_GT(shot.MarkedIn(505, 30, 995, 650), 1000u) << "the 1D spectrum";

  // Undo the transform, then File > Export... as "Bruker TopSpin" (the third format).
  Key(main, "ctrl+z");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Key(main, "alt+f Down Down Down Return");
  const std::string exporter = WaitForWindow("Export Plot", 30);
  ASSERT_FALSE(exporter.empty()) << "no export dialog";
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + exporter + " mousemove --window " + exporter +
                         " 160 122 click 1").c_str()),
            0);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_EQ(std::system("xdotool key Down Down Return"), 0);
  Key(exporter, "Return");
  // The folder dialog starts where the data came from; its New folder button makes
  // "exported" there, and Return accepts the new folder.
  const std::string folders = WaitForWindow("Select or create a folder", 30);
  ASSERT_FALSE(folders.empty()) << "no folder dialog";
  Key(folders, "alt+n");
  const std::string name = WaitForWindow("New folder", 20);
  ASSERT_FALSE(name.empty()) << "no question for the new folder's name";
  Type(name, "exported");
  Key(name, "Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(fs::is_directory(example / "exported"));
  Key(folders, "Return");
  EXPECT_TRUE(WaitForFiles(example / "exported", {"ser", "acqus", "acqu2s", "difflist"}, 30))
      << "the set exported into the new folder";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Output("xdotool search --onlyvisible --name '^Export Plot' 2>/dev/null"), "") << "closed after success";

  // Escape, then "Yes": the program ends with exit code 0.
  Key(main, "Escape");
  question = WaitForWindow("Tarnik$", 20);
  ASSERT_FALSE(question.empty()) << "no quit question";
  Key(question, "Return");
  EXPECT_EQ(session.WaitForExit(60), 0);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

}  // namespace
