// The request records of the data-set query and parameter commands (LC_GET_PARAMETER,
// LC_SET_PARAMETER, LC_SET_STATE). The commands address a data set by its index among the
// data root's children; their handlers are declared below.
#pragma once

#include "runtime/vo_types.h"

// Argument of LC_GET_PARAMETER and LC_SET_PARAMETER: four 64-bit words.
struct ParamRequest {
  u64 set;            // data-set index; for LC_SET_PARAMETER all ones means every set
  const char* key;
  u64 unused;         // not read by these commands
  const char* value;  // LC_SET_PARAMETER only
};

// Argument of LC_SET_STATE.
struct StateRequest {
  u64 set;
  const u32* state;  // the new processing-state word
  u64 unused[2];
};

// Bits of the identifier LC_EXTRACT_BLOCK takes (the layout of a canvas identifier).
inline constexpr u64 kExtractSetMask = 0xFFF;
inline constexpr u32 kExtractBlockShift = 12;
inline constexpr u64 kExtractBlockMask = 0xFFFFF;

struct AppContext;

namespace vo {

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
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

}  // namespace vo
