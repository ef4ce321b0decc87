// A small tokenizer over 8-bit text: names, numbers, quoted strings and single characters.
// It is the base of the expression evaluator and reads one token per call, keeping the
// token's text in a buffer of its own.
#pragma once

#include "runtime/named_ids.h"
#include "runtime/vo_types.h"

// Token kinds: those of the runtime's lexer (TOKEN_END at the end of the text, TOKEN_CHAR one
// character that starts no other token, TOKEN_NAME a letter or name character followed by
// letters, name characters and digits, TOKEN_STRING a double-quoted string with the quotes not
// kept and escapes resolved, TOKEN_NUMBER a decimal number), and two of the parser's own.
enum : u32 {
  TOKEN_HEX = 144,       // a hexadecimal number "0X..." (integer tokenizer only)
  TOKEN_NUMBER_ALT = 160,
};

class VO_CLASS cVoParser {
 public:
  // tokenCapacity: size of the token buffer (longer tokens are read whole but kept cut);
  // nameStart: characters that may begin a name besides the letters; nameChars: characters
  // that may begin or continue one. Both may be null.
  cVoParser(u32 tokenCapacity, const char* nameStart, const char* nameChars);
  virtual ~cVoParser();
  // Reads the next token; an integer tokenizer reads numbers as digit runs (with "0x" for
  // hexadecimal) and no signs, fractions or exponents.
  virtual u32 NextIntegerToken(u64* positionAfter, u32 flags);
  virtual u32 NextToken(u64* positionAfter, u32 flags);

  cVoParser(const cVoParser&) = delete;
  cVoParser& operator=(const cVoParser&) = delete;

  // Resets the parser and takes the text (not owned) from its start.
  void Start(const char* text);
  u64 SkipBlanks();
  u64 Advance();

  u32 TokenKind() const { return tokenKind_; }
  const char* Token() const { return token_; }
  u64 Position() const { return position_; }
  const char* Input() const { return input_; }

 protected:
  enum : u32 { kOwnsInput = 0x8000 };

  void Reset();
  char Peek(u64 ahead = 0) const;
  bool StartsName(char c) const;
  bool ContinuesName(char c) const;
  void ClearToken();
  void Keep(char c);  // appends one character to the token while it fits
  u32 ReadName();
  u32 ReadString();
  u32 ReadDecimal();
  u32 ReadInteger();
  u32 Finish(u32 kind, u64* positionAfter);

  u32 flags_ = 0;
  char* nameStart_ = nullptr;
  char* nameChars_ = nullptr;
  const char* input_ = nullptr;
  u64 position_ = 0;
  u32 tokenKind_ = 0;
  char* token_ = nullptr;
  u32 tokenCapacity_ = 0;
  u32 tokenLength_ = 0;
};
