// Arithmetic expressions over numbers, names and functions, evaluated in f64 while they are
// parsed (recursive descent):
//   expression := term { ("+" | "-") term }
//   term       := ["-"] factor { ("*" | "/") factor }
//   factor     := "(" expression ")" | number | name | name "(" arguments ")"
// Names and functions are resolved through the caller's callbacks.
#pragma once

#include "framework/data/parser.h"
#include "runtime/vo_types.h"

// A function an expression may call: its argument count and its body.
struct VoExprFunction {
  u32 argumentCount;
  f64 (*function)(const f64* arguments);
};

using VoExprValueOfName = f64 (*)(const char* name, u64 context);
using VoExprNameDefined = u32 (*)(const char* name, u64 context);  // 0 when defined, 9 otherwise
using VoExprFunctionLookup = const VoExprFunction* (*)(const char* name, u64 context);

// Values of the error field after an evaluation.
enum : u32 {
  EXPR_OK = 0,
  EXPR_MISSING_CLOSE = 1,         // ")" missing after a parenthesised expression
  EXPR_BAD_FACTOR = 2,            // neither a number, a name nor "("
  EXPR_END_IN_FACTOR = 3,         // the text ended where a factor was expected
  EXPR_END_IN_TERM = 4,           // ... where a term was expected
  EXPR_END_IN_EXPRESSION = 5,     // ... where an expression was expected
  EXPR_UNKNOWN_FUNCTION = 6,      // a name followed by "(" that the lookup does not know
  EXPR_TOO_DEEP = 7,              // parentheses or function calls nested beyond kMaxDepth
};

class VO_CLASS cVoExpression : public cVoParser {
 public:
  // Nesting of parentheses and function calls allowed in one expression; deeper texts are
  // refused with EXPR_TOO_DEEP instead of exhausting the stack.
  static constexpr u32 kMaxDepth = 64;

  cVoExpression(u64 context, VoExprValueOfName valueOfName, VoExprNameDefined nameDefined,
                VoExprFunctionLookup functionLookup, u32 tokenCapacity, const char* nameStart,
                const char* nameChars);
  ~cVoExpression() override;

  // Evaluates one expression from *text and moves *text to where evaluation stopped. The
  // value is meaningful only when Error() is 0 afterwards.
  f64 Evaluate(const char** text);

  u32 Error() const { return error_; }
  u64 Context() const { return context_; }

 private:
  f64 Expression();
  f64 Term();
  f64 Factor();
  f64 Parenthesised();
  f64 Call(const VoExprFunction& function);
  f64 NameValue();
  bool AtEnd();
  char NextOperator(char a, char b);  // consumes and returns a or b when one comes next
  void Fail(u32 code);

  u64 context_;
  u32 error_ = 0;
  VoExprValueOfName valueOfName_;
  VoExprNameDefined nameDefined_;
  VoExprFunctionLookup functionLookup_;
  u32 depth_ = 0;
};
