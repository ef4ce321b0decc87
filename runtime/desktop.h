// Desktop services: handing a document, an address or a mail to the desktop's "open" action,
// which is one of the replaceable user-interface hooks (runtime/os/ui_hooks.h); by default
// the desktop's opener, in the desktop program and in every other program alike.
#pragma once

#include "runtime/vo_types.h"

// Opens the path or address with the desktop's "open" action: 0 on success, otherwise
// VO_ERR_SHELL_COMMAND with the system's reason in OsLastError (2 for a missing file, 50
// when nothing can open it). A null or empty target opens nothing and also fails.
VO_API ErrorCode OsShellOpen(const wch* target);
VO_API ErrorCode OsShellOpenA(const char* target);

// Opens a web address; one that does not name its scheme ("https://...") gets "http://" in
// front. VO_ERR_ALLOC when the address cannot be made.
VO_API ErrorCode OsOpenUrl(const wch* address);
VO_API ErrorCode OsOpenUrlA(const char* address);

// Opens a new mail to the address ("mailto:" is put in front unless it is there), with
// "?subject=" and the subject when the subject is not empty; neither is escaped.
// VO_ERR_MISSING_ARGUMENT for a null or empty address, which opens nothing.
VO_API ErrorCode OsMailTo(const wch* address, const wch* subject);
VO_API ErrorCode OsMailToA(const char* address, const char* subject);

// Asks the system's error reporting not to offer reports of the named program. There is no
// such service on this system: the answer is that of its library not being found (false,
// OsLastError 126).
VO_API bool OsNoEmailsToMs(const wch* applicationName);
