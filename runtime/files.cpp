/*
 * Implements the library's file interface over the system file calls, once per unit type: each
 * exported routine forwards to a template in the anonymous namespace that converts the path to a
 * system string, calls the os layer and reports failures through OsLastError. Searching reads the
 * file in overlapping blocks and leaves the pointer at the match or back where the caller had it.
 * A find handle is a registered FindState holding the complete listing taken by the first call,
 * which later calls walk by index. Bulk copy and delete list a pattern's folder once and act on
 * each entry that is not a folder.
 */
#include "runtime/files.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/number_text.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/folders.h"
#include "runtime/os/handles.h"
#include "runtime/os/last_error.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"
#include "runtime/text_units.h"

using namespace vo;

namespace {

namespace os = vo::os;

// Every File routine starts by clearing OsLastError (and the thread's error value) and ends
// a failure by translating the thread's error value into OsLastError.
void Begin() { ClearOsLastError(); }

// Passes the result through unchanged, so a failure path can translate the thread's error and
// return in one expression.
template <typename T>
T Fail(T result) {
  FetchOsLastError();
  return result;
}

// Both kNoFileHandle and 0 count as no file.
bool IsFile(FileHandle handle) { return handle != kNoFileHandle && handle != 0; }

// Keeps the reason of a failure (the thread's raw value and the translated word) across
// calls that would overwrite it, such as a message box or a seek back.
class ErrorKeeper {
 public:
  // Takes its snapshot at construction, so it must be created after the failure is recorded and
  // before the call that could overwrite it.
  ErrorKeeper() : raw_(OsThreadLastError()), translated_(OsLastError) {}
  void Restore() const {
    OsSetThreadLastError(raw_);
    OsLastError = translated_;
  }

