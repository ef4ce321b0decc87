// Graphic objects: cGrob, the node of every plot tree, and cGrol, its list of children.
//
// An object draws itself in two slots around its children: DrawBefore, then every child
// (from the last appended to the first, unless the list or the caller asks for the other
// order), then DrawAfter. Every child is drawn on the window handed down from the root.
// An object owns its children through the list; it never owns a window.
#pragma once

#include "graphics/gw.h"
#include "runtime/lists.h"
#include "runtime/vo_types.h"

class cGrob;

// Object and list flag bits.
enum : u32 {
  GROB_WALK_FORWARD = 0x1,  // child list (or walk argument): first to last
  GROB_HIDDEN = 0x10000,
};

class VO_CLASS cGrol : public cVoList {
 public:
  // Answers non-zero to stop the walk.
  using ChildCallback = u32 (*)(cGrob* child, void* context, u32 flags);

  cGrol(u32 listFlags, cGrob* listOwner);
  ~cGrol() override;

  // Calls the callback for each child until one answers non-zero and returns that answer.
  u32 ForEachChild(ChildCallback callback, void* context, u32 flags);
  bool IsHidden() const { return (listFlags & GROB_HIDDEN) != 0; }

  u32 listFlags;
  cGrob* owner;
};

class VO_CLASS cGrob : public cVoListItem {
 public:
  cGrob(u32 flags, u32 secondWord);
  // Deletes the children, then leaves the list that holds the object.
  ~cGrob() override;

  // A null child is ignored.
  void AddChild(cGrob* child);
  void Hide() { grobFlags |= GROB_HIDDEN; }
  bool IsHidden() const { return (grobFlags & GROB_HIDDEN) != 0; }

  // Draws the object and its children on the window (null: the object's own). Nothing is
  // drawn without a window that can reach a device, nor for a hidden object.
  void Draw(cVoGw* window, u32 flags);
  virtual void DrawBefore(cVoGw* window, u32 flags);
  virtual void DrawAfter(cVoGw* window, u32 flags);

  // Ranges from two corners in any order; window null: the object's own.
  void SetUserRanges(cVoGw* window, f64 x1, f64 x2, f64 y1, f64 y2, bool redraw);
  // Scales y about the pivot value, which keeps its place in the frame.
  void ZoomY(cVoGw* window, f64 factor, f64 pivot, bool redraw);

  u32 grobFlags;
  u32 secondWord;  // stored for the creator
  cGrol* children;
  cVoGw* window;   // not owned

 protected:
  cVoGw* WindowOr(cVoGw* given) const { return given ? given : window; }
};
