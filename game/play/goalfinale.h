// The moment at the goal, shown and never played: as the released ball comes down within `near`
// world units over the goal, the window shows the frames `slow` times slower while the view
// eases onto the goal and closes in (`zoom`); when the ball reaches the goal, `flourish` (a burst
// of stars with its sound) plays over it, and after `hold` real seconds the view eases back.
// A touch or a key skips it. Everything here is display: the scene's display fields (scene.h),
// which no step reads, and an object with neither body nor collider. The camera, the frames and
// every press the player makes go as they would without it, and under reduced motion (the
// player's settings) nothing of it shows.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class goalfinale : public Component {
 public:
  Object* ball = nullptr;
  Object* goal = nullptr;
  Object* flourish = nullptr;
  float near = 4;
  float slow = 3;
  float zoom = 1.4f;
  float hold = 1.2f;
  float ease = 0.35f;  // real seconds to ease the view in or out

  void start() override;
  void update() override;
  void on_trigger(Object& other) override;

 private:
  enum Phase { Waiting, Closing, Flourish, Easing, Done };
  void show(float k);  // 0: as the camera sees it, 1: on the goal, closed in
  void end();
  Phase phase_ = Waiting;
  float k_ = 0;      // how far the view is eased in
  float left_ = 0;   // real seconds left of the flourish
  bool hit_ = false;
  float closing_ = 0;                      // real seconds spent closing in
  static constexpr float kLongest = 2.5f;  // a ball that lingers by the goal is let go after this
};

}  // namespace pf
