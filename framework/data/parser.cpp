/*
 * Tokenizes 8-bit text one token per call. NextToken or NextIntegerToken skips blanks, looks at
 * the first character and hands off to a reader for names, numbers, quoted strings or a single
 * character. Each reader moves position_ past what it consumed and adds text through Keep. Start
 * must come before reading, and Finish records the kind and can report the position after the
 * token. Peek returns 0 at the terminator, so every reader stops at the text's end.
 */
#include "framework/data/parser.h"

#include "runtime/memory.h"
#include "runtime/strings.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Every control character and space counts as blank; 0 is left out so the terminator never does.
bool IsBlank(char c) { return c >= 1 && c <= 32; }

bool InSet(const char* set, char c) {
  // A null set, or the zero character, matches nothing, so the terminator never counts as a name
  // character.
  if (!set || !c) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

char EscapedChar(char c) {
  switch (c) {
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;  // \" and any other escaped character stand for themselves
  }
}

}  // namespace

cVoParser::cVoParser(u32 tokenCapacity, const char* nameStart, const char* nameChars)
    : nameStart_(nameStart ? vo::NewCopyStr<char>(nameStart) : nullptr),
      nameChars_(nameChars ? vo::NewCopyStr<char>(nameChars) : nullptr),
      tokenCapacity_(tokenCapacity < 2 ? 2 : tokenCapacity) {
  token_ = static_cast<char*>(vo::AllocateBytes(tokenCapacity_));
  token_[0] = 0;
}

cVoParser::~cVoParser() {
  Reset();
  Kill(nameStart_);
  Kill(nameChars_);
  Kill(token_);
}

void cVoParser::Reset() {
  // Only input marked owned is freed; text given to Start never is.
  if (flags_ & kOwnsInput) {
    char* owned = const_cast<char*>(input_);
    Kill(owned);
  }
  input_ = nullptr;
  flags_ &= ~u32{kOwnsInput};
  position_ = 0;
  tokenKind_ = 0;
  ClearToken();
}

void cVoParser::Start(const char* text) {
  Reset();
  input_ = text;
}

// The character `ahead` places after the current one, or 0 when the text ends before it.
char cVoParser::Peek(u64 ahead) const {
  if (!input_) return 0;
  // Each character up to the one asked for is checked first, so a look-ahead never reads past the
  // terminator: with "a" left, Peek(2) returns 0 at i=1.
  for (u64 i = 0; i < ahead; ++i)
    if (!input_[position_ + i]) return 0;
  return input_[position_ + ahead];
}

u64 cVoParser::SkipBlanks() {
  while (IsBlank(Peek())) ++position_;
  return position_;
}

u64 cVoParser::Advance() {
  if (Peek()) ++position_;
  return position_;
}

bool cVoParser::StartsName(char c) const { return IsLetter(c) || InSet(nameStart_, c) || InSet(nameChars_, c); }
bool cVoParser::ContinuesName(char c) const { return IsLetter(c) || IsDigit(c) || InSet(nameChars_, c); }

void cVoParser::ClearToken() {
  tokenLength_ = 0;
  if (token_) token_[0] = 0;
}

void cVoParser::Keep(char c) {
  // One slot stays for the terminator: with capacity 4 at most 3 characters are kept, while the
  // readers still move past the rest.
  if (tokenLength_ + 1 >= tokenCapacity_) return;
  token_[tokenLength_++] = c;
  token_[tokenLength_] = 0;
}

u32 cVoParser::ReadName() {
  Keep(Peek());
  ++position_;
  while (ContinuesName(Peek())) {
    Keep(Peek());
    ++position_;
  }
  return TOKEN_NAME;
}

u32 cVoParser::ReadString() {
  ++position_;  // the opening quote
  for (char c; (c = Peek()) && c != '"';) {
    ++position_;
    // A backslash at the very end of the text is kept as itself, since Peek() is 0 there.
    if (c == '\\' && Peek()) {
      c = EscapedChar(Peek());
      ++position_;
    }
    Keep(c);
  }
  // At the end of the text Advance does not move, so an unterminated string simply ends there.
  Advance();  // the closing quote, when there is one
  return TOKEN_STRING;
}

