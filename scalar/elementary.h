// The elementary real functions in one include: exponentials and logarithms, powers and
// roots, trigonometric and hyperbolic functions, and conversions between function values.
#pragma once

#include "scalar/exp_log.h"
#include "scalar/powers_roots.h"
#include "scalar/trig_conversions.h"
#include "scalar/trigonometric.h"
