// The pause button and panel: pause shows the panel and the resume button and stops time;
// play hides them again and lets time run.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class menu : public Component {
 public:
  Object* pausebtn = nullptr;
  Object* Playbtn = nullptr;
  Object* panel = nullptr;

  bool menus = false;  // pause asked for
  bool playz = false;  // resume asked for

  void start() override;
  void update() override;
  void pause() {
    menus = true;
    wake();
  }
  void pause2() { menus = false; }
  void play() {
    playz = true;
    wake();
  }
  void play2() { playz = false; }
};

}  // namespace pf
