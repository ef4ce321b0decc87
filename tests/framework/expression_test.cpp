// The tokenizer and the expression evaluator on their own, with a small table of names and
// one function.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "framework/data/expression.h"
#include "framework/data/parser.h"

namespace {

// One row of the token table: the text given to the parser, which reader takes the first token,
// and the kind, token text and position expected after it. The same position must come back
// through the out-parameter and through Position().
struct TokenCase {
  const char* text;
  bool integer;  // NextIntegerToken instead of NextToken
  u32 kind;
  const char* token;
  u64 positionAfter;
};

class TokenTable : public testing::TestWithParam<TokenCase> {};

// The test reads only the first token. `after` starts at 999, so a reader that never writes it
// cannot pass a case that expects a small position.
TEST_P(TokenTable, FirstToken) {
  const TokenCase& c = GetParam();
  cVoParser parser(256, nullptr, nullptr);
  parser.Start(c.text);
  u64 after = 999;
  u32 kind = c.integer ? parser.NextIntegerToken(&after, 0) : parser.NextToken(&after, 0);
  EXPECT_EQ(kind, c.kind);
  EXPECT_STREQ(parser.Token(), c.token);
  EXPECT_EQ(after, c.positionAfter);
  EXPECT_EQ(parser.Position(), c.positionAfter);
}

// In "  SW2x+1" the two blanks are skipped and the name stops at '+', so 2 + 4 = 6. A minus joined
// to a digit is part of the number ("-3)"), but after a blank it is a lone char ("- 3"). The
// integer reader gives "-3" as a char and stops "3.5" at the dot. It keeps letters after digits
// ("12ab") and gives the hex prefix as "0X".
INSTANTIATE_TEST_SUITE_P(
    Parser, TokenTable,
    testing::Values(TokenCase{"", false, TOKEN_END, "", 0}, TokenCase{"   ", false, TOKEN_END, "", 3},
                    TokenCase{"  SW2x+1", false, TOKEN_NAME, "SW2x", 6},
                    TokenCase{"SW_h", false, TOKEN_NAME, "SW", 2},  // "_" ends a plain name
                    TokenCase{"12.5e-3*", false, TOKEN_NUMBER, "12.5e-3", 7},
                    TokenCase{"-3)", false, TOKEN_NUMBER, "-3", 2}, TokenCase{".5", false, TOKEN_NUMBER, ".5", 2},
                    TokenCase{"-.5", false, TOKEN_NUMBER, "-.5", 3},
                    TokenCase{"2E", false, TOKEN_NUMBER, "2", 1},  // no digits: "E" is not an exponent
                    TokenCase{"2e+", false, TOKEN_NUMBER, "2", 1}, TokenCase{"- 3", false, TOKEN_CHAR, "-", 1},
                    TokenCase{"(", false, TOKEN_CHAR, "(", 1},
                    TokenCase{R"("a\"b\tc" x)", false, TOKEN_STRING, "a\"b\tc", 9},
                    TokenCase{R"("open)", false, TOKEN_STRING, "open", 5},
                    TokenCase{"0x1fz", true, TOKEN_HEX, "0X1f", 4}, TokenCase{"12ab-", true, TOKEN_NUMBER, "12ab", 4},
                    TokenCase{"-3", true, TOKEN_CHAR, "-", 1}, TokenCase{"3.5", true, TOKEN_NUMBER, "3", 1}));

// With "$" and "_" passed as extra name characters, "_" no longer ends a name as it does in
// "SW_h". A buffer of 4 keeps three characters, yet the whole name is consumed: the position is 6.
TEST(Parser, ExtraNameCharactersAndTokenCut) {
  cVoParser parser(4, "$", "_");
  parser.Start("$ab_c9 _x");
  EXPECT_EQ(parser.NextToken(nullptr, 0), TOKEN_NAME);
  EXPECT_STREQ(parser.Token(), "$ab");  // kept cut to the buffer, read whole
  EXPECT_EQ(parser.Position(), 6u);
  EXPECT_EQ(parser.NextToken(nullptr, 0), TOKEN_NAME);
  EXPECT_STREQ(parser.Token(), "_x");
  EXPECT_EQ(parser.NextToken(nullptr, 0), TOKEN_END);
}

// SkipBlanks returns 3, so the control character \x01 is skipped like a blank. Advance stops at
// the end and repeats 4. A null text reads as an immediate end.
TEST(Parser, SkipBlanksAndAdvanceStopAtTheEnd) {
  cVoParser parser(16, nullptr, nullptr);
  parser.Start(" \t\x01x");
  EXPECT_EQ(parser.SkipBlanks(), 3u);
  EXPECT_EQ(parser.Advance(), 4u);
  EXPECT_EQ(parser.Advance(), 4u);
  parser.Start(nullptr);
  EXPECT_EQ(parser.NextToken(nullptr, 0), TOKEN_END);
}

// Names: X = 2, Y = -4; any other name is NaN. One function: hyp(a, b) = sqrt(a*a + b*b).
f64 Value(const char* name, u64 context) {
  // The 77 given to the expression's constructor reaches every name lookup.
  EXPECT_EQ(context, 77u);
  if (!std::strcmp(name, "X")) return 2;
  if (!std::strcmp(name, "Y")) return -4;
  return NAN;
}
f64 Hyp(const f64* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1]); }
const VoExprFunction kHyp{2, Hyp};
// Any name but "hyp" gives null, which the evaluator reports as EXPR_UNKNOWN_FUNCTION; "sin(1)"
// stops at offset 3, just before the parenthesis.
const VoExprFunction* Lookup(const char* name, u64) { return std::strcmp(name, "hyp") ? nullptr : &kHyp; }

