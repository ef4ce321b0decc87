// Hostile and broken Bruker folders: missing, empty, truncated and oversized files, wrong
// byte order and data type, non-numeric and absurd parameters, a pipe or a folder in place of
// a file, odd line ends, and links planted at every name the export writes through. Each
// folder is refused with its status or loaded as its parameters say, without waiting for
// ever and without reading more than the parameters ask for; the set loaded before stays as
// it was, and no file outside the folder is changed.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <limits>

#include "app/core/app_messages.h"
#include "app/core/bruker_parameter_file.h"
#include "app/core/bruker_raw_data.h"
#include "bruker_fixture.h"
#include "runtime/memory.h"
#include "runtime/os/process.h"
#include "runtime/os/replacement_file.h"

namespace {

using namespace bruker_test;

// Peak resident memory of the process so far, in bytes.
u64 PeakResidentBytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<u64>(usage.ru_maxrss) * 1024;
}

void MakePipe(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

void MakeFolder(const fs::path& path) {
  fs::remove(path);
  fs::create_directories(path);
}

// A file of `size` bytes that occupies no disk: its bytes read as zeros.
void MakeSparse(const fs::path& path, u64 size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << path;
  ::close(fd);
}

void Grow(const fs::path& path, u64 extra) { MakeSparse(path, fs::file_size(path) + extra); }

void ReplaceAll(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = Slurp(path);
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  Spill(path, text);
}

// A folder outside the one under test, with a file that must never change; links planted in
// the folder under test point at it and at a name in it that must never appear.
struct Outside {
  fs::path folder, precious, absent;
  explicit Outside(const fs::path& scratch)
      : folder(scratch / "outside"), precious(folder / "precious"), absent(folder / "absent") {
    fs::create_directories(folder);
    Spill(precious, "keep me\n");
  }
  void ExpectUntouched() const {
    EXPECT_EQ(FolderContent(folder), (std::map<std::string, std::string>{{"precious", "keep me\n"}}))
        << "a file outside the folder changed";
  }
};

using Damage = std::function<void(const vizagen::Options&, const Outside&)>;
using Check = std::function<void(const cVoData* set, const vizagen::Options&)>;

struct HostileFolder {
  std::string what;
  std::function<void(vizagen::Options&)> options;
  Damage damage;
  ErrorCode status;  // 0: loaded as the parameters say
  Check loaded = nullptr;
  std::string note = "";  // part of the note a refusal leaves for the user's message
};

// Writes one double into the data file at the real or imaginary part of a point of a block
// (doubles, little-endian, 256 points a block without padding).
void PutSample(const fs::path& file, u64 block, u64 point, bool imaginary, f64 value) {
  std::string bytes = Slurp(file);
  const u64 at = block * 256 * 16 + (2 * point + (imaginary ? 1 : 0)) * 8;
  ASSERT_LE(at + 8, bytes.size());
  std::memcpy(bytes.data() + at, &value, 8);
  Spill(file, bytes);
}

// Blocks of BS = 2^23 points each (the largest TD), so many that they would not fit the
// machine's memory; the data file is sparse and as long as they need, so only the memory
// ceiling refuses them.
void MoreBlocksThanMemory(const vizagen::Options& o, const Outside&) {
  constexpr u64 kPoints = u64{1} << 23;
  const u64 perBlock = kPoints * (3 * sizeof(f64) + sizeof(u32));
  const u64 blocks = vo::MemoryCeiling() / perBlock + 2;
  ASSERT_LT(blocks, u64{0xFFFFFFFF});
  Edit(o.folder / "acqus", "##$TD= 512", "##$TD= " + std::to_string(2 * kPoints));
  Edit(o.folder / "acqu2s", "##$TD= 4", "##$TD= " + std::to_string(blocks));
  fs::remove(o.folder / "difflist");
  MakeSparse(o.folder / "ser", blocks * kPoints * 8);
}

std::vector<HostileFolder> HostileFolders() {
  auto none = [](vizagen::Options&) {};
  auto fid = [](vizagen::Options& o) { o.serial = false; };
  auto tableDelay = [](vizagen::Options& o) {
    o.groupDelayFromDecimation = true;
    o.groupDelay = 70.184;
  };
  auto in = [](const char* file, const char* from, const std::string& to) -> Damage {
    return [=](const vizagen::Options& o, const Outside&) { Edit(o.folder / file, from, to); };
  };
  auto doubles = [](vizagen::Options& o) { o.dtypa = 2; };
  auto fourBlocks = [](const cVoData* set, const vizagen::Options&) {
    EXPECT_EQ(set->ChildCount(), 4u);
    EXPECT_EQ(set->FirstChild()->points, 256u);
  };
  std::vector<HostileFolder> cases = {
      // Missing and empty files.
      {"no acqus", none, [](auto& o, auto&) { fs::remove(o.folder / "acqus"); }, VO_ERR_MISSING_FILE},
      {"no ser", none, [](auto& o, auto&) { fs::remove(o.folder / "ser"); }, VO_ERR_MISSING_FILE},
      {"no acqu2s", none, [](auto& o, auto&) { fs::remove(o.folder / "acqu2s"); }, VO_ERR_MISSING_FILE},
      {"empty acqus", none, [](auto& o, auto&) { Spill(o.folder / "acqus", ""); }, VO_ERR_MISSING_PARAMETERS,
       nullptr, "acqus: the key ##$TD= is missing"},
      {"empty ser", none, [](auto& o, auto&) { Spill(o.folder / "ser", ""); }, VO_ERR_UNEXPECTED_FILE_END},
      {"empty fid", fid, [](auto& o, auto&) { Spill(o.folder / "fid", ""); }, VO_ERR_UNEXPECTED_FILE_END},
      {"empty acqu2s", none, [](auto& o, auto&) { Spill(o.folder / "acqu2s", ""); }, VO_ERR_MISSING_PARAMETERS,
       nullptr, "acqu2s: the key ##$TD= is missing"},
      {"empty difflist", none, [](auto& o, auto&) { Spill(o.folder / "difflist", ""); }, VO_ERR_UNEXPECTED_FILE_END},
      // Pipes and folders in place of files: refused at once, never waited on.
      {"acqus is a pipe", none, [](auto& o, auto&) { MakePipe(o.folder / "acqus"); }, VO_ERR_MISSING_FILE},
      {"ser is a pipe", none, [](auto& o, auto&) { MakePipe(o.folder / "ser"); }, VO_ERR_MISSING_FILE},
      {"acqu2s is a pipe", none, [](auto& o, auto&) { MakePipe(o.folder / "acqu2s"); }, VO_ERR_MISSING_FILE},
      // A gradient list that is there but cannot be read is no missing one.
      {"difflist is a pipe", none, [](auto& o, auto&) { MakePipe(o.folder / "difflist"); },
       VO_ERR_FILE_NOT_ACCESSIBLE, nullptr, "difflist is there but cannot be read"},
      {"difflist is a folder", none, [](auto& o, auto&) { MakeFolder(o.folder / "difflist"); },
       VO_ERR_FILE_NOT_ACCESSIBLE, nullptr, "difflist"},
      {"difflist is a dangling link", none,
       [](auto& o, auto& out) {
         fs::remove(o.folder / "difflist");
         fs::create_symlink(out.absent, o.folder / "difflist");
       },
       VO_ERR_FILE_NOT_ACCESSIBLE, nullptr, "difflist"},
      {"acqus is a folder", none, [](auto& o, auto&) { MakeFolder(o.folder / "acqus"); }, VO_ERR_MISSING_FILE},
      {"ser is a folder", none, [](auto& o, auto&) { MakeFolder(o.folder / "ser"); }, VO_ERR_MISSING_FILE},
      {"acqu2s is a folder", none, [](auto& o, auto&) { MakeFolder(o.folder / "acqu2s"); }, VO_ERR_MISSING_FILE},
      // Truncated and oversized files.
      {"ser one byte short", none, [](auto& o, auto&) { fs::resize_file(o.folder / "ser", 4 * 2048 - 1); },
       VO_ERR_UNEXPECTED_FILE_END},
      // A data file longer than its blocks is not described by the parameters: its values would
      // be read in the wrong places.
      {"ser 2 GiB longer than the parameters say", none, [](auto& o, auto&) { Grow(o.folder / "ser", u64{2} << 30); },
       VO_ERR_ILLEGAL_DATA_SIZE, nullptr, "ser holds 2147491840 bytes, but TD 512 of acqus and TD 4 of acqu2s describe 4 blocks of 2048 bytes"},
      {"TD half the real one: twice the blocks in the file", none, in("acqus", "##$TD= 512", "##$TD= 256"),
       VO_ERR_ILLEGAL_DATA_SIZE, nullptr, "ser holds 8192 bytes"},
      {"acqu2s names 3 of the 4 stored blocks", none, in("acqu2s", "##$TD= 4", "##$TD= 3"), VO_ERR_ILLEGAL_DATA_SIZE,
       nullptr, "TD 3 of acqu2s"},
      {"fid one padding unit longer than its block", fid, [](auto& o, auto&) { Grow(o.folder / "fid", 1024); },
       VO_ERR_ILLEGAL_DATA_SIZE, nullptr, "fid holds 3072 bytes"},
      {"the last block without its padding: loaded", [](vizagen::Options& o) { o.td = 500; },
       [](auto& o, auto&) { fs::resize_file(o.folder / "ser", 4 * 2048 - 48); }, 0,
       [](const cVoData* set, const vizagen::Options&) {
         EXPECT_EQ(set->ChildCount(), 4u);
         EXPECT_EQ(set->FirstChild()->points, 250u);
       }},
      {"blocks that do not fit the memory", none, MoreBlocksThanMemory, VO_ERR_ALLOC},
      {"acqus beyond the size of any parameter file", none,
       [](auto& o, auto&) { Grow(o.folder / "acqus", u64{1} << 30); }, VO_ERR_ILLEGAL_FILE},
      {"acqu2s beyond the size of any parameter file", none,
       [](auto& o, auto&) { Grow(o.folder / "acqu2s", bruker::kMaxParameterFileBytes); }, VO_ERR_ILLEGAL_FILE},
      {"difflist beyond the size of any gradient list", none,
       [](auto& o, auto&) { Grow(o.folder / "difflist", u64{1} << 30); }, VO_ERR_ILLEGAL_FILE},
      // Wrong byte order and data type.
      {"little-endian data said to be big-endian: read big-endian", none, in("acqus", "##$BYTORDA= 0", "##$BYTORDA= 1"),
       0,
       [](const cVoData* set, const vizagen::Options& o) {
         const std::string bytes = Slurp(o.folder / "ser");
         const auto* raw = reinterpret_cast<const u8*>(bytes.data());
         ASSERT_EQ(set->ChildCount(), 4u);
         EXPECT_EQ(set->FirstChild()->RowPointer(1)[3], bruker::ReadElement(raw + 6 * 4, 0, true));
         EXPECT_EQ(set->FirstChild()->RowPointer(2)[3], bruker::ReadElement(raw + 7 * 4, 0, true));
       }},
      {"integers said to be doubles: the file is half as long as that needs", none,
       in("acqus", "##$DTYPA= 0", "##$DTYPA= 2"), VO_ERR_UNEXPECTED_FILE_END},
      {"unknown data type", none, in("acqus", "##$DTYPA= 0", "##$DTYPA= 3"), VO_ERR_ILLEGAL_DATA_TYPE},
      {"unknown byte order", none, in("acqus", "##$BYTORDA= 0", "##$BYTORDA= 7"), VO_ERR_ILLEGAL_DATA_TYPE},
      // Non-numeric and absurd parameters.
      {"TD not a number", none, in("acqus", "##$TD= 512", "##$TD= many"), VO_ERR_ILLEGAL_PARAMETERS},
      {"TD beyond 32 bits", none, in("acqus", "##$TD= 512", "##$TD= 4294967296"), VO_ERR_ILLEGAL_PARAMETERS},
      // A TD beyond any acquisition is refused before the data file is opened, however well
      // the file matches it (eight blocks of TD 2^26 fill a sparse ser of exactly 2 GiB).
      {"TD of 2^32 - 1 points on a short file", none, in("acqus", "##$TD= 512", "##$TD= 4294967295"),
       VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "acqus: ##$TD= 4294967295: no acquisition records more than 16777216 values in a block"},
      {"TD 2^26 of 8 blocks in a sparse ser of 2 GiB", none,
       [](auto& o, auto&) {
         Edit(o.folder / "acqus", "##$TD= 512", "##$TD= 67108864");
         Edit(o.folder / "acqu2s", "##$TD= 4", "##$TD= 8");
         fs::remove(o.folder / "difflist");
         MakeSparse(o.folder / "ser", u64{2} << 30);
       },
       VO_ERR_ILLEGAL_PARAMETERS, nullptr, "acqus: ##$TD= 67108864: no acquisition records more than"},
      {"TD 2^24, the largest, on a short file", none, in("acqus", "##$TD= 512", "##$TD= 16777216"),
       VO_ERR_UNEXPECTED_FILE_END},
      // A block count beyond any acquisition is refused before difflist or the data file are
      // read, however well the file matches it; up to the bound the file decides.
      {"block count of 2^32 - 1 on a short file", none, in("acqu2s", "##$TD= 4", "##$TD= 4294967295"),
       VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "acqu2s: ##$TD= 4294967295: no acquisition records more than 65536 blocks"},
      {"block count of 2^16 + 1 on a short file", none, in("acqu2s", "##$TD= 4", "##$TD= 65537"),
       VO_ERR_ILLEGAL_PARAMETERS, nullptr, "##$TD= 65537"},
      {"block count of 2^16, the largest, on a short file", none, in("acqu2s", "##$TD= 4", "##$TD= 65536"),
       VO_ERR_UNEXPECTED_FILE_END},
      {"TD 16 of 2^20 blocks in a sparse ser that holds them all", none,
       [](auto& o, auto&) {
         Edit(o.folder / "acqus", "##$TD= 512", "##$TD= 16");
         Edit(o.folder / "acqu2s", "##$TD= 4", "##$TD= 1048576");
         fs::remove(o.folder / "difflist");
         MakeSparse(o.folder / "ser", u64{1024} << 20);
       },
       VO_ERR_ILLEGAL_PARAMETERS, nullptr, "acqu2s: ##$TD= 1048576: no acquisition records more than 65536 blocks"},
      {"block count 0", none, in("acqu2s", "##$TD= 4", "##$TD= 0"), VO_ERR_ILLEGAL_PARAMETERS},
      {"SW_h zero", none, in("acqus", "##$SW_h= 5000", "##$SW_h= 0"), VO_ERR_ILLEGAL_PARAMETERS},
      {"SW_h negative", none, in("acqus", "##$SW_h= 5000", "##$SW_h= -5000"), VO_ERR_ILLEGAL_PARAMETERS},
      {"SW_h so small that the time axis leaves the reals", none, in("acqus", "##$SW_h= 5000", "##$SW_h= 1e-320"),
       VO_ERR_ILLEGAL_PARAMETERS},
      // Values no processing can use.
      {"SW_h 1e-300", none, in("acqus", "##$SW_h= 5000", "##$SW_h= 1e-300"), VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "acqus: ##$SW_h= 1e-300: the spectral width must be a number from 1 Hz to 100 MHz"},
      {"SW_h beyond 100 MHz", none, in("acqus", "##$SW_h= 5000", "##$SW_h= 2e8"), VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "##$SW_h= 2e8"},
      {"GRPDLY -70", none, in("acqus", "##$GRPDLY= 0", "##$GRPDLY= -70"), VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "acqus: ##$GRPDLY= -70: the group delay must lie from -1 to less than half the 256 points of a block"},
      {"GRPDLY 1e6", none, in("acqus", "##$GRPDLY= 0", "##$GRPDLY= 1e6"), VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "##$GRPDLY= 1e6"},
      {"GRPDLY of half the points", none, in("acqus", "##$GRPDLY= 0", "##$GRPDLY= 127.5"), VO_ERR_ILLEGAL_PARAMETERS,
       nullptr, "##$GRPDLY= 127.5"},
      {"GRPDLY just below half the points: loaded", none, in("acqus", "##$GRPDLY= 0", "##$GRPDLY= 127.4"), 0,
       [](const cVoData* set, const vizagen::Options&) { EXPECT_EQ(Real(set, "GDLY"), 127.4); }},
      {"the filter table's delay beyond half of 64 points", tableDelay,
       [](auto& o, auto&) {
         Edit(o.folder / "acqus", "##$TD= 512", "##$TD= 128");
         Edit(o.folder / "acqu2s", "##$TD= 4", "##$TD= 16");
       },
       VO_ERR_ILLEGAL_PARAMETERS, nullptr, "##$GRPDLY= -1 (from the filter table: 70.184)"},
      {"TD 2", none, in("acqus", "##$TD= 512", "##$TD= 2"), VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "acqus: ##$TD= 2: a block needs at least 16 values"},
      {"TD 14", none, in("acqus", "##$TD= 512", "##$TD= 14"), VO_ERR_ILLEGAL_PARAMETERS, nullptr, "##$TD= 14"},
      {"a NaN sample", doubles, [](auto& o, auto&) { PutSample(o.folder / "ser", 2, 5, false, std::nan("")); },
       VO_ERR_ILLEGAL_DATA, nullptr, "ser: point 6 of block 3 is not a finite number"},
      {"an infinite sample", doubles,
       [](auto& o, auto&) { PutSample(o.folder / "ser", 0, 255, true, -std::numeric_limits<f64>::infinity()); },
       VO_ERR_ILLEGAL_DATA, nullptr, "ser: point 256 of block 1"},
      // No parameter of acqus is a number that is not finite, read here or not.
      {"NS nan", none, in("acqus", "##$NS= 16", "##$NS= nan"), VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "acqus: ##$NS= holds nan, which is not a finite number"},
      {"DE -inf", none, in("acqus", "##$DE= 6.5", "##$DE= -inf"), VO_ERR_ILLEGAL_PARAMETERS, nullptr,
       "##$DE= holds -inf"},
      {"an item of PLW beyond the range of a double", none, in("acqus", "14.5", "1e400"),
       VO_ERR_ILLEGAL_PARAMETERS, nullptr, "##$PLW= holds 1e400"},
      {"nan and inf inside a text: loaded", none, in("acqus", "##$NUC2= <off>", "##$NUC2= <nan inf>"), 0,
       fourBlocks},
      {"GRPDLY an expression", none, in("acqus", "##$GRPDLY= 0", "##$GRPDLY= (SW*2)"), VO_ERR_ILLEGAL_PARAMETERS},
      {"GRPDLY not a number", none, in("acqus", "##$GRPDLY= 0", "##$GRPDLY= abc"), VO_ERR_ILLEGAL_PARAMETERS},
      {"GRPDLY -1 and a stray letter", tableDelay, in("acqus", "##$GRPDLY= -1", "##$GRPDLY= -1x"),
       VO_ERR_ILLEGAL_PARAMETERS},
      {"GRPDLY -1 and a stray control byte: the table's delay", tableDelay,
       in("acqus", "##$GRPDLY= -1", "##$GRPDLY= -1\x01"), 0,
       [](const cVoData* set, const vizagen::Options&) { EXPECT_EQ(Real(set, "GDLY"), 70.184); }},
      {"GRPDLY -1.0: a stated delay of -1", none, in("acqus", "##$GRPDLY= 0", "##$GRPDLY= -1.0"), 0,
       [](const cVoData* set, const vizagen::Options&) {
         EXPECT_EQ(Real(set, "GDLY"), -1.0);
         EXPECT_EQ(Param(set, "DECIM"), "<missing>");
       }},
      {"BF1 an expression", none, in("acqus", "##$BF1= 400.13", "##$BF1= (SW*2)"), VO_ERR_ILLEGAL_PARAMETERS},
      {"O1 not a number", none, in("acqus", "##$O1= 1880", "##$O1= high"), VO_ERR_ILLEGAL_PARAMETERS},
      {"pulse P[1] not a number", none, in("acqus", "0 10 20 ", "0 ten 20 "), VO_ERR_ILLEGAL_PARAMETERS},
      {"D array declared with 2^32 items, holding 64", none, in("acqus", "##$D= (0..63)", "##$D= (0..4294967295)"), 0,
       fourBlocks},
      {"difflist line not a number", none, in("difflist", "18.000000", "18 G/cm"), VO_ERR_WRONG_INPUT_FORMAT},
      {"NUL byte in a value", none, in("acqus", "##$SW_h= 5000", std::string("##$SW_h= 50") + '\0' + "00"),
       VO_ERR_ILLEGAL_PARAMETERS},
      // Line ends some tools write: CR CR LF loads like CR LF.
      {"CR CR LF line ends", [](vizagen::Options& o) { o.lineEnd = vizagen::LineEnd::CrLf; },
       [](auto& o, auto&) {
         for (const char* file : {"acqus", "acqu2s", "difflist"}) ReplaceAll(o.folder / file, "\r\n", "\r\r\n");
       },
       0,
       [](const cVoData* set, const vizagen::Options&) {
         EXPECT_EQ(set->ChildCount(), 4u);
         EXPECT_EQ(Real(set, "SW"), 5000.0);
         EXPECT_EQ(Param(set, "BINI"), "2.000000");
         EXPECT_EQ(Param(set, "BEND"), "50.000000");
       }},
      // Links: a data file reached through a link is read like the file itself.
      {"ser a link to a file outside: read, not changed", none,
       [](auto& o, auto&) {
         const fs::path elsewhere = o.folder.parent_path() / "elsewhere";
         fs::create_directories(elsewhere);
         fs::rename(o.folder / "ser", elsewhere / "data");
         fs::create_symlink(elsewhere / "data", o.folder / "ser");
       },
       0, fourBlocks},
      {"ser a dangling link", none,
       [](auto& o, auto& out) {
         fs::remove(o.folder / "ser");
         fs::create_symlink(out.absent, o.folder / "ser");
       },
       VO_ERR_MISSING_FILE},
  };
  return cases;
}

TEST_F(BrukerTest, HostileFoldersAreRefusedOrLoadedAsTheirParametersSay) {
  const EarlierSet earlier = LoadEarlierSet();
  const u64 peakBefore = PeakResidentBytes();
  const std::vector<HostileFolder> cases = HostileFolders();
  EXPECT_GE(cases.size(), 30u);
  int n = 0;
  for (const HostileFolder& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path base = scratch / ("case" + std::to_string(n++));
    const Outside outside(base);
    vizagen::Options o = Small();
    o.folder = base / "folder";
    c.options(o);
    vizagen::WriteVizaFolder(o);
    c.damage(o, outside);
    if (::testing::Test::HasFatalFailure()) return;
    const bool fidFile = !o.serial;
    EXPECT_EQ(Import(o.folder / (fidFile ? "fid" : "ser")), c.status);
    const std::string note = TakeRefusal(c.status);
    EXPECT_NE(note.find(c.note), std::string::npos) << note;
    if (c.status == 0 && root->ChildCount() == 2) {
      if (c.loaded) c.loaded(root->LastChild(), o);
      root->DeleteItem(root->LastChild());
    }
    ExpectEarlierSetIntact(earlier);
    outside.ExpectUntouched();
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
  // Sparse gigabytes and blocks beyond the machine's memory were never read into memory.
  EXPECT_LT(PeakResidentBytes() - peakBefore, u64{256} << 20);
}

// Answers the memory available now in the system's place while it lives.
struct AvailableMemoryHook {
  explicit AvailableMemoryHook(u64 bytes) { vo::os::SetAvailableMemoryForTesting(bytes); }
  ~AvailableMemoryHook() { vo::os::ClearAvailableMemoryForTesting(); }
};

// A set that would not fit the memory available now, however much the machine has, is refused
// before a block is read, with the file, the sizes and the reason; the tree stays as it was.
TEST_F(BrukerTest, ASetBeyondTheMemoryAvailableNowIsRefusedBeforeItIsRead) {
  const EarlierSet earlier = LoadEarlierSet();
  const u64 peakBefore = PeakResidentBytes();
  // TD 2^24 of 32 blocks: a sparse ser of 2 GiB, and 7 GiB as a set.
  auto large = [](const vizagen::Options& o) {
    Edit(o.folder / "acqus", "##$TD= 512", "##$TD= 16777216");
    Edit(o.folder / "acqu2s", "##$TD= 4", "##$TD= 32");
    fs::remove(o.folder / "difflist");
    MakeSparse(o.folder / "ser", u64{2} << 30);
  };
  const struct {
    const char* what;
    bool large;
    u64 available;
    ErrorCode status;
    std::vector<std::string> note;
  } cases[] = {
      {"the small series with no memory left", false, 0, VO_ERR_ALLOC,
       {"ser: 4 blocks of 256 points take ", " KiB, but only 0 KiB of memory are available now"}},
      {"the small series with a few kilobytes left", false, 16 << 10, VO_ERR_ALLOC, {"but only 16 KiB"}},
      {"the small series with 64 MiB left", false, u64{64} << 20, 0, {}},
      {"TD 2^24 of 32 blocks with 4 GiB left", true, u64{4} << 30, VO_ERR_ALLOC,
       {"ser: 32 blocks of 8388608 points take", "but only 4096 MiB of memory are available now"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vizagen::Options o = Small("case" + std::to_string(n++));
    vizagen::WriteVizaFolder(o);
    if (c.large) large(o);
    if (::testing::Test::HasFatalFailure()) return;
    ErrorCode status = 0;
    {
      AvailableMemoryHook hook(c.available);
      status = Import(DataFile(o));
    }
    ASSERT_EQ(status, c.status);
    const std::string note = TakeRefusal(c.status);
    for (const std::string& part : c.note) EXPECT_NE(note.find(part), std::string::npos) << part << " in " << note;
    if (c.status == 0) {
      ASSERT_EQ(root->ChildCount(), 2u);
      EXPECT_EQ(root->LastChild()->ChildCount(), 4u);
      root->DeleteItem(root->LastChild());
    }
    ExpectEarlierSetIntact(earlier);
  }
  EXPECT_LT(PeakResidentBytes() - peakBefore, u64{256} << 20) << "nothing of the refused sets was read";
}

// ---- Export ------------------------------------------------------------------------------------

// The names the export writes through: the temporary files this process writes beside each
// file and beside its marker of an unfinished export, the marker, and the backups of the files
// it replaces.
std::vector<std::string> WrittenNames() {
  std::vector<std::string> names;
  for (const char* file : {"ser", "acqus", "acqu2s", "difflist", ".velmora-export-unfinished"})
    names.push_back(vo::os::ReplacementTemporaryName(file, static_cast<long>(::getpid())));
  for (const char* file : {"ser", "acqus", "acqu2s", "difflist"}) names.push_back(std::string(file) + ".backup");
  names.push_back(".velmora-export-unfinished");
  return names;
}

TEST_F(BrukerTest, ExportNeverWritesThroughAPlantedLink) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  cVoData* set = Set(0);

  int n = 0;
  for (const std::string& name : WrittenNames()) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(name + (dangling ? " (dangling link)" : " (link to a file)"));
      const fs::path base = scratch / ("plant" + std::to_string(n++));
      const Outside outside(base);
      const fs::path target = base / "target";
      fs::create_directories(target);
      // A folder exported before: its files are replaced, so backups are made.
      ASSERT_EQ(Export(set, target), 0u);
      for (const char* backup : {"ser.backup", "acqus.backup", "acqu2s.backup", "difflist.backup"})
        fs::remove(target / backup);
      fs::create_symlink(dangling ? outside.absent : outside.precious, target / name);

      const u32 status = Export(set, target);
      EXPECT_TRUE(status == 0 || status == VO_ERR_FILE_SYSTEM) << status;
      outside.ExpectUntouched();
      if (status == 0) {
        ASSERT_EQ(Import(target / "ser"), 0u);
        EXPECT_EQ(std::string(root->LastChild()->parameters.Text()), std::string(set->parameters.Text()));
        root->DeleteItem(root->LastChild());
      }
      std::error_code ignored;
      fs::remove_all(base, ignored);
    }
  }
}

TEST_F(BrukerTest, ExportRefusesAPipeOrAFolderInPlaceOfAFileWithoutWaiting) {
  vizagen::Options o = Small();
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const struct {
    const char* name;
    bool pipe;
  } cases[] = {{"ser", true}, {"acqus", true}, {"acqu2s", true}, {"difflist", true},
               {"ser", false}, {"acqus", false}, {"acqu2s", false}, {"difflist", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.pipe ? " is a pipe" : " is a folder"));
    const fs::path target = scratch / ("target" + std::to_string(n++));
    fs::create_directories(target);
    if (c.pipe) MakePipe(target / c.name);
    else MakeFolder(target / c.name);
    EXPECT_EQ(Export(Set(0), target), VO_ERR_FILE_SYSTEM);
    // Nothing was written beside it.
    u64 entries = 0;
    for (const auto& entry : fs::directory_iterator(target)) {
      EXPECT_EQ(entry.path().filename(), c.name);
      ++entries;
    }
    EXPECT_EQ(entries, 1u);
  }
}