 private:
  u32 raw_, translated_;
};

// --- the two unit types at the system boundary ---

std::string SystemPath(const wch* path) { return os::ToSystemPath(path); }
// A null narrow path becomes an empty string, which OpenAny reports as a missing folder.
std::string SystemPath(const char* path) { return os::ToSystemPath(std::string(path ? path : "")); }

template <typename C>
C* NewFromUtf8(const std::string& text);
template <>
wch* NewFromUtf8<wch>(const std::string& text) { return os::NewWideFromUtf8(text); }
template <>
char* NewFromUtf8<char>(const std::string& text) { return os::NewNarrowFromUtf8(text); }

// The path parameter only selects the overload by unit type; the message depends on whether the
// target exists.
void ShowOpenFailure(const wch*, bool present) {
  OsMessage(MSG_ERROR, present ? u"File already exists" : u"Can't create file", nullptr);
}
void ShowOpenFailure(const char*, bool present) {
  OsMessageA(MSG_ERROR, present ? "File already exists" : "Cant't create file", nullptr);
}

bool PathExists(const std::string& path) {
  os::PathInfo info;
  return os::QueryPath(path, &info);
}

// --- opening ---

os::Disposition DispositionOf(u32 flags) {
  // Bit precedence: FILE_CREATE_NEW wins, then FILE_EXISTING (0x12, with FILE_CREATE, truncates),
  // then FILE_CREATE alone creates always; a flag word of 0 opens or creates.
  if (flags & FILE_CREATE_NEW) return os::Disposition::kCreateNew;
  if (flags & FILE_EXISTING)
    return (flags & FILE_CREATE) ? os::Disposition::kTruncateExisting : os::Disposition::kOpenExisting;
  if (flags & FILE_CREATE) return os::Disposition::kCreateAlways;
  return os::Disposition::kOpenAlways;
}

template <typename C>
FileHandle OpenAny(const C* path, u32 flags) {
  Begin();
  const std::string target = SystemPath(path);
  FileHandle handle = kNoFileHandle;
  if (!target.empty()) {
    handle = os::OpenFile(target, flags & FILE_READWRITE, DispositionOf(flags), flags & FILE_ATTR_READONLY);
  } else {
    // An empty system path never reaches the system call; setting this value lets FetchOsLastError
    // translate it to a missing folder.
    OsSetThreadLastError(OS_ERROR_PATH_NOT_FOUND);
  }
  if (handle == kNoFileHandle) {
    FetchOsLastError();
    if (flags & FILE_SHOW_ERROR) {
      // The message box may change the thread's error value, so the recorded failure is kept
      // around it.
      ErrorKeeper keep;
      ShowOpenFailure(path, !target.empty() && PathExists(target));
      keep.Restore();
    }
    return kNoFileHandle;
  }
  // Done only after a successful open; a failed move to the end still returns the handle.
  if (flags & FILE_TO_END) FileSetPointer(handle, 0, 2, nullptr);
  return handle;
}

// --- writing text ---

template <typename C>
bool WriteText(FileHandle handle, const C* text) {
  // The byte count is units times unit size: the wide text "ab" writes 4 bytes.
  return FileWriteBinary(handle, text, vo::TextLen(text) * sizeof(C));
}

template <typename C>
bool PrintTexts(FileHandle handle, std::initializer_list<const C*> texts) {
  // No file counts as success with nothing written; null texts are skipped and the first failed
  // write stops the rest.
  if (handle == kNoFileHandle) return true;
  for (const C* text : texts)
    if (text && !WriteText(handle, text)) return false;
  return true;
}

template <typename C>
C* NewDigitsOfDword(u32 value, u32 radix);
template <>
wch* NewDigitsOfDword<wch>(u32 value, u32 radix) { return NewStringFromDword(value, radix); }
template <>
char* NewDigitsOfDword<char>(u32 value, u32 radix) { return NewStringFromDwordA(value, radix); }

template <typename C>
C* NewDigitsOfLong(i32 value, u32 radix);
template <>
wch* NewDigitsOfLong<wch>(i32 value, u32 radix) { return NewStringFromLong(value, radix); }
template <>
char* NewDigitsOfLong<char>(i32 value, u32 radix) { return NewStringFromLongA(value, radix); }

template <typename C>
C* NewDigitsOfReal(f64 value, i32 digits, u32 radix);
template <>
wch* NewDigitsOfReal<wch>(f64 value, i32 digits, u32 radix) { return NewStringFromReal(value, digits, radix); }
template <>
char* NewDigitsOfReal<char>(f64 value, i32 digits, u32 radix) { return NewStringFromRealA(value, digits, radix); }

template <typename C>
bool PrintDword(FileHandle handle, const C* prefix, u32 value, const C* suffix, u32 width, u32 radix) {
  if (handle == kNoFileHandle) return true;
  C* digits = NewDigitsOfDword<C>(value, radix);
  u64 len = vo::TextLen(digits);
  // Left-pads with blanks up to width: value 42, radix 10, width 5 gives 3 blanks and "   42"; a
  // width not above the digit count adds none.
  C* blanks = width > len ? vo::NewStr<C>(width - len, C(' ')) : nullptr;
  bool ok = PrintTexts<C>(handle, {prefix, blanks, digits, suffix});
  Kill(blanks);
  Kill(digits);
  return ok;
}

template <typename C>
bool PrintOwned(FileHandle handle, const C* prefix, C* text, const C* suffix) {
  bool ok = PrintTexts<C>(handle, {prefix, text, suffix});
  Kill(text);
  return ok;
}

// --- searching ---

template <typename C>
const C* Locate(const C* text, const C* pattern, u64 n, u64 m, u32 flags, C wildcard);
template <>
const wch* Locate<wch>(const wch* text, const wch* pattern, u64 n, u64 m, u32 flags, wch wildcard) {
  return StringLocateSubStringEx(text, pattern, n, m, flags, wildcard, nullptr);
}
template <>
const char* Locate<char>(const char* text, const char* pattern, u64 n, u64 m, u32 flags, char wildcard) {
  return StringLocateSubStringExA(text, pattern, n, m, flags, wildcard, nullptr);
}

// Search texts longer than this many units are refused with -2.
constexpr u64 kLongestSearchText = 0x1000000;
// The smallest block, in units, that the search reads at a time.
constexpr u64 kSearchBlockUnits = 32768;

// Reads units from byte offset `at`; the units read, -1 on failure. A trailing odd byte of
// a wide read is not counted.
template <typename C>
i64 ReadUnitsAt(FileHandle handle, u64 at, C* buffer, u64 units) {
  // Positions absolutely (origin 0) before each read, so blocks never depend on where the previous
  // read left the pointer.
  if (!os::SeekFile(handle, static_cast<i64>(at), 0, nullptr)) return -1;
  i64 bytes = os::ReadFile(handle, buffer, units * sizeof(C));
  return bytes < 0 ? -1 : bytes / static_cast<i64>(sizeof(C));
}

// The search proper; *hit receives the byte offset of a match.
template <typename C>
i64 SearchFrom(FileHandle handle, u64 start, const C* text, u64 length, u32 flags, C wildcard, u64* hit) {
  // At least twice the text length, so each full block advances by at least length + 1 units after
  // the overlap; with a 3-unit text and 32768-unit blocks the next block starts 32766 units later.
  const u64 capacity = std::max<u64>(2 * length, kSearchBlockUnits);
  std::unique_ptr<C[]> buffer(new (std::nothrow) C[capacity]);
  // An allocation failure returns -2, the same result as a text that is too long.
  if (!buffer) return -2;
  u64 at = start;
  for (;;) {
    i64 got = ReadUnitsAt(handle, at, buffer.get(), capacity);
    if (got < 0) return -1;
    if (got == 0) return 0;
    u64 units = static_cast<u64>(got);
    // A short read means the end of the file, so no further block is needed.
    bool cut = units < capacity;
    if (!(flags & LOCATE_PAST_CTRL_Z)) {
      // Unless LOCATE_PAST_CTRL_Z is set, a Ctrl-Z ends the searched text and the block is cut
      // before it.
      const C* z = std::find(buffer.get(), buffer.get() + units, C(26));
      if (z != buffer.get() + units) {
        units = static_cast<u64>(z - buffer.get());
        cut = true;
      }
    }
    // Fewer units than the text length left cannot hold a match.
    if (units < length) return 0;
    const C* found = Locate<C>(buffer.get(), text, units, length, flags, wildcard);
    if (found) {
      *hit = at + static_cast<u64>(found - buffer.get()) * sizeof(C);
      return 1;
    }
    if (cut) return 0;
    at += (units - (length - 1)) * sizeof(C);  // the next block overlaps by length - 1 units
  }
}

template <typename C>
i64 LocateAny(FileHandle handle, const C* text, u32 flags, u64 length, C wildcard) {
  Begin();
  // No file returns -1 without touching OsLastError.
  if (!IsFile(handle)) return -1;
  u64 entry = 0;
  // Records the caller's position, which a failed or empty search restores.
  if (!os::SeekFile(handle, 0, 1, &entry)) return Fail<i64>(-1);
  u64 start = entry;
  if (flags & LOCATE_FROM_START) {
    start = 0;
    // Moving to 0 here matters when the text is empty: the call then returns 1 with the pointer at
    // the start.
    FileSetPointer(handle, 0, 0, nullptr);
  }
  // A length of 0 means the text is measured up to its terminator.
  if (length == 0) length = vo::TextLen(text);
  if (!text || length == 0) return 1;
  if (length > kLongestSearchText) return -2;
  u64 hit = 0;
  i64 result = SearchFrom(handle, start, text, length, flags, wildcard, &hit);
  if (result == 1) {
    // With LOCATE_SKIP_TEXT a wide 4-unit text found at byte 100 leaves the pointer at byte 108.
    if (flags & LOCATE_SKIP_TEXT) hit += length * sizeof(C);
    os::SeekFile(handle, static_cast<i64>(hit), 0, nullptr);
    return 1;
  }
  // Only a read failure translates the thread's error; a miss or -2 leaves OsLastError as Begin
  // cleared it.
  if (result == -1) FetchOsLastError();
  // Nothing found, or the search failed: the position goes back to where the caller left it.
  ErrorKeeper keep;
  os::SeekFile(handle, static_cast<i64>(entry), 0, nullptr);
  keep.Restore();
  return result;
}

// --- listing ---

struct FindState : os::SystemObject {
  std::string folder;  // the pattern's folder, "" or with a trailing '/'
  // The whole listing, taken once when the find starts.
  std::vector<os::FoundEntry> entries;
  // Index of the entry the next call hands out.
  size_t next = 0;
};

template <typename C>
void InitInfo(BasicFileInfo<C>* info) {
  // Zeroes every field and marks the attributes unknown; owned pointers are overwritten, not
  // freed.
  if (!info) return;
  *info = BasicFileInfo<C>{};
  info->attributes = os::kInvalidAttributes;
}

template <typename C>
void EraseInfo(BasicFileInfo<C>* info) {
  // Frees the owned fields before resetting, so the record must hold null or owned pointers, that
  // is, be initialized before first use.
  if (!info) return;
  Kill(info->displayName);
  Kill(info->typeName);
  Kill(info->iconLocation);
  Kill(info->versionData);
  InitInfo(info);
}

template <typename C>
void FillFromEntry(BasicFileInfo<C>* info, const os::FoundEntry& entry) {
  if (!info) return;
  // Replaces validFlags with FI_FOUND only, clearing any bits set before.
  info->attributes = entry.info.attributes;
  info->size = entry.info.size;
  info->creationTime = entry.info.creationTime;
  info->lastAccessTime = entry.info.accessTime;
  info->lastWriteTime = entry.info.writeTime;
  info->validFlags = FI_FOUND;
}

template <typename C>
bool TakeNext(FindState& state, C** name, BasicFileInfo<C>* info) {
  // After the last entry it sets no-more-files in the thread value, which callers translate
  // through Fail.
  if (state.next >= state.entries.size()) {
    OsSetThreadLastError(OS_ERROR_NO_MORE_FILES);
    return false;
  }
  const os::FoundEntry& entry = state.entries[state.next++];
  if (name) *name = NewFromUtf8<C>(entry.name);
  FillFromEntry(info, entry);
  return true;
}

template <typename C>
u64 FindFirstAny(const C* pattern, C** name, BasicFileInfo<C>* info) {
  Begin();
  // Any previous name is freed first, so *name must be null or owned.
  if (name) Kill(*name);
  EraseInfo(info);
  auto state = std::make_shared<FindState>();
  const std::string systemPattern = SystemPath(pattern);
  state->folder = os::FolderOfPattern(systemPattern);
  // A failed listing returns VO_ALL as the failed find handle.
  if (!os::ListMatches(systemPattern, &state->entries)) return Fail<u64>(VO_ALL);
  // The handle is registered whether or not an entry was taken.
  TakeNext(*state, name, info);
  return os::RegisterObject(state);
}

template <typename C>
bool FindNextAny(u64 find, C** name, BasicFileInfo<C>* info) {
  Begin();
  if (name) Kill(*name);
  // Null for an unknown id and for an id of any object other than a FindState.
  auto state = os::LookupAs<FindState>(find);
  if (!state) {
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return Fail(false);
  }
  // The record is erased only after the handle proves valid, so a bad handle leaves it untouched.
  EraseInfo(info);
  return TakeNext(*state, name, info) ? true : Fail(false);
}

template <typename C>
bool FindCloseAny(u64 find, C** name) {
  Begin();
  if (name) Kill(*name);
  if (!os::LookupAs<FindState>(find)) {  // never close anything but a find
    OsSetThreadLastError(OS_ERROR_INVALID_HANDLE);
    return Fail(false);
  }
  return os::CloseHandle(find) ? true : Fail(false);
}

// --- attributes and information ---

u32 LibraryAttributes(const std::string& path, bool* present) {
  os::PathInfo info;
  *present = os::QueryPath(path, &info);
  // A missing path gives FILE_IS_MISSING (all ones) and present false.
  if (!*present) return FILE_IS_MISSING;
  u32 word = 0;
  // A read-only folder gives 0x30000.
  if (info.attributes & os::kAttrDirectory) word |= FILE_IS_FOLDER;
  if (info.attributes & os::kAttrReadOnly) word |= FILE_IS_READONLY;
  return word;
}

template <typename C>
u32 GetAttributesAny(const C* path) {
  Begin();
  bool present = false;
  u32 word = LibraryAttributes(SystemPath(path), &present);
  ClearOsLastError();  // only FileIsPresent reports a missing path
  return word;
}

template <typename C>
bool IsPresentAny(const C* path, u32* attributes) {
  Begin();
  bool present = false;
  u32 word = LibraryAttributes(SystemPath(path), &present);
  if (attributes) *attributes = word;
  // Attributes are written before the result, so a missing path still yields FILE_IS_MISSING
  // there.
  return present ? true : Fail(false);
}

template <typename C>
bool FullInfoAny(const C* path, C** name, BasicFileInfo<C>* info) {
  Begin();
  const std::string pattern = SystemPath(path);
  std::vector<os::FoundEntry> entries;
  if (!os::ListMatches(pattern, &entries)) return Fail(false);
  // Only the first match is described, so a wildcard pattern reports one file.
  const os::FoundEntry& entry = entries.front();
  if (info) {
    EraseInfo(info);
    FillFromEntry(info, entry);
    // Bytes on disk, taken from the folder of the pattern, not the current folder.
    os::PathInfo details;
    if (os::QueryPath(os::FolderOfPattern(pattern) + entry.name, &details)) {
      info->compressedSize = details.allocatedSize;
      info->validFlags |= FI_COMPRESSED_SIZE;
    }
    // Binary type, version resource and shell answers are not available here (see files.h).
    info->binaryType = 0xFFFFFFFFu;
    // Set even though the call succeeds, so callers cannot test OsLastError for success after it.
    SetOsLastError(FILE_INFO_NOT_AVAILABLE);
  } else {
    // Without a record to fill there is nothing unavailable to report.
    ClearOsLastError();
  }
  if (name) {
    // The old name is freed and replaced, so *name must be null or owned.
    Kill(*name);
    *name = NewFromUtf8<C>(entry.name);
  }
  return true;
}

// --- copying and deleting ---

constexpr int kCopyPolls = 100;
// 100 polls of 10 ms bound the wait for the copy to about one second.
constexpr auto kCopyPollPause = std::chrono::milliseconds(10);

template <typename C>
bool CopyAny(const C* source, const C* destination, bool failIfPresent) {
  Begin();
  const std::string target = SystemPath(destination);
  if (!os::CopyFile(SystemPath(source), target, failIfPresent)) return Fail(false);
  // The destination is normally seen at once; the wait for it is bounded.
  for (int poll = 0; poll < kCopyPolls; ++poll) {
    if (PathExists(target)) {
      ClearOsLastError();
      return true;
    }
    std::this_thread::sleep_for(kCopyPollPause);
  }
  // A destination still not seen after the polls is reported as a missing file.
  OsSetThreadLastError(OS_ERROR_FILE_NOT_FOUND);
  return Fail(false);
}

template <typename C>
bool DeleteAny(const C* path) {
  Begin();
  return os::DeleteFile(SystemPath(path)) ? true : Fail(false);
}

template <typename C, typename Policy>
bool ShouldOverwrite(Policy policy, const C* destination) {
  // A null policy skips; the sentinel must be compared before the call, since it is not a
  // function.
  if (!policy) return false;
  if (policy == FILES_COPY_OVERWRITE(Policy)) return true;
  return policy(destination);
}

template <typename C>
C* NewCombined(const C* folder, const C* name);
template <>
wch* NewCombined<wch>(const wch* folder, const wch* name) { return NewFilePathCombination(folder, name); }
template <>
char* NewCombined<char>(const char* folder, const char* name) {
  // The folder and name get exactly one separator: "out" or "out/" with "a.txt" gives "out/a.txt",
  // and an empty folder gives "/a.txt".
  u64 n = vo::TextLen(folder);
  char* path = vo::NewCopyStr<char>(folder);
  if (n > 0 && folder[n - 1] != '/' && folder[n - 1] != '\\') vo::StrAppend<char>(&path, "/");
  if (n == 0) vo::StrAppend<char>(&path, "/");
  vo::StrAppend<char>(&path, name);
  return path;
}

template <typename C, typename Policy>
bool CopyManyAny(const C* pattern, const C* folder, Policy policy, u32* count) {
  Begin();
  if (count) *count = 0;
  std::vector<os::FoundEntry> entries;
  const std::string systemPattern = SystemPath(pattern);
  // A failed listing counts as nothing matched: success with a count of 0.
  if (!os::ListMatches(systemPattern, &entries)) {
    ClearOsLastError();
    return true;  // nothing matched
  }
  const std::string from = os::FolderOfPattern(systemPattern);
  for (const os::FoundEntry& entry : entries) {
    // Folders that match the pattern are skipped.
    if (entry.info.attributes & os::kAttrDirectory) continue;
    C* name = NewFromUtf8<C>(entry.name);
    C* source = NewFromUtf8<C>(from + entry.name);
    C* destination = NewCombined<C>(folder, name);
    // The overwrite decision is already made here, so the copy itself never refuses an existing
    // destination; skipped files are not counted.
    bool skip = PathExists(SystemPath(destination)) && !ShouldOverwrite<C>(policy, destination);
    bool ok = skip || CopyAny(source, destination, false);
    if (!skip && ok && count) ++*count;
    Kill(name);
    Kill(source);
    Kill(destination);
    // Stops at the first failed copy; files copied before it stay, and the count reflects them.
    if (!ok) return false;  // OsLastError holds the failure
  }
  ClearOsLastError();
  return true;
}

template <typename C>
bool DeleteManyAny(const C* pattern, u32* count) {
  Begin();
  if (count) *count = 0;
  std::vector<os::FoundEntry> entries;
  const std::string systemPattern = SystemPath(pattern);
  if (!os::ListMatches(systemPattern, &entries)) {
    ClearOsLastError();
    return true;  // nothing to delete
  }
  const std::string folder = os::FolderOfPattern(systemPattern);
  // Holds the first raw failure while the remaining deletions are still attempted.
  u32 firstFailure = 0;
  for (const os::FoundEntry& entry : entries) {
    if (entry.info.attributes & os::kAttrDirectory) continue;
    if (count) ++*count;
    if (!os::DeleteFile(folder + entry.name) && firstFailure == 0) firstFailure = OsThreadLastError();
  }
  if (firstFailure == 0) {
    ClearOsLastError();
    return true;
  }
  // Reinstates the first failure, which later deletions may have overwritten, so Fail translates
  // it.
  OsSetThreadLastError(firstFailure);
  return Fail(false);
}

}  // namespace

