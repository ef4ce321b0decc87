/*
 * Exercises the file layer against real files in a fresh temporary folder, made per test or per
 * table row. It covers how the open flags choose between creating, truncating and keeping a file,
 * how a missing handle or a handle of 0 behaves, and the typed print and wide read functions. It
 * also covers injected write failures, text search across block boundaries, finding, information
 * and attribute queries, copying and deleting single files and patterns, the save dialog and UTF-8
 * paths. After most failing calls the tests check OsLastError, so the exact status each failure
 * sets is part of what is tested.
 */
#include "runtime/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"
#include "tests/runtime/file_fixture.h"

namespace {

using vo_test::ReadWhole;
using vo_test::TempFolder;
using vo_test::WriteWhole;

// One row of FlagTable: the flag word, whether a file holding "old" exists beforehand, and what
// the open must yield.
struct OpenCase {
  const char* what;
  u32 flags;
  bool exists;          // the file is there before the open
  bool opens;
  u32 status;           // OsLastError after the open
  const char* after;    // the content after writing "W" at the pointer (null: no write)
};

// Every disposition of the flag word, on a present and a missing file.
TEST(FileOpen, FlagTable) {
  // A write of "W" lands where the open leaves the pointer. Over a kept "old" it gives "Wld",
  // after truncation or creation just "W", and with FILE_TO_END "oldW". FILE_CREATE_NEW refuses a
  // present file even with FILE_EXISTING added, and FILE_EXISTING | FILE_CREATE truncates only a
  // file that is already there.
  const OpenCase cases[] = {
      {"create new, missing", FILE_READWRITE | FILE_CREATE_NEW, false, true, 0, "W"},
      {"create new, present", FILE_READWRITE | FILE_CREATE_NEW, true, false, VO_ERR_FILE_SYSTEM, nullptr},
      {"create new wins over existing-only", FILE_READWRITE | FILE_CREATE_NEW | FILE_EXISTING, true, false, VO_ERR_FILE_SYSTEM, nullptr},
      {"open existing, present", FILE_READWRITE | FILE_EXISTING, true, true, 0, "Wld"},
      {"open existing, missing", FILE_READWRITE | FILE_EXISTING, false, false, VO_ERR_MISSING_FILE, nullptr},
      {"truncate existing, present", FILE_READWRITE | FILE_EXISTING | FILE_CREATE, true, true, 0, "W"},
      {"truncate existing, missing", FILE_READWRITE | FILE_EXISTING | FILE_CREATE, false, false, VO_ERR_MISSING_FILE, nullptr},
      {"create always, present", FILE_READWRITE | FILE_CREATE, true, true, 0, "W"},
      {"create always, missing", FILE_READWRITE | FILE_CREATE, false, true, 0, "W"},
      {"open always, present", FILE_READWRITE, true, true, 0, "Wld"},
      {"open always, missing", FILE_READWRITE, false, true, 0, "W"},
      {"append to the end", FILE_READWRITE | FILE_EXISTING | FILE_TO_END, true, true, 0, "oldW"},
      {"read only, present", FILE_EXISTING, true, true, 0, nullptr},
      {"read only, missing", FILE_EXISTING, false, false, VO_ERR_MISSING_FILE, nullptr},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder per row keeps one case's file from being seen by the next.
    TempFolder dir;
    const std::string path = dir.At("f.txt");
    if (c.exists) WriteWhole(path, "old");
    FileHandle h = FileOpen(dir.WideAt("f.txt").c_str(), c.flags);
    EXPECT_EQ(h != kNoFileHandle, c.opens);
    // The expected 0 on success means the open clears an earlier status instead of leaving it in
    // place.
    EXPECT_EQ(OsLastError, c.status);
    if (h == kNoFileHandle) continue;
    if (c.after) {
      EXPECT_TRUE(FileWriteA(h, "W"));
    } else {
      EXPECT_FALSE(FileWriteA(h, "W"));  // read-only handles refuse writes
    }
    // FileClose resets the caller's handle to kNoFileHandle, which the next line checks.
    EXPECT_TRUE(FileClose(&h, true));
    EXPECT_EQ(h, kNoFileHandle);
    // Rows without a write expect the file untouched, which also shows that the refused write
    // changed nothing.
    EXPECT_EQ(ReadWhole(path), c.after ? c.after : "old");
  }
}

// The read-only attribute is applied to the new file, while the creating handle keeps write
// access.
TEST(FileOpen, ReadOnlyAttributeOfACreatedFile) {
  TempFolder dir;
  FileHandle h = FileOpenA(dir.At("ro.txt").c_str(), FILE_READWRITE | FILE_CREATE_NEW | FILE_ATTR_READONLY);
  ASSERT_NE(h, kNoFileHandle);
  EXPECT_TRUE(FileWriteA(h, "abc"));  // the creating handle may still write
  FileClose(&h, false);
  // The attribute word is exactly FILE_IS_READONLY, with no other bit set.
  EXPECT_EQ(FileGetAttributesA(dir.At("ro.txt").c_str()), u32{FILE_IS_READONLY});
}

// A missing file and a missing folder give different statuses. Creating inside a missing folder
// reports the folder, not the file.
TEST(FileOpen, StatusCodesOfMissingAndInaccessiblePaths) {
  TempFolder dir;
  EXPECT_EQ(FileOpenA(dir.At("missing.txt").c_str(), FILE_EXISTING), kNoFileHandle);
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FILE) << "missing file";
  EXPECT_EQ(FileOpenA(dir.At("nofolder/x.txt").c_str(), FILE_EXISTING), kNoFileHandle);
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FOLDER) << "missing folder";
  EXPECT_EQ(FileOpenA(dir.At("nofolder/x.txt").c_str(), FILE_READWRITE | FILE_CREATE_NEW), kNoFileHandle);
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FOLDER) << "creating in a missing folder";
  // Permission bits do not stop root, so the locked-file case only runs for other users.
  if (vo_test::RunningAsRoot()) {
    GTEST_SKIP() << "running as root: permissions do not refuse access, so the not-accessible case is skipped";
  }
  WriteWhole(dir.At("locked.txt"), "x");
  ::chmod(dir.At("locked.txt").c_str(), 0);
  // With every permission bit removed by chmod, the open fails with VO_ERR_FILE_NOT_ACCESSIBLE
  // rather than a missing-file status.
  EXPECT_EQ(FileOpenA(dir.At("locked.txt").c_str(), FILE_EXISTING), kNoFileHandle);
  EXPECT_EQ(OsLastError, VO_ERR_FILE_NOT_ACCESSIBLE) << "file not accessible";
}

