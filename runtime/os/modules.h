// Stand-ins for the system's module services on the dynamic loader: load a shared library,
// find one that is loaded already, release it and look up its exported functions. A module
// handle is the loader's handle.
#pragma once

#include <string>

#include "runtime/vo_types.h"

namespace vo::os {

void* LoadModule(const std::string& name);  // null on failure (last error 126)
void* LoadedModule(const std::string& name);  // null when not loaded; does not load
void* ProgramModule();
bool FreeModule(void* module);
void* ProcAddress(void* module, const char* name);  // null when absent (last error 127)

// The libraries that stand where the system's own modules stand elsewhere, in the order in
// which a function is looked for in them.
extern const char* const kSystemModules[4];

}  // namespace vo::os
