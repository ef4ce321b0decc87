// LibCommand: the one entry point of applications built on the library. The context, the
// command and event codes it takes and sends are those of framework/context/app_context.h.
#pragma once

#include "framework/context/app_context.h"
#include "runtime/vo_types.h"

// For LC_CREATE the new context (null when out of memory), for LC_FREE null, otherwise the
// context given (null, and nothing done, for a null context).
VO_API AppContext* LibCommand(u32 code, AppContext* context);
