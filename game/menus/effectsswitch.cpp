/*
 * Applies the stored effects setting at start and flips it when a press is served. toggle() only
 * raises pressed and wakes the component; update() then reads the current setting from the store,
 * writes the opposite and applies it.
 */
#include "game/menus/effectsswitch.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/progress/keys.h"

namespace pf {

void effectsswitch::apply(bool effects_on) {
  set_effects_volume(effects_on ? 1.0f : 0.0f);
  if (button) button->set_sprite(effects_on ? on : off);
}

void effectsswitch::start() { apply(store().get_int(kEffectsOffKey) != 1); }

void effectsswitch::update() {
  // Nothing more until the next press (or the console) wakes it.
  idle_until_woken();
  if (!pressed) return;
  pressed = false;
  // A stored 1 means off, so now_on is true, 0 is stored and the volume goes to 1.
  bool now_on = store().get_int(kEffectsOffKey) == 1;
  store().set_int(kEffectsOffKey, now_on ? 0 : 1);
  apply(now_on);
}

PF_REGISTER(effectsswitch, [](TypeBuilder<effectsswitch>& t) {
  t.field("button", &effectsswitch::button)
      .field("on", &effectsswitch::on)
      .field("off", &effectsswitch::off)
      .field("pressed", &effectsswitch::pressed)
      .op("toggle", &effectsswitch::toggle);
});

}  // namespace pf
