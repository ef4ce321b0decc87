// The generators of simulated relaxometry data. Each reads what its experiment needs from the
// set's parameters, refuses a request it cannot honour before it makes any block, and appends
// its blocks to the set.
#include "framework/io/simulated_data.h"

#include <cstring>
#include <new>

#include "realarray/grids.h"
#include "runtime/cmath_names.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "runtime/strings.h"
#include "scalar/exp_log.h"
#include "scalar/random.h"

using namespace vo;

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kLn10 = 2.302585092994046;
constexpr f64 kMicroseconds = 1e-6;
constexpr u64 kBlockRows = 3;

// What an experiment reads besides BS, the offsets, the noise and the decay components.
enum : u32 {
  NEEDS_DWELL = 0x1,       // DW: the FID time axis
  NEEDS_BLOCKS = 0x2,      // NBLK
  NEEDS_DELAYS = 0x4,      // BINI, BEND and BGRD: the relaxation (or pulse-length) grid
  NEEDS_RELAXATION = 0x8,  // NRLX components with TRLX, WRLX and SRLX
  NEEDS_ECHO = 0x10,       // EDLY and PW90
  NEEDS_PULSE = 0x20,      // PW90
};

struct DecayComponent {
  f64 time;  // 0 leaves the component out
  f64 weight;
  bool gaussian;
};

struct Simulation {
  u64 points = 0;       // BS
  f64 dwell = 0.0;      // DW, s
  f64 start = 0.0;      // XOFF, s
  f64 offset = 0.0;     // F1, Hz
  f64 phase = 0.0;      // RPHS, rad
  f64 noise = 0.0;      // NOIS times the sum of the decay weights
  f64 baseline = 0.0;   // BSLN
  std::vector<DecayComponent> decays;
  u64 blocks = 1;       // NBLK
  u64 gridType = GRID_LOG;
  f64 first = 0.0;      // BINI, s
  f64 last = 0.0;       // BEND, s
  f64 echoDelay = 0.0;  // EDLY, s
  f64 pulse90 = 0.0;    // PW90, s
  std::vector<RelaxationComponent> relaxation;

  f64 Time(u64 j) const { return start + static_cast<f64>(j) * dwell; }
  f64 TimeEnd() const { return Time(points - 1); }
};

// ---- Reading the parameters ------------------------------------------------------------------

// A count the experiment cannot do without: 21 when absent, 25 when 0.
ErrorCode ReadCount(const cVoAsciPars& p, const char* key, u64* out) {
  *out = p.GetQword(key);
  if (*out == VO_ALL) return VO_ERR_MISSING_PARAMETERS;
  return *out == 0 ? VO_ERR_ILLEGAL_PARAMETERS : 0;
}

// A count of list entries; absent means none.
u64 OptionalCount(const cVoAsciPars& p, const char* key) {
  const u64 n = p.GetQword(key);
  return n == VO_ALL ? 0 : n;
}

ErrorCode ReadReal(const cVoAsciPars& p, const char* key, f64* out) {
  *out = p.GetReal(key);
  return rIsNAN(*out) ? VO_ERR_MISSING_PARAMETERS : 0;
}

// Offsets, the baseline and the noise level are 0 when absent, so that a missing one does not
// turn every value into NaN.
f64 RealOrZero(const cVoAsciPars& p, const char* key) {
  const f64 value = p.GetReal(key);
  return rIsNAN(value) ? 0.0 : value;
}

// n numbers of a list: 12 when the key is absent, 28 when it holds fewer. No text of the set
// holds more numbers than it has characters, so a larger n is refused before any memory is
// taken for it.
ErrorCode ReadList(const cVoAsciPars& p, const char* key, u64 n, std::vector<f64>* out) {
  if (n > p.Length()) return VO_ERR_WRONG_INPUT_FORMAT;
  out->assign(n, 0.0);
  return p.GetReals(key, n, out->data());
}

ErrorCode ReadDecays(const cVoAsciPars& p, Simulation* s) {
  const u64 exponential = OptionalCount(p, "NLPL");
  const u64 gaussian = OptionalCount(p, "NGSS");
  if (exponential > p.Length() || gaussian > p.Length()) return VO_ERR_WRONG_INPUT_FORMAT;
  const u64 n = exponential + gaussian;
  if (n == 0) return 0;
  std::vector<f64> times, weights;
  if (ErrorCode status = ReadList(p, "TDCY", n, &times)) return status;
  if (ErrorCode status = ReadList(p, "WDCY", n, &weights)) return status;
  f64 total = 0.0;
  for (u64 k = 0; k < n; ++k) {
    s->decays.push_back({times[k], weights[k], k >= exponential});
    total += weights[k];
  }
  s->noise *= total;
  return 0;
}

