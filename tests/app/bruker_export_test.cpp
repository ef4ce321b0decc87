// BrukerExport: exported folders read back with BrukerImport, ".backup" copies made once, a
// failure at any write leaving the folder as it was, refusals before anything is written, and
// spectra written back as FIDs from a copy.
#include <charconv>
#include <cstring>
#include <functional>
#include <sstream>

#include "app/core/app_messages.h"
#include "bruker_fixture.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/engine/task_scripts.h"
#include "realarray/grids.h"
#include "runtime/os/replacement_file.h"
#include "tests/runtime/file_fixture.h"

using namespace vo;

namespace {

using namespace bruker_test;

// The gradient of each block as the set's block axis places it.
std::vector<f64> Gradients(const cVoData* set) {
  vo::BlockAxis axis;
  vo::AcquisitionParameters(set->parameters).ReadBlockAxis(set->ChildCount(), &axis);
  return axis.Values();
}

// The numbers of a "difflist", one a line.
std::vector<f64> DifflistValues(const fs::path& file) {
  std::istringstream lines(Slurp(file));
  std::vector<f64> values;
  for (std::string line; std::getline(lines, line);) {
    f64 value = ___NAN;
    const auto read = std::from_chars(line.data(), line.data() + line.size(), value);
    EXPECT_TRUE(read.ec == std::errc() && read.ptr == line.data() + line.size()) << line;
    values.push_back(value);
  }
  return values;
}

f64 LargestMagnitude(const cVoData* set) {
  f64 m = 0.0;
  for (const cVoData* b = set->FirstChild(); b; b = b->NextSibling())
    for (u64 r = 1; r <= 2; ++r)
      for (u64 j = 0; j < b->points; ++j) m = std::fmax(m, std::fabs(b->RowPointer(r)[j]));
  return m;
}

// ---- Round trips ---------------------------------------------------------------------------------

TEST_F(BrukerTest, ExportThenImportInEveryFormat) {
  const struct {
    i32 dtypa, bytorda;
    bool fromTable;
  } cases[] = {{0, 0, false}, {0, 1, true}, {2, 0, true}, {2, 1, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("DTYPA " + std::to_string(c.dtypa) + " BYTORDA " + std::to_string(c.bytorda));
    vizagen::Options o = Small("in" + std::to_string(n));
    o.dtypa = c.dtypa;
    o.bytorda = c.bytorda;
    o.noiseSigma = 300.0;
    o.groupDelayFromDecimation = c.fromTable;
    o.groupDelay = c.fromTable ? 70.184 : 0.0;
    vizagen::WriteVizaFolder(o);
    ASSERT_EQ(Import(DataFile(o)), 0u);
    cVoData* first = root->LastChild();

    const fs::path out = scratch / ("out" + std::to_string(n++));
    fs::create_directories(out);
    ASSERT_EQ(Export(first, out), 0u);
    const auto files = FolderContent(out);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"acqu2s", "acqus", "difflist", "ser"})) << "no backup in a new folder";
    EXPECT_NE(files.at("acqus").find("##$GRPDLY= " + std::string(c.fromTable ? "70.184" : "0") + "\n"),
              std::string::npos);
    EXPECT_NE(files.at("acqus").find("##$TD= 512\n"), std::string::npos);

    ASSERT_EQ(Import(out / "ser"), 0u);
    const cVoData* second = root->LastChild();
    for (const char* key : {"BS", "NBLK", "DTYPA", "BYTORDA", "BINI", "BEND", "GRADLIST", "NUC", "PULPROG"})
      EXPECT_EQ(Param(second, key), Param(first, key)) << key;
    for (const char* key : {"GDLY", "SW", "SYF1", "LITDEL", "BIGDEL"})
      EXPECT_EQ(Real(second, key), Real(first, key)) << key;

    const f64 scale = c.dtypa == 0 ? 1e7 / LargestMagnitude(first) : 1.0;
    if (c.dtypa == 0) {
      EXPECT_EQ(LargestMagnitude(second), 1e7) << "the largest value written";
    }
    ASSERT_EQ(second->ChildCount(), first->ChildCount());
    u64 away = 0;
    for (const cVoData *a = first->FirstChild(), *b = second->FirstChild(); a;
         a = a->NextSibling(), b = b->NextSibling())
      for (u64 r = 1; r <= 2; ++r)
        for (u64 j = 0; j < a->points; ++j) {
          const f64 expected = a->RowPointer(r)[j] * scale;
          if (std::fabs(b->RowPointer(r)[j] - expected) > (c.dtypa == 0 ? 0.5 : 0.0)) ++away;
        }
    EXPECT_EQ(away, 0u);
  }
}

