// The hub, play-again and next buttons of an end-of-level panel (the pause panel's hub button
// too). Starting (the panel is first shown) freezes play; each raised request asks for its scene
// load in every frame until the scene goes.
#pragma once
#include <string>

#include "engine/scene/component.h"

namespace pf {

class mainorrestlevel : public Component {
 public:
  std::string thislevel;         // this level's scene, loaded by play-again
  std::string nextlevel;         // the level a win opens, loaded by next ("main_level" after the last)
  bool mainnnlevel = false;      // back to the hub asked for
  bool resetlevel_1000 = false;  // play again asked for
  bool next = false;             // the next level asked for

  void start() override;
  void update() override;
  void mainnnlevel2() { mainnnlevel = true; }
  void resetlevel_1_100000() { resetlevel_1000 = true; }
  void nextlevel2() { next = true; }
};

}  // namespace pf
