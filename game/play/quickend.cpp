#include "game/play/quickend.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"
#include "game/play/UIManager.h"

namespace pf {

void quickend::start() { set_shown(skip, false); }

void quickend::on_trigger(Object& other) {
  if (other.tag == "love" && UIManager::sa == 1) in_goal_ = true;
}

void quickend::update() {
  if (key_down("R") && !thislevel.empty()) load_scene(thislevel);
  // The wait is over (won, or lost after all): nothing left to skip.
  if (in_goal_ && UIManager::sa != 1) in_goal_ = false;
  set_shown(skip, in_goal_ && time_scale() == 1);
  if (!skip_asked_) return;
  skip_asked_ = false;
  if (!in_goal_ || time_scale() != 1) return;
  // The whole wait and some frames more; it ends with the first frame that settles the level.
  float dt = engine().time().real_dt;
  int frames = dt > 0 ? int(std::ceil(sec / dt)) + 60 : 0;
  engine().run_ahead(frames, [] { return UIManager::sa != 1; });
}

PF_REGISTER(quickend, [](TypeBuilder<quickend>& t) {
  t.field("thislevel", &quickend::thislevel)
      .field("skip", &quickend::skip)
      .field("sec", &quickend::sec)
      .op("skipwait", &quickend::skipwait);
});

}  // namespace pf
