// The events of the library: how a command tells the application (and a front end that runs
// inside the library) what happened.
#include "framework/context/app_context.h"

using namespace vo;

namespace {

bool MaySendEvents(const AppContext* context) {
  return context->callback && !(context->flags & CTX_QUIET);
}

// The callback may issue commands of its own; each of them saves and restores the argument
// slot it found, but the slot it found is whatever the callback put there for it. Putting
// back the sender's argument and command word here keeps the sending command's view intact.
template <typename Listen>
auto KeepingTheSendersView(AppContext* context, Listen listen) {
  const u64 argument = context->argument;
  const u32 command = context->command;
  const auto answer = listen();
  context->argument = argument;
  context->command = command;
  return answer;
}

u64 CallBack(AppContext* context, u32 event) {
  return KeepingTheSendersView(context, [&] { return context->callback(event, context); });
}

// The library's own front end keeps its screen in step with the data whatever the
// application asked of the callback, so the quiet bit is not its concern.
bool ListenerTakes(AppContext* context, u32 event) {
  return context->listener && KeepingTheSendersView(context, [&] { return context->listener(event, context); });
}

}  // namespace

u64 vo::SendEvent(AppContext* context, u32 event) {
  if (!context || ListenerTakes(context, event) || !MaySendEvents(context)) return 0;
  return CallBack(context, event);
}

u64 vo::SendEventEvenWhenQuiet(AppContext* context, u32 event) {
  if (!context || ListenerTakes(context, event) || !context->callback) return 0;
  return CallBack(context, event);
}

const wch* vo::AskApplicationName(AppContext* context) {
  if (!context) return nullptr;
  context->result = 0;
  SendEventEvenWhenQuiet(context, EV_APP_NAME);
  return reinterpret_cast<const wch*>(context->result);
}
