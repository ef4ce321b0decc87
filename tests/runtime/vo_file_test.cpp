/*
 * Drives cVoFile against real files in per-test temporary folders: naming, opening, line reading
 * through a read window, text search, positioning, writing, and in-place edits checked against a
 * string model, with injected write failures, planted links and a killed process. A
 * ScriptedUiResponder records the message boxes and dialog answers the object produces, so tests
 * compare the exact message text. Within a test the order of calls matters, since position, file
 * pointer, read window and errorWord carry over from one call to the next. Objects are built with
 * a name first and opened afterwards; a refused call leaves the object usable.
 */
#include "runtime/vo_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/os/replacement_file.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "tests/runtime/file_fixture.h"

namespace {

using vo::os::ToUtf16;
using vo::os::ToUtf8;
using vo_test::ReadWhole;
using vo_test::TempFolder;
using vo_test::WriteWhole;

std::string NameOf(const cVoFile& f) { return f.name ? ToUtf8(f.name) : "<none>"; }

// --- naming ---

TEST(VoFileName, SetNameTable) {
  // A null expected name means SetName must refuse. The table shows backslashes turned into
  // slashes, a trailing separator not doubled and blanks before the extension dropped ({"data",
  // "\\x\\", " .txt"} gives "/x/data.txt"). A name that already has an extension or a folder keeps
  // it, and a leading "%" puts the rest under the given folder.
  struct Case {
    const char16_t* name;
    const char16_t* folder;
    const char16_t* extension;
    const char* expected;  // null: refused
  } cases[] = {
      {u"data", u"/x", u"txt", "/x/data.txt"},
      {u"data", u"\\x\\", u" .txt", "/x/data.txt"},
      {u"a.b", u"/x", u"txt", "/x/a.b"},
      {u"/y/z", u"/x", u"txt", "/y/z.txt"},
      {u"%/y/z", u"/x", u"txt", "/x/y/z.txt"},
      {u"  \tsub\\n  ", u"/x", nullptr, "sub/n"},
      {u"plain", u"/x", u"   ", "/x/plain"},
      {u"a?b", u"/x", u"txt", nullptr},
      {u"/x/a|b", nullptr, nullptr, nullptr},
      {u"surely-not-anywhere-4711.txt", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    cVoFile f;
    // The return value must agree with whether a name is expected; on refusal errorWord must also
    // be set.
    EXPECT_EQ(f.SetName(c.name, c.folder, c.extension), c.expected != nullptr);
    EXPECT_EQ(NameOf(f), c.expected ? c.expected : "<none>");
    if (!c.expected) {
      EXPECT_NE(f.errorWord, 0u);
    }
  }
}

TEST(VoFileName, ParticlesOfTheName) {
  cVoFile f(u"data", u"/x/y", u"csv");
  // Both particles are new strings the test owns and kills: the name with its extension, and the
  // folder with a trailing slash.
  wch* name = f.NewFileName();
  wch* folder = f.NewFolder();
  EXPECT_EQ(ToUtf8(name), "data.csv");
  EXPECT_EQ(ToUtf8(folder), "/x/y/");
  Kill(name);
  Kill(folder);
}

TEST(VoFileName, TemporaryNameIsHeldExclusivelyUntilUsedOrDropped) {
  TempFolder dir;
  std::u16string folder = ToUtf16(dir.path.string());
  cVoFile a, b;
  // An empty name with a folder asks for a temporary name; two objects in the same folder must get
  // different ones.
  ASSERT_TRUE(a.SetName(u"", folder.c_str(), nullptr));
  ASSERT_TRUE(b.SetName(u"", folder.c_str(), nullptr));
  EXPECT_NE(NameOf(a), NameOf(b));
  EXPECT_TRUE(std::filesystem::path(NameOf(a)).filename().string().starts_with("~VO"));
  // Each name is taken on disk as an empty placeholder, so nobody else can create it.
  EXPECT_TRUE(std::filesystem::exists(NameOf(a)));
  // The placeholder exists, but IsPresent must give -1 rather than the 1 of a created file or the
  // 0 of a missing one.
  EXPECT_EQ(a.IsPresent(), -1);
  // Creating the file takes the placeholder over; what is written stays.
  ASSERT_TRUE(a.CreateNew(0, false));
  EXPECT_TRUE(a.Write("kept"));
  std::string kept = NameOf(a);
  // Reset keeps a file that was written through the placeholder, but removes a placeholder that
  // was never used (b below).
  a.Reset();
  EXPECT_EQ(ReadWhole(kept), "kept");
  // An unused placeholder goes with its object.
  std::string dropped = NameOf(b);
  b.Reset();
  EXPECT_FALSE(std::filesystem::exists(dropped));
  // Without a folder the name lies in the temporary folder.
  {
    cVoFile t;
    ASSERT_TRUE(t.SetName(nullptr, nullptr, nullptr));
    wch* temporary = OsStringNewCopy(OS_STR_TEMPORARY_FOLDER);
    EXPECT_TRUE(NameOf(t).starts_with(ToUtf8(temporary)));
    Kill(temporary);
    dropped = NameOf(t);
  }
  EXPECT_FALSE(std::filesystem::exists(dropped));
}

// --- opening ---

TEST(VoFileOpen, FormsAndTheirMessages) {
  // Only calls made with true as their second argument may raise a message box. The three failing
  // ones give the three boxes checked below, in call order. The extension is applied, which is why
  // the message names cfg.txt.
  TempFolder dir;
  vo::os::ScriptedUiResponder ui;
  cVoFile f(ToUtf16(dir.At("cfg")).c_str(), nullptr, u"txt");
  EXPECT_EQ(f.IsPresent(), 0);
  EXPECT_EQ(f.errorWord, VO_ERR_MISSING_FILE);
  EXPECT_FALSE(f.OpenExisting(0, true));
  EXPECT_FALSE(f.OpenForRewrite(0, true));
  EXPECT_TRUE(f.CreateNew(0, true));
  EXPECT_EQ(f.IsPresent(), 1);
  EXPECT_TRUE(f.Close());
  EXPECT_FALSE(f.CreateNew(0, true));
  // Opening with false gives a read-only file, so a Write must fail; OpenForRewrite clears the
  // flag again.
  EXPECT_TRUE(f.OpenExisting(0, false));
  EXPECT_TRUE(f.stateFlags & VOFILE_READONLY);
  EXPECT_FALSE(f.Write("x")) << "read-only";
  EXPECT_TRUE(f.OpenForRewrite(0, false));
  EXPECT_FALSE(f.stateFlags & VOFILE_READONLY);
  auto boxes = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 3u);
  const std::string prefix = "FILE HANDLING ERROR\n\nFile: " + dir.At("cfg.txt") + "\nError: ";
  EXPECT_EQ(boxes[0].text, prefix + "Missing/inaccessible file");
  EXPECT_EQ(boxes[1].text, prefix + "File does not exist");
  EXPECT_EQ(boxes[2].text, prefix + "File already exists");
}

TEST(VoFileDiscriminator, WrittenRecognisedRefused) {
  TempFolder dir;
  vo::os::ScriptedUiResponder ui;
  const std::u16string path = ToUtf16(dir.At("conf.config"));
  cVoFile f(path.c_str(), nullptr, nullptr);
  // Returns 0 on success and writes the text plus CR LF, which leaves the file pointer at 19 + 2 =
  // 21.
  EXPECT_EQ(f.CreateWithDiscriminator("VuDuv Configuration", true), 0);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Tell(), 21);
  f.Close();
  EXPECT_EQ(ReadWhole(dir.At("conf.config")), "VuDuv Configuration\r\n");
  EXPECT_EQ(f.CreateWithDiscriminator("VuDuv Configuration", true), -1) << "the file exists";
  EXPECT_TRUE(f.IsClosed());

