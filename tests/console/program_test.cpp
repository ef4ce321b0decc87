// The console-kind program run from outside with its standard input piped from a file, as a
// person uses it: the front end and the calculators answer through their menus, each value
// is checked against the physics formula or the nuclide table, and the end of the input ends
// the program with the status the last command left (0 when it succeeded).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/calculator_cases.h"

namespace {

namespace fs = std::filesystem;
using namespace calc_test;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs the program with the input and, when given, its one argument.
ProgramRun RunProgram(const std::string& input, const std::string& argument = "",
                      const char* program = TARNIK_CONSOLE_PROGRAM) {
  const fs::path folder = fs::path(testing::TempDir()) / ("tarnik_console_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path in = folder / "input.txt", out = folder / "output.txt";
  std::ofstream(in, std::ios::binary) << input;
  const std::string command =
      std::string("'") + program + "' " + argument + " < '" + in.string() + "' > '" + out.string() + "'";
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

// The exit code is the status the last command left in the context: a failed item whose
// command set it (the task setup, the evaluation without data, a manual that cannot be
// opened) ends the program with its code; an item refused before any command (export or
// selection without data) leaves it 0.
TEST(ConsoleProgram, TheEndOfTheInputEndsTheProgramWithTheLastStatus) {
  struct Case {
    const char* input;
    const char* shows;
    int exitCode;
  } cases[] = {
      {"", "\t Main MENU:", 0},
      {"t", " Error 9: Not yet implemented", 9},
      {"x.q", " Error 14: Missing input data", 0},
      {"uct1\n", " Larmor frequency: 42.576388", 0},
      {"uci13C\n", "\n Gamma ratio [MHz/T]   10.7", 0},
      {"hq", "\n\t Help MENU:", 0},
      {"q", " other", 0},
      // Items that need data or a file the machine has not say why, and the menu goes on.
      {"s", " Error 14: Missing input data", 0},
      {"e", " Error 14: Missing input data", 14},
      {"hm", " Error 56: Missing file", 56},
      {"t.q", " Error 9: Not yet implemented", 9},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.input << run.output;
    EXPECT_NE(run.output.find(c.shows), std::string::npos) << c.input << run.output;
  }
}

// Every conversion of the calculators through the physics root, and the NMR calculator's
// also through the front end's Utilities menu.
TEST(ConsoleProgram, CalculatorsPrintTheFormulasValue) {
  for (const ConversionCase& c : ConversionCases()) {
    const std::string answers = Lines(c.answers);
    const ProgramRun run = RunProgram(c.keys + answers, "--physics");
    EXPECT_EQ(run.exitCode, 0) << c.keys << run.output;
    ExpectConversion(c, run.output);
    if (std::string(c.keys).starts_with("9a")) {
      const ProgramRun front = RunProgram("uc" + std::string(c.keys + 2) + answers);
      EXPECT_EQ(front.exitCode, 0) << c.keys << front.output;
      ExpectConversion(c, front.output);
    }
  }
}

// One nuclide after another until a name the table does not know, which the menu reports.
TEST(ConsoleProgram, NuclideInfoFollowsTheNuclideTable) {
  const std::vector<std::string> names = {"1H", "2H", "13C", "15N", "17O", "19F", "29Si", "31P"};
  std::vector<std::string> answers = names;
  answers.push_back("Unobtainium");
  const ProgramRun run = RunProgram("uci" + Lines(answers));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string question = "Which nuclide are you interested in?";
  size_t at = run.output.find(question);
  for (const std::string& name : names) {
    ASSERT_NE(at, std::string::npos) << name << run.output;
    const size_t next = run.output.find(question, at + 1);
    ExpectNuclideBlock(run.output.substr(at, next - at), name.c_str());
    at = next;
  }
  EXPECT_TRUE(Has(run.output, "\n ! Nuclide not found !\n ..........\n")) << run.output;
  EXPECT_TRUE(Has(run.output, " Error 13: Missing list item")) << run.output;
}

// A program linked to the static library that names only LibCommand and the info block gets
// the front end from LC_RUN: the linker brings it because LC_RUN names it.
TEST(ConsoleProgram, StaticallyLinkedProgramGetsTheFrontEndFromRunAlone) {
  const struct {
    const char* input;
    int exitCode;
  } cases[] = {{"", 0}, {"t", 9}};
  for (const auto& c : cases) {
    const ProgramRun run = RunProgram(c.input, "", CONSOLE_KIND_STATIC_PROGRAM);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.input << run.output;
    EXPECT_TRUE(Has(run.output, "\t Main MENU:")) << run.output;
  }
}

TEST(ConsoleProgram, AnUnknownArgumentIsRefused) {
  const ProgramRun run = RunProgram("", "--nonsense");
  EXPECT_EQ(run.exitCode, 25);
  EXPECT_FALSE(Has(run.output, "Main MENU")) << run.output;
}

}  // namespace