// ---------------------------------------------------------------- opening and positioning

VO_API FileHandle FileOpen(const wch* path, FileOpenFlags flags) { return OpenAny(path, flags); }
VO_API FileHandle FileOpenA(const char* path, FileOpenFlags flags) { return OpenAny(path, flags); }

// Origins match the position helpers: 0 start, 1 current, 2 end.
VO_API bool FileClose(FileHandle* handle, bool flush) {
  Begin();
  // A null handle pointer is success with nothing closed.
  if (!handle) return true;
  if (!IsFile(*handle)) {  // nothing open: a handle of 0 is closed like the no-file handle
    *handle = kNoFileHandle;
    return true;
  }
  // The flush runs before the close, and the keeper holds its error, since closing may overwrite
  // it.
  bool flushed = !flush || OsFlushFileOrPortBuffers(*handle);
  ErrorKeeper flushError;
  bool closed = os::CloseFile(*handle);
  *handle = kNoFileHandle;
  // A close failure takes precedence over a flush failure.
  if (!closed) return Fail(false);
  if (!flushed) flushError.Restore();
  return flushed;
}

// Returns 0xFFFFFFFF for no file, 0 on a failed move and 1 on success; newPosition is written only
// on success.
VO_API u32 FileSetPointer(FileHandle handle, i64 distance, u32 origin, u64* newPosition) {
  Begin();
  if (!IsFile(handle)) return 0xFFFFFFFFu;
  u64 at = 0;
  if (!os::SeekFile(handle, distance, origin, &at)) {
    ClearOsLastError();  // positioning failures are reported by the result alone
    return 0;
  }
  if (newPosition) *newPosition = at;
  return 1;
}