  // CheckDiscriminator returns 0 for a match, 1 for other text or a mere prefix, and -1 for an
  // empty file. The pattern's leading blank and the file's leading tab and blanks do not prevent a
  // match.
  struct Case {
    const char* what;
    std::string content;
    i32 result;
  } cases[] = {
      {"written by us", "VuDuv Configuration\r\nSetup:\r\n", 0},
      {"after a tab and two blanks", "\t  VuDuv Configuration\r\n", 0},
      {"other text", "Something else\r\n", 1},
      {"a prefix only", "VuDuv Conf", 1},
      {"empty file", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWhole(dir.At("conf.config"), c.content);
    cVoFile g(path.c_str(), nullptr, nullptr);
    EXPECT_EQ(g.CheckDiscriminator(" VuDuv Configuration", true), c.result);
    // On a match the file stays open and is rewound to 0, so the first ReadLine returns the whole
    // discriminator line.
    EXPECT_EQ(g.IsOpen(), c.result == 0) << "only a match stays open";
    if (c.result == 0) {
      char* line = nullptr;
      EXPECT_EQ(g.position, 0);
      EXPECT_GT(g.ReadLine(&line), 0);
      EXPECT_STREQ(line, c.content.substr(0, c.content.find('\r')).c_str());
      Kill(line);
    }
  }
  auto boxes = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].text.ends_with("No/Bad discriminator"));
  // A missing file counts as a mismatch (1) but must not add a message box.
  cVoFile missing(ToUtf16(dir.At("none")).c_str(), nullptr, nullptr);
  EXPECT_EQ(missing.CheckDiscriminator("x", true), 1);
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kMessageBox).size(), 2u) << "no message for a missing file";
}

// --- reading ---

