// LC_LOAD with its type dispatch and the two text readers (relaxation curve, field-cycling
// profile): two reals per line, "//" comment lines and empty lines before the data skipped,
// the data ending at the first empty line.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context/app_context.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/io/data_io.h"
#include "framework/io/simulated_data.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/number_parse.h"
#include "runtime/number_text.h"
#include "runtime/numflags.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "runtime/special_reals.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"
#include "runtime/vo_file.h"

using namespace vo;

namespace {

struct Points {
  std::vector<f64> x, y;
};

// The largest text data file read. Relaxation curves and field-cycling profiles hold tens to
// thousands of points; 16 MiB holds 400 000 points even at 40 bytes a line. A larger file is
// refused, before it is read when its size says so and at the limit when it grows while it
// is read: every byte of it would take about 13 bytes of memory as points.
constexpr u64 kMaxDataFileBytes = u64{16} << 20;

ErrorCode NameDataFile(cVoFile* file, const wch* fileName) {
  if (fileName) return file->SetName(fileName, nullptr, nullptr) ? 0 : VO_ERR_ILLEGAL_FILE_NAME;
  return file->AskName(u"Select an existing text data file", nullptr, u"txt", u"Text files (txt)|*.txt|All files|*.*|",
                       FSD_MUST_EXIST, nullptr, nullptr)
             ? 0
             : VO_ERR_UNDEFINED_FILE;
}

const char* SkipBlanks(const char* text) {
  while (*text && static_cast<u8>(*text) <= 32) ++text;
  return text;
}

// x, an optional ",", then y; blanks may stand before each number and after the second, but
// nothing else: a third column or a note after the numbers would be dropped unseen. Both must
// be finite: "nan", "inf" and a number beyond the range of a double (4e400, 400 digits) are
// no point of a curve, and every later step would spread them over the whole set.
bool ParsePoint(const char* line, f64* x, f64* y) {
  u32 flags = 0;
  u64 used = 0;
  *x = StringToRealA(line, &flags, &used, 0);
  if ((flags & NUM_UNDEFINED) || !std::isfinite(*x)) return false;
  const char* rest = SkipBlanks(line + used);
  if (*rest == ',') ++rest;
  flags = 0;
  used = 0;
  *y = StringToRealA(rest, &flags, &used, 0);
  return !(flags & NUM_UNDEFINED) && std::isfinite(*y) && *SkipBlanks(rest + used) == 0;
}

bool IsSkippedBeforeData(const char* line) { return StringIsEmptyA(line) || StringStartsWithA(line, "//", true); }

// The lines of a text as cVoFile::ReadLine reads them: a line feed ends a line (a CR before
// it is dropped), and so do a Ctrl-Z and a NUL byte; a last line without an end counts too.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  // The next line; false at the end of the text. `endedInside`: a Ctrl-Z or a NUL byte ended
  // it with more bytes after it. Such a byte is no line end of a text file, and taking it for
  // one would end the data early (a Ctrl-Z as the very last byte, the old end-of-file mark, is
  // left alone).
  bool Next(std::string* line, bool* endedInside) {
    if (at_ >= text_.size()) return false;
    u64 end = at_;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != kCtrlZ && text_[end] != 0) ++end;
    const bool ended = end < text_.size();
    *endedInside = ended && text_[end] != '\n' && end + 1 < text_.size();
    u64 length = end - at_;
    if (ended && text_[end] == '\n' && length > 0 && text_[end - 1] == '\r') --length;
    line->assign(text_.substr(at_, length));
    at_ = ended ? end + 1 : end;
    return true;
  }

 private:
  static constexpr char kCtrlZ = 26;
  std::string_view text_;
  u64 at_ = 0;
};

// Reads the points of a file's text: Illegal format when no data line comes before the end,
// Wrong input format for a line that is not two numbers or no points at all.
ErrorCode ReadPoints(std::string_view text, Points* points) {
  TextLines lines(text);
  std::string line;
  bool endedInside = false, started = false;
  while (lines.Next(&line, &endedInside)) {
    if (!started && IsSkippedBeforeData(line.c_str())) continue;
    if (started && StringIsEmptyA(line.c_str())) break;
    started = true;
    f64 x = 0, y = 0;
    if (!ParsePoint(line.c_str(), &x, &y) || endedInside) return VO_ERR_WRONG_INPUT_FORMAT;
    points->x.push_back(x);
    points->y.push_back(y);
  }
  if (!started) return VO_ERR_ILLEGAL_FORMAT;
  return points->x.empty() ? VO_ERR_WRONG_INPUT_FORMAT : 0;
}

