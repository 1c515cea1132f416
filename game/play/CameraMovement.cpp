#include "game/play/CameraMovement.h"

#include "engine/engine.h"
#include "engine/registry.h"

namespace pf {

void CameraMovement::start() { camera = object().camera ? &object() : nullptr; }

void CameraMovement::late_update() {
  if (!player || !camera) return;
  Vec2 s = world_to_screen(*camera, player->position());
  screenPos = {s.x, s.y, 0};
  if (screenPos.y >= float(screen_height() / 2)) object().set_position(player->position() + Vec3{0, 0, -10});
  if (screenPos.y <= 0) object().set_position({0, 0, -10});
}

PF_REGISTER(CameraMovement, [](TypeBuilder<CameraMovement>& t) {
  t.field("player", &CameraMovement::player)
      .field("camera", &CameraMovement::camera)
      .field("screenPos", &CameraMovement::screenPos);
});

}  // namespace pf