struct LineCase {
  // Each entry of lines pairs by index with the ReadLine result in results; "<null>" stands for a
  // null line pointer.
  const char* what;
  std::string content;
  std::vector<std::string> lines;  // "<null>" for a null line
  std::vector<i64> results;
};

TEST(VoFileReadLine, LineEndTable) {
  const std::string longLine(0x900000, 'a');
  // ReadLine returns the bytes consumed including the terminator: "ab\n" gives 3 and "ab\r\n"
  // gives 4. A last line without a terminator still comes back, but with 0. At the end of the file
  // the result is 0 and the line is null. A CR alone is kept in the text, while Ctrl-Z and NUL end
  // a line like LF. The 0x900000-byte line is longer than the 0x800002-byte window and must still
  // come back whole.
  const LineCase cases[] = {
      {"LF", "ab\ncd\n", {"ab", "cd", "<null>"}, {3, 3, 0}},
      {"CR LF", "ab\r\ncd\n", {"ab", "cd", "<null>"}, {4, 3, 0}},
      {"CR alone does not end a line", "ab\rcd\r", {"ab\rcd\r"}, {0}},
      {"last line without terminator", "ab\nlast", {"ab", "last", "<null>"}, {3, 0, 0}},
      {"only one byte", "x", {"x", "<null>"}, {0, 0}},
      {"empty lines", "\n\r\n", {"", "", "<null>"}, {1, 2, 0}},
      {"empty file", "", {"<null>"}, {0}},
      {"Ctrl-Z and NUL end a line", std::string("a\x1a" "b\0c", 5), {"a", "b", "c"}, {2, 2, 0}},
      {"line longer than the read window", longLine + "\r\nb\n", {longLine, "b", "<null>"},
       {static_cast<i64>(longLine.size()) + 2, 2, 0}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteWhole(dir.At("l.txt"), c.content);
    cVoFile f(ToUtf16(dir.At("l.txt")).c_str(), nullptr, nullptr);
    ASSERT_TRUE(f.OpenExisting(0, false));
    char* line = nullptr;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(f.ReadLine(&line), c.results[i]) << "line " << i;
      EXPECT_EQ(line ? std::string(line) : std::string("<null>"), c.lines[i]) << "line " << i;
    }
    Kill(line);
    // Called without a line pointer, ReadLine must answer -2.
    EXPECT_EQ(f.ReadLine(nullptr), -2);
  }
}

TEST(VoFileReadLine, ReadsThroughASlidingWindow) {
  // Many short lines over more than two windows: every line comes back whole.
  TempFolder dir;
  std::string content;
  // The text exceeds two windows by 1000 bytes, so the window slides at least twice and some lines
  // straddle a window end.
  for (int i = 0; content.size() < 2 * 0x800002 + 1000; ++i) content += "line " + std::to_string(i) + "\r\n";
  WriteWhole(dir.At("big.txt"), content);
  cVoFile f(ToUtf16(dir.At("big.txt")).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f.OpenExisting(0, false));
  char* line = nullptr;
  int expected = 0;
  while (f.ReadLine(&line) > 0) {
    ASSERT_EQ(std::string(line), "line " + std::to_string(expected)) << "at " << f.position;
    ++expected;
  }
  // When lines run out, the last ReadLine nulls the pointer, and position stands at the file size.
  EXPECT_EQ(line, nullptr);
  EXPECT_EQ(f.position, static_cast<i64>(content.size()));
  Kill(line);
}

TEST(VoFileRead, FillBufferReloadsBehindAndBeyondTheWindow) {
  TempFolder dir;
  std::string content(0x800002 + 5000, '\0');
  // The byte at offset i is i*7 mod 251, so a read from a wrong offset shows up as wrong bytes.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  WriteWhole(dir.At("r.bin"), content);
  cVoFile f(ToUtf16(dir.At("r.bin")).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f.OpenExisting(0, false));
  struct Step {
    i64 at, n, expected;
  } steps[] = {{0, 10, 10}, {0x800002 - 4, 8, 8}, {100, 16, 16}, {static_cast<i64>(content.size()) - 3, 10, 3},
               {static_cast<i64>(content.size()), 1, 0}, {5, 0x900000, static_cast<i64>(content.size()) - 5}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    ASSERT_TRUE(f.Seek(s.at));
    std::string got(static_cast<size_t>(s.n), '\0');
    EXPECT_EQ(f.Read(got.data(), s.n), s.expected);
    EXPECT_EQ(got.substr(0, static_cast<size_t>(s.expected)), content.substr(static_cast<size_t>(s.at), static_cast<size_t>(s.expected)));
    // Read advances position by exactly the bytes it delivered.
    EXPECT_EQ(f.position, s.at + s.expected);
  }
}

