#include "game/progress/recordsview.h"

#include <algorithm>
#include <cmath>

#include "engine/core/i18n.h"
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

// 3725 s -> "1 h 2 min", 125 s -> "2 min 5 s". (Texts are set in English, marked for the
// catalogues, and read in the player's language where they are drawn.) A stored value out of
// any real range (a hand-edited or damaged store) reads as the nearest one that is, never as a
// negative time: a billion seconds is more than anyone plays.
std::string duration(float seconds) {
  const float most = 1e9f;
  long total = std::isfinite(seconds) ? std::lround(std::clamp(seconds, 0.0f, most)) : 0;
  std::string h = std::to_string(total / 3600), m = std::to_string(total / 60 % 60), s = std::to_string(total % 60);
  if (total >= 3600) return with_numbers(N_("%d h %d min"), {h, m});
  if (total >= 60) return with_numbers(N_("%d min %d s"), {m, s});
  return with_numbers(N_("%d s"), {s});
}

}  // namespace

// Whole sentences, one for each set of records a level can have, so that each language can
// word them as it does: a win keeps the fastest time and the tries together; a level won before
// records were kept has stars only.
std::string level_records_line(int level) {
  const Store& st = store();
  std::string n = std::to_string(level), tries = std::to_string(st.get_int(tries_key(level)));
  float fastest = st.get_float(fastest_key(level)), best = st.get_float(best_key(level));
  bool tried = st.get_int(tries_key(level)) > 0;
  if (!level_won(st, level))
    return tried ? with_numbers(N_("Level %d: not won yet, tries: %d"), {n, tries}) : with_numbers(N_("Level %d: not won yet"), {n});
  if (fastest > 0 && tried) {
    if (best > 0)
      return with_numbers(N_("Level %d: best %d, fastest %d s, won at try %d"), {n, number_text(best), record_seconds(fastest), tries});
    return with_numbers(N_("Level %d: fastest %d s, won at try %d"), {n, record_seconds(fastest), tries});
  }
  return tried ? with_numbers(N_("Level %d: won at try %d"), {n, tries}) : with_numbers(N_("Level %d: won"), {n});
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
      say(latest, with_numbers(N_("Level %d: its run cannot be played (the level changed)"), {std::to_string(level)}));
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
  say(won, with_numbers(N_("%d of %d"), {std::to_string(levels_won), "105"}));
  say(stars, with_numbers(N_("%d of %d"), {std::to_string(stars_won), "315"}));
  say(best, number_text(points));
  say(played, duration(st.get_float(kPlayedKey)));
  int last = st.get_int(kLastRunKey);
  bool can_watch = last >= 1 && last <= 105 && !st.get_string(run_key(last)).empty();
  say(latest, can_watch ? with_numbers(N_("Latest record: level %d"), {std::to_string(last)}) : N_("Win a level to keep its run"));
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
