/*
 * Gives a named file an OS handle and a byte window for buffered reading. SetName grooms the given
 * name, adds a default extension, and places it in a folder; an empty name instead reserves a
 * fresh empty temporary file. Open and its variants replace any open handle. Read, ReadLine and
 * LocateText pull bytes through FillBuffer, which keeps the window mirroring the file bytes from
 * windowStart and moves `position`, the logical read offset, independently of the OS pointer. The
 * Seek methods set both. Most methods clear errorWord on entry and leave an error code there when
 * they fail.
 */
#include "runtime/vo_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/folders.h"
#include "runtime/os/last_error.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "runtime/string_edit.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"
#include "runtime/text_units.h"

using namespace vo;

namespace {

bool IsSeparator(wch c) { return c == u'/' || c == u'\\'; }

// Control characters become blanks, leading and trailing blanks go, '\' becomes '/'.
wch* Groomed(wch* text) {
  StringGroom(text, GROOM_KEEPSPACERUNS);
  StringReplaceChrByChr(text, u'\\', u'/');
  return text;
}

// Index just past the last separator of either kind, or 0 when there is none: "a/b.txt" gives 2.
u64 NameOffset(const wch* path) {
  u64 offset = 0;
  for (u64 i = 0; path[i]; ++i)
    if (IsSeparator(path[i])) offset = i + 1;
  return offset;
}

bool HasFolder(const wch* path) {
  for (u64 i = 0; path[i]; ++i)
    if (IsSeparator(path[i])) return true;
  return false;
}

// Appends the default extension when the name part has none.
void AddDefaultExtension(wch** name, const wch* extension) {
  // A dot anywhere in the name part counts as an extension, so ".cfg" and "a.b/c" are treated
  // differently: only the first keeps its name.
  if (!extension) return;
  for (u64 i = NameOffset(*name); (*name)[i]; ++i)
    if ((*name)[i] == u'.') return;
  while (*extension && vo::UnitValue(*extension) <= 32) ++extension;
  if (!*extension) return;
  if (*extension != u'.') vo::StrAppend<wch>(name, u".");
  vo::StrAppend<wch>(name, extension);
}

// The folder with a trailing separator; null for none, the program's folder for an empty one.
wch* NewFolderOf(const wch* folder) {
  if (!folder) return nullptr;
  // An empty folder string means the program's folder. Any other folder is groomed like the name.
  wch* result = folder[0] ? Groomed(vo::NewCopyStr<wch>(folder)) : OsStringNewCopy(OS_STR_PROGRAM_FOLDER);
  if (!result) return nullptr;
  u64 len = vo::TextLen(result);
  // The trailing "/" lets NewJoined append the name directly: "data" becomes "data/".
  if (len == 0 || !IsSeparator(result[len - 1])) vo::StrAppend<wch>(&result, u"/");
  return result;
}

bool HasForbiddenCharacter(const wch* name) {
  // The whole path is checked, not just the name. ':' is not in the list, so a drive prefix
  // passes.
  for (u64 i = 0; name[i]; ++i)
    switch (name[i]) {
      case u'*': case u'?': case u'|': case u'<': case u'>': case u'"': return true;
      default: break;
    }
  return false;
}

wch* NewJoined(const wch* folder, const wch* name) {
  while (IsSeparator(*name)) ++name;  // the folder brings its own separator
  wch* joined = vo::NewCopyStr<wch>(folder);
  vo::StrAppend<wch>(&joined, name);
  return joined;
}

}  // namespace

// ---------------------------------------------------------------- construction and naming

cVoFile::cVoFile() { Reset(); }

cVoFile::cVoFile(const wch* fileName, const wch* folder, const wch* extension) {
  Reset();
  SetName(fileName, folder, extension);
}

// Reset closes the handle and any find handle, and removes the reserved temporary placeholder if
// it is still empty.
cVoFile::~cVoFile() { Reset(); }

