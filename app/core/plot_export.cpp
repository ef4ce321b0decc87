#include "app/core/plot_export.h"

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "app/core/canvas_id.h"
#include "framework/commands/lib_command.h"
#include "framework/data/data_kinds.h"
#include "framework/plot/plot_commands.h"
#include "graphics/svg.h"
#include "runtime/errors.h"
#include "runtime/os/last_error.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"

namespace {

// The file the library asks the user for while it lives, as the user chose it: the file
// dialog's hook is watched and put back afterwards. The system's error word is cleared once
// the file is chosen, so that what it holds after a failure is about that file.
class ChosenFileWatch {
 public:
  ChosenFileWatch() : previous_(vo::os::CurrentUiHooks()) {
    vo::os::UiHooks hooks = previous_;
    hooks.fileDialog = Watched;
    watch_ = this;
    vo::os::InstallUiHooks(hooks);
  }
  ~ChosenFileWatch() {
    vo::os::InstallUiHooks(previous_);
    watch_ = nullptr;
  }
  ChosenFileWatch(const ChosenFileWatch&) = delete;
  ChosenFileWatch& operator=(const ChosenFileWatch&) = delete;

  const std::string& Path() const { return path_; }

 private:
  static vo::os::FileDialogAnswer Watched(void* context, const vo::os::FileDialogRequest& request) {
    const vo::os::FileDialogAnswer answer = watch_->previous_.fileDialog(context, request);
    if (answer.chosen) watch_->path_ = answer.path;
    vo::OsSetThreadLastError(0);
    return answer;
  }

  static inline ChosenFileWatch* watch_ = nullptr;
  vo::os::UiHooks previous_;
  std::string path_;
};

bool IsFileStatus(ErrorCode status) { return status >= VO_ERR_FILE_SYSTEM && status < VO_ERR_UNDEFINED_FILE; }

// Runs a quiet export whose file the library asks for, and says why it failed: a file that
// cannot be written is named with the system's reason ("The table is not exported: the file
// ... cannot be written: Permission denied."), any other failure with its status's text, as
// the library's alert did. A cancelled dialog ends it without a word. `fileOf` gives the file
// as it was written from the path the user chose.
template <typename Command, typename FileOf>
u32 ExportToAskedFile(const char* what, Command command, FileOf fileOf) {
  const u64 cancelled = vo::os::CancelledDialogCount();
  ChosenFileWatch watch;
  const ErrorCode status = command();
  const u32 osError = vo::OsThreadLastError();
  if (status == 0 || vo::os::CancelledDialogCount() != cancelled) return status;
  const std::string file = watch.Path().empty() ? std::string() : fileOf(watch.Path());
  std::string text = VoErrorStringA(status);
  if (IsFileStatus(status) && !file.empty())
    text = std::string("The ") + what + " is not exported: the file " + file + " cannot be written: " +
           (osError ? SystemReasonText(osError) : text) + ".";
  AppMessageBeep();
  AppAlert(text);
  return status;
}

u32 ExportPlotCsv(u64 id) {
  ExportRequest request;
  InitExportRequest(&request);
  request.type = DATA_TYPE_EXCEL;
  request.setIndex = id & kCanvasSetMask;
  if (CanvasKindOf(id) == CanvasKind2dMap) {
    request.options = kCsvOptionsMap;
  } else if (CanvasKindOf(id) == CanvasKind1d) {
    request.options = kCsvOptionsOneD;
    request.childIndex = (id >> kCanvasBlockShift) & kCanvasBlockMask;
  } else {
    request.options = kCsvOptionsProjection;
  }
  // The table takes the name the user chose, with the extension "csv" where it had none: the
  // exported node keeps the name as written.
  const auto written = [&](const std::string& chosen) {
    if (!request.node || !request.node->exportName) return chosen;
    return (std::filesystem::path(chosen).parent_path() / vo::os::ToUtf8(request.node->exportName)).string();
  };
  return ExportToAskedFile("table", [&] { return IssueQuietly(App().context, LC_EXPORT, reinterpret_cast<u64>(&request)); }, written);
}

u32 ExportSetToBruker(u64 id) {
  ExportRequest request;
  InitExportRequest(&request);
  request.type = static_cast<u32>(kBrukerDataType);
  request.setIndex = id & kCanvasSetMask;
  return Issue(LC_EXPORT, &request);
}

// The library asks for the file and opens the finished picture.
u32 ExportPlotSvg(u64 plot) {
  PlotRequest request;
  request.plot = reinterpret_cast<void*>(plot);
  request.arrayMask = SVG_OPEN_AFTERWARDS;
  request.values[0].size = kSvgExportSize;
  request.values[1].size = kSvgExportSize;
  return ExportToAskedFile(
      "picture", [&] { return IssueQuietly(App().context, LC_PLOT_TO_SVG, reinterpret_cast<u64>(&request)); },
      [](const std::string& chosen) { return chosen; });
}

}  // namespace

