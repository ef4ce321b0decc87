#include "runtime/desktop.h"

#include <string>

#include "runtime/errors.h"
#include "runtime/os/last_error.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"

namespace {

ErrorCode ShellOpenUtf8(const std::string& target) {
  ClearOsLastError();
  const u32 osError = target.empty() ? OS_ERROR_FILE_NOT_FOUND : vo::os::ShellOpen("open", target);
  if (osError == 0) return 0;
  SetOsLastError(osError);
  return VO_ERR_SHELL_COMMAND;
}

}  // namespace

VO_API ErrorCode OsShellOpen(const wch* target) { return ShellOpenUtf8(vo::os::ToUtf8(target)); }

// 8-bit texts are UTF-8 at the system boundary.
VO_API ErrorCode OsShellOpenA(const char* target) { return ShellOpenUtf8(target ? target : ""); }
