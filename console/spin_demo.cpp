// The spin-simulation demonstration of the spin-physics menu.
#include "console/calculators.h"

// The simulator is not part of this build yet.
ErrorCode vo::RunSpinSimulationDemo(u32, u64) { return VO_ERR_NOT_IMPLEMENTED; }
