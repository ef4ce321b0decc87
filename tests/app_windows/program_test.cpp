// The program itself, driven from outside as a user would: it starts, shows its window with
// the right title, and Escape asks before it quits; "No" keeps it running, "Yes" ends it with
// exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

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
