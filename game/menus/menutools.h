// The erase tool: a press of menu2 clears the whole progress store at the next frame step.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class menutools : public Component {
 public:
  bool menus = false;

  void update() override;
  void menu2() { menus = true; }
};

}  // namespace pf