void cVoFile::DropReservedTemporary() {
  if (!(stateFlags & VOFILE_RESERVED_TEMPORARY) || !name) return;
  // The flag is cleared before the delete, so a second call does nothing.
  stateFlags &= ~u32{VOFILE_RESERVED_TEMPORARY};
  // Only the empty placeholder this object made is removed, never a file with content.
  vo::os::PathInfo info;
  if (vo::os::QueryPath(vo::os::ToSystemPath(name), &info) && info.size == 0) FileDelete(name);
}

void cVoFile::Reset() {
  // This must run before Kill(name), because it needs the name to find the placeholder.
  DropReservedTemporary();
  CloseFind();
  Close();
  handle = kNoFileHandle;
  findHandle = ~u64{0};
  Kill(name);
  stateFlags = 0;
  size = 0;
  errorWord = 0;
  position = 0;
  FreeBuffer();
}

bool cVoFile::SetName(const wch* fileName, const wch* folder, const wch* defaultExtension) {
  Reset();
  // A null name is treated as empty, which leads to a temporary name below.
  wch* candidate = Groomed(vo::NewCopyStr<wch>(fileName ? fileName : u""));
  // A leading '%' makes a name that already has a folder part still go under `folder`; the rest is
  // groomed again after the '%' is dropped.
  bool percent = candidate[0] == u'%';
  if (percent) {
    wch* rest = Groomed(vo::NewCopyStr<wch>(candidate + 1));
    Kill(candidate);
    candidate = rest;
  }
  // The extension is added only to a non-empty name, so an empty name still takes the
  // temporary-file branch.
  if (candidate[0]) AddDefaultExtension(&candidate, defaultExtension);
  wch* dir = NewFolderOf(folder);

  wch* result = nullptr;
  bool reserved = false;
  if (candidate[0] && HasFolder(candidate)) {
    // Without '%', a path with a folder part is kept as given and `folder` is ignored. "%sub/a"
    // with folder "base" and extension "txt" gives "base/sub/a.txt".
    result = percent && dir ? NewJoined(dir, candidate) : vo::NewCopyStr<wch>(candidate);
  } else if (candidate[0]) {
    // A bare name goes under the folder when one was given. Otherwise NewFilePathLocator produces
    // the path.
    result = dir ? NewJoined(dir, candidate) : NewFilePathLocator(candidate, nullptr, nullptr, nullptr);
  } else {
    // A fresh temporary name, created exclusively and kept as this object's placeholder, so
    // nobody else can take the name before the object uses it.
    wch* where = dir ? vo::NewCopyStr<wch>(dir) : OsStringNewCopy(OS_STR_TEMPORARY_FOLDER);
    result = where ? NewCreateTemporaryFile(where, u"~VO", 0) : nullptr;
    reserved = result != nullptr;
    Kill(where);
  }
  Kill(candidate);
  Kill(dir);
  if (!result || HasForbiddenCharacter(result)) {
    if (reserved) FileDelete(result);
    Kill(result);
    // The OS error is read before Reset, which clears errorWord and makes further OS calls. It is
    // stored after Reset.
    u32 error = OsLastError;
    Reset();
    errorWord = error ? error : OsErrorToErrorCode(OS_ERROR_INVALID_NAME);
    return false;
  }
  name = result;
  if (reserved) stateFlags |= VOFILE_RESERVED_TEMPORARY;
  return Succeed();
}

bool cVoFile::SetNameByDialog(const wch* title, const wch* folder, const wch* defaultExtension, const wch* filter,
                              u32 dialogFlags, void* owner, u32* dialogFlagsInOut) {
  errorWord = 0;
  wch* initial = folder ? vo::NewCopyStr<wch>(folder) : OsStringNewCopy(OS_STR_PROGRAM_FOLDER);
  wch* chosen =
      NewOsFileSelectDialog(title, initial, defaultExtension, filter, dialogFlags, owner, dialogFlagsInOut);
  Kill(initial);
  if (!chosen) {
    // errorWord stays 0 after a plain cancel, so callers can tell a cancel from a failure.
    errorWord = OsLastError ? OsErrorToErrorCode(OsLastError) : 0;  // 0 after a plain cancel
    return false;
  }
  // No folder is passed, so the chosen path is taken as it is; only the default extension may be
  // added.
  bool ok = SetName(chosen, nullptr, defaultExtension);
  Kill(chosen);
  return ok;
}

