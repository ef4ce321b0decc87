// Bruker folder import, and export then import again, on any folder content. What must hold:
// a refused folder leaves the tree (and the set loaded before) as it was; a loaded set has
// NBLK blocks of BS points; a loaded set exports, and the exported folder imports again to
// the same parameters and the same samples (integers rescaled as the export documents).
//
// Input: parts "=== acqus", "=== acqu2s", "=== difflist" and "=== ser" or "=== fid"
// (fuzz/harness.h), each the content of that file; the data file part names the file read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/bruker_folder.h"
#include "app/core/bruker_raw_data.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/data/data_kinds.h"
#include "fuzz/harness.h"
#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/os/utf.h"

namespace {

bool SameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

std::string Text(const cVoData* set, const char* key) {
  char value[cVoAsciPars::kReadLimit + 1] = {};
  if (set->parameters.FindKey(key, value, nullptr) == VO_ALL) return "<missing>";
  return value;
}

// The gradient of each block as the set's block axis places it.
std::vector<double> Gradients(const cVoData* set) {
  vo::BlockAxis axis;
  vo::AcquisitionParameters(set->parameters).ReadBlockAxis(set->ChildCount(), &axis);
  return axis.Values();
}

u32 Import(cVoData* root, const fuzz::fs::path& file) {
  const std::u16string path = vo::os::ToUtf16(file.string());
  return BrukerImport(root, path.c_str());
}

void CheckSet(const cVoData* set) {
  const u64 nblk = set->parameters.GetQword("NBLK"), bs = set->parameters.GetQword("BS");
  FUZZ_CHECK(set->ChildCount() == nblk, "%llu blocks for NBLK %llu", (unsigned long long)set->ChildCount(),
             (unsigned long long)nblk);
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling())
    FUZZ_CHECK(block->rows == 3 && block->points == bs && block->TestFlags(DATA_FID), "a block is not 3 x BS");
}

// Export, import again, compare.
void RoundTrip(cVoData* set, const fuzz::fs::path& source) {
  const fuzz::fs::path target = fuzz::FreshScratch("bruker_out");
  const std::u16string folder = vo::os::ToUtf16(target.string());
  const u32 exported = BrukerExport(set, folder.c_str());
  FUZZ_CHECK(exported == 0, "a loaded set does not export: status %u", exported);
  cVoData again(0);
  const u32 imported = Import(&again, target / source.filename());
  FUZZ_CHECK(imported == 0, "the exported folder does not import: status %u", imported);
  const cVoData* copy = again.FirstChild();
  for (const char* key : {"BS", "NBLK", "SW", "DW", "XOFF", "GDLY", "SF", "F1", "SYF1", "GREC", "DIFFT", "PW90",
                          "PW180", "PGRAD", "LITDEL", "BIGDEL", "BYTORDA", "DTYPA"})
    FUZZ_CHECK(SameReal(set->parameters.GetReal(key), copy->parameters.GetReal(key)), "%s: %.17g, again %.17g", key,
               set->parameters.GetReal(key), copy->parameters.GetReal(key));
  for (const char* key : {"NUC", "PULPROG"})
    FUZZ_CHECK(Text(set, key) == Text(copy, key), "%s: \"%s\", again \"%s\"", key, Text(set, key).c_str(),
               Text(copy, key).c_str());
  const std::vector<double> gradients = Gradients(set), gradientsAgain = Gradients(copy);
  FUZZ_CHECK(std::equal(gradients.begin(), gradients.end(), gradientsAgain.begin(), gradientsAgain.end(), SameReal),
             "the gradients changed");

  const bool integers = set->parameters.GetQword("DTYPA") == 0;
  double largest = 0.0;
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling())
    for (u64 r = 1; r <= 2; ++r)
      for (u64 j = 0; j < block->points; ++j) largest = std::fmax(largest, std::fabs(block->RowPointer(r)[j]));
  const double scale = largest > 0.0 ? 1e7 / largest : 1.0;
  const cVoData* b = copy->FirstChild();
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling(), b = b->NextSibling()) {
    FUZZ_CHECK(b && b->points == block->points, "a block changed its length");
    for (u64 r = 1; r <= 2; ++r)
      for (u64 j = 0; j < block->points; ++j) {
        const double v = block->RowPointer(r)[j];
        const double expected = integers ? static_cast<double>(bruker::RoundToInt32(v * scale)) : v;
        FUZZ_CHECK(SameReal(b->RowPointer(r)[j], expected), "sample %llu of row %llu: %.17g, again %.17g",
                   (unsigned long long)j, (unsigned long long)r, expected, b->RowPointer(r)[j]);
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vo::os::ScriptedUiResponder ui;  // no dialog may wait for a person
  // A small ceiling, so that parameters asking for more than it are refused before anything
  // is allocated, as they would be above the machine's memory.
  vo::SetMemoryCeilingForTesting(u64{256} << 20);
  auto parts = fuzz::SplitParts(fuzz::Bytes(data, size));
  const char* dataName = parts.count("ser") ? "ser" : parts.count("fid") ? "fid" : nullptr;
  if (!dataName) return 0;
  const fuzz::fs::path folder = fuzz::FreshScratch("bruker_in");
  for (const char* name : {"acqus", "acqu2s", "difflist", "ser", "fid"})
    if (parts.count(name)) fuzz::WriteFile(folder / name, parts[name]);

  cVoData root(0);
  auto* earlier = new cVoData(0);
  earlier->parameters.AppendKey("OLD", "1", nullptr);
  root.AddChild(earlier);
  const u32 status = Import(&root, folder / dataName);
  if (std::getenv("FUZZ_VERBOSE")) std::fprintf(stderr, "import: status %u\n", status);
  if (status != 0) {
    FUZZ_CHECK(root.ChildCount() == 1 && root.FirstChild() == earlier && Text(earlier, "OLD") == "1",
               "a refused folder (status %u) changed the tree", status);
    return 0;
  }
  FUZZ_CHECK(root.ChildCount() == 2 && root.FirstChild() == earlier, "the set loaded before moved");
  cVoData* set = root.ChildAt(1);
  CheckSet(set);
  RoundTrip(set, folder / dataName);
  return 0;
}
