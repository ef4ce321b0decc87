// Named identifiers (tables of {id, name} rows ended by a row with id 0) and the one-token
// script lexer, each in a wide and an 8-bit form.
#pragma once

#include "runtime/vo_types.h"

struct NamedIdRow {
  u32 id;
  const wch* name;
};

struct NamedIdRowA {
  u32 id;
  const char* name;
};

// Token classes of the lexer.
enum : u32 {
  TOKEN_END = 1,      // nothing but blanks left
  TOKEN_CHAR = 2,     // any other single character
  TOKEN_NAME = 4,     // a letter followed by letters and digits
  TOKEN_STRING = 8,   // a quoted string, escapes resolved, without the quotes
  TOKEN_NUMBER = 0x80,
};

VO_API u32 NamedId_GetId(const NamedIdRow* table, const wch* text);
VO_API u32 NamedId_GetIdA(const NamedIdRowA* table, const char* text);
// One routine under both names: it only returns the pointer stored in the row.
VO_API const wch* NamedId_GetName(const NamedIdRow* table, u32 id) noexcept;
VO_API const char* NamedId_GetNameA(const NamedIdRowA* table, u32 id) noexcept;

// The token buffer must hold the rest of the text and a terminator (a token is never longer
// than the text it comes from); these forms never write more than that.
VO_API u32 ScriptParser(wch* token, const wch* text, u64* consumed);
VO_API u32 ScriptParserA(char* token, const char* text, u64* consumed);
VO_API u32 ScriptParserCap(wch* token, const wch* text, u64* consumed);
VO_API u32 ScriptParserCapA(char* token, const char* text, u64* consumed);

namespace vo {
// The lexer with an explicit token buffer size in units, terminator included: a longer
// token is cut to fit but still consumed whole, so the caller's position stays right.
// With `capitals` names and single characters come back in capitals.
template <typename C>
u32 ScriptParse(C* token, u64 capacity, const C* text, u64* consumed, bool capitals = false);
}  // namespace vo
