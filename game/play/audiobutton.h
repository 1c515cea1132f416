// Sound cues: turns the flags the balls raise into copies of sound objects under this object —
// the pin cue (`Button2`, `au`), the points cue (`Button9`, `emtiaz`) and, while the ball waits,
// the waiting cue (`Button7`): repeats of `singing` at random moments until the first touch.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class audiobutton : public Component {
 public:
  static bool Button2;  // pin cue
  static bool Button7;  // waiting cue allowed
  static bool Button9;  // points cue

  const Template* au = nullptr;
  const Template* emtiaz = nullptr;
  Object* singing = nullptr;
  float women = 0;  // delay between a repeat's start and its sound
  float z = 0;      // this frame's draw

  void wind() { Button2 = true; }

  void update() override;

 private:
  void scaletimer2();
};

}  // namespace pf