// FILE_SHOW_ERROR makes a failed open raise a message box; the scripted responder records each box
// instead of showing it, so the texts can be compared. Three failed opens give three boxes in
// order: an existing file, a missing folder through the wide call, and the same through the narrow
// call. The narrow call's text differs from the wide one and is pinned as it stands.
TEST(FileOpen, FailureMessageNamesTheReason) {
  TempFolder dir;
  WriteWhole(dir.At("here.txt"), "x");
  vo::os::ScriptedUiResponder ui;
  EXPECT_EQ(FileOpen(dir.WideAt("here.txt").c_str(), FILE_READWRITE | FILE_CREATE_NEW | FILE_SHOW_ERROR),
            kNoFileHandle);
  EXPECT_EQ(FileOpen(dir.WideAt("no/x.txt").c_str(), FILE_READWRITE | FILE_CREATE_NEW | FILE_SHOW_ERROR),
            kNoFileHandle);
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FOLDER) << "the message box keeps the status";
  EXPECT_EQ(FileOpenA(dir.At("no/x.txt").c_str(), FILE_READWRITE | FILE_CREATE_NEW | FILE_SHOW_ERROR), kNoFileHandle);
  auto boxes = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "File already exists");
  EXPECT_EQ(boxes[1].text, "Can't create file");
  EXPECT_EQ(boxes[2].text, "Cant't create file");
}

// kNoFileHandle acts as a sink for text output: every print call reports success and writes
// nothing, while a binary write reports failure and closing succeeds. FileSetPointer answers
// 0xFFFFFFFF for both 0 and kNoFileHandle and leaves the caller's position, preset to 77,
// untouched. A search answers -1.
TEST(FileHandleRules, NoFileHandleIsASink) {
  FileHandle none = kNoFileHandle;
  EXPECT_TRUE(FilePrint(none, u"a", nullptr, u"b", nullptr));
  EXPECT_TRUE(FilePrintA(none, "a", "b", nullptr, nullptr));
  EXPECT_TRUE(FilePrintf(none, u"%u", 5u));
  EXPECT_TRUE(FilePrintfA(none, "%u", 5u));
  EXPECT_TRUE(FilePrintDword(none, u"", 1, u"", 3, 10));
  EXPECT_TRUE(FilePrintLongA(none, "", -1, "", 0, 10));
  EXPECT_TRUE(FilePrintRealA(none, "", 1.5, "", 3, 10));
  EXPECT_FALSE(FileWriteBinary(none, "x", 1));
  EXPECT_TRUE(FileClose(&none, true));
  u64 position = 77;
  EXPECT_EQ(FileSetPointer(0, 5, 0, &position), 0xFFFFFFFFu);
  EXPECT_EQ(FileSetPointer(kNoFileHandle, 5, 0, &position), 0xFFFFFFFFu);
  EXPECT_EQ(position, 77u);
  EXPECT_EQ(FileLocateStringA(kNoFileHandle, "x", 0, 0, 0), -1);
}

