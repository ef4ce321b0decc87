// BrukerImport over generated folders: every variant of data type, byte order, line ends,
// ser and fid, stated or tabulated group delay and pulse-program family gives the generator's
// true parameters and samples; every damaged folder is refused with its status and leaves the
// tree as it was.
#include <functional>

#include "app/core/app_messages.h"
#include "bruker_fixture.h"

namespace {

using namespace bruker_test;

// ---- The group-delay table --------------------------------------------------------------------

TEST(BrukerGroupDelay, RowsColumnsAndGaps) {
  const struct {
    u64 decim, dspfvs;
    f64 delay;
  } cases[] = {
      {24, 12, 70.184},    {2, 10, 44.75},      {3, 11, 36.5},     {6, 12, 50.229},
      {2048, 11, 72.0313}, {1536, 10, 61.6566}, {128, 12, 72.524}, {192, 12, -1.0},  // no entry for the newest filter
      {0, 10, 33.5},                                                                 // 0 takes the row of 3
      {10, 11, 53.25},     {14, 11, 72.25},   // even values between powers of two take the nearer one's row
      {3072, 10, -1.0},    {4096, 10, -1.0},  // beyond the table
      {5, 10, -1.0},       {1, 12, -1.0},     // odd and not a multiple of 3: no row
      {24, 9, -1.0},       {24, 13, -1.0},    // unknown filter versions
  };
  // Exact equality on doubles holds only because BrukerGroupDelay returns the stored table cell
  // unchanged, and -1.0 is the result for every gap, unknown version or value beyond the table.
  for (const auto& c : cases) EXPECT_EQ(BrukerGroupDelay(c.decim, c.dspfvs), c.delay) << c.decim << " " << c.dspfvs;
  // Cell [0][0] is the DECIM 2, DSPFVS 10 entry checked above, so the table's first row and first
  // column belong to those values.
  EXPECT_EQ(BrukerGroupDelayTable[0][0], 44.75);
  // A -1.0 cell marks a gap kept in the table itself, so the lookup returns it the same way it
  // returns any other stored value.
  EXPECT_EQ(BrukerGroupDelayTable[20][2], -1.0);
}

// ---- Variants -------------------------------------------------------------------------------------

struct Variant {
  // Used both as the trace label and as the folder name passed to Small, so each variant writes
  // its own folder.
  const char* name;
  // DTYPA 0 gives integer samples and 2 gives doubles; BYTORDA 0 and 1 choose the byte order.
  i32 dtypa, bytorda;
  vizagen::LineEnd lineEnd;
  bool serial;
  bool fromTable;  // "##$GRPDLY= -1" with DECIM/DSPFVS
  u32 decim, dspfvs;
  // For stated-delay variants this is the GRPDLY written into acqus; for table variants it is the
  // table's value for decim and dspfvs (24/12 gives 70.184, 6/10 gives 59.0833).
  f64 groupDelay;
  const char* pulseProgram;
  // TD counts real and imaginary values together, so the large fid's 16384 becomes BS 8192 points.
  u32 td;
  // squared makes the gradients linear in G squared rather than in G; writeSfo1 controls whether
  // SFO1 is written to acqus.
  bool squared, writeSfo1;
};

using vizagen::LineEnd;
// Eight variants, each crossing data type, byte order, line end, ser or fid, stated or tabulated
// delay, and pulse-program family.
const Variant kVariants[] = {
    {"int-le-lf-ser", 0, 0, LineEnd::Lf, true, false, 24, 12, 0.0, "ledbpgp2s", 512, false, true},
    {"double-le-crlf-table", 2, 0, LineEnd::CrLf, true, true, 24, 12, 70.184, "stebpgp1s", 512, false, true},
    {"int-be-lf-fid", 0, 1, LineEnd::Lf, false, false, 24, 12, 12.0, "stegp1s", 2000, false, true},
    {"double-be-crlf-dstebp", 2, 1, LineEnd::CrLf, true, false, 24, 12, 67.984, "dstebpgp3s", 2000, false, true},
    {"int-be-crlf-dste-table", 0, 1, LineEnd::CrLf, true, true, 6, 10, 59.0833, "dstegp2s", 512, false, true},
    {"double-le-lf-led-fid-table", 2, 0, LineEnd::Lf, false, true, 2048, 11, 72.0313, "ledgp2s", 512, false, true},
    {"int-le-lf-squared-no-sfo1", 0, 0, LineEnd::Lf, true, false, 24, 12, 3.5, "ledbpgp2s", 512, true, false},
    {"int-le-lf-large-fid", 0, 0, LineEnd::Lf, false, false, 24, 12, 0.0, "ledbpgp2s", 16384, false, true},
};

class BrukerImportVariants : public BrukerTest {
 protected:
  // Starts from the small default folder and overrides only the fields a Variant carries, so every
  // other generator setting matches in every variant.
  vizagen::Options OptionsOf(const Variant& v) const {
    vizagen::Options o = Small(v.name);
    o.dtypa = v.dtypa;
    o.bytorda = v.bytorda;
    o.lineEnd = v.lineEnd;
    o.serial = v.serial;
    o.groupDelayFromDecimation = v.fromTable;
    o.decim = v.decim;
    o.dspfvs = v.dspfvs;
    o.groupDelay = v.groupDelay;
    o.pulseProgram = v.pulseProgram;
    o.td = v.td;
    o.spacing = v.squared ? vizagen::GradientSpacing::LinearInGSquared : vizagen::GradientSpacing::LinearInG;
    o.writeSfo1 = v.writeSfo1;
    return o;
  }

