/*
 * Recomputes the tint at each update from the game clock reading taken in start.
 */
#include "game/panels/colorimage.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void colorimage::start() { startTime = game_clock(); }

void colorimage::update() {
  // With duration 5, at 2.5 seconds and a 0.02 second frame, this is 0.5 x 0.02 = 0.01.
  float green = ((game_clock() - startTime) / duration) * frame_time();
  object().set_color({255, green, 255, 255});
}

PF_REGISTER(colorimage, [](TypeBuilder<colorimage>& t) {
  t.field("duration", &colorimage::duration).field("startTime", &colorimage::startTime);
});

}  // namespace pf
