// The dialogue forms the calculator menus are built from, each described by a constant record
// and run by one routine, so a menu item is a table row rather than a function of its own:
// - a conversion: values asked one after the other, one or two results printed with their
//   units, once or round after round;
// - value or table: one value of a function, or, when the answer is no number, the function
//   tabulated over a grid;
// - a vector: three numbers on one line.
// Every menu below the calculators' root is opened with flags 8 and no context.
#pragma once

#include "runtime/console_menus.h"
#include "runtime/vo_types.h"
#include "scalar/vector3d.h"

namespace vo::calc {

inline constexpr u32 kMaxInputs = 3;
inline constexpr u32 kMaxResults = 2;

// What an answer that is no number does.
enum class NotANumber : u8 {
  kWrongInput,   // writes the handler's "Wrong input" text and ends the handler
  kEnd,          // ends the handler without a word
  kFallback,     // takes the prompt's fallback value
  kClearScreen,  // clears the screen and ends the handler
};

struct Prompt {
  const wch* text = nullptr;
  NotANumber notANumber = NotANumber::kWrongInput;
  f64 fallback = 0.0;
};

// label, value, unit; the unit may be null.
struct Result {
  const wch* label = nullptr;
  f64 (*value)(const f64* inputs) = nullptr;
  const wch* unit = nullptr;
};

struct Conversion {
  const wch* wrongInput = nullptr;  // the handler's own form of "Wrong input"
  Prompt prompts[kMaxInputs] = {};  // asked in order until a null text
  Result results[kMaxResults] = {};
  bool repeat = false;              // ask again after each result
  const wch* heading = nullptr;     // written once, before the first round
  const wch* beforeRound = nullptr; // written before each round's first prompt
};

// Asks, computes and prints; always 0 (a handler that ends on a wrong input has nothing to
// report to the menu).
ErrorCode RunConversion(const Conversion& conversion);

// A function of x and, optionally, of a second argument read after x as an unsigned integer
// (a real parameter or a u32 one).
struct ValueOrTable {
  const wch* title = nullptr;  // written before the prompt (may be null)
  const wch* prompt = nullptr;
  const wch* parameterPrompt = nullptr;  // null: f of x alone
  const wch* valueLabel = nullptr;
  f64 (*f)(f64 x) = nullptr;
  f64 (*fReal)(f64 x, f64 p) = nullptr;   // with the parameter as a real
  f64 (*fDword)(f64 x, u32 p) = nullptr;  // with the parameter as a u32
  const wch* tableTitle = nullptr;
};

// The value of the function at an x that was typed as a number (0); otherwise the function
// table's answer.
ErrorCode RunValueOrTable(const ValueOrTable& form);

// Three numbers from one line into v; on a failing read the status is shown with CoutError
// and returned.
ErrorCode ReadVector(const wch* prompt, VECTOR3D* v);
// Writes the label and the three components of v, each followed by a blank.
void WriteVector(const wch* label, const VECTOR3D& v);

// Menu items built from the forms.
template <const Conversion& kForm>
ErrorCode Convert(u32, u64) {
  return RunConversion(kForm);
}
template <const ValueOrTable& kForm>
ErrorCode ValueOrTabulate(u32, u64) {
  return RunValueOrTable(kForm);
}
template <const ConMenuItem* kMenu>
ErrorCode OpenMenu(u32, u64) {
  return ConMenu(kMenu, CON_MENU_CLEAR_BEFORE, 0);
}

}  // namespace vo::calc