// Zero data: no division by the largest value; every element is written as 0.
TEST_F(BrukerTest, AllZeroIntegersAreWrittenAsZeros) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  for (cVoData* b = Set(0)->FirstChild(); b; b = b->NextSibling())
    for (u64 r = 1; r <= 2; ++r) std::memset(b->RowPointer(r), 0, b->points * sizeof(f64));
  const fs::path out = scratch / "out";
  fs::create_directories(out);
  ASSERT_EQ(Export(Set(0), out), 0u);
  const std::string data = Slurp(out / "ser");
  EXPECT_EQ(data.size(), 4u * 2048u);
  EXPECT_EQ(data, std::string(data.size(), '\0'));
}

// ---- Backups and failures ------------------------------------------------------------------------

TEST_F(BrukerTest, BackupIsMadeOnceAndKept) {
  vizagen::Options o = Small();
  o.dtypa = 2;
  vizagen::WriteVizaFolder(o);
  const auto original = FolderContent(o.folder);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);

  set->FirstChild()->RowPointer(1)[0] += 1.0;
  ASSERT_EQ(Export(set, o.folder), 0u);
  const std::string firstExport = Slurp(o.folder / "ser");
  EXPECT_NE(firstExport, original.at("ser"));
  for (const char* name : {"ser", "acqus", "acqu2s", "difflist"})
    EXPECT_EQ(Slurp(o.folder / (std::string(name) + ".backup")), original.at(name)) << name;

  set->FirstChild()->RowPointer(1)[0] += 1.0;
  ASSERT_EQ(Export(set, o.folder), 0u);
  EXPECT_NE(Slurp(o.folder / "ser"), firstExport);
  for (const char* name : {"ser", "acqus", "acqu2s", "difflist"})
    EXPECT_EQ(Slurp(o.folder / (std::string(name) + ".backup")), original.at(name)) << "the first backup stays";
}

// The n-th write fails, for every n until the export succeeds: each failure leaves every
// original file as it was (a backup, when one was made, holds the original), and no
// temporary file behind.
TEST_F(BrukerTest, FailureAtAnyWriteLeavesTheFolderIntact) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  const auto original = FolderContent(o.folder);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);
  set->FirstChild()->RowPointer(1)[3] *= -3.0;

  u64 failures = 0;
  for (u64 n = 1; n < 100; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    ErrorCode status = 0;
    {
      WriteFailureHook hook(n);
      status = Export(set, o.folder);
    }
    if (status == 0) break;
    ++failures;
    EXPECT_EQ(status, VO_ERR_FILE_SYSTEM);
    for (const auto& [name, bytes] : FolderContent(o.folder)) {
      const bool backup = name.ends_with(".backup");
      const std::string base = backup ? name.substr(0, name.size() - 7) : name;
      ASSERT_TRUE(original.count(base)) << "a file left behind: " << name;
      EXPECT_EQ(bytes, original.at(base)) << name;
    }
    for (const auto& [name, bytes] : original) EXPECT_TRUE(fs::exists(o.folder / name)) << name;
  }
  EXPECT_GE(failures, 5u) << "four temporary files and at least one backup were written";
  EXPECT_NE(Slurp(o.folder / "ser"), original.at("ser")) << "the export went through in the end";
  EXPECT_EQ(Slurp(o.folder / "ser.backup"), original.at("ser"));
}

// A folder that is missing is made by the export, in a folder that exists; an export that
// fails after making it takes it back, and leaves a folder that was there before as it was.
TEST_F(BrukerTest, AFolderTheExportMadeIsTakenBackWhenItFails) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);
  const fs::path made = scratch / "made";
  const fs::path before = scratch / "before";
  fs::create_directories(before);
  u64 failures = 0;
  for (u64 n = 1; n < 100; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    ErrorCode status = 0, statusBefore = 0;
    {
      WriteFailureHook hook(n);
      status = Export(set, made);
    }
    {
      WriteFailureHook hook(n);
      statusBefore = Export(set, before);
    }
    EXPECT_EQ(status, statusBefore);
    EXPECT_TRUE(fs::is_directory(before)) << "a folder that was there stays";
    if (status == 0) break;
    ++failures;
    EXPECT_EQ(status, VO_ERR_FILE_SYSTEM);
    EXPECT_NE(TakeRefusal(status).find("No space left on device"), std::string::npos);
    EXPECT_FALSE(fs::exists(made)) << "the folder the export made is gone";
    EXPECT_TRUE(fs::is_empty(before));
  }
  EXPECT_GE(failures, 4u) << "four files were written";
  EXPECT_EQ(vo_test::NamesIn(made), (std::vector<std::string>{"acqu2s", "acqus", "difflist", "ser"}));

  // Only one folder is made: one whose parent is missing is refused with the reason.
  const fs::path deep = scratch / "missing" / "deeper";
  EXPECT_EQ(Export(set, deep), VO_ERR_FILE_SYSTEM);
  EXPECT_NE(TakeRefusal(VO_ERR_FILE_SYSTEM).find("Cannot make the folder " + deep.string() + ": No such file"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(scratch / "missing"));
}

