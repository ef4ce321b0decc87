// The application info block: the record an application hands to LC_RUN and of which the
// library keeps its own process-wide copy.
#pragma once

#include "graphics/graphics_driver.h"
#include "runtime/version.h"
#include "runtime/vo_types.h"

struct AppContext;

inline constexpr u32 kAppTextCapacity = 1024;
// The library's own version, written into the block by LC_RUN.
inline constexpr u32 kLibraryVersion[3] = {VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_PATCH};

struct AppInfoBlock {
  u32 textCapacity;
  u32 kind;  // 1 console application, 2 window application
  u32 appVersion[3];
  char title[kAppTextCapacity];
  wch programFileName[kAppTextCapacity];
  wch programFolder[kAppTextCapacity];
  VoGraphicsDriver graphicsDriver;
  u32 libVersion[3];
  wch libBanner[kAppTextCapacity];
  wch spareText[kAppTextCapacity];
};

enum : u32 { APP_KIND_CONSOLE = 1, APP_KIND_WINDOW = 2 };

VO_API AppInfoBlock* InitAppInfoHeader(AppInfoBlock* block);
VO_API f64* SwapReal(f64* a, f64* b);

namespace vo {

// The library's own copy of the block (written by LC_RUN only).
AppInfoBlock& LibraryAppInfo();

// The text-menu front end of console-kind applications lives in a layer above the framework,
// which reaches it only through this entry point: `run` takes over LC_RUN for the console
// kind. The front end hears of the data through the context's listener, as an application
// hears through its callback. LC_RUN installs the library's own front end for the console
// kind unless another one is installed.
struct ConsoleFrontEnd {
  void (*run)(AppContext* context) = nullptr;
};
// Installs the entry point and returns the previous one.
ConsoleFrontEnd InstallConsoleFrontEnd(ConsoleFrontEnd frontEnd);
const ConsoleFrontEnd& InstalledConsoleFrontEnd();
// The library's own front end (ConsoleRunMainMenu), defined with it in the console layer.
// LC_RUN names it, so that every program that runs the console kind links it, also one
// linked to the static library that names no console routine itself.
ConsoleFrontEnd LibraryConsoleFrontEnd();

}  // namespace vo
