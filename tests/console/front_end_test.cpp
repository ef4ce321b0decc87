/*
 * Exercises the console front end: the window title, the data listing, parsing and applying zone
 * selections, menu items that need data, loading through the application callback, help and
 * utility items that open with the shell, and LC_RUN. The fixture saves the library's global app
 * info block and creates a fresh context for each test, then restores the block and frees the
 * context afterwards. MakeZones builds a data root and hands it to the context. RunMain feeds
 * scripted keys through a PipeConsole into the main menu. The ScriptedUiResponder records every
 * message box and shell open, and replies with the buttons and statuses a test planned.
 */
#include "console/console_front_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "framework/commands/lib_command.h"
#include "framework/context/app_info.h"
#include "framework/io/data_io.h"
#include "runtime/console_capture.h"
#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

namespace {

using vo::LibraryAppInfo;
using vo::ZoneEdit;
using vo::os::ScriptedUiResponder;
using vo::os::UiRequest;
using vo_test::PipeConsole;

// A zone of the data root: its id and, when it should have none, no parameters at all.
struct ZonePlan {
  // Written as the zone's ZONE parameter text, so it is ignored when parameters is false.
  u64 id;
  bool selected = false;
  // False leaves the zone without ZONE, BS and BRLX keys, so it has no id that a selection could
  // match, not even 0.
  bool parameters = true;
};

class FrontEnd : public testing::Test {
 protected:
  // The info block is global library state; copying it byte for byte here and back in TearDown
  // keeps a test that rewrites its title from changing later tests.
  void SetUp() override {
    std::memcpy(&savedInfo, &LibraryAppInfo(), sizeof savedInfo);
    // A null context fails here and stops the test before any test body runs.
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override {
    std::memcpy(&LibraryAppInfo(), &savedInfo, sizeof savedInfo);
    LibCommand(LC_FREE, context);
  }

  // A root read from "sample.sdf" whose zones carry ZONE, BS and BRLX and two blocks each.
  void MakeZones(const std::vector<ZonePlan>& zones) {
    cVoData* root = new cVoData(0);
    root->fileName = NewCopyStringEx(u"sample.sdf", 0);
    root->path = NewCopyStringEx(u"/data/sample.sdf", 0);
    root->SetType(DATA_TYPE_STELAR);
    for (const ZonePlan& plan : zones) {
      auto* zone = new cVoData(0);
      root->AddChild(zone);
      if (plan.parameters) {
        const std::string id = std::to_string(plan.id);
        zone->parameters.AppendKey("ZONE", id.c_str(), nullptr);
        zone->parameters.AppendKey("BS", "64", nullptr);
        zone->parameters.AppendKey("BRLX", "0.5", nullptr);
      }
      // Two blocks per zone give the listing its "NBLK: 2" and let Selection look at a last block.
      for (int b = 0; b < 2; ++b) zone->AddChild(new cVoData(0));
      // Only the zone's own flag is set, not its blocks', so Selection reports a zone preset here
      // as unselected until the front end also flags its last block.
      if (plan.selected) zone->SetFlags(kZoneSelected, true);
    }
    // The previous root is simply overwritten, so loops that rebuild the data first close it with
    // LC_CLOSE_DATA.
    context->dataRoot = root;
  }

  // Gives one entry per zone in order, true only when both the zone and its last block carry
  // kZoneSelected, so a selection must reach the blocks to count; dataRoot must not be null.
  std::vector<bool> Selection() const {
    std::vector<bool> marks;
    for (cVoData* zone = context->dataRoot->FirstChild(); zone; zone = zone->NextSibling())
      marks.push_back(zone->TestFlags(kZoneSelected) && zone->LastChild()->TestFlags(kZoneSelected));
    return marks;
  }

  // Runs the main menu on the given keys and lines; the end of the input ends it.
  std::string RunMain(const std::string& input) {
    // The console lives only for this call, so its output is taken before it goes out of scope.
    PipeConsole console(input);
    // The context travels to the menu as a u64 argument.
    ConMenu(vo::ConsoleMainMenu(), CON_MENU_CLEAR_BEFORE, reinterpret_cast<u64>(context));
    return console.Output();
  }

  AppInfoBlock savedInfo;
  AppContext* context = nullptr;
  // Shared by every RunMain in a test, so Of() returns the requests of all runs together, in
  // order.
  ScriptedUiResponder ui;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string TitleOf(const std::string& output) {
  const size_t at = output.rfind("\x1b]0;");
  if (at == std::string::npos) return "<none>";
  // Skips the four-character marker and stops at the bell; for example "...\x1b]0; a [1] Selected:
  // None\a" gives " a [1] Selected: None", leading space included.
  return output.substr(at + 4, output.find('\a', at) - at - 4);
}

// ---- Title and listing ------------------------------------------------------------------

TEST_F(FrontEnd, TitleCountsTheSelectedZones) {
  struct Case {
    std::vector<ZonePlan> zones;
    const char* title;
  } cases[] = {
      {{{1, true}, {2}, {3}}, " sample.sdf [3] Selected: 1"},
      {{{1}, {2}, {3}}, " sample.sdf [3] Selected: None"},
      {{{1, true}, {2, true}, {3, true}}, " sample.sdf [3] Selected: ALL"},
      {{}, " sample.sdf [0] Selected: ALL"},
  };
  // One of three selected gives "1", none gives "None", all give "ALL", and no zones at all also
  // give "ALL" because no zone is unselected.
  for (const Case& c : cases) {
    LibCommand(LC_CLOSE_DATA, context);
    MakeZones(c.zones);
    PipeConsole console("", true);
    ConsoleUpdateTitle(context);
    EXPECT_EQ(TitleOf(console.Output()), c.title);
  }
}

TEST_F(FrontEnd, TitleWithoutDataNamesTheApplication) {
  // Writes into the global info block that TearDown restores; both a context without data and a
  // null context must produce the same title.
  std::strcpy(LibraryAppInfo().title, "Relax 2.1");
  for (AppContext* c : {context, static_cast<AppContext*>(nullptr)}) {
    PipeConsole console("", true);
    ConsoleUpdateTitle(c);
    EXPECT_EQ(TitleOf(console.Output()), " Relax 2.1 (no data loaded)");
  }
}

TEST_F(FrontEnd, ListingMarksTheSelectedZones) {
  MakeZones({{1}, {2, true}});
  PipeConsole console;
  // The selected zone 2 is marked with " s " ahead of its line while zone 1 gets three spaces; the
  // BRLX value itself is not checked.
  ConsoleListData(0, context);
  EXPECT_EQ(context->status, 0u);
  const std::string text = console.Output();
  EXPECT_EQ(text.find("\n Data type: STELAR (ID 5)\n File: /data/sample.sdf"), 0u) << text;
  EXPECT_TRUE(Has(text, "\n   ZoneID: 1, EXP: , NBLK: 2, BS: 64, BRLX: ")) << text;
  EXPECT_TRUE(Has(text, "\n s ZoneID: 2, EXP: , NBLK: 2, BS: 64, BRLX: ")) << text;

  PipeConsole zonesOnly;
  // kListZonesOnly drops the header that names the data type and file.
  ConsoleListData(kListZonesOnly, context);
  EXPECT_FALSE(Has(zonesOnly.Output(), "Data type"));

  LibCommand(LC_CLOSE_DATA, context);
  PipeConsole none;
  ConsoleListData(0, context);
  // Without data the listing only sets the status and prints nothing.
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
  EXPECT_EQ(none.Output(), "");
}

// Names longer than any line buffer reach the title and the listing whole.
TEST_F(FrontEnd, LongNamesAreNotCut) {
  MakeZones({{7}});
  const std::string file(400, 'f');
  // Widening char by char is enough for this all-ASCII name.
  const std::u16string wideFile(file.begin(), file.end());
  // The old strings are freed before the long ones replace them.
  Kill(context->dataRoot->fileName);
  context->dataRoot->fileName = NewCopyStringEx(wideFile.c_str(), 0);
  const std::string experiment(1500, 'e');
  cVoData* zone = context->dataRoot->FirstChild();
  Kill(zone->experiment);
  zone->experiment = vo::NewCopyStr<char>(experiment.c_str());

  PipeConsole console("", true);
  ConsoleUpdateTitle(context);
  ConsoleListData(kListZonesOnly, context);
  const std::string text = console.Output();
  EXPECT_EQ(TitleOf(text), " " + file + " [1] Selected: None");
  EXPECT_TRUE(Has(text, "\n   ZoneID: 7, EXP: " + experiment + ", NBLK: 2, BS: 64, BRLX: ")) << text.size();
}

// ---- Selection --------------------------------------------------------------------------

TEST(ZoneEdits, NumbersSeparatorsAndStrayCharacters) {
  // A leading minus unselects. Stray characters are stepped over, while a number that is not whole
  // or lies outside the id range is dropped by itself and the numbers after it still count.
  struct Case {
    const char16_t* line;
    std::vector<std::pair<u64, bool>> edits;
  } cases[] = {
      {u"1 -3 4", {{1, true}, {3, false}, {4, true}}},
      {u"1,-3;4", {{1, true}, {3, false}, {4, true}}},
      {u" 2 ,  -5 ; ", {{2, true}, {5, false}}},
      {u"1 x 4", {{1, true}, {4, true}}},     // a stray character is stepped over
      {u"a;b,c", {}},
      {u"2.5 7", {{7, true}}},                // not a whole number
      {u"99999999999 6", {{6, true}}},        // beyond the id range
      {u"-2147483648 8", {{8, true}}},
      {u"", {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::pair<u64, bool>> got;
    for (const ZoneEdit& e : vo::ParseZoneEdits(cases[i].line)) got.emplace_back(e.zone, e.select);
    EXPECT_EQ(got, cases[i].edits) << "case " << i;
  }
  // A null line gives no edits, just as an empty one does.
  EXPECT_TRUE(vo::ParseZoneEdits(nullptr).empty());
}

TEST_F(FrontEnd, EditingSelectsAndUnselectsZonesAndIgnoresUnknownIds) {
  MakeZones({{1}, {2}, {3, true}, {4}});
  // "se" opens selection, then the line selects 1 and 4 and unselects 3; 9 matches no zone and is
  // ignored, and zone 2 stays unselected.
  const std::string text = RunMain("se1,-3;4 9\n");
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false, true}));
  EXPECT_TRUE(Has(text, "Data Selection MENU:"));
  EXPECT_TRUE(Has(text, " Zone ID's to select/unselect (example: 1 -3 4): "));
  const auto boxes = ui.Of(UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Is this correct?");
  EXPECT_EQ(boxes[0].caption, "Data Selection");
}

// The question is asked again until the answer is Yes; at the end of the input the loop ends
// even when nobody said Yes.
TEST_F(FrontEnd, EditingRepeatsUntilConfirmedAndEndsWithTheInput) {
  MakeZones({{1}, {2}});
  // The first answer, No, brings the question back; the second line is then confirmed with Yes.
  ui.PlanButton(vo::os::IDNO);
  ui.PlanButton(vo::os::IDYES);
  RunMain("se1\n2\n");
  // Both zones end selected, so the edits made in a round answered No remain in effect.
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
  EXPECT_EQ(ui.Of(UiRequest::kMessageBox).size(), 2u);

  for (int i = 0; i < 5; ++i) ui.PlanButton(vo::os::IDNO);
  // Five Nos are planned but the input ends without a newline; the loop stops anyway and the edit
  // still applies.
  RunMain("se-1");
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));
}

TEST_F(FrontEnd, AZoneWithoutParametersAnswersToNoId) {
  MakeZones({{0, false, false}, {2}});
  RunMain("se2\n");
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));
  RunMain("se0\n");
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));
}

