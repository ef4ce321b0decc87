/*
 * Prints each point of an n-point spectral array as its index, real part and imaginary part on a
 * new line, to a destination chosen by flags and file; CoutSArr writes wide text and CoutSArrA
 * narrow text through one template.
 */
#include "runtime/console_output.h"
#include "runtime/format_engine.h"
#include "spectra/sarr.h"

namespace {

constexpr u64 kLineSize = 512;

template <typename C>
void PrintPoints(u32 n, const f64* s, u32 flags, FileHandle file) {
  if (!s || n == 0) return;  // nothing to print: no file is asked for either
  const vo::PrintDestination<C> out(flags, file);
  C line[kLineSize];
  for (u32 i = 0; i < n; ++i) {
    // The real half fills s[0..n) and the imaginary half s[n..2n), so point i pairs s[i] with s[n
    // + i].
    if constexpr (sizeof(C) == 2) SprintfToBuffer(line, kLineSize, u"\n %lu\t%17.15g\t%17.15g", i, s[i], s[n + i]);
    else SprintfToBufferA(line, kLineSize, "\n %lu\t%17.15g\t%17.15g", i, s[i], s[n + i]);
    out.Write(line);
  }
}

}  // namespace

VO_API void CoutSArr(u32 n, const f64* s, u32 flags, FileHandle file) { PrintPoints<wch>(n, s, flags, file); }
VO_API void CoutSArrA(u32 n, const f64* s, u32 flags, FileHandle file) { PrintPoints<char>(n, s, flags, file); }
