// The pause button goes once an end-of-level panel shows: nothing is left to pause, and the
// panel's own buttons are the ways on. It stays hidden until the next scene.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class endpause : public Component {
 public:
  Object* pausebtn = nullptr;
  Object* winner = nullptr;
  Object* gameover = nullptr;

  void update() override;
};

}  // namespace pf
