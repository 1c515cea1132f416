/*
 * Steers the paddle through the velocity of its body instead of setting its position, so the
 * physics step carries out each move. Every frame the first touch sets a speed, the lane check may
 * cancel it, and a fresh wobble is drawn.
 */
#include "game/play/DragFingerMove.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "game/play/UIManager.h"
#include "game/play/ball_common.h"
#include "game/tags.h"

namespace pf {

void DragFingerMove::start() { rb = &object(); }

void DragFingerMove::update() {
  Object& self = object();
  // Stands before the time scale check, so the keys are switched on even during a pause.
  if (!ball || ball::released(ball)) self.scene().steer_keys = true;
  if (time_scale() != 1) return;
  if (touch_count() > 0) {
    const Touch& t = touch(0);
    Object* cam = main_camera();
    if (cam && rb) {
      Vec3 w = screen_to_world(*cam, t.pos, 0);
      // The finger's point, within the paddle's lane.
      float to = std::clamp(w.x, left, right);
      // The speed shrinks with the distance: with the paddle at 1, the finger at 3 and moveSpeed
      // 10 it is 20, and at 2.5 it is 5.
      set_velocity(*rb, {(to - self.position().x) * moveSpeed, 0});
      if (t.phase == TouchPhase::Ended) set_velocity(*rb, {0, 0});
    }
  }
  // A paddle left moving (a cancelled touch keeps its last velocity) stops at the lane's ends.
  if (rb) {
    float x = self.position().x;
    Vec2 v = velocity(*rb);
    // Only outward motion is cancelled, so a paddle at an end can still move back in.
    if ((x <= left && v.x < 0) || (x >= right && v.x > 0)) set_velocity(*rb, {0, v.y});
  }
  p = random_range(-z, z);
  Quat target = Quat::axis_angle({0, 1, 0}, p);
  // Going half way to the new angle softens the jumps between draws.
  self.set_local_rotation(Quat::lerp(self.local_rotation(), target, 0.5f));
}

void DragFingerMove::on_trigger(Object& other) {
  if (other.tag == tag::kPaddleGoal) {
    UIManager::sa = UIManager::sa + 1;
    log_line(std::to_string(UIManager::sa));
  }
}

PF_REGISTER(DragFingerMove, [](TypeBuilder<DragFingerMove>& t) {
  t.field("rb", &DragFingerMove::rb)
      .field("moveSpeed", &DragFingerMove::moveSpeed)
      .field("left", &DragFingerMove::left)
      .field("right", &DragFingerMove::right)
      .field("z", &DragFingerMove::z)
      .field("p", &DragFingerMove::p)
      .field("ball", &DragFingerMove::ball);
});

}  // namespace pf
