/*
 * Books the object's removal once, at start, unless `copies` is set and the scene file placed the
 * object.
 */
#include "game/play/soundclip.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace pf {

void soundclip::start() {
  if (copies && object().scene().placed(object())) return;
  destroy(&object(), length);
}

PF_REGISTER(soundclip, [](TypeBuilder<soundclip>& t) { t.field("length", &soundclip::length).field("copies", &soundclip::copies); });

}  // namespace pf
