// The desktop's own "open" action on this system: the freedesktop opener "xdg-open", started
// detached so that the caller never waits for the program that shows the document.
#pragma once

#include <string>

#include "runtime/vo_types.h"

namespace vo::os {

// Opens a path or an address (anything that begins with a scheme such as "http:" or
// "mailto:"). Returns 0 when the opener was started, otherwise the system error number: 2 or
// 3 for a path that does not exist, 50 when there is no opener, 31 when it could not be run.
u32 OpenWithDesktop(const std::string& target);

// OpenWithDesktop in the form of the shell-open hook (UiHooks::shellOpen); every verb is "open".
u32 DesktopShellOpenHook(void* context, const std::string& verb, const std::string& target);

}  // namespace vo::os
