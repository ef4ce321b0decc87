// The program's logic without its windows: the application callback, opening data, the
// processing drivers with the scripts they write, the state words, undo and restart, quit,
// and the alerts the user sees (recorded by the scripted responder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/processing_scripts.h"
#include "desktop_fixture.h"
#include "framework/io/config_file.h"
#include "framework/io/data_io.h"
#include "framework/engine_fixture.h"
#include "framework/data/snapshots.h"
#include "framework/utility/utility_commands.h"
#include "runtime/memory.h"

using namespace vo;

namespace {

using namespace desktop_test;

TEST_F(DesktopProgram, OpenProcessUndoAndRestart) {
  PlanFolder(Series("one"));
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  ASSERT_EQ(Root()->ChildCount(), 1u);
  EXPECT_EQ(States(), std::vector<u32>{STATE_LOADED});
  EXPECT_EQ(SnapshotDepth(Root()), 0u);
  const u64 loadedPoints = Root()->ChildAt(0)->FirstChild()->points;

  RunProcessing(true, false);
  EXPECT_EQ(States(), std::vector<u32>{STATE_FID_DONE});
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], engine_test::DefaultFidScript(0));
  // The group-delay step shifted the whole points; GDLY keeps the fraction left, BS the new size.
  EXPECT_NEAR(GetDataParamReal(0, "GDLY"), -0.3, 1e-9);
  EXPECT_EQ(GetDataParamReal(0, "BS"), 2.0 * static_cast<f64>(loadedPoints));

  RunProcessing(false, true);
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  cVoData once(0);
  once = *Root();
  RunProcessing(false, true);  // the first transform is dropped before the second
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  EXPECT_EQ(SnapshotDepth(Root()), 2u);
  engine_test::ExpectSameNode(Root(), &once, "VIZA twice");
  EXPECT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[1], engine_test::DefaultVizaLine(0));
  EXPECT_EQ(scripts[2], engine_test::DefaultVizaLine(0));

  RunProcessing(true, true);  // Run all starts again from the loaded data
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  EXPECT_EQ(SnapshotDepth(Root()), 2u);

  UndoLastRun();
  EXPECT_EQ(States(), std::vector<u32>{STATE_FID_DONE});
  RestartFromLoadedData();
  EXPECT_EQ(States(), std::vector<u32>{STATE_LOADED});
  EXPECT_EQ(SnapshotDepth(Root()), 0u);
  EXPECT_EQ(Root()->ChildAt(0)->FirstChild()->points, loadedPoints);
  RestartFromLoadedData();  // nothing left to undo: it stops at once
  EXPECT_EQ(States(), std::vector<u32>{STATE_LOADED});
  EXPECT_TRUE(Alerts().empty());
}

// The example folder that ships with the program opens and goes through the whole road.
TEST_F(DesktopProgram, ExampleFolderOpensAndProcesses) {
  ui.PlanFile(std::string(TARNIK_SOURCE_DIR) + "/examples/viza-1H/ser");
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  EXPECT_EQ(Root()->ChildAt(0)->ChildCount(), 16u);
  EXPECT_EQ(GetDataParamText(0, "NUC", true), "1H");
  RunProcessing(true, true);
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  EXPECT_EQ(Root()->ChildAt(0)->ChildCount(), 128u);  // one row per trial diffusion coefficient
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
}

// Two sets: the 29Si set takes the second settings column, in FID processing and in the VIZA
// line's magnitude flag.
TEST_F(DesktopProgram, TwoSetsUseTheirOwnSettingsColumn) {
  PlanFolder(Series("proton"));
  PlanFolder(Series("silicon", "29Si"));
  OpenVizaData(kBrukerDataType, 2);
  ASSERT_EQ(Root()->ChildCount(), 2u);
  EXPECT_EQ(States(), (std::vector<u32>{STATE_LOADED, STATE_LOADED}));
  ProcessingSetup& s = App().setup;
  s.ZeroFillPar.value[1] = 12;
  s.PhaseMode.value[1] = 1;
  s.DoBaseline.value[1] = 0;
  RunProcessing(true, true);
  EXPECT_EQ(States(), (std::vector<u32>{STATE_VIZA_DONE, STATE_VIZA_DONE}));
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], engine_test::DefaultFidScript(0) +
                            "#NORMALIZE, 1, 9, 1z1, , 1.0\r\n#GROUPDELAY, 1, 0, 0z1\r\n#APODIZE, 2, 9, 1z1, , 0,-1, 4\r\n"
                            "#APODIZE, 4, 0, 0z1, , 0,-1, 2\r\n#ZEROFILL, 1, 0, 0z1, , 0, 4096\r\n#FOURIER, 1, 0, 0z1\r\n"
                            "#PHASING, 2, 3, 1z1\r\n");
  EXPECT_EQ(scripts[1], engine_test::DefaultVizaLine(0) + "#VIZA, 1, 0, 1z1, , 128, 2, 1e-08, 2.5e-05, 1, 1\r\n");
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
}

