// The sound effects switch of the pause panel, beside the music switch: effects (sound objects
// and button clicks) on or off, kept in the store under "effects_off" (0 or missing: on, 1: off).
// The music keeps playing either way. Without a button it only applies the stored setting.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class effectsswitch : public Component {
 public:
  Object* button = nullptr;  // its picture shows the state
  Sprite on;
  Sprite off;

  void start() override;
  void update() override;
  void toggle() {
    pressed = true;
    wake();
  }

  bool pressed = false;  // a press waiting to be served

 private:
  void apply(bool effects_on);
};

}  // namespace pf