u32 ExportFormatOfItem(u64 index) {
  return index < std::size(kExportFormats) ? kExportFormats[index].format : EXPORT_IMAGE_SVG;
}

u64 ExportItemOfFormat(u32 format) {
  for (u64 i = 0; i < std::size(kExportFormats); ++i)
    if (kExportFormats[i].format == format) return i;
  return 0;
}

void InitExportRequest(ExportRequest* request) {
  if (!request) return;
  *request = ExportRequest{};
  request->setIndex = VO_ALL;
  request->childIndex = VO_ALL;
}

// The system's texts, by the errno that the file layer's error number stands for.
std::string SystemReasonText(u32 osError) {
  int err = 0;
  switch (osError) {
    case OS_ERROR_CANT_RESOLVE_FILENAME:
      return "it is a link that another user put in a shared folder, and such a link is not followed";
    case OS_ERROR_FILE_NOT_FOUND:
    case OS_ERROR_PATH_NOT_FOUND: err = ENOENT; break;
    case OS_ERROR_TOO_MANY_OPEN_FILES: err = EMFILE; break;
    case OS_ERROR_ACCESS_DENIED: err = EACCES; break;
    case OS_ERROR_NOT_ENOUGH_MEMORY: err = ENOMEM; break;
    case OS_ERROR_WRITE_PROTECT: err = EROFS; break;
    case OS_ERROR_NOT_READY: err = ENXIO; break;
    case OS_ERROR_SHARING_VIOLATION: err = EBUSY; break;
    case OS_ERROR_LOCK_VIOLATION: err = EAGAIN; break;
    case OS_ERROR_HANDLE_DISK_FULL: err = ENOSPC; break;
    case OS_ERROR_NOT_SUPPORTED: err = ENOTSUP; break;
    case OS_ERROR_FILE_EXISTS:
    case OS_ERROR_ALREADY_EXISTS: err = EEXIST; break;
    case OS_ERROR_INVALID_PARAMETER: err = EINVAL; break;
    case OS_ERROR_BROKEN_PIPE: err = EPIPE; break;
    case OS_ERROR_FILENAME_EXCED_RANGE: err = ENAMETOOLONG; break;
    case OS_ERROR_DIR_NOT_EMPTY: err = ENOTEMPTY; break;
    case OS_ERROR_DIRECTORY: err = EISDIR; break;
    default: return "system error " + std::to_string(osError);
  }
  return std::generic_category().message(err);
}

u32 ExportCanvasPlot(u64 canvasId, u64 plot, u32 format) {
  if (!plot) {
    AppAlert(kPlotNotShown);
    return VO_ERR_MISSING_DATA_OBJECT;
  }
  switch (format) {
    case EXPORT_TEXT_CSV: return ExportPlotCsv(canvasId);
    case EXPORT_BRUKER: return ExportSetToBruker(canvasId);
    default: return ExportPlotSvg(plot);
  }
}
