/*
 * Runs the calculator's dialogue forms from their constant records. RunConversion asks each prompt
 * through Ask, which turns an answer that is no number into a fallback, a message, a cleared
 * screen or the end of the handler, then prints each result computed from the inputs array.
 * RunValueOrTable prints one value or hands the function to a tabulator. ReadVector and
 * WriteVector move three components between a console line and a VECTOR3D.
 */
#include "console/calculator_forms.h"

#include "realarray/function_tables.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/special_reals.h"

namespace vo::calc {

namespace {

constexpr u32 kNumberDigits = 0;  // as many digits as the value carries
constexpr u32 kDecimal = 10;

// Asks one prompt; false when the handler ends here.
bool Ask(const Prompt& prompt, const wch* wrongInput, f64* value) {
  *value = CinReal(prompt.text, nullptr);
  // Only a NaN answer consults the prompt's rule; any number is kept as typed.
  if (!rIsNAN(*value)) return true;
  switch (prompt.notANumber) {
    case NotANumber::kFallback:
      *value = prompt.fallback;
      return true;
    case NotANumber::kWrongInput:
      Cout(wrongInput);
      return false;
    case NotANumber::kClearScreen:
      ConClear();
      return false;
    case NotANumber::kEnd:
      return false;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

}  // namespace

ErrorCode RunConversion(const Conversion& conversion) {
  Cout(conversion.heading);
  do {
    Cout(conversion.beforeRound);
    // Zeroed each round, so slots past the last prompt read 0.
    f64 inputs[kMaxInputs] = {};
    for (u32 i = 0; i < kMaxInputs && conversion.prompts[i].text; ++i)
      if (!Ask(conversion.prompts[i], conversion.wrongInput, &inputs[i])) return VO_OK;
    for (const Result& result : conversion.results)
      if (result.value) CoutReal(result.label, result.value(inputs), result.unit, kNumberDigits, kDecimal);
  } while (conversion.repeat);
  return VO_OK;
}

ErrorCode RunValueOrTable(const ValueOrTable& form) {
  Cout(form.title);
  u32 flags = 0;
  const f64 x = CinReal(form.prompt, &flags);
  const u32 p = form.parameterPrompt ? CinDword(form.parameterPrompt, nullptr) : 0;
  // Any flag CinReal sets sends the function to the tabulator instead of printing a value.
  if (flags == 0) {
    // fReal is tried first, then fDword, then f; the u32 p converts to f64 for fReal.
    const f64 y = form.fReal ? form.fReal(x, p) : form.fDword ? form.fDword(x, p) : form.f(x);
    CoutReal(form.valueLabel, y, nullptr, kNumberDigits, kDecimal);
    return VO_OK;
  }
  if (form.fReal) return ConTabulateRFunctionRR(form.fReal, form.tableTitle, p);
  if (form.fDword) return ConTabulateRFunctionRD(form.fDword, form.tableTitle, p);
  // With neither two-argument function, f is tabulated and p is not used.
  return ConTabulateRFunctionR(form.f, form.tableTitle);
}

ErrorCode ReadVector(const wch* prompt, VECTOR3D* v) {
  f64 values[3] = {};
  u32 count = 3;
  const ErrorCode status = CinRArr(prompt, &count, values, 3);
  if (status != VO_OK) {
    CoutError(status, u"\n", 0);
    return status;
  }
  *v = VECTOR3D(values[0], values[1], values[2]);
  return VO_OK;
}

void WriteVector(const wch* label, const VECTOR3D& v) {
  Cout(label);
  for (const f64 component : {v.x, v.y, v.z}) CoutReal(nullptr, component, u" ", kNumberDigits, kDecimal);
}

}  // namespace vo::calc