// An export killed part-way, here while it backs up a large file it replaces, changes none of
// the folder's files. What it wrote beside them is recognised and removed by the next export,
// so nothing stays behind.
TEST_F(BrukerTest, AnExportKilledPartWayLeavesOnlyWhatTheNextOneRemoves) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);
  const fs::path target = scratch / "target";
  fs::create_directories(target);
  ASSERT_EQ(Export(set, target), 0u);
  const std::vector<std::string> written{"acqu2s", "acqus", "difflist", "ser"};
  for (const std::string& name : written) fs::remove(target / (name + ".backup"));
  Spill(target / "ser", std::string(u64{128} << 10, 'j'));  // beyond the limit, while the new one is not
  const auto before = FolderContent(target);

  const int died = vo_test::RunWithFileSizeLimit(u64{32} << 10, vo_test::AtSizeLimit::kKilled,
                                                 [&] { return static_cast<int>(Export(set, target)); });
  EXPECT_EQ(died, 128 + SIGXFSZ);
  u64 leftovers = 0;
  for (const auto& [name, bytes] : FolderContent(target)) {
    if (before.count(name)) {
      EXPECT_EQ(bytes, before.at(name)) << name;
      continue;
    }
    bool known = false;
    for (const std::string& file : written)
      for (const std::string& into : {file, file + ".backup"})
        known = known || vo::os::ReplacementTemporaryWriter(into, name) != 0;
    EXPECT_TRUE(known) << "a leftover the next export would not know: " << name;
    ++leftovers;
  }
  EXPECT_GE(leftovers, 4u) << "the four new files and the backup being made";

  ASSERT_EQ(Export(set, target), 0u);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : FolderContent(target)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"acqu2s", "acqu2s.backup", "acqus", "acqus.backup", "difflist",
                                             "difflist.backup", "ser", "ser.backup"}));
  EXPECT_EQ(Slurp(target / "ser.backup"), before.at("ser"));
}

// Files beside the ones the export writes, named like them plus ".~tmp", are the user's: an
// export leaves them as they were.
TEST_F(BrukerTest, FilesBesideTheWrittenOnesStay) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const fs::path target = scratch / "target";
  fs::create_directories(target);
  ASSERT_EQ(Export(Set(0), target), 0u);
  const std::vector<std::string> beside{"acqu2s.~tmp", "acqus.~tmp", "difflist.~tmp", "ser.~tmp"};
  for (const std::string& name : beside) Spill(target / name, "PRECIOUS " + name);
  ASSERT_EQ(Export(Set(0), target), 0u);
  for (const std::string& name : beside) EXPECT_EQ(Slurp(target / name), "PRECIOUS " + name);
  EXPECT_EQ(FolderContent(target).size(), 12u) << "the four files, their backups and the four beside them";
}

// ---- Refusals: nothing is written ------------------------------------------------------------------

struct Refusal {
  const char* what;
  std::function<void(cVoData* set, const fs::path& source)> change;
  ErrorCode status;
};

