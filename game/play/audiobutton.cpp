/*
 * Polls static flags set by other components and clears each one once handled, so a cue raised
 * several times between two updates sounds once. A touch ends the waiting cue for good, while the
 * other two are still served in that frame because they are handled first.
 */
#include "game/play/audiobutton.h"

#include "engine/engine.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace pf {

bool audiobutton::Button2 = false;
bool audiobutton::Button7 = false;
bool audiobutton::Button9 = false;

void audiobutton::update() {
  z = float(random_int(0, 330));
  Object& self = object();
  if (Button2) {
    if (au) instantiate(*au, self.position(), self.rotation(), &self);
    // Cleared even without a template, so that the request does not linger.
    Button2 = false;
  }
  if (Button9) {
    if (emtiaz) instantiate(*emtiaz, self.position(), self.rotation(), &self);
    Button9 = false;
  }
  if (touch_count() > 0) {
    Button7 = false;
    destroy(singing);
    return;
  }
  // `z` holds a whole number, so the exact comparison is sound; it matches in about one frame in
  // 330. The delayed call checks `singing` again, since a touch may come in between.
  if (Button7 && z == 2) after(women, [this] { scaletimer2(); });
}

void audiobutton::scaletimer2() {
  // The first touch destroys `singing` for good; a repeat started before it stays silent.
  if (!singing || !singing->exists() || singing->destroy_requested()) return;
  Object& self = object();
  Object* copy = clone(*singing, self.position(), self.rotation(), &self);
  if (copy) copy->set_local_position({0, 0, 0});
}

PF_REGISTER(audiobutton, [](TypeBuilder<audiobutton>& t) {
  t.field("au", &audiobutton::au)
      .field("emtiaz", &audiobutton::emtiaz)
      .field("singing", &audiobutton::singing)
      .field("women", &audiobutton::women)
      .field("z", &audiobutton::z)
      .op("wind", &audiobutton::wind);
  t.global("Button2", &audiobutton::Button2)
      .global("Button7", &audiobutton::Button7)
      .global("Button9", &audiobutton::Button9);
});

}  // namespace pf
