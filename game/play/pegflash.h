// A peg that is hit shows it: for `seconds` it swells by `swell` and lights up towards white,
// then eases back to its own size and colour.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class pegflash : public Component {
 public:
  float seconds = 0.25f;
  float swell = 0.35f;

  void start() override;
  void update() override;
  void on_collision(Object& other) override;

 private:
  Vec3 scale_{1, 1, 1};
  Color color_;
  float left_ = 0;  // seconds of the flash still to run
};

}  // namespace pf
