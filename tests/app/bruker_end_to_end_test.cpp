// The whole road through LibCommand, with an application callback that answers EV_IMPORT
// with BrukerImport and EV_EXPORT with BrukerExport: a generated folder is loaded, processed
// with the program's FID lines and its VIZA line, and exported as CSV tables (a 1D spectrum,
// the projection, the 2D map) that are parsed back; every true diffusion coefficient lies
// within one grid step of what the tables show.
#include <algorithm>
#include <charconv>

#include "bruker_fixture.h"
#include "framework/commands/lib_command.h"
#include "framework/engine_fixture.h"
#include "framework/io/data_io.h"

namespace {

using namespace bruker_test;

std::vector<ErrorCode>* gFailures = nullptr;

u64 DesktopCallback(u32 event, AppContext* context) {
  switch (event) {
    case EV_IMPORT: {
      const auto* request = reinterpret_cast<const ImportRequest*>(context->argument);
      return request->type == DATA_TYPE_BRUKER ? BrukerImport(request->root, request->fileName) : 65;
    }
    case EV_EXPORT: {
      const auto* request = reinterpret_cast<const ExportRequest*>(context->argument);
      return request->type == DATA_TYPE_BRUKER ? BrukerExport(request->node, request->path) : 65;
    }
    case EV_COMMAND_FAILED:
      if (gFailures) gFailures->push_back(context->status);
      return 0;
    default:
      return engine_test::RecordingCallback(event, context);
  }
}

// Rows split at CR LF, fields at ",".
using Table = std::vector<std::vector<std::string>>;
Table ParseCsv(const std::string& text) {
  Table table;
  for (u64 start = 0; start < text.size();) {
    const u64 end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    std::vector<std::string> fields;
    const std::string line = text.substr(start, end - start);
    u64 from = 0;
    for (u64 comma = line.find(','); comma != std::string::npos; comma = line.find(',', from)) {
      fields.push_back(line.substr(from, comma - from));
      from = comma + 1;
    }
    fields.push_back(line.substr(from));
    table.push_back(std::move(fields));
    start = end + 2;
  }
  return table;
}

f64 Number(const std::string& field) {
  f64 value = ___NAN;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// The `count` largest local maxima of the values, at least `gap` points apart.
std::vector<u64> Peaks(const std::vector<f64>& v, u64 count, u64 gap) {
  std::vector<u64> order(v.size());
  for (u64 i = 0; i < v.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](u64 a, u64 b) { return v[a] > v[b]; });
  std::vector<u64> peaks;
  for (u64 i : order) {
    bool near = false;
    for (u64 p : peaks) near = near || (i > p ? i - p : p - i) < gap;
    if (!near) peaks.push_back(i);
    if (peaks.size() == count) break;
  }
  return peaks;
}

// The shown value of point x on a block's display axis.
f64 Shown(const cVoData* block, f64 x) { return (x - block->displayOffset) * block->displayScale; }

// Each generated line has a maximum among the peaks within one point of its true chemical
// shift on the block's displayed axis; x holds the point axis that the peaks index.
void ExpectLinesAtTrueShifts(const vizagen::Truth& truth, const cVoData* block, const std::vector<f64>& x,
                             const std::vector<u64>& peaks, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_STREQ(block->xUnit, "ppm");
  ASSERT_FALSE(peaks.empty());
  const f64 onePoint = std::fabs(block->displayScale);
  for (const auto& line : truth.lines) {
    const f64 shift = vizagen::ChemicalShift(truth, line);
    f64 nearest = Shown(block, x[peaks[0]]);
    for (u64 p : peaks)
      if (std::fabs(Shown(block, x[p]) - shift) < std::fabs(nearest - shift)) nearest = Shown(block, x[p]);
    EXPECT_LE(std::fabs(nearest - shift), onePoint) << "line at " << shift << " ppm shown at " << nearest;
  }
}

// The largest value of each line of a table over its columns [from, to).
std::vector<f64> Skyline(const Table& table, u64 from, u64 to) {
  std::vector<f64> top;
  for (const auto& line : table) {
    f64 m = -HUGE_VAL;
    for (u64 j = from; j < to && j < line.size(); ++j) m = std::max(m, Number(line[j]));
    top.push_back(m);
  }
  return top;
}

// Grid index of the D value nearest to d on a logarithmic axis.
u64 NearestIndex(const std::vector<f64>& grid, f64 d) {
  u64 best = 0;
  for (u64 j = 1; j < grid.size(); ++j)
    if (std::fabs(std::log(grid[j] / d)) < std::fabs(std::log(grid[best] / d))) best = j;
  return best;
}

class DesktopRoad : public BrukerTest {
 protected:
  void SetUp() override {
    BrukerTest::SetUp();
    gFailures = &failures;
    engine_test::gRecorder = &recorder;
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    context->callback = DesktopCallback;
  }
  void TearDown() override {
    LibCommand(LC_FREE, context);
    gFailures = nullptr;
    engine_test::gRecorder = nullptr;
    BrukerTest::TearDown();
  }
  ErrorCode Run(u32 command, const void* argument) {
    context->argument = reinterpret_cast<u64>(argument);
    LibCommand(command, context);
    return context->status;
  }
  ErrorCode Load(const fs::path& dataFile) {
    const std::u16string path = Wide(dataFile);
    LoadRequest request{DATA_TYPE_BRUKER, path.c_str(), LOAD_NAME_GIVEN, nullptr};
    return Run(LC_LOAD, &request);
  }
  ErrorCode RunScript(const std::string& script) { return Run(LC_RUN_SCRIPT, script.c_str()); }
  ErrorCode Export(u32 type, const fs::path& path, u64 child, u32 options) {
    const std::u16string wide = Wide(path);
    ExportRequest request{type, wide.c_str(), nullptr, 0, child, options};
    return Run(LC_EXPORT, &request);
  }
  Table Csv(const fs::path& path, u64 child, u32 options) {
    EXPECT_EQ(Export(DATA_TYPE_EXCEL, path, child, options), 0u);
    return ParseCsv(Slurp(path));
  }