TEST_F(DesktopProgram, RefusalsAreShownAndLeaveTheDataAsTheyWere) {
  RunProcessing(true, true);
  EXPECT_EQ(Alerts(), std::vector<std::string>{kNoDataLoaded});

  PlanFolder(Series("good"));
  OpenVizaData(kBrukerDataType, 1);
  const cVoData* loaded = Root();
  RunProcessing(false, true);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{kNoDataLoaded, kFidBeforeViza}));
  EXPECT_EQ(States(), std::vector<u32>{STATE_LOADED});

  // Two sets asked for, the second without a gradient list: both are refused and the set
  // loaded before is back, untouched.
  vizagen::Options noList = Series("nolist");
  noList.writeDifflist = false;
  PlanFolder(Series("first"));
  PlanFolder(noList);
  OpenVizaData(kBrukerDataType, 2);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{kNoDataLoaded, kFidBeforeViza, kNotVizaData}));
  EXPECT_EQ(Root(), loaded);
  EXPECT_EQ(Root()->ChildCount(), 1u);

  // A dialog that fails is the load's own failure, reported once with its text.
  ui.PlanFileCancel(0x3002);
  OpenVizaData(kBrukerDataType, 1);
  EXPECT_EQ(Root(), loaded);
  const auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 4u);
  EXPECT_EQ(alerts[3], "Undefined file");
  EXPECT_EQ(ui.Of(UiRequest::kMessageBeep).size(), 1u);  // the error report beeps
}

// The second baseline setting runs the automatic phase and baseline correction on each set:
// FID processing and the transform go through without a word, and the spectra keep their
// lines upright.
TEST_F(DesktopProgram, TheSecondBaselineSettingRunsTheAutomaticCorrection) {
  PlanFolder(Series("one"));
  OpenVizaData(kBrukerDataType, 1);
  App().setup.BslnMode.value[0] = 1;
  RunProcessing(true, false);
  ASSERT_EQ(scripts.size(), 1u);
  const std::string ablative = "#BASELINE, 1, 3, 1z0\r\n";
  std::string expected = engine_test::DefaultFidScript(0);
  expected.replace(expected.find(ablative), ablative.size(), "#BASELINE, 2, 0, 1z0, , 5, 1, 1\r\n");
  EXPECT_EQ(scripts[0], expected);
  EXPECT_EQ(States(), std::vector<u32>{STATE_FID_DONE});
  // The stronger line of the first block stands upright: its largest real value is the
  // largest magnitude of the block.
  const cVoData* first = Root()->ChildAt(0)->FirstChild();
  f64 largestReal = 0, largestMagnitude = 0;
  for (u64 i = 0; i < first->points; ++i) {
    largestReal = std::max(largestReal, first->RowPointer(1)[i]);
    largestMagnitude = std::max(largestMagnitude, std::hypot(first->RowPointer(1)[i], first->RowPointer(2)[i]));
  }
  EXPECT_GT(largestReal, 0.99 * largestMagnitude);
  RunProcessing(false, true);
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
}

