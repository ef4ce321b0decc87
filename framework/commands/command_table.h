// The dispatch table of LibCommand: one row per command code that the entry point knows,
// naming the handler that carries the command out. It is the top floor of the framework:
// the only part that knows every family of commands, and that no other part includes.
//
// A handler reads its argument from the context and answers through it: on failure it sets
// the status (the envelope has set it to 0 before), and it sets the result slot when the
// command answers. Events go through SendEvent (framework/context/app_context.h).
//
// Adding a family of commands: declare its handlers in a header of the family's own folder,
// define them in the family's source file, and put each handler's name into the row of its
// code in command_table.cpp. A known code whose row still names CommandNotOffered answers
// status 9; a code without a row answers status 10.
#pragma once

#include "framework/context/app_context.h"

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

}  // namespace vo
