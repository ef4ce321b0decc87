/*
 * Checks the named-id lookups and the script lexer. Named-id tables are arrays of {id, name} rows
 * ended by {0, nullptr}, searched from first to last, with a row matching when its name is a
 * prefix of the text. The lexer functions read one token, copy it to a buffer, and report its kind
 * and how many characters they consumed, including skipped whitespace. The wide forms are driven
 * with the same cases as the narrow ones.
 */
#include "runtime/named_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/os/utf.h"

namespace {

// The evaluation engine's task table, in its own order.
const NamedIdRowA kTasks[] = {
    {2, "FUNCTION"}, {1, "WINDOW"},      {3, "PHASOR"},     {4, "QUANTIFY"},  {5, "QARRAY"},
    {6, "FIT"},      {7, "ILT"},         {8, "FFCPROFILE"}, {20, "DENOISING"}, {22, "APODIZE"},
    {23, "NORMALIZE"}, {24, "GROUPDELAY"}, {25, "ZEROFILL"}, {26, "FOURIER"},   {27, "PHASING"},
    {28, "BASELINE"}, {29, "VIZA"},       {21, "DERIVATIVE"}, {100, "EXPORT"},  {101, "REPORT"},
    {0, nullptr},
};

TEST(NamedIds, TaskTableLookup) {
  // A row matches when its whole name is a case-sensitive prefix of the text, and the first match
  // wins, so VIZAX and FITTING resolve. No match gives 0xFFFFFFFF.
  struct Case {
    const char* text;
    u32 id;
  } cases[] = {
      {"WINDOW", 1},       {"FUNCTION", 2},    {"PHASOR", 3},      {"QUANTIFY", 4},  {"QARRAY", 5},
      {"FIT", 6},          {"ILT", 7},         {"FFCPROFILE", 8},  {"DENOISING", 20}, {"DERIVATIVE", 21},
      {"APODIZE", 22},     {"NORMALIZE", 23},  {"GROUPDELAY", 24}, {"ZEROFILL", 25},  {"FOURIER", 26},
      {"PHASING", 27},     {"BASELINE", 28},   {"VIZA", 29},       {"EXPORT", 100},   {"REPORT", 101},
      {"VIZAX", 29},       // the first row that is a prefix of the text wins
      {"FITTING", 6},      {"REPORT 2", 101},
      {"VIZ", 0xFFFFFFFF}, // a text shorter than every name matches none
      {"viza", 0xFFFFFFFF}, {"OTHER", 0xFFFFFFFF}, {"", 0xFFFFFFFF}, {" VIZA", 0xFFFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(NamedId_GetIdA(kTasks, c.text), c.id) << c.text;
  // A null table matches nothing.
  EXPECT_EQ(NamedId_GetIdA(nullptr, "VIZA"), 0xFFFFFFFFu);
}

TEST(NamedIds, WideFormAndShadowing) {
  const NamedIdRow rows[] = {{1, u"FIT"}, {2, u"FITX"}, {3, u"OTHER"}, {0, nullptr}};
  // FIT is a prefix of FITX and comes first, so FITX's row can never be reached.
  EXPECT_EQ(NamedId_GetId(rows, u"FITX"), 1u);  // the shorter name hides the longer one
  EXPECT_EQ(NamedId_GetId(rows, u"OTHERS"), 3u);
  EXPECT_EQ(NamedId_GetId(rows, u"NONE"), 0u);
  // An empty name is a prefix of every text, so row 5 catches everything.
  const NamedIdRow catchAll[] = {{5, u""}, {6, u"X"}, {0, nullptr}};
  EXPECT_EQ(NamedId_GetId(catchAll, u"X"), 5u);
  const NamedIdRowA nullName[] = {{7, nullptr}, {0, nullptr}};
  // A row with id 7 and a null name matches any text.
  EXPECT_EQ(NamedId_GetIdA(nullName, "anything"), 7u);
}

TEST(NamedIds, NameOfId) {
  // GetName returns the table's own name pointer for the first row with that id. Id 0 gives null.
  EXPECT_STREQ(NamedId_GetNameA(kTasks, 29), "VIZA");
  EXPECT_STREQ(NamedId_GetNameA(kTasks, 101), "REPORT");
  EXPECT_EQ(NamedId_GetNameA(kTasks, 9), nullptr);
  EXPECT_EQ(NamedId_GetNameA(kTasks, 0), nullptr);
  const NamedIdRow rows[] = {{1, u"FIT"}, {1, u"SECOND"}, {0, nullptr}};
  // With duplicate ids, the first row's pointer comes back, compared by address.
  EXPECT_EQ(NamedId_GetName(rows, 1), rows[0].name);
}

// One lexer expectation: input, token text, kind, and characters consumed, counting leading
// whitespace and quotes.
struct LexCase {
  const char* text;
  const char* token;
  u32 kind;
  u64 consumed;
};

// The kinds are 1 at end of input, 2 for a single other character, 4 for a name, 8 for a quoted
// string with escapes resolved, and 0x80 for a number. A number accepts a sign, one decimal point
// and an exponent marker with an optional sign, even with no digits after it. An unterminated
// string runs to the end and drops a trailing backslash. Control bytes are skipped like spaces.
const LexCase kLexCases[] = {
    {"  x12+3", "x12", 4, 5},
    {"+3", "+", 2, 1},
    {"3", "3", 0x80, 1},
    {"-2.5e-3,", "-2.5e-3", 0x80, 7},
    {"-.5", "-.5", 0x80, 3},
    {"-x", "-", 2, 1},
    {".x", ".", 2, 1},
    {".25 ", ".25", 0x80, 3},
    {"1e", "1e", 0x80, 2},
    {"1E+", "1E+", 0x80, 3},
    {"1.2.3", "1.2", 0x80, 3},
    {"12abc", "12", 0x80, 2},
    {"\"a\\tb\\\"c\" rest", "a\tb\"c", 8, 9},
    {"\"x\\\\y\\n\\z\"", "x\\y\nz", 8, 10},
    {"\"abc", "abc", 8, 4},
    {"\"ab\\", "ab", 8, 4},
    {"", "", 1, 0},
    {" \t\r\n ", "", 1, 5},
    {"\x01name", "name", 4, 5},
    {"_x", "_", 2, 1},
    {"\xC3\xA9t", "\xC3", 2, 1},  // a byte above 127 is a character of its own
};

TEST(ScriptLexer, NarrowTable) {
  for (const auto& c : kLexCases) {
    char token[64];
    u64 consumed = 99;
    // consumed starts at 99 to prove the lexer writes it even for empty input.
    EXPECT_EQ(ScriptParserA(token, c.text, &consumed), c.kind) << c.text;
    EXPECT_STREQ(token, c.token) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST(ScriptLexer, WideTableMatchesNarrow) {
  for (const auto& c : kLexCases) {
    // Texts starting with a byte above 127 are left out, because widening byte by byte would give
    // a different character.
    if (static_cast<unsigned char>(c.text[0]) >= 0x80) continue;
    std::u16string text(c.text, c.text + std::char_traits<char>::length(c.text));
    std::u16string expected(c.token, c.token + std::char_traits<char>::length(c.token));
    wch token[64];
    u64 consumed = 99;
    EXPECT_EQ(ScriptParser(token, text.c_str(), &consumed), c.kind) << c.text;
    EXPECT_EQ(std::u16string(token), expected) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  wch token[8];
  // A null consumed pointer is accepted. A wide letter outside A-Z comes back as a one-character
  // token of kind 2.
  EXPECT_EQ(ScriptParser(token, u"\u00e9x", nullptr), 2u);  // a wide letter outside A-Z is no name
  EXPECT_EQ(token[0], u'\u00e9');
}

TEST(ScriptLexer, CapitalForms) {
  struct Case {
    const char* text;
    const char* token;
    u32 kind;
  } cases[] = {{"name", "NAME", 4}, {"\"name\"", "name", 8}, {"x1e5", "X1E5", 4}, {"1e5", "1E5", 0x80},
               {"a", "A", 4}, {"q+", "Q", 4}};
  for (const auto& c : cases) {
    char token[32];
    u64 consumed = 0;
    // The Cap forms upper-case name and number tokens but leave quoted strings as written. A name
    // may contain digits and e, so x1e5 stays a name.
    EXPECT_EQ(ScriptParserCapA(token, c.text, &consumed), c.kind) << c.text;
    EXPECT_STREQ(token, c.token) << c.text;
  }
  wch wide[16];
  EXPECT_EQ(ScriptParserCap(wide, u"name", nullptr), 4u);
  EXPECT_EQ(std::u16string(wide), u"NAME");
}

TEST(ScriptLexer, TokensWalkThroughALine) {
  const char* line = "#VIZA, 1, 0, 1z0, \"label\", 2.5e-3";
  std::vector<std::string> tokens;
  char token[64];
  u64 at = 0, used = 0;
  u32 kind;
  // Each call starts where the previous token ended, advancing by consumed, until kind 1 marks the
  // end. 1z0 splits into the number 1 and the name z0.
  while ((kind = ScriptParserA(token, line + at, &used)) != 1) {
    tokens.push_back(std::to_string(kind) + ":" + token);
    at += used;
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"2:#", "4:VIZA", "2:,", "128:1", "2:,", "128:0", "2:,", "128:1",
                                               "4:z0", "2:,", "8:label", "2:,", "128:2.5e-3"}));
}

// The bounded lexer cuts a long token to its buffer but still consumes it whole.
TEST(ScriptLexer, BoundedBufferIsNeverOverrun) {
  // capacity counts the terminator, so at most capacity-1 characters are kept, and bytes from
  // capacity onward keep their '#' fill.
  struct Case {
    const char* text;
    u64 capacity;
    const char* token;
    u32 kind;
    u64 consumed;
  } cases[] = {
      {"abcdefg rest", 4, "abc", 4, 7},
      {"\"quoted text\" x", 6, "quote", 8, 13},
      {"-123.5e7", 3, "-1", 0x80, 8},
      {"abc", 1, "", 4, 3},
  };
  for (const auto& c : cases) {
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    u64 consumed = 0;
    EXPECT_EQ(vo::ScriptParse<char>(buffer, c.capacity, c.text, &consumed), c.kind) << c.text;
    EXPECT_STREQ(buffer, c.token) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
    for (u64 k = c.capacity; k < sizeof buffer; ++k) EXPECT_EQ(buffer[k], '#') << c.text << " at " << k;
  }
  u64 consumed = 5;
  // A null buffer with capacity 0 still classifies the token and reports its length.
  EXPECT_EQ(vo::ScriptParse<char>(nullptr, 0, "word", &consumed), 4u);
  EXPECT_EQ(consumed, 4u);
}

}  // namespace
