// BrukerExport: exported folders read back with BrukerImport as the set, whatever the folder
// held before, ".backup" copies made once, a failure at any write or rename leaving the folder
// as it was, refusals before anything is written that name the file, and spectra written back
// as FIDs from a copy.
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

// ---- Every kind of folder: it reads back as the set, or is left as it was -----------------------

// Where the table exports to.
enum class Into {
  kNewFolder,
  kOwnFolder,
  kOwnFolderThroughALink,
  kAnotherByteOrder,  // another experiment's folder: the other byte order, the same data type
  kAnotherDataType,   // another experiment's folder: the other byte order and data type
  kKeylessAcqus,      // as kAnotherDataType, with an acqus that lacks GRPDLY and TD
  kOtherKind,         // as kAnotherDataType, with a data file of the other kind ("fid" for a "ser")
};

struct Where {
  const char* what;
  Into into;
  bool fidSet = false;  // the set exported is one "fid", not a "ser"
};

// The data file of the other kind than the set's.
const char* OtherDataFile(const vizagen::Options& set) { return set.serial ? "fid" : "ser"; }

class BrukerExportTable : public BrukerTest {
 protected:
  // The set exported: a width, offset, frequency and group delay of its own.
  vizagen::Options SetFolder(const std::string& tag, i32 dtypa, i32 bytorda) const {
    vizagen::Options o = Small("set" + tag);
    o.dtypa = dtypa;
    o.bytorda = bytorda;
    o.swHz = 8223.68;
    o.o1Hz = 2470.0;
    o.bf1MHz = 600.13;
    o.groupDelay = 10.0;
    o.noiseSigma = 300.0;
    return o;
  }

  // Another experiment's folder: the other byte order (and data type), and another width,
  // offset, frequency, size, block count, group delay, pulse program and gradient list.
  vizagen::Options AnotherExperiment(const std::string& tag, const vizagen::Options& set, bool otherType,
                                     bool otherKind = false) const {
    vizagen::Options o = Small("other" + tag);
    o.serial = set.serial != otherKind;
    o.dtypa = otherType ? 2 - set.dtypa : set.dtypa;
    o.bytorda = 1 - set.bytorda;
    o.swHz = 5000.0;
    o.o1Hz = 1880.0;
    o.bf1MHz = 400.13;
    o.td = 1024;
    o.blocks = 6;
    o.groupDelay = 5.0;
    o.pulseProgram = "stebpgp1s";
    o.p30Us = 1500.0;
    o.d20S = 0.1;
    o.gMin = 1.0;
    o.gMax = 30.0;
    return o;
  }

  // The folder to export the set read from `set` into, made ready.
  fs::path Destination(Into into, const vizagen::Options& set, const std::string& tag) {
    switch (into) {
      case Into::kNewFolder: return scratch / ("new" + tag);
      case Into::kOwnFolder: return set.folder;
      case Into::kOwnFolderThroughALink: {
        const fs::path link = scratch / ("link" + tag);
        fs::create_directory_symlink(set.folder, link);
        return link;
      }
      case Into::kAnotherByteOrder:
      case Into::kAnotherDataType:
      case Into::kKeylessAcqus:
      case Into::kOtherKind: {
        vizagen::Options other = AnotherExperiment(tag, set, into != Into::kAnotherByteOrder, into == Into::kOtherKind);
        if (into == Into::kKeylessAcqus) other.omitAcqusKeys = {"GRPDLY", "TD"};
        vizagen::WriteVizaFolder(other);
        return other.folder;
      }
    }
    return {};
  }

