/*
 * Takes the ball `ss` from launch to result. shooti() only sets a flag, and the next update() at
 * normal speed hands the ball to physics. From then on contacts drive the code: pegs go through
 * peg() for points, picture, sound and pop-up, the goal schedules main2(), and the ground loses
 * the level at once. Score, level state and cues are statics that UIManager and audiobutton pick
 * up in their own updates.
 */
#include "game/play/bounciess22.h"

#include <string>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "game/play/UIManager.h"
#include "game/play/audiobutton.h"
#include "game/play/ball_common.h"
#include "game/play/movingfish.h"
#include "game/tags.h"

namespace pf {

void LauncherBall::update() {
  z = random_range(0.3f, 0.9f);
  ball::set_bounciness(ss, z);
  if (time_scale() != 1) return;
  // A launch asked for during a pause stays in `shoot` and takes effect once the time scale is 1
  // again.
  if (shoot) {
    audiobutton::Button7 = false;
    if (ss) {
      set_kinematic(*ss, false);
      ball::set_carrier(ss, false);
    }
  } else {
    audiobutton::Button2 = false;
    audiobutton::Button7 = true;
  }
}

// Keeps no record of the pegs already hit, so two reported contacts with a red peg pay 20000.
void LauncherBall::peg(float points, const Template* popup) {
  UIManager::score = UIManager::score + points;
  if (ss) ss->set_sprite(pins);
  audiobutton::Button9 = true;
  if (popup) {
    Vec3 p = object().position();
    p.y += float(zz7);
    // The pop-up takes a fixed rotation instead of the ball's, so it does not tilt with a spinning
    // ball.
    instantiate(*popup, p, Quat{});
  }
}

void LauncherBall::on_collision(Object& other) {
  const std::string& what = other.tag;
  if (what == tag::kPin) {
    if (ss) ss->set_sprite(pins);
    audiobutton::Button2 = true;
  }
  // Amount and pop-up are paired by hand in these calls; a changed amount needs a matching
  // template.
  if (what == tag::kRedPeg) peg(10000, p10000);
  if (what == tag::kGreenPeg) peg(15000, p15000);
  if (what == tag::kBluePeg) peg(5000, p5000);
  if (what == tag::kYellowPeg) peg(50, p50);
  if (what == tag::kBlueRedPeg) peg(100, p100);
  if (what == tag::kPinkPeg) peg(20000, p20000);
  if (what == tag::kVioletPeg) peg(150, p150);
}

void LauncherBall::on_trigger(Object& other) {
  if (other.tag == tag::kGoal) {
    ball::reach_goal(ss, lover);
    destroy(women);
    after(sec, [this] { main2(); });
  }
  if (other.tag == tag::kGround) UIManager::sa = 0;
}

// Every goal contact schedules this call, but `l` lets only the first one count: two contacts take
// `sa` from 1 to 2, not 3. Nothing here sets `l` again.
void LauncherBall::main2() {
  if (l) {
    UIManager::sa = UIManager::sa + 1;
    log_line(std::to_string(UIManager::sa));
    l = false;
  }
}

PF_REGISTER_AS(LauncherBall, "bounciess22", [](TypeBuilder<LauncherBall>& t) {
  t.field("ss", &LauncherBall::ss)
      .field("women", &LauncherBall::women)
      .field("sec", &LauncherBall::sec)
      .field("pins", &LauncherBall::pins)
      .field("lover", &LauncherBall::lover)
      .field("shoot", &LauncherBall::shoot)
      .field("l", &LauncherBall::l)
      .field("z", &LauncherBall::z)
      .field("zz7", &LauncherBall::zz7)
      .field("p10000", &LauncherBall::p10000)
      .field("p15000", &LauncherBall::p15000)
      .field("p5000", &LauncherBall::p5000)
      .field("p50", &LauncherBall::p50)
      .field("p100", &LauncherBall::p100)
      .field("p20000", &LauncherBall::p20000)
      .field("p150", &LauncherBall::p150)
      .op("shooti", &LauncherBall::shooti);
});

}  // namespace pf
