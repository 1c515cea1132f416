// The refill dialog's switch: open shows the dialog; close hides it, clears the opened flags of
// all refill panels and holds the countdown (sd := 1) until a panel is opened again.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class openclosesd : public Component {
 public:
  static int32_t sd;  // 1: the countdown is held at 20 minutes

  Object* main = nullptr;  // the refill dialog
  bool Button1 = false;    // close asked for
  bool Button2 = false;    // open asked for

  void update() override;
  void open() { Button2 = true; }
  void close() { Button1 = true; }
};

}  // namespace pf