  // The folder read again gives what the set held: its parameters, its gradients and its
  // samples (integers scaled so that the largest magnitude is 1e7, each within rounding).
  void ExpectReadsBackAsTheSet(const cVoData* set, const fs::path& dataFile) {
    const u32 status = Import(dataFile);
    ASSERT_EQ(status, 0u) << TakeRefusal(status);
    const cVoData* back = root->LastChild();
    for (const char* key : {"BS", "NBLK", "DTYPA", "BYTORDA", "NUC", "PULPROG", "BINI", "BEND", "BGRD", "BUNIT", "GRADLIST"})
      EXPECT_EQ(Param(back, key), Param(set, key)) << key;
    for (const char* key : {"SW", "F1", "SF", "SYF1", "GDLY", "LITDEL", "BIGDEL"})
      EXPECT_EQ(Real(back, key), Real(set, key)) << key;
    const bool integers = Real(set, "DTYPA") == 0.0;
    const f64 scale = integers ? 1e7 / LargestMagnitude(set) : 1.0;
    ASSERT_EQ(back->ChildCount(), set->ChildCount());
    u64 away = 0;
    for (const cVoData *a = set->FirstChild(), *b = back->FirstChild(); a; a = a->NextSibling(), b = b->NextSibling())
      for (u64 r = 1; r <= 2; ++r)
        for (u64 j = 0; j < a->points; ++j)
          if (!(std::fabs(b->RowPointer(r)[j] - a->RowPointer(r)[j] * scale) <= (integers ? 0.5 : 0.0))) ++away;
    EXPECT_EQ(away, 0u) << "samples that read back as other values, first (" << back->FirstChild()->RowPointer(1)[0]
                        << ", " << back->FirstChild()->RowPointer(2)[0] << ")";
  }
};

// Every file a folder held before an export is still there as it was, or its content is in
// its backup.
void ExpectEarlierFilesKept(const std::map<std::string, std::string>& before, const fs::path& folder) {
  const auto after = FolderContent(folder);
  for (const auto& [name, bytes] : before) {
    const auto kept = [&](const std::string& at) { return after.count(at) && after.at(at) == bytes; };
    EXPECT_TRUE(kept(name) || kept(name + ".backup")) << name;
  }
}

TEST_F(BrukerExportTable, EveryFolderReadsBackAsTheSetExported) {
  const Where destinations[] = {
      {"a new folder", Into::kNewFolder},
      {"the set's own folder", Into::kOwnFolder},
      {"the set's own folder through a link", Into::kOwnFolderThroughALink},
      {"another experiment's folder of the other byte order", Into::kAnotherByteOrder},
      {"another experiment's folder of the other data type", Into::kAnotherDataType},
      {"a folder whose acqus lacks GRPDLY and TD", Into::kKeylessAcqus},
      // The other kind of data file would be read through the parameters written: it goes to
      // its backup.
      {"another experiment's folder with a fid", Into::kOtherKind},
      {"another experiment's folder with a ser, for a fid", Into::kOtherKind, true},
  };
  const struct {
    i32 dtypa, bytorda;
  } formats[] = {{0, 0}, {0, 1}, {2, 0}, {2, 1}};
  int n = 0;
  for (const auto& d : destinations)
    for (const auto& f : formats) {
      SCOPED_TRACE(std::string(d.what) + ", DTYPA " + std::to_string(f.dtypa) + " BYTORDA " + std::to_string(f.bytorda));
      const std::string tag = std::to_string(n++);
      vizagen::Options o = SetFolder(tag, f.dtypa, f.bytorda);
      o.serial = !d.fidSet;
      vizagen::WriteVizaFolder(o);
      ASSERT_EQ(Import(DataFile(o)), 0u);
      cVoData* set = root->LastChild();
      const fs::path folder = Destination(d.into, o, tag);
      const auto before = fs::exists(folder) ? FolderContent(folder) : std::map<std::string, std::string>{};
      const u32 status = Export(set, folder);
      ASSERT_EQ(status, 0u) << TakeRefusal(status);
      ExpectReadsBackAsTheSet(set, folder / DataFile(o).filename());
      ExpectEarlierFilesKept(before, folder);
      EXPECT_FALSE(fs::exists(folder / OtherDataFile(o))) << "nothing reads back through the other kind of data file";
    }
}

// A set without gradients leaves no other experiment's gradient list beside its data: the
// folder reads back without one, and the list is kept in its backup.
TEST_F(BrukerExportTable, ASetWithoutGradientsTakesAnotherExperimentsDifflistAway) {
  const vizagen::Options o = SetFolder("", 0, 0);
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);
  for (const char* key : {"BINI", "BEND", "BGRD", "BUNIT", "GRADLIST"}) ASSERT_EQ(set->parameters.DeleteKey(key), 0u);
  const fs::path folder = Destination(Into::kAnotherDataType, o, "");
  const std::string difflist = Slurp(folder / "difflist");
  ASSERT_EQ(Export(set, folder), 0u);
  EXPECT_FALSE(fs::exists(folder / "difflist"));
  EXPECT_EQ(Slurp(folder / "difflist.backup"), difflist);
  ExpectReadsBackAsTheSet(set, folder / "ser");
  EXPECT_EQ(Param(root->LastChild(), "BUNIT"), "<missing>");
}

