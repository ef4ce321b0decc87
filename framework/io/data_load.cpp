// LC_LOAD with its type dispatch and the two text readers (relaxation curve, field-cycling
// profile): two reals per line, "//" comment lines and empty lines before the data skipped,
// the data ending at the first empty line.
#include <cmath>
#include <new>
#include <vector>

#include "framework/context/app_context.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/io/data_io.h"
#include "framework/io/simulated_data.h"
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
// refused before it is read: every byte of it would take about 13 bytes of memory as points.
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

// A line that cVoFile ended at a Ctrl-Z or a NUL byte instead of a line feed, with more bytes
// after it: such a byte is no line end of a text file, and taking it for one would end the
// data early (a Ctrl-Z as the very last byte, the old end-of-file mark, is left alone).
bool EndedInsideTheFile(cVoFile* file) {
  const i64 at = file->position - file->windowStart - 1;
  if (at < 0 || at >= file->windowFill || file->window[at] == '\n') return false;
  const i64 more = file->FillBuffer(nullptr, 1);
  if (more > 0) --file->position;
  return more != 0;
}

bool IsSkippedBeforeData(const char* line) { return StringIsEmptyA(line) || StringStartsWithA(line, "//", true); }

// Reads the points of an open file; 27 when no data line comes before the end (or the file
// cannot be read), 28 for a line that is not two numbers or no points at all.
ErrorCode ReadPoints(cVoFile* file, Points* points) {
  char* line = nullptr;
  bool started = false;
  ErrorCode status = 0;
  for (;;) {
    const i64 got = file->ReadLine(&line);
    if (got < 0) {
      status = VO_ERR_ILLEGAL_FORMAT;
      break;
    }
    if (!line) break;  // the end of the file
    if (!started && IsSkippedBeforeData(line)) {
      if (got == 0) break;
      continue;
    }
    if (started && StringIsEmptyA(line)) break;
    started = true;
    f64 x = 0, y = 0;
    if (!ParsePoint(line, &x, &y) || (got > 0 && EndedInsideTheFile(file))) {
      status = VO_ERR_WRONG_INPUT_FORMAT;
      break;
    }
    points->x.push_back(x);
    points->y.push_back(y);
    if (got == 0) break;  // the last line had no line end
  }
  Kill(line);
  if (status != 0) return status;
  if (!started) return VO_ERR_ILLEGAL_FORMAT;
  return points->x.empty() ? VO_ERR_WRONG_INPUT_FORMAT : 0;
}

ErrorCode ReadTextFile(const wch* fileName, cVoFile* file, Points* points) {
  if (ErrorCode status = NameDataFile(file, fileName)) return status;
  if (!file->OpenExisting(0, false)) return VO_ERR_ILLEGAL_FORMAT;
  if (file->size > static_cast<i64>(kMaxDataFileBytes)) {
    file->Close();
    OsMessagefA(MSG_ERROR, "%s\nis larger than 16 MiB, far beyond any relaxation curve or profile",
                os::ToUtf8(file->name).c_str());
    return VO_ERR_ILLEGAL_FILE;
  }
  ErrorCode status = ReadPoints(file, points);
  file->Close();
  return status;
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