// Cancelling File > Open is the user's choice: the load ends with its status, the data open
// before stay, and nothing is said. A failure after it is reported as ever.
TEST_F(DesktopProgram, ACancelledOpenEndsTheLoadWithoutAWord) {
  PlanFolder(Series("good"));
  OpenVizaData(kBrukerDataType, 1);
  const cVoData* loaded = Root();
  ui.PlanFileCancel();
  OpenVizaData(kBrukerDataType, 2);
  EXPECT_EQ(Root(), loaded);
  ui.PlanFileCancel();
  LoadRequest request{kBrukerDataType, nullptr, 0, nullptr};
  EXPECT_EQ(Issue(LC_LOAD, &request), BRUKER_CANCELLED);
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
  EXPECT_TRUE(ui.Of(UiRequest::kMessageBeep).empty());
  Issue(LC_CLOSE_DATA);

  vizagen::Options noList = Series("nolist");
  noList.writeDifflist = false;
  PlanFolder(noList);
  OpenVizaData(kBrukerDataType, 1);
  ui.PlanFile((scratch / "missing" / "ser").string());
  OpenVizaData(kBrukerDataType, 1);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{kNotVizaData, "Missing file\n\nacqus is missing or cannot be opened"}));
}

// A one-FID folder of a plain pulse program opens without "Unknown experiment": the import
// stores the set, and the program says why it cannot use it (no gradient list).
TEST_F(DesktopProgram, AOneFidFolderOfAnUnknownPulseProgramIsNoVizaData) {
  vizagen::Options fid = Series("fid");
  fid.serial = false;
  fid.pulseProgram = "zg30";
  fid.writeDifflist = false;
  PlanFolder(fid);
  OpenVizaData(kBrukerDataType, 1);
  EXPECT_EQ(Alerts(), std::vector<std::string>{kNotVizaData});
  EXPECT_EQ(Root(), nullptr);
}

TEST_F(DesktopProgram, BrokenSettingsInTheConfigurationFileGiveAnAlertAndTheDefaults) {
  const char* broken =
      "DoNorm 0 1\r\nNormScale 1 1\r\nDoGroupDelay 1 1\r\nDoApod 1 1\r\nDoApodStanning 1 1\r\nApoStanPar 4 nan\r\n"
      "DoApodExp 0 0\r\nApoExpPar 1 1\r\nDoApodGauss 1 1\r\nApoGaussPar 2 2\r\nDoApodSinc 0 0\r\nApoSincPar 1 1\r\n"
      "DoZeroFill 1 1\r\nZeroFillPar 99 3\r\nDoFFT 1 1\r\nDoPhasing 1 1\r\nPhaseMode 0 0\r\nDoBaseline 1 1\r\n"
      "BslnMode 0 0\r\nBslnNCoeff 5 4000000000\r\nDoViza 1\r\nDiffGrid 7\r\nNDiff 0\r\nDiffMin 1e-4\r\n"
      "DiffMax 1e-6\r\nDResFac -1\r\n";
  ASSERT_EQ(Issue(LC_SET_SETUP, broken), 0u);
  AppEventCallback(EV_INIT, Context());
  const auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  for (const char* named : {"ApoStanPar (29Si) nan", "ZeroFillPar (1H) 99", "BslnNCoeff (29Si) 4000000000",
                            "DiffGrid 7", "NDiff 0", "DiffMin, DiffMax 0.0001, 1e-06", "DResFac -1"})
    EXPECT_NE(alerts[0].find(named), std::string::npos) << named << " in\n" << alerts[0];
  const ProcessingSetup& s = App().setup;
  const ProcessingSetup d = DefaultProcessingSetup();
  EXPECT_EQ(s.DoNorm.value[0], 0);  // the usable values are kept
  EXPECT_EQ(s.ZeroFillPar.value[1], 3u);
  EXPECT_EQ(s.ApoStanPar.value[1], d.ApoStanPar.value[1]);
  EXPECT_EQ(s.ZeroFillPar.value[0], d.ZeroFillPar.value[0]);
  EXPECT_EQ(s.BslnNCoeff.value[1], d.BslnNCoeff.value[1]);
  EXPECT_EQ(s.DiffGrid.value, d.DiffGrid.value);
  EXPECT_EQ(s.NDiff.value, d.NDiff.value);
  EXPECT_EQ(s.DiffMin.value, d.DiffMin.value);
  EXPECT_EQ(s.DiffMax.value, d.DiffMax.value);
  EXPECT_EQ(s.DResFac.value, d.DResFac.value);

  // A usable file reads without a word.
  char* good = SetupToText(&d);
  ASSERT_EQ(Issue(LC_SET_SETUP, good), 0u);
  Kill(good);
  AppEventCallback(EV_INIT, Context());
  EXPECT_EQ(Alerts().size(), 1u);
}

