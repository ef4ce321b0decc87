/*
 * Indexes the lines of a parameter text in which a line starting "##$KEY=" opens a parameter and
 * the lines after it, up to the next "##" or "$$" line, carry the rest of its value.
 * BrukerParameterFile keeps the text and a list of line spans into it, and its lookups scan those
 * spans. ReplaceLine edits the text and then rebuilds the spans, because every later offset
 * shifts. The bruker helpers parse and format numbers, read a file under a size cap and check a
 * path's characters before it is used.
 */
#include "app/core/bruker_parameter_file.h"

#include <charconv>
#include <cstring>

#include "app/core/app_messages.h"
#include "app/core/bruker_folder.h"
#include "runtime/files.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"
#include "runtime/os/utf.h"
#include "runtime/special_reals.h"

namespace {

// Space and every control character from 1 to 31 count as blank; NUL does not.
bool IsBlank(char c) { return c >= 1 && c <= 32; }

// The end of a line's text: before the LF and every CR in front of it.
u64 LineTextEnd(const std::string& content, u64 start, u64 end) {
  while (end > start && content[end - 1] == '\r') --end;
  return end;
}

bool StartsWith(const std::string& text, u64 at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// The item count an array header declares: "(0..63)" declares 64. All ones when the header
// declares none.
u64 DeclaredItems(const std::string& header) {
  // The ')' is searched for only after the "..", and the count is the last index plus one.
  // "(0..0)" gives 1, and ParseCount's cap keeps the sum within 2^32.
  const u64 dots = header.find("..");
  const u64 close = header.find(')', dots == std::string::npos ? 0 : dots);
  if (header.find('(') == std::string::npos || dots == std::string::npos || close == std::string::npos) return VO_ALL;
  u64 last = 0;
  if (!bruker::ParseCount(header.substr(dots + 2, close - dots - 2), &last)) return VO_ALL;
  return last + 1;
}

// Whether the whole word reads as a number, and one that is not finite.
bool IsNonFiniteNumber(const std::string& word) {
  u32 flags = 0;
  u64 used = 0;
  const f64 x = StringToRealA(word.c_str(), &flags, &used, 0);
  // The parse must use the whole word, so a number followed by other characters does not count.
  return !(flags & NUM_UNDEFINED) && used == word.size() && rIsNAN(x);
}

// The first blank-separated word of the text outside '<' ... '>' that IsNonFiniteNumber.
bool NonFiniteWordIn(const std::string& text, std::string* word) {
  u64 p = 0;
  while (p < text.size()) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    // Text inside '<' ... '>' is never tested, and a '<' with no closing '>' skips the rest of the
    // text.
    if (p < text.size() && text[p] == '<') {
      const u64 close = text.find('>', p + 1);
      p = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    u64 q = p;
    while (q < text.size() && !IsBlank(text[q]) && text[q] != '<') ++q;
    if (q > p && IsNonFiniteNumber(text.substr(p, q - p))) {
      *word = text.substr(p, q - p);
      return true;
    }
    p = q;
  }
  return false;
}

}  // namespace

BrukerParameterFile::BrukerParameterFile(std::string content) : content_(std::move(content)) { SplitLines(); }

// Each span runs from a line's first byte to its text end, without LF or trailing CRs. A last line
// with no LF still counts, and empty content gives no spans. For example, "a\r\nb" gives {0,1} and
// {3,4}.
void BrukerParameterFile::SplitLines() {
  lines_.clear();
  u64 start = 0;
  while (start < content_.size()) {
    const u64 lf = content_.find('\n', start);
    const u64 end = LineTextEnd(content_, start, lf == std::string::npos ? content_.size() : lf);
    const u64 next = lf == std::string::npos ? content_.size() : lf + 1;
    lines_.push_back({start, end});
    start = next;
  }
}

// The first matching line wins when a key repeats. On a miss, the key is kept in missing_ and
// lines_.size() is returned as the not-found mark.
u64 BrukerParameterFile::FindKeyLine(const char* key) const {
  const std::string prefix = std::string("##$") + key + "=";
  for (u64 i = 0; i < lines_.size(); ++i)
    if (lines_[i].end - lines_[i].start >= prefix.size() && StartsWith(content_, lines_[i].start, prefix.c_str()))
      return i;
  missing_ = key;
  return lines_.size();
}

bool BrukerParameterFile::Value(const char* key, std::string* value) const {
  const u64 i = FindKeyLine(key);
  if (i == lines_.size()) return false;
  const std::string line = TextOf(lines_[i]);
  *value = line.substr(line.find('=') + 1);
  return true;
}

// Items are counted from 0 across the value lines after the header, split on blanks. Text after
// '=' on the header line itself is not counted.
BrukerParameterFile::ItemStatus BrukerParameterFile::ArrayItem(const char* key, u64 index, std::string* word) const {
  const u64 header = FindKeyLine(key);
  if (header == lines_.size()) return ItemStatus::kMissingKey;
  const u64 declared = DeclaredItems(TextOf(lines_[header]));
  // With no declared size, DeclaredItems returns all ones, so this check passes every index.
  if (index >= declared) return ItemStatus::kShortArray;
  u64 seen = 0;
  for (u64 i = header + 1; i < lines_.size(); ++i) {
    const std::string line = TextOf(lines_[i]);
    // The next parameter or a comment ends the array's value lines.
    if (line.starts_with("##") || line.starts_with("$$")) break;
    u64 p = 0;
    while (p < line.size()) {
      while (p < line.size() && IsBlank(line[p])) ++p;
      if (p == line.size()) break;
      u64 q = p;
      while (q < line.size() && !IsBlank(line[q])) ++q;
      if (seen++ == index) {
        *word = line.substr(p, q - p);
        return ItemStatus::kFound;
      }
      p = q;
    }
  }
  // The value lines ran out before the index was reached.
  return ItemStatus::kShortArray;
}

bool BrukerParameterFile::FindNonFiniteNumber(std::string* key, std::string* word) const {
  std::string current;  // the key whose value lines follow; "" after any other "##" or "$$" line
  for (const Line& line : lines_) {
    const std::string text = TextOf(line);
    std::string value = text;
    if (text.starts_with("##$")) {
      const u64 equals = text.find('=');
      // A "##$" line without '=' clears current, so no lines are checked until the next key.
      current = equals == std::string::npos ? std::string() : text.substr(3, equals - 3);
      value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    } else if (text.starts_with("##") || text.starts_with("$$")) {
      current.clear();
    }
    // Lines before the first key and under non-parameter "##" lines are skipped.
    if (current.empty()) continue;
    if (NonFiniteWordIn(value, word)) {
      *key = current;
      return true;
    }
  }
  return false;
}

bool BrukerParameterFile::ReplaceLine(const char* key, const std::string& line) {
  const u64 i = FindKeyLine(key);
  if (i == lines_.size()) return false;
  // Only the line's text is replaced and its line ending stays.
  content_.replace(lines_[i].start, lines_[i].end - lines_[i].start, line);
  // Later spans point at old offsets until the list is rebuilt.
  SplitLines();
  return true;
}

namespace bruker {

std::string Trimmed(const std::string& text) {
  u64 first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// This returns the raw text between the first '<' and the next '>', untrimmed. Without a closed
// pair it returns the whole text, trimmed.
std::string Bracketed(const std::string& text) {
  const u64 open = text.find('<');
  const u64 close = open == std::string::npos ? std::string::npos : text.find('>', open + 1);
  if (close == std::string::npos) return Trimmed(text);
  return text.substr(open + 1, close - open - 1);
}

bool ParseReal(const std::string& text, f64* value) {
  const std::string word = Trimmed(text);
  if (word.empty()) return false;
  u32 flags = 0;
  u64 used = 0;
  const f64 x = StringToRealA(word.c_str(), &flags, &used, 0);
  // Empty text, trailing characters and NaN are all refused, and *value is left untouched.
  if ((flags & NUM_UNDEFINED) || used != word.size() || rIsNAN(x)) return false;
  *value = x;
  return true;
}

bool ParseCount(const std::string& text, u64* value) {
  const std::string word = Trimmed(text);
  u64 n = 0;
  // from_chars on an unsigned type takes no sign, so "-1" and "+1" both fail.
  const auto result = std::from_chars(word.data(), word.data() + word.size(), n);
  if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size() || n > 0xFFFFFFFFull)
    return false;
  *value = n;
  return true;
}

std::string RoundTripText(f64 value) {
  char text[64];
  // The precision grows from 6 until the text reads back to the same value. For example, 0.1 stops
  // at "0.1", while 1.0/3 needs more digits. The loop stops at 17 digits, which is also where NaN
  // ends, since NaN never compares equal.
  for (int digits = 6;; ++digits) {
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    f64 back = 0.0;
    const auto read = std::from_chars(text, written.ptr, back);
    if (digits >= 17 || (read.ec == std::errc() && back == value)) return std::string(text, written.ptr);
  }
}

ErrorCode ReadParameterText(const std::u16string& path, std::string* content) {
  FileHandle file = FileOpen(path.c_str(), FILE_EXISTING);
  if (file == kNoFileHandle) return VO_ERR_MISSING_FILE;
  u64 size = 0;
  // A failed size query or a short read reports a missing file. The handle is closed on every path
  // after a successful open.
  ErrorCode status = FileGetSize(file, &size) ? 0 : VO_ERR_MISSING_FILE;
  if (status == 0 && size > kMaxParameterFileBytes) status = VO_ERR_ILLEGAL_FILE;
  if (status == 0) {
    // The string is sized first so the read fills it in place, and a zero-byte file reads as
    // empty.
    content->resize(size);
    if (size && FileReadBinary(file, content->data(), size) != static_cast<i64>(size)) status = VO_ERR_MISSING_FILE;
  }
  FileClose(&file, false);
  return status;
}

std::string ReadFailure(const std::string& file, ErrorCode status) {
  switch (status) {
    case VO_ERR_ILLEGAL_FILE: return file + " is larger than 4 MiB, far beyond any such file";
    case VO_ERR_FILE_NOT_ACCESSIBLE: return file + " is there but cannot be read";
    // Missing-file codes and any other code fall here.
    default: return file + " is missing or cannot be opened";
  }
}

ErrorCode CheckPathText(const wch* path) {
  // A null path is checked as empty text.
  const std::u16string text = path ? path : u"";
  std::string why;
  // Text that changes when converted to UTF-8 and back is refused as invalid.
  if (vo::os::ToUtf16(vo::os::ToUtf8(text)) != text) {
    why = "is no valid text";
  } else if (const u64 at = text.find_first_of(u"\\*?|<>\""); at != std::u16string::npos) {
    // Only the first forbidden character is named. All of them are ASCII, so the narrowing cast
    // keeps the character.
    why = std::string("holds the character ") + static_cast<char>(text[at]) +
          (text[at] == u'\\' ? ", which file names here read as a folder separator"
                              : ", which file names here cannot hold");
  }
  if (why.empty()) return 0;
  NoteRefusal(VO_ERR_ILLEGAL_FILE_NAME, vo::os::ToUtf8(text) + " " + why + ": rename the folder");
  return VO_ERR_ILLEGAL_FILE_NAME;
}

// The lines are split the same way as SplitLines, but copies of their text are returned instead of
// spans.
std::vector<std::string> SplitTextLines(const std::string& content) {
  std::vector<std::string> lines;
  u64 start = 0;
  while (start < content.size()) {
    const u64 lf = content.find('\n', start);
    const u64 end = LineTextEnd(content, start, lf == std::string::npos ? content.size() : lf);
    const u64 next = lf == std::string::npos ? content.size() : lf + 1;
    lines.push_back(content.substr(start, end - start));
    start = next;
  }
  return lines;
}

}  // namespace bruker
