// The follow camera: after every other step of the frame it centres on `player` while the player
// is in the upper half of the screen, and goes back to the origin once the player falls below
// the bottom edge.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class CameraMovement : public Component {
 public:
  Object* player = nullptr;
  Object* camera = nullptr;  // the object whose camera projects (this component's own)
  Vec3 screenPos;            // the player's last screen position, pixels (z unused)

  void start() override;
  void late_update() override;

 private:
  void move_to(Vec3 p);
  // What the last look went by (compared byte for byte: it has no padding).
  struct Seen {
    const Object* player;
    const Object* camera;
    uint32_t player_moved, camera_moved;
    float size;
    int screen_w, screen_h;
    Vec3 screen_pos;
  };
  static_assert(sizeof(Seen) == 2 * sizeof(void*) + 8 * 4, "Seen is compared byte for byte");
  Seen seen() const;
  Seen looked_at_{};
  bool looked_ = false;
};

}  // namespace pf
