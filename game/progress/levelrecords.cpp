#include "game/progress/levelrecords.h"

#include <cmath>

#include "engine/core/i18n.h"
#include "engine/core/numparse.h"
#include "engine/core/numtext.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"
#include "game/play/UIManager.h"
#include "game/play/ball_common.h"
#include "game/progress/keys.h"

namespace pf {

namespace {

bool level_number(const std::string& s, int& n) {
  long long v = 0;
  std::string digits = s.compare(0, 5, "level") == 0 ? s.substr(5) : s;
  if (!parse_whole(digits, 1, 105, v)) return false;
  n = int(v);
  return true;
}

bool kept_run_of(const std::string& level, KeptRunPlace& out, std::string& error) {
  int n = 0;
  if (!level_number(level, n)) {
    error = "LEVEL is a level number from 1 to 105 (or level1 ... level105), not " + quote_input(level);
    return false;
  }
  out.key = run_key(n);
  out.leave_to = "main_level";
  return true;
}

const bool finder_set = (set_kept_run_finder(&kept_run_of), true);

// A figure a kept run's note holds (";banked=...", ";highscore=..."); false for a run kept
// before the note had it.
bool figure_in_note(const std::string& note, const std::string& tag, float& out) {
  size_t at = note.find(tag);
  if (at == std::string::npos) return false;
  at += tag.size();
  return parse_float32(std::string_view(note).substr(at, note.find(';', at) - at), out);
}

}  // namespace

std::string record_seconds(float s) { return number_text(std::round(s * 10) / 10); }

bool watch_kept_run(int n, std::string& error) {
  if (n < 1 || n > 105) {
    error = "no level " + std::to_string(n);
    return false;
  }
  const std::string& text = store().get_string(run_key(n));
  RunRecord run;
  if (text.empty()) {
    error = "no run is kept for level " + std::to_string(n);
    return false;
  }
  return parse_run(text, run, error) && engine().play_run(run, "main_level", false, &error);
}

void levelrecords::start() {
  // A watched run starts from the banked score its attempt started from (the playback's copy of
  // the progress holds today's): the score decides the stars and when the score runs out.
  // Its HUD shows the best as it stood then, not today's.
  float banked = 0, highscore = 0;
  if (engine().playing_run() && figure_in_note(engine().run().note, ";banked=", banked)) {
    store().set_float("score", banked);
    UIManager::score = banked;
  }
  if (engine().playing_run() && figure_in_note(engine().run().note, ";highscore=", highscore)) {
    store().set_float("Highscore", highscore);
    UIManager::Highscore = highscore;
  }
  start_banked_ = store().get_float("score");
  start_highscore_ = store().get_float("Highscore");
  start_score_ = UIManager::score;
  counted_clock_ = engine().time().clock;
  set_shown(watching, engine().playing_run());
}

void levelrecords::update() {
  if (watch_asked_) {
    watch_asked_ = false;
    play_kept_run();
  }
  if (outcome != 0) return;
  if (release_clock_ < 0 && pf::ball::released(ball)) released();
  if (UIManager::sa >= 2) won();
  else if (UIManager::sa <= 0) outcome = -1;
  if (outcome != 0) {
    points = UIManager::score - start_score_;
    end_frame = int32_t(engine().scene_frames());
  }
  count_played(outcome != 0 || engine().time().scale == 0);
}

// Time in the level counts however it is left: it goes to the store once a second of play, and
// at once when the game pauses (the pause panel's ways out, the window losing focus) or the
// attempt ends; a quit or a shortcut out mid-play loses less than a second.
void levelrecords::count_played(bool all) {
  double now = engine().time().clock, run = now - counted_clock_;
  if (run <= 0 || (!all && run < 1)) return;
  Store& st = store();
  st.set_float(kPlayedKey, st.get_float(kPlayedKey) + float(run));
  counted_clock_ = now;
}

// An attempt counts from its release, until the level has been won once.
void levelrecords::released() {
  release_clock_ = engine().time().clock;
  if (level < 1 || level > 105) return;
  Store& st = store();
  if (st.get_float(fastest_key(level)) > 0 || st.get_int(stars_key(level)) > 0) return;
  st.set_int(tries_key(level), st.get_int(tries_key(level)) + 1);
}

void levelrecords::won() {
  outcome = 1;
  double from = release_clock_ >= 0 ? release_clock_ : 0;
  seconds = float(engine().time().clock - from);
  float gained = UIManager::score - start_score_;
  if (level < 1 || level > 105) return;
  Store& st = store();
  bool fell_best = false, fell_fastest = false;
  if (scores && gained > 0 && gained > st.get_float(best_key(level))) {
    st.set_float(best_key(level), gained);
    fell_best = true;
  }
  float fastest = st.get_float(fastest_key(level));
  if (seconds > 0 && (fastest <= 0 || seconds < fastest)) {
    st.set_float(fastest_key(level), seconds);
    fell_fastest = true;
  }
  if (st.get_int(tries_key(level)) < 1) st.set_int(tries_key(level), 1);
  const RunRecord& now = engine().run();
  if ((fell_best || fell_fastest) && !now.overflow && now.held >= 0 && !engine().playing_run()) {
    RunRecord kept = now;
    kept.note = "won;points=" + number_text(gained) + ";seconds=" + number_text(seconds) + ";frames=" +
                std::to_string(engine().scene_frames()) + ";banked=" + console_float(start_banked_) +
                ";highscore=" + console_float(start_highscore_);
    if (st.set_string(run_key(level), run_text(kept))) st.set_int(kLastRunKey, level);
  }
  show_record(fell_best, fell_fastest);
}

void levelrecords::show_record(bool fell_best, bool fell_fastest) {
  set_shown(watch, !store().get_string(run_key(level)).empty());
  if (!record || !record->text) return;
  std::string line;
  const Store& st = store();
  std::string best = number_text(st.get_float(best_key(level))), now = record_seconds(seconds);
  if (engine().playing_run()) line = with_numbers(N_("Replay: %d s"), {now});
  // The panel's Score is the banked total; these points are this attempt's alone, and say so.
  else if (fell_best && fell_fastest) line = with_numbers(N_("This try's records: %d points, %d s"), {best, now});
  else if (fell_best) line = with_numbers(N_("This try's record: %d points"), {best});
  else if (fell_fastest) line = with_numbers(N_("Fastest: %d s, a new record"), {now});
  else line = with_numbers(N_("%d s (record %d s)"), {now, record_seconds(st.get_float(fastest_key(level)))});
  record->text->set(line);
}

void levelrecords::play_kept_run() {
  std::string error;
  if (!watch_kept_run(level, error) && record && record->text)
    record->text->set(error.rfind("no run", 0) == 0 ? N_("No run kept yet") : N_("Cannot play it: the level changed"));
}

PF_REGISTER(levelrecords, [](TypeBuilder<levelrecords>& t) {
  t.field("level", &levelrecords::level)
      .field("scores", &levelrecords::scores)
      .field("ball", &levelrecords::ball)
      .field("record", &levelrecords::record)
      .field("watch", &levelrecords::watch)
      .field("watching", &levelrecords::watching)
      .field("points", &levelrecords::points)
      .field("end_frame", &levelrecords::end_frame)
      .field("seconds", &levelrecords::seconds)
      .field("outcome", &levelrecords::outcome)
      .op("watchrun", &levelrecords::watchrun);
});

}  // namespace pf
