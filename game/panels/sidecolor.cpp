#include "game/panels/sidecolor.h"

#include "engine/engine.h"
#include "engine/core/settings.h"
#include "engine/scene/registry.h"

namespace pf {

namespace {
// An index into a list of n entries; an index the scene got wrong wraps instead of reading past
// the list.
int32_t wrap(int64_t i, int32_t n) { return int32_t(((i % n) + n) % n); }
}  // namespace

void sidecolor::start() {
  int32_t n = int32_t(m_colors.size());
  if (n == 0) return;
  nextIndex = wrap(int64_t(Index) + 1, n);
}

void sidecolor::update() {
  int32_t n = int32_t(m_colors.size());
  if (n == 0) return;
  if (player_settings().reduced_motion) {
    // Shown still, in the colour it starts with.
    object().set_color(m_colors[size_t(wrap(Index, n))]);
    return;
  }
  float now = game_clock();
  progress = (now - startTime) / speed;
  if (progress < 1) {
    float t = progress < 0 ? 0 : progress;
    const Color& a = m_colors[size_t(wrap(Index, n))];
    const Color& b = m_colors[size_t(wrap(nextIndex, n))];
    object().set_color({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t});
  } else {
    nextIndex = wrap(int64_t(Index) + 2, n);
    Index = wrap(int64_t(Index) + 1, n);
    startTime = now;
  }
}

PF_REGISTER(sidecolor, [](TypeBuilder<sidecolor>& t) {
  t.field("m_colors", &sidecolor::m_colors).field("Index", &sidecolor::Index).field("speed", &sidecolor::speed);
  t.field("nextIndex", &sidecolor::nextIndex).field("startTime", &sidecolor::startTime);
  t.field("progress", &sidecolor::progress);
});

}  // namespace pf
