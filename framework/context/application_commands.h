// The commands that frame an application's life: LC_RUN, and the reserved and empty codes.
#pragma once

struct AppContext;

namespace vo {

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
void CmdRun(AppContext* context);       // LC_RUN
void CmdReserved(AppContext* context);  // LC_RESERVED_112, LC_RESERVED_116
void CmdNop(AppContext* context);       // LC_NOP

}  // namespace vo