// LocateText around the read window: 0x800002 bytes, sliding forward by its unread tail.
TEST(VoFileLocateText, WindowBoundaryTable) {
  // The file is two windows plus 1000 bytes, all 'x' except where the text is planted.
  const std::string text = "Setup:";
  const i64 window = 0x800002;
  const i64 size = 2 * window + 1000;
  struct Case {
    const char* what;
    i64 at;  // -1: absent
    u32 flags;
    i64 result;
    // A hit returns 1 and leaves position at the start of the text. With LOCATE_SKIP_TEXT it lands
    // just after the text, e.g. window-2 + 6 = window+4. A miss returns 0 and leaves position at
    // 0.
    i64 position;  // afterwards
  } cases[] = {
      {"at the start", 0, LOCATE_FROM_START, 1, 0},
      {"straddles the first window's end", window - 3, LOCATE_FROM_START, 1, window - 3},
      {"straddles the second window's end", 2 * window - 6 - 2, LOCATE_FROM_START, 1, 2 * window - 8},
      {"at the end of the file", size - 6, LOCATE_FROM_START, 1, size - 6},
      {"past the text with bit 6", window - 2, LOCATE_FROM_START | LOCATE_SKIP_TEXT, 1, window + 4},
      {"absent", -1, LOCATE_FROM_START, 0, 0},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string content(static_cast<size_t>(size), 'x');
    if (c.at >= 0) content.replace(static_cast<size_t>(c.at), text.size(), text);
    WriteWhole(dir.At("w.txt"), content);
    // Each case rewrites the file and opens a fresh object, so no window survives from the
    // previous case.
    cVoFile f(ToUtf16(dir.At("w.txt")).c_str(), nullptr, nullptr);
    ASSERT_TRUE(f.OpenExisting(0, false));
    EXPECT_EQ(f.LocateText(text.c_str(), c.flags, 0, 0), c.result);
    EXPECT_EQ(f.position, c.position);
  }
}

TEST(VoFileLocateText, SmallFileCasesAndWildcard) {
  TempFolder dir;
  WriteWhole(dir.At("c.txt"), "VuDuv Configuration\r\n\r\nRecent files:\r\n\"a\"1\r\nSetup:\r\nDoNorm 1 1\r\n");
  cVoFile f(ToUtf16(dir.At("c.txt")).c_str(), nullptr, nullptr);
  // On a closed file the result is -1, unlike the 0 of a miss.
  EXPECT_EQ(f.LocateText("Setup:", 0, 0, 0), -1) << "closed";
  ASSERT_TRUE(f.OpenExisting(0, false));
  EXPECT_EQ(f.LocateText("Setup:", LOCATE_FROM_START, 0, 0), 1);
  // 44 is the offset of "Setup:": 21 for the discriminator line, 2 for the empty line, 15 for
  // "Recent files:" and 6 for the quoted line.
  EXPECT_EQ(f.position, 44);
  EXPECT_GT(f.SkipLine(), 0);
  char* line = nullptr;
  f.ReadLine(&line);
  EXPECT_STREQ(line, "DoNorm 1 1");
  Kill(line);
  // Without LOCATE_FROM_START the search starts at position, so text behind it is not found.
  EXPECT_EQ(f.LocateText("Recent", 0, 0, 0), 0) << "behind the position";
  // The '?' given as the last argument matches the blank, and LOCATE_IGNORE_CASE lets "recent"
  // match "Recent" at offset 23.
  EXPECT_EQ(f.LocateText("recent?files", LOCATE_FROM_START | LOCATE_IGNORE_CASE, 0, '?'), 1);
  EXPECT_EQ(f.position, 23);
  EXPECT_EQ(f.LocateText("missing", 0, 0, 0), 0);
  EXPECT_EQ(f.position, 23) << "a miss leaves the position";
  // An empty text counts as found; a text longer than the whole file is a plain miss.
  EXPECT_EQ(f.LocateText("", 0, 0, 0), 1);
  EXPECT_EQ(f.LocateText(std::string(200, 'y').c_str(), 0, 0, 0), 0) << "longer than the file";
}

