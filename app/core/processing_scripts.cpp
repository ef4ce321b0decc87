#include "app/core/processing_scripts.h"

#include <initializer_list>

namespace {

// A task line: the fields joined by ", " and ended by CR LF.
std::string Line(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += ", ";
    line += field;
  }
  return line + "\r\n";
}

std::string N(u64 value) { return std::to_string(value); }

// Target level with the data set as its zone: "1z0".
std::string Target(u32 level, u64 set) { return N(level) + "z" + N(set); }

// The whole row: from the first point to the last.
const char kWholeRow[] = "0,-1";

// The power of two that is at least twice n (n at most 2^62), for a size doubled up to one.
u64 DoubledToAPowerOfTwo(u64 n) {
  u64 size = 1;
  while (size < 2 * n) size <<= 1;
  return size;
}

bool IsPowerOfTwo(u64 n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

std::string FidProcessingLines(const ProcessingSetup& s, u32 c, u64 set, u64 points) {
  std::string script;
  if (s.DoNorm.value[c]) script += Line({"#NORMALIZE", "1", "9", Target(1, set), "", "1.0"});
  if (s.DoGroupDelay.value[c]) script += Line({"#GROUPDELAY", "1", "0", Target(0, set)});
  if (s.DoApod.value[c]) {
    const bool exp = s.DoApodExp.value[c], gauss = s.DoApodGauss.value[c];
    if (s.DoApodStanning.value[c])
      script += Line({"#APODIZE", "2", "9", Target(1, set), "", kWholeRow, FormatG(s.ApoStanPar.value[c])});
    if (exp && gauss)
      script += Line({"#APODIZE", "5", "0", Target(0, set), "", kWholeRow, FormatG(s.ApoGaussPar.value[c]),
                      FormatG(s.ApoExpPar.value[c])});
    else if (exp)
      script += Line({"#APODIZE", "1", "0", Target(0, set), "", kWholeRow, FormatG(s.ApoExpPar.value[c])});
    else if (gauss)
      script += Line({"#APODIZE", "4", "0", Target(0, set), "", kWholeRow, FormatG(s.ApoGaussPar.value[c])});
    if (s.DoApodSinc.value[c])
      script += Line({"#APODIZE", "6", "0", Target(0, set), "", kWholeRow, FormatG(s.ApoSincPar.value[c])});
  }
  if (s.DoZeroFill.value[c]) {
    // 0 doubles the size; k asks for 2^k points (k beyond 63 names no size at all).
    const u32 k = s.ZeroFillPar.value[c];
    if (k == 0 && points != 0 && points <= (u64{1} << 62) && !IsPowerOfTwo(points)) {
      script += Line({"#ZEROFILL", "1", "0", Target(0, set), "", "0", N(DoubledToAPowerOfTwo(points))});
    } else {
      const u64 size = k == 0 || k > 63 ? 0 : u64{1} << k;
      script += Line({"#ZEROFILL", "1", "0", Target(0, set), "", k == 0 ? "1" : "0", N(size)});
    }
  }
  if (s.DoFFT.value[c]) script += Line({"#FOURIER", "1", "0", Target(0, set)});
  if (s.DoPhasing.value[c]) {
    const u32 mode = s.PhaseMode.value[c] <= 2 ? s.PhaseMode.value[c] + 1 : 1;
    script += Line({"#PHASING", N(mode), "3", Target(1, set)});
  }
  if (s.DoBaseline.value[c]) {
    if (s.BslnMode.value[c] == 0) script += Line({"#BASELINE", "1", "3", Target(1, set)});
    if (s.BslnMode.value[c] == 1)
      script += Line({"#BASELINE", "2", "0", Target(1, set), "", N(s.BslnNCoeff.value[c]), N(s.DoPhasing.value[c]),
                      N(s.DoBaseline.value[c])});
  }
  return script;
}

std::string VizaLine(const ProcessingSetup& s, u32 c, u64 set) {
  const bool magnitudeOrPower = s.PhaseMode.value[c] == 1 || s.PhaseMode.value[c] == 2;
  return Line({"#VIZA", "1", "0", Target(1, set), "", N(s.NDiff.value), N(s.DiffGrid.value), FormatG(s.DiffMin.value),
               FormatG(s.DiffMax.value), FormatG(s.DResFac.value), magnitudeOrPower ? "1" : "0"});
}

std::string QArrayLine(u32 mode, u64 set, i64 from, i64 to) {
  return Line({"#QARRAY", N(mode), "2048", Target(1, set), "", std::to_string(from), std::to_string(to)});
}
