// The program's logic without its windows, ready for a test: the application descriptor with
// its default settings, a context whose callback is the program's own, the user interface
// built (which reads the settings), and every script the program runs recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/core/app_descriptor.h"
#include "app/core/app_view.h"
#include "app/core/processing_drivers.h"
#include "bruker_fixture.h"
#include "runtime/os/folders.h"

namespace bruker_test {

// The configuration file of each test has a name of its own, so that tests running at the
// same time never share one; every other event goes to the program's callback.
inline std::u16string gAppName;
inline std::vector<std::string>* gScripts = nullptr;

inline u64 DesktopTestCallback(u32 event, AppContext* context) {
  if (event == EV_APP_NAME) {
    context->result = reinterpret_cast<u64>(gAppName.c_str());
    return 0;
  }
  if (event == EV_COMMAND_BEGIN && context->command == LC_RUN_SCRIPT && gScripts)
    gScripts->push_back(reinterpret_cast<const char*>(context->argument));
  return AppEventCallback(event, context);
}

class DesktopTest : public BrukerTest {
 protected:
  void SetUp() override {
    BrukerTest::SetUp();
    const std::string name = "tarnik_test_" + std::to_string(::getpid());
    gAppName.assign(name.begin(), name.end());
    configFile = fs::path(*vo::os::ProgramPath()).parent_path() / (name + ".config");
    fs::remove(configFile);
    gScripts = &scripts;
    App().setup = DefaultProcessingSetup();
    App().prefs = DefaultViewPrefs();
    SetAppView(nullptr);
    App().context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(App().context, nullptr);
    App().context->callback = DesktopTestCallback;
    AppEventCallback(EV_INIT, App().context);
  }
  void TearDown() override {
    App().context = LibCommand(LC_FREE, App().context);
    gScripts = nullptr;
    fs::remove(configFile);
    BrukerTest::TearDown();
  }

  AppContext* Context() const { return App().context; }
  cVoData* Root() const { return Context()->dataRoot; }

  fs::path configFile;
  std::vector<std::string> scripts;
};

}  // namespace bruker_test