TEST(VoFilePosition, StartOfLineAndPreviousLine) {
  TempFolder dir;
  WriteWhole(dir.At("p.txt"), "ab\r\ncd\n\nef");  // lines start at 0, 4, 7, 8
  cVoFile f(ToUtf16(dir.At("p.txt")).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f.OpenExisting(0, false));
  struct Case {
    i64 at, start, previous;  // previous: -1 when there is none
  } cases[] = {{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 4, 0}, {5, 4, 0},
               {6, 4, 0},  {7, 7, 4},  {8, 8, 7},  {9, 8, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    ASSERT_TRUE(f.Seek(c.at));
    // StartOfLine must move the file pointer too, not only position; Tell checks that.
    EXPECT_TRUE(f.StartOfLine());
    EXPECT_EQ(f.position, c.start);
    EXPECT_EQ(f.Tell(), c.start) << "the file pointer moves along";
    ASSERT_TRUE(f.Seek(c.at));
    EXPECT_EQ(f.SeekPreviousLine(), c.previous >= 0);
    if (c.previous >= 0) {
      EXPECT_EQ(f.position, c.previous);
    }
  }
}

// --- writing and editing ---

TEST(VoFileWrite, WritesMoveOnlyTheFilePointer) {
  TempFolder dir;
  cVoFile f(ToUtf16(dir.At("w.txt")).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f.CreateNew(0, false));
  // Null and empty pieces write nothing and still succeed.
  EXPECT_TRUE(f.Write(nullptr, "", nullptr, "", nullptr)) << "nothing to write";
  // WriteLine joins the pieces, skipping null ones, and adds CR LF: "a" + "b" + CR LF is 4 bytes.
  // position stays 0 because writes move only the file pointer.
  EXPECT_TRUE(f.WriteLine("a", nullptr, "b"));
  EXPECT_EQ(f.position, 0);
  EXPECT_EQ(f.Tell(), 4);
  EXPECT_TRUE(f.WriteNewLine());
  EXPECT_TRUE(f.Write("cd"));
  EXPECT_EQ(ReadWhole(dir.At("w.txt")), "ab\r\n\r\ncd");
  // A read after a write sees the new bytes, not an old window.
  ASSERT_TRUE(f.Rewind());
  char* line = nullptr;
  f.ReadLine(&line);
  EXPECT_STREQ(line, "ab");
  ASSERT_TRUE(f.Seek(0));
  EXPECT_TRUE(f.Write("XY"));
  ASSERT_TRUE(f.Seek(0));
  f.ReadLine(&line);
  EXPECT_STREQ(line, "XY");
  Kill(line);
  ASSERT_TRUE(f.Seek(2));
  // Truncate cuts the file at the current position 2.
  EXPECT_TRUE(f.Truncate());
  EXPECT_EQ(ReadWhole(dir.At("w.txt")), "XY");
  cVoFile closed;
  EXPECT_FALSE(closed.Write("x"));
  // A write with nothing to write succeeds even on an object that was never opened.
  EXPECT_TRUE(closed.Write(nullptr)) << "nothing to write does not look at the file";
}

TEST(VoFileEdit, EdgeCases) {
  TempFolder dir;
  const std::string path = dir.At("e.txt");
  cVoFile f(ToUtf16(path).c_str(), nullptr, nullptr);
  WriteWhole(path, "0123456789");
  ASSERT_TRUE(f.OpenExisting(FILE_READWRITE, false));
  // Inserting at the size appends and leaves the file pointer after the new bytes, at 12.
  EXPECT_TRUE(f.InsertBytes(10, "AB", 2)) << "at the end appends";
  EXPECT_EQ(ReadWhole(path), "0123456789AB");
  EXPECT_EQ(f.Tell(), 12);
  // A delete starting exactly at the end succeeds without change, but one starting inside and
  // running past the end is refused. Negative offsets and inserts beyond the end are refused too.
  EXPECT_TRUE(f.DeleteRange(12, 5)) << "at the end nothing changes";
  EXPECT_FALSE(f.DeleteRange(10, 5)) << "runs past the end";
  EXPECT_FALSE(f.DeleteRange(-1, 1));
  EXPECT_FALSE(f.InsertBytes(13, "x", 1)) << "beyond the end";
  EXPECT_FALSE(f.InsertBytes(-1, "x", 1));
  EXPECT_FALSE(f.ReplaceRange(11, 2, "x", 1));
  EXPECT_EQ(ReadWhole(path), "0123456789AB") << "refused edits change nothing";
  EXPECT_TRUE(f.ReplaceRange(2, 3, "x", 1));
  EXPECT_EQ(ReadWhole(path), "01x56789AB") << "shorter";
  // After a shrinking replace the file pointer stands at the new end (10). After a growing one it
  // stands just after the new bytes (2 + 3 = 5).
  EXPECT_EQ(f.Tell(), 10) << "at the new end";
  EXPECT_TRUE(f.ReplaceRange(2, 1, "abc", 3));
  EXPECT_EQ(ReadWhole(path), "01abc56789AB") << "longer";
  EXPECT_EQ(f.Tell(), 5);
  EXPECT_TRUE(f.ReplaceRange(0, 2, "ZZ", 2));
  EXPECT_EQ(ReadWhole(path), "ZZabc56789AB") << "same length";
  EXPECT_TRUE(f.DeleteRange(0, 12));
  EXPECT_EQ(ReadWhole(path), "");
  EXPECT_EQ(f.size, 0);
  f.Close();
  ASSERT_TRUE(f.OpenExisting(0, false));
  EXPECT_FALSE(f.InsertBytes(0, "x", 1)) << "read-only";
  EXPECT_EQ(f.errorWord, 58u);
}

TEST(VoFileEdit, RandomEditsAgreeWithAModel) {
  TempFolder dir;
  const std::string path = dir.At("m.bin");
  // A fixed seed makes the 150 random steps repeat exactly, so a failing step can be traced.
  std::mt19937_64 random(20261212);
  std::string model(70000, '\0');
  for (char& c : model) c = static_cast<char>(random() % 256);
  WriteWhole(path, model);
  cVoFile f(ToUtf16(path).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f.OpenExisting(FILE_READWRITE, false));
  auto bytes = [&](u64 n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>('a' + random() % 26);
    return s;
  };
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE(step);
    const i64 size = static_cast<i64>(model.size());
    // Offsets now and then beyond the end, lengths now and then past it.
    const i64 offset = static_cast<i64>(random() % static_cast<u64>(size + 20)) - 5;
    const u64 n = random() % 10 == 0 ? random() % 70000 : random() % 40;
    switch (random() % 3) {
      case 0: {
        std::string data = bytes(n);
        bool valid = offset >= 0 && offset <= size;
        // An empty insert succeeds at any offset; a non-empty one only from 0 to size.
        EXPECT_EQ(f.InsertBytes(offset, data.data(), n), valid || n == 0);
        if (valid) model.insert(static_cast<size_t>(offset), data);
        break;
      }
      case 1: {
        // A delete starting at or past the end succeeds and changes nothing, so the model is only
        // erased when offset < size.
        bool valid = offset >= 0 && (offset >= size || n <= static_cast<u64>(size - offset));
        EXPECT_EQ(f.DeleteRange(offset, n), valid || n == 0);
        if (valid && offset < size) model.erase(static_cast<size_t>(offset), n);
        break;
      }
      default: {
        u64 old = random() % 50;
        std::string data = bytes(n);
        bool valid = offset >= 0 && offset <= size && old <= static_cast<u64>(size - offset);
        // With no new bytes the replace behaves like a delete of old bytes. The guard below leaves
        // the model alone when offset >= size and nothing is inserted, because string::replace
        // would throw past its end.
        if (n == 0) valid = offset >= 0 && (offset >= size || old <= static_cast<u64>(size - offset));
        EXPECT_EQ(f.ReplaceRange(offset, old, data.data(), n), valid || (n == 0 && old == 0));
        if (valid && offset < size + (n > 0 ? 1 : 0)) model.replace(static_cast<size_t>(offset), old, data);
        break;
      }
    }
    // The whole file is compared after every step, so any drift is caught at the step that caused
    // it.
    ASSERT_EQ(ReadWhole(path), model);
  }
  // The object reads the edited file, not an old window.
  ASSERT_TRUE(f.Seek(0));
  std::string head(100, '\0');
  EXPECT_EQ(f.Read(head.data(), 100), 100);
  EXPECT_EQ(head, model.substr(0, 100));
}

