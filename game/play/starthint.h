// A hint shown as a level starts: at the first touch it fades out over `fade` seconds (of real
// time, so that it also goes while the game is paused) and then hides.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class starthint : public Component {
 public:
  float fade = 0.4f;

  void start() override;
  void update() override;

 private:
  float text_alpha_ = 1;
  float left_ = -1;  // seconds of the fade still to run; below 0 until the first touch
};

}  // namespace pf
