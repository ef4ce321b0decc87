// Graphic objects: the child list, the draw walk, ranges and the y zoom.
#include "graphics/grob.h"

#include "runtime/special_reals.h"

// ---- cGrol ---------------------------------------------------------------------------------

cGrol::cGrol(u32 flags, cGrob* listOwner) : listFlags(flags), owner(listOwner) {}

cGrol::~cGrol() = default;

// Walks forward when either the call's flags or the list's own flags ask for it; otherwise it
// starts at walkLast and follows Previous. A null callback or an empty list answers 0.
u32 cGrol::ForEachChild(ChildCallback callback, void* context, u32 flags) {
  if (!callback) return 0;
  const bool forward = ((flags | listFlags) & GROB_WALK_FORWARD) != 0;
  cVoListItem* item = forward ? First() : walkLast;
  while (item) {
    // The neighbour is read first, so a callback may unlink the child it is given.
    cVoListItem* following = forward ? item->Next() : item->Previous();
    if (u32 answer = callback(static_cast<cGrob*>(item), context, flags)) return answer;
    item = following;
  }
  return 0;
}

// ---- cGrob ---------------------------------------------------------------------------------

cGrob::cGrob(u32 flags, u32 second)
    : cVoListItem(0), grobFlags(flags), secondWord(second), children(new cGrol(0, this)), window(nullptr) {}

cGrob::~cGrob() { delete children; }

void cGrob::AddChild(cGrob* child) {
  if (child) children->Append(child);
}

namespace {

// Always answers 0, so the walk never stops early and every child is drawn.
u32 DrawChild(cGrob* child, void* context, u32 flags) {
  child->Draw(static_cast<cVoGw*>(context), flags);
  return 0;
}

}  // namespace

void cGrob::Draw(cVoGw* given, u32 flags) {
  cVoGw* target = WindowOr(given);
  if (!target || !target->CanDraw() || IsHidden()) return;
  DrawBefore(target, flags);
  // Children are drawn on the parent's target window, not on their own.
  if (!children->IsHidden()) children->ForEachChild(DrawChild, target, flags);
  DrawAfter(target, flags);
}

void cGrob::DrawBefore(cVoGw*, u32) {}

void cGrob::DrawAfter(cVoGw*, u32) {}

void cGrob::SetUserRanges(cVoGw* given, f64 x1, f64 x2, f64 y1, f64 y2, bool redraw) {
  cVoGw* target = WindowOr(given);
  if (!target) return;
  // A zero range becomes 1 inside SetXRange, and the smaller corner becomes the origin: x1 = 5, x2
  // = 2 gives range 3 and origin 2.
  target->SetXRange(rAbs(x2 - x1));
  target->SetXOrigin(x1 < x2 ? x1 : x2);
  target->SetYRange(rAbs(y2 - y1));
  target->SetYOrigin(y1 < y2 ? y1 : y2);
  // The redraw uses the object's own window even when another was given, so it draws nothing while
  // that is null.
  if (redraw) Draw(window, 0);
}

void cGrob::ZoomY(cVoGw* given, f64 factor, f64 pivot, bool redraw) {
  cVoGw* target = WindowOr(given);
  if (!target) return;
  // A factor of 0 or one that is not finite would leave no usable scale.
  if (factor == 0.0 || rIsNAN(factor)) return;
  // The pivot's fixed position is read before scaling. With frame offset 0, pivot 10, origin 0 and
  // yScale 100 give f = 1000. Factor 2 gives yScale 200 and origin 10 - 1000/200 = 5, so the pivot
  // still maps to 1000.
  const i64 f = target->UserToFixedY(pivot, true);
  target->yScale *= factor;
  target->userYRange = static_cast<f64>(kFixedFull) / target->yScale;
  target->userYOrigin = pivot - static_cast<f64>(f) / target->yScale;
  if (redraw) Draw(window, 0);
}
