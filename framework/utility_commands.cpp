// Utility commands: error texts, releasing returned blocks and objects, and the notification
// hook.
#include "framework/utility_commands.h"

#include "framework/command_table.h"
#include "runtime/errors.h"
#include "runtime/lists.h"
#include "runtime/memory.h"

namespace {

template <typename T>
T* RequestOf(AppContext* context) {
  auto* request = reinterpret_cast<T*>(context->argument);
  if (!request) context->status = LC_STATUS_MISSING_INPUT;
  return request;
}

}  // namespace

void CmdErrorText(AppContext* context) {
  if (auto* request = RequestOf<ErrorTextRequest>(context)) request->wideText = VoErrorString(request->code);
}

void CmdErrorTextA(AppContext* context) {
  if (auto* request = RequestOf<ErrorTextRequest>(context)) request->text = VoErrorStringA(request->code);
}

// The argument is the address of the pointer that holds the block (the desktop application
// passes the address of the context's result slot); a null address or pointer does nothing.
void CmdFreeArray(AppContext* context) { KillString(reinterpret_cast<void**>(context->argument)); }

// Every object the library hands out for deletion (data nodes, plot objects) is a list item,
// whose destructor is virtual.
void CmdDeleteObject(AppContext* context) { DeleteAndNull(reinterpret_cast<cVoListItem**>(context->argument)); }

void CmdNotify(AppContext* context) {
  const auto* request = reinterpret_cast<const NotifyRequest*>(context->argument);
  context->result = (request && request->words[4] == kNotifyAnswer) ? kNotifyAnswer : 0;
  SendEvent(context, EV_NOTIFY);
}
