// Steps the two balls share: the bounciness of the ball's collider material, switching its
// carrier, what reaching the goal does to the ball object, and whether it is away.
#pragma once
#include "engine/scene/object.h"

namespace pf::ball {

void set_bounciness(Object* ss, float b);
void set_carrier(Object* ss, bool on);
// The goal's steps on the ball: its sprite, no rotation, no bounce, kinematic and at rest, carrier off.
void reach_goal(Object* ss, const Sprite& lover);
// The ball is away: it falls under physics (no longer kinematic on its carrier).
bool released(const Object* ss);

}  // namespace pf::ball
