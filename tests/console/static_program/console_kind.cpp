// A console-kind application linked to the static library that names nothing of the console
// layer: only LibCommand and the application info block. LC_RUN alone has to bring the
// library's text-menu front end into the program. The exit code is the run's status (at most
// 255), 100 when no context can be made.
#include <algorithm>
#include <cstdio>

#include "framework/commands/lib_command.h"
#include "framework/context/app_info.h"

int main() {
  AppContext* context = LibCommand(LC_CREATE, nullptr);
  if (!context) return 100;
  static AppInfoBlock info;
  InitAppInfoHeader(&info);
  info.kind = APP_KIND_CONSOLE;
  std::snprintf(info.title, sizeof info.title, "Static console");
  context->argument = reinterpret_cast<u64>(&info);
  LibCommand(LC_RUN, context);
  const int code = static_cast<int>(std::min<u32>(context->status, 255));
  LibCommand(LC_FREE, context);
  return code;
}
