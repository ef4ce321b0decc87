// Helpers of the engine tests: a context whose callback records events and task reports,
// small data trees, a field-by-field tree comparison and an in-memory diffusion data set.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/commands/lib_command.h"
#include "framework/data/data_kinds.h"
#include "framework/data/vo_data.h"
#include "framework/engine/evp.h"
#include "framework/engine/task_scripts.h"
#include "realarray/grids.h"
#include "runtime/os/scripted_ui.h"
#include "scalar/random.h"

namespace engine_test {

// What a task report carried.
struct Report {
  u64 id, mode;
  u32 flags;
  u64 level, zone, block;
  std::string label, parameters, text;
};

struct Recorder {
  std::vector<u32> events;
  std::vector<Report> reports;
  u64 stepsDone = 0;
  void Clear() {
    events.clear();
    reports.clear();
    stepsDone = 0;
  }
};

inline Recorder* gRecorder = nullptr;

inline std::string Text(const char* s) { return s ? s : "<null>"; }

inline u64 RecordingCallback(u32 event, AppContext* context) {
  if (!gRecorder) return 0;
  gRecorder->events.push_back(event);
  if (event == EV_TASK_REPORT) {
    const auto* r = reinterpret_cast<const Evp*>(context->argument);
    gRecorder->reports.push_back(
        {r->id, r->mode, r->flags, r->level, r->zone, r->block, Text(r->label), Text(r->parameters), Text(r->report)});
  }
  if (event == EV_STEP_DONE) ++gRecorder->stepsDone;
  return 0;
}

// A context with the recording callback; message boxes go to a scripted responder.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gRecorder = &recorder;
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    context->callback = RecordingCallback;
    ui = std::make_unique<vo::os::ScriptedUiResponder>();
  }
  void TearDown() override {
    ui.reset();
    LibCommand(LC_FREE, context);
    gRecorder = nullptr;
  }
  // Runs a script with LC_RUN_SCRIPT; returns the command's status.
  ErrorCode RunScript(const char* script) {
    recorder.Clear();
    context->argument = reinterpret_cast<u64>(script);
    LibCommand(LC_RUN_SCRIPT, context);
    return context->status;
  }
  cVoData* Root() const { return context->dataRoot; }
  cVoData* Set(u64 i) const { return context->dataRoot->ChildAt(i); }

  AppContext* context = nullptr;
  Recorder recorder;
  std::unique_ptr<vo::os::ScriptedUiResponder> ui;
};

// A block of n points whose rows are x, re and im given by functions of the point index.
template <typename X, typename Re, typename Im>
cVoData* NewBlock(u64 n, u32 kind, X x, Re re, Im im) {
  auto* block = new cVoData(0);
  EXPECT_EQ(block->Allocate(n, 3, GRID_LIN, x(0), x(n - 1)), 0u);
  for (u64 i = 0; i < n; ++i) {
    block->RowPointer(0)[i] = x(i);
    block->RowPointer(1)[i] = re(i);
    block->RowPointer(2)[i] = im(i);
  }
  block->SetFlags(kind, false);
  return block;
}

// A node holding a curve: row 0 the abscissa, row 1 the ordinate.
inline cVoData* NewCurve(const std::vector<f64>& x, const std::vector<f64>& y) {
  auto* node = new cVoData(0);
  EXPECT_EQ(node->Allocate(x.size(), 2, 0, x.front(), x.back()), 0u);
  for (u64 i = 0; i < x.size(); ++i) {
    node->RowPointer(0)[i] = x[i];
    node->RowPointer(1)[i] = y[i];
  }
  return node;
}

