// Task scripts through LC_RUN_SCRIPT, as any program that loads the library may run them, on
// a small tree: one data set of FIDs as the Bruker import makes it and one of spectra after
// the desktop program's FID processing. What must hold: every script ends, within memory
// (sizes a script asks for beyond the memory ceiling are refused before anything is
// allocated); a script that fails leaves the tree exactly as it was.
#include <cmath>
#include <ctime>
#include <cstring>
#include <string>

#include "framework/commands/lib_command.h"
#include "framework/data/data_kinds.h"
#include "framework/data/vo_data.h"
#include "fuzz/harness.h"
#include "realarray/grids.h"
#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"

namespace {

constexpr u64 kBlocks = 4, kPoints = 64;

cVoData* NewBlock(const double* re, const double* im, double dw) {
  auto* block = new cVoData(0);
  block->Allocate(kPoints, 3, GRID_LIN, dw / 2, dw / 2 + dw * (kPoints - 1));
  for (u64 k = 0; k < kPoints; ++k) {
    block->RowPointer(0)[k] = dw / 2 + dw * static_cast<double>(k);
    block->RowPointer(1)[k] = re[k];
    block->RowPointer(2)[k] = im[k];
  }
  block->SetFlags(DATA_FID, false);
  return block;
}

cVoData* NewFidSet() {
  auto* set = new cVoData(0);
  set->SetType(DATA_TYPE_BRUKER);
  const double sw = 5000.0, dw = 1.0 / sw;
  const char* keys[][2] = {{"BS", "64"},         {"NBLK", "4"},      {"SW", "5000"},   {"DW", "0.0002"},
                           {"XOFF", "0.0001"},   {"GDLY", "2.4"},    {"NUC", "1H"},    {"SYF1", "400.13"},
                           {"LITDEL", "0.002"},  {"BIGDEL", "0.1"},  {"BINI", "2"},    {"BEND", "50"},
                           {"BGRD", "Lin"},      {"BUNIT", "G/cm"}};
  for (const auto& kv : keys) set->parameters.AppendKey(kv[0], kv[1], nullptr);
  for (u64 b = 0; b < kBlocks; ++b) {
    double re[kPoints], im[kPoints];
    const double g = 2.0 + 16.0 * static_cast<double>(b);
    const double a = std::exp(-1e-5 * g * g * 8.0);
    for (u64 k = 0; k < kPoints; ++k) {
      const double t = dw / 2 + dw * static_cast<double>(k);
      re[k] = a * std::exp(-t / 0.01) * std::cos(2 * M_PI * 600.0 * t);
      im[k] = a * std::exp(-t / 0.01) * std::sin(2 * M_PI * 600.0 * t);
    }
    set->AddChild(NewBlock(re, im, dw));
  }
  return set;
}

// The application's answers: none, except that a fit still running after 50 ms of processor
// time is stopped, as a person stops it in the program. A fit's own cap of evaluations bounds
// its work, but on the long curves a zero fill makes (an ILT over 16384 points of every curve)
// that work takes hours under the coverage instrumentation. The stop is what matters here, not
// the fit's result: a script with an ILT line runs several fits, and a longer allowance only
// slows every such input down.
constexpr double kFitSeconds = 0.05;

u64 Answer(u32 event, AppContext* context) {
  static std::clock_t fitStart = 0;
  if (event == EV_FIT_START) {
    fitStart = std::clock();
    context->result = 0;
  }
  if (event == EV_FIT_PROGRESS && double(std::clock() - fitStart) > kFitSeconds * CLOCKS_PER_SEC) context->result = 1;
  return 0;
}

// Everything a script may change, node by node (snapshot links of the root aside).
void Fingerprint(const cVoData* node, bool root, std::string* out) {
  auto add = [&](const void* p, size_t n) { out->append(static_cast<const char*>(p), n); };
  auto text = [&](const char* s) { out->append(s ? s : "<null>").push_back('\0'); };
  add(&node->dataFlags, sizeof node->dataFlags);
  add(&node->type, sizeof node->type);
  text(node->parameters.Text());
  text(node->xUnit);
  add(&node->rows, sizeof node->rows);
  add(&node->points, sizeof node->points);
  add(&node->gridType, sizeof node->gridType);
  add(&node->xStart, sizeof node->xStart);
  add(&node->xEnd, sizeof node->xEnd);
  if (node->matrix) {
    add(node->matrix, node->rows * node->points * sizeof(f64));
    add(node->rowFlags, node->rows * sizeof(u32));
    add(node->pointFlags, node->points * sizeof(u32));
  }
  const u64 children = node->ChildCount();
  add(&children, sizeof children);
  for (const cVoData* child = node->FirstChild(); child; child = child->NextSibling()) Fingerprint(child, false, out);
  if (!root && node->older) Fingerprint(node->older, false, out);
}

std::string FingerprintOf(const cVoData* root) {
  std::string out;
  if (root) Fingerprint(root, true, &out);
  return out;
}

struct Engine {
  AppContext* context = nullptr;
  cVoData* pattern = nullptr;  // the tree every script starts from
  vo::os::ScriptedUiResponder ui;
  Engine() {
    context = LibCommand(LC_CREATE, nullptr);
    context->callback = Answer;
    pattern = new cVoData(0);
    pattern->AddChild(NewFidSet());
    pattern->AddChild(NewFidSet());
    context->dataRoot = pattern;
    const char* processing =
        "#NORMALIZE, 1, 9, 1z1, , 1.0\r\n#GROUPDELAY, 1, 0, 0z1\r\n#APODIZE, 4, 0, 0z1, , 0,-1, 2\r\n"
        "#ZEROFILL, 1, 0, 0z1, , 1, 0\r\n#FOURIER, 1, 0, 0z1\r\n";
    context->argument = reinterpret_cast<u64>(processing);
    context->flags |= CTX_NO_SNAPSHOT;
    LibCommand(LC_RUN_SCRIPT, context);
    context->flags &= ~CTX_NO_SNAPSHOT;
    FUZZ_CHECK(context->status == 0, "the pattern tree's processing failed: %u", context->status);
    context->dataRoot = nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  // A small ceiling, so that sizes asking for more than it are refused before anything is
  // allocated, as they would be above the machine's memory.
  vo::SetMemoryCeilingForTesting(u64{256} << 20);
  AppContext* context = engine.context;
  std::string script(fuzz::Bytes(data, size));
  script = script.substr(0, script.find('\0'));

  delete context->dataRoot;
  context->dataRoot = new cVoData(*engine.pattern);
  const std::string before = FingerprintOf(context->dataRoot);
  context->argument = reinterpret_cast<u64>(script.c_str());
  context->status = 0;
  LibCommand(LC_RUN_SCRIPT, context);
  if (context->status != 0)
    FUZZ_CHECK(FingerprintOf(context->dataRoot) == before, "a script that failed with %u changed the tree",
               context->status);
  return 0;
}
