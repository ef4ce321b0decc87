// Paths, the system's well-known folders, new folders, temporary files, the file locator and
// the file and folder dialogs. Every returned string is new and released with KillString.
//
// Path separators are '/' and '\' (a path the program builds itself may use either); the
// name part of a path is what follows its last separator. A drive is the text before a ':'
// that comes ahead of every separator ("C:\x"); Linux paths have none.
#pragma once

#include "runtime/vo_types.h"

// OsStringNewCopy selector codes.
enum : u32 {
  OS_STR_WINDOWS_FOLDER = 1,
  OS_STR_SYSTEM_FOLDER = 2,
  OS_STR_DESKTOP_FOLDER = 3,
  OS_STR_TEMPORARY_FOLDER = 4,
  OS_STR_CURRENT_FOLDER = 5,
  OS_STR_PROGRAM_PATH = 6,
  OS_STR_PROGRAM_FOLDER = 7,
  OS_STR_PROGRAM_FILE = 8,
  OS_STR_PROGRAM_NAME = 9,
  OS_STR_COMMAND_LINE = 10,
};

// NewFilePathFraction part codes.
enum : u32 {
  PATH_EXTENSION = 1,
  PATH_NAME = 2,
  PATH_NAME_WITH_EXTENSION = 3,
  PATH_FOLDER = 4,
  PATH_DRIVE = 5,
};

// NewOsFileSelectDialog flag bits.
enum : u32 {
  FSD_SAVE = 0x1,
  FSD_MUST_EXIST = 0x2,
  FSD_NO_BEEP = 0x20000,
  FSD_OVERWRITE_PROMPT = 0x40000,
  FSD_NO_DEREFERENCE = 0x80000,
  FSD_OPTIONS_GIVEN = 0x100000,
};

VO_API u64 OffsetToCleanNameInPath(const wch* path);
VO_API wch* NewFilePathFraction(const wch* path, u32 part);
VO_API wch* NewFilePathCombination(const wch* folder, const wch* name);
VO_API void AppendCharIfMissing(wch* buffer, wch character);
VO_API void AppendCharIfMissingA(char* buffer, char character);

VO_API wch* OsStringNewCopy(u32 code);
VO_API char* OsStringNewCopyA(u32 code);
VO_API ErrorCode OsCreateFolder(const wch* path);
VO_API ErrorCode OsCreateFolderA(const char* path);
VO_API wch* NewFilePathLocator(const wch* name, const wch* extension, const wch* searchPath, wch** filePart);
VO_API wch* NewCreateTemporaryFile(const wch* folder, const wch* prefix, u32 unique);

VO_API wch* NewOsFileSelectDialog(const wch* title, const wch* initialFolder, const wch* defaultExtension,
                                  const wch* filter, u32 dialogFlags, void* owner, u32* dialogFlagsInOut);
VO_API wch* NewOsFolderSelectDialog(const wch* title, u32 flags, void* owner);