// The n-th write fails, or the n-th rename that puts a file in place, for every n until the
// export goes through: each failed export leaves the folder byte for byte as it found it (a
// folder it made is gone), whichever file it failed at and whatever it had put in place
// before. Into the set's own folder, exported to before, the previous content lives only in
// the files (the backups hold the first): a failed export must not lose it.
TEST_F(BrukerExportTable, AFailedExportLeavesTheFolderAsItFoundIt) {
  const Where destinations[] = {
      {"a new folder", Into::kNewFolder},
      {"the set's own folder, exported to before", Into::kOwnFolder},
      {"another experiment's folder", Into::kAnotherDataType},
      {"another experiment's folder with a fid", Into::kOtherKind},
      {"another experiment's folder with a ser, for a fid", Into::kOtherKind, true},
  };
  int n = 0;
  for (const auto& d : destinations)
    for (const bool renames : {false, true}) {
      SCOPED_TRACE(std::string(d.what) + (renames ? ", a rename fails" : ", a write fails"));
      const std::string tag = std::to_string(n++);
      vizagen::Options o = SetFolder(tag, 2, 1);
      o.serial = !d.fidSet;
      vizagen::WriteVizaFolder(o);
      ASSERT_EQ(Import(DataFile(o)), 0u);
      cVoData* set = root->LastChild();
      const fs::path folder = Destination(d.into, o, tag);
      if (d.into == Into::kOwnFolder) {
        ASSERT_EQ(Export(set, folder), 0u);
        // The next export writes other data, and another group delay into acqus.
        set->FirstChild()->RowPointer(1)[3] *= -3.0;
        ASSERT_EQ(set->parameters.SetKey("GDLY", "0.184"), 0u);
      }
      u64 failures = 0;
      for (u64 k = 1; k < 100; ++k) {
        SCOPED_TRACE("failing at " + std::to_string(k));
        const bool existed = fs::exists(folder);
        const auto before = existed ? FolderContent(folder) : std::map<std::string, std::string>{};
        u32 status = 0;
        if (renames) {
          RenameFailureHook hook(k);
          status = Export(set, folder);
        } else {
          WriteFailureHook hook(k);
          status = Export(set, folder);
        }
        if (status == 0) break;
        ++failures;
        EXPECT_EQ(status, VO_ERR_FILE_SYSTEM);
        const std::string note = TakeRefusal(status);
        EXPECT_NE(note.find(renames ? "cannot be put in place: Permission denied" : "No space left on device"),
                  std::string::npos) << note;
        EXPECT_EQ(note.find("could not be put back"), std::string::npos) << note;
        EXPECT_EQ(fs::exists(folder), existed);
        if (existed) {
          EXPECT_EQ(FolderContent(folder), before);
        }
      }
      // A fid goes without an acqu2s.
      const u64 written = d.fidSet ? 3 : 4;
      if (renames) {
        EXPECT_EQ(failures, written + 1) << "a failure at the marker of the unfinished export and at each of the files put in place";
      } else {
        EXPECT_GE(failures, written) << "every file was written";
      }
      ExpectReadsBackAsTheSet(set, folder / DataFile(o).filename());
    }
}

