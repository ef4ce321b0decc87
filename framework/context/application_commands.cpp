// The commands that frame an application's life: LC_RUN, and the reserved and empty codes.
#include "framework/context/application_commands.h"

#include <algorithm>
#include <cstring>

#include "framework/context/app_context.h"
#include "framework/context/app_info.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

namespace {

// The block's text fields are kAppTextCapacity units long whatever its capacity word says,
// so a larger capacity is never trusted.
u64 UsableTextCapacity(const AppInfoBlock* block) {
  return std::min<u64>(block->textCapacity, kAppTextCapacity);
}

void CopySystemText(u32 code, wch* field, u64 capacity) {
  wch* text = OsStringNewCopy(code);
  StringToBuffer(text, field, capacity);
  Kill(text);
}

void CompleteInfoBlock(AppInfoBlock* block) {
  block->libVersion[0] = kLibraryVersion[0];
  block->libVersion[1] = kLibraryVersion[1];
  block->libVersion[2] = kLibraryVersion[2];
  const u64 capacity = UsableTextCapacity(block);
  if (capacity == 0) return;
  SprintfToBuffer(block->libBanner, capacity, u"Velmora %lu.%lu.%lu", block->libVersion[0], block->libVersion[1],
                  block->libVersion[2]);
  CopySystemText(OS_STR_PROGRAM_FOLDER, block->programFolder, capacity);
  CopySystemText(OS_STR_PROGRAM_FILE, block->programFileName, capacity);
}

}  // namespace

// The window kind builds its interface in EV_INIT and runs its main loop inside EV_RUN, so
// the command returns when the interface has ended; the console kind runs the text-menu
// front end, which returns when the user leaves it. The status is what the front end's
// commands left in it.
void vo::CmdRun(AppContext* context) {
  auto* block = reinterpret_cast<AppInfoBlock*>(context->argument);
  if (!block) {
    context->status = VO_ERR_MISSING_INPUT;
    return;
  }
  CompleteInfoBlock(block);
  std::memcpy(&LibraryAppInfo(), block, sizeof(AppInfoBlock));
  switch (LibraryAppInfo().kind) {
    case APP_KIND_WINDOW:
      SendEvent(context, EV_INIT);
      SendEvent(context, EV_RUN);
      break;
    case APP_KIND_CONSOLE:
      if (!InstalledConsoleFrontEnd().run) InstallConsoleFrontEnd(LibraryConsoleFrontEnd());
      InstalledConsoleFrontEnd().run(context);
      break;
    default:
      break;
  }
}

void vo::CmdReserved(AppContext* context) { context->status = VO_ERR_NOT_IMPLEMENTED; }

void vo::CmdNop(AppContext*) {}