TEST(VoFileEdit, InterruptedEditLeavesTheOriginalIntact) {
  TempFolder dir;
  const std::string path = dir.At("i.bin");
  std::string original(100000, '\0');
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i % 253);
  WriteWhole(path, original);
  cVoFile f(ToUtf16(path).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f.OpenExisting(FILE_READWRITE, false));
  struct Edit {
    const char* what;
    bool (*run)(cVoFile&);
  } edits[] = {
      {"insert", [](cVoFile& g) { return g.InsertBytes(50000, "inserted", 8); }},
      {"delete", [](cVoFile& g) { return g.DeleteRange(10, 60000); }},
      {"replace, same length", [](cVoFile& g) { return g.ReplaceRange(99990, 4, "abcd", 4); }},
      {"replace, longer", [](cVoFile& g) { return g.ReplaceRange(0, 1, "longer", 6); }},
  };
  for (const Edit& e : edits) {
    // Fail the first write, the second, ... until the edit has writes enough to succeed.
    u64 failures = 0;
    for (u64 n = 1; n <= 20; ++n) {
      SCOPED_TRACE(std::string(e.what) + " failing at write " + std::to_string(n));
      bool done;
      {
        // The hook lives only in this block, so the checks below run with normal writes.
        vo_test::WriteFailureHook hook(n);
        done = e.run(f);
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "no temporary left";
      if (done) {
        EXPECT_NE(ReadWhole(path), original);
        // The original is restored so the next edit starts from the same file.
        WriteWhole(path, original);
        break;
      }
      ++failures;
      EXPECT_EQ(f.errorWord, 53u) << "disk full";
      EXPECT_EQ(ReadWhole(path), original);
    }
    // At least two failing points per edit show that the edit makes more than one write and that
    // each one is recoverable.
    EXPECT_GE(failures, 2u) << e.what;
  }
  // The object still works on the untouched file.
  EXPECT_TRUE(f.InsertBytes(0, "ok", 2));
  EXPECT_EQ(ReadWhole(path), "ok" + original);
}

