// The desktop's own "open" action on this system: the freedesktop opener "xdg-open", started
// without a shell. It is watched for a moment, so that an opener that fails at once is
// reported; one that is still busy after that (a viewer that it runs itself) is left to run,
// and the caller does not wait for it.
#pragma once

#include <string>

#include "runtime/vo_types.h"

namespace vo::os {

// Opens a path or an address (anything that begins with a scheme such as "http:" or
// "mailto:"). Returns 0 when the opener was started and did not fail, otherwise the system
// error number: 2 or 3 for a path that does not exist (also when the opener says so), 50
// when there is no opener or it finds no program for the target, 87 when it refuses its
// argument, 31 when it cannot be run or fails otherwise.
u32 OpenWithDesktop(const std::string& target);

// OpenWithDesktop in the form of the shell-open hook (UiHooks::shellOpen); every verb is "open".
u32 DesktopShellOpenHook(void* context, const std::string& verb, const std::string& target);

}  // namespace vo::os
