#include "game/unlocks/Timer15.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/unlocks/openclosesd.h"

namespace pf {

float Timer15::mins3 = 0;

namespace {
constexpr float kMaxShown = 999999.0f * 60.0f;  // 999999:00, the most the text shows
bool has_text(const Object* o) { return o && o->exists() && o->text; }
}  // namespace

void Timer15::show(const char* s) {
  if (has_text(timerText)) timerText->text->set(s, std::strlen(s));
}

void Timer15::start() {
  if (!has_text(timerText)) return;
  time = kStart;
  show(" 20:00");
  repeat(0, kPeriod, [this] { UpdateTimer(); });
}

void Timer15::UpdateTimer() {
  mins3 = time;
  if (has_text(timerText)) {
    time -= frame_time();
    // Minutes and seconds of the whole seconds left, so the seconds run 59..00 and never show 60.
    // Clamped before it becomes a whole number: a time past any countdown (set from outside)
    // shows the largest count rather than whatever an out-of-range conversion gives.
    float whole = std::floor(time);
    long left = whole > 0 ? long(std::min(whole, kMaxShown)) : 0;
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%02ld:%02ld", left / 60, left % 60);
    timerText->text->set(buf, size_t(n));
  }
  if (time <= 0) {
    time = 0;
    show(" 00 :00");
  }
  if (openclosesd::sd == 1) time = kStart;
}

PF_REGISTER(Timer15, [](TypeBuilder<Timer15>& t) {
  t.field("timerText", &Timer15::timerText).field("time", &Timer15::time).global("mins3", &Timer15::mins3);
});

}  // namespace pf