// Moving 0 from the current position reports the position without changing it.
VO_API u32 FileGetPointer(FileHandle handle, u64* position) { return FileSetPointer(handle, 0, 1, position); }
VO_API u32 FileRewind(FileHandle handle, u64* position) { return FileSetPointer(handle, 0, 0, position); }
VO_API u32 FileMoveToEnd(FileHandle handle, u64* position) { return FileSetPointer(handle, 0, 2, position); }

VO_API bool FileGetSize(FileHandle handle, u64* size) {
  Begin();
  // On failure *size gets 0x8000000000000000; the call still returns true when the thread's error
  // translates to 0.
  u64 value = 0x8000000000000000ull;
  bool ok = os::FileSize(handle, &value);
  if (size) *size = ok ? value : 0x8000000000000000ull;
  if (ok) return true;
  return FetchOsLastError() == 0;
}

VO_API bool FileTruncate(FileHandle handle) {
  Begin();
  // As with the size, a failure whose thread error translates to 0 is reported as success.
  if (os::TruncateFileHere(handle)) return true;
  return FetchOsLastError() == 0;
}

VO_API bool OsFlushFileOrPortBuffers(FileHandle handle) {
  Begin();
  return os::FlushFile(handle) ? true : Fail(false);
}

VO_API FileHandle FileCreateByDialog(const wch* title, wch** name) {
  Begin();
  if (name) *name = nullptr;
  // The dialog gets a complete filter list: the text files' pattern and every file.
  wch* chosen = NewOsFileSelectDialog(title, u"D:", u"txt", u"*.txt|*.txt|All files|*.*|", 5, nullptr, nullptr);
  if (!chosen) return kNoFileHandle;
  // Opened with FILE_CREATE_NEW, so a chosen file that exists is refused and the name freed.
  FileHandle handle = FileOpen(chosen, FILE_READWRITE | FILE_CREATE_NEW);
  if (handle == kNoFileHandle) {
    Kill(chosen);
    return kNoFileHandle;
  }
  // The chosen name passes to the caller, who frees it; without a name pointer it is freed here.
  if (name) *name = chosen;
  else Kill(chosen);
  return handle;
}