// A handle of 0 names no file: it must never reach the process's standard input.
TEST(FileHandleRules, ZeroHandleNamesNoFile) {
  // Records whether descriptor 0 was open at the start, so the final check holds whether or not
  // the runner gave the process a standard input.
  const bool stdinOpen = ::fcntl(0, F_GETFD) != -1;
  char buffer[4] = {};
  u64 size = 7;
  EXPECT_EQ(FileReadBinary(0, buffer, sizeof buffer), -1);
  EXPECT_FALSE(FileWriteBinary(0, "x", 1));
  EXPECT_FALSE(FileGetSize(0, &size));
  EXPECT_FALSE(FileTruncate(0));
  EXPECT_FALSE(OsFlushFileOrPortBuffers(0));
  FileHandle zero = 0;
  // Closing handle 0 succeeds and resets it to kNoFileHandle without closing descriptor 0.
  EXPECT_TRUE(FileClose(&zero, true));
  EXPECT_EQ(zero, kNoFileHandle);
  EXPECT_EQ(::fcntl(0, F_GETFD) != -1, stdinOpen) << "standard input was closed";
}

// Each row prints through one typed function into a new file and compares the bytes read back.
// With prefix "<", 42, suffix ">", 5 and base 10, the dword printer right-aligns 42 in five
// places, giving "<   42>". With 1 it adds no padding, and base 16 gives upper-case "FF". Null
// text arguments are skipped.
TEST(FilePrint, TypedPrintTable) {
  struct Case {
    const char* what;
    bool (*print)(FileHandle);
    const char* expected;
  } cases[] = {
      {"dword padded", [](FileHandle h) { return FilePrintDwordA(h, "<", 42, ">", 5, 10); }, "<   42>"},
      {"dword no padding", [](FileHandle h) { return FilePrintDwordA(h, "<", 42, ">", 1, 10); }, "<42>"},
      {"dword hex", [](FileHandle h) { return FilePrintDwordA(h, nullptr, 255, nullptr, 0, 16); }, "FF"},
      {"long negative", [](FileHandle h) { return FilePrintLongA(h, "v=", -17, ";", 9, 10); }, "v=-17;"},
      {"real", [](FileHandle h) { return FilePrintRealA(h, "", 2.5, "", 3, 10); }, "2.50"},
      {"four texts, nulls skipped", [](FileHandle h) { return FilePrintA(h, "a", nullptr, "b", "c"); }, "abc"},
      {"formatted", [](FileHandle h) { return FilePrintfA(h, "%u-%s", 7u, "x"); }, "7-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // FILE_CREATE truncates, so each row reads back only its own output.
    FileHandle h = FileOpenA(dir.At("p.txt").c_str(), FILE_READWRITE | FILE_CREATE);
    EXPECT_TRUE(c.print(h));
    FileClose(&h, false);
    EXPECT_EQ(ReadWhole(dir.At("p.txt")), c.expected);
  }
}

TEST(FileReadWrite, WideTextIsRawUtf16AndReadsBack) {
  TempFolder dir;
  FileHandle h = FileOpenA(dir.At("w.txt").c_str(), FILE_READWRITE | FILE_CREATE);
  EXPECT_TRUE(FileWrite(h, u"h\u00e9"));
  EXPECT_TRUE(FilePrintDword(h, u"[", 42, u"]", 4, 10));
  EXPECT_EQ(ReadWhole(dir.At("w.txt")), std::string("h\0\xe9\0[\0 \0 \0" "4\0" "2\0]\0", 16));
  // FileRewind answers 1 on success, as FileSetPointer and FileMoveToEnd do below.
  EXPECT_EQ(FileRewind(h, nullptr), 1u);
  wch buffer[16];
  EXPECT_EQ(FileRead(h, buffer, 15), 8);
  EXPECT_EQ(std::u16string(buffer), u"h\u00e9[  42]");
  EXPECT_EQ(FileRead(h, buffer, 15), 0) << "at the end";
  EXPECT_EQ(buffer[0], 0);
  u64 size = 0, at = 0;
  EXPECT_TRUE(FileGetSize(h, &size));
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(FileSetPointer(h, 4, 0, &at), 1u);
  EXPECT_TRUE(FileTruncate(h));
  EXPECT_TRUE(FileGetSize(h, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(FileMoveToEnd(h, &at), 1u);
  EXPECT_EQ(at, 4u);
  FileClose(&h, true);
}

// The hook fails only the second write after it is armed. "one" is written, "two" fails with
// VO_ERR_DISK_FULL and "three" succeeds again, so the file holds "onethree". The inner block ends
// the hook before the close.
TEST(FileReadWrite, NthWriteFailureIsReportedAsDiskFull) {
  TempFolder dir;
  FileHandle h = FileOpenA(dir.At("d.txt").c_str(), FILE_READWRITE | FILE_CREATE);
  {
    vo_test::WriteFailureHook hook(2);
    EXPECT_TRUE(FileWriteA(h, "one"));
    EXPECT_FALSE(FileWriteA(h, "two"));
    EXPECT_EQ(OsLastError, VO_ERR_DISK_FULL);
    EXPECT_TRUE(FileWriteA(h, "three"));
  }
  FileClose(&h, false);
  EXPECT_EQ(ReadWhole(dir.At("d.txt")), "onethree");
}

// --- text search ---

std::u16string WideFile(u64 units, const std::u16string& text, u64 at) {
  // Fills the file with dots and puts the text at unit `at`. With an empty text nothing is
  // replaced, which gives the file with no needle.
  std::u16string content(units, u'.');
  content.replace(at, text.size(), text);
  return content;
}

void WriteWide(const std::string& path, const std::u16string& content) {
  // Writes each unit's two bytes in memory order, with no byte-order mark.
  WriteWhole(path, std::string(reinterpret_cast<const char*>(content.data()), content.size() * 2));
}

struct LocateCase {
  const char* what;
  u64 size;    // units (wide) or bytes (8-bit) of the file
  u64 at;      // where the text is put; all ones: not in the file
  u64 start;   // where the search starts
  i64 result;
};

// The rows place the six-character needle around multiples of 32768, the block boundaries the row
// names refer to, and serve both the wide and the narrow search. For the first boundary the needle
// covers 32765 to 32770, three characters on each side. "ends exactly" puts its last character at
// 32767. A needle at 10 is missed when the search starts at 100, so the search only looks forward.
const LocateCase kLocateCases[] = {
    {"at the start", 70000, 0, 0, 1},
    {"at the very end", 70000, 70000 - 6, 0, 1},
    {"straddles the first block boundary", 70000, 32768 - 3, 0, 1},
    {"straddles the second block boundary", 100000, 2 * 32768 - 5 - 3, 0, 1},
    {"ends exactly at a boundary", 70000, 32768 - 6, 0, 1},
    {"starts exactly at a boundary", 70000, 32768, 0, 1},
    {"absent", 70000, VO_ALL, 0, 0},
    {"before the start of the search", 70000, 10, 100, 0},
    {"small file", 10, 2, 0, 1},
};

// Positions here are in bytes, twice the unit offsets in the table. A hit moves the pointer to the
// needle's first byte, and a miss leaves it where the search started.
TEST(FileLocateString, WideBlockBoundaries) {
  const std::u16string text = u"needle";
  for (const LocateCase& c : kLocateCases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // VO_ALL marks the absent row, which writes a file of dots only.
    WriteWide(dir.At("s.txt"), c.at == VO_ALL ? WideFile(c.size, u"", 0) : WideFile(c.size, text, c.at));
    FileHandle h = FileOpenA(dir.At("s.txt").c_str(), FILE_EXISTING);
    FileSetPointer(h, static_cast<i64>(c.start * 2), 0, nullptr);
    EXPECT_EQ(FileLocateString(h, text.c_str(), 0, 0, 0), c.result);
    u64 position = 0;
    FileGetPointer(h, &position);
    EXPECT_EQ(position, c.result == 1 ? c.at * 2 : c.start * 2) << "a miss leaves the position where it was";
    FileClose(&h, false);
  }
}

// The same rows for the 8-bit search, where units and bytes coincide, so no doubling is needed.
TEST(FileLocateString, NarrowBlockBoundaries) {
  const std::string text = "needle";
  for (const LocateCase& c : kLocateCases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    std::string content(c.size, '.');
    if (c.at != VO_ALL) content.replace(c.at, text.size(), text);
    WriteWhole(dir.At("s.txt"), content);
    FileHandle h = FileOpenA(dir.At("s.txt").c_str(), FILE_EXISTING);
    FileSetPointer(h, static_cast<i64>(c.start), 0, nullptr);
    EXPECT_EQ(FileLocateStringA(h, text.c_str(), 0, 0, 0), c.result);
    u64 position = 0;
    FileGetPointer(h, &position);
    EXPECT_EQ(position, c.result == 1 ? c.at : c.start);
    FileClose(&h, false);
  }
}

// The file is "abc", a Ctrl-Z (0x1A) and "NEEDLE xyz", 14 bytes. By default the search stops at
// the Ctrl-Z. LOCATE_PAST_CTRL_Z reads on but still matches case, and LOCATE_IGNORE_CASE then
// finds "NEEDLE" at byte 4. The fifth argument names '?' as a wildcard, so "x?z" matches "xyz" at
// 11, and LOCATE_SKIP_TEXT leaves the pointer after it, at 14.
TEST(FileLocateString, FlagsCtrlZEmptyTextAndLimits) {
  TempFolder dir;
  WriteWhole(dir.At("z.txt"), std::string("abc\x1a" "NEEDLE xyz", 14));
  FileHandle h = FileOpenA(dir.At("z.txt").c_str(), FILE_EXISTING);
  EXPECT_EQ(FileLocateStringA(h, "needle", 0, 0, 0), 0) << "Ctrl-Z ends the text";
  EXPECT_EQ(FileLocateStringA(h, "needle", LOCATE_PAST_CTRL_Z, 0, 0), 0) << "case matters";
  EXPECT_EQ(FileLocateStringA(h, "needle", LOCATE_PAST_CTRL_Z | LOCATE_IGNORE_CASE, 0, 0), 1);
  u64 position = 0;
  FileGetPointer(h, &position);
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(FileLocateStringA(h, "x?z", LOCATE_FROM_START | LOCATE_PAST_CTRL_Z | LOCATE_SKIP_TEXT, 0, '?'), 1);
  FileGetPointer(h, &position);
  EXPECT_EQ(position, 14u) << "bit 6 moves past the text";
  // An empty text counts as found at once and leaves the pointer where it was.
  EXPECT_EQ(FileLocateStringA(h, "", 0, 0, 0), 1);
  FileGetPointer(h, &position);
  EXPECT_EQ(position, 14u) << "an empty text does not move";
  // A fourth argument of 0x1000001 is refused with -2 instead of a search result.
  EXPECT_EQ(FileLocateStringA(h, "abc", 0, 0x1000001, 0), -2);
  FileClose(&h, false);
}

// --- listing and information ---

TEST(FileFind, ListsThePatternsFolderNotTheCurrentOne) {
  // The pattern carries the folder, so the find lists that folder whatever the current directory
  // is. "*.txt" matches "a.TXT" regardless of case, and the folder "sub.txt" too, but not "c.dat".
  // The first match is a.TXT, whose one byte gives the size 1 checked below.
  TempFolder dir;
  WriteWhole(dir.At("b.txt"), "bb");
  WriteWhole(dir.At("a.TXT"), "a");
  WriteWhole(dir.At("c.dat"), "c");
  std::filesystem::create_directory(dir.path / "sub.txt");
  char* name = nullptr;
  FileInfoA info;
  InitializeFileInfoA(&info);
  u64 find = FileFindFirstA(dir.At("*.txt").c_str(), &name, &info);
  ASSERT_NE(find, VO_ALL);
  std::vector<std::string> names{name};
  EXPECT_EQ(info.validFlags, u32{FI_FOUND});
  EXPECT_EQ(info.size, 1u);
  while (FileFindNextA(find, &name, &info)) names.push_back(name);
  // The end of the list shows as a failed FileFindNextA with VO_ERR_FILE_SYSTEM.
  EXPECT_EQ(OsLastError, VO_ERR_FILE_SYSTEM) << "no more files";
  EXPECT_EQ(names, (std::vector<std::string>{"a.TXT", "b.txt", "sub.txt"}));
  // Closing the find frees the name the calls filled and sets the caller's pointer to null.
  EXPECT_TRUE(FileFindCloseA(find, &name));
  EXPECT_EQ(name, nullptr);
  EraseFileInfoA(&info);

  wch* wide = nullptr;
  // A pattern matching nothing answers VO_ALL with VO_ERR_MISSING_FILE, and a pattern in a missing
  // folder gives VO_ERR_MISSING_FOLDER.
  EXPECT_EQ(FileFindFirst(dir.WideAt("*.none").c_str(), &wide, nullptr), VO_ALL);
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FILE);
  EXPECT_EQ(FileFindFirst(dir.WideAt("gone/*.*").c_str(), &wide, nullptr), VO_ALL);
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FOLDER);
  // 12345 names no open find, so closing it fails.
  EXPECT_FALSE(FileFindClose(12345, &wide)) << "only finds are closed";
}

// InitializeFileInfo marks the fields unknown, with attributes as all ones. The pattern "data.b?n"
// is resolved to the real name, which comes back through `name`. Of the optional fields only the
// compressed size is filled, here at least 4096 for a 5000-byte file. Binary type, version data
// and display name stay empty, and OsLastError is FILE_INFO_NOT_AVAILABLE to say so, although the
// call succeeded.
TEST(FileInfoRecord, FullInfoReportsWhatIsNotAvailable) {
  TempFolder dir;
  WriteWhole(dir.At("data.bin"), std::string(5000, 'x'));
  wch* name = nullptr;
  FileInfo info;
  InitializeFileInfo(&info);
  EXPECT_EQ(info.attributes, 0xFFFFFFFFu);
  ASSERT_TRUE(FileGetFullInfo(dir.WideAt("data.b?n").c_str(), &name, &info));
  EXPECT_EQ(std::u16string(name), u"data.bin");
  EXPECT_EQ(info.size, 5000u);
  EXPECT_EQ(info.validFlags, u32{FI_FOUND | FI_COMPRESSED_SIZE});
  EXPECT_GE(info.compressedSize, 4096u);
  EXPECT_EQ(info.binaryType, 0xFFFFFFFFu);
  EXPECT_EQ(info.versionDataSize, 0u);
  EXPECT_EQ(info.displayName, nullptr);
  EXPECT_EQ(OsLastError, FILE_INFO_NOT_AVAILABLE);
  EXPECT_GT(info.lastWriteTime, 116444736000000000ull) << "after 1970 in file time";
  EraseFileInfo(&info);
  Kill(name);
  // For a missing file the call fails, and null output pointers are accepted.
  EXPECT_FALSE(FileGetFullInfo(dir.WideAt("none").c_str(), nullptr, nullptr));
}

// A plain file, mode 0444, a folder and a missing path each map to one attribute word. The word is
// preset to 1, so a call that left it alone would fail. Status is 0 when the path is present and
// 56, VO_ERR_MISSING_FILE, when it is not.
TEST(FileAttributes, WordTable) {
  TempFolder dir;
  WriteWhole(dir.At("f"), "x");
  WriteWhole(dir.At("ro"), "x");
  ::chmod(dir.At("ro").c_str(), 0444);
  std::filesystem::create_directory(dir.path / "d");
  struct Case {
    const char* name;
    u32 word;
    bool present;
  } cases[] = {{"f", 0, true}, {"ro", FILE_IS_READONLY, true}, {"d", FILE_IS_FOLDER, true},
               {"none", FILE_IS_MISSING, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileGetAttributesA(dir.At(c.name).c_str()), c.word);
    u32 word = 1;
    EXPECT_EQ(FileIsPresentA(dir.At(c.name).c_str(), &word), c.present);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(OsLastError, c.present ? 0u : 56u);
  }
}

// --- copying and deleting ---

TEST(FileCopyAndDelete, CopyKeepsAnExistingDestinationWhenAsked) {
  // A third argument of true refuses an existing destination and keeps its content; false
  // overwrites it. A missing source reports VO_ERR_MISSING_FILE, and a missing destination folder
  // reports VO_ERR_MISSING_FOLDER. A second delete of the same file fails with
  // VO_ERR_MISSING_FILE.
  TempFolder dir;
  WriteWhole(dir.At("src"), "source");
  WriteWhole(dir.At("dst"), "old");
  EXPECT_FALSE(FileCopyA(dir.At("src").c_str(), dir.At("dst").c_str(), true));
  EXPECT_EQ(ReadWhole(dir.At("dst")), "old");
  EXPECT_TRUE(FileCopyA(dir.At("src").c_str(), dir.At("dst").c_str(), false));
  EXPECT_EQ(ReadWhole(dir.At("dst")), "source");
  EXPECT_TRUE(FileCopy(dir.WideAt("src").c_str(), dir.WideAt("new").c_str(), true));
  EXPECT_EQ(ReadWhole(dir.At("new")), "source");
  EXPECT_FALSE(FileCopyA(dir.At("none").c_str(), dir.At("x").c_str(), false));
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FILE);
  EXPECT_FALSE(FileCopyA(dir.At("src").c_str(), dir.At("no/x").c_str(), false));
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FOLDER);

  EXPECT_TRUE(FileDeleteA(dir.At("new").c_str()));
  EXPECT_FALSE(FileDeleteA(dir.At("new").c_str()));
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FILE);
}

