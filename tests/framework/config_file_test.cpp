#include "framework/io/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "framework/commands/lib_command.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/folders.h"
#include "runtime/strings.h"
#include "tests/runtime/file_fixture.h"

using namespace vo;

namespace {

namespace fs = std::filesystem;

const std::string kHead = "VuDuv Configuration\r\n\r\n";

std::string Apply(const std::string& content, const ConfigEdit& edit) {
  std::string out = content;
  out.replace(edit.offset, edit.length, edit.text);
  return out;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

u64 Count(const std::string& text, const std::string& what) {
  u64 n = 0;
  for (u64 at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- The section logic on bytes -------------------------------------------------------------

TEST(ConfigName, FromTheApplicationName) {
  const struct {
    const wch* name;
    std::u16string file;
  } cases[] = {
      {u"Lab", u"Lab.config"},
      {nullptr, u"config.txt"},
      {u"", u"config.txt"},
      {u"a/b\\c", u"a_b_c.config"},  // never a path into another folder
      {u"0123456789012345678901234567890123456789ABCDEFGH", u"0123456789012345678901234567890123456789AB.config"},
  };
  for (const auto& c : cases) {
    std::u16string got = ConfigFileName(c.name);
    EXPECT_EQ(got, c.file);
    EXPECT_LT(got.size(), kConfigNameRoom);
  }
}

TEST(ConfigContent, Discriminator) {
  const struct {
    std::string content;
    bool config;
  } cases[] = {
      {kHead, true},
      {"  \r\n VuDuv Configuration\r\n", true},
      {"\xEF\xBB\xBFVuDuv Configuration\r\n", true},  // a byte-order mark is read past
      {"VuDuv Configurations\r\n", true},             // the first line begins with it
      {"Something else\r\nVuDuv Configuration\r\n", false},
      {"", false},
      {std::string(100, ' ') + "VuDuv Configuration", false},  // beyond the first 100 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(IsConfigContent(c.content), c.config) << c.content;
}

TEST(ConfigSetup, NewFileHoldsFourLines) {
  EXPECT_EQ(NewConfigContent(kSetupHeading, SetupBody("DoNorm 1 1\r\n")),
            "VuDuv Configuration\r\n\r\nSetup:\r\nDoNorm 1 1\r\n");
}

TEST(ConfigSetup, BodyHasCrLfLinesAndNoEmptyLine) {
  EXPECT_EQ(SetupBody("A 1\r\nB 2"), "A 1\r\nB 2\r\n");
  EXPECT_EQ(SetupBody("A 1\n\n  \r\nB 2\n"), "A 1\r\nB 2\r\n");
  EXPECT_EQ(SetupBody(""), "");
  EXPECT_EQ(SetupBody(nullptr), "");
}

TEST(ConfigSetup, RewrittenTwiceKeepsOneCopyAndTheOtherSections) {
  const std::string start = kHead + "User's script:\r\n\"#A\"\r\n\r\nSetup:\r\nOld 1\r\nOld 2\r\n\r\nRecent files:\r\n\"x\"8\r\n";
  std::string content = Apply(start, EditSetup(start, SetupBody("New 1\r\nNew 2\r\n")));
  content = Apply(content, EditSetup(content, SetupBody("New 1\r\nNew 2\r\n")));
  EXPECT_EQ(content, kHead + "User's script:\r\n\"#A\"\r\n\r\nSetup:\r\nNew 1\r\nNew 2\r\n\r\nRecent files:\r\n\"x\"8\r\n");
  std::string setup;
  ASSERT_TRUE(ReadSetupSection(content, &setup));
  EXPECT_EQ(setup, "New 1\r\nNew 2\r\n");
}

TEST(ConfigSetup, AppendedWhenAbsentAndKeptApartFromAFollowingHeading) {
  const struct {
    std::string content, expected;
  } cases[] = {
      {kHead + "Recent files:\r\n\"x\"8\r\n", kHead + "Recent files:\r\n\"x\"8\r\n\r\nSetup:\r\nK 1\r\n"},
      {kHead + "Recent files:\r\n\"x\"8", kHead + "Recent files:\r\n\"x\"8\r\n\r\nSetup:\r\nK 1\r\n"},
      // A section that follows without an empty line is not taken for the setup body.
      {kHead + "Setup:\r\nOld\r\nRecent files:\r\n\"x\"8\r\n", kHead + "Setup:\r\nK 1\r\n\r\nRecent files:\r\n\"x\"8\r\n"},
      // A heading on the last line without a line end.
      {kHead + "Setup:", kHead + "Setup:\r\nK 1\r\n"},
      // Headings are whole lines: these are not the setup heading.
      {kHead + "XSetup:\r\nSetup: more\r\n", kHead + "XSetup:\r\nSetup: more\r\n\r\nSetup:\r\nK 1\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(c.content, EditSetup(c.content, "K 1\r\n")), c.expected) << c.content;
}

TEST(ConfigSetup, AHeadingInsideTheUserScriptIsNotASection) {
  const std::string content = kHead + "User's script:\r\n\"#A\r\nSetup:\r\nfake\"\r\n";
  std::string setup;
  EXPECT_FALSE(ReadSetupSection(content, &setup));
  std::string edited = Apply(content, EditSetup(content, "K 1\r\n"));
  EXPECT_EQ(edited, content + "\r\nSetup:\r\nK 1\r\n");
  std::string script;
  ASSERT_TRUE(ReadUserScriptSection(edited, &script));
  EXPECT_EQ(script, "#A\r\nSetup:\r\nfake");
}

// A user's script whose closing quote never comes runs over the rest of the file: a section
// after it cannot be told from the script, so the edit is refused instead of adding the
// section inside the script, where it would never be read back.
TEST(ConfigSetup, AnUnclosedUserScriptRefusesTheEdit) {
  const std::string cases[] = {
      kHead + "User's script:\r\n\"#A never closed\r\n\r\nSetup:\r\nOld 1\r\n",
      kHead + "User's script:\r\n\"#A\"\r\n\r\nUser's script:\r\n\"#B never closed\r\n",
      kHead + "User's script:\r\n\"",
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    // A new script in front of the unclosed one would close it early: its lines, the heading
    // among them, would become sections.
    const bool firstScriptUnclosed = content.find("#A\"") == std::string::npos;
    EXPECT_EQ(EditUserScript(content, "\"#new\"\r\n").status, firstScriptUnclosed ? kConfigUnclosedScript : 0u);
    EXPECT_EQ(EditSetup(content, "K 1\r\n").status, kConfigUnclosedScript);
    EXPECT_EQ(EditRecentFiles(content, "\"x\"8\r\n").status, kConfigUnclosedScript);
    std::string setup;
    EXPECT_FALSE(ReadSetupSection(content, &setup));
  }
  // A section before the unclosed script is still found and edited.
  const std::string before = kHead + "Setup:\r\nOld 1\r\n\r\nUser's script:\r\n\"#A never closed\r\n";
  const ConfigEdit edit = EditSetup(before, "K 1\r\n");
  EXPECT_EQ(edit.status, 0u);
  std::string setup;
  ASSERT_TRUE(ReadSetupSection(Apply(before, edit), &setup));
  EXPECT_EQ(setup, "K 1\r\n");
}

// A file whose last line ends in a bare CR: the appended section completes that line end
// instead of leaving the CR in the last value.
TEST(ConfigSetup, AFileEndingInABareCrKeepsItsLastValue) {
  const std::string content = kHead + "Recent files:\r\n\"a.txt\"8\r";
  const std::string edited = Apply(content, EditSetup(content, "K 1\r\n"));
  EXPECT_EQ(edited, kHead + "Recent files:\r\n\"a.txt\"8\r\n\r\nSetup:\r\nK 1\r\n");
  std::string entries, setup;
  ASSERT_TRUE(ReadRecentFilesSection(edited, &entries));
  EXPECT_EQ(entries, "\"a.txt\"8");
  ASSERT_TRUE(ReadSetupSection(edited, &setup));
  EXPECT_EQ(setup, "K 1\r\n");
  // A heading on such a last line gets its body after a completed line end.
  const std::string heading = kHead + "Setup:\r";
  EXPECT_EQ(Apply(heading, EditSetup(heading, "K 1\r\n")), kHead + "Setup:\r\nK 1\r\n");
}

// Some tools end lines with CR CR LF: no CR stays in a value, read or written.
TEST(ConfigSetup, CrCrLfLinesReadLikeCrLf) {
  std::string setup;
  ASSERT_TRUE(ReadSetupSection(kHead + "Setup:\r\r\nDoNorm 1 1\r\r\nApod 2\r\r\n\r\r\nRecent files:\r\r\n", &setup));
  EXPECT_EQ(setup, "DoNorm 1 1\r\nApod 2\r\n");
  EXPECT_EQ(SetupBody("A 1\r\r\nB 2\r\r\n"), "A 1\r\nB 2\r\n");
}

// Lines ended by a CR alone, as some older editors write them, read like CR LF lines; the
// edit keeps the other sections.
TEST(ConfigSetup, ACrAloneEndsALine) {
  const std::string content = "VuDuv Configuration\r\rSetup:\rDoNorm 1 1\rApod 2\r\rRecent files:\r\"x\"8\r";
  std::string setup, entries;
  ASSERT_TRUE(ReadSetupSection(content, &setup));
  EXPECT_EQ(setup, "DoNorm 1 1\r\nApod 2\r\n");
  const std::string edited = Apply(content, EditSetup(content, "K 1\r\n"));
  EXPECT_EQ(edited, "VuDuv Configuration\r\rSetup:\rK 1\r\n\rRecent files:\r\"x\"8\r");
  ASSERT_TRUE(ReadSetupSection(edited, &setup));
  EXPECT_EQ(setup, "K 1\r\n");
  ASSERT_TRUE(ReadRecentFilesSection(edited, &entries));
  EXPECT_EQ(entries, "\"x\"8");
  EXPECT_EQ(SetupBody("A 1\rB 2\r\rC 3"), "A 1\r\nB 2\r\nC 3\r\n");
}

TEST(ConfigSetup, ByteOrderMarkIsKept) {
  const std::string content = "\xEF\xBB\xBF" + kHead + "Setup:\r\nOld\r\n";
  std::string edited = Apply(content, EditSetup(content, "K 1\r\n"));
  EXPECT_EQ(edited, "\xEF\xBB\xBF" + kHead + "Setup:\r\nK 1\r\n");
}

TEST(ConfigScript, TwoLinesRoundTripAndRewriteAddsNothing) {
  const std::string body = "\"#A\r\n#B\"\r\n";
  std::string content = NewConfigContent(kUserScriptHeading, body);
  content = Apply(content, EditUserScript(content, body));
  content = Apply(content, EditUserScript(content, body));
  EXPECT_EQ(content, kHead + "User's script:\r\n\"#A\r\n#B\"\r\n");
  std::string script;
  ASSERT_TRUE(ReadUserScriptSection(content, &script));
  EXPECT_EQ(script, "#A\r\n#B");
}

TEST(ConfigScript, MissingQuotesAnswerNothing) {
  std::string script;
  EXPECT_FALSE(ReadUserScriptSection(kHead + "User's script:\r\n#A\r\n", &script));
  EXPECT_FALSE(ReadUserScriptSection(kHead + "User's script:\r\n\"#A\r\n#B\r\n", &script));
  EXPECT_FALSE(ReadUserScriptSection(kHead, &script));
}

TEST(ConfigRecent, SameEntryTwiceKeepsOneAtTheTop) {
  std::string content = NewConfigContent(kRecentFilesHeading, "\"a\"8\r\n");
  content = Apply(content, EditRecentFiles(content, "\"b\"8\r\n"));
  content = Apply(content, EditRecentFiles(content, "\"a\"8\r\n"));
  EXPECT_EQ(content, kHead + "Recent files:\r\n\"a\"8\r\n\"b\"8\r\n");
  std::string entries;
  ASSERT_TRUE(ReadRecentFilesSection(content, &entries));
  EXPECT_EQ(entries, "\"a\"8\"b\"8");
}

// Forty entries written one after another: the newest thirty stay, f39 down to f10.
TEST(ConfigRecent, ListKeepsThirtyEntries) {
  std::string content = NewConfigContent(kRecentFilesHeading, "\"f0\"1\r\n");
  for (int i = 1; i < 40; ++i) {
    std::string entry = "\"f" + std::to_string(i) + "\"1\r\n";
    content = Apply(content, EditRecentFiles(content, entry));
  }
  EXPECT_EQ(Count(content, "\"f"), 30u);
  EXPECT_NE(content.find("\"f39\"1"), std::string::npos);
  EXPECT_NE(content.find("\"f10\"1"), std::string::npos);
  EXPECT_EQ(content.find("\"f9\"1"), std::string::npos);
}

// ---- The commands on a file in the program's folder -----------------------------------------

std::u16string gAppName;
u64 NameCallback(u32 event, AppContext* context) {
  if (event == EV_APP_NAME) context->result = reinterpret_cast<u64>(gAppName.c_str());
  return 0;
}

class ConfigCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short enough that the whole name fits the name buffer uncut.
    static int serial = 0;
    std::string name = "cfg" + std::to_string(++serial) + "_" + std::to_string(getpid());
    gAppName.assign(name.begin(), name.end());
    // The program's folder, where the file is kept, is a folder of this test's own.
    folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    vo::os::SetProgramPathForTesting((folder / "program").string());
    path = fs::path(*vo::os::ProgramPath()).parent_path() / (name + ".config");
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    context->callback = NameCallback;
  }
  void TearDown() override {
    LibCommand(LC_FREE, context);
    vo::os::SetProgramPathForTesting("");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  ErrorCode Set(u32 code, const void* argument) {
    context->argument = reinterpret_cast<u64>(argument);
    LibCommand(code, context);
    return context->status;
  }
  // The section text, or "<null>".
  std::string Get(u32 code) {
    context->argument = 0;
    LibCommand(code, context);
    char* text = reinterpret_cast<char*>(context->result);
    std::string got = text ? text : "<null>";
    getStatus = context->status;  // before the release command sets its own
    context->argument = reinterpret_cast<u64>(&context->result);
    LibCommand(LC_FREE_ARRAY, context);
    return got;
  }
  std::string FileText() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

  AppContext* context = nullptr;
  ErrorCode getStatus = 0;
  fs::path folder, path;
};

TEST_F(ConfigCommandTest, SetupOnAMissingFileCreatesItAndReadsBack) {
  EXPECT_EQ(Get(LC_GET_SETUP), "<null>");
  EXPECT_EQ(getStatus, 0u);
  EXPECT_EQ(Set(LC_SET_SETUP, "DoNorm 1 1\r\n"), 0u);
  EXPECT_EQ(FileText(), "VuDuv Configuration\r\n\r\nSetup:\r\nDoNorm 1 1\r\n");
  EXPECT_EQ(Get(LC_GET_SETUP), "DoNorm 1 1\r\n");
  EXPECT_EQ(getStatus, 0u);
}

TEST_F(ConfigCommandTest, SetupRewrittenTwiceLeavesOneCopyAndOtherSectionsUntouched) {
  WriteFile(kHead + "User's script:\r\n\"#A\r\n#B\"\r\n\r\nSetup:\r\nOld 0 0\r\n\r\nRecent files:\r\n\"d\"8\r\n");
  const char* setup = "DoNorm 0 1\r\nNormScale 2 3\r\n";
  EXPECT_EQ(Set(LC_SET_SETUP, setup), 0u);
  EXPECT_EQ(Set(LC_SET_SETUP, setup), 0u);
  EXPECT_EQ(Set(LC_SET_SETUP, setup), 0u);
  const std::string text = FileText();
  EXPECT_EQ(Count(text, "DoNorm"), 1u);
  EXPECT_EQ(text, kHead + "User's script:\r\n\"#A\r\n#B\"\r\n\r\nSetup:\r\n" + setup + "\r\nRecent files:\r\n\"d\"8\r\n");
  EXPECT_EQ(Get(LC_GET_SETUP), setup);
  EXPECT_EQ(Get(LC_GET_USER_SCRIPT), "#A\r\n#B");
  EXPECT_EQ(Get(LC_GET_RECENT_FILES), "\"d\"8");
}

TEST_F(ConfigCommandTest, FileWithByteOrderMarkIsNotWiped) {
  const std::string start = "\xEF\xBB\xBF" + kHead + "Recent files:\r\n\"d\"8\r\n";
  WriteFile(start);
  EXPECT_EQ(Set(LC_SET_SETUP, "K 1\r\n"), 0u);
  EXPECT_EQ(FileText(), start + "\r\nSetup:\r\nK 1\r\n");
  EXPECT_EQ(Get(LC_GET_SETUP), "K 1\r\n");
  EXPECT_EQ(Get(LC_GET_RECENT_FILES), "\"d\"8");
}

TEST_F(ConfigCommandTest, AnotherFileIsRefusedNotOverwritten) {
  const std::string start = "my own notes\r\nSetup:\r\nmine\r\n";
  WriteFile(start);
  EXPECT_EQ(Set(LC_SET_SETUP, "K 1\r\n"), kConfigNotConfigFile);
  EXPECT_EQ(FileText(), start);
  EXPECT_EQ(Get(LC_GET_SETUP), "<null>");
  EXPECT_EQ(getStatus, kConfigNotConfigFile);
}

TEST_F(ConfigCommandTest, AnEmptyFileBecomesAConfigurationFile) {
  WriteFile("");
  EXPECT_EQ(Get(LC_GET_SETUP), "<null>");
  EXPECT_EQ(getStatus, 0u);
  EXPECT_EQ(Set(LC_SET_SETUP, "K 1"), 0u);
  EXPECT_EQ(FileText(), kHead + "Setup:\r\nK 1\r\n");
}

// The file beside the configuration file named like it plus ".~tmp" is the user's: a Save
// leaves it as it was, and leaves nothing else beside it.
TEST_F(ConfigCommandTest, AFileBesideItIsLeftAlone) {
  const std::string name = path.filename().string();
  vo_test::WriteWhole(path.string() + ".~tmp", "PRECIOUS\n");
  EXPECT_EQ(Set(LC_SET_SETUP, "K 1\r\n"), 0u);
  EXPECT_EQ(Set(LC_SET_SETUP, "K 2\r\n"), 0u);
  EXPECT_EQ(Get(LC_GET_SETUP), "K 2\r\n");
  EXPECT_EQ(vo_test::ReadWhole(path.string() + ".~tmp"), "PRECIOUS\n");
  EXPECT_EQ(vo_test::NamesIn(folder), (std::vector<std::string>{name, name + ".~tmp"}));
}

TEST_F(ConfigCommandTest, FailuresAreReported) {
  fs::create_directory(path);  // the name is taken by a folder
  EXPECT_NE(Set(LC_SET_SETUP, "K 1\r\n"), 0u);
  EXPECT_TRUE(fs::is_directory(path));
  // The reader does not pass it by for a file of that name further along the search path.
  EXPECT_EQ(Get(LC_GET_SETUP), "<null>");
  EXPECT_EQ(getStatus, kConfigIllegalFile);
}

// Every edit is written beside the file and renamed into place: a write that fails leaves the
// old file whole, and a new file that cannot be filled is removed again. A full disk is
// reported as such, whether the disk is full or the file-size limit is reached.
TEST_F(ConfigCommandTest, AFailedWriteLeavesTheFileAsItWas) {
  struct DisarmAtEnd {
    ~DisarmAtEnd() { vo::os::FailNthWriteForTesting(0); }
  } disarm;
  const std::string start = kHead + "Setup:\r\nOld 1\r\n\r\nRecent files:\r\n\"d\"8\r\n";
  WriteFile(start);
  vo::os::FailNthWriteForTesting(1);
  EXPECT_EQ(Set(LC_SET_SETUP, "New 1\r\n"), VO_ERR_DISK_FULL);
  EXPECT_EQ(FileText(), start);

  fs::remove(path);
  vo::os::FailNthWriteForTesting(1);
  EXPECT_EQ(Set(LC_SET_SETUP, "New 1\r\n"), VO_ERR_DISK_FULL);
  EXPECT_FALSE(fs::exists(path));

  for (const bool present : {true, false})
    for (const u64 limit : {u64{0}, u64{16}, u64{32}}) {  // below what the new file holds
      SCOPED_TRACE((present ? "a file, limit " : "no file, limit ") + std::to_string(limit));
      if (present) WriteFile(start);
      const int status = vo_test::RunWithFileSizeLimit(limit, vo_test::AtSizeLimit::kWriteFails,
                                                       [&] { return static_cast<int>(Set(LC_SET_SETUP, "New 1\r\n")); });
      EXPECT_EQ(status, static_cast<int>(VO_ERR_DISK_FULL));
      EXPECT_EQ(fs::exists(path), present);
      if (present) {
        EXPECT_EQ(FileText(), start);
      }
      EXPECT_EQ(vo_test::NamesIn(folder), present ? std::vector<std::string>{path.filename().string()}
                                                  : std::vector<std::string>{});  // nothing left beside it
      fs::remove(path);
    }

  vo::os::FailNthWriteForTesting(0);
  EXPECT_EQ(Set(LC_SET_SETUP, "New 1\r\n"), 0u);
  EXPECT_EQ(Get(LC_GET_SETUP), "New 1\r\n");
}

// No writer makes a file larger than the readers take: an edit whose result would pass the
// limit is refused before anything is written, and the file keeps working.
TEST_F(ConfigCommandTest, NoWriterMakesAFileTheReadersRefuse) {
  std::string big;
  while (big.size() <= kMaxConfigFileBytes) big += "Key " + std::string(1000, 'v') + "\r\n";
  EXPECT_EQ(Set(LC_SET_SETUP, big.c_str()), kConfigTooLarge);
  EXPECT_FALSE(fs::exists(path));
  const std::string start = kHead + "Setup:\r\nOld 1\r\n";
  WriteFile(start);
  EXPECT_EQ(Set(LC_SET_SETUP, big.c_str()), kConfigTooLarge);
  EXPECT_EQ(Set(LC_SET_USER_SCRIPT, big.c_str()), kConfigTooLarge);
  EXPECT_EQ(FileText(), start);

  // Recent files of 1 MiB each: the list takes them while the file stays within the limit.
  std::vector<ErrorCode> statuses;
  for (char first : {'a', 'b', 'c', 'd', 'e'}) {
    const std::string name = first + std::string(u64{1} << 20, 'n');
    RecentFileRequest entry{8, 0, 0, name.c_str()};
    statuses.push_back(Set(LC_SET_RECENT_FILES, &entry));
  }
  EXPECT_EQ(statuses, (std::vector<ErrorCode>{0, 0, 0, kConfigTooLarge, kConfigTooLarge}));
  EXPECT_LE(fs::file_size(path), kMaxConfigFileBytes);
  EXPECT_EQ(Count(Get(LC_GET_RECENT_FILES), "\"8"), 3u);
  EXPECT_EQ(getStatus, 0u);
  EXPECT_EQ(Set(LC_SET_SETUP, "New 1\r\n"), 0u);
  EXPECT_EQ(Get(LC_GET_SETUP), "New 1\r\n");
}

// The limit itself is a size that every writer may make and every reader takes: a file of
// exactly kMaxConfigFileBytes is written fresh, rewritten in place and read back; one byte
// more is refused and leaves it as it was.
TEST_F(ConfigCommandTest, AFileOfExactlyTheLimitIsWrittenAndReadBack) {
  const u64 room = kMaxConfigFileBytes - (kHead + "Setup:\r\n").size();
  std::string body;
  while (room - body.size() > 2000) body += "Key " + std::string(1000, 'v') + "\r\n";
  body += "Key " + std::string(room - body.size() - 6, 'v') + "\r\n";
  ASSERT_EQ(body.size(), room);

  EXPECT_EQ(Set(LC_SET_SETUP, body.c_str()), 0u);  // a fresh file
  EXPECT_EQ(fs::file_size(path), kMaxConfigFileBytes);
  EXPECT_EQ(Set(LC_SET_SETUP, body.c_str()), 0u);  // an edit of the file that is there
  EXPECT_EQ(fs::file_size(path), kMaxConfigFileBytes);
  EXPECT_EQ(Get(LC_GET_SETUP), body);
  EXPECT_EQ(getStatus, 0u);
  std::string why;
  EXPECT_EQ(CheckConfigFile(ConfigFilePath(context, true), true, &why), 0u) << why;

  const std::string before = FileText();
  EXPECT_EQ(Set(LC_SET_SETUP, ("K" + body).c_str()), kConfigTooLarge);
  EXPECT_EQ(FileText(), before);
}

// A NUL byte would end the list the reader answers at that entry: such an entry is neither
// answered nor kept when the list is written again.
TEST_F(ConfigCommandTest, ARecentFileHoldingANulIsNeitherAnsweredNorKept) {
  WriteFile(kHead + "Recent files:\r\n\"a\"1\r\n\"b" + std::string(1, '\0') + "c\"2\r\n\"d\"3\r\n");
  EXPECT_EQ(Get(LC_GET_RECENT_FILES), "\"a\"1\"d\"3");
  RecentFileRequest entry{4, 0, 0, "e"};
  EXPECT_EQ(Set(LC_SET_RECENT_FILES, &entry), 0u);
  EXPECT_EQ(FileText(), kHead + "Recent files:\r\n\"e\"4\r\n\"a\"1\r\n\"d\"3\r\n");
}

TEST_F(ConfigCommandTest, EmptyTextsChangeNothing) {
  EXPECT_EQ(Set(LC_SET_SETUP, ""), 0u);
  EXPECT_EQ(Set(LC_SET_SETUP, nullptr), 0u);
  EXPECT_EQ(Set(LC_SET_USER_SCRIPT, nullptr), 0u);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ConfigCommandTest, UserScriptAndRecentFiles) {
  EXPECT_EQ(Set(LC_SET_USER_SCRIPT, "#A\r\n#B"), 0u);
  EXPECT_EQ(Set(LC_SET_USER_SCRIPT, "#A\r\n#B"), 0u);
  EXPECT_EQ(Get(LC_GET_USER_SCRIPT), "#A\r\n#B");
  // A quote would end the script early when it is read back.
  EXPECT_EQ(Set(LC_SET_USER_SCRIPT, "say \"hi\""), kConfigIllegalText);
  RecentFileRequest first{8, 0, 0, "/data/one"}, second{14, 0, 0, "/data/two"};
  EXPECT_EQ(Set(LC_SET_RECENT_FILES, &first), 0u);
  EXPECT_EQ(Set(LC_SET_RECENT_FILES, &second), 0u);
  EXPECT_EQ(Set(LC_SET_RECENT_FILES, &first), 0u);
  EXPECT_EQ(Get(LC_GET_RECENT_FILES), "\"/data/one\"8\"/data/two\"14");
  EXPECT_EQ(FileText(), kHead + "User's script:\r\n\"#A\r\n#B\"\r\n\r\nRecent files:\r\n\"/data/one\"8\r\n\"/data/two\"14\r\n");
}

// Never 0 with nothing saved: a section the file cannot take is refused, and the file stays.
TEST_F(ConfigCommandTest, WhatCannotBeSavedIsRefusedAndTheFileKept) {
  const std::string unclosed = kHead + "User's script:\r\n\"#never closed\r\nSetup:\r\nOld 1\r\n";
  WriteFile(unclosed);
  EXPECT_EQ(Set(LC_SET_SETUP, "DoNorm 1 1\r\n"), kConfigUnclosedScript);
  EXPECT_EQ(Set(LC_SET_USER_SCRIPT, "#new"), kConfigUnclosedScript);
  RecentFileRequest entry{8, 0, 0, "/data/ser"};
  EXPECT_EQ(Set(LC_SET_RECENT_FILES, &entry), kConfigUnclosedScript);
  EXPECT_EQ(FileText(), unclosed);

  const std::string good = kHead + "Setup:\r\nOld 1\r\n\r\nRecent files:\r\n\"/a\"8\r\n";
  WriteFile(good);
  // Texts that would not read back as written: a name with a quote or a line break, a setup
  // text holding a section heading.
  for (const char* name : {"say \"hi\"", "/data/a\r\nSetup:\r\nevil", "/data/b\n"}) {
    RecentFileRequest bad{8, 0, 0, name};
    EXPECT_EQ(Set(LC_SET_RECENT_FILES, &bad), kConfigIllegalText) << name;
  }
  EXPECT_EQ(Set(LC_SET_SETUP, "DoNorm 1 1\r\nUser's script:\r\n\"x\r\n"), kConfigIllegalText);
  EXPECT_EQ(FileText(), good);
  EXPECT_EQ(Get(LC_GET_SETUP), "Old 1\r\n");
}

// Only a regular file is edited in place, and only one that may be written; whatever else
// holds the name is refused with a status and left as it was, nothing is created through a
// link, and the readers refuse what they cannot read instead of answering "no settings".
TEST_F(ConfigCommandTest, WhatIsNoRegularFileIsNeitherReadNorWritten) {
  const fs::path elsewhere = path.parent_path() / (path.filename().string() + ".elsewhere");
  const fs::path absent = path.parent_path() / (path.filename().string() + ".absent");
  const std::string config = kHead + "Setup:\r\nOld 1\r\n";
  struct Case {
    const char* what;
    std::function<void()> make;
    ErrorCode read, write;
    std::string readBack;  // what the reader answers
  };
  const Case cases[] = {
      {"a link to an empty file elsewhere", [&] { std::ofstream(elsewhere, std::ios::binary); fs::create_symlink(elsewhere, path); },
       0, kConfigIllegalFile, "<null>"},
      {"a link to a configuration file elsewhere",
       [&] {
         std::ofstream(elsewhere, std::ios::binary) << config;
         fs::create_symlink(elsewhere, path);
       },
       0, kConfigIllegalFile, "Old 1\r\n"},
      {"a dangling link", [&] { fs::create_symlink(absent, path); }, VO_ERR_MISSING_FILE, kConfigIllegalFile, "<null>"},
      {"a link to a pipe",
       [&] {
         ASSERT_EQ(::mkfifo(elsewhere.c_str(), 0600), 0);
         fs::create_symlink(elsewhere, path);
       },
       kConfigIllegalFile, kConfigIllegalFile, "<null>"},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, kConfigIllegalFile, kConfigIllegalFile, "<null>"},
      {"a folder", [&] { fs::create_directory(path); }, kConfigIllegalFile, kConfigIllegalFile, "<null>"},
      {"a file beyond any configuration file",
       [&] {
         WriteFile(config);
         fs::resize_file(path, kMaxConfigFileBytes + 1);
       },
       kConfigIllegalFile, kConfigIllegalFile, "<null>"},
      {"a read-only configuration file",
       [&] {
         WriteFile(config);
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
       },
       0, kConfigReadOnly, "Old 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    if (HasFatalFailure()) return;
    const auto kind = fs::symlink_status(path).type();
    const std::string before = fs::is_regular_file(path) ? FileText() : "";
    const std::string targetBefore = fs::is_regular_file(elsewhere) ? Slurp(elsewhere) : "";

    EXPECT_EQ(Get(LC_GET_SETUP), c.readBack);
    EXPECT_EQ(getStatus, c.read);
    EXPECT_EQ(Set(LC_SET_SETUP, "New 1\r\n"), c.write);
    EXPECT_EQ(fs::symlink_status(path).type(), kind);
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(FileText(), before);
    }
    if (fs::is_regular_file(elsewhere)) {
      EXPECT_EQ(Slurp(elsewhere), targetBefore);
    }
    EXPECT_FALSE(fs::exists(absent));
    std::string why;
    EXPECT_EQ(CheckConfigFile(ConfigFilePath(context, true), true, &why), c.write);
    EXPECT_FALSE(why.empty());

    std::error_code ignored;
    fs::remove_all(path, ignored);
    fs::remove(elsewhere, ignored);
  }
}

TEST_F(ConfigCommandTest, NameComesFromTheApplication) {
  EXPECT_EQ(Set(LC_SET_SETUP, "K 1\r\n"), 0u);
  EXPECT_TRUE(fs::exists(path));
  // Without a callback the application cannot name the file: "config.txt" would be used.
  EXPECT_EQ(ConfigFileName(nullptr), u"config.txt");
}

}  // namespace