// When a file cannot be put back either, the refusal says so, and its backup, made by this
// export, stays: it holds what the folder held. The files that were put back are as they were.
// The folder, not as it was, stays marked as holding an unfinished export, and the import
// refuses it.
TEST_F(BrukerExportTable, AFileThatCannotBePutBackIsNamedAndKeepsItsBackup) {
  const vizagen::Options o = SetFolder("", 0, 0);
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const fs::path folder = Destination(Into::kAnotherDataType, o, "");
  const auto before = FolderContent(folder);
  u32 status = 0;
  {
    RenameFailureHook hook(3, 4);  // after the marker and acqus, acqu2s is not put in place, and acqus not put back
    status = Export(Set(0), folder);
  }
  ASSERT_EQ(status, VO_ERR_FILE_SYSTEM);
  const std::string note = TakeRefusal(status);
  EXPECT_NE(note.find((folder / "acqu2s").string() + " cannot be put in place: Permission denied"), std::string::npos)
      << note;
  EXPECT_NE(note.find((folder / "acqus").string() + " could not be put back as it was: Permission denied"),
            std::string::npos)
      << note;
  EXPECT_NE(note.find("the folder stays marked as holding an unfinished export"), std::string::npos) << note;
  const u32 read = Import(folder / "ser");
  EXPECT_EQ(read, bruker::kUnfinishedExport);
  EXPECT_NE(TakeRefusal(read).find("What they held before an export first replaced them is in acqus.backup"),
            std::string::npos);
  auto after = FolderContent(folder);
  EXPECT_EQ(after.count(".velmora-export-unfinished"), 1u);
  after.erase(".velmora-export-unfinished");
  EXPECT_EQ(after.at("acqus.backup"), before.at("acqus"));
  EXPECT_NE(after.at("acqus"), before.at("acqus"));
  after.erase("acqus.backup");
  after.erase("acqus");
  auto others = before;
  others.erase("acqus");
  EXPECT_EQ(after, others) << "every other file as it was, no other backup";
}

// Where the other kind of data file has its first backup already, that backup stays as it was
// and the file goes (only the first content is kept); a failure at the last put brings the
// file back. Nothing is left beside the files either way.
TEST_F(BrukerExportTable, TheOtherKindOfDataFileGoesWhereItsFirstBackupStays) {
  const vizagen::Options o = SetFolder("", 0, 0);
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const fs::path folder = Destination(Into::kOtherKind, o, "");
  Spill(folder / "fid.backup", "the first fid");
  const auto before = FolderContent(folder);
  u32 status = 0;
  {
    RenameFailureHook hook(5);  // the ser, put last: after the marker and the three parameter files
    status = Export(Set(0), folder);
  }
  ASSERT_EQ(status, VO_ERR_FILE_SYSTEM);
  EXPECT_NE(TakeRefusal(status).find("ser cannot be put in place"), std::string::npos);
  EXPECT_EQ(FolderContent(folder), before);

  ASSERT_EQ(Export(Set(0), folder), 0u);
  EXPECT_FALSE(fs::exists(folder / "fid"));
  EXPECT_EQ(Slurp(folder / "fid.backup"), "the first fid");
  EXPECT_EQ(vo_test::NamesIn(folder), (std::vector<std::string>{"acqu2s", "acqus", "acqus.backup", "difflist",
                                                                "difflist.backup", "fid.backup", "ser", "truth.txt"}));
  ExpectReadsBackAsTheSet(Set(0), folder / "ser");
}

// The set's own acqus comes from the folder the set was read from. The set's own export there
// (a group delay and size of its own) leaves it the set's; another set's export there makes
// it another experiment's, and the set is no longer written with it, into any folder:
// refused, naming the file and the first key that differs, with nothing written.
TEST_F(BrukerExportTable, AnotherSetsExportIntoTheSetsFolderIsNeverWrittenWithIt) {
  const vizagen::Options a = SetFolder("a", 0, 1);
  vizagen::WriteVizaFolder(a);
  ASSERT_EQ(Import(DataFile(a)), 0u);
  cVoData* setA = Set(0);
  ASSERT_EQ(setA->parameters.SetKey("GDLY", "0.184"), 0u);
  ASSERT_EQ(Export(setA, a.folder), 0u);
  const fs::path first = scratch / "first";
  ASSERT_EQ(Export(setA, first), 0u) << TakeRefusal(VO_ERR_ILLEGAL_PARAMETERS);
  ExpectReadsBackAsTheSet(setA, first / "ser");

  const vizagen::Options b = AnotherExperiment("b", a, true);
  vizagen::WriteVizaFolder(b);
  ASSERT_EQ(Import(DataFile(b)), 0u);
  ASSERT_EQ(Export(root->LastChild(), a.folder), 0u);
  const auto x = FolderContent(a.folder);
  const fs::path t = scratch / "t";
  fs::create_directories(t);
  for (const fs::path& into : {t, a.folder}) {
    SCOPED_TRACE(into.string());
    EXPECT_EQ(Export(setA, into), VO_ERR_ILLEGAL_PARAMETERS);
    const std::string note = TakeRefusal(VO_ERR_ILLEGAL_PARAMETERS);
    EXPECT_NE(note.find((a.folder / "acqus").string() + " no longer describes the set"), std::string::npos) << note;
    EXPECT_NE(note.find("it gives SW 5000 where the set holds 8223.68"), std::string::npos) << note;
  }
  EXPECT_TRUE(fs::is_empty(t));
  EXPECT_TRUE(FolderContent(a.folder) == x) << "the set's folder changed";
}

