// The text of a Bruker parameter file ("acqus", "acqu2s"): one parameter per line, "##$",
// the key, "=" and the value; an array is a header line "##$KEY= (0..n)" followed by lines of
// blank-separated values. Lines end with LF, CR LF or CR CR LF (some tools write the last);
// a CR before the LF is never part of a value.
#pragma once

#include <string>
#include <vector>

#include "runtime/vo_types.h"

class BrukerParameterFile {
 public:
  explicit BrukerParameterFile(std::string content);

  // The text after the first '=' of the key's line (a leading blank stays, the line end
  // does not); false when no line begins with "##$KEY=".
  bool Value(const char* key, std::string* value) const;
  // The key of the last search that found no line ("" when every search so far found its
  // key), for the message of a key that is required.
  const std::string& LastMissingKey() const { return missing_; }

  enum class ItemStatus { kFound, kMissingKey, kShortArray };
  // Item `index` (from 0) of an array key: the blank-separated words of the value lines that
  // follow its header, up to the next "##" or "$$" line, the end of the file or the count its
  // header declares, whichever comes first.
  ItemStatus ArrayItem(const char* key, u64 index, std::string* word) const;

  // The first word of a parameter's value, or of an array's value lines, that reads whole as a
  // number that is not finite ("nan", "inf", "1e400"), with the key it belongs to; false when
  // there is none. Texts between '<' and '>' are no numbers.
  bool FindNonFiniteNumber(std::string* key, std::string* word) const;

  // Replaces the text of the key's line (its line end stays); false when the key is absent.
  bool ReplaceLine(const char* key, const std::string& line);

  const std::string& Content() const { return content_; }

 private:
  struct Line {
    u64 start;  // first byte
    u64 end;    // one past the last byte before CR LF or LF
  };
  void SplitLines();
  u64 FindKeyLine(const char* key) const;  // index into lines_, lines_.size() when absent
  std::string TextOf(const Line& line) const { return content_.substr(line.start, line.end - line.start); }

  std::string content_;
  std::vector<Line> lines_;
  mutable std::string missing_;
};

// Text helpers shared by the Bruker import and export.
namespace bruker {

// A parameter file or gradient list longer than this is refused unread: real ones hold some
// tens of kilobytes, and the whole text is kept in memory with an index of its lines.
inline constexpr u64 kMaxParameterFileBytes = u64{4} << 20;

// The text without blanks (the bytes 1 to 32: spaces, tabs, control characters) at either end.
std::string Trimmed(const std::string& text);
// The text between '<' and '>' ("<zg30>" gives zg30); the trimmed text when it has no brackets.
std::string Bracketed(const std::string& text);
// A whole-text real: blanks around it allowed, nothing else; false otherwise.
bool ParseReal(const std::string& text, f64* value);
// A whole-text unsigned integer below 2^32 (blanks around it allowed).
bool ParseCount(const std::string& text, u64* value);
// The "%g" form of a real (6 significant digits, whatever the process locale is) where it
// reads back as the same real, else the form with the fewest more digits that does.
std::string RoundTripText(f64 value);
// The whole content of a parameter file or gradient list: VO_ERR_MISSING_FILE when it cannot
// be opened or read (a folder or a pipe is no such file), VO_ERR_ILLEGAL_FILE when it is
// longer than kMaxParameterFileBytes.
ErrorCode ReadParameterText(const std::u16string& path, std::string* content);
// Why a parameter file or gradient list could not be read, by the reader's status, for the
// note of a refusal: "<file> is missing or cannot be opened", and so on.
std::string ReadFailure(const std::string& file, ErrorCode status);
// A path given to the import or export that the file layer would not take as it stands: one
// that is no valid text (an unpaired surrogate), or that holds '\' (which the file layer reads
// as '/', so another folder would be used) or one of * ? | < > " (which it refuses in names).
// Refused with VO_ERR_ILLEGAL_FILE_NAME and a note that names the path and the character.
ErrorCode CheckPathText(const wch* path);
// The lines of a text file (LF, CR LF or CR CR LF); a last line without a line end counts too.
std::vector<std::string> SplitTextLines(const std::string& content);

}  // namespace bruker
