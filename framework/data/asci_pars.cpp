#include "framework/data/asci_pars.h"

#include <cstring>
#include <new>
#include <string>

#include "framework/data/expression.h"
#include "runtime/memory.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"
#include "runtime/string_edit.h"
#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"

namespace {

constexpr char kCR = '\r';
constexpr ErrorCode kKeyAbsent = VO_ERR_MISSING_PARAMETERS;
constexpr ErrorCode kListKeyAbsent = VO_ERR_NOT_THIS_ITEM;
constexpr ErrorCode kIllegalText = VO_ERR_ILLEGAL_PARAMETERS;
constexpr ErrorCode kTooFewNumbers = VO_ERR_WRONG_INPUT_FORMAT;
constexpr ErrorCode kMalformedValue = VO_ERR_ILLEGAL_FORMAT;  // carried in a NaN
constexpr ErrorCode kTooDeep = VO_ERR_TOO_MANY_ITERATIONS;
constexpr u32 kExpressionTokenCapacity = 256;

u64 Len(const char* s) { return s ? std::strlen(s) : 0; }

// A key or value with "=" or a carriage return would be read back as something else.
bool HasSeparator(const char* s) { return s && (std::strchr(s, '=') || std::strchr(s, kCR)); }

// Index of the first of `stops` (or the NUL) from `at`.
u64 SkipTo(const char* text, u64 at, const char* stops) {
  while (text[at] && !std::strchr(stops, text[at])) ++at;
  return at;
}

// Copies text[first..end) cut to `limit` characters into a buffer, when one is given.
void CopyCut(const char* text, u64 first, u64 end, u64 limit, char* buffer) {
  if (!buffer) return;
  u64 n = end - first < limit ? end - first : limit;
  std::memcpy(buffer, text + first, n);
  buffer[n] = 0;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The state shared by the nested reads of one GetReal: how many keys deep the expression
// evaluation has gone, how many expressions it has read, and whether it had to stop.
struct cVoAsciPars::Evaluation {
  const cVoAsciPars* pars;
  u32 depth;
  u32 expressions;
  bool tooDeep;
};

cVoAsciPars::cVoAsciPars() = default;

cVoAsciPars::cVoAsciPars(const cVoAsciPars& other) { *this = other; }

cVoAsciPars& cVoAsciPars::operator=(const cVoAsciPars& other) {
  if (this == &other) return *this;
  char* copy = nullptr;
  if (other.text_) {
    copy = static_cast<char*>(vo::AllocateBytes(other.length_ + 1));
    std::memcpy(copy, other.text_, other.length_ + 1);
  }
  Clear();
  text_ = copy;
  length_ = capacity_ = copy ? other.length_ : 0;
  keyCount_ = other.keyCount_;
  growth_ = other.growth_;
  return *this;
}

cVoAsciPars::~cVoAsciPars() { Clear(); }

void cVoAsciPars::Clear() {
  Kill(text_);
  keyCount_ = capacity_ = length_ = 0;
}

// Makes room for `extra` more characters; a missing text starts as a single carriage return.
// On failure nothing changes.
ErrorCode cVoAsciPars::Reserve(u64 extra) {
  const u64 used = text_ ? length_ : 1;
  u64 capacity = text_ ? capacity_ : growth_;
  if (capacity - used < extra) {
    if (extra > ~u64{0} - used - growth_ - 1) return VO_ERR_ALLOC;
    capacity = used + growth_ + extra;
  } else if (text_) {
    return VO_OK;
  }
  char* block = static_cast<char*>(vo::TryAllocateBytes(capacity + 1));
  if (!block) return VO_ERR_ALLOC;
  if (text_) {
    std::memcpy(block, text_, length_ + 1);
  } else {
    block[0] = kCR;
    block[1] = 0;
    length_ = 1;
  }
  Kill(text_);
  text_ = block;
  capacity_ = capacity;
  return VO_OK;
}

void cVoAsciPars::Append(const char* text, u64 n) {
  if (!n) return;
  std::memcpy(text_ + length_, text, n);
  length_ += n;
  text_[length_] = 0;
}

ErrorCode cVoAsciPars::AppendKey(const char* key, const char* value, const char* value2) {
  if (!key || !*key) return VO_OK;
  if (HasSeparator(key) || HasSeparator(value) || HasSeparator(value2)) return kIllegalText;
  const u64 k = Len(key), v = Len(value), w = Len(value2);
  if (ErrorCode status = Reserve(k + v + w + 3)) return status;
  Append(key, k);
  Append("=", 1);
  if (v || w) {
    Append(value, v);
    Append("=", 1);
    Append(value2, w);
  }
  Append(&kCR, 1);
  ++keyCount_;
  return VO_OK;
}

// Counts the lines that hold something, so that empty lines of a raw text are no keys.
ErrorCode cVoAsciPars::AppendLine(const char* line) {
  const u64 n = Len(line);
  if (!n) return VO_OK;
  if (ErrorCode status = Reserve(n + 1)) return status;
  const u64 first = length_;
  Append(line, n);
  Append(&kCR, 1);
  for (u64 i = first; i < length_; ++i)
    if (text_[i] == kCR && text_[i - 1] != kCR) ++keyCount_;
  return VO_OK;
}

u64 cVoAsciPars::LocateKey(const char* key) const {
  const u64 k = Len(key);
  if (!k || !text_ || HasSeparator(key)) return VO_ALL;
  for (u64 i = 0; i + k + 1 < length_; ++i) {
    if (text_[i] == kCR && std::memcmp(text_ + i + 1, key, k) == 0 && text_[i + 1 + k] == '=')
      return i + k + 2;
  }
  return VO_ALL;
}

ErrorCode cVoAsciPars::DeleteKey(const char* key) {
  const u64 valueStart = LocateKey(key);
  if (valueStart == VO_ALL) return kKeyAbsent;
  const u64 lineStart = valueStart - Len(key) - 1;
  const u64 lineEnd = SkipTo(text_, valueStart, "\r");
  if (text_[lineEnd] == kCR) {
    std::memmove(text_ + lineStart, text_ + lineEnd + 1, length_ - lineEnd);  // with the NUL
    length_ -= lineEnd + 1 - lineStart;
  } else {
    length_ = lineStart;
    text_[length_] = 0;
  }
  if (keyCount_) --keyCount_;
  return VO_OK;
}

// Room for the new line is made first, so that a failed allocation cannot lose the old one.
ErrorCode cVoAsciPars::SetKey(const char* key, const char* value) {
  if (!key || !*key) return VO_OK;
  if (HasSeparator(key) || HasSeparator(value)) return kIllegalText;
  if (ErrorCode status = Reserve(Len(key) + Len(value) + 3)) return status;
  // Every line of the key goes: a text that held the key twice would otherwise keep reading
  // its older value from the line that is left.
  ErrorCode status = 0;
  while ((status = DeleteKey(key)) == 0) {
  }
  if (status != kKeyAbsent) return status;
  return AppendKey(key, value, nullptr);
}

cVoAsciPars::Span cVoAsciPars::ValueSpan(u64 valueStart) const {
  return {valueStart, SkipTo(text_, valueStart, "=\r") - valueStart};
}

u64 cVoAsciPars::FindKey(const char* key, char* value, char* value2) const {
  if (value) value[0] = 0;
  if (value2) value2[0] = 0;
  const u64 valueStart = LocateKey(key);
  if (valueStart == VO_ALL) return VO_ALL;
  const Span span = ValueSpan(valueStart);
  u64 at = span.start + span.length;
  CopyCut(text_, span.start, at, kReadLimit, value);
  if (text_[at] == '=') {
    const u64 second = at + 1;
    at = SkipTo(text_, second, "=\r");
    CopyCut(text_, second, at, kReadLimit, value2);
  }
  at = SkipTo(text_, at, "\r");
  return text_[at] ? at + 1 : at;
}

// Empty lines are passed over, as they hold no key.
u64 cVoAsciPars::NextKey(u64 index, char* key, char* value, char* value2) const {
  for (char* buffer : {key, value, value2})
    if (buffer) buffer[0] = 0;
  if (!text_ || index >= length_) return VO_ALL;
  u64 at = SkipTo(text_, index, "\r");
  while (text_[at] == kCR) ++at;
  if (!text_[at]) return VO_ALL;
  u64 end = SkipTo(text_, at, "=\r");
  CopyCut(text_, at, end, kReadLimit, key);
  if (text_[end] == '=') {
    at = end + 1;
    end = SkipTo(text_, at, "=\r");
    CopyCut(text_, at, end, kLongReadLimit, value);
    if (text_[end] == '=') {
      at = end + 1;
      end = SkipTo(text_, at, "=\r");
      CopyCut(text_, at, end, kReadLimit, value2);
    }
  }
  return SkipTo(text_, end, "\r");
}

f64 cVoAsciPars::ValueOfName(const char* name, u64 context) {
  auto* evaluation = reinterpret_cast<Evaluation*>(context);
  return evaluation->pars->ReadReal(*evaluation, name);
}

u32 cVoAsciPars::NameDefined(const char* name, u64 context) {
  auto* evaluation = reinterpret_cast<Evaluation*>(context);
  return evaluation->pars->LocateKey(name) == VO_ALL ? u32{VO_ERR_NOT_IMPLEMENTED} : 0u;
}

// The whole value is read, however long, so that a long number is never cut into another.
// An expression that fails, or leaves text unread, gives NaN rather than a partial value.
f64 cVoAsciPars::ReadReal(Evaluation& evaluation, const char* key) const {
  const u64 valueStart = LocateKey(key);
  if (valueStart == VO_ALL) return ___NAN;
  const Span span = ValueSpan(valueStart);
  std::string value(text_ + span.start, span.length);
  StringGroomA(value.data(), 0);
  const char* text = value.c_str();
  if (text[0] != '(') return StringToRealA(text, nullptr, nullptr, 10);

  if (evaluation.depth >= kMaxReferenceDepth || evaluation.expressions >= kMaxExpressionReads) {
    evaluation.tooDeep = true;
    return ___NAN;
  }
  ++evaluation.depth;
  ++evaluation.expressions;
  cVoExpression expression(reinterpret_cast<u64>(&evaluation), ValueOfName, NameDefined, nullptr,
                           kExpressionTokenCapacity, nullptr, nullptr);
  f64 result = expression.Evaluate(&text);
  --evaluation.depth;
  if (expression.Error() == EXPR_TOO_DEEP) evaluation.tooDeep = true;
  if (expression.Error() || *text) return rSetERR(kMalformedValue);
  return result;
}

f64 cVoAsciPars::GetReal(const char* key) const {
  Evaluation evaluation{this, 0, 0, false};
  f64 value = ReadReal(evaluation, key);
  return evaluation.tooDeep ? rSetERR(kTooDeep) : value;
}

u64 cVoAsciPars::GetQword(const char* key) const {
  u32 flags = 0;
  u64 value = uRealRoundToQword(GetReal(key), &flags);
  return (flags & NUM_U64OVERFLOW_BELOW) ? VO_ALL : value;
}

ErrorCode cVoAsciPars::GetReals(const char* key, u64 n, f64* out) const {
  const u64 valueStart = LocateKey(key);
  if (valueStart == VO_ALL) return kListKeyAbsent;
  if (n && !out) return VO_ERR_MISSING_OUTPUT;
  const Span span = ValueSpan(valueStart);
  const std::string value(text_ + span.start, span.length);
  u64 at = 0;
  for (u64 i = 0; i < n; ++i) {
    while (at < value.size() && !IsDecimalDigit(value[at])) ++at;
    u64 used = 0;
    out[i] = StringToRealA(value.c_str() + at, nullptr, &used, 10);
    if (vo::IsNaN(out[i])) return kTooFewNumbers;
    at += used;
  }
  return VO_OK;
}
