// The program's logic without its windows, in a test: a configuration file of its own, the
// scripted responder answering every message and dialog, generated Bruker folders planned as
// the user's answers, and the scripts the drivers run recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/app_descriptor.h"
#include "app/core/app_view.h"
#include "app/core/processing_drivers.h"
#include "bruker_fixture.h"
#include "framework/commands/lib_command.h"
#include "runtime/os/folders.h"

namespace desktop_test {

using namespace bruker_test;
using vo::os::UiRequest;

// The configuration file of each test has a name of its own, so that tests running at the
// same time never share one; every other event goes to the program's callback.
inline std::u16string gAppName;
inline std::vector<std::string>* gScripts = nullptr;

inline u64 TestCallback(u32 event, AppContext* context) {
  if (event == EV_APP_NAME) {
    context->result = reinterpret_cast<u64>(gAppName.c_str());
    return 0;
  }
  if (event == EV_COMMAND_BEGIN && context->command == LC_RUN_SCRIPT && gScripts)
    gScripts->push_back(reinterpret_cast<const char*>(context->argument));
  return AppEventCallback(event, context);
}

class DesktopProgram : public BrukerTest {
 protected:
  void SetUp() override {
    BrukerTest::SetUp();
    const std::string name = "tarnik_test_" + std::to_string(::getpid());
    gAppName.assign(name.begin(), name.end());
    // The program's folder, where the configuration file is kept, is in the test's scratch.
    vo::os::SetProgramPathForTesting((scratch / "program").string());
    configFile = fs::path(*vo::os::ProgramPath()).parent_path() / (name + ".config");
    fs::remove(configFile);
    gScripts = &scripts;
    App().setup = DefaultProcessingSetup();
    App().prefs = DefaultViewPrefs();
    SetAppView(nullptr);
    App().context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(App().context, nullptr);
    App().context->callback = TestCallback;
    AppEventCallback(EV_INIT, App().context);
  }
  void TearDown() override {
    App().context = LibCommand(LC_FREE, App().context);
    gScripts = nullptr;
    fs::remove(configFile);
    vo::os::SetProgramPathForTesting("");
    BrukerTest::TearDown();
  }

  AppContext* Context() const { return App().context; }
  cVoData* Root() const { return Context()->dataRoot; }

  // A small diffusion series: 8 gradient steps, two lines of different D.
  vizagen::Options Series(const std::string& name, const std::string& nucleus = "1H") const {
    vizagen::Options o;
    o.folder = scratch / name;
    o.blocks = 8;
    o.td = 1024;
    o.nucleus = nucleus;
    o.groupDelay = 67.7;
    o.lines = {{-600.0, 1e6, 5.0, 1e-5, 0.0}, {900.0, 6e5, 5.0, 1e-6, 0.0}};
    return o;
  }
  // Writes a folder and plans its data file as the user's answer to the next file dialog.
  void PlanFolder(const vizagen::Options& o) {
    vizagen::WriteVizaFolder(o);
    ui.PlanFile(DataFile(o).string());
  }
  std::vector<std::string> Alerts() const {
    std::vector<std::string> texts;
    for (const auto& r : ui.Of(UiRequest::kMessageBox)) texts.push_back(r.text);
    return texts;
  }
  std::vector<u32> States() const {
    std::vector<u32> states;
    for (u64 i = 0; i < Root()->ChildCount(); ++i) states.push_back(ProcessingState(i));
    return states;
  }

  fs::path configFile;
  std::vector<std::string> scripts;
};

}  // namespace desktop_test
