// The stars on the level board: each level's tile shows the most stars won on it (the store's
// "starsN", 0 to 3). tiles[N - 1] is the star holder of level N's tile, with three pictures
// s1, s2, s3 that show `earned` or `missed`; a level never won keeps its holder hidden.
#pragma once
#include <vector>

#include "engine/scene/component.h"

namespace pf {

class boardstars : public Component {
 public:
  std::vector<Object*> tiles;
  Sprite earned;
  Sprite missed;

  void start() override;
};

}  // namespace pf
