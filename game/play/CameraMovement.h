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
};

}  // namespace pf
