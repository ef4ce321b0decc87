#include "console/console_front_end.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console/calculators.h"
#include "framework/commands/lib_command.h"
#include "framework/context/app_info.h"
#include "framework/io/data_io.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"
#include "runtime/os/console.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "runtime/special_reals.h"
#include "runtime/strings.h"

using namespace vo;

namespace {

// Where the web and mail items lead.
constexpr const wch* kWebAddress = u"https://velmora.example.org";
constexpr const wch* kMailAddress = u"mailto:feedback@velmora.example.org?subject=VuDuv%20feedback";
// What the title says while no data are loaded.
constexpr const char* kNoDataTag = "(no data loaded)";

// The submenus return after one item, without waiting for a key.
constexpr u32 kSubmenu = CON_MENU_ONE_PASS | CON_MENU_NO_WAIT;

AppContext* ContextOf(u64 context) { return reinterpret_cast<AppContext*>(context); }

// A menu item of the front end: its body works on the context; without one the item answers
// "Interface error".
using ItemBody = ErrorCode (*)(u32 argument, AppContext* context);
template <ItemBody kBody>
ErrorCode Item(u32 argument, u64 context) {
  return context ? kBody(argument, ContextOf(context)) : VO_ERR_INTERFACE;
}

// Issues a command with its own argument and gives the slot back as it was: the front end
// runs inside LC_RUN, whose argument is the application's info block.
ErrorCode Issue(AppContext* context, u32 code, const void* argument) {
  const u64 saved = context->argument;
  context->argument = reinterpret_cast<u64>(argument);
  LibCommand(code, context);
  context->argument = saved;
  return context->status;
}

ErrorCode OpenSubmenu(const ConMenuItem* menu, AppContext* context) {
  return ConMenu(menu, menu[0].argument, reinterpret_cast<u64>(context));
}

// Writes a line made by the formatting engine and releases it.
void WriteLine(char* line) {
  CoutA(line);
  Kill(line);
}

std::string TextOf(const char* text) { return text ? text : ""; }

// Runs a task script (null: the one stored with the data) and says so when it succeeded.
ErrorCode RunScript(AppContext* context, const char* script, const wch* done) {
  const ErrorCode status = Issue(context, LC_RUN_SCRIPT, script);
  if (status == VO_OK) Cout(done);
  return status;
}

template <const ConMenuItem* kMenu>
ErrorCode OpenItemMenu(u32, AppContext* context) {
  OpenSubmenu(kMenu, context);
  return VO_OK;
}

// ---- Load Data --------------------------------------------------------------------------

// The loader asks for the file.
ErrorCode LoadFile(u32 type, AppContext* context) {
  const LoadRequest request{type, nullptr, 0, nullptr};
  return Issue(context, LC_LOAD, &request);
}

ErrorCode GenerateData(u32, AppContext* context) { return Issue(context, LC_RUN_SCRIPT, "#SIMULATE,1"); }

constexpr ConMenuItem kLoadMenu[] = {
    {u"\n\t Load Data MENU:", nullptr, kSubmenu},
    {u"s Stelar file", Item<LoadFile>, DATA_TYPE_STELAR},
    {u"r Resonance Systems file", Item<LoadFile>, DATA_TYPE_RS},
    {u"o Oxford Instruments file", Item<LoadFile>, DATA_TYPE_OXFORD},
    {u"y Generate synthetic data", Item<GenerateData>, 0},
    {nullptr, nullptr, 0},
};

// ---- Data Selection ---------------------------------------------------------------------

enum : u32 { kEditSelection = 1, kSelectAll = 2, kUnselectAll = 3, kViewSelection = 4 };

// Lists the zones, reads a line of ids, applies it and lists the zones again over the old
// listing, until the user confirms the selection or the input has ended.
void EditSelection(AppContext* context) {
  u32 x = 0, y = 0;
  const bool placed = ConGetOrSetCursorLocation(&x, &y, true) == VO_OK;
  ConsoleListData(kListZonesOnly, context);
  for (;;) {
    wch* line = CinNewString(u"\n Zone ID's to select/unselect (example: 1 -3 4): ");
    for (const ZoneEdit& edit : ParseZoneEdits(line)) ApplyZoneEdit(context->dataRoot, edit);
    Kill(line);
    if (placed) ConGetOrSetCursorLocation(&x, &y, false);
    ConsoleListData(kListZonesOnly, context);
    if (OsMessage(3, u"Is this correct?", u"Data Selection") == 1) break;
    if (os::ConsoleInputEnded()) break;  // nobody is left to answer
  }
}

ErrorCode ChangeSelection(u32 argument, AppContext* context) {
  cVoData* root = context->dataRoot;
  context->status = root ? VO_OK : VO_ERR_MISSING_INPUT;
  if (root) {
    switch (argument) {
      case kEditSelection: EditSelection(context); break;
      case kSelectAll: root->SetFlags(kZoneSelected, true); break;
      case kUnselectAll: root->ClearFlags(kZoneSelected, true); break;
      case kViewSelection: ConsoleListData(kListZonesOnly, context); break;
      default: break;
    }
  }
  ConsoleUpdateTitle(context);
  return context->status;
}

constexpr ConMenuItem kDataSelectionMenu[] = {
    {u"\n\t Data Selection MENU:", nullptr, kSubmenu},
    {u"a Select all data", Item<ChangeSelection>, kSelectAll},
    {u"u Unselect all data", Item<ChangeSelection>, kUnselectAll},
    {u"e Edit (select/unselect) data selection", Item<ChangeSelection>, kEditSelection},
    {u"v View data selection", Item<ChangeSelection>, kViewSelection},
    {nullptr, nullptr, 0},
};

// ---- Export/Extract Data ----------------------------------------------------------------

constexpr char kExportStelar[] = "#EXPORT,1,,,STELAR";
constexpr char kDisplayBlock[] = "#EXPORT,2,0,,0";

template <const char* kScript>
ErrorCode RunExport(u32, AppContext* context) {
  return RunScript(context, kScript, u" Export task completed successfully\n");
}

constexpr ConMenuItem kExportMenu[] = {
    {u"\n\t Export/Extract Data MENU:", nullptr, kSubmenu},
    {u"s Export selected data as a Stelar file", Item<RunExport<kExportStelar>>, 0},
    {u"b Display a data block", Item<RunExport<kDisplayBlock>>, 0},
    {nullptr, nullptr, 0},
};

// ---- Utilities and Help -----------------------------------------------------------------

// 0 an empty address (the browser's start), 1 the web site, 2 a feedback mail.
ErrorCode OpenAddress(u32 argument, AppContext* context) {
  static constexpr const wch* kAddresses[] = {u"http://", kWebAddress, kMailAddress};
  if (argument >= std::size(kAddresses)) return VO_ERR_UNKNOWN_COMMAND;
  return Issue(context, LC_SHELL_OPEN, kAddresses[argument]);
}

ErrorCode OpenCalculator(u32, u64) { return ConMenu(NmrCalculatorMenu(), CON_MENU_CLEAR_BEFORE, 0); }

constexpr ConMenuItem kUtilitiesMenu[] = {
    {u"\n\t Utilities MENU:", nullptr, kSubmenu},
    {u"c NMR calculator", OpenCalculator, 0},
    {u"w Launch your web-browser", Item<OpenAddress>, 0},
    {nullptr, nullptr, 0},
};

// The manuals lie in the program's folder; 56 when one cannot be opened.
ErrorCode OpenManual(u32 argument, AppContext* context) {
  static constexpr const wch* kManuals[] = {u"Con_Manual.pdf", u"Win_Manual.pdf", u"Dll_Manual.pdf"};
  ErrorCode result = VO_ERR_MISSING_FILE;
  if (argument < std::size(kManuals)) {
    wch* folder = OsStringNewCopy(OS_STR_PROGRAM_FOLDER);
    wch* target = NewStringsConcat(3, u"file://", folder, kManuals[argument]);
    Kill(folder);
    if (target && Issue(context, LC_SHELL_OPEN, target) == VO_OK) result = VO_OK;
    Kill(target);
  }
  context->status = result;
  return result;
}

constexpr ConMenuItem kHelpMenu[] = {
    {u"\n\t Help MENU:", nullptr, kSubmenu},
    {u"m Con manual", Item<OpenManual>, 0},
    {u"w Win manual", Item<OpenManual>, 1},
    {u"l Dll manual", Item<OpenManual>, 2},
    {u"v Visit our website", Item<OpenAddress>, 1},
    {u"e Write us an e-mail", Item<OpenAddress>, 2},
    {nullptr, nullptr, 0},
};

// ---- Main menu --------------------------------------------------------------------------

ErrorCode OpenLoad(u32, AppContext* context) {
  OpenSubmenu(kLoadMenu, context);
  ConsoleUpdateTitle(context);  // new data have a name and zones to show
  return VO_OK;
}

ErrorCode DropData(u32, AppContext* context) { return Issue(context, LC_CLOSE_DATA, nullptr); }

// One zone needs no choosing; several are chosen in the Data Selection menu.
ErrorCode SelectData(u32, AppContext* context) {
  cVoData* root = context->dataRoot;
  if (!root || root->ChildCount() == 0) return VO_ERR_MISSING_INPUT;
  if (root->ChildCount() == 1) {
    root->SetFlags(kZoneSelected, true);
    ConScipioA("Ch");
    Cout(u"\n Single-zone data are always selected!\n");
    ConScipioA("Cd");
    ConsoleUpdateTitle(context);
  } else {
    OpenSubmenu(kDataSelectionMenu, context);
  }
  return VO_OK;
}

// Runs the script stored with the data.
ErrorCode Evaluate(u32, AppContext* context) {
  return RunScript(context, nullptr, u" Evaluation task completed successfully\n");
}

ErrorCode TaskSetup(u32, AppContext* context) {
  context->status = VO_ERR_NOT_IMPLEMENTED;
  return VO_ERR_NOT_IMPLEMENTED;
}

ErrorCode OpenExport(u32, AppContext* context) {
  if (!context->dataRoot) return VO_ERR_MISSING_INPUT;
  OpenSubmenu(kExportMenu, context);
  return VO_OK;
}

constexpr ConMenuItem kMainMenu[] = {
    {u"\t Main MENU:", nullptr, CON_MENU_CLEAR_BEFORE},
    {u"l Load a data file", Item<OpenLoad>, 0},
    {u"d Drop current data", Item<DropData>, 0},
    {u"s Select data to evaluate", Item<SelectData>, 0},
    {u"e Evaluate selected data", Item<Evaluate>, 0},
    {u"t evaluation Task setup", Item<TaskSetup>, 0},
    {u"x eXport/eXtract data", Item<OpenExport>, 0},
    {u"u Utilities", Item<OpenItemMenu<kUtilitiesMenu>>, 0},
    {u"h Help (manual)", Item<OpenItemMenu<kHelpMenu>>, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

// ---- Zone edits -------------------------------------------------------------------------

std::vector<ZoneEdit> vo::ParseZoneEdits(const wch* line) {
  constexpr u32 kNotCounted = NUM_UNDEFINED | NUM_ILLEGALCHAR | NUM_FRACTIONAL | NUM_OVERFLOW | NUM_I32OVERFLOW;
  std::vector<ZoneEdit> edits;
  if (!line) return edits;
  for (const wch* at = line; *at;) {
    u32 flags = 0;
    u64 used = 0;
    const i32 id = StringToLong(at, &flags, &used, 10);
    at += used;
    if (flags & NUM_UNDEFINED) {
      if (*at) ++at;  // a character that starts no number is stepped over, not read again
      continue;
    }
    if (*at == u',' || *at == u';') ++at;
    if ((flags & kNotCounted) || id == INT32_MIN) continue;
    edits.push_back(ZoneEdit{static_cast<u64>(std::abs(id)), id > 0});
  }
  return edits;
}

bool vo::ApplyZoneEdit(cVoData* root, const ZoneEdit& edit) {
  if (!root) return false;
  for (cVoData* zone = root->FirstChild(); zone; zone = zone->NextSibling()) {
    // A zone without parameters has no id, so it answers to none.
    const f64 id = zone->parameters.GetReal("ZONE");
    if (rIsNAN(id) || id != static_cast<f64>(edit.zone)) continue;
    if (edit.select) zone->SetFlags(kZoneSelected, true);
    else zone->ClearFlags(kZoneSelected, true);
    return true;
  }
  return false;
}

vo::ConsoleFrontEnd vo::LibraryConsoleFrontEnd() { return ConsoleFrontEnd{ConsoleRunMainMenu}; }

// In a console application the drop belongs to the front end alone: the application's
// callback is not told of it.
bool vo::ConsoleListener(u32 event, AppContext* context) {
  if (event != EV_DATA_CLOSED) return false;
  ConsoleOnDataDropped(context);
  return true;
}

const ConMenuItem* vo::ConsoleMainMenu() { return kMainMenu; }
const ConMenuItem* vo::ConsoleDataSelectionMenu() { return kDataSelectionMenu; }

// ---- Exported ---------------------------------------------------------------------------

// The front end goes on listening when the menu has ended, so that the title follows the data
// until the application frees the context.
VO_API void ConsoleRunMainMenu(AppContext* context) {
  if (!context) return;
  context->listener = ConsoleListener;
  ConsoleUpdateTitle(context);
  ConMenu(kMainMenu, kMainMenu[0].argument, reinterpret_cast<u64>(context));
}

VO_API void ConsoleOnDataDropped(AppContext* context) { ConsoleUpdateTitle(context); }

VO_API void ConsoleUpdateTitle(AppContext* context) {
  const cVoData* root = context ? context->dataRoot : nullptr;
  char* line = nullptr;
  if (root) {
    const std::string name = os::ToUtf8(root->fileName);
    const u64 zones = root->ChildCount();
    const u64 selected = root->CountFlagged(kZoneSelected, nullptr);
    if (selected == zones) line = NewSprintfA("T %s [%llu] Selected: ALL", name.c_str(), zones);
    else if (selected == 0) line = NewSprintfA("T %s [%llu] Selected: None", name.c_str(), zones);
    else line = NewSprintfA("T %s [%llu] Selected: %llu", name.c_str(), zones, selected);
  } else {
    const AppInfoBlock& info = LibraryAppInfo();
    const std::string title(info.title, strnlen(info.title, sizeof info.title));
    line = NewSprintfA("T %s %s", title.c_str(), kNoDataTag);
  }
  ConScipioA(line);
  Kill(line);
}

VO_API void ConsoleListData(u32 flags, AppContext* context) {
  if (!context) return;
  context->status = VO_ERR_MISSING_INPUT;
  const cVoData* root = context->dataRoot;
  if (!root) return;
  context->status = VO_OK;
  if (!(flags & kListZonesOnly)) {
    WriteLine(NewSprintfA("\n Data type: %s (ID %llu)", TextOf(root->typeName).c_str(), root->type));
    WriteLine(NewSprintfA("\n File: %s", os::ToUtf8(root->path).c_str()));
  }
  for (const cVoData* zone = root->FirstChild(); zone; zone = zone->NextSibling()) {
    char* line = NewSprintfA("\n   ZoneID: %llu, EXP: %s, NBLK: %llu, BS: %llu, BRLX: %7.5f",
                             zone->parameters.GetQword("ZONE"), TextOf(zone->experiment).c_str(), zone->ChildCount(),
                             zone->parameters.GetQword("BS"), zone->parameters.GetReal("BRLX"));
    const bool selected = zone->TestFlags(kZoneSelected) != 0;
    if (selected && line) line[2] = 's';
    ConScipioA(selected ? "Cd" : "Cg");
    WriteLine(line);
    ConScipioA("Cd");
  }
}
