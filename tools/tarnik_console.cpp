// The console kind of the library's applications: a program that declares it and issues
// LC_RUN gets the text-menu front end with its data menus and calculators. It reads no
// command line; the exit code is the context's status when the front end has ended (0 after
// the user left the main menu or the input ended), 8 when no context can be made.
#include <algorithm>
#include <cstdio>

#include "framework/commands/app_info.h"
#include "framework/commands/lib_command.h"
#include "runtime/version.h"

namespace {
constexpr int kNoContext = 8;
AppInfoBlock gInfo;  // large; it lives as long as the program
}  // namespace

int main() {
  AppContext* context = LibCommand(LC_CREATE, nullptr);
  if (!context) return kNoContext;
  InitAppInfoHeader(&gInfo);
  gInfo.kind = APP_KIND_CONSOLE;
  gInfo.appVersion[0] = VELMORA_VERSION_MAJOR;
  gInfo.appVersion[1] = VELMORA_VERSION_MINOR;
  gInfo.appVersion[2] = VELMORA_VERSION_PATCH;
  std::snprintf(gInfo.title, sizeof gInfo.title, "Tarnik console %u.%u.%u", gInfo.appVersion[0], gInfo.appVersion[1],
                gInfo.appVersion[2]);
  context->argument = reinterpret_cast<u64>(&gInfo);
  LibCommand(LC_RUN, context);
  // An exit code has eight bits; a status beyond them reads as 255.
  const int code = static_cast<int>(std::min<u32>(context->status & VO_STATUS_CODE_MASK, 255));
  LibCommand(LC_FREE, context);
  return code;
}
