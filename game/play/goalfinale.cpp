/*
 * Runs one close-up of the goal as a state machine: Waiting, Closing, Flourish, Easing, Done, with
 * a ball that goes by passing from Closing straight to Easing. `on_trigger` only records the hit,
 * and `update` acts on it. `show` turns the progress `k_` into the scene's display fields, and
 * `end` puts them back from whatever phase it is called in. Done is final, so a second approach
 * shows nothing.
 */
#include "game/play/goalfinale.h"

#include <algorithm>
#include <cmath>

#include "engine/core/settings.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"

namespace pf {

void goalfinale::start() { set_shown(flourish, false); }

void goalfinale::on_trigger(Object& other) {
  if (other.tag == "love") hit_ = true;
}

void goalfinale::show(float k) {
  k_ = std::clamp(k, 0.0f, 1.0f);
  Scene& s = object().scene();
  const Object* cam = s.main_camera();
  // Smoothstep: the view leaves and arrives gently.
  float e = k_ * k_ * (3 - 2 * k_);
  Vec3 from = cam ? cam->position() : Vec3{};
  Vec3 to = goal ? goal->position() : from;
  // The goal low on the screen, a third of the way up: what is under it (the floor) is no sight.
  float half = cam ? camera_size(*cam) : CameraData{}.size;
  // Closed in, the goal lies 0.35 of the half height below the centre: (1 - 0.35) / 2 = 0.325 of
  // the way up.
  to.y += 0.35f * half / std::max(zoom, 1.0f);
  s.display_offset = {(to.x - from.x) * e, (to.y - from.y) * e};
  s.display_zoom = 1 + (zoom - 1) * e;
  // The slowdown drops to 1 as soon as Easing begins, while offset and zoom still run back.
  s.display_slowdown = phase_ == Closing || phase_ == Flourish ? std::max(1.0f, 1 + (slow - 1) * e) : 1;
}

void goalfinale::end() {
  phase_ = Done;
  set_shown(flourish, false);
  Scene& s = object().scene();
  s.display_offset = {0, 0};
  s.display_zoom = 1;
  s.display_slowdown = 1;
  k_ = 0;
}

void goalfinale::update() {
  if (phase_ == Done) return;
  // Reduced motion switched on midway ends the moment at once; in Waiting the phase is kept.
  if (player_settings().reduced_motion || !ball || !goal) {
    if (phase_ != Waiting) end();
    return;
  }
  float dt = engine().time().real_dt;
  // A press anywhere (on the field, where it goes on to what it presses, or on a button) skips
  // what has begun.
  auto pressed = [&] {
    return input().has_keys() || engine().router().pressed() ||
           std::any_of(input().touches().begin(), input().touches().end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Began; });
  };
  if (phase_ != Waiting && pressed()) {
    end();
    return;
  }
  switch (phase_) {
    case Waiting: {
      // A hit with no approach seen first still goes through Closing, which starts the flourish on
      // the next update.
      if (hit_) {
        phase_ = Closing;
        return;
      }
      if (!ball->physics_body || is_kinematic(*ball)) return;
      Vec3 b = ball->position(), g = goal->position();
      Vec2 v = velocity(*ball);
      bool above = b.y > g.y && b.y - g.y < near && std::fabs(b.x - g.x) < near * 0.6f;
      if (above && v.y < 0) phase_ = Closing;
      return;
    }
    case Closing:
      // An `ease` of 0.35 at 60 frames a second adds about 0.048 a frame, full after 21; the floor
      // keeps a zero `ease` from dividing by zero.
      show(k_ + dt / std::max(ease, 1e-3f));
      closing_ += dt;
      if (hit_) {
        phase_ = Flourish;
        left_ = hold;
        set_shown(flourish, true);
        if (flourish) flourish->set_position(goal->position());
      } else if (k_ >= 1 && !hit_) {
        // Came close and went by: let go once it is clearly away.
        Vec3 b = ball->position(), g = goal->position();
        if (b.y < g.y - 1 || std::fabs(b.x - g.x) > near || closing_ > kLongest) phase_ = Easing;
      }
      return;
    case Flourish:
      show(k_ + dt / std::max(ease, 1e-3f));
      left_ -= dt;
      if (flourish) {
        // Over `hold`, `t` runs from 0 to 1: the scale grows from 1 to 2.5 and the burst turns 120
        // degrees.
        float t = 1 - std::max(0.0f, left_) / std::max(hold, 1e-3f);
        float size = 1 + 1.5f * t;
        flourish->set_local_scale({size, size, 1});
        flourish->set_local_euler({0, 0, t * 120});
      }
      if (left_ <= 0) {
        set_shown(flourish, false);
        phase_ = Easing;
      }
      return;
    case Easing:
      show(k_ - dt / std::max(ease, 1e-3f));
      if (k_ <= 0) end();
      return;
    case Done: return;
  }
}

PF_REGISTER(goalfinale, [](TypeBuilder<goalfinale>& t) {
  t.field("ball", &goalfinale::ball)
      .field("goal", &goalfinale::goal)
      .field("flourish", &goalfinale::flourish)
      .field("near", &goalfinale::near)
      .field("slow", &goalfinale::slow)
      .field("zoom", &goalfinale::zoom)
      .field("hold", &goalfinale::hold)
      .field("ease", &goalfinale::ease);
});

}  // namespace pf
