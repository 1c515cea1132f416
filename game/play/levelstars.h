// The stars of a level, kept: when the win panel shows, the stars it shows are counted, and if
// they are more than the store's "starsN" for this level they are stored, and `newbest` shows
// ("New best!") if the attempt also gained points. Counted once per win; a loss after it takes
// nothing back.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class levelstars : public Component {
 public:
  int32_t level = 0;  // this level's number
  Object* winner = nullptr;
  Object* star1 = nullptr;
  Object* star2 = nullptr;
  Object* star3 = nullptr;
  Object* newbest = nullptr;

  void start() override;
  void update() override;

 private:
  bool counted_ = false;
  float start_banked_ = 0;  // the banked score as the level opened
};

}  // namespace pf