ErrorCode ReadRelaxation(const cVoAsciPars& p, Simulation* s) {
  const u64 n = OptionalCount(p, "NRLX");
  if (n == 0) return VO_ERR_MISSING_PARAMETERS;
  std::vector<f64> times, weights, widths;
  if (ErrorCode status = ReadList(p, "TRLX", n, &times)) return status;
  if (ErrorCode status = ReadList(p, "WRLX", n, &weights)) return status;
  if (ErrorCode status = ReadList(p, "SRLX", n, &widths)) return status;
  f64 total = 0.0;
  for (u64 k = 0; k < n; ++k) {
    if (!(times[k] > 0.0)) return VO_ERR_ILLEGAL_PARAMETERS;  // R(g) needs a relaxation time
    s->relaxation.push_back({times[k], weights[k], widths[k]});
    total += weights[k];
  }
  // R(g) is a weighted mean: weights that add up to nothing leave it undefined.
  return total > 0.0 ? 0 : VO_ERR_ILLEGAL_PARAMETERS;
}

ErrorCode ReadDelays(const cVoAsciPars& p, Simulation* s) {
  if (ErrorCode status = ReadReal(p, "BINI", &s->first)) return status;
  if (ErrorCode status = ReadReal(p, "BEND", &s->last)) return status;
  char grid[cVoAsciPars::kReadLimit + 1] = {};
  const bool found = p.FindKey("BGRD", grid, nullptr) != VO_ALL;
  s->gridType = found && std::strcmp(grid, "LIN") == 0 ? GRID_LIN : GRID_LOG;
  if (s->gridType == GRID_LOG && !(s->first > 0.0 && s->last > 0.0)) return VO_ERR_ILLEGAL_PARAMETERS;
  return 0;
}

ErrorCode ReadSimulation(const cVoAsciPars& p, u32 needs, Simulation* s) {
  if (ErrorCode status = ReadCount(p, "BS", &s->points)) return status;
  if (needs & NEEDS_BLOCKS)
    if (ErrorCode status = ReadCount(p, "NBLK", &s->blocks)) return status;
  // All blocks together must fit in memory before the first is made.
  const u64 perBlock = BytesOf(s->points, kBlockRows * sizeof(f64) + sizeof(u32));
  if (!FitsInMemory(BytesOf(perBlock, s->blocks))) return VO_ERR_ALLOC;

  if (needs & NEEDS_DWELL) {
    if (ErrorCode status = ReadReal(p, "DW", &s->dwell)) return status;
    s->dwell *= kMicroseconds;
  }
  s->start = RealOrZero(p, "XOFF") * kMicroseconds;
  s->offset = RealOrZero(p, "F1");
  s->phase = RealOrZero(p, "RPHS") * kPi / 180.0;
  s->noise = RealOrZero(p, "NOIS");
  s->baseline = RealOrZero(p, "BSLN");
  if (ErrorCode status = ReadDecays(p, s)) return status;

  if (needs & NEEDS_DELAYS)
    if (ErrorCode status = ReadDelays(p, s)) return status;
  if (needs & NEEDS_RELAXATION)
    if (ErrorCode status = ReadRelaxation(p, s)) return status;
  if (needs & (NEEDS_ECHO | NEEDS_PULSE)) {
    if (ErrorCode status = ReadReal(p, "PW90", &s->pulse90)) return status;
    if ((needs & NEEDS_PULSE) && s->pulse90 == 0.0) return VO_ERR_ILLEGAL_PARAMETERS;
  }
  if (needs & NEEDS_ECHO)
    if (ErrorCode status = ReadReal(p, "EDLY", &s->echoDelay)) return status;
  return 0;
}

// ---- Signals ---------------------------------------------------------------------------------

f64 Noise(f64 sigma) { return sigma == 0.0 ? 0.0 : pRgNormal(0.0, sigma); }

// The FID decay at time t, every weight multiplied by `factor`.
f64 FidDecay(const Simulation& s, f64 t, f64 factor) {
  f64 d = 0.0;
  for (const DecayComponent& c : s.decays) {
    if (c.time == 0.0) continue;
    const f64 u = t / c.time;
    d += c.weight * factor * rExp(c.gaussian ? -0.5 * (u * u) : -u);
  }
  return d;
}