// ---------------------------------------------------------------- reading and writing

namespace {
// The largest byte count given to one system call; bigger requests are split.
constexpr u64 kLargestTransfer = 0xFFFFFFFEull;
}

// Reads in pieces until n bytes or a short read; n = 10 with 4 bytes returned gives 4 and stops. A
// failure after some bytes returns those bytes with OsLastError set, otherwise -1.
VO_API i64 FileReadBinary(FileHandle handle, void* buffer, u64 n) {
  Begin();
  u8* p = static_cast<u8*>(buffer);
  i64 total = 0;
  do {
    u64 piece = std::min(n, kLargestTransfer);
    i64 got = os::ReadFile(handle, p, piece);
    if (got < 0) return total > 0 ? Fail(total) : Fail<i64>(-1);
    total += got;
    p += got;
    n -= piece;
    if (static_cast<u64>(got) < piece) break;
  } while (n > 0);
  return total;
}

// The buffer needs n + 1 units, as the terminator goes after the units read.
VO_API i64 FileRead(FileHandle handle, wch* buffer, u64 n) {
  if (!buffer) return -1;
  i64 bytes = FileReadBinary(handle, buffer, n * sizeof(wch));
  if (bytes < 0) return -1;
  // 7 bytes read gives 3 units and moves the pointer back one byte.
  if (bytes % 2) FileSetPointer(handle, -1, 1, nullptr);  // keep the pointer on a unit boundary
  i64 units = bytes / 2;
  buffer[units] = 0;
  return units;
}

