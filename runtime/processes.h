// Processes, modules, environment variables, threads, critical sections, processor and drive
// counts, handles and the random seed: a thin layer over the system's services. Routines
// that say so clear OsLastError first and leave the raw system error number there on
// failure (not the translated ErrorCode of the file routines).
#pragma once

#include "runtime/vo_types.h"

using OsHandle = u64;          // a process or thread handle; 0 and all ones mean none
using OsThreadStart = u32 (*)(void* parameter);

struct OsProcess {
  OsHandle process;  // all ones until the launch succeeds
  OsHandle thread;
  u32 processId;
  u32 threadId;
  u32 exitCode;  // filled by OsProcessTest
};

struct OsCriticalSection;

// Process status words.
enum : u32 {
  OS_PROCESS_RUNNING = 0,
  OS_PROCESS_ENDED = 1,
  OS_PROCESS_QUERY_REFUSED = 0xFFFFFFFFu,
  OS_PROCESS_NO_HANDLE = 0xFFFFFFFEu,
  OS_PROCESS_NO_RECORD = 0xFFFFFFFDu,
};

VO_API OsProcess* OsProcessLaunch(const wch* commandLine, const wch* folder);
VO_API void OsProcessDetach(OsProcess** record);
VO_API u32 OsProcessTest(OsProcess* record);
VO_API u32 OsProcessWaitForTermination(OsProcess* record);
VO_API bool OsProcessTimes(OsHandle process, u64* creation, u64* exit, u64* kernel, u64* user);
VO_API OsHandle OsCurrentProcess(u32* processId);
VO_API i32 OsRunApplication(const wch* command, const wch* folder, const void* unused, u32 quiet, u32* exitCode);

VO_API void* OsLoadModule(const wch* name);
VO_API void* OsLoadModuleA(const char* name);
VO_API void* OsModuleHandle(const wch* name, bool load);
VO_API void* OsModuleHandleA(const char* name, bool load);
VO_API bool OsFreeModule(void** module);
VO_API void* OsProcAddress(const char* name, void* module);
VO_API void* OsOsProcAddress(const char* name);

VO_API wch* OsEnvironmentVariableNewCopy(const wch* name);
VO_API char* OsEnvironmentVariableNewCopyA(const char* name);
VO_API bool OsSetEnvironmentVariable(const wch* name, const wch* value);
VO_API bool OsSetEnvironmentVariableA(const char* name, const char* value);

VO_API OsHandle OsThreadCreate(OsThreadStart start, void* parameter, u32* threadId);
VO_API void OsThreadResume(OsHandle thread);
VO_API OsHandle OsThreadOpen(u32 threadId);
VO_API bool OsThreadIsActive(OsHandle thread);
VO_API u32 OsThreadPriority(OsHandle thread);
VO_API bool OsThreadSetPriority(OsHandle thread, u32 level);
VO_API bool OsThreadSetAffinity(OsHandle thread, u32 mask, u64* previousMask);
VO_API bool OsThreadTimes(OsHandle thread, u64* creation, u64* exit, u64* kernel, u64* user);
VO_API OsHandle OsThisThreadInfo(u32* threadId, u32* level, OsHandle* desktop);
VO_API bool OsThisThreadSetPriority(u32 level, u32* previousLevel);

VO_API OsCriticalSection* OsMakeCriticalSection();
VO_API void OsEnterCriticalSection(OsCriticalSection* cs);
VO_API void OsLeaveCriticalSection(OsCriticalSection* cs);
VO_API u32 OsTryEnterCriticalSection(OsCriticalSection* cs);
VO_API void OsDeleteCriticalSection(OsCriticalSection** cs);

VO_API u32 OsProcessors(u32* mask);
VO_API u32 OsDiskDrives(u32* mask);
VO_API bool OsKillHandle(OsHandle* handle);
VO_API u64 VoRandomSeed();
