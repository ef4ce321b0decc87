/*
 * Looks up ids and names in tables ended by an id-0 row, and reads one script token at a time. The
 * four ScriptParser forms size the buffer from the remaining text and call ScriptParse, which runs
 * a Lexer over the text. Next skips blanks, picks the token class from the first unit and copies
 * units through a TokenWriter, which stops storing at the buffer's end while the lexer keeps
 * advancing. ScriptParse then terminates the buffer, reports the units used and, on request,
 * raises the token to capitals.
 */
#include "runtime/named_ids.h"

#include "runtime/chars.h"
#include "runtime/string_edit.h"
#include "runtime/string_search.h"
#include "runtime/text_units.h"

namespace {

// The first row whose name starts the text wins, so a short name listed before a longer one with
// the same beginning shadows it.
template <typename Row, typename C>
const Row* FindByPrefix(const Row* table, const C* text) {
  if (!table) return nullptr;
  for (const Row* row = table; row->id != 0; ++row)
    if (vo::StrStartsWith<C>(text, row->name, false)) return row;
  return nullptr;
}

// Writes token units up to the buffer's capacity while counting the whole token.
template <typename C>
struct TokenWriter {
  C* buffer;
  u64 capacity;
  u64 written = 0;
  void Put(C c) {
    // One unit always stays free for the terminator: with capacity 4 at most 3 units are stored
    // and later ones are dropped.
    if (buffer && written + 1 < capacity) buffer[written++] = c;
  }
  void Terminate() {
    if (buffer && capacity > 0) buffer[written] = 0;
  }
};

template <typename C>
constexpr bool IsLetter(C c) {
  return vo::IsCapLetter(c) || vo::IsSmallLetter(c);
}

template <typename C>
C Unescaped(C c) {
  switch (c) {
    case C('f'): return C(12);
    case C('n'): return C(10);
    case C('r'): return C(13);
    case C('t'): return C(9);
    default: return c;  // a quote, a backslash or any other character stands for itself
  }
}

template <typename C>
struct Lexer {
  const C* text;
  u64 i = 0;
  TokenWriter<C> out;

  C At(u64 k) const { return text[k]; }
  void CopyDigits() {
    while (vo::IsDecDigit(At(i))) out.Put(At(i++));
  }
  // The optional fraction and exponent after a number's integer digits.
  void NumberTail() {
    if (At(i) == C('.')) {
      out.Put(At(i++));
      CopyDigits();
    }
    if (At(i) == C('E') || At(i) == C('e')) {
      out.Put(At(i++));
      if (At(i) == C('+') || At(i) == C('-')) out.Put(At(i++));
      CopyDigits();
    }
  }
  void QuotedString() {
    ++i;  // the opening quote
    while (C c = At(i)) {
      ++i;
      if (c == C('"')) return;
      if (c == C('\\')) {
        if (!At(i)) return;  // a final backslash ends the string
        out.Put(Unescaped(At(i++)));
      } else {
        out.Put(c);
      }
    }
  }
  u32 Next() {
    while (vo::IsBlank(At(i))) ++i;
    C c = At(i);
    if (!c) return TOKEN_END;
    if (IsLetter(c)) {
      while (IsLetter(At(i)) || vo::IsDecDigit(At(i))) out.Put(At(i++));
      return TOKEN_NAME;
    }
    // A minus starts a number only when a digit follows at once, so "-5" is one number token but
    // "- 5" gives a character and then a number.
    if (vo::IsDecDigit(c) || (c == C('-') && vo::IsDecDigit(At(i + 1)))) {
      out.Put(At(i++));
      CopyDigits();
      NumberTail();
      return TOKEN_NUMBER;
    }
    if (c == C('-')) {
      out.Put(At(i++));
      // "-.5" is still a number: the minus is already stored and NumberTail copies ".5"; a minus
      // before anything else stays a single character.
      if (At(i) == C('.') && vo::IsDecDigit(At(i + 1))) {
        NumberTail();
        return TOKEN_NUMBER;
      }
      return TOKEN_CHAR;
    }
    // ".5E-3" is a number; a point without a digit after it is a single character.
    if (c == C('.') && vo::IsDecDigit(At(i + 1))) {
      NumberTail();
      return TOKEN_NUMBER;
    }
    if (c == C('"')) {
      QuotedString();
      return TOKEN_STRING;
    }
    out.Put(At(i++));
    return TOKEN_CHAR;
  }
};

template <typename C>
u32 UnboundedParse(C* token, const C* text, u64* consumed, bool capitals) {
  return vo::ScriptParse(token, vo::TextLen(text) + 1, text, consumed, capitals);
}

}  // namespace

namespace vo {

template <typename C>
u32 ScriptParse(C* token, u64 capacity, const C* text, u64* consumed, bool capitals) {
  static const C kEmpty[1] = {0};
  Lexer<C> lexer{text ? text : kEmpty, 0, TokenWriter<C>{token, capacity}};
  u32 kind = lexer.Next();
  lexer.out.Terminate();
  // The count starts at the text's first unit, so it includes the blanks skipped and a string's
  // closing quote.
  if (consumed) *consumed = lexer.i;
  // Every class but a string goes through StrGroom, numbers included.
  if (capitals && kind != TOKEN_STRING && token && capacity > 0) vo::StrGroom<C>(token, GROOM_TOUPPER);
  return kind;
}

template u32 ScriptParse<wch>(wch*, u64, const wch*, u64*, bool);
template u32 ScriptParse<char>(char*, u64, const char*, u64*, bool);

}  // namespace vo

VO_API u32 NamedId_GetId(const NamedIdRow* table, const wch* text) {
  const NamedIdRow* row = FindByPrefix(table, text);
  return row ? row->id : 0;
}

VO_API u32 NamedId_GetIdA(const NamedIdRowA* table, const char* text) {
  const NamedIdRowA* row = FindByPrefix(table, text);
  // No match gives all ones here but 0 in the wide form.
  return row ? row->id : 0xFFFFFFFFu;
}

VO_API const wch* NamedId_GetName(const NamedIdRow* table, u32 id) noexcept {
  // Id 0 marks the table's end, so it can never be looked up.
  if (!table || id == 0) return nullptr;
  for (const NamedIdRow* row = table; row->id != 0; ++row)
    if (row->id == id) return row->name;
  return nullptr;
}

// Both row forms are an id followed by a pointer, so one routine serves both.
VO_API const char* NamedId_GetNameA(const NamedIdRowA* table, u32 id) noexcept VO_ALIAS(NamedId_GetName);

VO_API u32 ScriptParser(wch* token, const wch* text, u64* consumed) {
  return UnboundedParse(token, text, consumed, false);
}

VO_API u32 ScriptParserA(char* token, const char* text, u64* consumed) {
  return UnboundedParse(token, text, consumed, false);
}

VO_API u32 ScriptParserCap(wch* token, const wch* text, u64* consumed) {
  return UnboundedParse(token, text, consumed, true);
}

VO_API u32 ScriptParserCapA(char* token, const char* text, u64* consumed) {
  return UnboundedParse(token, text, consumed, true);
}
