// A one-shot sound object's clip: the object goes `length` seconds of game time after it was
// made, when its sound is over. With `copies` set only the copies made in play go: the object
// the scene file placed stays, for more copies to be made of it (the waiting cue's `singing`).
#pragma once
#include "engine/scene/component.h"

namespace pf {

class soundclip : public Component {
 public:
  float length = 1;
  bool copies = false;

  void start() override;
};

}  // namespace pf
