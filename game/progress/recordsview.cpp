#include "game/progress/recordsview.h"

#include <algorithm>
#include <cmath>

#include "engine/core/numtext.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"
#include "game/progress/keys.h"
#include "game/progress/levelrecords.h"

namespace pf {

namespace {

void say(Object* o, const std::string& s) {
  if (o && o->text) o->text->set(s);
}

// 3725 s -> "1 h 2 min", 125 s -> "2 min 5 s".
std::string duration(float seconds) {
  long total = std::lround(std::max(0.0f, seconds));
  long h = total / 3600, m = total / 60 % 60, s = total % 60;
  if (h > 0) return std::to_string(h) + " h " + std::to_string(m) + " min";
  if (m > 0) return std::to_string(m) + " min " + std::to_string(s) + " s";
  return std::to_string(s) + " s";
}

}  // namespace

std::string level_records_line(int level) {
  const Store& st = store();
  std::string head = "Level " + std::to_string(level) + ": ";
  float fastest = st.get_float(fastest_key(level));
  if (fastest <= 0 && st.get_int(stars_key(level)) <= 0) {
    int tries = st.get_int(tries_key(level));
    return head + (tries > 0 ? "not won yet, " + std::to_string(tries) + (tries == 1 ? " try" : " tries") : "not won yet");
  }
  std::string line = head;
  float best = st.get_float(best_key(level));
  if (best > 0) line += "best " + number_text(best) + ", ";
  if (fastest > 0) line += "fastest " + record_seconds(fastest) + " s, ";
  int tries = st.get_int(tries_key(level));
  line += tries > 0 ? "won at try " + std::to_string(tries) : "won";
  return line;
}

void recordsview::update() {
  if (open_asked_) {
    open_asked_ = false;
    fill();
    set_shown(panel, true);
  }
  if (watch_asked_) {
    watch_asked_ = false;
    int level = store().get_int(kLastRunKey);
    std::string error;
    if (!watch_kept_run(level, error))
      say(latest, "Level " + std::to_string(level) + ": its run cannot be played (the level changed)");
  }
}

void recordsview::fill() {
  const Store& st = store();
  int levels_won = 0, stars_won = 0;
  float points = 0;
  for (int n = 1; n <= 105; ++n) {
    int s = std::clamp(int(st.get_int(stars_key(n))), 0, 3);
    if (level_won(st, n)) ++levels_won;
    stars_won += s;
    points += std::max(0.0f, st.get_float(best_key(n)));
  }
  say(won, std::to_string(levels_won) + " of 105");
  say(stars, std::to_string(stars_won) + " of 315");
  say(best, number_text(points));
  say(played, duration(st.get_float(kPlayedKey)));
  int last = st.get_int(kLastRunKey);
  bool can_watch = last >= 1 && last <= 105 && !st.get_string(run_key(last)).empty();
  say(latest, can_watch ? "Latest record: level " + std::to_string(last) : "Win a level to keep its run");
  set_shown(watch, can_watch);
}

void tilerecords::start() {
  title_texts_.clear();
  for (Object* t : titles) title_texts_.push_back(t && t->text ? t->text->text : std::string());
}

void tilerecords::update() {
  Object* now = engine().router().pressed();
  if (!now) now = engine().router().focused();
  if (now == showing_) return;
  showing_ = now;
  for (size_t p = 0; p < titles.size(); ++p) say(titles[p], title_texts_[p]);
  auto it = std::find(tiles.begin(), tiles.end(), now);
  if (!now || it == tiles.end()) return;
  int level = int(it - tiles.begin()) + 1;
  size_t page = size_t((level - 1) / std::max(1, int(per_page)));
  if (page < titles.size()) say(titles[page], level_records_line(level));
}

PF_REGISTER(recordsview, [](TypeBuilder<recordsview>& t) {
  t.field("panel", &recordsview::panel)
      .field("won", &recordsview::won)
      .field("stars", &recordsview::stars)
      .field("best", &recordsview::best)
      .field("played", &recordsview::played)
      .field("latest", &recordsview::latest)
      .field("watch", &recordsview::watch)
      .op("open", &recordsview::open)
      .op("watchrun", &recordsview::watchrun);
});

PF_REGISTER(tilerecords, [](TypeBuilder<tilerecords>& t) {
  t.field("tiles", &tilerecords::tiles).field("titles", &tilerecords::titles).field("per_page", &tilerecords::per_page);
});

}  // namespace pf
