// Kind bits of a data node's flags word: what a block holds. The loaders set them, the
// processing steps change them and the plots read them.
#pragma once

#include "runtime/vo_types.h"

enum : u32 {
  DATA_FID = 0x1000000,       // a time-domain block
  DATA_SPECTRUM = 0x2000000,  // a frequency-domain block
  DATA_VIZA = 0x4000000,      // a row of the diffusion dimension
};

// Parameter key of a data set's gradient list: one gradient strength per block, in block
// order and in the unit of BINI and BEND, separated by blanks or commas. An importer that
// knows every step's gradient stores it beside BINI and BEND; the VIZA step then takes the
// list instead of an even ramp from BINI to BEND.
inline constexpr char kGradientListKey[] = "GRADLIST";
