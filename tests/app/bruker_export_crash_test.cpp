// BrukerExport cut short and run twice at once: a process ended at any file-changing call of an
// export leaves a folder that reads back as it was, as the export meant it, or is refused by
// the import as an unfinished export, and the next export finishes it; of two exports into one
// folder only one goes through; and what a backup cut short left beside it is removed by the
// next export.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <iostream>

#include "app/core/app_messages.h"
#include "bruker_fixture.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/replacement_file.h"

using namespace vo;

namespace {

using namespace bruker_test;

// Counts the calls of the file layer that change a file or a folder, and ends the process,
// as a kill would, at the n-th (none with 0). The system's calls again when a test ends.
class FileChangeSeam {
 public:
  explicit FileChangeSeam(u64 killAt = 0) {
    seen_ = 0;
    killAt_ = killAt;
    vo::os::SetFileChangeForTesting(&Call);
  }
  ~FileChangeSeam() { vo::os::SetFileChangeForTesting(nullptr); }
  FileChangeSeam(const FileChangeSeam&) = delete;
  FileChangeSeam& operator=(const FileChangeSeam&) = delete;
  u64 Seen() const { return seen_; }

 private:
  static void Call(vo::os::FileChange, const char*) {
    if (++seen_ == killAt_) ::raise(SIGKILL);
  }
  static inline std::atomic<u64> seen_{0}, killAt_{0};
};

// Runs `work` in a process of its own; what it returned (0 to 255), or 128 plus the signal that
// ended it. The child runs none of the test program's exit handlers.
int InChild(const std::function<int()>& work) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work() & 0xFF);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder as it stands, to be laid out again: whether it is there, and its files.
struct Snapshot {
  bool present = false;
  std::map<std::string, std::string> files;
};

Snapshot Take(const fs::path& folder) {
  if (!fs::exists(folder)) return {};
  return {true, FolderContent(folder)};
}

void Restore(const fs::path& folder, const Snapshot& snapshot) {
  fs::remove_all(folder);
  if (!snapshot.present) return;
  fs::create_directories(folder);
  for (const auto& [name, bytes] : snapshot.files) Spill(folder / name, bytes);
}

// What importing a folder gives: the status, and the parameters and every value of the set read,
// or the note of the refusal.
struct Reading {
  u32 status = 0;
  std::string parameters, note;
  std::vector<f64> values;
  std::string gdly;  // for the messages

  // The same numbers, or the same refusal.
  bool Same(const Reading& other) const {
    return status == other.status && (status != 0 || (parameters == other.parameters && values == other.values));
  }
  std::string Describe() const {
    if (status) return "status " + std::to_string(status) + ": " + note;
    f64 largest = 0.0;
    for (const f64 value : values) largest = std::fmax(largest, std::fabs(value));
    return "status 0, largest magnitude " + std::to_string(largest) + ", GDLY " + gdly;
  }
};

// A folder's files without the temporaries writers left in it.
std::map<std::string, std::string> FilesWithoutTemporaries(const fs::path& folder) {
  auto files = FolderContent(folder);
  std::erase_if(files, [](const auto& file) { return file.first.ends_with(vo::os::kReplacementMark); });
  return files;
}

// The names whose previous content an export keeps in a backup.
constexpr const char* kReadNames[] = {"acqus", "acqu2s", "difflist", "ser"};

class BrukerExportCrashTest : public BrukerTest {
 protected:
  Reading Read(const fs::path& folder) {
    Reading reading;
    reading.status = Import(folder / "ser");
    if (reading.status) {
      reading.note = TakeRefusal(reading.status);
      return reading;
    }
    cVoData* set = root->LastChild();
    reading.parameters = set->parameters.Text();
    reading.gdly = Param(set, "GDLY");
    for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling())
      for (u64 j = 0; j < block->points; ++j)
        for (u64 r = 1; r <= 2; ++r) reading.values.push_back(block->RowPointer(r)[j]);
    root->DeleteItem(set);
    return reading;
  }

  // A small set: 3 blocks of 64 points, big-endian integers, with a group delay of its own.
  vizagen::Options SetFolder(const std::string& name) const {
    vizagen::Options o = Small(name);
    o.blocks = 3;
    o.td = 128;
    o.dtypa = 0;
    o.bytorda = 1;
    o.swHz = 8223.68;
    o.groupDelay = 10.0;
    o.noiseSigma = 300.0;
    return o;
  }

  // Another experiment's folder: doubles, little-endian, and another width, group delay and
  // gradient list. Its data file is as long as the set's (3 blocks of 1024 bytes), so that any
  // of its files beside the set's passes the import's checks of sizes and reads as other
  // numbers.
  vizagen::Options OtherExperiment(const std::string& name) const {
    vizagen::Options o = Small(name);
    o.blocks = 3;
    o.td = 64;
    o.dtypa = 2;
    o.bytorda = 0;
    o.swHz = 5000.0;
    o.groupDelay = 5.0;
    o.gMin = 1.0;
    o.gMax = 30.0;
    o.seed = 7;
    return o;
  }
};