  // Three lines of distinct D on 16 gradient steps, a tabulated fractional group delay and noise.
  vizagen::Options RoadOptions(vizagen::GradientSpacing spacing) const {
    vizagen::Options o;
    o.folder = scratch / "viza";
    o.blocks = 16;
    o.td = 8192;
    o.d20S = 0.1;  // LITDEL 2 ms, BIGDEL 99.9 ms with the default pulse program
    o.groupDelayFromDecimation = true;
    o.decim = 24;
    o.dspfvs = 12;
    o.groupDelay = 70.184;
    o.noiseSigma = 2000.0;
    o.spacing = spacing;
    o.lines = {{-600.0, 1e6, 3.2, 1e-5, 0.0}, {400.0, 8e5, 3.2, 1e-6, 0.0}, {900.0, 5e5, 3.2, 3e-6, 0.0}};
    return o;
  }
  // The program's VIZA line, then its quiet per-row quantification for the projection.
  void RunViza() {
    ASSERT_EQ(RunScript(engine_test::DefaultVizaLine(0)), 0u);
    context->flags |= CTX_NO_SNAPSHOT | CTX_QUIET;
    ASSERT_EQ(RunScript(engine_test::QArrayLine(0, 3)), 0u);
    context->flags &= ~(CTX_NO_SNAPSHOT | CTX_QUIET);
  }
  // The projection as CSV: the D axis and the amount of signal at each D, peaking within one
  // grid step of each true D.
  void ExpectProjectionPeaks(const vizagen::Truth& truth, std::vector<f64>* grid) {
    const Table projection = Csv(scratch / "projection.csv", VO_ALL, 0);
    ASSERT_EQ(projection.size(), 128u);
    std::vector<f64> amount;
    for (const auto& line : projection) {
      ASSERT_GE(line.size(), 3u);
      grid->push_back(Number(line[1]));
      amount.push_back(Number(line[2]));
    }
    for (const auto& line : truth.lines) {
      const u64 j0 = NearestIndex(*grid, line.diffusion);
      u64 best = j0 >= 4 ? j0 - 4 : 0;
      for (u64 j = best; j <= j0 + 4 && j < grid->size(); ++j)
        if (amount[j] > amount[best]) best = j;
      EXPECT_LE(best > j0 ? best - j0 : j0 - best, 1u)
          << "D " << line.diffusion << ": projection peaks at " << (*grid)[best];
      EXPECT_GT(amount[best], 0.0);
    }
  }

