/*
 * A tap only raises a flag; the next update starts the notice and runs it, and updates go idle
 * once run_notice() returns false.
 */
#include "game/progress/lockednote.h"

#include <string>

#include "engine/core/i18n.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/notice.h"

namespace pf {

void lockednote::update() {
  if (tapped) {
    tapped = false;
    // Level 5 names level 4; a level of 1 or less names level 1, so the text never says level 0.
    show_notice(notice_, note, with_numbers(N_("Win level %d first"), {std::to_string(level > 1 ? level - 1 : 1)}), seconds);
  }
  if (!run_notice(notice_, note, engine().time().real_dt)) idle_until_woken();
}

PF_REGISTER(lockednote, [](TypeBuilder<lockednote>& t) {
  t.field("level", &lockednote::level)
      .field("note", &lockednote::note)
      .field("seconds", &lockednote::seconds)
      .op("tap", [](lockednote& c) { c.tapped = true; });
});

}  // namespace pf