// Every field of two trees, children and attached nodes included (the root's snapshot link
// is not followed).
inline void ExpectSameNode(const cVoData* a, const cVoData* b, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  EXPECT_EQ(a->dataFlags, b->dataFlags);
  EXPECT_EQ(a->type, b->type);
  EXPECT_EQ(Text(a->typeName), Text(b->typeName));
  EXPECT_EQ(Text(a->experiment), Text(b->experiment));
  EXPECT_EQ(a->processingState, b->processingState);
  EXPECT_EQ(Text(a->parameters.Text()), Text(b->parameters.Text()));
  EXPECT_EQ(Text(a->storedScript), Text(b->storedScript));
  EXPECT_EQ(a->gridType, b->gridType);
  EXPECT_EQ(std::memcmp(&a->xStart, &b->xStart, sizeof(f64)), 0);
  EXPECT_EQ(std::memcmp(&a->xEnd, &b->xEnd, sizeof(f64)), 0);
  EXPECT_EQ(a->displayScale, b->displayScale);
  EXPECT_EQ(a->displayOffset, b->displayOffset);
  EXPECT_EQ(Text(a->xUnit), Text(b->xUnit));
  ASSERT_EQ(a->rows, b->rows);
  ASSERT_EQ(a->points, b->points);
  ASSERT_EQ(a->matrix == nullptr, b->matrix == nullptr);
  if (a->matrix) {
    EXPECT_EQ(std::memcmp(a->matrix, b->matrix, a->rows * a->points * sizeof(f64)), 0);
    EXPECT_EQ(std::memcmp(a->results, b->results, a->rows * cVoData::kResultSlots * sizeof(f64)), 0);
    EXPECT_EQ(std::memcmp(a->rowFlags, b->rowFlags, a->rows * sizeof(u32)), 0);
    EXPECT_EQ(std::memcmp(a->pointFlags, b->pointFlags, a->points * sizeof(u32)), 0);
  }
  EXPECT_EQ(std::memcmp(a->stepParameters, b->stepParameters, sizeof(a->stepParameters)), 0);
  ASSERT_EQ(a->ChildCount(), b->ChildCount());
  u64 i = 0;
  for (const cVoData *ca = a->FirstChild(), *cb = b->FirstChild(); ca; ca = ca->NextSibling(), cb = cb->NextSibling())
    ExpectSameNode(ca, cb, where + "/" + std::to_string(i++));
  if (a->FindParent()) ExpectSameNode(a->older, b->older, where + "/attached");
}

// ---- An in-memory diffusion data set ------------------------------------------------------

struct Line {
  f64 hz;         // offset from the carrier
  f64 amplitude;
  f64 diffusion;  // cm^2/s
};

struct DiffusionSet {
  u64 blocks = 16;
  u64 points = 4096;        // complex points per FID
  f64 sw = 5000.0;          // Hz
  f64 syf1 = 500.0;         // MHz
  f64 litdel = 0.002;       // s
  f64 bigdel = 0.1;         // s
  f64 gFirst = 2.0;         // G/cm
  f64 gLast = 50.0;
  f64 t2 = 0.1;             // s
  f64 noise = 0.002;        // standard deviation per part
  const char* nucleus = "1H";
  f64 gammaRatio = 1.0;     // the nucleus's gamma over the proton's
  bool squareRamp = false;  // gradients evenly spaced in g^2, given as GRADLIST
  std::vector<Line> lines{{-600.0, 1.0, 1e-5}, {400.0, 0.8, 1e-6}, {900.0, 0.5, 1e-6}};

  f64 Gradient(u64 i) const {
    const f64 u = blocks > 1 ? static_cast<f64>(i) / static_cast<f64>(blocks - 1) : 0.0;
    if (!squareRamp) return gFirst + u * (gLast - gFirst);
    return std::sqrt(gFirst * gFirst + u * (gLast * gLast - gFirst * gFirst));
  }
  // The step's own formula of the gradient factor.
  f64 B(u64 i) const {
    const f64 gamma = 267.5153361426958 * gammaRatio;
    const f64 f = (gamma * litdel) * (gamma * litdel) * (bigdel - litdel * 0.3333333333333333);
    const f64 g = Gradient(i);
    return g * g * f * 10000.0;
  }
};

