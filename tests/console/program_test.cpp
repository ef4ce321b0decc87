// The console-kind program run from outside with its standard input piped from a file: the
// front end answers through its menus, and the end of the input ends the program with 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

ProgramRun RunProgram(const std::string& input) {
  const fs::path folder = fs::path(testing::TempDir()) / ("tarnik_console_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path in = folder / "input.txt", out = folder / "output.txt";
  std::ofstream(in, std::ios::binary) << input;
  const std::string command =
      std::string("'") + TARNIK_CONSOLE_PROGRAM + "' < '" + in.string() + "' > '" + out.string() + "'";
  const int status = std::system(command.c_str());
  ProgramRun run;
  if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::ifstream text(out, std::ios::binary);
  std::stringstream all;
  all << text.rdbuf();
  run.output = all.str();
  fs::remove_all(folder);
  return run;
}

TEST(ConsoleProgram, TheEndOfTheInputEndsTheProgramWithZero) {
  struct Case {
    const char* input;
    const char* shows;
  } cases[] = {
      {"", "\t Main MENU:"},
      {"t", " Error 9: Not yet implemented"},  // a failed item does not become the exit code
      {"x.q", " Error 14: Missing input data"},
      {"uct1\n", " Larmor frequency: 42.576388"},
      {"uci13C\n", "\n Gamma ratio [MHz/T]   10.7"},
      {"hv", "\n\t Help MENU:"},
      {"q", " other"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.input);
    EXPECT_EQ(run.exitCode, 0) << c.input << run.output;
    EXPECT_NE(run.output.find(c.shows), std::string::npos) << c.input << run.output;
  }
}

}  // namespace