enum class Outcome { kOld, kNew, kRefused, kOther };

// The folder holds what an export that was never cut short left (`finished`), and nothing of one
// that was: no marker, no temporary. Only backups may be more: of files the export cut short had
// already put in place, which the next one replaced.
void ExpectFinished(const fs::path& folder, const std::map<std::string, std::string>& finished) {
  const auto files = FolderContent(folder);
  for (const auto& [name, bytes] : finished) {
    ASSERT_TRUE(files.count(name)) << name;
    EXPECT_EQ(files.at(name), bytes) << name;
  }
  for (const auto& [name, bytes] : files) EXPECT_TRUE(finished.count(name) || name.ends_with(".backup")) << name;
}

// Each export is ended at each of its file-changing calls in turn, in a child process. The
// folder must then read back as it was, as the export meant it, or be refused as holding an
// unfinished export, with the backups that hold what it held before; never as other numbers.
// The next export then finishes: the folder ends as an export that was never cut short leaves it,
// with nothing of the one cut short beside it.
TEST_F(BrukerExportCrashTest, AnExportEndedAtAnyFileChangeNeverReadsAsOtherNumbers) {
  const vizagen::Options o = SetFolder("set");
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);
  // Into its own folder the set writes other values and another group delay than the folder holds.
  set->FirstChild()->RowPointer(1)[3] *= -3.0;
  ASSERT_EQ(set->parameters.SetKey("GDLY", "0.184"), 0u);
  vizagen::WriteVizaFolder(OtherExperiment("other"));

  const struct {
    const char* what;
    fs::path folder;
  } destinations[] = {
      {"a new folder", scratch / "new"},
      {"the set's own folder", o.folder},
      {"another experiment's folder", scratch / "other"},
  };
  for (const auto& d : destinations) {
    SCOPED_TRACE(d.what);
    const Snapshot before = Take(d.folder);
    const Reading old = Read(d.folder);
    u64 calls = 0;
    {
      FileChangeSeam counting;
      const u32 status = Export(set, d.folder);
      ASSERT_EQ(status, 0u) << TakeRefusal(status);
      calls = counting.Seen();
    }
    const Reading fresh = Read(d.folder);
    ASSERT_FALSE(fresh.Same(old));
    const auto finished = FolderContent(d.folder);
    Restore(d.folder, before);

    u64 counts[4] = {}, otherNumbers = 0;
    for (u64 n = 1; n <= calls; ++n) {
      SCOPED_TRACE("ended at file-changing call " + std::to_string(n) + " of " + std::to_string(calls));
      const int ended = InChild([&] {
        FileChangeSeam seam(n);
        return static_cast<int>(Export(set, d.folder));
      });
      ASSERT_EQ(ended, 128 + SIGKILL);
      const Reading after = Read(d.folder);
      Outcome outcome = Outcome::kOther;
      if (after.Same(old)) outcome = Outcome::kOld;
      else if (after.Same(fresh)) outcome = Outcome::kNew;
      else if (after.status == bruker::kUnfinishedExport && after.note.find("unfinished export") != std::string::npos)
        outcome = Outcome::kRefused;
      ++counts[static_cast<int>(outcome)];
      if (outcome == Outcome::kOther && after.status == 0) ++otherNumbers;
      EXPECT_NE(outcome, Outcome::kOther) << after.Describe() << "; as it was: " << old.Describe()
                                          << "; as exported: " << fresh.Describe();
      for (const char* name : kReadNames) {
        const std::string backup = std::string(name) + ".backup";
        if (outcome == Outcome::kRefused && fs::exists(d.folder / backup)) {
          EXPECT_NE(after.note.find(backup), std::string::npos) << after.note;
        }
      }

      const u32 status = Export(set, d.folder);
      ASSERT_EQ(status, 0u) << TakeRefusal(status);
      ExpectFinished(d.folder, finished);
      Restore(d.folder, before);
    }
    std::cout << "[ kill table ] into " << d.what << ": " << calls << " file-changing calls; read back as it was "
              << counts[0] << ", as exported " << counts[1] << ", refused as unfinished " << counts[2]
              << ", otherwise " << counts[3] << " (as other numbers " << otherNumbers << ")\n";
  }
}