inline std::string Number(f64 v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A data set node as the Bruker import makes it: the parameters on the set, one FID block per
// gradient step.
inline cVoData* NewDiffusionSet(const DiffusionSet& d) {
  auto* set = new cVoData(0);
  set->SetType(DATA_TYPE_BRUKER);
  const f64 dw = 1.0 / d.sw;
  auto& p = set->parameters;
  p.AppendKey("BS", std::to_string(d.points).c_str(), nullptr);
  p.AppendKey("NBLK", std::to_string(d.blocks).c_str(), nullptr);
  p.AppendKey("SW", Number(d.sw).c_str(), nullptr);
  p.AppendKey("DW", Number(dw).c_str(), nullptr);
  p.AppendKey("XOFF", Number(dw / 2).c_str(), nullptr);
  p.AppendKey("GDLY", "0", nullptr);
  p.AppendKey("NUC", d.nucleus, nullptr);
  p.AppendKey("SYF1", Number(d.syf1).c_str(), nullptr);
  p.AppendKey("LITDEL", Number(d.litdel).c_str(), nullptr);
  p.AppendKey("BIGDEL", Number(d.bigdel).c_str(), nullptr);
  p.AppendKey("BINI", Number(d.Gradient(0)).c_str(), nullptr);
  p.AppendKey("BEND", Number(d.Gradient(d.blocks - 1)).c_str(), nullptr);
  p.AppendKey("BGRD", "Lin", nullptr);
  p.AppendKey("BUNIT", "G/cm", nullptr);
  if (d.squareRamp) {
    std::string list;
    for (u64 i = 0; i < d.blocks; ++i) list += (i ? " " : "") + Number(d.Gradient(i));
    p.AppendKey("GRADLIST", list.c_str(), nullptr);
  }
  vo::SeedUniformGenerator(12345);
  for (u64 b = 0; b < d.blocks; ++b) {
    std::vector<f64> re(d.points, 0.0), im(d.points, 0.0);
    for (const Line& line : d.lines) {
      const f64 a = line.amplitude * std::exp(-line.diffusion * d.B(b));
      for (u64 k = 0; k < d.points; ++k) {
        const f64 t = dw / 2 + static_cast<f64>(k) * dw;
        const f64 envelope = a * std::exp(-t / d.t2);
        re[k] += envelope * std::cos(2 * M_PI * line.hz * t);
        im[k] += envelope * std::sin(2 * M_PI * line.hz * t);
      }
    }
    for (u64 k = 0; k < d.points; ++k) {
      re[k] += pRgNormal(0.0, d.noise);
      im[k] += pRgNormal(0.0, d.noise);
    }
    set->AddChild(NewBlock(
        d.points, DATA_FID, [&](u64 k) { return dw / 2 + static_cast<f64>(k) * dw; }, [&](u64 k) { return re[k]; },
        [&](u64 k) { return im[k]; }));
  }
  return set;
}

// The desktop program's FID processing of data set i with its default settings.
inline std::string DefaultFidScript(u64 i) {
  const std::string z = std::to_string(i);
  return "#NORMALIZE, 1, 9, 1z" + z + ", , 1.0\r\n" + "#GROUPDELAY, 1, 0, 0z" + z + "\r\n" +
         "#APODIZE, 2, 9, 1z" + z + ", , 0,-1, 4\r\n" + "#APODIZE, 4, 0, 0z" + z + ", , 0,-1, 2\r\n" +
         "#ZEROFILL, 1, 0, 0z" + z + ", , 1, 0\r\n" + "#FOURIER, 1, 0, 0z" + z + "\r\n" + "#PHASING, 1, 3, 1z" + z +
         "\r\n" + "#BASELINE, 1, 3, 1z" + z + "\r\n";
}

// The desktop program's VIZA line with its default settings.
inline std::string DefaultVizaLine(u64 i) {
  return "#VIZA, 1, 0, 1z" + std::to_string(i) + ", , 128, 2, 1e-08, 2.5e-05, 1, 0\r\n";
}

inline std::string QArrayLine(u64 i, u32 mode, const char* from = "0", const char* to = "-1") {
  return "#QARRAY, " + std::to_string(mode) + ", 2048, 1z" + std::to_string(i) + ", , " + from + ", " + to + "\r\n";
}

}  // namespace engine_test
