// Function tables for console programs: ask for a grid and a destination, compute a real
// function at every grid point and write the table (" x\tf(x)" lines in the C library's %.15g
// form) to the console, a new text file or both.
//
// The answer is 0; 1 when the output file could not be made or the user cancelled it (before
// any point is computed); the grid input's status (15) when no grid was given, in which case
// nothing is computed either; 26 for a missing function.
#pragma once

#include "runtime/vo_types.h"

VO_API u32 ConTabulateRFunctionR(f64 (*f)(f64 x), const wch* title);
VO_API u32 ConTabulateRFunctionRD(f64 (*f)(f64 x, u32 p), const wch* title, u32 p);
VO_API u32 ConTabulateRFunctionRQ(f64 (*f)(f64 x, u64 p), const wch* title, u64 p);
VO_API u32 ConTabulateRFunctionRR(f64 (*f)(f64 x, f64 p), const wch* title, f64 p);