  void ExpectParameters(const cVoData* set, const vizagen::Truth& t, const Variant& v) {
    EXPECT_EQ(Real(set, "BS"), t.bs);
    EXPECT_EQ(Real(set, "SW"), t.sw);
    char dw[64];
    // DW is expected as 1/SW formatted to six digits, while XOFF below is compared against the
    // generator's value computed from the unrounded dwell.
    RealToBufferA(1.0 / t.sw, dw, 6, 10);
    EXPECT_EQ(Param(set, "DW"), dw) << "six digits";
    EXPECT_EQ(Real(set, "XOFF"), t.xoff) << "all digits of the unrounded dwell";
    EXPECT_EQ(Real(set, "GDLY"), t.groupDelay);
    // DECIM and DSPFVS are stored only when the delay came from the table; with a stated GRPDLY
    // they must be absent.
    EXPECT_EQ(Param(set, "DECIM") != "<missing>", v.fromTable);
    if (v.fromTable) {
      EXPECT_EQ(Real(set, "DECIM"), v.decim);
      EXPECT_EQ(Real(set, "DSPFVS"), v.dspfvs);
    }
    EXPECT_EQ(Param(set, "NUC"), t.nucleus);
    EXPECT_EQ(Real(set, "SF"), t.bf1);
    EXPECT_EQ(Real(set, "F1"), t.o1);
    EXPECT_EQ(Real(set, "SYF1"), t.sfo1);
    EXPECT_EQ(Real(set, "GREC"), t.grec);
    EXPECT_EQ(Real(set, "DIFFT"), t.difft);
    EXPECT_EQ(Real(set, "PW90"), t.pw90);
    EXPECT_EQ(Real(set, "PW180"), t.pw180);
    EXPECT_EQ(Real(set, "PGRAD"), t.pgrad);
    EXPECT_EQ(Param(set, "PULPROG"), t.pulseProgram);
    // LITDEL and BIGDEL are derived by arithmetic on the delay and pulse arrays, so they are
    // allowed a few ulps of difference instead of needing exact equality.
    EXPECT_DOUBLE_EQ(Real(set, "LITDEL"), t.litdel);
    EXPECT_DOUBLE_EQ(Real(set, "BIGDEL"), t.bigdel);
    EXPECT_EQ(Real(set, "BYTORDA"), t.bytorda);
    EXPECT_EQ(Real(set, "DTYPA"), t.dtypa);
    EXPECT_EQ(Real(set, "NBLK"), t.nblk);
    EXPECT_EQ(Param(set, "BINI"), t.bini) << "as the line stands, without its CR";
    EXPECT_EQ(Param(set, "BEND"), t.bend);
    EXPECT_EQ(Param(set, "BGRD"), "Lin");
    EXPECT_EQ(Param(set, "BUNIT"), "G/cm");
    // GRADLIST is a space-separated list with one value per block, in block order; the read after
    // the loop checks that nothing is left over.
    std::istringstream list(Param(set, "GRADLIST"));
    for (const auto& block : t.blocks) {
      std::string word;
      ASSERT_TRUE(list >> word) << "one gradient per block";
      EXPECT_EQ(std::stod(word), block.gradient);
    }
    std::string extra;
    EXPECT_FALSE(list >> extra);
  }

