// LC_EXPORT with its type dispatch, the CSV result table and LC_WRITE_TEXT_FILE.
//
// The CSV text is collected in a growing buffer and written out in large chunks, so any
// number of blocks, rows and points fits; a block shorter than the first one leaves its
// fields empty where it has no points instead of being read past its end.
#include <algorithm>
#include <string>

#include "framework/context/app_context.h"
#include "framework/io/data_io.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/number_text.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/vo_file.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr u64 kFlushSize = 1 << 16;
constexpr i32 kAllDigits = 0;
constexpr i32 kDataDigits = 6;

// The blocks of one export: the start node and, with CSV_EACH_CHILD, its later siblings.
struct CsvLayout {
  cVoData* start = nullptr;
  u64 points = 0;
  u64 rows = 0;
  u64 blocks = 0;
  u32 options = 0;
  bool Has(u32 bit) const { return (options & bit) != 0; }
  u64 FirstRow() const { return Has(CSV_NO_X) ? 1 : 0; }
};

class CsvWriter {
 public:
  explicit CsvWriter(cVoFile* file) : file_(file) {}
  void Text(const char* text) { buffer_ += text; }
  void Field(const char* text) {
    buffer_ += ',';
    buffer_ += text;
  }
  void Real(f64 value, i32 digits) {
    char text[64];
    RealToBufferA(value, text, digits, 10);
    buffer_ += text;
  }
  void Number(u64 value) { buffer_ += std::to_string(value); }
  void Hex(u32 value) {
    char text[16];
    DwordToBufferA(value, text, 16);
    buffer_ += text;
  }
  void Commas(u64 n) { buffer_.append(n, ','); }
  // Ends a line; writes the collected text out once it has grown large.
  bool EndLine() {
    buffer_ += kLineEnd;
    return buffer_.size() < kFlushSize || Flush();
  }
  bool Flush() {
    bool ok = buffer_.empty() || file_->WriteBlock(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  cVoFile* file_;
  std::string buffer_;
};

cVoData* StartNode(cVoData* node, u32 options) {
  cVoData* start = node;
  if (options & CSV_EACH_CHILD) start = start->FirstChild();
  // The root's older link is its snapshot, not an attached result.
  if (start && (options & CSV_ATTACHED)) start = start->FindParent() ? start->older : nullptr;
  return start;
}

CsvLayout MeasureBlocks(cVoData* start, u32 options) {
  CsvLayout layout;
  layout.start = start;
  layout.options = options;
  layout.points = start->points;
  layout.rows = start->rows;
  layout.blocks = 1;
  if (options & CSV_EACH_CHILD)
    for (cVoData* block = start->NextSibling(); block; block = block->NextSibling()) {
      layout.rows = std::min(layout.rows, block->rows);
      ++layout.blocks;
    }
  if (options & CSV_TWO_ROWS) layout.rows = std::min<u64>(layout.rows, 2);
  return layout;
}

ErrorCode NameCsvFile(cVoFile* file, cVoData* start, const wch* path) {
  if (path) return file->SetName(path, nullptr, nullptr) ? 0 : VO_ERR_ILLEGAL_FILE_NAME;
  cVoData* holder = start->FindWithParameters();
  return file->AskName(u"Select a new CSV file", holder ? holder->folder : nullptr, u"csv",
                       u"Comma-Separated Values (*.csv)|*.csv|All files (*.*)|*.*|", 5, nullptr, nullptr)
             ? 0
             : VO_ERR_UNDEFINED_FILE;
}

// "Block" and the block numbers, each above the first column of its block.
bool WriteBlockHeader(CsvWriter* out, const CsvLayout& layout) {
  out->Text("Block,");
  if (layout.Has(CSV_FIRST_X_ONLY) && !layout.Has(CSV_NO_X)) out->Commas(1);
  const u64 gap = layout.rows - 1 + ((layout.Has(CSV_NO_X) || layout.Has(CSV_FIRST_X_ONLY)) ? 0 : 1);
  for (u64 b = 1; b <= layout.blocks; ++b) {
    if (b > 1) out->Commas(gap);
    out->Number(b);
  }
  return out->EndLine();
}

bool IsResultShown(const CsvLayout& layout, u32 k) {
  if (k == 0) return !layout.Has(CSV_NO_X);
  return k == 1 || !layout.Has(CSV_TWO_ROWS);
}

bool WriteResults(CsvWriter* out, const CsvLayout& layout, const cVoData& node) {
  out->Text("Results");
  for (u32 k = 0; k < cVoData::kStepParameters; ++k) {
    if (!IsResultShown(layout, k)) continue;
    out->Text(",");
    out->Real(node.stepParameters[k], kAllDigits);
    if (!out->EndLine()) return false;
  }
  return out->EndLine();
}

bool WriteRowLine(CsvWriter* out, const CsvLayout& layout, const char* label, void (*field)(CsvWriter*, cVoData*, u64)) {
  out->Text(label);
  for (u64 r = layout.FirstRow(); r < layout.rows; ++r) {
    out->Text(",");
    field(out, layout.start, r);
  }
  return out->EndLine();
}

bool WriteQvalLines(CsvWriter* out, const CsvLayout& layout) {
  for (u32 q = 0; q < cVoData::kResultSlots; ++q) {
    out->Text("Qval");
    out->Number(q);
    for (u64 r = layout.FirstRow(); r < layout.rows; ++r) {
      out->Text(",");
      out->Real(layout.start->GetResult(r, q), kDataDigits);
    }
    if (!out->EndLine()) return false;
  }
  return true;
}

// One value of a block; empty where the block has no such point.
void WriteValue(CsvWriter* out, const cVoData* block, u64 row, u64 point) {
  out->Text(",");
  const f64* values = row < block->rows ? block->RowPointer(row) : nullptr;
  if (values && point < block->points) out->Real(values[point], kDataDigits);
}

bool WriteDataLines(CsvWriter* out, const CsvLayout& layout) {
  for (u64 p = 0; p < layout.points; ++p) {
    if (layout.Has(CSV_POINT_FLAGS)) out->Hex(layout.start->pointFlags ? layout.start->pointFlags[p] : 0);
    u64 b = 0;
    for (cVoData* block = layout.start; block && b < layout.blocks; block = block->NextSibling(), ++b) {
      const bool x = !layout.Has(CSV_NO_X) && !(layout.Has(CSV_FIRST_X_ONLY) && b > 0);
      if (x) WriteValue(out, block, 0, p);
      for (u64 r = 1; r < layout.rows; ++r) WriteValue(out, block, r, p);
    }
    if (!out->EndLine()) return false;
  }
  return true;
}

bool WriteCsv(CsvWriter* out, const CsvLayout& layout, const cVoData& node) {
  if (layout.Has(CSV_EACH_CHILD) && !WriteBlockHeader(out, layout)) return false;
  if (layout.Has(CSV_RESULTS_LINES) && !WriteResults(out, layout, node)) return false;
  if (layout.Has(CSV_CHANNEL_LINE) &&
      !WriteRowLine(out, layout, "Chn", [](CsvWriter* w, cVoData*, u64 r) { w->Number(r); }))
    return false;
  if (layout.Has(CSV_FLAGS_LINE) &&
      !WriteRowLine(out, layout, "Flags", [](CsvWriter* w, cVoData* s, u64 r) { w->Hex(s->rowFlags ? s->rowFlags[r] : 0); }))
    return false;
  if (layout.Has(CSV_QVAL_LINES) && !WriteQvalLines(out, layout)) return false;
  return WriteDataLines(out, layout) && out->Flush();
}

}  // namespace

ErrorCode vo::ExportCsv(cVoData* node, u32 options, const wch* path) {
  cVoData* start = node ? StartNode(node, options) : nullptr;
  if (!start) return VO_ERR_MISSING_DATA_OBJECT;
  cVoFile file;
  if (ErrorCode status = NameCsvFile(&file, start, path)) return status;
  Kill(node->exportName);
  node->exportName = file.NewFileName();
  const CsvLayout layout = MeasureBlocks(start, options);
  if (layout.points == 0 || layout.rows == 0 || layout.blocks == 0) return VO_ERR_MISSING_INPUT;
  if (!file.Open(FILE_READWRITE | FILE_CREATE_NEW)) return VO_ERR_FILE_SYSTEM;
  CsvWriter out(&file);
  ErrorCode status = WriteCsv(&out, layout, *node) ? 0 : WriteFailureStatus(file.errorWord);
  if (!file.Close() && status == 0) status = WriteFailureStatus(file.errorWord);
  if (status == 0) return 0;
  // The file was made by this export: a part of a table is removed rather than left behind.
  FileDelete(file.name);
  return status;
}

ErrorCode vo::ExportDataByType(cVoData* node, u32 type, u32 options, const wch* path) {
  switch (type) {
    case DATA_TYPE_EXCEL: return ExportCsv(node, options, path);
    case DATA_TYPE_TEXT: case DATA_TYPE_JSON: case DATA_TYPE_XML: case DATA_TYPE_JCAMP: case DATA_TYPE_CLIPBOARD:
      return VO_ERR_NOT_IMPLEMENTED;
    default: return VO_ERR_UNKNOWN_DATA_SOURCE;
  }
}

namespace {

// The node a request names; null when a set or block it names does not exist.
cVoData* RequestedNode(const AppContext* context, const ExportRequest& request, bool* missing) {
  *missing = false;
  if (request.setIndex == VO_ALL) return context->dataRoot;
  cVoData* node = context->dataRoot ? context->dataRoot->ChildAt(request.setIndex) : nullptr;
  if (node && request.childIndex != VO_ALL) node = node->ChildAt(request.childIndex);
  *missing = node == nullptr;
  return node;
}

}  // namespace

void vo::CmdExport(AppContext* context) {
  auto* request = reinterpret_cast<ExportRequest*>(context->argument);
  bool missing = false;
  cVoData* node = request ? RequestedNode(context, *request, &missing) : nullptr;
  if (!request || missing) {
    context->status = VO_ERR_ILLEGAL_ARGUMENT;
    return;
  }
  request->node = node;
  ErrorCode status = ExportDataByType(node, request->type, request->options, request->path);
  if (status == VO_ERR_FILE_SYSTEM) status = VO_ERR_ILLEGAL_FILE_NAME;
  if (status == VO_ERR_UNKNOWN_DATA_SOURCE && context->callback && !(context->flags & CTX_QUIET)) {
    context->argument = reinterpret_cast<u64>(request);
    status = static_cast<ErrorCode>(SendEvent(context, EV_EXPORT));
  }
  context->status = status;
}

void vo::CmdWriteTextFile(AppContext* context) {
  const auto* request = reinterpret_cast<const TextFileRequest*>(context->argument);
  if (!request) return;
  wch* asked = nullptr;
  const wch* name = request->fileName;
  if (!name) {
    constexpr u32 kSaveNoBeep = 0x20005;
    if (request->kind == TEXT_FILE_PLAIN)
      asked = NewOsFileSelectDialog(u"Select a new file", nullptr, u"txt", u"Text files (*.txt)|*.txt|", kSaveNoBeep,
                                    nullptr, nullptr);
    else if (request->kind == TEXT_FILE_CSV)
      asked = NewOsFileSelectDialog(u"Select a new file", nullptr, u"csv", u"Comma-Separated Values (*.csv)|*.csv|",
                                    kSaveNoBeep, nullptr, nullptr);
    if (!asked) return;  // another kind, or the user cancelled
    name = asked;
  }
  FileHandle file = FileOpen(name, FILE_READWRITE | FILE_CREATE_NEW);
  if (file == kNoFileHandle) {
    // The text was not written: the caller learns it from the status too, not only the user
    // from the box (an existing file is never overwritten).
    OsMessage(MSG_ERROR, u"Invalid file.", nullptr);
    context->status = VO_ERR_FILE_SYSTEM;
  } else {
    const bool written = !request->text || !request->text[0] || FileWriteA(file, request->text);
    ErrorCode status = written ? 0 : WriteFailureStatus(OsLastError);
    if (!FileClose(&file, true) && status == 0) status = WriteFailureStatus(OsLastError);
    if (status) context->status = status;
  }
  Kill(asked);
}
