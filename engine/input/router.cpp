#include "engine/input/router.h"

#include "engine/scene/object.h"
#include "engine/services/services.h"

namespace pf {

bool InputRouter::is_back_key(const std::string& name) {
  return same_key_name(name, "Escape") || same_key_name(name, "AC Back");
}

void InputRouter::touch(InputTarget& e, int id, TouchPhase phase, Vec2 pos) {
  if (id < 0 || id >= kIds) return;
  if (phase == TouchPhase::Began) device_ = id == 0 ? InputDevice::Mouse : InputDevice::Touch;
  Owner& owner = owner_[id];
  Scene* s = e.scene();
  if (phase == TouchPhase::Began) {
    controls_.touched();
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
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) owner = Owner::None;
}

void InputRouter::key(InputTarget& e, const std::string& name) {
  device_ = InputDevice::Keyboard;
  bool back = is_back_key(name);
  AdService& ads = e.ads();
  if (back && ads.display().interstitial_visible) {
    ads.close_interstitial();  // back closes the full-screen advert first
    return;
  }
  e.input().push_key(name);
  if (back && e.scene())
    if (Object* b = back_button(*e.scene())) e.input().push_click(b);
  controls_.key(e, name, true);
}

void InputRouter::key_up(InputTarget& e, const std::string& name) { controls_.key(e, name, false); }

bool InputRouter::pad_button(InputTarget& e, const std::string& name, bool down) {
  if (!Controls::is_pad_button(name)) return false;
  device_ = InputDevice::Gamepad;
  if (down && same_key_name(name, "b")) {
    key(e, "Escape");
    device_ = InputDevice::Gamepad;  // through the keyboard's Escape, but pressed on the gamepad
    return true;
  }
  if (down && same_key_name(name, "start")) {
    Scene* s = e.scene();
    if (!s || e.ads().display().interstitial_visible) return true;
    if (Object* p = pause_button(*s)) e.input().push_click(p);
    else if (open_panel(*s))
      if (Object* b = back_button(*s)) e.input().push_click(b);  // resume
    return true;
  }
  return controls_.pad_button(e, name, down);
}

bool InputRouter::pad_axis(InputTarget& e, const std::string& name, float value) {
  bool known = controls_.pad_axis(e, name, value);
  if (known && (value > 0.5f || value < -0.5f)) device_ = InputDevice::Gamepad;
  return known;
}

void InputRouter::pad_gone(InputTarget& e) { controls_.release_all(e); }

bool InputRouter::focus_lost(InputTarget& e, const std::vector<int>& held) {
  for (int id : held) touch(e, id, TouchPhase::Canceled, {});
  controls_.release_all(e);  // keys let go while away would never come up
  if (!e.scene() || e.ads().display().interstitial_visible) return false;
  Object* b = pause_button(*e.scene());
  if (!b) return false;
  e.input().push_click(b);
  return true;
}

void InputRouter::scene_changed() {
  presser_.reset();
  controls_.scene_changed();
  for (Owner& o : owner_)
    if (o != Owner::Field) o = Owner::None;
}

}  // namespace pf