// Optional "-", digits, optional "." and digits, optional exponent. The exponent letter is
// taken only when digits (after an optional sign) follow it, so "2E" leaves the "E" as a name.
u32 cVoParser::ReadDecimal() {
  auto keepDigits = [this] {
    while (IsDigit(Peek())) {
      Keep(Peek());
      ++position_;
    }
  };
  if (Peek() == '-') {
    Keep('-');
    ++position_;
  }
  keepDigits();
  if (Peek() == '.') {
    Keep('.');
    ++position_;
    keepDigits();
  }
  char e = Peek();
  if (e == 'E' || e == 'e') {
    char s = Peek(1);
    // For "2e-5", s is '-' and signLength is 1. Peek(2) is '5', so the loop keeps "e-" and
    // keepDigits takes the 5.
    u64 signLength = (s == '+' || s == '-') ? 1 : 0;
    if (IsDigit(Peek(1 + signLength))) {
      for (u64 i = 0; i <= signLength; ++i) {
        Keep(Peek());
        ++position_;
      }
      keepDigits();
    }
  }
  return TOKEN_NUMBER;
}

// A run of decimal digits; "0x" after a run ending in 0 makes a hexadecimal token, otherwise
// hexadecimal letters right after the digits belong to the token.
u32 cVoParser::ReadInteger() {
  while (IsDigit(Peek())) {
    Keep(Peek());
    ++position_;
  }
  u32 kind = TOKEN_NUMBER;
  // For "0x1F", the run "0" ends in 0, so 'x' is kept as 'X' and "1F" follows in a TOKEN_HEX
  // token. In "12AB" the letters join a TOKEN_NUMBER.
  if (tokenLength_ && token_[tokenLength_ - 1] == '0' && (Peek() == 'x' || Peek() == 'X')) {
    Keep('X');
    ++position_;
    kind = TOKEN_HEX;
  }
  while (IsHexDigit(Peek())) {
    Keep(Peek());
    ++position_;
  }
  return kind;
}

u32 cVoParser::Finish(u32 kind, u64* positionAfter) {
  tokenKind_ = kind;
  if (positionAfter) *positionAfter = position_;
  return kind;
}

u32 cVoParser::NextToken(u64* positionAfter, u32 /*flags*/) {
  ClearToken();
  SkipBlanks();
  char c = Peek();
  if (!c) return Finish(TOKEN_END, positionAfter);
  // Names are tested before numbers, so a '-' placed in the name sets starts a name rather than a
  // negative number.
  if (StartsName(c)) return Finish(ReadName(), positionAfter);
  char c1 = Peek(1);
  // A lone "-" or "." fails this test and becomes a TOKEN_CHAR.
  bool number = IsDigit(c) || (c == '-' && IsDigit(c1)) || (c == '.' && IsDigit(c1)) ||
                (c == '-' && c1 == '.' && IsDigit(Peek(2)));
  if (number) return Finish(ReadDecimal(), positionAfter);
  if (c == '"') return Finish(ReadString(), positionAfter);
  Keep(c);
  ++position_;
  return Finish(TOKEN_CHAR, positionAfter);
}

u32 cVoParser::NextIntegerToken(u64* positionAfter, u32 /*flags*/) {
  ClearToken();
  SkipBlanks();
  char c = Peek();
  if (!c) return Finish(TOKEN_END, positionAfter);
  if (StartsName(c)) return Finish(ReadName(), positionAfter);
  if (IsDigit(c)) return Finish(ReadInteger(), positionAfter);
  if (c == '"') return Finish(ReadString(), positionAfter);
  Keep(c);
  ++position_;
  return Finish(TOKEN_CHAR, positionAfter);
}
