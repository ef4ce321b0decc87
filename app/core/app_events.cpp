// The application callback: how the library hands control back to the program.
#include <vector>

#include "app/core/app_view.h"
#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "app/core/bruker_folder.h"
#include "app/core/processing_drivers.h"
#include "framework/io/data_io.h"
#include "runtime/errors.h"
#include "framework/utility/utility_commands.h"
#include "runtime/os/ui_hooks.h"

namespace {

// Import and export of a data type the program does not know.
constexpr u32 kUnknownDataSource = VO_ERR_UNKNOWN_DATA_SOURCE;

// A command during which the user cancelled a file or folder dialog ends with its status, but
// the user, who chose to cancel, sees no alert. Commands nest (a load sends an import event
// that asks), so each command in progress keeps the count of cancelled dialogs at its start;
// a failed command's event follows its end at once.
std::vector<u64> gCancelsAtBegin;
bool gEndedAfterCancel = false;

void OnCommandBegin() { gCancelsAtBegin.push_back(vo::os::CancelledDialogCount()); }

void OnCommandEnd() {
  if (gCancelsAtBegin.empty()) return;
  gEndedAfterCancel = gCancelsAtBegin.back() != vo::os::CancelledDialogCount();
  gCancelsAtBegin.pop_back();
}

}  // namespace

// The handlers of the program's own events (building and running the windows, an import, a
// refresh) issue whole sequences of commands, each of which leaves its status in the context;
// the sending command's status is put back before returning to it. Its argument the library
// puts back itself.
u64 AppEventCallback(u32 event, AppContext* context) {
  if (!context) return 0;
  const u64 argument = context->argument;
  const u32 status = context->status;
  u64 answer = 0;
  cAppView& view = *App().view;
  switch (event) {
    case EV_COMMAND_BEGIN: OnCommandBegin(); break;
    case EV_COMMAND_END: OnCommandEnd(); break;
    case EV_COMMAND_FAILED:
      if (!gEndedAfterCancel) ReportError(context);
      gEndedAfterCancel = false;
      break;
    case EV_APP_NAME: context->result = reinterpret_cast<u64>(kProductNameW); break;
    case EV_INIT: view.BuildMainWindow(); break;
    case EV_RUN: view.RunMainWindow(); break;
    case EV_TASK_REPORT: OnParamHook(context); break;
    case EV_IMPORT: {
      const auto* request = reinterpret_cast<const ImportRequest*>(argument);
      answer = request ? OnImportFile(request->root, request->type, request->fileName) : kUnknownDataSource;
      break;
    }
    case EV_EXPORT: {
      const auto* request = reinterpret_cast<const ExportRequest*>(argument);
      answer = request ? OnExportFile(request->node, request->type, request->path) : kUnknownDataSource;
      break;
    }
    case EV_GET_PLOT: OnCanvasPlotQuery(context); break;
    case EV_GET_CANVAS_FLAGS: OnCanvasFlagsQuery(context); break;
    case EV_STEP_DONE:
    case EV_UNDONE: view.RefreshAll(); break;
    default: break;
  }
  context->status = status;
  return answer;
}

// Shows the failed command's error text, which the library's status table gives directly: no
// command is issued, so the failed command's status and argument stay as its caller finds them.
void ReportError(AppContext* context) {
  const u32 code = context->status;
  const char* message = VoErrorStringA(code);
  AppMessageBeep();
  std::string text = message ? message : "";
  if (const std::string detail = TakeRefusal(code); !detail.empty()) text += "\n\n" + detail;
  AppAlert(text);
}

u32 OnImportFile(cVoData* root, u64 type, const wch* file) {
  return type == kBrukerDataType ? BrukerImport(root, file) : kUnknownDataSource;
}

u32 OnExportFile(cVoData* node, u32 type, const wch* path) {
  return type == kBrukerDataType ? BrukerExport(node, path) : kUnknownDataSource;
}

void OnCanvasPlotQuery(AppContext* context) {
  if (!context) return;
  context->result = 0;
  u64 plot = 0;
  if (App().view->CanvasPlot(context->argument, &plot)) context->result = plot;
}

// Only the low half of the result slot is the answer; the high half stays as it was.
void OnCanvasFlagsQuery(AppContext* context) {
  if (!context) return;
  u32 flags = 0;
  App().view->CanvasFlags(context->argument, &flags);
  context->result = (context->result & 0xFFFFFFFF00000000ull) | flags;
}
