// The task-script lines the processing drivers write from the settings: FID processing, the
// VIZA transform and the per-block quantification behind the projection plots. Each line ends
// with CR LF; reals are written as the standard "%g" writes them (6 significant digits),
// whatever the process locale.
#pragma once

#include <string>

#include "app/core/processing_setup.h"

// The FID-processing lines of data set `set` with the settings of `column`, in the order the
// engine runs them; empty when every step is switched off. `points`, the set's block size
// when known: doubling a size that is not a power of two never gives one, and the Fourier
// transform needs one, so such a set's "double the size" fills up to the power of two at
// least twice its size instead.
std::string FidProcessingLines(const ProcessingSetup& setup, u32 column, u64 set, u64 points = 0);

// The VIZA line of data set `set`; its last value says whether the FID processing of the
// set's column left magnitude or power spectra.
std::string VizaLine(const ProcessingSetup& setup, u32 column, u64 set);

// The quiet quantification of every block of data set `set` over the points from..to (-1:
// the last point), with QARRAY mode 3 (integral) or 2 (maximum).
std::string QArrayLine(u32 mode, u64 set, i64 from, i64 to);
