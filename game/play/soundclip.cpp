#include "game/play/soundclip.h"

#include "engine/engine.h"
#include "engine/registry.h"

namespace pf {

void soundclip::start() { destroy(&object(), length); }

PF_REGISTER(soundclip, [](TypeBuilder<soundclip>& t) { t.field("length", &soundclip::length); });

}  // namespace pf