bool cVoFile::AskName(const wch* title, const wch* folder, const wch* defaultExtension, const wch* filter,
                      u32 dialogFlags, void* owner, u32* dialogFlagsInOut) {
  // The dialog runs on a separate object, so this object's name and handle are untouched when it
  // is cancelled or fails.
  cVoFile asked;
  if (!asked.SetNameByDialog(title, folder, defaultExtension, filter, dialogFlags | FSD_NO_BEEP, owner,
                             dialogFlagsInOut)) {
    errorWord = asked.errorWord;
    return false;
  }
  return SetName(asked.name, nullptr, nullptr);
}

wch* cVoFile::NewFileName() const { return NewFilePathFraction(name, PATH_NAME_WITH_EXTENSION); }
wch* cVoFile::NewFolder() const { return NewFilePathFraction(name, PATH_FOLDER); }

// ---------------------------------------------------------------- results and messages

bool cVoFile::Succeed() {
  errorWord = 0;
  return true;
}

bool cVoFile::FailWithOsError() {
  errorWord = OsLastError;  // the File routines leave the translated code there
  return false;
}

bool cVoFile::Fail(u32 windowsError) {
  // The given code is stored as the thread's last error and fetched again, so errorWord receives
  // it the same way as a real OS failure.
  OsSetThreadLastError(windowsError);
  FetchOsLastError();
  return FailWithOsError();
}

void cVoFile::ShowError(const char* text) {
  // The name is converted to UTF-8 because the message routine takes 8-bit text.
  std::string fileName = vo::os::ToUtf8(name);
  OsMessagefA(MSG_ERROR, "FILE HANDLING ERROR\n\nFile: %s\nError: %s", fileName.c_str(), text ? text : "");
}

// ---------------------------------------------------------------- opening and closing

bool cVoFile::Open(FileOpenFlags flags) {
  errorWord = 0;
  if (IsOpen()) {
    // If the open handle cannot be closed, nothing is reopened.
    if (!Close()) return false;
  } else {
    FreeBuffer();
  }
  // A name that is null or made only of units up to 32 is refused here.
  if (StringIsEmpty(name)) return Fail(OS_ERROR_INVALID_NAME);
  // The placeholder of a temporary name is this object's own file: "create new" takes it.
  if ((stateFlags & VOFILE_RESERVED_TEMPORARY) && (flags & FILE_CREATE_NEW))
    flags = (flags & ~u32{FILE_CREATE_NEW | FILE_CREATE}) | FILE_EXISTING;
  FileHandle opened = FileOpen(name, flags);
  // Both 0 and kNoFileHandle mean failure, matching IsOpen.
  if (opened == kNoFileHandle || opened == 0) return FailWithOsError();
  handle = opened;
  // This keeps only the upper 16 bits and drops the reservation. From here on, the file is
  // ordinary and Reset no longer deletes it.
  stateFlags &= 0xFFFF0000u & ~u32{VOFILE_RESERVED_TEMPORARY};
  u64 bytes = 0;
  FileGetSize(handle, &bytes);
  size = static_cast<i64>(bytes);
  // Close passes this flag's absence to FileClose.
  if (!(flags & FILE_READWRITE)) stateFlags |= VOFILE_READONLY;
  if (flags & FILE_TO_END) return SeekToEnd();
  return Succeed();
}

bool cVoFile::OpenExisting(FileOpenFlags flags, bool show) {
  if (Open(flags | FILE_EXISTING)) return true;
  if (show) ShowError("Missing/inaccessible file");
  return false;
}

