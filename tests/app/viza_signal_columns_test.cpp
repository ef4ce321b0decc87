// The signal columns of the VIZA step on generated folders: every line of the folder is a
// signal column; the diffusion coefficient the 2D map shows for each line is the one recorded
// from the step as it was when it kept (nearly) every column; and at every kept column the
// map holds, bit for bit, what the transform gives when it is run on all columns at once.
#include <cstring>

#include "bruker_fixture.h"
#include "framework/commands/lib_command.h"
#include "framework/engine_fixture.h"
#include "realarray/grids.h"
#include "spectra/signal_regions.h"
#include "spectra/viza_transform.h"

namespace {

using namespace bruker_test;

struct FolderCase {
  const char* name;
  vizagen::GradientSpacing spacing;
  bool keepList;  // false: the set's gradient list is removed, the step ramps from BINI to BEND
  std::vector<vizagen::Line> lines;
  f64 noise;
  std::vector<u64> recordedD;  // per line: the trial row where the line's map column peaks
  f64 keptShare;               // at most this share of the columns is signal
};

const FolderCase kFolders[] = {
    {"three lines, gradients linear in g",
     vizagen::GradientSpacing::LinearInG,
     false,
     {{-600.0, 1e6, 3.2, 1e-5, 0.0}, {400.0, 8e5, 3.2, 1e-6, 0.0}, {900.0, 5e5, 3.2, 3e-6, 0.0}},
     2000.0,
     {112, 75, 93},
     0.2},
    {"three lines, gradient list linear in g squared",
     vizagen::GradientSpacing::LinearInGSquared,
     true,
     {{-600.0, 1e6, 3.2, 1e-5, 0.0}, {400.0, 8e5, 3.2, 1e-6, 0.0}, {900.0, 5e5, 3.2, 3e-6, 0.0}},
     2000.0,
     {112, 75, 93},
     0.2},
    // A proton spectrum as it comes: a solvent line four thousand times the weakest line, a
    // doublet and a triplet, narrow and broad lines, lines a few times the noise.
    {"real-data-like, gradient list",
     vizagen::GradientSpacing::LinearInG,
     true,
     {{100.0, 2e7, 1.5, 2e-5, 0.0},
      {-1900.0, 2e5, 1.2, 1.5e-5, 0.0},
      {-1303.5, 6e4, 1.0, 5e-6, 0.0},
      {-1296.5, 6e4, 1.0, 5e-6, 0.0},
      {-607.0, 1.5e4, 1.5, 8e-6, 0.0},
      {-600.0, 3e4, 1.5, 8e-6, 0.0},
      {-593.0, 1.5e4, 1.5, 8e-6, 0.0},
      {-100.0, 1.2e4, 0.8, 1.2e-6, 0.0},
      {700.0, 4e4, 1.0, 5e-6, 0.0},
      {1200.0, 2e4, 3.0, 1e-6, 0.0},
      {1800.0, 5e3, 1.0, 7e-7, 0.0},
      {2200.0, 1e5, 0.7, 9e-6, 0.0}},
     400.0,
     {123, 119, 101, 101, 109, 109, 109, 80, 101, 75, 73, 110},
     0.4},
};

// The transform of every column of the set's spectra with the trial grid of the program's
// VIZA line and the gradient factors as the step makes them: from the gradient list, or from
// the ramp from BINI to BEND (whose factors have evenly spaced roots).
std::vector<f64> AllColumnsMap(const cVoData* set, bool listed) {
  const u64 n = set->FirstChild()->points, steps = set->ChildCount(), nD = 128;
  const cVoAsciPars& pars = set->parameters;
  std::vector<f64> g(steps);
  if (listed) {
    EXPECT_EQ(pars.GetReals(kGradientListKey, steps, g.data()), 0u);
  } else {
    RArrGridFill(GRID_LIN, pars.GetReal("BINI"), pars.GetReal("BEND"), steps, g.data());
  }
  const f64 delta = pars.GetReal("LITDEL"), bigDelta = pars.GetReal("BIGDEL");
  const f64 gamma = 267.5153361426958;
  const f64 f = (gamma * delta) * (gamma * delta) * (bigDelta - delta * 0.3333333333333333);
  std::vector<f64> b(steps);
  for (u64 i = 0; i < steps; ++i) b[i] = g[i] * g[i] * f * 10000.0;
  std::vector<f64> D(nD);
  RArrGridFill(GRID_LOG, 1e-8, 2.5e-5, nD, D.data());
  std::vector<f64> data(steps * n), out(nD * n);
  u64 s = 0;
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling(), ++s)
    std::memcpy(&data[s * n], block->RowPointer(1), n * sizeof(f64));
  EXPECT_EQ(RArrBayesianVizaTransform(n, steps, data.data(), listed ? 0u : u32{VIZA_B_SQRT_SPACED}, b.data(), nD,
                                      out.data(), D.data(), 1.0),
            0u);
  return out;
}

