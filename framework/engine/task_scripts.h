// The task-script engine: a script is text split at "#"; each piece is one task line
//   name, mode, flags, target, label, parameters...
// naming a step of the task table, its variant, where in the data tree it runs (a level, with
// an optional "z" zone and "b" block index) and its parameters. The runner parses each line
// into an Evp record, walks the tree down to the target and hands each target node to the
// step dispatch; after each task it reports to the application.
#pragma once

#include <functional>

#include "framework/engine/evp.h"
#include "runtime/named_ids.h"
#include "runtime/vo_types.h"

class cVoData;
struct AppContext;

namespace vo {

// The task table: {id, name} rows, id 0 ends it. A name field selects the first row whose
// name it begins with.
const NamedIdRowA* EvpTaskTable();
// The table name of a task id, null for an id the table does not have.
const char* EvpTaskName(u64 id);

// Runs every task line of the text (the root's stored script when the text is null or
// empty), stopping at the first non-zero status.
ErrorCode RunEvpScript(cVoData* root, const char* text, AppContext* context);
// Reads one task line (the text between two "#") into a record that InitEvp prepared; the
// record's mode stays 0 for a line that is not to run (blank, a comment, no mode or mode 0).
// The caller releases the record's texts (ReleaseEvp).
ErrorCode ReadEvpLine(const char* line, Evp* record);
// Parses one task line (the text between two "#") and runs it.
ErrorCode ParseEvpLine(cVoData* root, const char* line, AppContext* context);
// Runs one task from the root and reports it with EV_TASK_REPORT.
ErrorCode RunEvp(cVoData* root, Evp* record, AppContext* context);
// Walks from the node down to the task's level and runs the step there.
ErrorCode ApplyEvp(cVoData* node, Evp* record, AppContext* context);
// Calls `visit` on each node the task runs on below `node` (those at its level, narrowed by
// its zone and block), in the order ApplyEvp runs them, stopping at the first non-zero status.
ErrorCode ForEachTarget(cVoData* node, const Evp* record, const std::function<ErrorCode(cVoData*)>& visit);
// The full report of a finished task: header line with the outcome, the step's own lines, a
// final line end. New text; the caller releases it.
char* NewEvpReport(const Evp* record, ErrorCode status);

// The observer that the fitting steps hand to the minimiser, with the application context
// as the observer's data word: turns the minimiser's events into progress events.
u32 FitProgressCallback(FitEngine* record, u32 code, ...);

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
void CmdRunScript(AppContext* context);        // LC_RUN_SCRIPT
void CmdRunStoredScript(AppContext* context);  // LC_RUN_STORED_SCRIPT
void CmdRunTask(AppContext* context);          // LC_RUN_TASK

}  // namespace vo