TEST_F(BrukerTest, RefusedExportsWriteNothing) {
  const Refusal cases[] = {
      {"first block not an FID", [](cVoData* s, const fs::path&) { s->FirstChild()->ClearFlags(DATA_FID, false); },
       VO_ERR_ILLEGAL_DATA},
      {"no NBLK", [](cVoData* s, const fs::path&) { s->parameters.DeleteKey("NBLK"); }, VO_ERR_MISSING_PARAMETERS},
      {"no GDLY", [](cVoData* s, const fs::path&) { s->parameters.DeleteKey("GDLY"); }, VO_ERR_MISSING_PARAMETERS},
      {"BS not a count", [](cVoData* s, const fs::path&) { s->parameters.SetKey("BS", "12.5"); },
       VO_ERR_ILLEGAL_PARAMETERS},
      {"DTYPA 1", [](cVoData* s, const fs::path&) { s->parameters.SetKey("DTYPA", "1"); }, VO_ERR_ILLEGAL_DATA_TYPE},
      {"BYTORDA 3", [](cVoData* s, const fs::path&) { s->parameters.SetKey("BYTORDA", "3"); },
       VO_ERR_ILLEGAL_DATA_TYPE},
      {"fewer blocks than NBLK", [](cVoData* s, const fs::path&) { s->parameters.SetKey("NBLK", "5"); },
       VO_ERR_MISSING_INPUT},
      {"a block shorter than BS", [](cVoData* s, const fs::path&) { s->parameters.SetKey("BS", "300"); },
       VO_ERR_MISSING_INPUT},
      {"NaN in integer data", [](cVoData* s, const fs::path&) { s->LastChild()->RowPointer(2)[7] = ___NAN; },
       VO_ERR_ILLEGAL_DATA},
      {"gradient list of the wrong length",
       [](cVoData* s, const fs::path&) { s->parameters.SetKey("GRADLIST", "1 2 3"); }, VO_ERR_ILLEGAL_PARAMETERS},
      {"another data file name", [](cVoData* s, const fs::path&) { StringReplace(&s->fileName, u"data"); },
       VO_ERR_ILLEGAL_FILE_NAME},
      {"no acqus to start from", [](cVoData*, const fs::path& source) { fs::remove(source / "acqus"); },
       VO_ERR_MISSING_FILE},
      {"acqus without GRPDLY",
       [](cVoData*, const fs::path& source) { Edit(source / "acqus", "##$GRPDLY=", "##$GRPDLX="); },
       VO_ERR_MISSING_PARAMETERS},
  };
  EXPECT_EQ(BrukerExport(nullptr, u"/tmp"), VO_ERR_MISSING_INPUT);
  int n = 0;
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    vizagen::Options o = Small("in" + std::to_string(n));
    vizagen::WriteVizaFolder(o);
    ASSERT_EQ(Import(DataFile(o)), 0u);
    cVoData* set = root->LastChild();
    c.change(set, o.folder);
    const fs::path out = scratch / ("out" + std::to_string(n++));
    fs::create_directories(out);
    EXPECT_EQ(Export(set, out), c.status);
    EXPECT_TRUE(fs::is_empty(out));
  }
}

TEST_F(BrukerTest, FolderDialog) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  ui.PlanFolderCancel();
  EXPECT_EQ(BrukerExport(Set(0), nullptr), VO_ERR_FILE_SYSTEM);
  auto asked = ui.Of(vo::os::UiRequest::kFolderDialog);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Select or create a folder");

  const fs::path out = scratch / "chosen";
  fs::create_directories(out);
  ui.PlanFolder(out.string());
  EXPECT_EQ(BrukerExport(Set(0), nullptr), 0u);
  EXPECT_TRUE(fs::exists(out / "ser"));
}

// A set whose block axis has no measured values gets a "difflist" of its grid's points, one
// line per block: the grid BGRD names from BINI to BEND, and a single block at BINI.
TEST_F(BrukerTest, WithoutAGradientListTheDifflistHoldsTheGrid) {
  const auto log = [](u64 k) { return RArrGridValue(k, GRID_LOG, 4, 1, 1000); };
  const struct {
    const char* grid;
    const char* first;
    const char* last;
    bool serial;
    std::vector<f64> gradients;
  } cases[] = {
      {"Lin", "1", "7", true, {1, 3, 5, 7}},
      {"Log", "1", "1000", true, {log(0), log(1), log(2), log(3)}},
      {"Lin", "5", "5", false, {5}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " from " + c.first + " to " + c.last);
    vizagen::Options o = Small("in" + std::to_string(n));
    o.serial = c.serial;
    vizagen::WriteVizaFolder(o);
    ASSERT_EQ(Import(DataFile(o)), 0u);
    cVoData* set = root->LastChild();
    ASSERT_EQ(set->parameters.DeleteKey("GRADLIST"), 0u);
    for (const auto& [key, value] : {std::pair{"BGRD", c.grid}, {"BINI", c.first}, {"BEND", c.last}})
      ASSERT_EQ(set->parameters.SetKey(key, value), 0u);
    const fs::path out = scratch / ("out" + std::to_string(n++));
    fs::create_directories(out);
    ASSERT_EQ(Export(set, out), 0u);
    EXPECT_EQ(DifflistValues(out / "difflist"), c.gradients);
    EXPECT_EQ(Import(out / DataFile(o).filename()), 0u) << "the folder written reads back";
  }
}