bool cVoFile::OpenForRewrite(FileOpenFlags flags, bool show) {
  // IsPresent returns 0 only when the file is neither open nor found on disk.
  if (IsPresent() == 0) {
    if (show) ShowError("File does not exist");
    return false;
  }
  if (Open(flags | FILE_READWRITE | FILE_EXISTING | FILE_CREATE)) return true;
  if (show) ShowError("Cant't open file");
  return false;
}

bool cVoFile::CreateNew(FileOpenFlags flags, bool show) {
  bool placeholder = stateFlags & VOFILE_RESERVED_TEMPORARY;
  // The reserved placeholder exists by design, so the existence check is skipped for it.
  if (!placeholder && IsPresent() != 0) {
    if (show) ShowError("File already exists");
    errorWord = OsErrorToErrorCode(OS_ERROR_FILE_EXISTS);
    return false;
  }
  if (Open(flags | FILE_READWRITE | FILE_CREATE_NEW)) return true;
  if (show) ShowError("Cant't create file");
  return false;
}

// Returns 0 when `expected` is empty or the file's first non-blank text starts with it after its
// own leading blanks. Returns 1 when the file cannot be opened or does not match, and -1 when
// nothing could be read. The file is closed on any non-zero result.
i32 cVoFile::CheckDiscriminator(const char* expected, bool show) {
  if (!OpenExisting(0, false)) return 1;
  if (StringIsEmptyA(expected)) return 0;
  const i64 remembered = Tell();
  Rewind();
  // Only the first 100 bytes are compared, so a longer discriminator never matches.
  char first[101] = {};
  i64 got = FileReadBinary(handle, first, 100);
  i32 result = -1;
  if (got > 0) {
    first[got] = 0;
    // If the bytes are all blanks, the index is all ones and the min puts `text` on the
    // terminator. With "  #CFG..." and expected "#CFG" the result is 0.
    const char* text = first + std::min<u64>(vo::StrIndex1stNonWhite<char>(first), static_cast<u64>(got));
    u64 skip = vo::StrIndex1stNonWhite<char>(expected);
    result = StringStartsWithA(text, expected + (skip == VO_ALL ? 0 : skip), false) ? 0 : 1;
  }
  if (result != 0) {
    Close();
    if (result == 1 && show) ShowError("No/Bad discriminator");
  }
  // The raw read moved the OS pointer behind the window's back, so the window is dropped and the
  // saved position is restored.
  FreeBuffer();
  if (IsOpen()) Seek(remembered);
  return result;
}

bool cVoFile::Close() {
  FreeBuffer();
  if (!IsOpen()) return true;
  bool closed = FileClose(&handle, !(stateFlags & VOFILE_READONLY));
  handle = kNoFileHandle;
  // Clearing the low 16 bits also drops the read-only flag for the next Open.
  stateFlags &= 0xFFFF0000u;
  return closed ? Succeed() : FailWithOsError();
}

bool cVoFile::CloseFind() {
  if (findHandle == ~u64{0}) return true;
  bool closed = FileFindClose(findHandle, nullptr);
  findHandle = ~u64{0};
  return closed;
}

bool cVoFile::IsOpen() const { return handle != 0 && handle != kNoFileHandle; }
bool cVoFile::IsClosed() const { return !IsOpen(); }

// Returns 1 when open, -1 when found on disk but closed, and 0 when missing, with errorWord set.
i32 cVoFile::IsPresent() {
  errorWord = 0;
  if (IsOpen()) return 1;
  if (name && FileIsPresent(name, nullptr)) return -1;
  if (!name) Fail(OS_ERROR_FILE_NOT_FOUND);
  else FailWithOsError();
  return 0;
}

bool cVoFile::ReadOsSize(i64* value) {
  u64 bytes = 0;
  if (!FileGetSize(handle, &bytes)) return FailWithOsError();
  *value = static_cast<i64>(bytes);
  return true;
}

