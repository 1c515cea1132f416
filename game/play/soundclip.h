// A one-shot sound object's clip: the object goes `length` seconds of game time after it was
// made, when its sound is over.
#pragma once
#include "engine/component.h"

namespace pf {

class soundclip : public Component {
 public:
  float length = 1;

  void start() override;
};

}  // namespace pf
