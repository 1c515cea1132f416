#include "engine/input/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/letterbox.h"
#include "engine/scene/input.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/ui.h"

namespace pf {

namespace {

constexpr float kFingerY = kRefH * 0.5f;  // the field's middle: no component reads the height

const char* const kPadButtons[] = {"a",         "b",          "x",            "y",             "back",
                                   "guide",     "start",      "leftstick",    "rightstick",    "leftshoulder",
                                   "rightshoulder", "dpup",   "dpdown",       "dpleft",        "dpright",
                                   "misc1",     "paddle1",    "paddle2",      "paddle3",       "paddle4",
                                   "touchpad"};
const char* const kPadAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

Vec2 centre(const Object& o) {
  UiRect r = ui_rect(o);
  return {r.cx, r.cy};
}

}  // namespace

bool same_key_name(const std::string& name, const char* ours) {
  size_t i = 0;
  for (; i < name.size() && ours[i]; ++i)
    if (std::tolower((unsigned char)name[i]) != std::tolower((unsigned char)ours[i])) return false;
  return i == name.size() && !ours[i];
}

bool Controls::is_pad_button(const std::string& name) {
  for (const char* b : kPadButtons)
    if (same_key_name(name, b)) return true;
  return false;
}

bool Controls::is_pad_axis(const std::string& name) {
  for (const char* a : kPadAxes)
    if (same_key_name(name, a)) return true;
  return false;
}

// ---------------------------------------------------------------- the buttons a press could reach

bool Controls::reachable(const Scene& s, const Object* b) {
  (void)s;
  if (!b || !b->exists() || !b->active() || b->destroy_requested() || !b->button || !b->button->interactable)
    return false;
  Vec2 c = centre(*b);
  // A button slid off the screen (a page strip on its way) cannot be pressed.
  if (c.x < 0 || c.x > kRefW || c.y < 0 || c.y > kRefH) return false;
  return press_target(canvas_, c).button == b;
}

void Controls::collect(const Scene& s) {
  canvas_order(s, canvas_);
  buttons_.clear();
  for (Object* o : canvas_)
    if (o->button && reachable(s, o)) buttons_.push_back(o);
}

// The primary button; else the one nearest to where the ring was last (its button went: a page
// slid away, a panel closed); else the top one (then the leftmost of a row).
Object* Controls::first_button() const {
  Object* best = nullptr;
  for (Object* b : buttons_)
    if (b->button->primary) return b;
  if (ring_was_) {
    float best_d = 0;
    for (Object* b : buttons_) {
      Vec2 c = centre(*b);
      float d = (c.x - ring_at_.x) * (c.x - ring_at_.x) + (c.y - ring_at_.y) * (c.y - ring_at_.y);
      if (!best || d < best_d) {
        best = b;
        best_d = d;
      }
    }
    return best;
  }
  for (Object* b : buttons_) {
    if (!best) {
      best = b;
      continue;
    }
    Vec2 p = centre(*b), q = centre(*best);
    if (p.y > q.y + 10 || (std::fabs(p.y - q.y) <= 10 && p.x < q.x)) best = b;
  }
  return best;
}

// A panel that is a button itself (a press anywhere on it presses it), if one can be pressed.
Object* Controls::whole_panel_button() const {
  for (Object* b : buttons_)
    if (b->modal) return b;
  return nullptr;
}

namespace {

// Whether a panel shows anywhere under `o` (the order of drawing does not matter here).
bool panel_under(const Object& o) {
  for (const Object* c : o.children()) {
    if (!c->exists() || !c->active_self() || c->destroy_requested()) continue;
    if (c->modal || panel_under(*c)) return true;
  }
  return false;
}

}  // namespace

bool Controls::walking(const Scene& s) {
  if (s.walk_buttons) return true;
  for (const Object* r : s.roots())
    if (r->ui && r->exists() && r->active_self() && !r->destroy_requested() && (r->modal || panel_under(*r)))
      return true;
  return false;
}

// ---------------------------------------------------------------- the ring

void Controls::set_focus(Object* b) {
  focus_ = b;
  if (!b) return;
  ring_was_ = true;
  ring_at_ = centre(*b);
}

void Controls::ring_starts_at(const Object& b) {
  if (!ring_was_) return;
  focus_ = nullptr;
  ring_at_ = centre(b);
}

void Controls::step_ring(InputTarget& e, int dx, int dy) {
  Scene* s = e.scene();
  if (!s) return;
  collect(*s);
  if (!focus_ || std::find(buttons_.begin(), buttons_.end(), focus_) == buttons_.end()) {
    set_focus(first_button());  // the first step shows where the ring is
    return;
  }
  // The nearest button that way: distance along the step, and twice the distance across it, so
  // that a button straight ahead wins over a nearer one off to the side.
  Vec2 from = centre(*focus_);
  Object* best = nullptr;
  float best_score = 0;
  for (Object* b : buttons_) {
    if (b == focus_) continue;
    Vec2 d{centre(*b).x - from.x, centre(*b).y - from.y};
    float along = d.x * float(dx) + d.y * float(dy);
    float across = std::fabs(d.x * float(dy) - d.y * float(dx));
    if (along < 1 || across > along * 2) continue;  // not that way
    float score = along + 2 * across;
    if (!best || score < best_score) {
      best = b;
      best_score = score;
    }
  }
  if (best) set_focus(best);
}

// ---------------------------------------------------------------- the finger

float Controls::steer() const {
  float keys = float(int(key_right_ || pad_right_) - int(key_left_ || pad_left_));
  float stick = 0;
  if (std::fabs(stick_x_) > kStickDeadZone)
    stick = (stick_x_ - std::copysign(kStickDeadZone, stick_x_)) / (1 - kStickDeadZone);
  return std::clamp(keys + stick, -1.0f, 1.0f);
}

bool Controls::steering_field(const Scene& s) { return s.steer_keys && !walking(s); }

void Controls::update_finger(InputTarget& e) {
  bool steering = steer() != 0 && e.scene() && steering_field(*e.scene());
  bool want = action_finger_ || steering;
  if (want && !finger_down_) {
    e.input().push_touch(kKeyFinger, TouchPhase::Began, {finger_x_, kFingerY});
    finger_down_ = true;
  } else if (!want && finger_down_) {
    e.input().push_touch(kKeyFinger, TouchPhase::Ended, {finger_x_, kFingerY});
    finger_down_ = false;
  }
}

void Controls::action(InputTarget& e, uint8_t source, bool down) {
  Scene* s = e.scene();
  if (down) {
    bool first = action_held_ == 0;
    action_held_ |= source;
    if (!first || !s) return;
    if (walking(*s)) {
      collect(*s);
      if (focus_ && std::find(buttons_.begin(), buttons_.end(), focus_) != buttons_.end())
        e.input().push_click(focus_);
      else if (Object* whole = whole_panel_button())
        e.input().push_click(whole);  // press anywhere: there is no ring to show first
      else
        set_focus(first_button());  // the first press shows the ring
      return;
    }
    collect(*s);
    for (Object* b : buttons_)
      if (b->button->primary) {
        e.input().push_click(b);  // Launch
        return;
      }
    action_finger_ = true;
    update_finger(e);
    return;
  }
  if (!(action_held_ & source)) return;
  action_held_ &= uint8_t(~source);
  if (action_held_ == 0 && action_finger_) {
    action_finger_ = false;
    update_finger(e);
  }
}

// ---------------------------------------------------------------- keys and pads

void Controls::key(InputTarget& e, const std::string& name, bool down) {
  if (same_key_name(name, "Space")) return action(e, kSpace, down);
  if (same_key_name(name, "Return") || same_key_name(name, "Keypad Enter")) return action(e, kEnter, down);
  int dx = same_key_name(name, "Right") - same_key_name(name, "Left");
  int dy = same_key_name(name, "Up") - same_key_name(name, "Down");
  if (dx == 0 && dy == 0) return;
  if (dx < 0) key_left_ = down;
  if (dx > 0) key_right_ = down;
  if (down && e.scene() && walking(*e.scene())) step_ring(e, dx, dy);
  else update_finger(e);
}

bool Controls::pad_button(InputTarget& e, const std::string& name, bool down) {
  if (!is_pad_button(name)) return false;
  if (same_key_name(name, "a")) {
    action(e, kPadA, down);
    return true;
  }
  int dx = same_key_name(name, "dpright") - same_key_name(name, "dpleft");
  int dy = same_key_name(name, "dpup") - same_key_name(name, "dpdown");
  if (dx == 0 && dy == 0) return true;  // a button with nothing to do here
  if (dx < 0) pad_left_ = down;
  if (dx > 0) pad_right_ = down;
  if (down && e.scene() && walking(*e.scene())) step_ring(e, dx, dy);
  else update_finger(e);
  return true;
}

bool Controls::pad_axis(InputTarget& e, const std::string& name, float value) {
  if (!is_pad_axis(name)) return false;
  value = std::clamp(value, -1.0f, 1.0f);
  bool x = same_key_name(name, "leftx"), y = same_key_name(name, "lefty");
  if (!x && !y) return true;
  (x ? stick_x_ : stick_y_) = value;
  int& taken = x ? stick_step_x_ : stick_step_y_;
  int way = value >= kStickStep ? 1 : value <= -kStickStep ? -1 : 0;
  if (std::fabs(value) < kStickStep * 0.6f) taken = 0;  // back near the middle: the next push steps again
  if (way != 0 && way != taken && e.scene() && walking(*e.scene())) {
    taken = way;
    // The stick's y grows downwards.
    step_ring(e, x ? way : 0, y ? -way : 0);
    return true;
  }
  update_finger(e);
  return true;
}

void Controls::release_all(InputTarget& e) {
  action_held_ = 0;
  action_finger_ = false;
  key_left_ = key_right_ = pad_left_ = pad_right_ = false;
  stick_x_ = stick_y_ = 0;
  stick_step_x_ = stick_step_y_ = 0;
  if (finger_down_) {
    e.input().push_touch(kKeyFinger, TouchPhase::Canceled, {finger_x_, kFingerY});
    finger_down_ = false;
  }
}

void Controls::frame_held(InputTarget& e, float real_dt) {
  Scene* s = e.scene();
  if (!s) return;
  if (focus_) {
    canvas_order(*s, canvas_);
    if (reachable(*s, focus_)) ring_at_ = centre(*focus_);
    else focus_ = nullptr;
  }
  if (!finger_down_ && (!steering_held() || steer() == 0)) return;  // nothing held: nothing to do
  update_finger(e);
  float dir = steer();
  if (!finger_down_ || dir == 0 || !steering_field(*s)) return;
  float x = std::clamp(finger_x_ + dir * kFingerSpeed * real_dt, 0.0f, float(kRefW));
  if (x == finger_x_) return;
  finger_x_ = x;
  e.input().push_touch(kKeyFinger, TouchPhase::Moved, {finger_x_, kFingerY});
}

void Controls::scene_changed() {
  focus_ = nullptr;
  ring_was_ = false;
  if (!finger_down_) finger_x_ = kRefW * 0.5f;  // a new scene's paddle starts in the middle
  stick_step_x_ = stick_step_y_ = 0;
  canvas_.clear();
  buttons_.clear();
}

}  // namespace pf
