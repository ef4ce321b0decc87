#include "framework/data/expression.h"

#include <vector>

#include "runtime/number_parse.h"
#include "runtime/special_reals.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

cVoExpression::cVoExpression(u64 context, VoExprValueOfName valueOfName, VoExprNameDefined nameDefined,
                             VoExprFunctionLookup functionLookup, u32 tokenCapacity, const char* nameStart,
                             const char* nameChars)
    : cVoParser(tokenCapacity, nameStart, nameChars),
      context_(context),
      valueOfName_(valueOfName),
      nameDefined_(nameDefined),
      functionLookup_(functionLookup) {}

cVoExpression::~cVoExpression() = default;

f64 cVoExpression::Evaluate(const char** text) {
  error_ = EXPR_OK;
  depth_ = 0;
  Start(text ? *text : nullptr);
  f64 value = Expression();
  if (text && *text) *text += position_;
  return value;
}

void cVoExpression::Fail(u32 code) {
  if (!error_) error_ = code;
}

bool cVoExpression::AtEnd() {
  SkipBlanks();
  return Peek() == 0;
}

// Operators are read as characters rather than tokens: the tokenizer would read "-3" in
// "5-3" as a negative number, and the minus is meant as the operator there.
char cVoExpression::NextOperator(char a, char b) {
  SkipBlanks();
  char c = Peek();
  if (c && (c == a || c == b)) {
    Advance();
    return c;
  }
  return 0;
}

f64 cVoExpression::Expression() {
  if (AtEnd()) {
    Fail(EXPR_END_IN_EXPRESSION);
    return vo::kNaN;
  }
  f64 value = Term();
  while (!error_) {
    char op = NextOperator('+', '-');
    if (!op) break;
    f64 right = Term();
    if (error_) break;
    value = op == '+' ? value + right : value - right;
  }
  return value;
}

f64 cVoExpression::Term() {
  if (AtEnd()) {
    Fail(EXPR_END_IN_TERM);
    return vo::kNaN;
  }
  // A "-" that does not begin a number token is the unary minus of the term's first factor.
  bool negate = false;
  if (Peek() == '-' && !IsDigit(Peek(1)) && !(Peek(1) == '.' && IsDigit(Peek(2)))) {
    Advance();
    negate = true;
  }
  f64 value = Factor();
  if (negate) value = -value;
  while (!error_) {
    char op = NextOperator('*', '/');
    if (!op) break;
    f64 right = Factor();
    if (error_) break;
    value = op == '*' ? value * right : value / right;
  }
  return value;
}

f64 cVoExpression::Factor() {
  if (AtEnd()) {
    Fail(EXPR_END_IN_FACTOR);
    return vo::kNaN;
  }
  switch (NextToken(nullptr, 0)) {
    case TOKEN_NUMBER:
    case TOKEN_HEX:
    case TOKEN_NUMBER_ALT:
      return StringToRealA(token_, nullptr, nullptr, 10);
    case TOKEN_NAME:
      return NameValue();
    case TOKEN_CHAR:
      if (token_[0] == '(') return Parenthesised();
      [[fallthrough]];
    default:
      Fail(EXPR_BAD_FACTOR);
      return vo::kNaN;
  }
}

f64 cVoExpression::Parenthesised() {
  if (depth_ >= kMaxDepth) {
    Fail(EXPR_TOO_DEEP);
    return vo::kNaN;
  }
  ++depth_;
  f64 value = Expression();
  if (!error_) {
    SkipBlanks();
    if (Peek() == ')')
      Advance();
    else
      Fail(EXPR_MISSING_CLOSE);
  }
  --depth_;
  return value;
}

// The token holds a name; it is a function call when "(" follows.
f64 cVoExpression::NameValue() {
  SkipBlanks();
  if (Peek() != '(') return valueOfName_ ? valueOfName_(token_, context_) : vo::kNaN;
  const VoExprFunction* function = functionLookup_ ? functionLookup_(token_, context_) : nullptr;
  if (!function || !function->function) {
    Fail(EXPR_UNKNOWN_FUNCTION);
    return vo::kNaN;
  }
  Advance();  // "("
  return Call(*function);
}

// Reads the function's arguments, each optionally followed by ",", then skips a ")".
f64 cVoExpression::Call(const VoExprFunction& function) {
  if (depth_ >= kMaxDepth) {
    Fail(EXPR_TOO_DEEP);
    return vo::kNaN;
  }
  ++depth_;
  std::vector<f64> arguments(function.argumentCount);
  for (f64& argument : arguments) {
    argument = Expression();
    if (error_) break;
    NextOperator(',', ',');
  }
  --depth_;
  if (error_) return vo::kNaN;
  NextOperator(')', ')');  // a missing ")" after the last argument is tolerated
  return function.function(arguments.data());
}
