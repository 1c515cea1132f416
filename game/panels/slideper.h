// A strip nudged by presses: each press of page1 (left) or page2 (right) moves it by one frame's
// movement, 1000 x zz x frame time units, at the next frame step; stoppage1/2 cancel a press the
// step has not acted on yet.
#pragma once
#include <cstdint>

#include "engine/scene/component.h"

namespace pf {

class slideper : public Component {
 public:
  bool menus1 = false;
  bool menus2 = false;
  Vec3 direction;
  int32_t zz = 0;

  void start() override;
  void update() override;
};

}  // namespace pf
