#include "runtime/os/replacement_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os/file_calls.h"
#include "runtime/os/last_error.h"
#include "runtime/os/utf.h"
#include "tests/runtime/file_fixture.h"

namespace {

using vo::os::ReplacementFile;
using vo::os::ReplacementTemporaryName;
using vo::os::ReplacementTemporaryWriter;
using vo_test::NamesIn;
using vo_test::ReadWhole;
using vo_test::TempFolder;
using vo_test::WriteWhole;
namespace fs = std::filesystem;

bool WriteText(const ReplacementFile& file, const std::string& text) {
  return vo::os::WriteFile(file.Handle(), text.data(), text.size());
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

long Self() { return static_cast<long>(::getpid()); }

// How a process of its own holds a file while a replacement runs beside it: open, or with a
// lock of one of the kinds (lockf; a shared fcntl lock on a part; a lock of its open file; the
// flock our writers take).
enum class Hold { kOpen, kLockf, kSharedPart, kOpenFileLock, kFlock };

// Takes the record lock of the kind on the file open at fd; false when the system refuses.
bool RecordLock(int fd, Hold hold) {
  struct flock lock = {};
  lock.l_whence = SEEK_SET;
  if (hold == Hold::kLockf) return ::lockf(fd, F_LOCK, 0) == 0;
  if (hold == Hold::kSharedPart) {
    lock.l_type = F_RDLCK;
    lock.l_start = 2;
    lock.l_len = 3;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
  }
  lock.l_type = F_WRLCK;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// A file created and written by a process of its own, which keeps it open (and locked as
// asked) until this one ends. The name may depend on the child's process number.
class LiveHolder {
 public:
  LiveHolder(const std::function<std::string(long pid)>& name, Hold hold) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      const int fd = ::open(name(static_cast<long>(::getpid())).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
      bool held = fd >= 0 && ::write(fd, "PRECIOUS", 8) == 8;
      if (held && hold == Hold::kFlock) held = ::flock(fd, LOCK_EX) == 0;
      else if (held && hold != Hold::kOpen) held = RecordLock(fd, hold);
      const char answer = held ? 'y' : 'n';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
      char ignored;
      while (::read(go[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);  // the file stays: only the process goes
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char answer = 'n';
    ok_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    path_ = name(static_cast<long>(pid_));
  }
  ~LiveHolder() { End(); }
  // Lets the process end and waits for it: it is gone once this returns.
  void End() {
    if (go_ < 0) return;
    ::close(go_);
    go_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool ok_ = false;
  std::string path_;
};

// A writer that died part-way: a process of its own begins the replacement, writes part of
// it and ends without finishing or giving it up. Answers the process number it had.
long DeadWriter(const std::string& target) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ReplacementFile file;
    ::_exit(file.Begin(target) && WriteText(file, "half of it") ? 0 : 1);  // no destructor runs
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return static_cast<long>(child);
}

// A target holding "old" in a folder of its own, beside the leftover a writer that died part-way
// left ("half of it"; no name when the writer could not be run).
struct TargetWithLeftover {
  TempFolder dir;
  std::string target = dir.At("t.txt");
  std::string leftover;
  TargetWithLeftover() {
    WriteWhole(target, "old");
    if (const long dead = DeadWriter(target)) leftover = ReplacementTemporaryName(target, dead);
  }
};

// The number of a process that is gone, which wrote no temporary.
long GoneProcess(const std::string& target) {
  const long pid = DeadWriter(target);
  if (pid) fs::remove(ReplacementTemporaryName(target, pid));
  return pid;
}

TEST(ReplacementFile, TheTargetChangesOnlyAtCommit) {
  TempFolder dir;
  const std::string target = dir.At("t.txt");
  const std::string temporary = NameOf(ReplacementTemporaryName(target, Self()));
  EXPECT_EQ(temporary, ".t.txt.~" + std::to_string(Self()) + ".velmora-tmp");
  EXPECT_EQ(ReplacementTemporaryWriter("t.txt", temporary), Self());
  WriteWhole(target, "old");
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin(target));
    ASSERT_TRUE(WriteText(file, "new content"));
    EXPECT_EQ(ReadWhole(target), "old");
    EXPECT_EQ(NamesIn(dir.path), (std::vector<std::string>{temporary, "t.txt"}));
  }  // given up
  EXPECT_EQ(ReadWhole(target), "old");
  EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"t.txt"});

  ReplacementFile file;
  ASSERT_TRUE(file.Begin(target));
  ASSERT_TRUE(WriteText(file, "new content"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadWhole(target), "new content");
  EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"t.txt"});
  EXPECT_FALSE(file.Commit());  // once only
}

