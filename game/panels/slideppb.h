// A page strip between two marks: page 1 places the strip on the way from the `start` mark to the
// `end` mark every frame (at the fraction frame time x zz x u); pages 2 to 6 slide it left like
// slide, without indicators.
#pragma once
#include <cstdint>

#include "engine/scene/component.h"
#include "game/panels/page_requests.h"

namespace pf {

class slideppb : public Component, public PageRequests {
 public:
  Vec3 direction;
  int32_t zz = 0;
  int32_t u = 0;
  Object* start_mark = nullptr;  // the scene's `start`
  Object* end_mark = nullptr;    // the scene's `end`

  void start() override;
  void update() override;
};

}  // namespace pf
