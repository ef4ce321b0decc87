// Desktop services: handing a document, an address or a folder to the desktop's "open" action.
// The action itself is one of the replaceable user-interface hooks (runtime/os/ui_hooks.h):
// headless it opens nothing, the desktop program installs the desktop's opener.
#pragma once

#include "runtime/vo_types.h"

// Opens the path or address with the desktop's "open" action: 0 on success, otherwise
// VO_ERR_SHELL_COMMAND with the system's reason in OsLastError (2 for a missing file, 50
// when nothing can open it). A null or empty target opens nothing and also fails.
VO_API ErrorCode OsShellOpen(const wch* target);
VO_API ErrorCode OsShellOpenA(const char* target);
