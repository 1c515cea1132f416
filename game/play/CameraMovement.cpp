#include "game/play/CameraMovement.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void CameraMovement::start() { camera = object().camera ? &object() : nullptr; }

void CameraMovement::late_update() {
  if (!player || !camera) return;
  Vec3 at = player->position();
  Vec2 s = world_to_screen(*camera, at);
  screenPos = {s.x, s.y, 0};
  if (screenPos.y >= float(screen_height() / 2)) move_to(at + Vec3{0, 0, -10});
  if (screenPos.y <= 0) move_to({0, 0, -10});
}

// A camera put back where it is has not moved: the picture it sees needs no new layout.
void CameraMovement::move_to(Vec3 p) {
  Object& self = object();
  Vec3 cur = self.position();
  if (cur.x != p.x || cur.y != p.y || cur.z != p.z) self.set_position(p);
}

PF_REGISTER(CameraMovement, [](TypeBuilder<CameraMovement>& t) {
  t.field("player", &CameraMovement::player)
      .field("camera", &CameraMovement::camera)
      .field("screenPos", &CameraMovement::screenPos);
});

}  // namespace pf