bool cVoFile::UpdateSize() {
  errorWord = 0;
  FileHandle probe = handle;
  bool briefly = !IsOpen();
  if (briefly) {
    if (StringIsEmpty(name)) return true;
    probe = FileOpen(name, FILE_EXISTING);
    // An unreadable file leaves `size` unchanged and still reports success. A failed size query
    // instead sets `size` to 0.
    if (probe == kNoFileHandle) return Succeed();  // unreadable: the size stays
  }
  u64 bytes = 0;
  bool ok = FileGetSize(probe, &bytes);
  if (!ok) FailWithOsError();
  if (briefly) FileClose(&probe, false);
  size = ok ? static_cast<i64>(bytes) : 0;
  return ok ? Succeed() : false;
}

// ---------------------------------------------------------------- the read window

void cVoFile::FreeBuffer() {
  Kill(window);
  windowCapacity = windowFill = windowStart = 0;
}

// (Re)loads the window with `capacity` bytes read at file offset `at`.
bool cVoFile::LoadWindow(i64 at, i64 capacity, i64* status) {
  if (!window || capacity != windowCapacity) {
    Kill(window);
    windowCapacity = windowFill = 0;
    u32 allocStatus = 0;
    window = NewByteArray(&allocStatus, static_cast<u64>(capacity) + 2, nullptr);
    if (!window) {
      *status = -2;
      return false;
    }
    windowCapacity = capacity;
  }
  windowStart = at;
  windowFill = 0;
  window[0] = 0;
  i64 got = -1;
  if (FileSetPointer(handle, at, 0, nullptr) == 1) got = FileReadBinary(handle, window, static_cast<u64>(capacity));
  if (got < 0) {
    FailWithOsError();
    *status = -1;
    return false;
  }
  windowFill = got;
  window[got] = window[got + 1] = 0;
  return true;
}

// Moves the unread tail of a full window to its front and fills the rest from the file.
bool cVoFile::SlideWindow(i64 offset, i64* status) {
  // With capacity 100, fill 100 and offset 70, 30 bytes move to the front, windowStart grows by
  // 70, and up to 70 bytes are read at the new windowStart + 30.
  const i64 kept = windowFill - offset;
  std::memmove(window, window + offset, static_cast<size_t>(kept));
  windowStart += offset;
  windowFill = kept;
  i64 got = -1;
  if (FileSetPointer(handle, windowStart + kept, 0, nullptr) == 1)
    got = FileReadBinary(handle, window + kept, static_cast<u64>(windowCapacity - kept));
  if (got < 0) {
    FailWithOsError();
    *status = -1;
    return false;
  }
  windowFill += got;
  window[windowFill] = window[windowFill + 1] = 0;
  return true;
}

// The first window of a read: 1 loaded, otherwise the result of the read (0 or negative).
i64 cVoFile::FirstWindow() {
  if (size == 0) UpdateSize();
  if (size == kVoFileNoSize) return -1;
  if (size == 0) return 0;
  // A file smaller than the window gets two spare bytes: size 10 gives capacity 12. A fill below
  // capacity then marks the end of the file in FillBuffer.
  i64 capacity = size < kVoFileWindowSize - 2 ? size + 2 : kVoFileWindowSize;
  i64 status = 0;
  // The window starts at the position and is read there, wherever the file pointer stands.
  return LoadWindow(position, capacity, &status) ? 1 : status;
}

// Returns the bytes delivered, 0 at the end of the file, or a negative status. A null destination
// only advances `position`, which ReadLine and LocateText use to bring bytes into the window.
i64 cVoFile::FillBuffer(void* destination, i64 n) {
  errorWord = 0;
  if (n <= 0) return n;
  if (!IsOpen() || position < 0) return -1;
  if (!window) {
    i64 first = FirstWindow();
    if (first != 1) return first;
  }
  i64 status = 0;
  for (;;) {
    const i64 offset = position - windowStart;
    // A request larger than the window grows the window to hold it whole.
    if (n > windowCapacity) {
      if (!LoadWindow(position, n + 2, &status)) return status;
    } else if (offset < 0) {
      if (!LoadWindow(position, windowCapacity, &status)) return status;
    } else if (offset + n <= windowCapacity) {
      break;
    } else if (offset < windowFill) {
      if (windowFill < windowCapacity) break;  // the window already holds the end of the file
      if (!SlideWindow(offset, &status)) return status;
    } else {
      if (windowFill < windowCapacity) return 0;  // at or past the end of the file
      if (!LoadWindow(position, windowCapacity, &status)) return status;
    }
  }
  const i64 offset = position - windowStart;
  const i64 available = std::max<i64>(0, std::min(windowFill - offset, n));
  if (destination && available > 0) std::memcpy(destination, window + offset, static_cast<size_t>(available));
  position += available;
  return available;
}