  void ExpectSamples(const cVoData* set, const vizagen::Options& o, const vizagen::Truth& t) {
    ASSERT_EQ(set->ChildCount(), t.nblk);
    // The time axis is rebuilt from the stored six-digit DW, not from the exact dwell, so it
    // matches what the import itself used.
    const f64 dw = Real(set, "DW");
    u32 b = 0;
    for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling(), ++b) {
      SCOPED_TRACE("block " + std::to_string(b));
      EXPECT_EQ(block->type, DATA_TYPE_BRUKER);
      EXPECT_TRUE(block->TestFlags(DATA_FID));
      // Each block has three rows: row 0 is time, row 1 is the real part and row 2 is the
      // imaginary part.
      ASSERT_EQ(block->rows, 3u);
      ASSERT_EQ(block->points, t.bs);
      const auto clean = vizagen::CleanBlock(o, t, b);
      // Integers are the rounded values; doubles the values themselves.
      const f64 tolerance = t.dtypa == 0 ? 0.5 : 0.0;
      // Points outside the tolerance are counted rather than reported one by one, so a wrong block
      // gives a single failure instead of thousands.
      u32 worst = 0;
      for (u32 j = 0; j < t.bs; ++j) {
        // The tolerance grows with j because rounding error in xoff + j*dw builds up along the
        // axis.
        EXPECT_NEAR(block->RowPointer(0)[j], t.xoff + j * dw, 1e-15 * (1 + j));
        if (std::fabs(block->RowPointer(1)[j] - clean[j].real()) > tolerance ||
            std::fabs(block->RowPointer(2)[j] - clean[j].imag()) > tolerance)
          ++worst;
      }
      EXPECT_EQ(worst, 0u) << "points away from the truth";
    }
  }
};

TEST_F(BrukerImportVariants, ParametersAndSamplesEqualTheTruth) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    const vizagen::Options o = OptionsOf(v);
    const vizagen::Truth t = vizagen::WriteVizaFolder(o);
    // The count is taken first because every variant imports into the same root, and each import
    // must add exactly one set.
    const u64 before = root->ChildCount();
    ASSERT_EQ(Import(DataFile(o)), 0u);
    ASSERT_EQ(root->ChildCount(), before + 1);
    const cVoData* set = root->LastChild();
    EXPECT_EQ(set->type, DATA_TYPE_BRUKER);
    EXPECT_STREQ(set->typeName, "BRUKER");
    EXPECT_EQ(vo::os::ToUtf8(set->fileName), t.dataFile);
    // Appending an empty path element gives the folder with a trailing separator, which is how the
    // set stores it.
    EXPECT_EQ(vo::os::ToUtf8(set->folder), (o.folder / "").string());
    EXPECT_EQ(vo::os::ToUtf8(set->path), DataFile(o).string());
    ExpectParameters(set, t, v);
    ExpectSamples(set, o, t);
  }
}

TEST_F(BrukerImportVariants, KeysInTheirOrder) {
  // Variant 1 takes its delay from the table, so DECIM and DSPFVS appear in the list between XOFF
  // and GDLY.
  const vizagen::Options o = OptionsOf(kVariants[1]);
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  const std::vector<std::string> expected = {"BS",    "SW",    "DW",      "XOFF",     "DECIM",  "DSPFVS",  "GDLY",
                                             "NUC",   "SF",    "F1",      "SYF1",     "GREC",   "DIFFT",   "PW90",
                                             "PW180", "PGRAD", "PULPROG", "LITDEL",   "BIGDEL", "BYTORDA", "DTYPA",
                                             "NBLK",  "BINI",  "BEND",    "GRADLIST", "BGRD",   "BUNIT"};
  EXPECT_EQ(KeyOrder(Set(0)), expected);
}

TEST_F(BrukerImportVariants, SizesOfTheLargeFid) {
  const vizagen::Options o = OptionsOf(kVariants[7]);
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  // 16384 values of TD make 8192 complex points, all held in one block because the folder holds a
  // fid.
  EXPECT_EQ(Real(Set(0), "BS"), 8192);
  EXPECT_EQ(Real(Set(0), "DW"), 0.0002);
  EXPECT_EQ(Real(Set(0), "XOFF"), 0.0001);
  EXPECT_EQ(Set(0)->ChildCount(), 1u);
}

