// The chapter strip: moves in its parent's space by `zz` units per frame (not scaled by the frame
// time, so it keeps moving during a pause) until it reaches or passes the page's target.
#pragma once

#include "engine/scene/component.h"
#include "game/panels/page_requests.h"

namespace pf {

class slidechap : public Component, public PageRequests {
 public:
  Vec3 direction;  // kept for scenes that set it; the strip does not use it
  float zz = 0;

  void start() override;
  void update() override;

  static float target(int page);
};

}  // namespace pf
