// The best score on an end panel, in the same form as the score beside it and the HUD's best:
// the scoreboard's plain `Highscore`, written when it changes. (The scoreboard's own summary of
// the best, "20.25k", goes to widgets that the panels keep out of sight, so that a panel never
// shows two forms of one number, or a summary that lags behind a small best.)
#pragma once
#include "engine/scene/component.h"

namespace pf {

class bestline : public Component {
 public:
  Object* text = nullptr;

  void update() override;
};

}  // namespace pf