i64 cVoFile::Read(void* destination, i64 n) { return FillBuffer(destination, n); }

i64 cVoFile::ReadLine(char** line) {
  if (!line) return -2;
  Kill(*line);
  std::string collected;
  bool any = false;
  i64 consumed = 0;
  for (;;) {
    // This makes the window cover `position`. The step back then starts the scan on that same
    // byte.
    i64 got = FillBuffer(nullptr, 1);
    if (got < 0) return -1;
    if (got == 0) break;
    --position;
    const i64 from = position - windowStart;
    i64 i = from;
    bool ended = false;
    // A line ends at byte 10, 26 or 0. If no terminator appears before windowFill, the loop comes
    // round and FillBuffer slides or reloads the window, so long lines span windows.
    for (; i < windowFill; ++i) {
      u8 c = window[i];
      if (c == 10 || c == 26 || c == 0) {
        ended = true;
        ++i;
        break;
      }
    }
    collected.append(reinterpret_cast<const char*>(window + from), static_cast<size_t>(i - from));
    any = true;
    position += i - from;
    // `consumed` counts the terminator too, so it is the number of bytes the position advanced.
    consumed += i - from;
    if (ended) {
      const bool lineFeed = collected.back() == '\n';
      collected.pop_back();
      // A CR is removed only before an LF: "a\r\n" gives "a", but "a\r" ended by a zero byte keeps
      // its CR.
      if (lineFeed && !collected.empty() && collected.back() == '\r') collected.pop_back();
      *line = vo::NewCopyStrSection<char>(collected.c_str(), 0, collected.size());
      if (!*line) *line = vo::NewStr<char>(0, 0);
      return consumed;
    }
  }
  // The last line without terminator, or nothing at all at the end of the file.
  if (any) {
    *line = vo::NewStr<char>(collected.size(), 0);
    std::memcpy(*line, collected.data(), collected.size());
    (*line)[collected.size()] = 0;
  }
  // At the end of the file the result is 0 either way. *line is non-null only when a last
  // unterminated line was read.
  return 0;
}

i64 cVoFile::SkipLine() {
  char* line = nullptr;
  i64 result = ReadLine(&line);
  Kill(line);
  return result;
}

i64 cVoFile::LocateText(const char* text, u32 flags, u64 length, u8 wildcard) {
  errorWord = 0;
  if (!IsOpen()) return -1;
  if (flags & LOCATE_FROM_START) Rewind();
  // An empty text counts as found at once, and the position moves only if LOCATE_FROM_START
  // rewound it.
  if (!text || (length == 0 && !text[0])) return 1;
  if (length == 0) length = vo::TextLen(text);
  if (size == 0) UpdateSize();
  // A text longer than the file cannot match: the result is 0 with the position unchanged.
  if (size == kVoFileNoSize || static_cast<i64>(length) > size || length > 0x7FFFFFFF) return 0;
  const i64 entry = position;
  const char wild = static_cast<char>(wildcard);
  for (;;) {
    const i64 from = position;
    i64 got = FillBuffer(nullptr, static_cast<i64>(length));
    if (got < 1) {
      // When nothing is found, the position goes back to where the search began. Errors leave it
      // wherever reading stopped.
      if (got == 0) Seek(entry);
      return got;
    }
    // Matches behind the position do not count: the search starts where the reading stands.
    const i64 offset = from - windowStart;
    const i64 span = windowFill - offset;
    if (span < static_cast<i64>(length)) {
      Seek(entry);
      return 0;
    }
    const char* base = reinterpret_cast<const char*>(window + offset);
    const char* hit = wildcard ? StringLocateSubStringExA(base, text, static_cast<u64>(span), length, flags, wild, nullptr)
                               : StringLocateSubStringA(base, text, static_cast<u64>(span), length, nullptr);
    if (hit) {
      // The match's file offset is `from` plus its distance into the searched span. With
      // LOCATE_SKIP_TEXT the position lands just past the match.
      i64 at = windowStart + offset + (hit - base);
      if (flags & LOCATE_SKIP_TEXT) at += static_cast<i64>(length);
      return Seek(at) ? 1 : -1;
    }
    if (windowFill < windowCapacity) {  // the end of the file: nothing found
      Seek(entry);
      return 0;
    }
    // The next pass starts length - 1 bytes before the window's end, so a match straddling the
    // boundary is still seen. With windowStart 0, fill 4096 and length 5, it starts at 4092.
    Seek(windowStart + windowFill + 1 - static_cast<i64>(length));
  }
}

