/*
 * Turns touches, keys and gamepad events into touches, keys and clicks on the target's input
 * queue. Each public entry packs its arguments into a RunEvent and goes on only if pass_input
 * accepts it; the private *_now steps do the work without asking again. Touches are dispatched by
 * an owner stored per id, while keys and pad input end up in Controls, so both share the one
 * device_ value.
 */
#include "engine/input/router.h"

#include "engine/input/runrecord.h"

#include "engine/scene/object.h"
#include "engine/services/services.h"

namespace pf {

bool InputRouter::is_back_key(const std::string& name) {
  return same_key_name(name, "Escape") || same_key_name(name, "AC Back");
}

// Every press from outside passes the engine first: it is recorded with the scene's run (or, while
// a recorded run plays back, turned away).
void InputRouter::touch(InputTarget& e, int id, TouchPhase phase, Vec2 pos) {
  // The id indexes owner_, so anything outside 0..9 has to stop here; this also keeps out
  // Controls::kKeyFinger (10).
  if (id < 0 || id >= kIds) return;
  RunEvent ev;
  ev.kind = RunEvent::Touch;
  ev.id = id;
  ev.phase = phase;
  ev.pos = pos;
  if (e.pass_input(ev)) touch_now(e, id, phase, pos);
}

void InputRouter::touch_now(InputTarget& e, int id, TouchPhase phase, Vec2 pos) {
  if (phase == TouchPhase::Began) device_ = id == 0 ? InputDevice::Mouse : InputDevice::Touch;
  Owner& owner = owner_[id];
  Scene* s = e.scene();
  if (phase == TouchPhase::Began) {
    controls_.touched();
    // Kept because owner is overwritten below, and the old owner must still be told that its press
    // ended.
    Owner was = owner;
    AdService& ads = e.ads();
    if (ads.display().interstitial_visible) {
      // The full-screen advert takes the press; its close box closes it.
      if (AdDisplay::close_rect.contains(pos.x, pos.y)) ads.close_interstitial();
      owner = Owner::Advert;
    } else if (s && press_target(*s, pos).ui) {
      owner = Owner::Canvas;
    } else {
      owner = Owner::Field;
    }
    // A new press of an id still held elsewhere ends the old one there first.
    if (was == Owner::Field && owner != Owner::Field) e.input().push_touch(id, TouchPhase::Canceled, pos);
    // Sent before the switch below, so the old button's press is cancelled before the new owner
    // sees Began.
    if (was == Owner::Canvas && owner != Owner::Canvas && s)
      presser_.touch(*s, id, TouchPhase::Canceled, pos, e.input());
  }
  switch (owner) {
    case Owner::Canvas:
      if (s) presser_.touch(*s, id, phase, pos, e.input());
      break;
    case Owner::Advert:
      break;
    case Owner::Field:
    case Owner::None:  // a touch that never began: Input drops it as before
      e.input().push_touch(id, phase, pos);
      break;
  }
  // Cleared only after the dispatch above, so the owner still receives its own Ended or Canceled.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) owner = Owner::None;
}

void InputRouter::key(InputTarget& e, const std::string& name) {
  RunEvent ev;
  ev.kind = RunEvent::KeyDown;
  ev.name = name;
  if (e.pass_input(ev)) key_now(e, name);
}

void InputRouter::key_now(InputTarget& e, const std::string& name) {
  device_ = InputDevice::Keyboard;
  bool back = is_back_key(name);
  AdService& ads = e.ads();
  if (back && ads.display().interstitial_visible) {
    ads.close_interstitial();  // back closes the full-screen advert first
    return;
  }
  // Reached only when no advert took the key, so a back key that closes an advert is neither seen
  // by components nor pressed on the scene.
  e.input().push_key(name);
  if (back && e.scene())
    if (Object* b = back_button(*e.scene())) e.input().push_click(b);
  controls_.key(e, name, true);
}

void InputRouter::key_up(InputTarget& e, const std::string& name) {
  RunEvent ev;
  ev.kind = RunEvent::KeyUp;
  ev.name = name;
  if (e.pass_input(ev)) controls_.key(e, name, false);
}

bool InputRouter::pad_button(InputTarget& e, const std::string& name, bool down) {
  if (!Controls::is_pad_button(name)) return false;
  RunEvent ev;
  ev.kind = RunEvent::Pad;
  ev.name = name;
  ev.down = down;
  // True although nothing was done: the result says whether the name is known, not whether the
  // press was accepted.
  if (!e.pass_input(ev)) return true;
  device_ = InputDevice::Gamepad;
  // B is Escape, Y is R (the quick retry): through the keyboard's keys, but pressed on the gamepad.
  if (down && (same_key_name(name, "b") || same_key_name(name, "y"))) {
    key_now(e, same_key_name(name, "b") ? "Escape" : "R");
    // key_now has just set the device to Keyboard, so it is put back.
    device_ = InputDevice::Gamepad;
    return true;
  }
  if (down && same_key_name(name, "start")) {
    Scene* s = e.scene();
    if (!s || e.ads().display().interstitial_visible) return true;
    // The pause button is tried first; the back button counts only while a panel is open, so Start
    // never leaves a scene that has neither.
    if (Object* p = pause_button(*s)) e.input().push_click(p);
    else if (open_panel(*s))
      if (Object* b = back_button(*s)) e.input().push_click(b);  // resume
    return true;
  }
  return controls_.pad_button(e, name, down);
}

bool InputRouter::pad_axis(InputTarget& e, const std::string& name, float value) {
  if (!Controls::is_pad_axis(name)) return false;
  RunEvent ev;
  ev.kind = RunEvent::Axis;
  ev.name = name;
  ev.value = value;
  if (!e.pass_input(ev)) return true;
  bool known = controls_.pad_axis(e, name, value);
  // A stick resting at 0.1 leaves the device alone, while -0.7 switches it to Gamepad.
  if (known && (value > 0.5f || value < -0.5f)) device_ = InputDevice::Gamepad;
  return known;
}

void InputRouter::pad_gone(InputTarget& e) {
  RunEvent ev;
  ev.kind = RunEvent::PadGone;
  if (e.pass_input(ev)) controls_.release_all(e);
}

bool InputRouter::focus_lost(InputTarget& e, const std::vector<int>& held) {
  RunEvent ev;
  ev.kind = RunEvent::FocusLost;
  // One digit per id, which works because ids stay below 10: held ids 0 and 3 give "03".
  for (int id : held)
    if (id >= 0 && id < kIds) ev.name += char('0' + id);
  if (!e.pass_input(ev)) return false;
  // Calls touch_now, not touch, because the FocusLost event already carries these ids and each
  // would otherwise pass through pass_input again.
  for (int id : held)
    if (id >= 0 && id < kIds) touch_now(e, id, TouchPhase::Canceled, {});
  controls_.release_all(e);  // keys let go while away would never come up
  if (!e.scene() || e.ads().display().interstitial_visible) return false;
  Object* b = pause_button(*e.scene());
  if (!b) return false;
  e.input().push_click(b);
  return true;
}

int InputRouter::held(const Input& in) const {
  if (in.touch_count() > 0) return -1;
  // A touch owned by a button or the advert counts as held too, even when Input has no touch of
  // its own.
  for (Owner o : owner_)
    if (o != Owner::None) return -1;
  return controls_.held();
}

void InputRouter::forget_held(Input& in, int bits) {
  controls_.forget_held(bits);
  for (Owner& o : owner_) o = Owner::None;
  presser_.reset();
  in.drop_all();
}

void InputRouter::scene_changed() {
  presser_.reset();
  controls_.scene_changed();
  // A field touch keeps its owner so that its later moves and release still reach Input in the new
  // scene.
  for (Owner& o : owner_)
    if (o != Owner::Field) o = Owner::None;
}

}  // namespace pf
