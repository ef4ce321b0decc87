// Run all by its keys (Ctrl+A) in the main window, as a person starts it: a series whose first
// spectrum has no column that stands out of the noise ends with a warning that says why the
// projection is empty; the example set ends without a word.
#include "typing_fixture.h"

#include <string>
#include <vector>

namespace {

using namespace window_test;

using RunAll = WindowTest;

TEST_F(RunAll, AnEmptyTransformIsToldAndTheExampleGoesWithoutAWord) {
  // Broad lines in a long spectrum: 25 Hz lines at TD 65536, the tallest about 40 noise levels
  // tall in the first spectrum, but too wide in points for their slope to leave the noise.
  vizagen::Options broad;
  broad.folder = scratch / "broad";
  broad.blocks = 8;
  broad.td = 65536;
  broad.noiseSigma = 2000.0;
  broad.lines = {{-600.0, 6e4, 25.0, 1e-5, 0.0}, {900.0, 3.6e4, 25.0, 1e-6, 0.0}};
  vizagen::WriteVizaFolder(broad);

  const struct {
    const char* what;
    fs::path data;
    std::vector<std::string> told;
  } cases[] = {
      {"broad lines", broad.folder / "ser",
       {"VIZA transform:\nNo column of the first spectrum stands out of the noise: the transform holds no "
        "component"}},
      {"the example", fs::path(TARNIK_SOURCE_DIR) / "examples" / "viza-1H" / "ser", {}},
  };
  Widgets().mainWindow->show();
  Settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.PlanFile(c.data.string());
    OpenVizaData(kBrukerDataType, 1);
    ASSERT_EQ(ProcessingState(0), u32{STATE_LOADED});
    const size_t before = ui.requests.size();
    Type({{'a', FL_CTRL, "\x01"}});
    EXPECT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE}) << "Processing > Run all";
    std::vector<std::string> told;
    for (size_t i = before; i < ui.requests.size(); ++i)
      if (ui.requests[i].kind == vo::os::UiRequest::kMessageBox) told.push_back(ui.requests[i].text);
    EXPECT_EQ(told, c.told);
  }
}

}  // namespace
