// The one reader of a grid-type parameter such as BGRD, which names the grid of a set's block
// axis: the loaders write "Lin", the VIZA step any of the grid names, users may type them in
// any case.
#pragma once

#include "framework/data/asci_pars.h"
#include "runtime/vo_types.h"

namespace vo {

// The grid type (1 linear, 2 logarithmic, 3 inverse, 4 square) whose name the key's value
// begins with, compared without regard to case; an absent key, an empty value or any other
// text reads as linear (1), the grid every unknown type is evaluated as.
u64 GridTypeOfParameter(const cVoAsciPars& parameters, const char* key);
// The same for a text; null reads as linear.
u64 GridTypeOfName(const char* name);

}  // namespace vo
