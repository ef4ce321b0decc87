#include "realarray/function_tables.h"

#include <cstdio>

#include "realarray/grids.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/number_parse.h"

namespace {

constexpr u32 kFileRefused = 1;
constexpr u64 kLineSize = 512;

// One line of the table with a decimal point whatever the process locale is: the table is
// also read by other programs.
void FormatLine(char* line, f64 x, f64 y) {
  const locale_t previous = uselocale(vo::CLocale());
  std::snprintf(line, kLineSize, " %.15g\t%.15g\r\n", x, y);
  uselocale(previous);
}

// f(x, p...) at every point; a missing function computes nothing.
template <typename... P>
u32 Tabulate(const wch* title, f64 (*f)(f64, P...), P... p) {
  if (!f) return VO_ERR_ILLEGAL_ARGUMENT;
  ConClear();
  CoutStr(title);
  u64 type = 0, points = 0;
  f64 first = 0.0, last = 0.0;
  const ErrorCode grid = CinRArrGrid(&type, &first, &last, &points);
  if (grid != VO_OK) return grid;
  const u32 destination = CinOutputDestination();
  {
    const vo::PrintDestination<char> out(destination, kNoFileHandle);
    if ((destination & vo::PRINT_TO_FILE) && !out.ToFile()) return kFileRefused;
    if (out.ToConsole()) Cout(u"\n x\t\t f(x) \n");
    for (u64 i = 0; i < points; ++i) {
      // A one-point grid has no spacing: its point is the first value.
      const f64 x = points == 1 ? first : RArrGridValue(i, type, points, first, last);
      char line[kLineSize];
      FormatLine(line, x, f(x, p...));
      out.Write(line);
    }
  }  // a file made for the table is closed here, before the closing rule
  CoutStr(u"\n..................................................\n");
  return VO_OK;
}

}  // namespace

VO_API u32 ConTabulateRFunctionR(f64 (*f)(f64), const wch* title) { return Tabulate(title, f); }
VO_API u32 ConTabulateRFunctionRD(f64 (*f)(f64, u32), const wch* title, u32 p) { return Tabulate(title, f, p); }
VO_API u32 ConTabulateRFunctionRQ(f64 (*f)(f64, u64), const wch* title, u64 p) { return Tabulate(title, f, p); }
VO_API u32 ConTabulateRFunctionRR(f64 (*f)(f64, f64), const wch* title, f64 p) { return Tabulate(title, f, p); }
