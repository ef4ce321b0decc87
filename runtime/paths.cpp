/*
 * Splits paths into their parts and joins them, for wide and 8-bit text alike through templates,
 * and answers the library's requests for folders, the program's path, the command line, new
 * folders, file searches, temporary file names and the file and folder dialogs. Text travels as
 * UTF-8 between the os layer and the wide or 8-bit strings handed out. Each exported call clears
 * the OS last error first and fetches it after the system work, so the error seen afterwards is
 * this call's own.
 */
#include "runtime/paths.h"

#include <algorithm>
#include <optional>
#include <string>

#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/os/command_line.h"
#include "runtime/os/folders.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"
#include "runtime/strings.h"
#include "runtime/text_units.h"

namespace {

// Both '/' and '\\' count, so paths written either way split alike.
template <typename C>
constexpr bool IsSeparator(C c) {
  return c == C('/') || c == C('\\');
}

template <typename C>
u64 NameOffset(const C* path) {
  // The offset just past the last separator, 0 for null or no separator: "a/b\\c.txt" gives 4.
  if (!path) return 0;
  u64 offset = 0;
  for (u64 i = 0; path[i]; ++i)
    if (IsSeparator(path[i])) offset = i + 1;
  return offset;
}

// Index of the last '.' in the name part, all ones when it has none.
template <typename C>
u64 LastDotOfName(const C* path, u64 nameOffset) {
  // The search starts at the name, so a dot in a folder ("dir.x/file") is not taken for an
  // extension.
  u64 dot = VO_ALL;
  for (u64 i = nameOffset; path[i]; ++i)
    if (path[i] == C('.')) dot = i;
  return dot;
}

template <typename C>
C* NewFraction(const C* path, u32 part) {
  // Null for null input or for a part the path lacks; otherwise a new copy.
  if (!path) return nullptr;
  const u64 n = NameOffset(path);
  switch (part) {
    case PATH_EXTENSION: {
      u64 dot = LastDotOfName(path, n);
      // The text from after the last dot of the name to the end: "a/b.tar.gz" gives "gz".
      return dot == VO_ALL ? nullptr : vo::NewCopyStr<C>(path, dot + 1, VO_ALL);
    }
    case PATH_NAME: {
      u64 dot = LastDotOfName(path, n);
      // Without a dot the name is the whole name part.
      return dot == VO_ALL ? vo::NewCopyStr<C>(path, n, VO_ALL) : vo::NewCopyStrSection<C>(path, n, dot);
    }
    case PATH_NAME_WITH_EXTENSION:
      return vo::NewCopyStr<C>(path, n, VO_ALL);
    case PATH_FOLDER:
      // A path with no separator has no folder.
      return n == 0 ? nullptr : vo::NewCopyStr<C>(path, 0, n - 1);
    case PATH_DRIVE: {
      u64 colon = 0;
      // The scan stops at the first separator, so "a/c:x" has no drive; a ':' at index 0 gives
      // none either.
      while (path[colon] && path[colon] != C(':')) {
        if (IsSeparator(path[colon])) return nullptr;  // a ':' inside a folder or name is no drive
        ++colon;
      }
      return !path[colon] || colon == 0 ? nullptr : vo::NewCopyStr<C>(path, 0, colon - 1);
    }
    // Any other part code copies the whole path.
    default:
      return vo::NewCopyStr<C>(path, 0, VO_ALL);
  }
}

std::string Fraction(const std::string& path, u32 part) {
  char* text = NewFraction(path.c_str(), part);
  // A missing part becomes the empty string; the copy is freed once held by the std::string.
  std::string result = text ? text : "";
  Kill(text);
  return result;
}

std::string WithTrailingSlash(std::string folder) {
  // An empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The UTF-8 answer of every code except the command line.
std::optional<std::string> QueryFolderOrProgram(u32 code) {
  namespace os = vo::os;
  switch (code) {
    case OS_STR_WINDOWS_FOLDER:
    // The Windows and system folder codes both answer with the home folder.
    case OS_STR_SYSTEM_FOLDER: return WithTrailingSlash(os::HomeFolder());
    case OS_STR_DESKTOP_FOLDER: return WithTrailingSlash(os::DesktopFolder());
    case OS_STR_TEMPORARY_FOLDER: return os::TemporaryFolder();
    case OS_STR_CURRENT_FOLDER: {
      auto cwd = os::CurrentFolder();
      // Without a current folder the caller gets null.
      if (!cwd) return std::nullopt;
      return WithTrailingSlash(*cwd);
    }
    default: break;
  }
  // The codes left all derive from the program's path, which is asked for before the code is
  // checked, so an unknown code also yields nullopt.
  auto exe = os::ProgramPath();
  if (!exe) return std::nullopt;
  switch (code) {
    case OS_STR_PROGRAM_PATH: return *exe;
    case OS_STR_PROGRAM_FOLDER: return Fraction(*exe, PATH_FOLDER);
    case OS_STR_PROGRAM_FILE: return Fraction(*exe, PATH_NAME_WITH_EXTENSION);
    case OS_STR_PROGRAM_NAME: return Fraction(*exe, PATH_NAME);
    default: return std::nullopt;
  }
}

template <typename C>
void AppendIfMissing(C* buffer, C character) {
  // The buffer must have room for two more units; an empty buffer always gets the character.
  if (!buffer) return;
  u64 len = vo::TextLen(buffer);
  if (len > 0 && buffer[len - 1] == character) return;
  buffer[len] = character;
  buffer[len + 1] = 0;
}

// A new wide string of at least `minimumUnits` units holding the text.
wch* NewWideOfSize(const std::string& utf8, u64 minimumUnits) {
  std::u16string text = vo::os::ToUtf16(utf8);
  // NewString takes the length without the terminator: for 512 units and a 10-unit text, 511 is
  // asked.
  wch* s = NewString(std::max<u64>(minimumUnits, text.size() + 1) - 1, 0);
  std::copy(text.begin(), text.end(), s);
  s[text.size()] = 0;
  return s;
}

// A name chosen in a dialog that is no UTF-8 text has no wide form: converted, it would name
// another file or folder, its stray bytes turned into U+FFFD. The user is told, and the
// dialog answers as if cancelled.
bool RefusedAsNoText(const std::string& path) {
  if (vo::os::IsUtf8(path)) return false;
  // The name is passed through UTF-16 and back so that the message itself is UTF-8 text.
  const std::string text = "The name " + vo::os::ToUtf8(vo::os::ToUtf16(path)) +
                           " is not UTF-8 text, which this program cannot use as the name of a file or folder. "
                           "Rename it and choose it again.";
  OsMessageA(MSG_ERROR, text.c_str(), nullptr);
  return true;
}

// Fields alternate description and pattern: "Text|*.txt|All|*.*|" gives two pairs; the trailing
// '|' adds no field, and an odd last field gets an empty pattern.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter) {
  std::vector<std::string> fields;
  std::string current;
  for (char c : filter) {
    if (c == '|') {
      fields.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) fields.push_back(current);
  std::vector<std::pair<std::string, std::string>> entries;
  for (size_t i = 0; i < fields.size(); i += 2)
    entries.emplace_back(fields[i], i + 1 < fields.size() ? fields[i + 1] : std::string());
  return entries;
}

}  // namespace

VO_API u64 OffsetToCleanNameInPath(const wch* path) { return NameOffset(path); }

VO_API wch* NewFilePathFraction(const wch* path, u32 part) { return NewFraction(path, part); }

VO_API wch* NewFilePathCombination(const wch* folder, const wch* name) {
  u64 folderLen = vo::TextLen(folder), nameLen = vo::TextLen(name);
  // A separator is added when the folder is empty or lacks one: "" and "a" give "/a", "dir\\" and
  // "x" give "dir\\x".
  bool needSeparator = folderLen == 0 || !IsSeparator(folder[folderLen - 1]);
  wch* path = NewString(folderLen + (needSeparator ? 1 : 0) + nameLen, 0);
  u64 k = 0;
  for (u64 i = 0; i < folderLen; ++i) path[k++] = folder[i];
  if (needSeparator) path[k++] = u'/';
  for (u64 i = 0; i < nameLen; ++i) path[k++] = name[i];
  path[k] = 0;
  return path;
}

VO_API void AppendCharIfMissing(wch* buffer, wch character) { AppendIfMissing(buffer, character); }
VO_API void AppendCharIfMissingA(char* buffer, char character) { AppendIfMissing(buffer, character); }

VO_API wch* OsStringNewCopy(u32 code) {
  ClearOsLastError();
  wch* result = nullptr;
  if (code == OS_STR_COMMAND_LINE) {
    // The arguments after the program's own, the empty ones left out, each with one blank.
    std::string text;
    auto args = vo::os::CommandLineArguments();
    // Index 0 is the program itself; args prog, "a", "", "b" give "a b ", with a trailing blank.
    for (size_t i = 1; i < args.size(); ++i)
      if (!args[i].empty()) text += args[i] + ' ';
    result = vo::os::NewWideFromUtf8(text);
  } else if (auto answer = QueryFolderOrProgram(code)) {
    result = vo::os::NewWideFromUtf8(*answer);
  }
  FetchOsLastError();
  return result;
}

// The 8-bit texts are UTF-8, so no character of a folder name is lost.
VO_API char* OsStringNewCopyA(u32 code) {
  ClearOsLastError();
  char* result = nullptr;
  if (code == OS_STR_COMMAND_LINE) {
    // The 8-bit form joins all the arguments, the program's own included.
    result = vo::os::NewNarrowFromUtf8(vo::os::JoinCommandLine(vo::os::CommandLineArguments()));
  } else if (auto answer = QueryFolderOrProgram(code)) {
    result = vo::os::NewNarrowFromUtf8(*answer);
  }
  FetchOsLastError();
  return result;
}

VO_API ErrorCode OsCreateFolder(const wch* path) {
  ClearOsLastError();
  if (vo::os::CreateFolder(vo::os::ToSystemPath(path))) return VO_OK;
  return FetchOsLastError();
}

VO_API ErrorCode OsCreateFolderA(const char* path) {
  ClearOsLastError();
  // A null path is taken as empty.
  if (vo::os::CreateFolder(vo::os::ToSystemPath(std::string(path ? path : "")))) return VO_OK;
  return FetchOsLastError();
}

VO_API wch* NewFilePathLocator(const wch* name, const wch* extension, const wch* searchPath, wch** filePart) {
  ClearOsLastError();
  if (filePart) *filePart = nullptr;
  std::string ext = vo::os::ToUtf8(extension);
  // "txt" and ".txt" are taken alike.
  if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
  std::optional<std::string> folders;
  // Without a search path SearchFile gets null and the os layer picks the folders.
  if (searchPath) folders = vo::os::ToUtf8(searchPath);
  auto found = vo::os::SearchFile(folders ? &*folders : nullptr, vo::os::ToUtf8(name), ext);
  if (!found) {
    FetchOsLastError();
    return nullptr;
  }
  wch* result = vo::os::NewWideFromUtf8(*found);
  // filePart points into the result at its name, not into a separate string.
  if (filePart) *filePart = result + NameOffset(result);
  return result;
}

VO_API wch* NewCreateTemporaryFile(const wch* folder, const wch* prefix, u32 unique) {
  ClearOsLastError();
  // Without a folder the file goes into the temporary folder.
  std::string dir = folder ? vo::os::ToSystemPath(folder) : vo::os::TemporaryFolder();
  auto name = vo::os::TemporaryFileName(dir, vo::os::ToUtf8(prefix), unique);
  if (!name) {
    FetchOsLastError();
    return nullptr;
  }
  return NewWideOfSize(*name, 512);
}

VO_API wch* NewOsFileSelectDialog(const wch* title, const wch* initialFolder, const wch* defaultExtension,
                                  const wch* filter, u32 dialogFlags, void* /*owner*/, u32* dialogFlagsInOut) {
  namespace os = vo::os;
  ClearOsLastError();
  os::FileDialogRequest request;
  request.title = os::ToUtf8(title);
  request.initialFolder = os::ToUtf8(initialFolder);
  request.defaultExtension = os::ToUtf8(defaultExtension);
  // Without a filter the dialog offers one entry, "All:" with "*.*".
  request.filters = ParseFilter(filter ? os::ToUtf8(filter) : std::string("All:|*.*|"));

  u32 options = os::OFN_HIDEREADONLY | os::OFN_NOCHANGEDIR | os::OFN_PATHMUSTEXIST | os::OFN_LONGNAMES |
                os::OFN_NONETWORKBUTTON;
  // Options given by the caller replace the defaults whole, and the must-exist, overwrite and
  // dereference flags are then ignored; saving still adds its own options.
  if ((dialogFlags & FSD_OPTIONS_GIVEN) && dialogFlagsInOut) {
    options = *dialogFlagsInOut;
  } else {
    if (dialogFlags & FSD_MUST_EXIST) options |= os::OFN_FILEMUSTEXIST;
    if (dialogFlags & FSD_OVERWRITE_PROMPT) options |= os::OFN_OVERWRITEPROMPT;
    if (dialogFlags & FSD_NO_DEREFERENCE) options |= os::OFN_NODEREFERENCELINKS;
  }
  if (!(dialogFlags & FSD_NO_BEEP)) os::MessageBeep(os::kSimpleBeep);
  request.save = dialogFlags & FSD_SAVE;
  if (request.save) options |= os::OFN_NOREADONLYRETURN | os::OFN_HIDEREADONLY;
  request.options = options;

  os::FileDialogAnswer answer = os::FileDialog(request);
  // The flags written back are dialogFlags, over whatever options came in.
  if (dialogFlagsInOut) *dialogFlagsInOut = dialogFlags;
  // The chosen name must fit the dialog's buffer of 4096 units, terminator included.
  if (answer.chosen && os::ToUtf16(answer.path).size() >= 4096) {
    answer.chosen = false;
    answer.extendedError = os::FNERR_BUFFERTOOSMALL;
  }
  if (answer.chosen && RefusedAsNoText(answer.path)) answer.chosen = false;
  if (!answer.chosen) {
    // A refused non-UTF-8 name keeps the dialog's own extended error.
    SetOsLastError(answer.extendedError);
    return nullptr;
  }
  return os::NewWideFromUtf8(answer.path);
}

// The result has at least 260 units; a longer chosen path is returned whole.
VO_API wch* NewOsFolderSelectDialog(const wch* title, u32 flags, void* /*owner*/) {
  namespace os = vo::os;
  // The edit box and new dialog style are always added to the caller's flags.
  os::FolderDialogRequest request{os::ToUtf8(title), flags | os::BIF_EDITBOX | os::BIF_NEWDIALOGSTYLE};
  std::string folder;
  // Cancelled or refused, the result is an empty string of 260 units, not null.
  if (!os::FolderDialog(request, &folder) || RefusedAsNoText(folder)) folder.clear();
  return NewWideOfSize(folder, 260);
}
