#include "framework/context/app_info.h"

#include <cstring>

using namespace vo;

VO_API AppInfoBlock* InitAppInfoHeader(AppInfoBlock* block) {
  if (!block) return block;
  std::memset(block, 0, sizeof(AppInfoBlock));
  block->textCapacity = kAppTextCapacity;
  block->kind = APP_KIND_WINDOW;
  block->appVersion[0] = 1;
  block->appVersion[1] = 0;
  block->appVersion[2] = 10;
  return block;
}

VO_API f64* SwapReal(f64* a, f64* b) {
  f64 t = *a;
  *a = *b;
  *b = t;
  return b;
}

namespace {
// Header defaults first: the library's copy is the first thing its static start-up writes.
struct LibraryInfoCopy {
  AppInfoBlock block;
  LibraryInfoCopy() { InitAppInfoHeader(&block); }
};
}  // namespace

AppInfoBlock& vo::LibraryAppInfo() {
  static LibraryInfoCopy copy;
  return copy.block;
}

// Filled at load time, not on first use: the copy exists before any command can read it.
[[maybe_unused]] static AppInfoBlock& gLibraryInfoAtStartUp = LibraryAppInfo();

namespace {
// Constant-initialised, so it is in place before any static initialiser installs into it.
constinit vo::ConsoleFrontEnd gConsoleFrontEnd{};
}  // namespace

vo::ConsoleFrontEnd vo::InstallConsoleFrontEnd(ConsoleFrontEnd frontEnd) {
  const ConsoleFrontEnd previous = gConsoleFrontEnd;
  gConsoleFrontEnd = frontEnd;
  return previous;
}

const vo::ConsoleFrontEnd& vo::InstalledConsoleFrontEnd() { return gConsoleFrontEnd; }
