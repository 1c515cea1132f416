// The screen canvas: where UI objects sit in reference pixels, which one a point hits, and the
// press-and-release logic of buttons. No drawing here (see render.h), so it runs headless too.
//
// A UI object (ui = true, and everything under it) is placed by its centre: its position in
// reference pixels, origin bottom-left, a child's local position being an offset from its parent
// (scaled by the parent's scale). Its rectangle is size x |scale| around that centre.
#pragma once
#include <vector>

#include "engine/scene/input.h"
#include "engine/core/math.h"

namespace pf {

class Object;
class Scene;

struct UiRect {
  float cx = 0, cy = 0;  // centre, reference pixels, origin bottom-left
  float w = 0, h = 0;
  // A rectangle without area holds no point: nothing can be pressed there.
  bool contains(Vec2 p) const {
    return w > 0 && h > 0 && p.x >= cx - w * 0.5f && p.x <= cx + w * 0.5f && p.y >= cy - h * 0.5f && p.y <= cy + h * 0.5f;
  }
};

UiRect ui_rect(const Object& o);

// Canvas objects in the order they draw (back to front): canvases (root UI objects) by layer,
// order, scene order; inside one, depth first, a parent before its children, siblings by layer,
// then order, then scene order. Only active, existing objects; an inactive parent hides its
// children. `out` is cleared first (kept as a buffer between frames).
void canvas_order(const Scene& s, std::vector<Object*>& out);

// The open panel in front: the front-most shown canvas object marked modal (a pause or end
// panel, a dialog). While one is open it takes every press on the screen, and only the buttons
// inside it answer. nullptr when none is open.
Object* open_panel(const Scene& s);
Object* open_panel(const std::vector<Object*>& canvas);  // over a canvas_order() already made

// What a press at p lands on. `ui` is true when the press belongs to the canvas: it began on a
// button (interactable or not) or an open panel takes it; such a press never reaches the field.
// `button` is the interactable button it presses, if any.
struct PressTarget {
  Object* button = nullptr;
  bool ui = false;
};
PressTarget press_target(const Scene& s, Vec2 p);
// The same over a canvas_order() already made (no allocation).
PressTarget press_target(const std::vector<Object*>& canvas, Vec2 p);

// The button under point p: the front-most canvas object with a sprite or a button whose
// rectangle holds p, or the nearest button above it (an icon or label on a button counts as the
// button). nullptr if that object is not on a button, or the button is not interactable, or an
// open panel lies over it.
Object* button_at(const Scene& s, Vec2 p);

// Buttons under fingers: a press marks the button pressed (drawn with the pressed look); a
// release inside the same button's rectangle clicks it (Input::push_click, so its handlers run in
// the next frame's input step); a release elsewhere, a cancel or a new scene clicks nothing.
class ButtonPresser {
 public:
  void touch(const Scene& s, int id, TouchPhase phase, Vec2 p, Input& input);
  void reset();  // forgets presses (the scene changed)
  // The button a finger holds down now (the first such), or nullptr.
  Object* held() const { return held_.empty() ? nullptr : held_.front().button; }

 private:
  struct Held {
    int id;
    Object* button;
    const Scene* scene;
  };
  std::vector<Held> held_;
  std::vector<Object*> scratch_;
};

// The button that Escape (or the Android back key) presses: the front-most shown button marked
// back (or pause) that a press could reach, so inside the open panel when there is one; else an
// active "Canvas/Pause" or "Canvas/Back". nullptr when the back key has nothing to do here.
Object* back_button(const Scene& s);

// The scene's pause button (a shown button marked pause) if a press could reach it now: none
// while a panel is open.
Object* pause_button(const Scene& s);

}  // namespace pf