// Only a name of our own that parses as a temporary of the same target is ever ours: a near
// miss is some other file.
TEST(ReplacementFile, OnlyOurOwnNamesParseAsTemporaries) {
  const struct {
    const char* name;
    long writer;
  } cases[] = {
      {".t.txt.~4242.velmora-tmp", 4242},
      {".t.txt.~1.velmora-tmp", 1},
      {".t.txt.~2147483647.velmora-tmp", 2147483647},
      {".t.txt.~2147483648.velmora-tmp", 0},  // no process has that number
      {".t.txt.~0.velmora-tmp", 0},
      {".t.txt.~042.velmora-tmp", 0},
      {".t.txt.~.velmora-tmp", 0},
      {".t.txt.~-42.velmora-tmp", 0},
      {".t.txt.~4a2.velmora-tmp", 0},
      {".t.txt.~42.velmora-tmp.bak", 0},
      {"t.txt.~42.velmora-tmp", 0},
      {".u.txt.~42.velmora-tmp", 0},  // another file's
      {".t.txt.~7.~42.velmora-tmp", 0},
      {"t.txt.~tmp", 0},
      {"t.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplacementTemporaryWriter("t.txt", c.name), c.writer);
  }
}

// What may stand beside the target. A file of the old temporary's name, or of a name our
// writers take, that a live process has written, holds or locks, is never touched: the target
// is replaced beside it. So is a file by the name of a writer that is gone which a live process
// holds with a lock of any kind, and a pipe by that name. Another process that is writing the
// same target (it holds our temporary locked) refuses the replacement, as a second writer of
// this process does. What a writer that is gone left behind is removed; anything else by our
// own name is left alone and refuses the replacement.
TEST(ReplacementFile, OnlyOurOwnLeftoversAreRemoved) {
  TempFolder dir, outside;
  const std::string target = dir.At("t.txt"), oldName = target + ".~tmp";
  const std::string own = ReplacementTemporaryName(target, Self());
  const auto ours = [&](long pid) { return ReplacementTemporaryName(target, pid); };
  const auto old = [&](long) { return oldName; };
  const long gone = GoneProcess(target);
  ASSERT_NE(gone, 0);
  const auto goneWriters = [&](long) { return ours(gone); };
  const std::string precious = outside.At("precious");
  WriteWhole(precious, "keep me");
  // What was planted: its path, and the process that keeps it, if any.
  struct Planted {
    std::string path;
    std::unique_ptr<LiveHolder> holder;
  };
  const auto heldBy = [](const std::function<std::string(long)>& name, Hold hold) {
    Planted planted;
    planted.holder = std::make_unique<LiveHolder>(name, hold);
    planted.path = planted.holder->path();
    EXPECT_TRUE(planted.holder->ok());
    return planted;
  };
  ReplacementFile live;
  enum Outcome { kReplacedBeside, kReplacedRemoved, kRefused };
  const struct {
    const char* what;
    std::function<Planted()> plant;
    Outcome outcome;
  } cases[] = {
      {"a user's file by the old temporary's name",
       [&] {
         WriteWhole(oldName, "PRECIOUS");
         return Planted{oldName, nullptr};
       },
       kReplacedBeside},
      {"the old name, held by a live process with lockf", [&] { return heldBy(old, Hold::kLockf); }, kReplacedBeside},
      {"the old name, written by a live process without a lock", [&] { return heldBy(old, Hold::kOpen); },
       kReplacedBeside},
      {"our name, held by a live process with lockf", [&] { return heldBy(ours, Hold::kLockf); }, kReplacedBeside},
      {"our name, written by a live process without a lock", [&] { return heldBy(ours, Hold::kOpen); },
       kReplacedBeside},
      {"our name, being written by a live process that holds it", [&] { return heldBy(ours, Hold::kFlock); },
       kRefused},
      {"a gone writer's name, held by a live process with lockf", [&] { return heldBy(goneWriters, Hold::kLockf); },
       kReplacedBeside},
      {"a gone writer's name, a part held by a live process with a shared fcntl lock",
       [&] { return heldBy(goneWriters, Hold::kSharedPart); }, kReplacedBeside},
      {"a gone writer's name, held by a live process with a lock of its open file",
       [&] { return heldBy(goneWriters, Hold::kOpenFileLock); }, kReplacedBeside},
      {"a gone writer's name, a pipe",
       [&] {
         EXPECT_EQ(::mkfifo(ours(gone).c_str(), 0600), 0);
         return Planted{ours(gone), nullptr};
       },
       kReplacedBeside},
      {"a leftover of a writer that is gone", [&] { return Planted{ours(DeadWriter(target)), nullptr}; },
       kReplacedRemoved},
      {"a leftover of this process's own name",
       [&] {
         WriteWhole(own, "half of it");
         return Planted{own, nullptr};
       },
       kReplacedRemoved},
      {"a live writer of this process",
       [&] {
         EXPECT_TRUE(live.Begin(target));
         return Planted{own, nullptr};
       },
       kRefused},
      {"a link by this process's name",
       [&] {
         fs::create_symlink(precious, own);
         return Planted{own, nullptr};
       },
       kRefused},
      {"a folder by this process's name",
       [&] {
         fs::create_directory(own);
         return Planted{own, nullptr};
       },
       kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWhole(target, "old");
    const std::vector<std::string> names = NamesIn(dir.path);
    Planted planted = c.plant();
    const std::vector<std::string> withPlanted = NamesIn(dir.path);
    ASSERT_EQ(withPlanted.size(), names.size() + 1);
    const auto kind = fs::symlink_status(planted.path).type();
    const std::string text = fs::is_regular_file(planted.path) ? ReadWhole(planted.path) : std::string();

    ReplacementFile file;
    EXPECT_EQ(file.Begin(target), c.outcome != kRefused);
    if (c.outcome == kRefused) {
      EXPECT_EQ(vo::OsThreadLastError(), u32{OS_ERROR_SHARING_VIOLATION});
      EXPECT_EQ(ReadWhole(target), "old");
      EXPECT_EQ(NamesIn(dir.path), withPlanted);
    } else {
      ASSERT_TRUE(WriteText(file, "new"));
      ASSERT_TRUE(file.Commit());
      EXPECT_EQ(ReadWhole(target), "new");
      EXPECT_EQ(NamesIn(dir.path), c.outcome == kReplacedRemoved ? names : withPlanted);
    }
    if (c.outcome != kReplacedRemoved) {
      EXPECT_EQ(fs::symlink_status(planted.path).type(), kind);
      if (fs::is_regular_file(planted.path)) {
        EXPECT_EQ(ReadWhole(planted.path), text);
      }
    }
    EXPECT_EQ(ReadWhole(precious), "keep me");
    live.Abandon();
    planted.holder.reset();
    std::error_code ignored;
    fs::remove_all(planted.path, ignored);
  }
}

// Whether the process a leftover names is gone is the system's answer. Where it answers that
// the process lives, the leftover stays and the replacement still goes through; where it
// answers that every process is gone, no file but our own temporaries is taken, and one that
// another writer holds refuses the replacement all the same.
long gGoneAnswers = 0;
bool NoneGone(long) {
  ++gGoneAnswers;
  return false;
}
bool AllGone(long) {
  ++gGoneAnswers;
  return true;
}

TEST(ReplacementFile, WhetherTheWriterIsGoneIsAsked) {
  struct Restore {
    ~Restore() { vo::os::SetProcessGoneForTesting(nullptr); }
  } restore;
  const TargetWithLeftover beside;
  const auto& [dir, target, leftover] = beside;
  ASSERT_FALSE(leftover.empty());
  vo::os::SetProcessGoneForTesting(NoneGone);
  gGoneAnswers = 0;
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin(target));
    ASSERT_TRUE(WriteText(file, "new"));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(gGoneAnswers, 1);
  EXPECT_EQ(ReadWhole(target), "new");
  EXPECT_EQ(ReadWhole(leftover), "half of it");

  vo::os::SetProcessGoneForTesting(AllGone);
  const std::vector<std::string> others{"t.txt.~tmp", ".t.txt.~42.velmora-tmp.bak", ".t.txt.~042.velmora-tmp",
                                        "t.txt.~42.velmora-tmp", ".u.txt.~42.velmora-tmp"};
  for (const std::string& name : others) WriteWhole(dir.At(name), "PRECIOUS");
  const auto ours = [&](long pid) { return ReplacementTemporaryName(target, pid); };
  LiveHolder writing(ours, Hold::kFlock);
  ASSERT_TRUE(writing.ok());
  gGoneAnswers = 0;
  {
    ReplacementFile file;
    EXPECT_FALSE(file.Begin(target));
    EXPECT_EQ(vo::OsThreadLastError(), u32{OS_ERROR_SHARING_VIOLATION});
  }
  EXPECT_EQ(gGoneAnswers, 2);  // the dead writer's and the live one's
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(ReadWhole(writing.path()), "PRECIOUS");
  for (const std::string& name : others) EXPECT_EQ(ReadWhole(dir.At(name)), "PRECIOUS") << name;
  writing.End();

  ReplacementFile file;
  ASSERT_TRUE(file.Begin(target));
  ASSERT_TRUE(WriteText(file, "newer"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadWhole(target), "newer");
  std::vector<std::string> expected = others;
  expected.push_back("t.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(dir.path), expected);
}

// Who owns a file, as the system would tell it with the owners below: a leftover belongs to
// another user; a link and a folder to those named (kAsTheSystemSays: as the system says).
constexpr u32 kAsTheSystemSays = ~u32{0};
u32 gLinkOwner = kAsTheSystemSays, gFolderOwner = kAsTheSystemSays;

u32 LeftoversOfAnotherUser(const char* path, u32 owner) {
  return std::string_view(path).ends_with(vo::os::kReplacementMark) ? owner + 1 : owner;
}

u32 OwnersOfLinksAndFolders(const char* path, u32 owner) {
  std::error_code unknown;
  const auto kind = fs::symlink_status(path, unknown).type();
  u32 told = kAsTheSystemSays;
  if (kind == fs::file_type::symlink) told = gLinkOwner;
  if (kind == fs::file_type::directory) told = gFolderOwner;
  return told == kAsTheSystemSays ? owner : told;
}

struct OwnersTold {
  explicit OwnersTold(vo::os::OwnerCall owner) { vo::os::SetOwnerForTesting(owner); }
  ~OwnersTold() { vo::os::SetOwnerForTesting(nullptr); }
  OwnersTold(const OwnersTold&) = delete;
  OwnersTold& operator=(const OwnersTold&) = delete;
};

// A leftover of another user is not ours to remove, though its writer is gone: given to another
// user for real (which takes root), or told to be through the hook.
TEST(ReplacementFile, AnotherUsersLeftoverStays) {
  for (const bool givenAway : {true, false}) {
    SCOPED_TRACE(givenAway ? "given away" : "told");
    if (givenAway && !vo_test::RunningAsRoot()) continue;  // only root gives a file away
    const TargetWithLeftover beside;
    const auto& [dir, target, leftover] = beside;
    ASSERT_FALSE(leftover.empty());
    std::optional<OwnersTold> told;
    if (givenAway) ASSERT_EQ(::chown(leftover.c_str(), ::geteuid() + 1, ::getegid()), 0);
    else told.emplace(LeftoversOfAnotherUser);
    ReplacementFile file;
    ASSERT_TRUE(file.Begin(target));
    ASSERT_TRUE(WriteText(file, "new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadWhole(target), "new");
    EXPECT_EQ(ReadWhole(leftover), "half of it");
  }
}

// A link is followed only where the system would follow it itself: in a sticky folder that
// everyone may write (as /tmp), a link of another user than the folder's owner and ours is
// refused, and the file it leads to stays as it was; at every link of a chain. The owners are
// told through the hook.
TEST(ReplacementFile, ALinkIsFollowedOnlyWhereTheSystemWouldFollowIt) {
  TempFolder shared, mine, victim;
  const std::string notes = victim.At("notes.txt"), planted = shared.At("plot.svg"), hop = mine.At("hop");
  const u32 me = ::geteuid(), other = me + 1, third = me + 2;
  OwnersTold told(OwnersOfLinksAndFolders);
  struct Restore {
    ~Restore() { gLinkOwner = gFolderOwner = kAsTheSystemSays; }
  } restore;
  enum Outcome { kRefused, kFollowed, kLinkReplaced };
  const struct {
    const char* what;
    fs::perms folder;
    u32 linkOwner, folderOwner;
    bool throughHop;  // the target is a link of our own to the planted one
    bool followLink;
    Outcome outcome;
  } cases[] = {
      {"another user's link in a sticky folder everyone may write", fs::perms(01777), other, third, false, true,
       kRefused},
      {"reached through a link of our own", fs::perms(01777), other, third, true, true, kRefused},
      {"our own link there", fs::perms(01777), me, third, false, true, kFollowed},
      {"the folder owner's link there", fs::perms(01777), other, other, false, true, kFollowed},
      {"a folder that is not sticky", fs::perms(0777), other, third, false, true, kFollowed},
      {"a sticky folder only its owner may write", fs::perms(01755), other, third, false, true, kFollowed},
      {"the link itself replaced, not followed", fs::perms(01777), other, third, false, false, kLinkReplaced},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWhole(notes, "the victim's notes");
    fs::remove(planted);
    fs::create_symlink(notes, planted);
    fs::remove(hop);
    fs::create_symlink(planted, hop);
    fs::permissions(shared.path, c.folder);
    gLinkOwner = c.linkOwner;
    gFolderOwner = c.folderOwner;
    ReplacementFile file;
    const bool begun = file.Begin(c.throughHop ? hop : planted, c.followLink);
    gLinkOwner = gFolderOwner = kAsTheSystemSays;
    ASSERT_EQ(begun, c.outcome != kRefused);
    if (begun) {
      ASSERT_TRUE(WriteText(file, "picture"));
      ASSERT_TRUE(file.Commit());
    } else {
      EXPECT_EQ(vo::OsThreadLastError(), u32{OS_ERROR_CANT_RESOLVE_FILENAME});
    }
    EXPECT_EQ(ReadWhole(notes), c.outcome == kFollowed ? "picture" : "the victim's notes");
    EXPECT_EQ(fs::is_symlink(planted), c.outcome != kLinkReplaced);
    EXPECT_EQ(ReadWhole(planted), c.outcome == kRefused ? "the victim's notes" : "picture");
    EXPECT_EQ(NamesIn(victim.path), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(NamesIn(shared.path), std::vector<std::string>{"plot.svg"});
  }
}

// The old file stays whole until the rename puts the new one in its place: where the rename
// fails, the replacement, the edit and the copy report it, the old file is as it was, and the
// temporary is gone once the new content is given up.
int FailingRename(const char*, const char*) {
  errno = EIO;
  return -1;
}

TEST(ReplacementFile, TheOldFileStaysWholeWhenTheRenameFails) {
  struct Restore {
    ~Restore() { vo::os::SetRenameForTesting(nullptr); }
  } restore;
  TempFolder dir;
  const std::string target = dir.At("t.txt"), source = dir.At("source");
  const std::string old = "the old content, whole";
  const struct {
    const char* what;
    std::function<bool()> replace;
  } cases[] = {
      {"replacement",
       [&] {
         ReplacementFile file;
         return file.Begin(target) && WriteText(file, "new") && file.Commit();
       }},
      {"edit",
       [&] {
         const u64 handle = vo::os::OpenFile(target, true, vo::os::Disposition::kOpenExisting, false);
         const bool done = handle != vo::os::kNoFile && vo::os::SpliceFile(handle, target, 4, "new", 3, 7);
         const u32 error = vo::OsThreadLastError();
         vo::os::CloseFile(handle);
         vo::OsSetThreadLastError(error);
         return done;
       }},
      {"copy", [&] { return vo::os::CopyFile(source, target, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWhole(target, old);
    WriteWhole(source, "copied");
    vo::os::SetRenameForTesting(FailingRename);
    EXPECT_FALSE(c.replace());
    EXPECT_EQ(vo::OsThreadLastError(), u32{OS_ERROR_GEN_FAILURE});
    EXPECT_EQ(ReadWhole(target), old);
    EXPECT_EQ(NamesIn(dir.path), (std::vector<std::string>{"source", "t.txt"}));
    vo::os::SetRenameForTesting(nullptr);
    EXPECT_TRUE(c.replace());
    EXPECT_NE(ReadWhole(target), old);
  }
}

// A name of up to 255 bytes is written and replaced: the temporary of a long one takes a
// shorter name, which a later writer recognises all the same.
TEST(ReplacementFile, ALongNameIsWrittenAndReplaced) {
  TempFolder dir;
  std::string accented = "a";
  while (accented.size() < 255) accented += "\xC3\xA9";  // é, two bytes: the cut falls inside one
  const std::vector<std::string> names{std::string(230, 'n'), std::string(231, 'n'), std::string(254, 'n'),
                                       std::string(255, 'n'), accented};
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    const std::string target = dir.At(name);
    for (const std::string text : {"first", "second"}) {
      ReplacementFile file;
      ASSERT_TRUE(file.Begin(target)) << vo::OsThreadLastError();
      ASSERT_TRUE(WriteText(file, text));
      std::vector<std::string> open = NamesIn(dir.path);
      std::erase(open, name);
      ASSERT_EQ(open.size(), 1u);
      const std::string& temporary = open[0];
      EXPECT_LE(temporary.size(), 255u);
      EXPECT_EQ(ReplacementTemporaryWriter(name, temporary), Self());
      EXPECT_EQ(vo::os::ToUtf8(vo::os::ToUtf16(temporary)), temporary) << "a name cut inside a character";
      ASSERT_TRUE(file.Commit());
      EXPECT_EQ(ReadWhole(target), text);
    }
    // What a writer that is gone left behind is found by the next one.
    ASSERT_NE(DeadWriter(target), 0);
    EXPECT_EQ(NamesIn(dir.path).size(), 2u);
    ReplacementFile file;
    ASSERT_TRUE(file.Begin(target));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{name});
    fs::remove(target);
  }
}

// What stands at the target: a file is replaced, a folder or a device never; a link is
// followed to its file, or replaced itself when it is not to be followed. A relative link leads
// on from its own folder, never from the working folder, where a file of the same relative name
// stands; a link that leads nowhere, at once or after a hop, is refused, and nothing is created
// where it points.
TEST(ReplacementFile, WhatStandsAtTheTarget) {
  TempFolder dir, outside, working;
  const std::string linked = outside.At("linked"), beside = dir.At("sub/linked");
  fs::create_directory(dir.At("sub"));
  fs::create_directory(dir.At("folder"));
  fs::create_directory(working.At("sub"));
  const std::string decoy = working.At("sub/linked");
  WriteWhole(decoy, "decoy");
  // Every link as it was: a case that does not follow one replaces it with a file.
  const auto plantLinks = [&] {
    const std::pair<std::string, std::string> links[] = {
        {dir.At("link"), linked},
        {dir.At("relative"), "sub/linked"},
        {dir.At("to relative"), "relative"},
        {dir.At("nowhere"), "missing"},
        {dir.At("hop to nowhere"), outside.At("hop")},
        {outside.At("hop"), "missing"},
    };
    for (const auto& [link, leadsTo] : links) {
      fs::remove(link);
      fs::create_symlink(leadsTo, link);
    }
  };
  struct WorkingFolder {
    fs::path before = fs::current_path();
    explicit WorkingFolder(const fs::path& folder) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(before); }
  } inWorking(working.path);
  const struct {
    std::string target;
    bool followLink;
    bool begun;
    u32 error;
    std::string leadsTo;  // the file a followed link replaces
  } cases[] = {
      {dir.At("missing/t.txt"), true, false, OS_ERROR_PATH_NOT_FOUND, ""},
      {dir.At("folder"), true, false, OS_ERROR_ACCESS_DENIED, ""},
      {"/dev/null", true, false, OS_ERROR_ACCESS_DENIED, ""},
      {dir.At("nowhere"), true, false, OS_ERROR_ACCESS_DENIED, ""},
      {dir.At("hop to nowhere"), true, false, OS_ERROR_ACCESS_DENIED, ""},
      {dir.At("link"), true, true, 0, linked},
      {dir.At("link"), false, true, 0, linked},
      {dir.At("relative"), true, true, 0, beside},
      {dir.At("to relative"), true, true, 0, beside},
      {dir.At("relative"), false, true, 0, beside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + (c.followLink ? "" : " (link not followed)"));
    plantLinks();
    WriteWhole(linked, "linked file");
    WriteWhole(beside, "linked file");
    const std::vector<std::string> inDir = NamesIn(dir.path), inOutside = NamesIn(outside.path);
    ReplacementFile file;
    EXPECT_EQ(file.Begin(c.target, c.followLink), c.begun);
    EXPECT_EQ(ReadWhole(decoy), "decoy");
    if (!c.begun) {
      EXPECT_EQ(vo::OsThreadLastError(), c.error);
      EXPECT_EQ(NamesIn(dir.path), inDir);
      EXPECT_EQ(NamesIn(outside.path), inOutside);
      EXPECT_EQ(NamesIn(working.path), std::vector<std::string>{"sub"});
      continue;
    }
    ASSERT_TRUE(WriteText(file, "new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadWhole(c.leadsTo), c.followLink ? "new" : "linked file");
    EXPECT_EQ(fs::is_symlink(c.target), c.followLink);
    EXPECT_EQ(ReadWhole(c.target), "new");
    EXPECT_EQ(ReadWhole(decoy), "decoy");
    EXPECT_EQ(NamesIn(dir.path), inDir);
    EXPECT_EQ(NamesIn(outside.path), inOutside);
  }
  EXPECT_EQ(NamesIn(working.path), std::vector<std::string>{"sub"});
  EXPECT_EQ(NamesIn(working.At("sub")), std::vector<std::string>{"linked"});
}

}  // namespace
