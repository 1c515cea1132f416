// A strip of cards side by side that slides, both ways, to bring the asked-for card into view:
// `pageK` asks for card K (1 first); from the next frame step only the dot of that card is lit
// and the strip moves `speed` units a second (game time) towards that card's place, stopping on
// it. Where the strip
// stands when it starts is card 1's place; card K's is `width` x (K - 1) to the left of it.
#pragma once
#include <vector>

#include "engine/scene/component.h"

namespace pf {

class pagestrip : public Component {
 public:
  static constexpr int kPages = 9;

  float width = 400;            // from one card's place to the next
  float speed = 1000;           // units a second
  std::vector<Object*> dots;    // the lit dot of each card, card 1 first
  int page = 1;                 // the card asked for last

  void start() override;
  void update() override;
  void ask(int k);

 private:
  void light();
  float home_x_ = 0;
  int lit_ = 0;
};

}  // namespace pf