// ---- Refusals: nothing is written ------------------------------------------------------------------

struct Refusal {
  const char* what;
  std::function<void(cVoData* set, const fs::path& source)> change;
  ErrorCode status;
  // What the refusal's note says of the file, where it concerns one; "<in>" stands for the
  // folder the set was read from.
  const char* note = nullptr;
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
       VO_ERR_ILLEGAL_FILE_NAME, "data: the data file is named ser or fid"},
      {"no acqus to start from", [](cVoData*, const fs::path& source) { fs::remove(source / "acqus"); },
       VO_ERR_MISSING_FILE, "<in>/acqus is missing"},
      {"acqus without GRPDLY",
       [](cVoData*, const fs::path& source) { Edit(source / "acqus", "##$GRPDLY=", "##$GRPDLX="); },
       VO_ERR_MISSING_PARAMETERS, "<in>/acqus lacks ##$GRPDLY=,"},
      {"acqus without GRPDLY and TD",
       [](cVoData*, const fs::path& source) {
         Edit(source / "acqus", "##$GRPDLY=", "##$GRPDLX=");
         Edit(source / "acqus", "##$TD=", "##$TX=");
       },
       VO_ERR_MISSING_PARAMETERS, "<in>/acqus lacks ##$GRPDLY= and ##$TD="},
      // The set's own acqus edited after the import no longer describes it.
      {"acqus of the other byte order since",
       [](cVoData*, const fs::path& source) { Edit(source / "acqus", "##$BYTORDA= 0", "##$BYTORDA= 1"); },
       VO_ERR_ILLEGAL_PARAMETERS,
       "<in>/acqus no longer describes the set, so the export cannot start from it: it gives BYTORDA 1 where the set "
       "holds 0"},
      {"acqus the import would refuse since",
       [](cVoData*, const fs::path& source) { Edit(source / "acqus", "##$SW_h= 5000", "##$SW_h= 0"); },
       VO_ERR_ILLEGAL_PARAMETERS, "<in>/acqus no longer describes the set, so the export cannot start from it: acqus: ##$SW_h= 0"},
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
    if (c.note) {
      std::string expected = c.note;
      if (expected.starts_with("<in>")) expected.replace(0, 4, o.folder.string());
      const std::string note = TakeRefusal(c.status);
      EXPECT_NE(note.find(expected), std::string::npos) << note;
    }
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
// Save leaves one too), the first content of a replaced file is kept only in a backup that is
// a regular file, and a link in a parameter file's place is never replaced.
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
      // A link at a parameter file's name could not be put back as it was after a failure.
      {"acqus a link to a file",
       [](const fs::path& out) {
         const fs::path elsewhere = out.parent_path() / (out.filename().string() + ".elsewhere");
         bruker_test::Spill(elsewhere, "keep");
         fs::remove(out / "acqus");
         fs::create_symlink(elsewhere, out / "acqus");
       },
       VO_ERR_FILE_SYSTEM, "acqus in the folder is no regular file"},
      {"acqu2s a dangling link",
       [](const fs::path& out) {
         fs::remove(out / "acqu2s");
         fs::create_symlink(out / "nowhere", out / "acqu2s");
       },
       VO_ERR_FILE_SYSTEM, "acqu2s in the folder is no regular file"},
      {"difflist a link to a file",
       [](const fs::path& out) {
         const fs::path elsewhere = out.parent_path() / (out.filename().string() + ".elsewhere");
         bruker_test::Spill(elsewhere, "1\n2\n3\n4\n");
         fs::remove(out / "difflist");
         fs::create_symlink(elsewhere, out / "difflist");
       },
       VO_ERR_FILE_SYSTEM, "difflist in the folder is no regular file"},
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