  AppContext* context = nullptr;
  std::vector<ErrorCode> failures;
  engine_test::Recorder recorder;
};

TEST_F(DesktopRoad, GeneratedFolderToDiffusionTables) {
  const vizagen::Options o = RoadOptions(vizagen::GradientSpacing::LinearInG);
  const vizagen::Truth truth = vizagen::WriteVizaFolder(o);

  // A folder the import refuses reaches the user as a failed command; nothing is loaded.
  vizagen::Options bad = o;
  bad.folder = scratch / "bad";
  bad.blocks = 2;
  bad.td = 512;
  vizagen::WriteVizaFolder(bad);
  Edit(bad.folder / "acqus", "##$DTYPA= 0", "##$DTYPA= 1");
  EXPECT_EQ(Load(bad.folder / "ser"), VO_ERR_ILLEGAL_DATA_TYPE);
  EXPECT_EQ(failures, std::vector<ErrorCode>{VO_ERR_ILLEGAL_DATA_TYPE});
  EXPECT_EQ(context->dataRoot, nullptr) << "the root made for the load is gone again";

  ASSERT_EQ(Load(o.folder / "ser"), 0u);
  ASSERT_NE(context->dataRoot, nullptr);
  ASSERT_EQ(context->dataRoot->ChildCount(), 1u);
  ASSERT_EQ(context->dataRoot->FirstChild()->ChildCount(), 16u);

  ASSERT_EQ(RunScript(engine_test::DefaultFidScript(0)), 0u);

  // Every line of the first spectrum at its true chemical shift on the displayed axis.
  const cVoData* firstBlock = context->dataRoot->FirstChild()->FirstChild();
  const std::vector<f64> pointAxis(firstBlock->RowPointer(0), firstBlock->RowPointer(0) + firstBlock->points);
  const std::vector<f64> firstReal(firstBlock->RowPointer(1), firstBlock->RowPointer(1) + firstBlock->points);
  ExpectLinesAtTrueShifts(truth, firstBlock, pointAxis, Peaks(firstReal, 3, 40), "spectrum");

  // One 1D spectrum, as the 1D plot exports it; its peaks are where the lines are, and its x
  // column shown on the block's axis puts them at their shifts.
  const fs::path spectrumCsv = scratch / "spectrum.csv";
  const Table spectrum = Csv(spectrumCsv, 0, CSV_TWO_ROWS);
  ASSERT_EQ(spectrum.size(), 8192u);
  std::vector<f64> x, real;
  for (const auto& line : spectrum) {
    ASSERT_EQ(line.size(), 3u);
    x.push_back(Number(line[1]));
    real.push_back(Number(line[2]));
  }
  const std::vector<u64> linePoints = Peaks(real, 3, 40);
  ASSERT_EQ(linePoints.size(), 3u);
  ExpectLinesAtTrueShifts(truth, firstBlock, x, linePoints, "spectrum table");
  // A second export to the same file is refused and leaves the first table.
  const std::string firstTable = Slurp(spectrumCsv);
  EXPECT_EQ(Export(DATA_TYPE_EXCEL, spectrumCsv, 0, CSV_TWO_ROWS), VO_ERR_ILLEGAL_FILE_NAME);
  EXPECT_EQ(Slurp(spectrumCsv), firstTable);

  // The processed set back into a Bruker folder through EV_EXPORT: FIDs, the set stays spectra.
  const fs::path exported = scratch / "exported";
  fs::create_directories(exported);
  ASSERT_EQ(Export(DATA_TYPE_BRUKER, exported, VO_ALL, 0), 0u);
  for (const char* name : {"ser", "acqus", "acqu2s", "difflist"}) EXPECT_TRUE(fs::exists(exported / name)) << name;
  EXPECT_TRUE(context->dataRoot->FirstChild()->FirstChild()->TestFlags(DATA_SPECTRUM));

  RunViza();

  // The diffusion rows keep the spectra's axis: the largest value of each column over all
  // rows peaks at each line's shift.
  const cVoData* firstRow = context->dataRoot->FirstChild()->FirstChild();
  ASSERT_TRUE(firstRow->TestFlags(DATA_VIZA));
  std::vector<f64> rowsTop(firstRow->points, -HUGE_VAL);
  for (const cVoData* row = firstRow; row; row = row->NextSibling())
    for (u64 c = 0; c < row->points; ++c) rowsTop[c] = std::max(rowsTop[c], row->RowPointer(1)[c]);
  const std::vector<f64> rowAxis(firstRow->RowPointer(0), firstRow->RowPointer(0) + firstRow->points);
  ExpectLinesAtTrueShifts(truth, firstRow, rowAxis, Peaks(rowsTop, 3, 40), "VIZA rows");

  std::vector<f64> grid;
  ExpectProjectionPeaks(truth, &grid);
  std::vector<f64> trueD;
  for (const auto& line : truth.lines) trueD.push_back(line.diffusion);

  // The 2D map: at each line's point the largest column is that line's D.
  const Table map = Csv(scratch / "map.csv", VO_ALL, CSV_EACH_CHILD | CSV_FIRST_X_ONLY | CSV_TWO_ROWS);
  ASSERT_EQ(map.size(), 1u + 8192u);
  ASSERT_EQ(map[0].size(), 2u + 128u);
  EXPECT_EQ(map[0][0], "Block");
  std::vector<bool> found(trueD.size(), false);
  for (u64 p : linePoints) {
    const auto& line = map[1 + p];
    ASSERT_EQ(line.size(), 2u + 128u);
    u64 best = 0;
    for (u64 j = 1; j < 128; ++j)
      if (Number(line[2 + j]) > Number(line[2 + best])) best = j;
    bool matched = false;
    for (u64 k = 0; k < trueD.size(); ++k) {
      const u64 j0 = NearestIndex(grid, trueD[k]);
      if ((best > j0 ? best - j0 : j0 - best) <= 1) found[k] = matched = true;
    }
    EXPECT_TRUE(matched) << "point " << p << ": map peaks at D " << grid[best];
  }
  for (u64 k = 0; k < trueD.size(); ++k) EXPECT_TRUE(found[k]) << "D " << trueD[k] << " in the map";
  // The map's x column on the rows' axis: the lines at their shifts.
  const Table mapLines(map.begin() + 1, map.end());
  std::vector<f64> mapX;
  for (const auto& line : mapLines) mapX.push_back(Number(line[1]));
  ExpectLinesAtTrueShifts(truth, firstRow, mapX, Peaks(Skyline(mapLines, 2, 2 + 128), 3, 40), "map table");

  // The exported folder loads again as a second set.
  ASSERT_EQ(Load(exported / "ser"), 0u);
  ASSERT_EQ(context->dataRoot->ChildCount(), 2u);
  EXPECT_EQ(context->dataRoot->ChildAt(1)->ChildCount(), 16u);
  EXPECT_TRUE(context->dataRoot->ChildAt(1)->FirstChild()->TestFlags(DATA_FID));
  EXPECT_EQ(failures, (std::vector<ErrorCode>{VO_ERR_ILLEGAL_DATA_TYPE, VO_ERR_ILLEGAL_FILE_NAME}))
      << "only the refused folder and the second table failed";
}

// Gradients evenly spaced in g squared: only the imported gradient list gives the right b of
// each step (a ramp from BINI to BEND would not).
TEST_F(DesktopRoad, GradientListLinearInGSquared) {
  const vizagen::Options o = RoadOptions(vizagen::GradientSpacing::LinearInGSquared);
  const vizagen::Truth truth = vizagen::WriteVizaFolder(o);
  ASSERT_EQ(Load(o.folder / "ser"), 0u);
  ASSERT_EQ(RunScript(engine_test::DefaultFidScript(0)), 0u);
  RunViza();
  std::vector<f64> grid;
  ExpectProjectionPeaks(truth, &grid);
  EXPECT_TRUE(failures.empty());
}

// A pulse program run with a gradient pulse (P30) or a diffusion time (D20) of 0 gives delays
// from which no diffusion axis follows. The folder still loads and its spectra are made, but
// the VIZA line is refused with its status and the reason, and the set stays as it was.
TEST_F(DesktopRoad, DelaysWithoutDiffusionAxisAreRefused) {
  struct Case {
    f64 p30Us, d20S;
    f64 litdel, bigdel;  // s, as the import derives them for the default ledbp program
  };
  const Case cases[] = {
      {0.0, 0.1, 0.0, 0.0999},       // no gradient pulse
      {1000.0, 0.0, 0.002, -0.0001},  // no diffusion time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("P30 " + std::to_string(c.p30Us) + " us, D20 " + std::to_string(c.d20S) + " s");
    LibCommand(LC_CLOSE_DATA, context);
    failures.clear();
    vizagen::Options o = RoadOptions(vizagen::GradientSpacing::LinearInG);
    o.blocks = 4;
    o.td = 1024;
    o.p30Us = c.p30Us;
    o.d20S = c.d20S;
    fs::remove_all(o.folder);
    vizagen::WriteVizaFolder(o);
    ASSERT_EQ(Load(o.folder / "ser"), 0u);
    ASSERT_EQ(RunScript(engine_test::DefaultFidScript(0)), 0u);
    const cVoData* set = context->dataRoot->FirstChild();
    EXPECT_TRUE(set->FirstChild()->TestFlags(DATA_SPECTRUM));
    EXPECT_NEAR(Real(set, "LITDEL"), c.litdel, 1e-15);
    EXPECT_NEAR(Real(set, "BIGDEL"), c.bigdel, 1e-15);

    const cVoData before(*context->dataRoot);
    recorder.Clear();
    EXPECT_EQ(RunScript(engine_test::DefaultVizaLine(0)), VO_ERR_ILLEGAL_PARAMETERS);
    EXPECT_EQ(failures, std::vector<ErrorCode>{VO_ERR_ILLEGAL_PARAMETERS});
    ASSERT_EQ(recorder.reports.size(), 1u);
    set = context->dataRoot->FirstChild();
    EXPECT_EQ(recorder.reports[0].text, "#VIZA\n Error: Illegal parameters\n Stop evaluation\n LITDEL " +
                                            Param(set, "LITDEL") + " s and BIGDEL " + Param(set, "BIGDEL") +
                                            " s give no diffusion axis: LITDEL must be above 0 and BIGDEL above "
                                            "LITDEL/3\n\n");
    engine_test::ExpectSameNode(&before, context->dataRoot, "root");
  }
}

}  // namespace
