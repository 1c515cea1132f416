// Where a press goes. A touch belongs, for its whole life, to what it began on: the full-screen
// advert while one shows, else the open panel (which takes every press on the screen; only its
// own buttons answer), else the button under it, else the field, whose touches the components see
// through Input. A press that begins on a button or a panel never reaches the field.
//
// The window, the screenshot command and the console all press through here, so a console touch
// at a button's place presses it as a finger would, and the console's `key Escape` is the
// window's Escape key. The keyboard and the gamepad play through Controls (controls.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/controls.h"
#include "engine/scene/input.h"
#include "engine/scene/ui.h"

namespace pf {

class Scene;

// What the player last pressed with: hints are worded for it.
enum class InputDevice : uint8_t { Touch, Mouse, Keyboard, Gamepad };

class InputRouter {
 public:
  // A touch (id 0..9: the mouse is 0, fingers 1..9) at reference pixels, origin bottom-left.
  void touch(InputTarget& e, int id, TouchPhase phase, Vec2 pos);
  // A key went down (SDL's key name). Escape and the Android back key close the full-screen
  // advert if one shows, else press the scene's back button (back_button in ui.h); every key
  // also goes to the components (Input::key_down).
  void key(InputTarget& e, const std::string& name);
  // A key went up: Space, Enter and the arrows are held (controls.h); other keys ignore it.
  void key_up(InputTarget& e, const std::string& name);
  // A gamepad button went down or up, or an axis moved (SDL's names, controls.h). B is the back
  // key, Y is the R key; Start presses the pause button, or the back button of an open panel (resume). False for
  // a name that is not a gamepad button or axis.
  bool pad_button(InputTarget& e, const std::string& name, bool down);
  bool pad_axis(InputTarget& e, const std::string& name, float value);
  // The gamepad went away: what it held is let go.
  void pad_gone(InputTarget& e);
  // Once a frame, before the input step (Engine::frame).
  void frame(InputTarget& e, float real_dt) { controls_.frame(e, real_dt); }
  // The button the keyboard or gamepad focus ring is on, or nullptr.
  Object* focused() const { return controls_.focused(); }
  void ring_starts_at(const Object& b) { controls_.ring_starts_at(b); }
  // The button a finger or the mouse holds down, or nullptr.
  Object* pressed() const { return presser_.held(); }
  // The window lost focus: held touches are cancelled, and the scene's pause button, if a press
  // could reach it, is clicked in the next frame. True when it was.
  bool focus_lost(InputTarget& e, const std::vector<int>& held);
  // The scene was replaced: presses on the old scene's buttons end with it (field touches stay).
  void scene_changed();

  // What is held into the scene, as Controls::held() says it (a run recorded from here depends
  // on it); -1 also for a held touch.
  int held(const Input& in) const;
  // Forgets everything held, sending nothing, then holds the press keys `bits`: a played-back
  // run starts as its recording did.
  void forget_held(Input& in, int bits);

  // Escape or the Android back key.
  static bool is_back_key(const std::string& name);

  // The device of the last press: a touch (the mouse is touch 0), a key, a gamepad's button or a
  // stick pushed past half way. Before any press, what the platform says it has (touch unless
  // told).
  InputDevice last_device() const { return device_; }
  void set_device(InputDevice d) { device_ = d; }

 private:
  void touch_now(InputTarget& e, int id, TouchPhase phase, Vec2 pos);
  void key_now(InputTarget& e, const std::string& name);
  enum class Owner : uint8_t { None, Field, Canvas, Advert };
  static constexpr int kIds = 10;
  Owner owner_[kIds] = {};
  ButtonPresser presser_;
  Controls controls_;
  InputDevice device_ = InputDevice::Touch;
};

}  // namespace pf