// An uneven gradient list (even in g^2, with its first step repeated) goes out in the
// "difflist" as the import read it, value for value, and comes back at the same blocks.
TEST_F(BrukerTest, AnUnevenDifflistIsWrittenBackValueForValue) {
  vizagen::Options o = Small();
  o.blocks = 6;
  o.spacing = vizagen::GradientSpacing::LinearInGSquared;
  o.gradientDecimals = 13;
  vizagen::WriteVizaFolder(o);
  std::vector<std::string> lines;
  std::istringstream original(Slurp(o.folder / "difflist"));
  for (std::string line; std::getline(original, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  lines[1] = lines[0];
  std::string repeated;
  for (const std::string& line : lines) repeated += line + "\n";
  Spill(o.folder / "difflist", repeated);

  ASSERT_EQ(Import(DataFile(o)), 0u);
  const std::vector<f64> measured = Gradients(Set(0));
  ASSERT_EQ(measured.size(), 6u);
  EXPECT_EQ(measured[0], measured[1]);
  EXPECT_NE(measured[3], RArrGridValue(3, GRID_LIN, 6, measured[0], measured[5])) << "not an even ramp";

  const fs::path out = scratch / "out";
  fs::create_directories(out);
  ASSERT_EQ(Export(Set(0), out), 0u);
  EXPECT_EQ(DifflistValues(out / "difflist"), measured);
  EXPECT_EQ(Slurp(out / "difflist"), repeated) << "each value with the digits the file gave it";
  ASSERT_EQ(Import(out / "ser"), 0u);
  EXPECT_EQ(Gradients(Set(1)), measured);
  EXPECT_EQ(Real(Set(1), "BINI"), measured.front());
  EXPECT_EQ(Real(Set(1), "BEND"), measured.back());
}

// A folder named in a way the file layer would change is refused by name: nothing is written
// into it nor into the folder the changed name would point to. A folder chosen in the dialog
// whose name is no UTF-8 text is refused at the dialog with a message.
TEST_F(BrukerTest, FolderNamesTheFileLayerWouldChangeAreRefused) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  fs::create_directories(scratch / "back" / "slash");
  const struct {
    std::u16string folder;
    const char* note;
  } cases[] = {
      {Wide(scratch) + u"/back\\slash", "holds the character \\, which file names here read as a folder separator"},
      {Wide(scratch) + u"/star*", "holds the character *"},
      {Wide(scratch) + u"/what?", "holds the character ?"},
      {Wide(scratch) + u"/half\xD800", "is no valid text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vo::os::ToUtf8(c.folder));
    fs::create_directories(vo::os::ToUtf8(c.folder));
    EXPECT_EQ(BrukerExport(Set(0), c.folder.c_str()), VO_ERR_ILLEGAL_FILE_NAME);
    EXPECT_NE(TakeRefusal(VO_ERR_ILLEGAL_FILE_NAME).find(c.note), std::string::npos);
    EXPECT_TRUE(fs::is_empty(vo::os::ToUtf8(c.folder)));
    // The same names are refused by the import as well.
    EXPECT_EQ(BrukerImport(root, (c.folder + u"/ser").c_str()), VO_ERR_ILLEGAL_FILE_NAME);
  }
  EXPECT_TRUE(fs::is_empty(scratch / "back" / "slash"));

  const fs::path latin1 = scratch / "caf\xE9";
  const fs::path replaced = scratch / "caf\xEF\xBF\xBD";
  fs::create_directories(latin1);
  fs::create_directories(replaced);
  ui.PlanFolder(latin1.string());
  EXPECT_EQ(BrukerExport(Set(0), nullptr), VO_ERR_FILE_SYSTEM);
  const auto messages = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("is not UTF-8 text"), std::string::npos) << messages[0].text;
  EXPECT_TRUE(fs::is_empty(latin1));
  EXPECT_TRUE(fs::is_empty(replaced));
  EXPECT_EQ(root->ChildCount(), 1u);
}

// What the export would replace: a read-only file is left as it is (the configuration file's
// Save leaves one too), and the first content of a replaced file is kept only in a backup that
// is a regular file.
TEST_F(BrukerTest, ReadOnlyFilesAndBackupsThatAreNoFilesRefuseTheExport) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const struct {
    const char* what;
    std::function<void(const fs::path& out)> change;
    ErrorCode status;
    const char* note;
  } cases[] = {
      {"ser read-only", [](const fs::path& out) { fs::permissions(out / "ser", fs::perms::owner_read); },
       VO_ERR_FILE_NOT_ACCESSIBLE, "ser in the folder is read-only"},
      {"acqus read-only", [](const fs::path& out) { fs::permissions(out / "acqus", fs::perms::owner_read); },
       VO_ERR_FILE_NOT_ACCESSIBLE, "acqus in the folder is read-only"},
      {"ser.backup a folder", [](const fs::path& out) { fs::create_directory(out / "ser.backup"); }, VO_ERR_FILE_SYSTEM,
       "ser.backup in the folder is no regular file"},
      {"ser.backup a link to a file",
       [](const fs::path& out) {
         bruker_test::Spill(out.parent_path() / (out.filename().string() + ".elsewhere"), "keep");
         fs::create_symlink(out.parent_path() / (out.filename().string() + ".elsewhere"), out / "ser.backup");
       },
       VO_ERR_FILE_SYSTEM, "ser.backup"},
      {"acqus.backup a dangling link",
       [](const fs::path& out) { fs::create_symlink(out / "nowhere", out / "acqus.backup"); }, VO_ERR_FILE_SYSTEM,
       "acqus.backup"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = scratch / ("out" + std::to_string(n++));
    fs::create_directories(out);
    ASSERT_EQ(Export(Set(0), out), 0u);  // the folder holds an export already
    c.change(out);
    const auto before = FolderContent(out);
    EXPECT_EQ(Export(Set(0), out), c.status);
    EXPECT_NE(TakeRefusal(c.status).find(c.note), std::string::npos);
    EXPECT_EQ(FolderContent(out), before);
    EXPECT_FALSE(fs::exists(out / "nowhere"));
  }
}

// ---- Spectra ---------------------------------------------------------------------------------------

// Spectra are written as the FIDs they came from; the set in the tree stays spectra. After zero
// filling (the program then sets BS to the new size) TD is twice the new BS, and the group
// delay line takes what GDLY holds.
TEST_F(BrukerTest, SpectraAreWrittenAsFidsFromACopy) {
  vizagen::Options o = Small();
  o.dtypa = 2;
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData original(*Set(0));

  ASSERT_EQ(RunEvpScript(root, "#ZEROFILL, 1, 0, 0z0, , 1, 0\r\n#FOURIER, 1, 0, 0z0\r\n", nullptr), 0u);
  cVoData* set = Set(0);
  ASSERT_TRUE(set->FirstChild()->TestFlags(DATA_SPECTRUM));
  ASSERT_EQ(set->FirstChild()->points, 512u);
  set->parameters.SetKey("BS", "512");
  set->parameters.SetKey("GDLY", "0.184");
  const cVoData spectra(*set);

  const fs::path out = scratch / "out";
  fs::create_directories(out);
  ASSERT_EQ(Export(set, out), 0u);
  for (const cVoData *a = set->FirstChild(), *b = spectra.FirstChild(); a; a = a->NextSibling(), b = b->NextSibling()) {
    EXPECT_TRUE(a->TestFlags(DATA_SPECTRUM));
    EXPECT_EQ(std::memcmp(a->matrix, b->matrix, a->rows * a->points * sizeof(f64)), 0) << "the set is not changed";
  }
  const std::string acqus = Slurp(out / "acqus");
  EXPECT_NE(acqus.find("##$TD= 1024\n"), std::string::npos);
  EXPECT_NE(acqus.find("##$GRPDLY= 0.184\n"), std::string::npos);

  ASSERT_EQ(Import(out / "ser"), 0u);
  const cVoData* back = root->LastChild();
  ASSERT_EQ(back->ChildCount(), 4u);
  for (const cVoData *a = back->FirstChild(), *b = original.FirstChild(); a;
       a = a->NextSibling(), b = b->NextSibling()) {
    ASSERT_EQ(a->points, 512u);
    for (u64 r = 1; r <= 2; ++r)
      for (u64 j = 0; j < a->points; ++j) {
        const f64 expected = j < b->points ? b->RowPointer(r)[j] : 0.0;  // the zero filling
        ASSERT_NEAR(a->RowPointer(r)[j], expected, 1e-6) << "row " << r << " point " << j;
      }
  }
}

}  // namespace
