// The hub and play-again buttons of an end-of-level panel. Starting (the panel is first shown)
// freezes play; each raised request asks for its scene load in every frame until the scene goes.
#pragma once
#include <string>

#include "engine/component.h"

namespace pf {

class mainorrestlevel : public Component {
 public:
  std::string thislevel;         // this level's scene, loaded by play-again
  bool mainnnlevel = false;      // back to the hub asked for
  bool resetlevel_1000 = false;  // play again asked for

  void start() override;
  void update() override;
  void mainnnlevel2() { mainnnlevel = true; }
  void resetlevel_1_100000() { resetlevel_1000 = true; }
};

}  // namespace pf
