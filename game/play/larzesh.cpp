#include "game/play/larzesh.h"

#include "engine/core/settings.h"
#include "engine/scene/registry.h"

namespace pf {

void Shaker::update() {
  // With reduced motion the shake goes on (it is part of the level's physics) but is drawn still.
  // (Where it was and went is asked only then: the step is the same either way.)
  if (!player_settings().reduced_motion) {
    shake_step();
    object().shake = Vec3{};
    return;
  }
  Vec3 before = object().position();
  shake_step();
  object().shake = object().shake + (object().position() - before);
}

void Shaker::shake_step() {
  if (up) {
    object().translate_local({0.2f, 0, 0});
    up = false;
  } else {
    object().translate_local({-0.2f, 0, 0});
    up = true;
  }
}

PF_REGISTER_AS(Shaker, "larzesh", [](TypeBuilder<Shaker>& t) { t.field("up", &Shaker::up); });

}  // namespace pf