// The buffer needs n + 1 bytes for the terminator.
VO_API i64 FileReadA(FileHandle handle, char* buffer, u64 n) {
  if (!buffer) return -1;
  i64 bytes = FileReadBinary(handle, buffer, n);
  if (bytes < 0) return -1;
  buffer[bytes] = 0;
  return bytes;
}

VO_API bool FileWriteBinary(FileHandle handle, const void* data, u64 n) {
  Begin();
  // Unlike the print routines, no file is a failure here; no data is success.
  if (handle == kNoFileHandle) return false;
  if (n == 0 || !data) return true;
  const u8* p = static_cast<const u8*>(data);
  while (n > 0) {
    u64 piece = std::min(n, kLargestTransfer);
    if (!os::WriteFile(handle, p, piece)) return Fail(false);
    p += piece;
    n -= piece;
  }
  return true;
}

VO_API bool FileWrite(FileHandle handle, const wch* text) { return WriteText(handle, text); }
VO_API bool FileWriteA(FileHandle handle, const char* text) { return WriteText(handle, text); }

// Up to four texts are written in order; null ones are skipped, and no file counts as success.
VO_API bool FilePrint(FileHandle handle, const wch* s1, const wch* s2, const wch* s3, const wch* s4) {
  return PrintTexts<wch>(handle, {s1, s2, s3, s4});
}
VO_API bool FilePrintA(FileHandle handle, const char* s1, const char* s2, const char* s3, const char* s4) {
  return PrintTexts<char>(handle, {s1, s2, s3, s4});
}

