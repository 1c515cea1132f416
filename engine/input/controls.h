// The keyboard and the gamepad, played the way a finger plays.
//
// In play (a scene that does not walk its buttons, with no panel open):
//   Space, Enter, gamepad A        press the scene's primary button (Launch) when a press could
//                                  reach it; else a finger goes down on the field on the press
//                                  and is lifted on the release (a drop level's carrier stops,
//                                  then the ball drops)
//   Left / Right, d-pad, stick     where the scene says they steer (Scene::steer_keys: a paddle
//                                  in play), hold a finger on the field and slide it sideways at
//                                  finger speed (the paddle follows it); letting go lifts it.
//                                  Elsewhere they do nothing: only the press keys hold and drop
// In a menu (a scene marked walk_buttons, or any scene while a panel is open):
//   arrows, d-pad, stick           walk a focus ring over the buttons a press could reach
//   Space, Enter, gamepad A        press the button in the ring; the first press, or the first
//                                  step, shows the ring on the primary button (else the top one),
//                                  except on a panel that is its own button (press anywhere),
//                                  which the first press presses
// A touch hides the ring. Escape, B and Start are the router's (router.h).
//
// The keyboard's and the gamepad's finger is touch id kKeyFinger, beside the mouse (0) and the
// fingers (1..9); components see it as any other touch. Everything here is deterministic: the
// finger moves by the frame's real time, which is fixed headless.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace pf {

class AdService;
class Input;
class Object;
class Scene;
struct RunEvent;

// What the keyboard, the gamepad and the fingers press into, as their owner (the engine) passes
// it in: the running scene (nullptr: none), the input queue the components read, and the
// outside services' advert (a full-screen one takes every press).
class InputTarget {
 public:
  virtual Scene* scene() const = 0;
  virtual Input& input() = 0;
  virtual AdService& ads() = 0;
  // Every press from outside, before it goes anywhere: false turns it away (the engine records
  // presses, and turns them away while a recorded run plays back).
  virtual bool pass_input(const RunEvent&) { return true; }

 protected:
  ~InputTarget() = default;
};

// Whether a key, button or axis name (SDL's, or typed) is `ours`, in any case: "escape" is
// "Escape", "A" is "a".
bool same_key_name(const std::string& name, const char* ours);

class Controls {
 public:
  static constexpr int kKeyFinger = 10;
  static constexpr float kFingerSpeed = 1200;  // reference pixels a second, at full tilt
  static constexpr float kStickDeadZone = 0.25f;
  static constexpr float kStickStep = 0.5f;  // a stick pushed this far takes one step in a menu

  // A key went down or up (SDL's key name, any case). Keys that are not ours are ignored.
  void key(InputTarget& e, const std::string& name, bool down);
  // A gamepad button went down or up, or an axis moved (-1..1; SDL's names: "a", "dpleft",
  // "leftx", ...). False for a name that is not a button or an axis of the SDL game controller.
  bool pad_button(InputTarget& e, const std::string& name, bool down);
  bool pad_axis(InputTarget& e, const std::string& name, float value);
  // Lets go of everything held (the window lost focus, the gamepad went away): the finger is
  // cancelled, not lifted, so nothing drops.
  void release_all(InputTarget& e);
  // Once a frame, before the input step: slides the held finger; drops a ring whose button can no
  // longer be pressed. Allocates nothing once warmed up.
  void frame(InputTarget& e, float real_dt) {
    if (focus_ || finger_down_ || steering_held()) frame_held(e, real_dt);  // else nothing to do
  }
  // The button in the focus ring (checked in the last frame and at each step), or nullptr.
  Object* focused() const { return focus_; }
  void touched() {  // the mouse or a finger is in use
    focus_ = nullptr;
    ring_was_ = false;
  }
  void scene_changed();
  // A page of buttons replaced the one the ring was on: the next step starts the ring on `b` (the
  // page's first button, as a player reads it) rather than on whatever lies nearest the old spot.
  // Nothing changes for a player who has not used the ring in this scene.
  void ring_starts_at(const Object& b);
  // What is held: 0 nothing; the held press keys' bits (1..7) when they pressed a button and
  // nothing else is held; -1 for anything more (a held finger, steering, the stick).
  int held() const {
    if (action_finger_ || steering_held() || stick_y_ != 0 || finger_down_) return -1;
    return action_held_;
  }
  // Forgets what is held without letting anything go, then holds the press keys `bits` (a
  // played-back run starts as its recording did).
  void forget_held(int bits) {
    action_held_ = uint8_t(bits & 7);
    action_finger_ = false;
    key_left_ = key_right_ = pad_left_ = pad_right_ = false;
    stick_x_ = stick_y_ = 0;
    finger_down_ = false;
    finger_x_ = 360;
  }

  // The names pad_button and pad_axis take.
  static bool is_pad_button(const std::string& name);
  static bool is_pad_axis(const std::string& name);

 private:
  void frame_held(InputTarget& e, float real_dt);
  enum Action : uint8_t { kSpace = 1, kEnter = 2, kPadA = 4 };
  void action(InputTarget& e, uint8_t source, bool down);
  // A step of the ring: dx, dy are -1, 0 or 1 (y up).
  void step_ring(InputTarget& e, int dx, int dy);
  void set_focus(Object* b);
  bool walking(const Scene& s);
  bool steering_field(const Scene& s);  // the arrows steer the finger here (Scene::steer_keys)
  float steer() const;
  void update_finger(InputTarget& e);
  void collect(const Scene& s);  // buttons_: the buttons a press could reach now
  bool reachable(const Scene& s, const Object* b);
  Object* first_button() const;
  Object* whole_panel_button() const;

  uint8_t action_held_ = 0;
  bool action_finger_ = false;  // the held action is a finger, not a button press
  bool key_left_ = false, key_right_ = false, pad_left_ = false, pad_right_ = false;
  float stick_x_ = 0, stick_y_ = 0;
  // Something that steers is held (steer() may still be 0: both ways, or the stick at rest).
  bool steering_held() const { return key_left_ || key_right_ || pad_left_ || pad_right_ || stick_x_ != 0; }
  int stick_step_x_ = 0, stick_step_y_ = 0;  // the stick's step already taken in a menu
  bool finger_down_ = false;
  float finger_x_ = 360;  // where the finger goes down: the middle, or where it was left
  Object* focus_ = nullptr;
  bool ring_was_ = false;  // the ring has been shown in this scene, last at ring_at_
  Vec2 ring_at_;
  std::vector<Object*> canvas_, buttons_;
};

}  // namespace pf
