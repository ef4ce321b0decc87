// The text-file loaders of the evaluation engine (relaxation curve, field-cycling profile)
// on any file content. What must hold: a refused file leaves the tree as it was; a loaded
// one gives two rows (x, y) of as many points as the file has data lines, the number of
// points standing in NBLK for a curve.
#include <string>

#include "framework/io/data_io.h"
#include "framework/data/vo_data.h"
#include "fuzz/harness.h"
#include "runtime/os/utf.h"

using namespace vo;

namespace {

// The data lines as the loaders count them: comment and empty lines before the data are
// skipped, and the data end at the first empty line after them.
size_t DataLines(const std::string& content) {
  size_t count = 0, start = 0;
  bool started = false;
  while (start < content.size()) {
    size_t end = content.find_first_of(std::string("\n\x1a\0", 3), start);
    const bool last = end == std::string::npos;
    if (last) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && !last && content[end] == '\n') line.pop_back();
    size_t first = 0;
    while (first < line.size() && line[first] >= 1 && line[first] <= 32) ++first;
    const bool blank = first == line.size();
    if (!started && (blank || line.compare(first, 2, "//") == 0)) {
      start = end + 1;
      continue;
    }
    if (started && blank) break;
    started = true;
    ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(fuzz::Bytes(data, size));
  const fuzz::fs::path folder = fuzz::FreshScratch("loaders");
  const fuzz::fs::path file = folder / "curve.txt";
  fuzz::WriteFile(file, content);
  const std::u16string path = vo::os::ToUtf16(file.string());

  for (int kind = 0; kind < 2; ++kind) {
    cVoData root(0);
    auto* earlier = new cVoData(0);
    earlier->parameters.AppendKey("OLD", "1", nullptr);
    root.AddChild(earlier);
    const ErrorCode status = kind == 0 ? ReadRelaxCurve(&root, path.c_str()) : ReadFfcProfile(&root, path.c_str());
    if (status != 0) {
      FUZZ_CHECK(root.ChildCount() == 1 && root.FirstChild() == earlier && root.rows == 0,
                 "a refused file (status %u) changed the tree", status);
      continue;
    }
    const cVoData* node = kind == 0 ? root.FirstChild() : &root;
    FUZZ_CHECK(node && node->rows == 2 && node->points >= 1 && node->matrix, "a loaded file gave no two rows");
    const size_t lines = DataLines(content);
    FUZZ_CHECK(node->points == lines, "%llu points from %zu data lines", (unsigned long long)node->points, lines);
    if (kind == 0)
      FUZZ_CHECK(node->parameters.GetReal("NBLK") == static_cast<double>(node->points), "NBLK is not the point count");
  }
  return 0;
}
