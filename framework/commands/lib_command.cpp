// The entry point: LibCommand creates and frees contexts and runs every other code inside
// the command envelope, through the command table.
#include "framework/commands/lib_command.h"

#include <new>

#include "framework/commands/command_table.h"
#include "framework/data/snapshots.h"
#include "runtime/shared_blocks.h"

using namespace vo;

namespace {

bool KeepsCommandWord(const AppContext* context) {
  return (context->flags & (CTX_KEEP_COMMAND | CTX_KEEP_COMMAND_B)) != 0;
}

AppContext* CreateContext() {
  auto* context = new (std::nothrow) AppContext{};
  if (context) context->command = LC_CREATE;
  return context;
}

AppContext* FreeContext(AppContext* context) {
  if (!context) return nullptr;
  CloseData(context);
  delete context;
  return nullptr;
}

// A command that runs out of memory ends with the allocation status; the envelope still
// restores the argument and tells the application.
void RunHandler(u32 code, AppContext* context) {
  CommandHandler handler = FindCommandHandler(code);
  if (!handler) {
    context->status = VO_ERR_UNKNOWN_COMMAND;
    return;
  }
  try {
    handler(context);
  } catch (const std::bad_alloc&) {
    context->status = VO_ERR_ALLOC;
  }
}

// The plot commands read the data and change only what the plots own.
bool IsPlotCommand(u32 code) { return code >= LC_PLOT_CREATE && code <= LC_SET_REFERENCE_FREQUENCY; }

// The command envelope: every code except LC_CREATE and LC_FREE runs inside it. Any other
// command may write the data, so what readers noted of the blocks is forgotten before and
// after it (runtime/shared_blocks.h).
void RunInEnvelope(u32 code, AppContext* context) {
  const bool mayWrite = !IsPlotCommand(code);
  if (mayWrite) ForgetSpanNotes();
  const u64 argument = context->argument;
  context->status = 0;
  context->command = code;
  SendEvent(context, EV_COMMAND_BEGIN);
  // A command issued from inside EV_COMMAND_BEGIN must not hand its status to this one.
  context->status = 0;
  context->command = code;

  RunHandler(code, context);

  context->argument = argument;
  const ErrorCode status = context->status;
  SendEvent(context, EV_COMMAND_END);
  // Commands issued from inside EV_COMMAND_END do not change this command's outcome.
  context->status = status;
  if (!KeepsCommandWord(context)) context->command = 0;
  if (mayWrite) ForgetSpanNotes();
  if (status != 0) SendEvent(context, EV_COMMAND_FAILED);
}

}  // namespace

VO_API AppContext* LibCommand(u32 code, AppContext* context) {
  if (code == LC_CREATE) return CreateContext();
  if (code == LC_FREE) return FreeContext(context);
  if (!context) return nullptr;
  RunInEnvelope(code, context);
  return context;
}
