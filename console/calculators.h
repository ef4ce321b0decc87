// The physics and NMR calculators: a tree of console menus whose items ask for values, call a
// physics formula and print the results with their units, tabulate functions over a grid on
// request, and run a demonstration of the spin simulator. The console front end opens the NMR
// calculator from its Utilities menu; the physics categories hang below a root table of their
// own.
#pragma once

#include "runtime/console_menus.h"
#include "runtime/vo_types.h"

// The root of the physics categories ("\n Select a Physics category //PH"), to be opened with
// ConMenu (flags 8, no context) or LC_CON_MENU.
VO_API const ConMenuItem* ConsolePhysicsMenu();

namespace vo {

// The NMR calculator ("\n\t NMR Calculator:").
const ConMenuItem* NmrCalculatorMenu();
// Spin physics: the NMR calculator, statistical spin physics and the spin-simulation tasks.
const ConMenuItem* SpinPhysicsMenu();

// The 1H gyromagnetic ratio the NMR items compute with, in Hz/T.
inline constexpr f64 kProtonGammaHz = 42576388.1;

// The spin-simulation demonstration: a three-spin system simulated into its spectrum and a
// transition list; the profile and configuration are printed. The simulator's status.
ErrorCode RunSpinSimulationDemo(u32 argument, u64 context);

}  // namespace vo
