/*
 * Maps each known command code to its handler through one constant array sorted by code.
 * FindCommandHandler binary-searches that array, CommandTable hands out the whole array for
 * walking it in order, and CommandNotOffered is a handler that only reports the not-implemented
 * status. The array never changes at run time, and a compile-time check rejects it unless its
 * codes strictly ascend.
 */
#include "framework/commands/command_table.h"

#include <algorithm>
#include <iterator>

#include "framework/context/application_commands.h"
#include "framework/data/dataset_queries.h"
#include "framework/data/snapshots.h"
#include "framework/engine/task_scripts.h"
#include "framework/io/config_file.h"
#include "framework/io/data_io.h"
#include "framework/plot/plot_commands.h"
#include "framework/utility/utility_commands.h"

using namespace vo;

namespace {

// One row per known code, ascending. Codes that are not here (0, 8 to 93, 137, 145 to 999,
// 1004 to 10000, 10003, 10006, above 10021) are unknown commands. LC_CREATE and LC_FREE
// never reach the table: the entry point handles them outside the envelope.
constexpr CommandRow kCommands[] = {
    {LC_RUN, CmdRun},
    {LC_ERROR_TEXT, CmdErrorText},
    {LC_ERROR_TEXT_A, CmdErrorTextA},
    {LC_SHELL_OPEN, CmdShellOpen},
    {LC_LOCAL_TIME, CmdLocalTime},
    {LC_EXTRACT_BLOCK, CmdExtractBlock},
    {LC_RUN_TASK, CmdRunTask},
    {LC_GET_FOLDER, CmdGetFolder},
    {LC_OPEN_FOLDER, CmdOpenFolder},
    {LC_LOAD, CmdLoad},
    {LC_GET_FOLDER_B, CmdGetFolder},
    {LC_GET_FILE_NAME, CmdGetFileName},
    {LC_GET_PATH, CmdGetPath},
    {LC_CLOSE_DATA, CmdCloseData},
    {LC_DELETE_OBJECT, CmdDeleteObject},
    {LC_COUNT_SETS, CmdCountSets},
    {LC_COUNT_PARAMETERS, CmdCountParameters},
    {LC_LIST_PARAMETERS, CmdListParameters},
    {LC_NUCLIDE_CALC, CmdNuclideCalc},
    {LC_EXPORT, CmdExport},
    {LC_COUNT_BLOCKS, CmdCountBlocks},
    {LC_GET_EXPERIMENT, CmdGetExperiment},
    {LC_NOTIFY, CmdNotify},
    {LC_RESERVED_112, CmdReserved},
    {LC_GET_TYPE, CmdGetType},
    {LC_GET_TYPE_NAME, CmdGetTypeName},
    {LC_UNDO, CmdUndo},
    {LC_RESERVED_116, CmdReserved},
    {LC_GET_USER_SCRIPT, CmdGetUserScript},
    {LC_RUN_STORED_SCRIPT, CmdRunStoredScript},
    {LC_NOP, CmdNop},
    {LC_GET_RECENT_FILES, CmdGetRecentFiles},
    {LC_SET_RECENT_FILES, CmdSetRecentFiles},
    {LC_RUN_SCRIPT, CmdRunScript},
    {LC_SET_USER_SCRIPT, CmdSetUserScript},
    {LC_FREE_ARRAY, CmdFreeArray},
    {LC_FREE_ARRAY_B, CmdFreeArray},
    {LC_SET_PARAMETER, CmdSetParameter},
    {LC_GET_PARAMETER, CmdGetParameter},
    {LC_GET_POINTS, CmdGetPoints},
    {LC_GET_X_START, CmdGetXStart},
    {LC_GET_X_END, CmdGetXEnd},
    {LC_GET_X_UNIT, CmdGetXUnit},
    {LC_GET_GRID, CmdGetGrid},
    {LC_GET_SET_X_START, CmdGetSetXStart},
    {LC_GET_SET_X_END, CmdGetSetXEnd},
    {LC_GET_SET_X_UNIT, CmdGetSetXUnit},
    {LC_GET_SET_GRID, CmdGetSetGrid},
    {LC_SET_SETUP, CmdSetSetup},
    {LC_GET_SETUP, CmdGetSetup},
    {LC_GET_STATE, CmdGetState},
    {LC_SET_STATE, CmdSetState},
    {LC_WRITE_TEXT_FILE, CmdWriteTextFile},
    {LC_COPY_FROM_OLDER, CmdCopyFromOlder},
    {LC_COPY_FROM_OLDEST, CmdCopyFromOldest},
    {LC_CON_MARKUP, CmdConMarkup},
    {LC_CON_PRINT, CmdConPrint},
    {LC_CON_PRINT_A, CmdConPrintA},
    {LC_CON_MENU, CmdConMenu},
    {LC_PLOT_CREATE, CmdPlotCreate},
    {LC_PLOT_DRAW, CmdPlotDraw},
    {LC_PLOT_DELETE, CmdPlotDelete},
    {LC_PLOT_ORIENTATION, CmdPlotOrientation},
    {LC_USER_X_TO_DEVICE, CmdUserXToDevice},
    {LC_DEVICE_X_TO_USER, CmdDeviceXToUser},
    {LC_USER_Y_TO_DEVICE, CmdUserYToDevice},
    {LC_DEVICE_Y_TO_USER, CmdDeviceYToUser},
    {LC_PLOT_TO_SVG, CmdPlotToSvg},
    {LC_PLOT_ZOOM_Y, CmdPlotZoomY},
    {LC_PLOT_ZOOM_RECT, CmdPlotZoomRect},
    {LC_PLOT_SET_RANGES, CmdPlotSetRanges},
    {LC_POSITION_TEXT, CmdPositionText},
    {LC_CURSOR_TEXT_H, CmdCursorTextH},
    {LC_CURSOR_TEXT_V, CmdCursorTextV},
    {LC_NEAREST_POINT, CmdNearestPoint},
    {LC_SHOW_APODIZATION, CmdShowApodization},
    {LC_HIDE_APODIZATION, CmdHideApodization},
    {LC_SET_REFERENCE_FREQUENCY, CmdSetReferenceFrequency},
};

// Checks each adjacent pair for a strictly rising code, so both a row out of order and a code
// listed twice fail. For example, rows coded 3, 4, 4 fail at i = 2. Because the static_assert runs
// this at compile time, a bad table stops the build instead of quietly breaking the binary search
// below.
constexpr bool IsAscending() {
  for (u64 i = 1; i < std::size(kCommands); ++i)
    if (kCommands[i - 1].code >= kCommands[i].code) return false;
  return true;
}
static_assert(IsAscending(), "the command table must be sorted by code, each code once");

}  // namespace

// lower_bound gives the first row whose code is not below the one asked for, and the equality test
// then rejects a near miss. Code 137 lands on LC_SET_SETUP (138) and yields null. A code above
// 10021 lands on end and also yields null.
CommandHandler vo::FindCommandHandler(u32 code) {
  const auto* end = std::end(kCommands);
  const auto* row =
      std::lower_bound(std::begin(kCommands), end, code, [](const CommandRow& r, u32 c) { return r.code < c; });
  return (row != end && row->code == code) ? row->handler : nullptr;
}

// The count may be null when the caller only wants the rows. The array has static storage, so the
// returned pointer stays valid for the whole program and must not be freed.
const CommandRow* vo::CommandTable(u64* count) {
  if (count) *count = std::size(kCommands);
  return kCommands;
}

// Sets only the status and leaves the result slot and argument untouched, so the envelope's usual
// restore-and-notify steps still run around it.
void vo::CommandNotOffered(AppContext* context) { context->status = VO_ERR_NOT_IMPLEMENTED; }