TEST_F(FrontEnd, SelectAllUnselectAllAndView) {
  MakeZones({{1}, {2}, {3}});
  // Select-all and unselect-all also set and clear the root's own flag.
  RunMain("sa");
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(context->dataRoot->TestFlags(kZoneSelected));
  RunMain("su");
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(context->dataRoot->TestFlags(kZoneSelected));
  // "sv" lists the zones only, without the header.
  const std::string text = RunMain("sv");
  EXPECT_TRUE(Has(text, "\n   ZoneID: 3, EXP: , NBLK: 2")) << text;
  EXPECT_FALSE(Has(text, "Data type"));
}

TEST_F(FrontEnd, ASingleZoneIsSelectedWithoutTheSelectionMenu) {
  MakeZones({{7}});
  // With one zone, "s" selects it and the root at once and never opens the selection menu.
  const std::string text = RunMain("s");
  EXPECT_TRUE(Has(text, "\n Single-zone data are always selected!\n"));
  EXPECT_FALSE(Has(text, "Data Selection MENU"));
  EXPECT_EQ(Selection(), std::vector<bool>{true});
  EXPECT_TRUE(context->dataRoot->TestFlags(kZoneSelected));
}

// ---- Items that need data, and the ones not offered -------------------------------------

TEST_F(FrontEnd, ItemsWithoutDataAndTaskSetup) {
  struct Case {
    const char* keys;
    const char* error;
  } cases[] = {
      {"t", " Error 9: Not yet implemented\n"},
      {"x", " Error 14: Missing input data\n"},
      {"s", " Error 14: Missing input data\n"},
      {"e", " Error 14: Missing input data\n"},
  };
  // No export menu may appear for any key; the status checked after the loop is the one left by
  // "e", the last case.
  for (const Case& c : cases) {
    const std::string text = RunMain(c.keys);
    EXPECT_TRUE(Has(text, c.error)) << c.keys << text;
    EXPECT_FALSE(Has(text, "Export/Extract Data MENU")) << c.keys;
  }
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
}