// ---- Group delay through export and import ---------------------------------------------------------

TEST_F(BrukerTest, GroupDelaySurvivesExportAndImport) {
  const struct {
    const char* stated;  // "##$GRPDLY=" of the folder read first
    f64 delay;           // GDLY, and the same after export and import
    const char* written; // "##$GRPDLY=" of the exported folder
  } cases[] = {
      {"67.984", 67.984, "67.984"},            // six digits: the %g form as always
      {"0", 0.0, "0"},
      {"67.98412345", 67.98412345, "67.98412345"},  // more digits than %g keeps
      {"-1.0", -1.0, "-1.0"},                  // a stated -1, not the table's request
      {"1e-05", 1e-5, "1e-05"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stated);
    vizagen::Options o = Small("in" + std::to_string(n));
    vizagen::WriteVizaFolder(o);
    Edit(o.folder / "acqus", "##$GRPDLY= 0\n", std::string("##$GRPDLY= ") + c.stated + "\n");
    ASSERT_EQ(Import(DataFile(o)), 0u);
    EXPECT_EQ(Real(root->LastChild(), "GDLY"), c.delay);
    const fs::path out = scratch / ("out" + std::to_string(n++));
    fs::create_directories(out);
    ASSERT_EQ(Export(root->LastChild(), out), 0u);
    EXPECT_NE(Slurp(out / "acqus").find(std::string("##$GRPDLY= ") + c.written + "\n"), std::string::npos);
    ASSERT_EQ(Import(out / "ser"), 0u);
    EXPECT_EQ(Real(root->LastChild(), "GDLY"), c.delay);
    EXPECT_EQ(Param(root->LastChild(), "DECIM"), "<missing>");
  }
}

TEST(BrukerText, RoundTripTextIsTheShortFormWhereItReadsBack) {
  const struct {
    f64 value;
    const char* text;
  } cases[] = {{70.184, "70.184"}, {0.0, "0"}, {-1.0, "-1"}, {1e-5, "1e-05"}, {123456.0, "123456"},
               {1234567.0, "1234567"}, {0.1 + 0.2, "0.30000000000000004"}, {67.98412345, "67.98412345"}};
  for (const auto& c : cases) EXPECT_EQ(bruker::RoundTripText(c.value), c.text) << c.value;
}

}  // namespace
