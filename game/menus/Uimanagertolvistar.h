// The music switch: sound on (volume 0.5) or off (0), kept in the store under "music1on"
// (0 on, 1 off); the button's picture shows the state.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class Uimanagertolvistar : public Component {
 public:
  Object* musicbtn1 = nullptr;
  Sprite music1;  // the picture while sound is on
  Sprite music2;  // the picture while sound is off

  bool music1on = false;  // a press waiting to be served
  int32_t z = 0;          // what the next press stores: 1 while sound is on, 0 while it is off

  void start() override;
  void update() override;
  void musicbtnon1() {
    music1on = true;
    wake();
  }

 private:
  void picture(const Sprite& s);
};

}  // namespace pf
