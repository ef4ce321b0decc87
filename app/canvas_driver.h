// The graphics driver the library draws the canvases' plots with.
#pragma once

#include "runtime/vo_types.h"

// Draws one operation of the driver protocol on the canvas whose identifier lies at `device`.
u64 DrawOnCanvas(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* state);