// A folder an export left unfinished stays marked when a later export into it fails and puts
// back what it found: the files it found are still the mixed ones.
TEST_F(BrukerExportCrashTest, AFailedExportKeepsTheMarkOfAnEarlierUnfinishedOne) {
  const vizagen::Options o = SetFolder("set");
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);
  const vizagen::Options other = OtherExperiment("other");
  vizagen::WriteVizaFolder(other);
  // Ended right after the first rename that puts a file in place.
  static std::atomic<bool> renamed{false};
  renamed = false;
  vo::os::SetFileChangeForTesting([](vo::os::FileChange change, const char* path) {
    if (renamed) ::raise(SIGKILL);
    renamed = change == vo::os::FileChange::kRename && fs::path(path).filename() == "acqus";
  });
  const int ended = InChild([&] { return static_cast<int>(Export(set, other.folder)); });
  vo::os::SetFileChangeForTesting(nullptr);
  ASSERT_EQ(ended, 128 + SIGKILL);
  ASSERT_EQ(Read(other.folder).status, bruker::kUnfinishedExport);
  const auto unfinished = FilesWithoutTemporaries(other.folder);

  u32 status = 0;
  {
    RenameFailureHook hook(5);  // the marker, acqus, acqu2s, difflist, and then ser is not put
    status = Export(set, other.folder);
  }
  ASSERT_EQ(status, VO_ERR_FILE_SYSTEM);
  EXPECT_NE(TakeRefusal(status).find("ser cannot be put in place"), std::string::npos);
  EXPECT_EQ(FilesWithoutTemporaries(other.folder), unfinished);
  EXPECT_EQ(Read(other.folder).status, bruker::kUnfinishedExport);

  ASSERT_EQ(Export(set, other.folder), 0u);
  EXPECT_EQ(Read(other.folder).status, 0u);
}

// ---- Two exports into one folder ------------------------------------------------------------------

// The second export, started while the first holds the folder: its set, its status and note.
struct Second {
  cVoData* set = nullptr;
  std::u16string folder;
  bool inOtherProcess = false;
  bool started = false;
  u32 status = 0;
  std::string note;
};
Second* gSecond = nullptr;

void StartSecond(const wch*) {
  Second& second = *gSecond;
  if (second.started) return;  // the second export itself passes here too, when it gets this far
  second.started = true;
  if (second.inOtherProcess) {
    second.status = static_cast<u32>(InChild([&] { return static_cast<int>(BrukerExport(second.set, second.folder.c_str())); }));
    return;
  }
  second.status = BrukerExport(second.set, second.folder.c_str());
  second.note = TakeRefusal(second.status);
}

// Two exports into one folder, the second started by the first once it has checked what it
// replaces and before it writes anything, in this process or in another: exactly one goes
// through, the other is refused as busy, and the folder reads back as the set that went through.
TEST_F(BrukerExportCrashTest, OfTwoExportsIntoOneFolderOnlyOneGoesThrough) {
  const vizagen::Options a = SetFolder("a"), b = OtherExperiment("b");
  vizagen::WriteVizaFolder(a);
  vizagen::WriteVizaFolder(b);
  ASSERT_EQ(Import(DataFile(a)), 0u);
  ASSERT_EQ(Import(DataFile(b)), 0u);
  const fs::path reference = scratch / "reference";
  ASSERT_EQ(Export(Set(0), reference), 0u);
  const Reading first = Read(reference);

  for (const bool inOtherProcess : {false, true}) {
    SCOPED_TRACE(inOtherProcess ? "the second in another process" : "the second in this process");
    const fs::path target = scratch / (inOtherProcess ? "target-process" : "target-here");
    fs::create_directories(target);
    Second second;
    second.set = Set(1);
    second.folder = Wide(target) + u"/";
    second.inOtherProcess = inOtherProcess;
    gSecond = &second;
    SetBrukerExportCheckedForTesting(&StartSecond);
    const u32 status = Export(Set(0), target);
    SetBrukerExportCheckedForTesting(nullptr);
    gSecond = nullptr;
    ASSERT_TRUE(second.started);
    EXPECT_EQ(status, 0u) << TakeRefusal(status);
    EXPECT_EQ(second.status, VO_ERR_FILE_SYSTEM);
    if (!inOtherProcess) {
      EXPECT_NE(second.note.find("is busy: another export is writing into it"), std::string::npos) << second.note;
    }
    const Reading after = Read(target);
    EXPECT_TRUE(after.Same(first)) << after.Describe() << "; the first set: " << first.Describe();
    EXPECT_FALSE(fs::exists(target / ".velmora-export-unfinished"));
  }
}