// The whole text of the open file, but never more than kMaxDataFileBytes of it. The size at
// open is only what the file held then: one that grows while it is read, or a device whose
// size says 0, is read only up to the limit and then refused like a file that was too large
// from the start. Illegal format when the file cannot be read, Illegal file when it holds more
// than the limit.
ErrorCode ReadBounded(cVoFile* file, std::string* text) {
  constexpr u64 kChunk = u64{64} << 10;  // read at a time past the size known at open
  // The size at open and one byte more, which shows the end (or that the file grew), first.
  const u64 known = static_cast<u64>(std::max<i64>(file->size, 0));
  u64 wanted = std::min(known, kMaxDataFileBytes) + 1;
  for (;;) {
    const u64 at = text->size();
    // Grown as usual, but never beyond the limit and the one byte that shows it is passed.
    if (at + wanted > text->capacity())
      text->reserve(std::min<u64>(std::max<u64>(2 * text->capacity(), at + wanted), kMaxDataFileBytes + 1));
    text->resize(at + wanted);
    const i64 got = FileReadBinary(file->handle, text->data() + at, wanted);
    text->resize(at + static_cast<u64>(std::max<i64>(got, 0)));
    if (got < 0) return VO_ERR_ILLEGAL_FORMAT;
    if (text->size() > kMaxDataFileBytes) return VO_ERR_ILLEGAL_FILE;
    if (static_cast<u64>(got) < wanted) return 0;  // the end of the file
    wanted = std::min(kChunk, kMaxDataFileBytes + 1 - text->size());
  }
}

ErrorCode RefuseLargeFile(cVoFile* file) {
  file->Close();
  OsMessagefA(MSG_ERROR, "%s\nis larger than 16 MiB, far beyond any relaxation curve or profile",
              os::ToUtf8(file->name).c_str());
  return VO_ERR_ILLEGAL_FILE;
}

ErrorCode ReadTextFile(const wch* fileName, cVoFile* file, Points* points) {
  if (ErrorCode status = NameDataFile(file, fileName)) return status;
  if (!file->OpenExisting(0, false)) return VO_ERR_ILLEGAL_FORMAT;
  // A file already too large is refused before a byte of it is read.
  if (file->size > static_cast<i64>(kMaxDataFileBytes)) return RefuseLargeFile(file);
  std::string text;
  const ErrorCode read = ReadBounded(file, &text);
  if (read == VO_ERR_ILLEGAL_FILE) return RefuseLargeFile(file);
  file->Close();
  return read ? read : ReadPoints(text, points);
}

void DescribeSource(cVoData* node, const cVoFile& file) {
  Kill(node->fileName);
  Kill(node->folder);
  Kill(node->path);
  node->fileName = file.NewFileName();
  node->folder = file.NewFolder();
  node->path = vo::NewCopyStr<wch>(file.name);
}

// Rows 0 (x) and 1 (y) over the x range of the points.
ErrorCode FillRows(cVoData* node, const Points& points, f64* smallest, f64* largest) {
  f64 lo = ___NAN, hi = ___NAN;
  for (f64 x : points.x) {
    if (rIsNAN(x)) continue;
    if (rIsNAN(lo) || x < lo) lo = x;
    if (rIsNAN(hi) || x > hi) hi = x;
  }
  *smallest = lo;
  *largest = hi;
  const u64 n = points.x.size();
  if (ErrorCode status = node->Allocate(n, 2, 0, lo, hi)) return status;
  if (ErrorCode status = node->SetRow(points.x.data(), n, 0)) return status;
  return node->SetRow(points.y.data(), n, 1);
}

void SetExperiment(cVoData* node, const char* name) {
  node->parameters.AppendKey("EXP", name, nullptr);
  Kill(node->experiment);
  node->experiment = vo::NewCopyStr<char>(name);
}

// The import request of EV_IMPORT lives only while the event runs.
ErrorCode AskApplicationToImport(AppContext* context, u64 type, const wch* fileName) {
  ImportRequest request{type, context->dataRoot, fileName, 0};
  context->argument = reinterpret_cast<u64>(&request);
  return static_cast<ErrorCode>(SendEvent(context, EV_IMPORT));
}

