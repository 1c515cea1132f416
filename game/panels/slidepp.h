// A level page strip: moves left in its parent's space while a page request is raised and it is at
// or right of the page's target, and lowers the request once it reaches or passes it. Pages 1
// and 2 move 1000 x zz units per second, pages 3 to 6 1000 units per second.
#pragma once
#include <cstdint>

#include "engine/scene/component.h"
#include "game/panels/page_requests.h"

namespace pf {

class slidepp : public Component, public PageRequests {
 public:
  Vec3 direction;
  int32_t zz = 0;

  void start() override;
  void update() override;

  static float target(int page);
};

}  // namespace pf
