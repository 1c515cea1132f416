#include "game/play/larzesh.h"

#include "engine/core/settings.h"
#include "engine/scene/registry.h"

namespace pf {

void larzesh::update() {
  // With reduced motion the shake goes on (it is part of the level's physics) but is drawn still.
  Vec3 before = object().position();
  shake_step();
  object().shake = player_settings().reduced_motion ? object().shake + (object().position() - before) : Vec3{};
}

void larzesh::shake_step() {
  if (up) {
    object().translate_local({0.2f, 0, 0});
    up = false;
  } else {
    object().translate_local({-0.2f, 0, 0});
    up = true;
  }
}

PF_REGISTER(larzesh, [](TypeBuilder<larzesh>& t) { t.field("up", &larzesh::up); });

}  // namespace pf