// ---------------------------------------------------------------- positioning

bool cVoFile::Seek(i64 offset) {
  errorWord = 0;
  if (!IsOpen()) return false;
  u64 at = 0;
  // The position is taken from the pointer the OS reports. Any failure is reported as an invalid
  // parameter.
  if (FileSetPointer(handle, offset, 0, &at) != 1) return Fail(OS_ERROR_INVALID_PARAMETER);
  position = static_cast<i64>(at);
  return true;
}

bool cVoFile::Rewind() { return Seek(0); }

bool cVoFile::SeekToEnd() {
  errorWord = 0;
  if (!IsOpen()) return false;
  u64 at = 0;
  if (FileSetPointer(handle, 0, 2, &at) != 1) return Fail(OS_ERROR_INVALID_PARAMETER);
  position = static_cast<i64>(at);
  return true;
}

bool cVoFile::SeekRelative(i64 distance) {
  errorWord = 0;
  if (!IsOpen()) return false;
  u64 at = 0;
  if (FileSetPointer(handle, distance, 1, &at) != 1) return Fail(OS_ERROR_INVALID_PARAMETER);
  position = static_cast<i64>(at);
  return true;
}

i64 cVoFile::Tell() {
  // A closed file reports 0 and sets no error.
  if (!IsOpen()) return 0;
  SeekRelative(0);
  return position;
}

// One byte of the file, -1 when it cannot be read.
int cVoFile::ByteAt(i64 offset) {
  // This moves only the OS pointer; `position` and the window are unchanged.
  u8 byte = 0;
  if (FileSetPointer(handle, offset, 0, nullptr) != 1) return -1;
  return FileReadBinary(handle, &byte, 1) == 1 ? byte : -1;
}

bool cVoFile::StartOfLine() {
  errorWord = 0;
  if (!IsOpen() || position < 0) return false;
  i64 scanFrom = position - 1;
  // A position on the line feed of CR LF belongs to the line that the pair ends.
  if (position > 0 && ByteAt(position) == 10 && ByteAt(position - 1) == 13) --scanFrom;
  i64 start = 0;
  // This scans backward one byte at a time for CR or LF; the line starts just after it, or at 0.
  for (i64 k = scanFrom; k >= 0; --k) {
    int c = ByteAt(k);
    if (c < 0) return FailWithOsError();
    if (c == 10 || c == 13) {
      start = k + 1;
      break;
    }
  }
  return Seek(start);
}

bool cVoFile::SeekPreviousLine() {
  if (!StartOfLine()) return false;
  // On the first line there is no previous line, and the result is false with the position left at
  // 0.
  if (position == 0) return false;
  // Stepping onto the terminator that ends the previous line makes StartOfLine find that line's
  // start: in "ab\r\ncd", position 5 leads to 0.
  if (!Seek(position - 1)) return false;
  return StartOfLine();
}
