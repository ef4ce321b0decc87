#include "app/core/data_info.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/core/app_descriptor.h"
#include "runtime/os/utf.h"
#include "runtime/strings.h"

namespace {

// The length of the longest start of `piece` of at most `room` bytes that does not end inside
// a UTF-8 sequence.
u64 FittingBytes(const std::string& piece, u64 room) {
  if (piece.size() <= room) return piece.size();
  u64 n = room;
  while (n > 0 && (static_cast<unsigned char>(piece[n]) & 0xC0) == 0x80) --n;
  return n;
}

void AppendBounded(char* text, u64 size, const std::string& piece) {
  const u64 used = std::strlen(text);
  if (used + 1 >= size) return;
  const u64 n = FittingBytes(piece, size - 1 - used);
  std::memcpy(text + used, piece.data(), n);
  text[used + n] = 0;
}

// A command about the set whose answer is a text; nothing when it fails or answers none.
template <typename Char>
const Char* SetText(u32 command, u64 set) {
  if (Issue(command, set) != 0) return nullptr;
  return reinterpret_cast<const Char*>(LastResult());
}

// Keeps the context quiet for as long as it lives and then puts the quiet bit back as it was.
class QuietStretch {
 public:
  QuietStretch() : context_(App().context), before_(context_ ? context_->flags & CTX_QUIET : 0) {
    if (context_) context_->flags |= CTX_QUIET;
  }
  ~QuietStretch() {
    if (context_) context_->flags = (context_->flags & ~CTX_QUIET) | before_;
  }
  QuietStretch(const QuietStretch&) = delete;
  QuietStretch& operator=(const QuietStretch&) = delete;

 private:
  AppContext* context_;
  u32 before_;
};

struct ParamLine {
  const char* key;
  const char* caption;
};

constexpr ParamLine kParamLines[] = {
    {"USER", "\r\nUser: "},       {"OPER", "\r\nOperator: "},
    {"SMPL", "\r\nSample: "},     {"TEXT", "\r\nText: "},
    {"NUC", "\r\nNuclide: "},     {"INST", "\r\nInstrument: "},
    {"SF", "\r\nSpectrometer frequency: "}, {"TEMP", "\r\nTemperature: "},
};

}  // namespace

void AppendParamLine(u64 set, char* text, u64 size, const char* key, const char* caption) {
  if (!text || !key) return;
  const std::optional<std::string> value = ReadDataParam(set, key, true);
  if (value) AppendBounded(text, size, std::string(caption ? caption : "") + *value);
}

char* DataInfoText(u64 set) {
  char* text = vo::NewStr<char>(kDataInfoTextSize - 1, 0);
  text[0] = 0;
  if (!App().context) return text;
  const QuietStretch quiet;
  if (const wch* path = SetText<wch>(LC_GET_PATH, set)) {
    const std::string utf8 = vo::os::ToUtf8(path);
    AppendBounded(text, kDataInfoTextSize, "File: " + utf8.substr(0, FittingBytes(utf8, kDataInfoPathBytes)));
  }
  if (const char* origin = SetText<char>(LC_GET_TYPE_NAME, set))
    AppendBounded(text, kDataInfoTextSize, std::string("\r\nOrigin: ") + origin);
  if (const char* experiment = SetText<char>(LC_GET_EXPERIMENT, set); experiment && *experiment)
    AppendBounded(text, kDataInfoTextSize, std::string("\r\nExperiment: ") + experiment);
  for (const ParamLine& line : kParamLines) AppendParamLine(set, text, kDataInfoTextSize, line.key, line.caption);
  if (Issue(LC_COUNT_BLOCKS, set) == 0 && LastResult() >= 2)
    AppendBounded(text, kDataInfoTextSize, "\r\n# blocks: " + std::to_string(LastResult()));
  AppendParamLine(set, text, kDataInfoTextSize, "BS", "\r\n# points: ");
  return text;
}