// A named pipe or a socket is no file: opening one for reading would wait for ever for a
// writer. Every open and copy refuses them at once; a device such as /dev/null still opens.
TEST(FileOpen, PipesAndSocketsAreRefusedWithoutWaiting) {
  // Tries four flag words, including 0, on a FIFO and on a bound Unix socket.
  TempFolder dir;
  ASSERT_EQ(::mkfifo(dir.At("pipe").c_str(), 0600), 0);
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.At("socket");
  // sun_path has a fixed size and temporary paths vary in length, so a path that does not fit
  // stops the test instead of being cut short.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding creates the socket file in the folder; it stays after the close, and TempFolder
  // removes it.
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const char* name : {"pipe", "socket"}) {
    SCOPED_TRACE(name);
    for (const u32 flags : {u32{FILE_EXISTING}, u32{FILE_READWRITE | FILE_EXISTING}, u32{FILE_READWRITE | FILE_CREATE},
                            u32{0}}) {
      EXPECT_EQ(FileOpenA(dir.At(name).c_str(), flags), kNoFileHandle) << flags;
      // The system itself refuses to open a socket; a pipe opens, and is then refused.
      if (std::string(name) == "pipe") EXPECT_EQ(OsLastError, VO_ERR_FILE_NOT_ACCESSIBLE) << flags;
      else EXPECT_NE(OsLastError, 0u) << flags;
    }
    EXPECT_FALSE(FileCopyA(dir.At(name).c_str(), dir.At("copy").c_str(), false));
    // A refused copy must not leave an empty destination behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "copy"));
  }
  ::close(server);
  // Device files are not refused: /dev/null opens and takes writes.
  FileHandle null = FileOpenA("/dev/null", FILE_READWRITE | FILE_EXISTING);
  EXPECT_NE(null, kNoFileHandle);
  EXPECT_TRUE(FileWriteA(null, "swallowed"));
  EXPECT_TRUE(FileClose(&null, false));
}