TEST_F(FrontEnd, EvaluateRunsTheStoredScript) {
  MakeZones({{1}, {2}});
  std::string text = RunMain("e");
  EXPECT_TRUE(Has(text, " Error 67: Missing/Invalid evaluation task script")) << text;
  // With a stored script present, the same item now runs the evaluation and reports success.
  context->dataRoot->storedScript = NewCopyStringExA("#NORMALIZE,0", 0);
  text = RunMain("e");
  EXPECT_TRUE(Has(text, " Evaluation task completed successfully\n")) << text;
}

TEST_F(FrontEnd, DropClosesTheData) {
  MakeZones({{1}});
  RunMain("d");
  EXPECT_EQ(context->dataRoot, nullptr);
}

// ---- Loading ----------------------------------------------------------------------------

std::vector<std::pair<u64, bool>> gImports;

// Answers only EV_IMPORT. It records the requested type and whether no file name was given, then
// adds one zone with ZONE 1 to the request's root.
u64 Importer(u32 event, AppContext* context) {
  if (event != EV_IMPORT) return 0;
  const auto* request = reinterpret_cast<const ImportRequest*>(context->argument);
  gImports.emplace_back(request->type, request->fileName == nullptr);
  auto* zone = new cVoData(0);
  zone->parameters.AppendKey("ZONE", "1", nullptr);
  request->root->AddChild(zone);
  return 0;
}

