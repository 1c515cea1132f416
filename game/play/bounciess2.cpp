#include "game/play/bounciess2.h"

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "game/play/UIManager.h"
#include "game/play/audiobutton.h"
#include "game/play/ball_common.h"

namespace pf {

void bounciess2::update() {
  z = random_range(0.3f, 0.9f);
  ball::set_bounciness(ss, z);
  if (time_scale() != 1) return;
  if (touch_count() > 0) {
    audiobutton::Button7 = false;
    // Only the end of the touch drops the ball; a cancelled touch just stops the carrier.
    if (touch(0).phase == TouchPhase::Ended && ss) set_kinematic(*ss, false);
    ball::set_carrier(ss, false);
  } else {
    audiobutton::Button2 = false;
    audiobutton::Button7 = true;
  }
}

void bounciess2::on_collision(Object& other) {
  if (other.tag == "pin") {
    if (ss) ss->set_sprite(pins);
    audiobutton::Button2 = true;
  }
}

void bounciess2::on_trigger(Object& other) {
  if (other.tag == "love") {
    ball::reach_goal(ss, lover);
    destroy(women);
    // No latch: every goal contact brings its own gain.
    after(sec, [] { UIManager::sa = UIManager::sa + 1; });
  }
  if (other.tag == "zamin") UIManager::sa = 0;
}

PF_REGISTER(bounciess2, [](TypeBuilder<bounciess2>& t) {
  t.field("ss", &bounciess2::ss)
      .field("women", &bounciess2::women)
      .field("sec", &bounciess2::sec)
      .field("pins", &bounciess2::pins)
      .field("lover", &bounciess2::lover)
      .field("z", &bounciess2::z);
});

}  // namespace pf