// The delay of block b of the relaxation dimension; a single block sits at the first delay.
f64 DelayOf(const Simulation& s, const f64* grid, u64 b) {
  if (s.blocks == 1) return s.first;
  return grid ? grid[b] : RArrGridValue(b, s.gridType, s.blocks, s.first, s.last);
}

// A new block of `points` points with x from start to end, appended to the set once `fill`
// (j, x, re, im) has written every point; 0x80001 when it cannot be made.
template <typename Fill>
ErrorCode AppendBlock(cVoData* set, u64 points, f64 start, f64 end, Fill fill) {
  auto* block = new (std::nothrow) cVoData(0);
  if (!block) return VO_ERR_ALLOC;
  if (ErrorCode status = block->Allocate(points, kBlockRows, GRID_LIN, start, end)) {
    delete block;
    return status;
  }
  f64* x = block->RowPointer(0);
  f64* re = block->RowPointer(1);
  f64* im = block->RowPointer(2);
  for (u64 j = 0; j < points; ++j) fill(j, x[j], re[j], im[j]);
  set->AddChild(block);
  return 0;
}

// One FID block with every decay weight multiplied by `factor`. Points before time 0 are
// silent when `silentBeforeZero` (the receiver was not yet open).
ErrorCode AppendFid(cVoData* set, const Simulation& s, f64 factor, bool silentBeforeZero) {
  return AppendBlock(set, s.points, s.start, s.TimeEnd(), [&](u64 j, f64& x, f64& re, f64& im) {
    const f64 t = s.Time(j);
    x = t;
    if (silentBeforeZero && t < -___EpsReal) {
      re = im = 0.0;
      return;
    }
    const f64 d = FidDecay(s, t, factor);
    const f64 phi = 2.0 * kPi * s.offset * t + s.phase;
    re = s.baseline + d * c_Cos(phi) + Noise(s.noise);
    im = s.baseline + d * c_Sin(phi) + Noise(s.noise);
  });
}

// ---- Experiments -----------------------------------------------------------------------------

ErrorCode SingleFid(cVoData* set, const Simulation& s) { return AppendFid(set, s, 1.0, true); }

// Saturation (sign 1) or inversion (sign 2) recovery: block b recovers as 1 - sign R(g_b).
ErrorCode Recovery(cVoData* set, const Simulation& s, f64 sign) {
  u32 status = 0;
  f64* grid = s.blocks > 1 ? NewRArrGrid(&status, s.gridType, s.first, s.last, s.blocks) : nullptr;
  if (s.blocks > 1 && !grid) return status ? status : VO_ERR_ALLOC;
  for (u64 b = 0; b < s.blocks && status == 0; ++b)
    status = AppendFid(set, s, 1.0 - sign * RelaxationFactor(s.relaxation, DelayOf(s, grid, b)), true);
  Kill(grid);
  return status;
}

ErrorCode SaturationRecovery(cVoData* set, const Simulation& s) { return Recovery(set, s, 1.0); }
ErrorCode InversionRecovery(cVoData* set, const Simulation& s) { return Recovery(set, s, 2.0); }

ErrorCode EchoTrain(cVoData* set, const Simulation& s) {
  const f64 tau = 2.0 * (s.echoDelay + s.pulse90);
  const f64 c = c_Cos(s.phase);
  const f64 sn = c_Sin(s.phase);
  return AppendBlock(set, s.points, 0.0, static_cast<f64>(s.points - 1) * tau, [&](u64 j, f64& x, f64& re, f64& im) {
    const f64 t = static_cast<f64>(j) * tau;
    const f64 r = RelaxationFactor(s.relaxation, t);
    x = t;
    re = s.baseline + r * c + Noise(s.noise);
    im = s.baseline + r * sn + Noise(s.noise);
  });
}

// Block b at pulse length g_b: the FID scaled by R(g_b) sin(pi g_b / (2 PW90)).
ErrorCode PulseLengthSeries(cVoData* set, const Simulation& s) {
  for (u64 b = 0; b < s.blocks; ++b) {
    const f64 g = DelayOf(s, nullptr, b);
    const f64 factor = RelaxationFactor(s.relaxation, g) * c_Sin(kPi * g / (2.0 * s.pulse90));
    if (ErrorCode status = AppendFid(set, s, factor, false)) return status;
  }
  return 0;
}