TEST_F(FrontEnd, LoadItemsAskTheLoaderForAFileOfTheirType) {
  context->callback = Importer;
  gImports.clear();
  RunMain("ls");
  RunMain("lr");
  RunMain("lo");
  // "ls", "lr" and "lo" ask for types 5, 6 and 7, each without a file name.
  EXPECT_EQ(gImports, (std::vector<std::pair<u64, bool>>{{5, true}, {6, true}, {7, true}}));
  ASSERT_NE(context->dataRoot, nullptr);
  // Three loads leave three zones, so each load adds to the same root.
  EXPECT_EQ(context->dataRoot->ChildCount(), 3u);

  context->callback = nullptr;  // nobody reads the format
  const std::string text = RunMain("ls");
  EXPECT_TRUE(Has(text, " Error 65: Unknown data source")) << text;
}

// ---- Help and utilities -----------------------------------------------------------------

TEST_F(FrontEnd, ManualsWebAndMailOpenWithTheShell) {
  // The program folder must end in '/', since the manual URLs append file names to it directly;
  // each wch is narrowed to char.
  wch* folder = OsStringNewCopy(OS_STR_PROGRAM_FOLDER);
  std::string folderText;
  for (const wch* u = folder; *u; ++u) folderText.push_back(static_cast<char>(*u));
  Kill(folder);
  ASSERT_FALSE(folderText.empty());
  EXPECT_EQ(folderText.back(), '/');
  RunMain("hm");
  RunMain("hw");
  RunMain("hl");
  RunMain("hv");
  RunMain("he");
  RunMain("uw");
  const auto opened = ui.Of(UiRequest::kShellOpen);
  // One shell open per item, in the order the items ran: three manuals as file URLs, the website,
  // the mail link with its subject, and the bare browser URL from "uw".
  ASSERT_EQ(opened.size(), 6u);
  EXPECT_EQ(opened[0].text, "file://" + folderText + "Con_Manual.pdf");
  EXPECT_EQ(opened[1].text, "file://" + folderText + "Win_Manual.pdf");
  EXPECT_EQ(opened[2].text, "file://" + folderText + "Dll_Manual.pdf");
  EXPECT_EQ(opened[3].text.rfind("https://", 0), 0u);
  EXPECT_EQ(opened[4].text.rfind("mailto:", 0), 0u);
  EXPECT_TRUE(Has(opened[4].text, "subject=VuDuv%20feedback"));
  EXPECT_EQ(opened[5].text, "http://");
  for (const auto& request : opened) EXPECT_EQ(request.caption, "open");
}

TEST_F(FrontEnd, AManualThatCannotBeOpenedIsAMissingFile) {
  // A failing status planned for the shell open makes the manual item report a missing file and
  // leave that code in the context.
  ui.PlanShellStatus(2);
  const std::string text = RunMain("hm");
  EXPECT_TRUE(Has(text, " Error 56: Missing file")) << text;
  EXPECT_EQ(context->status, VO_ERR_MISSING_FILE);
}