class VizaSignalColumns : public BrukerRoadTest {
 protected:
  cVoData* Set() const { return context->dataRoot->FirstChild(); }
};

// The point of the first spectrum where a line stands: the largest magnitude near the
// offset's place (zero frequency at n/2, higher offsets to lower indexes).
u64 LinePoint(const cVoData* spectrum, f64 offsetHz, f64 sw) {
  const u64 n = spectrum->points;
  const f64* re = spectrum->RowPointer(1);
  const f64* im = spectrum->RowPointer(2);
  const i64 guess = static_cast<i64>(n / 2) - static_cast<i64>(std::llround(offsetHz / sw * static_cast<f64>(n)));
  u64 best = static_cast<u64>(guess);
  for (i64 k = guess - 4; k <= guess + 4; ++k)
    if (std::hypot(re[k], im[k]) > std::hypot(re[best], im[best])) best = static_cast<u64>(k);
  return best;
}

TEST_F(VizaSignalColumns, EveryLineIsKeptAndShowsItsRecordedDiffusionCoefficient) {
  for (const FolderCase& tc : kFolders) {
    SCOPED_TRACE(tc.name);
    vizagen::Options o;
    o.folder = scratch / "viza";
    o.blocks = 12;
    o.td = 16384;
    o.d20S = 0.1;
    o.groupDelay = 67.985;
    o.noiseSigma = tc.noise;
    o.spacing = tc.spacing;
    o.lines = tc.lines;
    fs::remove_all(o.folder);
    const vizagen::Truth truth = vizagen::WriteVizaFolder(o);

    LibCommand(LC_CLOSE_DATA, context);
    context->dataRoot = new cVoData(0);
    const std::u16string path = Wide(o.folder / "ser");
    ASSERT_EQ(BrukerImport(context->dataRoot, path.c_str()), 0u);
    if (!tc.keepList) {
      ASSERT_EQ(Set()->parameters.DeleteKey(kGradientListKey), 0u);
    }
    ASSERT_EQ(RunScript(engine_test::DefaultFidScript(0)), 0u);

    const cVoData* first = Set()->FirstChild();
    const u64 n = first->points;
    std::vector<u32> flags(n);
    ASSERT_EQ(SArrFindSignalRegions(n, first->RowPointer(1), flags.data(), 0, 0.0, 0), 0u);
    std::vector<u64> points;
    for (const vizagen::Line& line : tc.lines) {
      points.push_back(LinePoint(first, line.offsetHz, truth.sw));
      EXPECT_EQ(flags[points.back()], 1u) << "line at " << line.offsetHz << " Hz";
    }
    // The baseline between the lines is no signal: the transform works on the lines' columns.
    u64 kept = 0;
    for (u32 f : flags) kept += f;
    EXPECT_LE(static_cast<f64>(kept), tc.keptShare * static_cast<f64>(n));

    const std::vector<f64> everyColumn = AllColumnsMap(Set(), tc.keepList);
    ASSERT_EQ(RunScript(engine_test::DefaultVizaLine(0)), 0u);
    std::vector<const f64*> rows;
    for (const cVoData* row = Set()->FirstChild(); row; row = row->NextSibling()) rows.push_back(row->RowPointer(1));
    ASSERT_EQ(rows.size(), 128u);
    std::vector<u64> found;
    for (u64 p : points) {
      u64 best = 0;
      for (u64 d = 1; d < rows.size(); ++d)
        if (rows[d][p] > rows[best][p]) best = d;
      found.push_back(best);
    }
    EXPECT_EQ(found, tc.recordedD);
    u64 differing = 0;
    for (u64 d = 0; d < rows.size(); ++d)
      for (u64 c = 0; c < n; ++c) {
        const f64 expected = flags[c] ? everyColumn[d * n + c] : 0.0;
        differing += std::memcmp(&rows[d][c], &expected, sizeof expected) != 0;
      }
    EXPECT_EQ(differing, 0u) << "map values that differ from the transform of all columns";
  }
}

}  // namespace