VO_API bool FilePrintDword(FileHandle handle, const wch* prefix, u32 value, const wch* suffix, u32 width, u32 radix) {
  return PrintDword(handle, prefix, value, suffix, width, radix);
}
VO_API bool FilePrintDwordA(FileHandle handle, const char* prefix, u32 value, const char* suffix, u32 width,
                            u32 radix) {
  return PrintDword(handle, prefix, value, suffix, width, radix);
}

VO_API bool FilePrintLong(FileHandle handle, const wch* prefix, i32 value, const wch* suffix, u32, u32 radix) {
  if (handle == kNoFileHandle) return true;
  // The check before formatting avoids building digits that would only be thrown away.
  return PrintOwned<wch>(handle, prefix, NewDigitsOfLong<wch>(value, radix), suffix);
}
VO_API bool FilePrintLongA(FileHandle handle, const char* prefix, i32 value, const char* suffix, u32, u32 radix) {
  if (handle == kNoFileHandle) return true;
  return PrintOwned<char>(handle, prefix, NewDigitsOfLong<char>(value, radix), suffix);
}

VO_API bool FilePrintReal(FileHandle handle, const wch* prefix, f64 value, const wch* suffix, i32 digits, u32 radix) {
  if (handle == kNoFileHandle) return true;
  return PrintOwned<wch>(handle, prefix, NewDigitsOfReal<wch>(value, digits, radix), suffix);
}
VO_API bool FilePrintRealA(FileHandle handle, const char* prefix, f64 value, const char* suffix, i32 digits,
                           u32 radix) {
  if (handle == kNoFileHandle) return true;
  return PrintOwned<char>(handle, prefix, NewDigitsOfReal<char>(value, digits, radix), suffix);
}

// The formatted text is built in a new string, written and then freed.
VO_API bool FilePrintf(FileHandle handle, const wch* format, ...) {
  if (handle == kNoFileHandle) return true;
  va_list args;
  va_start(args, format);
  wch* text = NewVsprintf(format, args);
  va_end(args);
  bool ok = FileWrite(handle, text);
  Kill(text);
  return ok;
}