// A switch, a mode or the grid holding a value outside its fixed set in the file is put back to
// its default and named in the alert: the scripts then have the default's lines (a baseline
// mode 2 wrote no #BASELINE line at all, a phase mode 7 ran as Auto). Values of the set are
// kept without a word.
TEST_F(DesktopProgram, SettingsOutsideTheirFixedValuesAreRepairedAndNamed) {
  const ProcessingSetup d = DefaultProcessingSetup();
  char* text = SetupToText(&d);
  const std::string defaults = text;
  Kill(text);
  const struct {
    const char* line;                // the default's line that the file has instead
    const char* instead;
    std::vector<std::string> named;  // empty: kept, without an alert
  } cases[] = {
      {"BslnMode 0 0", "BslnMode 2 2", {"BslnMode (1H) 2: the baseline correction mode is", "BslnMode (29Si) 2"}},
      {"BslnMode 0 0", "BslnMode -1 4294967295", {"BslnMode (1H) 4294967295", "BslnMode (29Si) 4294967295"}},
      {"BslnMode 0 0", "BslnMode 1 0", {}},
      {"PhaseMode 0 0", "PhaseMode 0 7", {"PhaseMode (29Si) 7: the phase correction mode is"}},
      {"PhaseMode 0 0", "PhaseMode 2 1", {}},
      {"DoBaseline 1 1", "DoBaseline 2 1", {"DoBaseline (1H) 2: a switch is 0 (off) or 1 (on)"}},
      {"DoApodExp 0 0", "DoApodExp 0 3", {"DoApodExp (29Si) 3"}},
      {"DoViza 1", "DoViza 256", {"DoViza 255 or more"}},
      {"DoFFT 1 1", "DoFFT 0 1", {}},
      {"DiffGrid 2", "DiffGrid 0", {"DiffGrid 0: the diffusion grid is"}},
      {"DiffGrid 2", "DiffGrid 1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instead);
    std::string file = defaults;
    file.replace(file.find(c.line), std::strlen(c.line), c.instead);
    ASSERT_EQ(Issue(LC_SET_SETUP, file.c_str()), 0u);
    const u64 alertsBefore = Alerts().size();
    App().setup = DefaultProcessingSetup();
    AppEventCallback(EV_INIT, Context());
    const auto alerts = Alerts();
    char* readText = SetupToText(&App().setup);
    const std::string read = readText;
    Kill(readText);
    if (c.named.empty()) {
      EXPECT_EQ(alerts.size(), alertsBefore);
      EXPECT_EQ(read, file) << "kept as the file has it";
      continue;
    }
    EXPECT_EQ(alerts.size(), alertsBefore + 1);
    const std::string alert = alerts.size() > alertsBefore ? alerts.back() : "";
    for (const std::string& named : c.named) EXPECT_NE(alert.find(named), std::string::npos) << alert;
    EXPECT_EQ(std::count(alert.begin(), alert.end(), '\n'), 2 + c.named.size()) << alert;
    EXPECT_EQ(read, defaults) << "the default put back";
    for (u32 column : {0u, 1u}) {
      EXPECT_EQ(FidProcessingLines(App().setup, column, 0), engine_test::DefaultFidScript(0)) << column;
      EXPECT_EQ(VizaLine(App().setup, column, 0), engine_test::DefaultVizaLine(0)) << column;
    }
  }
}

// A configuration file the settings cannot be read from or saved in is named in one alert with
// the reason, at start and at Save; the file stays as it was. A reading that stops early says
// where; lines ended by a CR alone read like any others.
TEST_F(DesktopProgram, SettingsThatCannotBeReadOrSavedNameTheFileAndWhy) {
  const std::string named = configFile.string();
  const ProcessingSetup d = DefaultProcessingSetup();
  char* good = SetupToText(&d);
  const std::string goodText = good;
  Kill(good);
  std::string crOnly = "VuDuv Configuration\r\rSetup:\r" + goodText;
  for (size_t at = crOnly.find("\r\n"); at != std::string::npos; at = crOnly.find("\r\n", at)) crOnly.erase(at + 1, 1);
  crOnly.replace(crOnly.find("DoNorm 1 1"), 10, "DoNorm 0 1");
  const struct {
    const char* what;
    std::string content;                  // empty: a folder holds the name
    std::vector<std::string> read, save;  // what the alerts at start and at Save say; empty: none
    u8 doNorm;                            // column 0 of DoNorm after the start
  } cases[] = {
      {"junk", "no settings here\n",
       {named, "is not a configuration file", "VuDuv Configuration"},
       {"not saved", named, "is not a configuration file"},
       d.DoNorm.value[0]},
      {"a folder", "", {named, "is a folder"}, {"not saved", named, "is a folder"}, d.DoNorm.value[0]},
      {"a misspelt first key", "VuDuv Configuration\r\n\r\nSetup:\r\nDoNurm 0 0\r\n" + goodText.substr(12),
       {named, "line 1 of its Setup section (\"DoNurm 0 0\")", "DoNorm and its two values"},
       {},
       d.DoNorm.value[0]},
      {"a value that does not convert", "VuDuv Configuration\r\n\r\nSetup:\r\nDoNorm 0 0\r\nNormScale 1 x\r\n",
       {named, "line 2 of its Setup section (\"NormScale 1 x\")", "NormScale"},
       {},
       0},
      {"CR alone as line end", crOnly, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(configFile);
    if (c.content.empty())
      fs::create_directory(configFile);
    else
      Spill(configFile, c.content);
    ui.requests.clear();
    App().setup = DefaultProcessingSetup();
    AppEventCallback(EV_INIT, Context());
    std::vector<std::string> alerts = Alerts();
    ASSERT_EQ(alerts.size(), c.read.empty() ? 0u : 1u) << (alerts.empty() ? "" : alerts[0]);
    for (const std::string& part : c.read) EXPECT_NE(alerts[0].find(part), std::string::npos) << part << " in\n" << alerts[0];
    EXPECT_EQ(App().setup.DoNorm.value[0], c.doNorm);

    ui.requests.clear();
    const ErrorCode saved = SaveSetup(Context(), &App().setup);
    alerts = Alerts();
    EXPECT_EQ(saved != 0, !c.save.empty());
    ASSERT_EQ(alerts.size(), c.save.empty() ? 0u : 1u) << (alerts.empty() ? "" : alerts[0]);
    for (const std::string& part : c.save) EXPECT_NE(alerts[0].find(part), std::string::npos) << part << " in\n" << alerts[0];
    if (!c.save.empty() && !c.content.empty()) {
      EXPECT_EQ(Slurp(configFile), c.content);
    }
  }
  fs::remove_all(configFile);
}

// A Save that cannot be written names the file and why: a full disk, or settings that would
// make the file larger than any reader takes. The file stays as it was.
TEST_F(DesktopProgram, ASaveThatCannotBeWrittenNamesTheFileAndWhy) {
  const std::string named = configFile.string();
  const std::string small = "VuDuv Configuration\r\n\r\nSetup:\r\nDoNorm 1 1\r\n";
  // A user's script that leaves too little room for the settings.
  const std::string nearlyFull = "VuDuv Configuration\r\n\r\nUser's script:\r\n\"" +
                                 std::string(kMaxConfigFileBytes - 100, '#') + "\"\r\n";
  const struct {
    const char* what;
    const std::string* content;
    u64 failingWrite;  // 0: none
    ErrorCode status;
    const char* why;
  } cases[] = {
      {"a full disk", &small, 1, VO_ERR_DISK_FULL, "the disk is full"},
      {"no room left in the file", &nearlyFull, 0, kConfigTooLarge, "would grow beyond 4 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Spill(configFile, *c.content);
    ui.requests.clear();
    ErrorCode saved;
    {
      WriteFailureHook hook(c.failingWrite);
      saved = SaveSetup(Context(), &App().setup);
    }
    EXPECT_EQ(saved, c.status);
    const std::vector<std::string> alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    for (const std::string& part : {std::string("not saved"), named, std::string(c.why)})
      EXPECT_NE(alerts[0].find(part), std::string::npos) << part << " in\n" << alerts[0];
    EXPECT_EQ(Slurp(configFile), *c.content);
  }
}

// A refused folder's alert gives the status's text and names the file and the key.
TEST_F(DesktopProgram, ARefusedFolderIsNamedWithItsKey) {
  vizagen::Options o = Series("narrow");
  PlanFolder(o);
  Edit(o.folder / "acqus", "##$SW_h= 5000", "##$SW_h= 1e-300");
  OpenVizaData(kBrukerDataType, 1);
  EXPECT_EQ(Root(), nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{
                          "Illegal parameters\n\nacqus: ##$SW_h= 1e-300: the spectral width must be a number from 1 Hz "
                          "to 100 MHz"});
}

// A block size that is not a power of two: the default doubling fills up to the power of two
// the Fourier transform needs, and the whole processing runs.
TEST_F(DesktopProgram, BlocksOfAnySizeAreProcessedWithTheDefaults) {
  vizagen::Options o = Series("odd");
  o.td = 1000;
  PlanFolder(o);
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  RunProcessing(true, true);
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("#ZEROFILL, 1, 0, 0z0, , 0, 1024\r\n"), std::string::npos) << scripts[0];
  EXPECT_EQ(Root()->ChildAt(0)->FirstChild()->points, 1024u);
}

TEST_F(DesktopProgram, ErrorReportShowsTheTextAndKeepsTheStatus) {
  Context()->status = 21;
  Context()->argument = 777;
  AppEventCallback(EV_COMMAND_FAILED, Context());
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Missing parameters"});
  EXPECT_EQ(Context()->status, VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(Context()->argument, 777u);
  ASSERT_EQ(ui.Of(UiRequest::kMessageBeep).size(), 1u);
}

TEST_F(DesktopProgram, QueriesWithoutCanvasesAndUnknownImports) {
  Context()->argument = 0x2000000000ull;
  Context()->result = 0xABCD000000001234ull;
  AppEventCallback(EV_GET_PLOT, Context());
  EXPECT_EQ(Context()->result, 0u);
  Context()->result = 0xABCD000000001234ull;
  AppEventCallback(EV_GET_CANVAS_FLAGS, Context());
  EXPECT_EQ(Context()->result, 0xABCD000000000000ull);

  ImportRequest request{5, root, nullptr, 0};
  Context()->argument = reinterpret_cast<u64>(&request);
  EXPECT_EQ(AppEventCallback(EV_IMPORT, Context()), 65u);
  EXPECT_EQ(root->ChildCount(), 0u);
  Context()->result = 0;
  AppEventCallback(EV_APP_NAME, Context());  // the program's own name, not the test's
  EXPECT_EQ(std::u16string(reinterpret_cast<const wch*>(Context()->result)), u"Tarnik");
}

TEST_F(DesktopProgram, QuitAsksFirstAndNoKeepsEverything) {
  PlanFolder(Series("one"));
  OpenVizaData(kBrukerDataType, 1);
  ui.PlanButton(vo::os::IDNO);
  OnQuitRequested();
  EXPECT_NE(Root(), nullptr);
  ui.PlanButton(vo::os::IDYES);
  OnQuitRequested();
  EXPECT_EQ(Root(), nullptr);
  const auto asked = ui.Of(UiRequest::kMessageBox);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, kQuitQuestion);
  EXPECT_EQ(asked[0].code & vo::os::MB_TYPEMASK, u32{vo::os::MB_YESNO});
}

TEST(ProgramEntry, RunsThroughLcRunAndEndsWithStatusZero) {
  vo::os::ScriptedUiResponder ui;
  cAppView windowless;
  EXPECT_EQ(RunTarnik(&windowless, nullptr), 0);
  EXPECT_STREQ(App().info.title, "Tarnik 1.0.483");
  EXPECT_EQ(App().info.kind, u32{APP_KIND_WINDOW});
  EXPECT_EQ(App().context, nullptr);
  EXPECT_STREQ(AppVersionText(), "VoTarnik 1.0.483");
  EXPECT_EQ(std::u16string(AppVersionTextW()), u"VoTarnik 1.0.483");
}

}  // namespace
