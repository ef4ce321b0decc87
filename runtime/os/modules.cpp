#include "runtime/os/modules.h"

#include <dlfcn.h>

#include "runtime/os/folders.h"
#include "runtime/os/last_error.h"

namespace vo::os {

const char* const kSystemModules[4] = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"};

void* LoadModule(const std::string& name) {
  std::string path = ToSystemPath(name);
  void* module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) OsSetThreadLastError(OS_ERROR_MOD_NOT_FOUND);
  return module;
}

// The loader counts every open, while a handle to a loaded module is not counted; the count
// taken to find it is given back at once (the module stays loaded by its earlier opener).
void* LoadedModule(const std::string& name) {
  std::string path = ToSystemPath(name);
  void* module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!module) {
    OsSetThreadLastError(OS_ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ::dlclose(module);
  return module;
}

void* ProgramModule() {
  static void* const program = ::dlopen(nullptr, RTLD_NOW);
  return program;
}

bool FreeModule(void* module) { return ::dlclose(module) == 0; }

void* ProcAddress(void* module, const char* name) {
  if (!module || !name) return nullptr;
  ::dlerror();
  void* address = ::dlsym(module, name);
  if (!address) OsSetThreadLastError(OS_ERROR_PROC_NOT_FOUND);
  return address;
}

}  // namespace vo::os