VO_API bool FilePrintfA(FileHandle handle, const char* format, ...) {
  if (handle == kNoFileHandle) return true;
  va_list args;
  va_start(args, format);
  char* text = NewVsprintfA(format, args);
  va_end(args);
  bool ok = FileWriteA(handle, text);
  Kill(text);
  return ok;
}

// ---------------------------------------------------------------- searching

VO_API i64 FileLocateString(FileHandle handle, const wch* text, u32 flags, u64 length, wch wildcard) {
  // A length of 0 searches for the whole terminated text.
  return LocateAny(handle, text, flags, length, wildcard);
}
VO_API i64 FileLocateStringA(FileHandle handle, const char* text, u32 flags, u64 length, char wildcard) {
  return LocateAny(handle, text, flags, length, wildcard);
}

// ---------------------------------------------------------------- listing and information

VO_API u64 FileFindFirst(const wch* pattern, wch** name, FileInfo* info) { return FindFirstAny(pattern, name, info); }
// The returned id is the find handle for the next and close calls; VO_ALL means the listing
// failed.
VO_API u64 FileFindFirstA(const char* pattern, char** name, FileInfoA* info) {
  return FindFirstAny(pattern, name, info);
}
VO_API bool FileFindNext(u64 find, wch** name, FileInfo* info) { return FindNextAny(find, name, info); }
VO_API bool FileFindNextA(u64 find, char** name, FileInfoA* info) { return FindNextAny(find, name, info); }
// The name pointer is freed, so a loop can pass the same pointer it used for the find calls.
VO_API bool FileFindClose(u64 find, wch** name) { return FindCloseAny(find, name); }
VO_API bool FileFindCloseA(u64 find, char** name) { return FindCloseAny(find, name); }

VO_API u32 FileGetAttributes(const wch* path) { return GetAttributesAny(path); }
VO_API u32 FileGetAttributesA(const char* path) { return GetAttributesAny(path); }
// Unlike the attribute query, a missing path leaves its translated error in OsLastError.
VO_API bool FileIsPresent(const wch* path, u32* attributes) { return IsPresentAny(path, attributes); }
VO_API bool FileIsPresentA(const char* path, u32* attributes) { return IsPresentAny(path, attributes); }
VO_API bool FileGetFullInfo(const wch* path, wch** name, FileInfo* info) { return FullInfoAny(path, name, info); }
VO_API bool FileGetFullInfoA(const char* path, char** name, FileInfoA* info) { return FullInfoAny(path, name, info); }

VO_API void InitializeFileInfo(FileInfo* info) { InitInfo(info); }
VO_API void InitializeFileInfoA(FileInfoA* info) { InitInfo(info); }
// Frees the owned strings and version data and leaves the record initialized.
VO_API void EraseFileInfo(FileInfo* info) { EraseInfo(info); }
VO_API void EraseFileInfoA(FileInfoA* info) { EraseInfo(info); }

// ---------------------------------------------------------------- copying and deleting

VO_API bool FileCopy(const wch* source, const wch* destination, bool failIfPresent) {
  // The call returns only after the destination is seen or the polling gives up.
  return CopyAny(source, destination, failIfPresent);
}
VO_API bool FileCopyA(const char* source, const char* destination, bool failIfPresent) {
  return CopyAny(source, destination, failIfPresent);
}
VO_API bool FileDelete(const wch* path) { return DeleteAny(path); }
VO_API bool FileDeleteA(const char* path) { return DeleteAny(path); }

VO_API bool FilesCopy(const wch* pattern, const wch* folder, FilesCopyPolicy policy, u32* count) {
  // Destinations are the matched names combined with folder; the policy decides each that exists.
  return CopyManyAny(pattern, folder, policy, count);
}
VO_API bool FilesCopyA(const char* pattern, const char* folder, FilesCopyPolicyA policy, u32* count) {
  return CopyManyAny(pattern, folder, policy, count);
}
// Attempts are counted, so a failed deletion still adds one.
VO_API bool FilesDelete(const wch* pattern, u32* count) { return DeleteManyAny(pattern, count); }
VO_API bool FilesDeleteA(const char* pattern, u32* count) { return DeleteManyAny(pattern, count); }

ErrorCode vo::WriteFailureStatus(u32 failure) {
  // Any other status, including 0, becomes VO_ERR_FILE_NOT_ACCESSIBLE.
  return failure == VO_ERR_DISK_FULL ? VO_ERR_DISK_FULL : VO_ERR_FILE_NOT_ACCESSIBLE;
}