TEST_F(FrontEnd, UtilitiesOpenTheNmrCalculator) {
  const std::string text = RunMain("uc");
  EXPECT_TRUE(Has(text, "\n\t NMR Calculator:")) << text;
}

// ---- Through LibCommand -----------------------------------------------------------------

// LC_RUN installs the library's own front end where none is installed: a program linked to
// the static library that names no console routine reaches the menu all the same.
TEST_F(FrontEnd, RunForTheConsoleKindShowsTheMainMenuUntilTheInputEnds) {
  // Clears the installed front end so LC_RUN must install ConsoleRunMainMenu itself; the previous
  // one is put back before the remaining checks.
  const vo::ConsoleFrontEnd previous = vo::InstallConsoleFrontEnd(vo::ConsoleFrontEnd{});
  AppInfoBlock info;
  InitAppInfoHeader(&info);
  info.kind = APP_KIND_CONSOLE;
  std::strcpy(info.title, "Relax 2.1");
  MakeZones({{1}});
  // "t" fails as not implemented, the dot answers the prompt, and "d" drops the data.
  PipeConsole console("t.d", true);  // the dot answers "Hit any key"
  context->argument = reinterpret_cast<u64>(&info);
  LibCommand(LC_RUN, context);
  const std::string text = console.Output();
  EXPECT_EQ(vo::InstalledConsoleFrontEnd().run, ConsoleRunMainMenu);
  EXPECT_EQ(context->listener, vo::ConsoleListener);
  vo::InstallConsoleFrontEnd(previous);
  EXPECT_EQ(context->status, 0u);  // the drop, the last command, succeeded
  EXPECT_EQ(context->argument, reinterpret_cast<u64>(&info));
  EXPECT_TRUE(Has(text, "\t Main MENU:")) << text;
  EXPECT_TRUE(Has(text, " Error 9: Not yet implemented"));
  // Dropping the data retitles the window through the framework's close.
  EXPECT_EQ(context->dataRoot, nullptr);
  // The title written while the data were still loaded appears, and after the drop the last title
  // names the application instead.
  EXPECT_TRUE(Has(text, "\x1b]0; sample.sdf [1] Selected: None\a"));
  EXPECT_EQ(TitleOf(text), " Relax 2.1 (no data loaded)");
}

// LC_RUN ends with the status the menu's last failing or succeeding item left in the context,
// and an application hears of a failure once more, through the run's EV_COMMAND_FAILED.
TEST_F(FrontEnd, RunKeepsTheStatusTheMenuLeft) {
  struct Case {
    const char* input;
    u32 shellStatus;
    u32 status;
  } cases[] = {
      {"", 0, VO_OK},
      {"t", 0, VO_ERR_NOT_IMPLEMENTED},
      {"t.s", 0, VO_ERR_NOT_IMPLEMENTED},  // the selection of one zone sets no status
      {"t.hm", 0, VO_OK},                  // the manual opened
      {"hm", 2, VO_ERR_MISSING_FILE},
      {"t.d", 0, VO_OK},
  };
  // Static so that the lambda below, which captures nothing and so converts to a plain callback,
  // can still reach them.
  static std::vector<u32> failed;
  static bool callbackHeardTheDrop;
  for (const Case& c : cases) {
    AppInfoBlock info;
    InitAppInfoHeader(&info);
    info.kind = APP_KIND_CONSOLE;
    LibCommand(LC_CLOSE_DATA, context);
    MakeZones({{1}});
    if (c.shellStatus) ui.PlanShellStatus(c.shellStatus);
    failed.clear();
    callbackHeardTheDrop = false;
    // Records the status at each EV_COMMAND_FAILED and notes any EV_DATA_CLOSED.
    context->callback = [](u32 event, AppContext* ctx) -> u64 {
      if (event == EV_COMMAND_FAILED) failed.push_back(ctx->status);
      if (event == EV_DATA_CLOSED) callbackHeardTheDrop = true;
      return 0;
    };
    PipeConsole console(c.input);
    context->argument = reinterpret_cast<u64>(&info);
    LibCommand(LC_RUN, context);
    console.Output();
    // Cleared right after the run so that the next iteration's close and the fixture's free do not
    // call into the lambda.
    context->callback = nullptr;
    EXPECT_EQ(context->status, c.status) << c.input;
    // the run's own EV_COMMAND_FAILED comes last, after those of the nested commands
    EXPECT_EQ(failed.empty() ? 0u : failed.back(), c.status) << c.input;
    // the front end takes the drop ("d") for itself
    EXPECT_FALSE(callbackHeardTheDrop) << c.input;
  }
}

}  // namespace
