// The console kind of the library's applications: a program that declares it and issues
// LC_RUN gets the text-menu front end with its data menus and calculators. Started with the
// one argument "--physics" it shows the physics calculators' own root menu instead, which the
// front end does not reach, so that they too can be used from a console. The exit code is the
// context's status when the front end has ended (what the last item's commands left in it, 0
// when they succeeded), 8 when no context can be made, 25 for any other command line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/calculators.h"
#include "framework/commands/lib_command.h"
#include "framework/context/app_info.h"
#include "runtime/console_menus.h"
#include "runtime/version.h"

namespace {
constexpr int kNoContext = 8;
constexpr int kBadCommandLine = 25;
AppInfoBlock gInfo;  // large; it lives as long as the program

enum class Front { kMainMenu, kPhysics, kUnknown };

Front FrontOf(int argc, char** argv) {
  if (argc == 1) return Front::kMainMenu;
  if (argc == 2 && std::strcmp(argv[1], "--physics") == 0) return Front::kPhysics;
  return Front::kUnknown;
}
}  // namespace

int main(int argc, char** argv) {
  const Front front = FrontOf(argc, argv);
  if (front == Front::kUnknown) {
    std::fprintf(stderr, "usage: %s [--physics]\n", argv[0]);
    return kBadCommandLine;
  }
  if (front == Front::kPhysics) {
    // Every calculator menu is shown on a cleared screen and needs no application context.
    ConMenu(ConsolePhysicsMenu(), CON_MENU_CLEAR_BEFORE, 0);
    return 0;
  }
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