// The FID decay without phase in the real part; the noise grows from none in the first block
// to NOIS in the last, and the imaginary part is noise alone.
ErrorCode PhantomDecay(cVoData* set, const Simulation& s) {
  for (u64 b = 0; b < s.blocks; ++b) {
    const f64 sigma = b == 0 ? 0.0 : s.noise * static_cast<f64>(b) / static_cast<f64>(s.blocks - 1);
    const ErrorCode status = AppendBlock(set, s.points, s.start, s.TimeEnd(), [&](u64 j, f64& x, f64& re, f64& im) {
      const f64 t = s.Time(j);
      x = t;
      re = FidDecay(s, t, 1.0) + s.baseline + Noise(sigma);
      im = Noise(sigma);
    });
    if (status) return status;
  }
  return 0;
}

struct Experiment {
  const char* name;  // the value of EXP, compared exactly
  u32 needs;
  ErrorCode (*generate)(cVoData* set, const Simulation& s);
};

constexpr Experiment kExperiments[] = {
    {"S1P", NEEDS_DWELL, SingleFid},
    {"SR/S", NEEDS_DWELL | NEEDS_BLOCKS | NEEDS_DELAYS | NEEDS_RELAXATION, SaturationRecovery},
    {"IR/S", NEEDS_DWELL | NEEDS_BLOCKS | NEEDS_DELAYS | NEEDS_RELAXATION, InversionRecovery},
    {"CPMG", NEEDS_ECHO | NEEDS_RELAXATION, EchoTrain},
    {"ANGLE", NEEDS_DWELL | NEEDS_BLOCKS | NEEDS_DELAYS | NEEDS_RELAXATION | NEEDS_PULSE, PulseLengthSeries},
    {"Phantom decay", NEEDS_DWELL | NEEDS_BLOCKS, PhantomDecay},
};

const Experiment* FindExperiment(const char* name) {
  for (const Experiment& e : kExperiments)
    if (std::strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

// The 13 deviations -3, -2.5, ..., 3 of a log-normal component and the share of its weight
// that each carries: the normal density there, scaled so that the shares add up to 1, so a
// wide component weighs as much as a sharp one of the same weight.
constexpr u64 kSpreadPoints = 13;

struct Spread {
  f64 z[kSpreadPoints];
  f64 share[kSpreadPoints];
};

Spread MakeSpread() {
  Spread s{};
  f64 total = 0.0;
  for (u64 i = 0; i < kSpreadPoints; ++i) {
    s.z[i] = -3.0 + 0.5 * static_cast<f64>(i);
    s.share[i] = rExp(-0.5 * s.z[i] * s.z[i]);
    total += s.share[i];
  }
  for (f64& share : s.share) share /= total;
  return s;
}

}  // namespace

f64 vo::RelaxationFactor(const std::vector<RelaxationComponent>& components, f64 g) {
  static const Spread spread = MakeSpread();
  f64 sum = 0.0, norm = 0.0;
  for (const RelaxationComponent& c : components) {
    if (c.width == 0.0) {
      sum += c.weight * rExp(-g / c.time);
      norm += c.weight;
      continue;
    }
    const f64 sigma = c.width * kLn10;
    const f64 mu = rLog(1.0 / c.time);
    for (u64 i = 0; i < kSpreadPoints; ++i) {
      const f64 w = c.weight * spread.share[i];
      sum += w * rExp(-rExp(mu + spread.z[i] * sigma) * g);
      norm += w;
    }
  }
  return sum / norm;
}

ErrorCode vo::SimulateRelaxometryData(cVoData* node) {
  if (!node) return VO_ERR_MISSING_ARGUMENT;
  cVoData* set = node->LastChild();
  if (!set) return VO_ERR_MISSING_DATA_OBJECT;
  char name[cVoAsciPars::kReadLimit + 1] = {};
  if (set->parameters.FindKey("EXP", name, nullptr) == VO_ALL) return VO_ERR_MISSING_PARAMETERS;

  if (const Experiment* experiment = FindExperiment(name)) {
    Simulation simulation;
    if (ErrorCode status = ReadSimulation(set->parameters, experiment->needs, &simulation)) return status;
    if (ErrorCode status = experiment->generate(set, simulation)) return status;
  }
  set->SetType(DATA_TYPE_SIMULATION);
  Kill(set->experiment);
  set->experiment = NewCopyStr<char>(name);
  return 0;
}
