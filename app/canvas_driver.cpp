// The graphics driver through which the library draws the canvases' plots.
#include "app/canvas.h"
#include "app/desktop_view.h"

// The canvases draw no plots yet: every operation is answered with 0, as for a canvas that
// no longer exists.
u64 DrawOnCanvas(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* state) {
  (void)device, (void)operation, (void)a, (void)b, (void)c, (void)d, (void)state;
  return 0;
}
