// A locale whose decimal separator is a comma, for tests that show a routine does not follow
// LC_NUMERIC.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vo_test {

// A locale whose decimal separator is a comma. An installed one is used when there is one;
// otherwise a minimal one (only its LC_NUMERIC matters) is compiled with localedef into a
// private folder that LOCPATH points to, so the check does not depend on the machine's
// locale packages. Empty when neither works.
class CommaLocale {
 public:
  static const std::string& Name() {
    static CommaLocale instance;
    return instance.name_;
  }

 private:
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                             "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"}) {
      if (HasDecimalComma(name)) {
        name_ = name;
        return;
      }
    }
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-locale-XXXXXX").string();
    if (!mkdtemp(folder.data())) return;
    folder_ = folder;
    const std::string source = folder_ + "/comma.def";
    if (FILE* f = std::fopen(source.c_str(), "w")) {
      std::fputs("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n", f);
      std::fclose(f);
    }
    // localedef warns about the categories the definition leaves out; the result is usable.
    const std::string command = "localedef -c -i " + source + " " + folder_ + "/vo_COMMA >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    setenv("LOCPATH", folder_.c_str(), 1);
    if (HasDecimalComma("vo_COMMA")) name_ = "vo_COMMA";
  }
  ~CommaLocale() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  static bool HasDecimalComma(const char* name) {
    const bool ok = setlocale(LC_NUMERIC, name) && std::string(localeconv()->decimal_point) == ",";
    setlocale(LC_NUMERIC, "C");
    return ok;
  }

  std::string name_;
  std::string folder_;
};

}  // namespace vo_test
