/*
 * Gives `ss` the sprite `lover` at each contact with the goal tag; without `ss` nothing happens.
 */
#include "game/play/house.h"

#include "engine/scene/registry.h"
#include "game/tags.h"

namespace pf {

void house::on_collision(Object& other) {
  if (other.tag == tag::kGoal && ss) ss->set_sprite(lover);
}

PF_REGISTER(house, [](TypeBuilder<house>& t) { t.field("ss", &house::ss).field("lover", &house::lover); });

}  // namespace pf
