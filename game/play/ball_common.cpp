#include "game/play/ball_common.h"

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "game/play/movingfish.h"

namespace pf::ball {

void set_bounciness(Object* ss, float b) {
  if (!ss) return;
  if (Material* m = collider_material(*ss)) m->set_bounciness(b);
}

void set_carrier(Object* ss, bool on) {
  if (!ss) return;
  if (auto* c = ss->get<SwimmingCarrier>()) c->set_enabled(on);
}

void reach_goal(Object* ss, const Sprite& lover) {
  if (!ss) return;
  ss->set_sprite(lover);
  ss->set_local_euler({0, 0, 0});
  set_bounciness(ss, 0);
  set_kinematic(*ss, true);
  // A kinematic body keeps its velocity and ignores every solid; left moving, the ball would fly
  // on through the floor into the ground. It rests at the goal instead.
  set_velocity(*ss, {0, 0});
  set_carrier(ss, false);
}

bool released(const Object* ss) { return ss && ss->exists() && ss->physics_body && !is_kinematic(*ss); }

}  // namespace pf::ball
