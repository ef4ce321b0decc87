// The dispatch table of LibCommand: one row per command code that the entry point knows,
// naming the handler that carries the command out.
//
// A handler reads its argument from the context and answers through it: on failure it sets
// the status (the envelope has set it to 0 before), and it sets the result slot when the
// command answers. Events go through SendEvent (framework/commands/lib_command.h).
//
// Adding a family of commands: declare its handlers below under the family's heading, define
// them in the family's own source file, and put each handler's name into the row of its
// code in command_table.cpp. A known code whose row still names CommandNotOffered answers
// status 9; a code without a row answers status 10.
#pragma once

#include "framework/commands/lib_command.h"

using CommandHandler = void (*)(AppContext* context);

struct CommandRow {
  u32 code;
  CommandHandler handler;
};

namespace vo {

// The handler of a known code, null for a code the entry point does not know.
CommandHandler FindCommandHandler(u32 code);

// Every row of the table, in ascending code order.
const CommandRow* CommandTable(u64* count);

// A known command whose service is not offered by this build: status 9.
void CommandNotOffered(AppContext* context);

// ---- Life of an application ------------------------------------------------------------
void CmdRun(AppContext* context);       // LC_RUN
void CmdReserved(AppContext* context);  // LC_RESERVED_112, LC_RESERVED_116
void CmdNop(AppContext* context);       // LC_NOP

// ---- Data tree and snapshots -------------------------------------------------------------
void CmdCloseData(AppContext* context);       // LC_CLOSE_DATA
void CmdUndo(AppContext* context);            // LC_UNDO
void CmdCopyFromOlder(AppContext* context);   // LC_COPY_FROM_OLDER
void CmdCopyFromOldest(AppContext* context);  // LC_COPY_FROM_OLDEST

// ---- Evaluation tasks and scripts ---------------------------------------------------------
void CmdRunScript(AppContext* context);        // LC_RUN_SCRIPT
void CmdRunStoredScript(AppContext* context);  // LC_RUN_STORED_SCRIPT
void CmdRunTask(AppContext* context);          // LC_RUN_TASK

// ---- Data-set queries and parameters (framework/commands/dataset_queries.cpp) ---------------------
void CmdExtractBlock(AppContext* context);     // LC_EXTRACT_BLOCK
void CmdGetFolder(AppContext* context);        // LC_GET_FOLDER, LC_GET_FOLDER_B
void CmdGetFileName(AppContext* context);      // LC_GET_FILE_NAME
void CmdGetPath(AppContext* context);          // LC_GET_PATH
void CmdCountSets(AppContext* context);        // LC_COUNT_SETS
void CmdCountParameters(AppContext* context);  // LC_COUNT_PARAMETERS
void CmdListParameters(AppContext* context);   // LC_LIST_PARAMETERS
void CmdCountBlocks(AppContext* context);      // LC_COUNT_BLOCKS
void CmdGetExperiment(AppContext* context);    // LC_GET_EXPERIMENT
void CmdGetType(AppContext* context);          // LC_GET_TYPE
void CmdGetTypeName(AppContext* context);      // LC_GET_TYPE_NAME
void CmdSetParameter(AppContext* context);     // LC_SET_PARAMETER
void CmdGetParameter(AppContext* context);     // LC_GET_PARAMETER
void CmdGetPoints(AppContext* context);        // LC_GET_POINTS
void CmdGetXStart(AppContext* context);        // LC_GET_X_START
void CmdGetXEnd(AppContext* context);          // LC_GET_X_END
void CmdGetXUnit(AppContext* context);         // LC_GET_X_UNIT
void CmdGetGrid(AppContext* context);          // LC_GET_GRID
void CmdGetSetXStart(AppContext* context);     // LC_GET_SET_X_START
void CmdGetSetXEnd(AppContext* context);       // LC_GET_SET_X_END
void CmdGetSetXUnit(AppContext* context);      // LC_GET_SET_X_UNIT
void CmdGetSetGrid(AppContext* context);       // LC_GET_SET_GRID
void CmdGetState(AppContext* context);         // LC_GET_STATE
void CmdSetState(AppContext* context);         // LC_SET_STATE

// ---- Utility commands --------------------------------------------------------------------
void CmdErrorText(AppContext* context);     // LC_ERROR_TEXT
void CmdErrorTextA(AppContext* context);    // LC_ERROR_TEXT_A
void CmdShellOpen(AppContext* context);     // LC_SHELL_OPEN
void CmdLocalTime(AppContext* context);     // LC_LOCAL_TIME
void CmdOpenFolder(AppContext* context);    // LC_OPEN_FOLDER
void CmdDeleteObject(AppContext* context);  // LC_DELETE_OBJECT
void CmdNuclideCalc(AppContext* context);   // LC_NUCLIDE_CALC
void CmdNotify(AppContext* context);        // LC_NOTIFY
void CmdFreeArray(AppContext* context);     // LC_FREE_ARRAY, LC_FREE_ARRAY_B
void CmdConMarkup(AppContext* context);     // LC_CON_MARKUP
void CmdConPrint(AppContext* context);      // LC_CON_PRINT
void CmdConPrintA(AppContext* context);     // LC_CON_PRINT_A
void CmdConMenu(AppContext* context);       // LC_CON_MENU

// ---- Configuration file ------------------------------------------------------------------
void CmdGetUserScript(AppContext* context);   // LC_GET_USER_SCRIPT
void CmdSetUserScript(AppContext* context);   // LC_SET_USER_SCRIPT
void CmdGetRecentFiles(AppContext* context);  // LC_GET_RECENT_FILES
void CmdSetRecentFiles(AppContext* context);  // LC_SET_RECENT_FILES
void CmdGetSetup(AppContext* context);        // LC_GET_SETUP
void CmdSetSetup(AppContext* context);        // LC_SET_SETUP

// ---- Data loading and export -------------------------------------------------------------
void CmdLoad(AppContext* context);           // LC_LOAD
void CmdExport(AppContext* context);         // LC_EXPORT
void CmdWriteTextFile(AppContext* context);  // LC_WRITE_TEXT_FILE

// ---- Plot commands (framework/commands/plot_commands.cpp) -------------------------------------------
void CmdPlotCreate(AppContext* context);             // LC_PLOT_CREATE
void CmdPlotDraw(AppContext* context);               // LC_PLOT_DRAW
void CmdPlotDelete(AppContext* context);             // LC_PLOT_DELETE
void CmdPlotOrientation(AppContext* context);        // LC_PLOT_ORIENTATION
void CmdUserXToDevice(AppContext* context);          // LC_USER_X_TO_DEVICE
void CmdDeviceXToUser(AppContext* context);          // LC_DEVICE_X_TO_USER
void CmdUserYToDevice(AppContext* context);          // LC_USER_Y_TO_DEVICE
void CmdDeviceYToUser(AppContext* context);          // LC_DEVICE_Y_TO_USER
void CmdPlotToSvg(AppContext* context);              // LC_PLOT_TO_SVG
void CmdPlotZoomY(AppContext* context);              // LC_PLOT_ZOOM_Y
void CmdPlotZoomRect(AppContext* context);           // LC_PLOT_ZOOM_RECT
void CmdPlotSetRanges(AppContext* context);          // LC_PLOT_SET_RANGES
void CmdPositionText(AppContext* context);           // LC_POSITION_TEXT
void CmdCursorTextH(AppContext* context);            // LC_CURSOR_TEXT_H
void CmdCursorTextV(AppContext* context);            // LC_CURSOR_TEXT_V
void CmdNearestPoint(AppContext* context);           // LC_NEAREST_POINT
void CmdShowApodization(AppContext* context);        // LC_SHOW_APODIZATION
void CmdHideApodization(AppContext* context);        // LC_HIDE_APODIZATION
void CmdSetReferenceFrequency(AppContext* context);  // LC_SET_REFERENCE_FREQUENCY

}  // namespace vo