// A folder without "difflist" loads; the program then refuses it for lack of BINI.
TEST_F(BrukerImportVariants, WithoutGradientListNoGradientKeys) {
  vizagen::Options o = Small();
  // Without difflist the set still loads, but every key derived from the gradient list is absent.
  o.writeDifflist = false;
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  for (const char* key : {"BINI", "BEND", "GRADLIST", "BGRD", "BUNIT"}) EXPECT_EQ(Param(Set(0), key), "<missing>");
}

// The data file's last block may lack its padding: every value is still inside the file.
TEST_F(BrukerImportVariants, LastPaddingMayBeMissing) {
  vizagen::Options o = Small();
  o.td = 500;  // 250 points of 8 bytes: 48 bytes of padding per block
  // Removing exactly the final 48 padding bytes still leaves every sample of the fourth block
  // inside the file.
  o.dropTrailingDataBytes = 48;
  vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Import(DataFile(o)), 0u);
  EXPECT_EQ(Set(0)->ChildCount(), 4u);
}

// ---- Refused folders ------------------------------------------------------------------------------

// Keeps the first `keep` value lines of an array and drops the rest of them.
void TruncateArray(const fs::path& acqus, const std::string& key, size_t keep) {
  std::string text = Slurp(acqus);
  const size_t header = text.find("##$" + key + "= (");
  ASSERT_NE(header, std::string::npos);
  // Skips past the header line itself, so counting starts at the first value line.
  size_t at = text.find('\n', header) + 1;
  for (size_t i = 0; i < keep; ++i) at = text.find('\n', at) + 1;
  // The erase runs up to the next "##" record, so the array must be followed by another key in the
  // file.
  const size_t next = text.find("##", at);
  text.erase(at, next - at);
  Spill(acqus, text);
}

struct BadFolder {
  std::string what;
  // options adjusts the generator before the folder is written; damage alters the written folder
  // afterwards.
  std::function<void(vizagen::Options&)> options;
  std::function<void(const vizagen::Options&)> damage;
  ErrorCode status;
  std::string file = "ser";  // the file named to the import
  // The empty default matches any note, because find of an empty string returns 0.
  std::string note = "";     // part of the note the refusal leaves for the user's message
};

