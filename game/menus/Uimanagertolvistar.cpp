/*
 * Keeps the music volume, the button's picture and the stored flag in step. start() reads the flag
 * and sets the other two from it; after that a press only raises music1on, and update() serves it.
 * update() goes by z and not by the store, so z has to match the sound before a press is served.
 */
#include "game/menus/Uimanagertolvistar.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

namespace {
const std::string kKey = "music1on";
constexpr float kOn = 0.5f;
}  // namespace

void Uimanagertolvistar::picture(const Sprite& s) {
  if (musicbtn1) musicbtn1->set_sprite(s);
}

void Uimanagertolvistar::start() {
  int32_t stored = store().get_int(kKey);
  if (stored == 0) {
    picture(music1);
    set_volume(kOn);
    z = 1;
  } else if (stored == 1) {
    picture(music2);
    set_volume(0);
    z = 0;
  }
}

void Uimanagertolvistar::update() {
  // Served or not, nothing more happens until the next press (or the console) wakes it.
  idle_until_woken();
  if (!music1on) return;
  // With sound on, z is 1: a press skips this branch, mutes, stores 1 and leaves z at 0, so the
  // next press comes here.
  if (z == 0) {
    picture(music1);
    set_volume(kOn);
    music1on = false;
    store().set_int(kKey, 0);
    z = 1;
  } else if (z == 1) {
    picture(music2);
    set_volume(0);
    store().set_int(kKey, 1);
    z = 0;
    music1on = false;
  }
}

PF_REGISTER(Uimanagertolvistar, [](TypeBuilder<Uimanagertolvistar>& t) {
  t.field("musicbtn1", &Uimanagertolvistar::musicbtn1)
      .field("music1", &Uimanagertolvistar::music1)
      .field("music2", &Uimanagertolvistar::music2)
      .field("music1on", &Uimanagertolvistar::music1on)
      .field("z", &Uimanagertolvistar::z)
      .op("musicbtnon1", &Uimanagertolvistar::musicbtnon1);
});

}  // namespace pf
