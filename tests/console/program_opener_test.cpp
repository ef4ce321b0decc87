// The console program installs nothing of its own for the desktop: its manual, web and mail
// items open with the library's default opener. A stand-in opener on PATH notes what it was
// asked to open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(ConsoleProgram, ManualWebAndMailItemsUseTheDesktopOpener) {
  const fs::path folder = fs::path(testing::TempDir()) / ("tarnik_console_opener_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path log = folder / "opened.txt", input = folder / "input.txt", output = folder / "output.txt";
  std::ofstream(folder / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
  ::chmod((folder / "xdg-open").c_str(), 0755);
  // Help: Con manual, website, e-mail; Utilities: web browser; each item ends with "Hit any key".
  std::ofstream(input) << "hm.hv.he.uw.";
  const std::string command = "PATH='" + folder.string() + "':/usr/bin:/bin '" + TARNIK_CONSOLE_PROGRAM + "' < '" +
                              input.string() + "' > '" + output.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const std::string programFolder = fs::path(TARNIK_CONSOLE_PROGRAM).parent_path().string() + "/";
  const std::string expected = "file://" + programFolder + "Con_Manual.pdf\n" + "https://velmora.example.org\n" +
                               "mailto:feedback@velmora.example.org?subject=VuDuv%20feedback\n" + "http://\n";
  std::string opened;
  for (int i = 0; i < 500 && (opened = ReadAll(log)).size() < expected.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(opened, expected);
  const std::string shown = ReadAll(output);
  EXPECT_EQ(shown.find(" Error "), std::string::npos) << shown;
  fs::remove_all(folder);
}

}  // namespace