// An edit replaces the file its name leads to only while that is still the open file, and
// the edited file keeps its mode and owner.
TEST(VoFileEdit, EditKeepsTheIdentityOfTheFile) {
  // After the rename, the name leads to a different file than the one open, so the edit is refused
  // with VO_ERR_MISSING_FILE and neither file changes.
  TempFolder dir;
  const std::string path = dir.At("e.txt");
  WriteWhole(path, "original");
  cVoFile f(ToUtf16(path).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f.OpenExisting(FILE_READWRITE, false));
  std::filesystem::rename(path, dir.At("moved.txt"));
  WriteWhole(path, "another file");
  EXPECT_FALSE(f.InsertBytes(0, "x", 1));
  EXPECT_EQ(f.errorWord, VO_ERR_MISSING_FILE);
  EXPECT_EQ(ReadWhole(path), "another file");
  EXPECT_EQ(ReadWhole(dir.At("moved.txt")), "original");
  f.Close();

  ::chmod(path.c_str(), 0640);
  // As root the file is given to another user first, so keeping the owner is visible.
  if (vo_test::RunningAsRoot()) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(f.OpenExisting(FILE_READWRITE, false));
  // The replace rebuilds the file, and the stat comparison shows the result keeps mode 0640 and
  // the owner and group from before.
  EXPECT_TRUE(f.ReplaceRange(0, 7, "one", 3));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(ReadWhole(path), "one file");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

// The names the temporaries of an edit and a copy in this process take, held by planted
// links: to a file outside the folder, or to a name outside that does not exist yet. No link is
// ever followed or removed: the edit and the copy are refused and nothing changes, inside the
// folder or outside it. Once the names are free again both go through.
TEST(VoFileEdit, LinksPlantedAtTheTemporaryNamesAreNeverFollowed) {
  namespace fs = std::filesystem;
  // The temporary names are computed for this process id, so the planted links sit exactly where
  // the edit and the copy would write. Both planted cases run before the two free ones.
  TempFolder dir, outside;
  const std::string precious = outside.At("precious"), absent = outside.At("absent"), source = outside.At("source");
  WriteWhole(precious, "keep me");
  WriteWhole(source, "copied");
  const std::string path = dir.At("e.txt"), copy = dir.At("copy");
  const std::string pathTemporary = vo::os::ReplacementTemporaryName(path, ::getpid());
  const std::string copyTemporary = vo::os::ReplacementTemporaryName(copy, ::getpid());
  WriteWhole(path, "original");
  for (const bool planted : {true, false}) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(!planted ? "names free" : dangling ? "links to nothing" : "links to a file");
      if (planted) {
        fs::create_symlink(dangling ? absent : precious, pathTemporary);
        fs::create_symlink(dangling ? absent : precious, copyTemporary);
      }
      cVoFile f(ToUtf16(path).c_str(), nullptr, nullptr);
      ASSERT_TRUE(f.OpenExisting(FILE_READWRITE, false));
      // With a link in the way the edit fails with VO_ERR_FILE_SHARING and the file keeps
      // "original".
      EXPECT_EQ(f.ReplaceRange(0, 8, "edited", 6), !planted);
      if (planted) {
        EXPECT_EQ(f.errorWord, VO_ERR_FILE_SHARING);
      }
      f.Close();
      EXPECT_EQ(ReadWhole(path), planted ? "original" : "edited");
      EXPECT_EQ(FileCopyA(source.c_str(), copy.c_str(), false), !planted);
      EXPECT_EQ(fs::exists(copy), !planted);

      EXPECT_EQ(ReadWhole(precious), "keep me");
      EXPECT_EQ(ReadWhole(source), "copied");
      EXPECT_FALSE(fs::exists(absent));
      // The outside folder must hold exactly its two files: no link target was written, created or
      // removed.
      EXPECT_EQ(vo_test::NamesIn(outside.path), (std::vector<std::string>{"precious", "source"}));
      std::vector<std::string> inside{"e.txt"};
      if (planted) {
        inside.push_back(fs::path(pathTemporary).filename().string());
        inside.push_back(fs::path(copyTemporary).filename().string());
      } else {
        inside.push_back("copy");
      }
      std::sort(inside.begin(), inside.end());
      EXPECT_EQ(vo_test::NamesIn(dir.path), inside);
      // The planted links must still be links; the test removes them itself before the next case.
      if (planted) {
        EXPECT_TRUE(fs::is_symlink(pathTemporary));
        fs::remove(pathTemporary);
        fs::remove(copyTemporary);
      }
      WriteWhole(path, "original");
    }
  }
}

