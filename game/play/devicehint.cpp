/*
 * Watches which input device was used last and rewrites the object's text only when that changes.
 */
#include "game/play/devicehint.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void devicehint::update() {
  InputDevice d = engine().router().last_device();
  if (int(d) == shown_) return;
  shown_ = int(d);
  // Any device other than these three gets the touch wording.
  const std::string& words = d == InputDevice::Mouse      ? mouse
                             : d == InputDevice::Keyboard ? keyboard
                             : d == InputDevice::Gamepad  ? gamepad
                                                          : touch;
  // The device is already recorded by now, so an empty wording is not tried again each frame and
  // the previous text stays.
  if (!words.empty() && object().text) object().text->set(words);
}

PF_REGISTER(devicehint, [](TypeBuilder<devicehint>& t) {
  t.field("touch", &devicehint::touch)
      .field("mouse", &devicehint::mouse)
      .field("keyboard", &devicehint::keyboard)
      .field("gamepad", &devicehint::gamepad);
});

}  // namespace pf
