/*
 * Moves the ball `ss` from its carrier to physics over the course of one touch, and turns its
 * contacts into shared state. Results go to UIManager::sa and sound cues to the audiobutton flags,
 * which those components act on in their own updates.
 */
#include "game/play/bounciess2.h"

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "game/play/UIManager.h"
#include "game/play/audiobutton.h"
#include "game/play/ball_common.h"
#include "game/tags.h"

namespace pf {

void DropBall::update() {
  z = random_range(0.3f, 0.9f);
  // Drawn anew each frame, so successive impacts bounce differently.
  ball::set_bounciness(ss, z);
  if (time_scale() != 1) return;
  if (touch_count() > 0) {
    audiobutton::Button7 = false;
    // Only the end of the touch drops the ball; a cancelled touch just stops the carrier.
    if (touch(0).phase == TouchPhase::Ended && ss) set_kinematic(*ss, false);
    // Runs in every phase of the touch, so the ball hangs where the finger caught it until the
    // finger lifts.
    ball::set_carrier(ss, false);
  } else {
    audiobutton::Button2 = false;
    audiobutton::Button7 = true;
  }
}

void DropBall::on_collision(Object& other) {
  if (other.tag == tag::kPin) {
    if (ss) ss->set_sprite(pins);
    audiobutton::Button2 = true;
  }
}

void DropBall::on_trigger(Object& other) {
  if (other.tag == tag::kGoal) {
    // The gains add up: with `sec` 3, contacts at 1 s and 2 s count at 4 s and 5 s and take `sa`
    // from 1 to 3, which still reads as won.
    ball::reach_goal(ss, lover);
    destroy(women);
    // No latch: every goal contact brings its own gain.
    after(sec, [] { UIManager::sa = UIManager::sa + 1; });
  }
  if (other.tag == tag::kGround) UIManager::sa = 0;
}

PF_REGISTER_AS(DropBall, "bounciess2", [](TypeBuilder<DropBall>& t) {
  t.field("ss", &DropBall::ss)
      .field("women", &DropBall::women)
      .field("sec", &DropBall::sec)
      .field("pins", &DropBall::pins)
      .field("lover", &DropBall::lover)
      .field("z", &DropBall::z);
});

}  // namespace pf