std::vector<BadFolder> BadFolders() {
  auto none = [](vizagen::Options&) {};
  auto intact = [](const vizagen::Options&) {};
  std::vector<BadFolder> cases;
  // Each of these eleven keys is left out of acqus in turn, and each omission must be named in the
  // note.
  for (const char* key : {"TD", "SW_h", "GRPDLY", "NUC1", "BF1", "O1", "D", "P", "PULPROG", "BYTORDA", "DTYPA"})
    cases.push_back({std::string("no ") + key, [key](vizagen::Options& o) { o.omitAcqusKeys = {key}; }, intact,
                     VO_ERR_MISSING_PARAMETERS, "ser", std::string("acqus: the key ##$") + key + "= is missing"});
  // DECIM and DSPFVS are required only when GRPDLY is -1 and the delay has to be looked up in the
  // table.
  for (const char* key : {"DECIM", "DSPFVS"})
    cases.push_back({std::string("table delay without ") + key,
                     [key](vizagen::Options& o) {
                       o.groupDelayFromDecimation = true;
                       o.groupDelay = 70.184;
                       o.omitAcqusKeys = {key};
                     },
                     intact, VO_ERR_MISSING_PARAMETERS, "ser", std::string("acqus: the key ##$") + key + "= is missing"});
  cases.push_back(
      {"no acqu2s", none, [](const vizagen::Options& o) { fs::remove(o.folder / "acqu2s"); }, VO_ERR_MISSING_FILE});
  cases.push_back({"acqu2s without TD", none,
                   [](const vizagen::Options& o) { Edit(o.folder / "acqu2s", "##$TD=", "##$TX="); },
                   VO_ERR_MISSING_PARAMETERS, "ser", "acqu2s: the key ##$TD= is missing"});
  cases.push_back(
      {"no acqus", none, [](const vizagen::Options& o) { fs::remove(o.folder / "acqus"); }, VO_ERR_MISSING_FILE});
  cases.push_back(
      {"no data file", none, [](const vizagen::Options& o) { fs::remove(o.folder / "ser"); }, VO_ERR_MISSING_FILE});
  cases.push_back(
      {"short data file", [](vizagen::Options& o) { o.dropTrailingDataBytes = 1; }, intact, VO_ERR_UNEXPECTED_FILE_END});
  // The small ser holds four blocks of 2048 bytes, so dropping 3 * 2048 bytes leaves only the
  // first block.
  cases.push_back({"data file of one block for four", [](vizagen::Options& o) { o.dropTrailingDataBytes = 3 * 2048; },
                   intact, VO_ERR_UNEXPECTED_FILE_END});
  // Only DTYPA 0 and 2 are read in the variants above; 1 is refused as a data type.
  cases.push_back({"DTYPA 1", none,
                   [](const vizagen::Options& o) { Edit(o.folder / "acqus", "##$DTYPA= 0", "##$DTYPA= 1"); },
                   VO_ERR_ILLEGAL_DATA_TYPE});
  cases.push_back({"BYTORDA 2", none,
                   [](const vizagen::Options& o) { Edit(o.folder / "acqus", "##$BYTORDA= 0", "##$BYTORDA= 2"); },
                   VO_ERR_ILLEGAL_DATA_TYPE});
  // A TD of zero reaches the import and is refused as an illegal parameter rather than read as an
  // empty set.
  cases.push_back({"TD 0", none, [](const vizagen::Options& o) { Edit(o.folder / "acqus", "##$TD= 512", "##$TD= 0"); },
                   VO_ERR_ILLEGAL_PARAMETERS});
  cases.push_back({"SW_h not a number", none,
                   [](const vizagen::Options& o) { Edit(o.folder / "acqus", "##$SW_h= 5000", "##$SW_h= wide"); },
                   VO_ERR_ILLEGAL_PARAMETERS});
  // Three gradients for a four-block ser make the list end early.
  cases.push_back({"short difflist", none,
                   [](const vizagen::Options& o) { Spill(o.folder / "difflist", "2.000000\n18.000000\n34.000000\n"); },
                   VO_ERR_UNEXPECTED_FILE_END});
  cases.push_back({"difflist line not a number", none,
                   [](const vizagen::Options& o) { Edit(o.folder / "difflist", "18.000000", "18.0 G/cm"); },
                   VO_ERR_WRONG_INPUT_FORMAT});
  // The header promises only 16 values, so delay indices past that range cannot be found.
  cases.push_back({"D array declared short", none,
                   [](const vizagen::Options& o) { Edit(o.folder / "acqus", "##$D= (0..63)", "##$D= (0..15)"); },
                   VO_ERR_MISSING_PARAMETERS});
  cases.push_back({"D array ends early", none,
                   [](const vizagen::Options& o) { TruncateArray(o.folder / "acqus", "D", 2); },
                   VO_ERR_MISSING_PARAMETERS});
  cases.push_back({"P array ends early", none,
                   [](const vizagen::Options& o) { TruncateArray(o.folder / "acqus", "P", 3); },
                   VO_ERR_MISSING_PARAMETERS});
  cases.push_back({"gradient pulse not a number", none,
                   [](const vizagen::Options& o) { Edit(o.folder / "acqus", " 1000 ", " long "); },
                   VO_ERR_ILLEGAL_PARAMETERS});
  // Decimation 3072 lies beyond the table and gives -1.0, which the import refuses.
  cases.push_back({"filter without a table entry",
                   [](vizagen::Options& o) {
                     o.groupDelayFromDecimation = true;
                     o.decim = 3072;
                   },
                   intact, VO_ERR_ILLEGAL_PARAMETERS});
  // Only ser and fid are accepted as data-file names, even when the contents are identical.
  cases.push_back({"another file name", none,
                   [](const vizagen::Options& o) { fs::copy_file(o.folder / "ser", o.folder / "data"); },
                   VO_ERR_ILLEGAL_FILE_NAME, "data"});
  return cases;
}

