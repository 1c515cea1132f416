// The lock cover of a level says, when tapped, what opens the level: the note object shows "Win
// level N-1 first" (drawn in the player's language) for `seconds` and hides again. The cover is a
// button of its own, so the board's button under it is not pressed while the level is locked (the
// board itself never reports a locked level).
#pragma once
#include "engine/scene/component.h"
#include "game/menus/notice.h"

namespace pf {

class lockednote : public Component {
 public:
  int32_t level = 0;
  Object* note = nullptr;  // a text widget
  float seconds = 2.5f;

  void update() override;
  bool tapped = false;  // a tap waiting to be served

 private:
  Notice notice_;  // what this cover shows in the note, and for how long still
};

}  // namespace pf