// ---- Leftovers beside a backup ----------------------------------------------------------------------

// Answers whether a writer is gone in the system's place while it lives: only kGone is.
class GoneWriters {
 public:
  static constexpr long kGone = 2000000001, kLive = 2000000002;
  GoneWriters() { vo::os::SetProcessGoneForTesting([](long pid) { return pid == kGone; }); }
  ~GoneWriters() { vo::os::SetProcessGoneForTesting(nullptr); }
};

// A backup is kept once made, so no later backup is written where one cut short between putting
// its name in place and removing its temporary left that temporary: the next export removes it
// when its writer is gone, and keeps one whose writer lives. The backups stay as they were.
TEST_F(BrukerExportCrashTest, ABackupsLeftoverTemporaryIsRemovedByTheNextExport) {
  const vizagen::Options o = SetFolder("set");
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const fs::path target = scratch / "target";
  ASSERT_EQ(Export(Set(0), target), 0u);
  ASSERT_EQ(Export(Set(0), target), 0u);  // the backups are made
  const GoneWriters writers;
  std::vector<fs::path> gone, live;
  for (const char* name : kReadNames) {
    const std::string backup = (target / (std::string(name) + ".backup")).string();
    ASSERT_TRUE(fs::exists(backup));
    gone.emplace_back(vo::os::ReplacementTemporaryName(backup, GoneWriters::kGone));
    live.emplace_back(vo::os::ReplacementTemporaryName(backup, GoneWriters::kLive));
    Spill(gone.back(), "a backup's copy");
    Spill(live.back(), "a backup being copied");
  }
  const auto before = FolderContent(target);

  ASSERT_EQ(Export(Set(0), target), 0u);
  for (const fs::path& path : gone) EXPECT_FALSE(fs::exists(path)) << path;
  for (const fs::path& path : live) EXPECT_EQ(Slurp(path), "a backup being copied") << path;
  for (const char* name : kReadNames) {
    const std::string backup = std::string(name) + ".backup";
    EXPECT_EQ(Slurp(target / backup), before.at(backup));
  }
}

// A data file of the other kind whose first backup is there already is held under a temporary
// name until every file is in place; an export cut short leaves it there, and no later export
// writes that name. The next one removes it when its writer is gone, keeps one whose writer
// lives, and leaves the first backup as it was.
TEST_F(BrukerExportCrashTest, AFileSetAsideLeftUnderATemporaryNameIsRemovedByTheNextExport) {
  const vizagen::Options o = SetFolder("set");
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const fs::path target = scratch / "target";
  ASSERT_EQ(Export(Set(0), target), 0u);
  Spill(target / "fid", "another experiment's fid");
  Spill(target / "fid.backup", "the first fid");
  const GoneWriters writers;
  const fs::path gone = vo::os::ReplacementTemporaryName((target / "fid").string(), GoneWriters::kGone);
  const fs::path live = vo::os::ReplacementTemporaryName((target / "fid").string(), GoneWriters::kLive);
  Spill(gone, "a fid held by an export cut short");
  Spill(live, "a fid held by an export under way");

  ASSERT_EQ(Export(Set(0), target), 0u);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(Slurp(live), "a fid held by an export under way");
  EXPECT_FALSE(fs::exists(target / "fid"));
  EXPECT_EQ(Slurp(target / "fid.backup"), "the first fid");
}

}  // namespace