TEST_F(BrukerTest, RefusedFoldersLeaveTheTreeAsItWas) {
  // The set loaded here must survive every refused import unchanged, which shows that a refusal
  // adds nothing and touches nothing.
  const EarlierSet earlier = LoadEarlierSet();
  int n = 0;
  for (const BadFolder& c : BadFolders()) {
    SCOPED_TRACE(c.what);
    // A counter keeps the folder names distinct, so no case reads files left behind by an earlier
    // one.
    vizagen::Options o = Small("bad" + std::to_string(n++));
    c.options(o);
    vizagen::WriteVizaFolder(o);
    c.damage(o);
    EXPECT_EQ(Import(o.folder / c.file), c.status);
    // The note is taken for the expected status after each case, so a later case never sees an
    // earlier note.
    const std::string note = TakeRefusal(c.status);
    EXPECT_NE(note.find(c.note), std::string::npos) << note;
    ExpectEarlierSetIntact(earlier);
  }
}

// A pulse program of no diffusion family (a one-FID folder of a plain pulse, with or without
// a gradient list) is read like any other; its diffusion delays are stored without a value.
TEST_F(BrukerTest, AnUnknownPulseProgramIsReadWithEmptyDelays) {
  // Covers a one-FID folder without difflist and a ser folder with one.
  for (bool serial : {false, true}) {
    SCOPED_TRACE(serial ? "ser" : "fid");
    vizagen::Options o = Small(serial ? "ser" : "fid");
    o.serial = serial;
    o.pulseProgram = "zg30";
    o.writeDifflist = serial;
    const vizagen::Truth t = vizagen::WriteVizaFolder(o);
    ASSERT_EQ(Import(DataFile(o)), 0u);
    const cVoData* set = root->LastChild();
    EXPECT_EQ(Param(set, "PULPROG"), "zg30");
    // The delays are stored as empty text, and reading that text as a number gives NaN.
    EXPECT_EQ(Param(set, "LITDEL"), "");
    EXPECT_EQ(Param(set, "BIGDEL"), "");
    EXPECT_TRUE(std::isnan(Real(set, "LITDEL")));
    EXPECT_EQ(Real(set, "PGRAD"), t.pgrad) << "the items the delays would come from are kept";
    EXPECT_EQ(Real(set, "NBLK"), t.nblk);
    EXPECT_EQ(set->ChildCount(), t.nblk);
    EXPECT_EQ(Param(set, "BINI"), serial ? t.bini : "<missing>");
    const auto clean = vizagen::CleanBlock(o, t, 0);
    // A single sample is checked within 0.5, the rounding allowed for integer data, to confirm the
    // samples are read like those of any other family.
    EXPECT_NEAR(set->FirstChild()->RowPointer(1)[3], clean[3].real(), 0.5);
  }
}

TEST_F(BrukerTest, NamesAndDialog) {
  // A null root is refused before the name is examined.
  EXPECT_EQ(BrukerImport(nullptr, u"/x/ser"), BRUKER_NO_ROOT);
  // A vertical bar makes the given name illegal even before any file is looked at.
  EXPECT_EQ(BrukerImport(root, u"/x/a|b"), VO_ERR_ILLEGAL_FILE_NAME);

  // A null name opens the file dialog; the planned cancel makes it return BRUKER_CANCELLED and ask
  // exactly once.
  ui.PlanFileCancel();
  EXPECT_EQ(BrukerImport(root, nullptr), BRUKER_CANCELLED);
  auto asked = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Specify an existing Bruker data file");
  ASSERT_FALSE(asked[0].file.filters.empty());
  EXPECT_EQ(asked[0].file.filters[0].first, "Bruker data files (ser; fid)");

  // A chosen file is read like a given one; the name is compared without regard to case.
  vizagen::Options o = Small();
  o.serial = false;
  vizagen::WriteVizaFolder(o);
  // The upper-case FID is accepted because the name check ignores case.
  fs::rename(o.folder / "fid", o.folder / "FID");
  ui.PlanFile((o.folder / "FID").string());
  EXPECT_EQ(BrukerImport(root, nullptr), 0u);
  ASSERT_EQ(root->ChildCount(), 1u);
  EXPECT_EQ(Set(0)->ChildCount(), 1u);
  EXPECT_EQ(Param(Set(0), "NBLK"), "1");
  // The planned file has been consumed by the dialog, and the count check that follows confirms
  // the cancelled attempt added nothing.
  EXPECT_TRUE(ui.files.empty());
  EXPECT_EQ(root->ChildCount(), 1u);
}

}  // namespace
