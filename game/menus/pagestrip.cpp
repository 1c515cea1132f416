/*
 * Requests only change the page number; the frame step relights the dots when lit_ lags behind it,
 * then moves the strip one step towards a place measured from home_x_, which start records.
 */
#include "game/menus/pagestrip.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void pagestrip::start() { home_x_ = object().position().x; }

void pagestrip::ask(int k) {
  if (k >= 1 && k <= kPages && (dots.empty() || k <= int(dots.size()))) page = k;
}

void pagestrip::light() {
  lit_ = page;
  for (size_t i = 0; i < dots.size(); ++i)
    if (dots[i]) dots[i]->set_active(int(i) + 1 == page);
}

void pagestrip::update() {
  // lit_ begins at 0 and page at 1, so the first frame lights a dot without any request.
  if (lit_ != page) light();
  Object& strip = object();
  Vec3 p = strip.position();
  float target = home_x_ - width * float(page - 1);
  float step = speed * frame_time();
  if (p.x == target || !(step > 0)) return;
  // Landing exactly on target lets the equality test above end the movement; otherwise the strip
  // would swing around it.
  p.x = std::fabs(target - p.x) <= step ? target : p.x + (target > p.x ? step : -step);
  strip.set_position(p);
}

PF_REGISTER(pagestrip, [](TypeBuilder<pagestrip>& t) {
  t.field("width", &pagestrip::width).field("speed", &pagestrip::speed).field("dots", &pagestrip::dots);
  t.field("page", &pagestrip::page);
  for (int k = 1; k <= pagestrip::kPages; ++k)
    t.op("page" + std::to_string(k), [](pagestrip& s, size_t page) { s.ask(int(page)); }, size_t(k));
});

}  // namespace pf
