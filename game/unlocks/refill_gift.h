// The gift: 400000 points of the banked score buy it once; taken, it shows the unlocked view and
// season3 at every later visit ("DELgift" 10, "i" 3). A tap's outcome shows for `seconds` in the
// note: what the gift costs against what is banked, or what the take opened and cost.
#pragma once
#include "engine/scene/component.h"
#include "game/menus/notice.h"

namespace pf {

class refill_gift : public Component {
 public:
  static constexpr float kPrice = 400000;

  Object* loc = nullptr;      // the locked view
  Object* unloc = nullptr;    // the unlocked view
  Object* season3 = nullptr;  // shown with the unlocked view
  bool menus100 = false;      // a take waiting to be served
  int32_t i = 0;              // 0 not taken, 1 taken in this visit, 3 taken earlier
  Object* note = nullptr;     // a text widget, shared with other notices of the scene
  float seconds = 3.5f;

  void start() override;
  void update() override;
  void openbtn() { menus100 = true; }

 private:
  void view(bool taken);
  void tell(bool took);
  Notice notice_;
};

}  // namespace pf