// An edit or a copy killed part-way (the process dies at its file-size limit) leaves the file
// as it was, and its temporary beside it under a name that the next edit or copy of the same
// file recognises and removes: nothing stays behind for good.
TEST(VoFileEdit, AKilledEditOrCopyLeavesATemporaryThatTheNextOneRemoves) {
  using vo_test::AtSizeLimit;
  // A 4096-byte file-size limit kills the 100000-byte write part-way with SIGXFSZ, which the
  // helper reports as 128 plus the signal.
  TempFolder dir;
  const std::string path = dir.At("big.txt"), copy = dir.At("copy.txt");
  const std::string original(100000, 'o');
  WriteWhole(path, original);
  const struct {
    const char* what;
    std::function<bool()> run;
    std::string written;                     // the name of the file written
    std::vector<std::string> before, after;  // the folder's other names
  } cases[] = {
      {"edit",
       [&] {
         cVoFile f(ToUtf16(path).c_str(), nullptr, nullptr);
         return f.OpenExisting(FILE_READWRITE, false) && f.ReplaceRange(0, 1, "e", 1);
       },
       "big.txt",
       {"big.txt"},
       {"big.txt"}},
      {"copy", [&] { return FileCopyA(path.c_str(), copy.c_str(), false); }, "copy.txt", {"big.txt"},
       {"big.txt", "copy.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = ReadWhole(path);
    const int died = vo_test::RunWithFileSizeLimit(4096, AtSizeLimit::kKilled, [&] { return c.run() ? 0 : 1; });
    EXPECT_EQ(died, 128 + SIGXFSZ);
    // The killed run must leave the file it was changing as it was before.
    EXPECT_TRUE(ReadWhole(path) == before);
    // The names before, and the temporary of the killed process, by a name the next writer knows.
    std::vector<std::string> killed = vo_test::NamesIn(dir.path);
    ASSERT_EQ(killed.size(), c.before.size() + 1);
    // The one extra name sorts first, and ReplacementTemporaryWriter must read a writer id from it
    // that is neither 0 nor this process.
    EXPECT_NE(vo::os::ReplacementTemporaryWriter(c.written, killed[0]), 0) << killed[0];
    EXPECT_NE(vo::os::ReplacementTemporaryWriter(c.written, killed[0]), ::getpid());
    killed.erase(killed.begin());
    EXPECT_EQ(killed, c.before);
    // The next run of the same edit or copy must remove the stale temporary and succeed, leaving
    // only the expected names.
    EXPECT_TRUE(c.run());
    EXPECT_EQ(vo_test::NamesIn(dir.path), c.after);
  }
  // The edit replaced the first byte with 'e', and the copy must equal the edited file.
  EXPECT_TRUE(ReadWhole(path) == "e" + original.substr(1));
  EXPECT_TRUE(ReadWhole(copy) == ReadWhole(path));
}

}  // namespace

namespace {

TEST(VoFileName, AskNameAppliesOnlyAChosenName) {
  TempFolder dir;
  vo::os::ScriptedUiResponder ui;
  cVoFile f(u"/x/kept", nullptr, u"txt");
  ui.PlanFileCancel();
  // A cancelled dialog returns false and keeps the name and a zero errorWord.
  EXPECT_FALSE(f.AskName(u"Open", nullptr, u"txt", u"Text|*.txt|", FSD_MUST_EXIST, nullptr, nullptr));
  EXPECT_EQ(NameOf(f), "/x/kept.txt") << "a cancel changes nothing";
  EXPECT_EQ(f.errorWord, 0u);
  ui.PlanFile(dir.At("chosen.txt"));
  // The chosen name is applied as returned, with its extension already in it.
  EXPECT_TRUE(f.AskName(u"Open", nullptr, u"txt", u"Text|*.txt|", FSD_MUST_EXIST, nullptr, nullptr));
  EXPECT_EQ(NameOf(f), dir.At("chosen.txt"));
  EXPECT_TRUE(ui.Of(vo::os::UiRequest::kMessageBeep).empty()) << "no beep before the dialog";
}

TEST(VoFileSize, UpdateSizeOfAClosedFile) {
  TempFolder dir;
  WriteWhole(dir.At("s.txt"), "12345");
  cVoFile f(ToUtf16(dir.At("s.txt")).c_str(), nullptr, nullptr);
  // UpdateSize reads the size of a closed file and leaves it closed.
  EXPECT_TRUE(f.UpdateSize());
  EXPECT_EQ(f.size, 5);
  EXPECT_TRUE(f.IsClosed());
  std::filesystem::remove(dir.At("s.txt"));
  // When the file can no longer be opened, UpdateSize still returns true and keeps the last size,
  // 5.
  EXPECT_TRUE(f.UpdateSize()) << "a file that cannot be opened keeps the size";
  EXPECT_EQ(f.size, 5);
}

}  // namespace