TEST(FileCopyAndDelete, CopyFailingPartWayLeavesNoDestination) {
  // The hook fails the second write, so the copy of 100000 bytes fails part way. Both the
  // destination and any temporary file are removed, which leaves only the source in the folder.
  TempFolder dir;
  WriteWhole(dir.At("src"), std::string(100000, 's'));
  vo_test::WriteFailureHook hook(2);
  EXPECT_FALSE(FileCopyA(dir.At("src").c_str(), dir.At("dst").c_str(), false));
  EXPECT_EQ(OsLastError, VO_ERR_DISK_FULL);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "dst"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "no temporary left";
}

// Policy that approves only destinations ending in b.txt; the second FilesCopy call uses it to
// overwrite that one file.
bool OverwriteOnlyB(const wch* destination) { return std::u16string(destination).ends_with(u"b.txt"); }

// Without a policy an existing destination is kept and not counted, so only c.txt is copied and
// the count is 1. With OverwriteOnlyB only b.txt is copied, since a.txt and by now c.txt exist.
// FILES_COPY_OVERWRITE copies all three, and the destination may end in '/'. A pattern with no
// match succeeds with count 0, and a missing destination folder fails with VO_ERR_MISSING_FOLDER.
TEST(FilesCopy, PolicyDecidesAboutExistingDestinations) {
  TempFolder dir;
  std::filesystem::create_directory(dir.path / "out");
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) WriteWhole(dir.At(n), std::string("new ") + n);
  WriteWhole(dir.At("out/a.txt"), "kept a");
  WriteWhole(dir.At("out/b.txt"), "kept b");
  // Preset to 99 so the call must write the count.
  u32 count = 99;
  EXPECT_TRUE(FilesCopy(dir.WideAt("*.txt").c_str(), dir.WideAt("out").c_str(), nullptr, &count));
  EXPECT_EQ(count, 1u) << "only c.txt is new";
  EXPECT_EQ(ReadWhole(dir.At("out/a.txt")), "kept a");
  EXPECT_EQ(ReadWhole(dir.At("out/c.txt")), "new c.txt");

  EXPECT_TRUE(FilesCopy(dir.WideAt("*.txt").c_str(), dir.WideAt("out").c_str(), OverwriteOnlyB, &count));
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ReadWhole(dir.At("out/a.txt")), "kept a");
  EXPECT_EQ(ReadWhole(dir.At("out/b.txt")), "new b.txt");

  EXPECT_TRUE(FilesCopyA(dir.At("*.txt").c_str(), dir.At("out/").c_str(),
                         FILES_COPY_OVERWRITE(FilesCopyPolicyA), &count));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(ReadWhole(dir.At("out/a.txt")), "new a.txt");

  EXPECT_TRUE(FilesCopyA(dir.At("*.none").c_str(), dir.At("out").c_str(), nullptr, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(FilesCopyA(dir.At("*.txt").c_str(), dir.At("missing").c_str(), nullptr, &count));
  EXPECT_EQ(OsLastError, VO_ERR_MISSING_FOLDER);
}

// The count covers the two matching files, keep.txt survives, and a pattern with no match succeeds
// with 0.
TEST(FilesDelete, CountsAndReportsAFailedDeletion) {
  TempFolder dir;
  for (const char* n : {"a.tmp", "b.tmp", "keep.txt"}) WriteWhole(dir.At(n), "x");
  u32 count = 0;
  EXPECT_TRUE(FilesDeleteA(dir.At("*.tmp").c_str(), &count));
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(std::filesystem::exists(dir.path / "keep.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "a.tmp"));
  EXPECT_TRUE(FilesDelete(dir.WideAt("*.none").c_str(), &count));
  EXPECT_EQ(count, 0u);
  if (vo_test::RunningAsRoot()) {
    GTEST_SKIP() << "running as root: a read-only folder does not refuse deletions, so the failure case is skipped";
  }
  // In a folder with mode 0555 each deletion fails. The count still reaches 2 because it counts
  // attempts, and the failure status is VO_ERR_FILE_NOT_ACCESSIBLE.
  std::filesystem::create_directory(dir.path / "locked");
  for (const char* n : {"locked/x.tmp", "locked/y.tmp"}) WriteWhole(dir.At(n), "x");
  ::chmod(dir.At("locked").c_str(), 0555);
  EXPECT_FALSE(FilesDeleteA(dir.At("locked/*.tmp").c_str(), &count));
  EXPECT_EQ(count, 2u) << "every file is attempted";
  EXPECT_EQ(OsLastError, VO_ERR_FILE_NOT_ACCESSIBLE);
  ::chmod(dir.At("locked").c_str(), 0755);
}

}  // namespace

namespace {

// The scripted responder answers the dialogs in the planned order. The first choice creates
// table.txt. The second names the same file, which now exists, so the creation is refused and
// `name` is set to null. The third is cancelled. Each dialog is recorded; the first is a save
// dialog with default extension txt and a first filter whose pattern is "*.txt".
TEST(FileCreateByDialog, CreatesTheChosenNewFile) {
  TempFolder dir;
  vo::os::ScriptedUiResponder ui;
  ui.PlanFile(dir.At("table.txt"));
  ui.PlanFile(dir.At("table.txt"));
  ui.PlanFileCancel();
  wch* name = nullptr;
  FileHandle h = FileCreateByDialog(u"Save the table", &name);
  ASSERT_NE(h, kNoFileHandle);
  EXPECT_EQ(vo::os::ToUtf8(name), dir.At("table.txt"));
  EXPECT_TRUE(FileWriteA(h, "1\t2\r\n"));
  FileClose(&h, true);
  // The chosen name is allocated for the caller and freed with Kill.
  Kill(name);
  EXPECT_EQ(ReadWhole(dir.At("table.txt")), "1\t2\r\n");
  EXPECT_EQ(FileCreateByDialog(u"again", &name), kNoFileHandle) << "the file exists now";
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(FileCreateByDialog(u"cancelled", nullptr), kNoFileHandle);
  auto asked = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[0].file.save);
  EXPECT_EQ(asked[0].file.defaultExtension, "txt");
  ASSERT_FALSE(asked[0].file.filters.empty());
  EXPECT_EQ(asked[0].file.filters[0].second, "*.txt") << "the filter has its pattern";
}

}  // namespace

namespace {

// A UTF-16 path is stored on disk as UTF-8, checked through the expected UTF-8 bytes, and a find
// gives the name back as UTF-16.
TEST(FilePaths, WidePathsReachTheSystemAsUtf8) {
  TempFolder dir;
  const std::u16string path = dir.WideAt("") + u"d\u00e9j\u00e0 \u4e2d.txt";
  FileHandle h = FileOpen(path.c_str(), FILE_READWRITE | FILE_CREATE_NEW);
  ASSERT_NE(h, kNoFileHandle);
  FileClose(&h, false);
  EXPECT_TRUE(std::filesystem::exists(dir.path / "d\xc3\xa9j\xc3\xa0 \xe4\xb8\xad.txt"));
  wch* name = nullptr;
  u64 find = FileFindFirst((dir.WideAt("") + u"d*").c_str(), &name, nullptr);
  ASSERT_NE(find, VO_ALL);
  EXPECT_EQ(std::u16string(name), u"d\u00e9j\u00e0 \u4e2d.txt");
  FileFindClose(find, &name);
  // A path the program builds with '\' reaches the same file.
  std::u16string backslashed = dir.WideAt("") + u"\\d\u00e9j\u00e0 \u4e2d.txt";
  // WideAt("") ends with '/', so this path holds '/' and then '\' before the name. It still finds
  // the file, so '\' is read as a separator and the doubled separator collapses.
  EXPECT_TRUE(FileIsPresent(backslashed.c_str(), nullptr));
}

}  // namespace