struct ExprCase {
  const char* text;
  f64 value;  // ignored when an error is expected
  u32 error;
  u64 stop;  // where evaluation stopped
};

class ExpressionTable : public testing::TestWithParam<ExprCase> {};

// The value is checked only when no error is expected. The stop offset is checked in both cases.
TEST_P(ExpressionTable, Evaluate) {
  const ExprCase& c = GetParam();
  cVoExpression expression(77, Value, nullptr, Lookup, 256, nullptr, nullptr);
  const char* at = c.text;
  f64 value = expression.Evaluate(&at);
  EXPECT_EQ(expression.Error(), c.error) << c.text;
  if (!c.error) {
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
  EXPECT_EQ(u64(at - c.text), c.stop) << c.text;
}

// "hyp(3 4" still gives 5 without error, and "2 3" ends after the first number and its blank
// (offset 2). A minus starts a factor at the front ("-X*Y") and before a digit ("2*-3"), but
// "2*-X" is a bad factor at offset 3. "1/0" is not an error; it gives infinity.
INSTANTIATE_TEST_SUITE_P(
    Expression, ExpressionTable,
    testing::Values(ExprCase{"1+2", 3, 0, 3}, ExprCase{"5-3", 2, 0, 3},  // binary minus before a digit
                    ExprCase{"5 - -3", 8, 0, 6}, ExprCase{"2*-3", -6, 0, 4}, ExprCase{"-2*3", -6, 0, 4},
                    ExprCase{"7/2", 3.5, 0, 3}, ExprCase{"1+2*3", 7, 0, 5}, ExprCase{"(1+2)*3", 9, 0, 7},
                    ExprCase{"8/2/2", 2, 0, 5}, ExprCase{"8-2-1", 5, 0, 5}, ExprCase{"-(X+1)", -3, 0, 6},
                    ExprCase{"X*Y", -8, 0, 3}, ExprCase{"-X*Y", 8, 0, 4}, ExprCase{" ((X)) ", 2, 0, 7},
                    ExprCase{"hyp(3, 4)+1", 6, 0, 11}, ExprCase{"hyp(3 4", 5, 0, 7}, ExprCase{"2 3", 2, 0, 2},
                    ExprCase{"1/0", INFINITY, 0, 3},
                    // errors
                    ExprCase{"(1+2", 0, EXPR_MISSING_CLOSE, 4}, ExprCase{"*2", 0, EXPR_BAD_FACTOR, 1},
                    ExprCase{"2*-X", 0, EXPR_BAD_FACTOR, 3}, ExprCase{"2*", 0, EXPR_END_IN_FACTOR, 2},
                    ExprCase{"-", 0, EXPR_END_IN_FACTOR, 1}, ExprCase{"2+", 0, EXPR_END_IN_TERM, 2},
                    ExprCase{"", 0, EXPR_END_IN_EXPRESSION, 0}, ExprCase{"(", 0, EXPR_END_IN_EXPRESSION, 1},
                    ExprCase{"sin(1)", 0, EXPR_UNKNOWN_FUNCTION, 3}, ExprCase{"hyp(1,", 0, EXPR_END_IN_EXPRESSION, 6}));

// The unmatched ')' ends the expression without an error, and the pointer is left on it. In the
// second text the error inside the parentheses stops evaluation before "*100".
TEST(Expression, StopsAtTheFirstErrorAndAppliesNothingAfterIt) {
  cVoExpression expression(77, Value, nullptr, Lookup, 256, nullptr, nullptr);
  const char* at = "(1+2))*100";
  EXPECT_DOUBLE_EQ(expression.Evaluate(&at), 3);
  EXPECT_EQ(expression.Error(), 0u);
  EXPECT_STREQ(at, ")*100");
  at = "3*(2+)*100";
  expression.Evaluate(&at);
  EXPECT_EQ(expression.Error(), u32{EXPR_BAD_FACTOR});
}

// Deep nesting is refused instead of exhausting the stack; the limit itself is accepted.
TEST(Expression, NestingIsLimited) {
  // Exactly kMaxDepth parentheses are accepted. One more, or a million, gives EXPR_TOO_DEEP rather
  // than deep recursion.
  cVoExpression expression(77, Value, nullptr, Lookup, 256, nullptr, nullptr);
  auto nested = [](u64 depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
  std::string ok = nested(cVoExpression::kMaxDepth);
  const char* at = ok.c_str();
  EXPECT_DOUBLE_EQ(expression.Evaluate(&at), 1);
  EXPECT_EQ(expression.Error(), 0u);
  for (u64 depth : {u64{cVoExpression::kMaxDepth + 1}, u64{1000000}}) {
    std::string deep = nested(depth);
    at = deep.c_str();
    expression.Evaluate(&at);
    EXPECT_EQ(expression.Error(), u32{EXPR_TOO_DEEP}) << depth;
  }
  // Nested function calls count toward the same depth limit as parentheses.
  std::string calls;
  for (int i = 0; i < 100000; ++i) calls += "hyp(";
  at = calls.c_str();
  expression.Evaluate(&at);
  EXPECT_EQ(expression.Error(), u32{EXPR_TOO_DEEP});
}

}  // namespace