bool MayAskApplication(const AppContext* context) { return context->callback && !(context->flags & CTX_QUIET); }

}  // namespace

ErrorCode vo::ReadRelaxCurve(cVoData* root, const wch* fileName) {
  if (!root) return VO_ERR_MISSING_DATA_OBJECT;
  cVoFile file;
  Points points;
  if (ErrorCode status = ReadTextFile(fileName, &file, &points)) return status;
  root->Clear();
  auto* set = new (std::nothrow) cVoData(0);
  if (!set) return VO_ERR_ALLOC;
  root->AddChild(set);
  set->SetType(DATA_TYPE_RELAXCURVE);
  DescribeSource(set, file);
  f64 smallest = 0, largest = 0;
  if (ErrorCode status = FillRows(set, points, &smallest, &largest)) return status;
  char count[32];
  QwordToBufferA(points.x.size(), count, 10);
  set->parameters.AppendKey("NBLK", count, nullptr);
  // The curve's points lie at their own x values (row 0), on no grid: its parameters state
  // only their range.
  vo::BlockAxisText range = vo::TextOf(vo::BlockAxis{GRID_LIN, smallest, largest, points.x.size(), {}, {}});
  range.grid.clear();
  if (ErrorCode status = vo::WriteBlockAxis(range, &set->parameters)) return status;
  SetExperiment(set, "Relax Curve");
  return 0;
}

ErrorCode vo::ReadFfcProfile(cVoData* root, const wch* fileName) {
  if (!root) return VO_ERR_MISSING_DATA_OBJECT;
  cVoFile file;
  Points points;
  if (ErrorCode status = ReadTextFile(fileName, &file, &points)) return status;
  root->Clear();
  root->SetType(DATA_TYPE_FFCPROFILE);
  DescribeSource(root, file);
  f64 smallest = 0, largest = 0;
  if (ErrorCode status = FillRows(root, points, &smallest, &largest)) return status;
  SetExperiment(root, "FFC Profile");
  return 0;
}

ErrorCode vo::LoadDataByType(cVoData* root, u64 type, const wch* fileName) {
  switch (type) {
    case DATA_TYPE_RELAXCURVE: return ReadRelaxCurve(root, fileName);
    case DATA_TYPE_FFCPROFILE: return ReadFfcProfile(root, fileName);
    case DATA_TYPE_SIMULATION: return SimulateRelaxometryData(root);
    // Named types the library does not read.
    case DATA_TYPE_TEXT: case DATA_TYPE_JSON: case DATA_TYPE_XML: case DATA_TYPE_JCAMP:
    case DATA_TYPE_EXCEL: case DATA_TYPE_CLIPBOARD:
      return VO_ERR_NOT_IMPLEMENTED;
    default: return VO_ERR_UNKNOWN_DATA_SOURCE;
  }
}

void vo::CmdLoad(AppContext* context) {
  const auto* request = reinterpret_cast<const LoadRequest*>(context->argument);
  if (!request) return;
  if ((request->flags & LOAD_NAME_GIVEN) && !request->fileName) {
    context->status = VO_ERR_MISSING_FILE;
    return;
  }
  cVoData* created = nullptr;
  if (!context->dataRoot) context->dataRoot = created = new cVoData(0);
  const u64 type = request->type & 0xFFFFFFFFu;

  // A simulation fills a new set that carries the caller's parameters.
  cVoData* simulated = nullptr;
  ErrorCode status = 0;
  if (type == DATA_TYPE_SIMULATION) {
    simulated = new (std::nothrow) cVoData(0);
    if (simulated) {
      context->dataRoot->AddChild(simulated);
      if (request->parameters) status = simulated->parameters.AppendLine(request->parameters);
    } else {
      status = VO_ERR_ALLOC;
    }
  }
  if (status == 0) status = LoadDataByType(context->dataRoot, type, request->fileName);
  if (status == VO_ERR_UNKNOWN_DATA_SOURCE && MayAskApplication(context))
    status = AskApplicationToImport(context, type, request->fileName);

  // A failed load leaves the tree as it was: no half-made set, no root made for it.
  if (status != 0 && simulated) delete simulated;
  if (status != 0 && created && context->dataRoot == created) {
    delete created;
    context->dataRoot = nullptr;
  }
  context->status = status;
}
