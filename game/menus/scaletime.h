// Holds the whole game paused while the class-wide `menus` is raised; every scaletime lowers it
// when it starts, so each scene that carries one starts running.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class scaletime : public Component {
 public:
  static bool menus;

  void start() override;
  void update() override;
  void menuss() { menus = true; }
  void Stopmenus() { menus = false; }
};

}  // namespace pf
