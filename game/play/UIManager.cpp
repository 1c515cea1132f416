/*
 * Keeps the scoreboard in statics that other components change directly, and mirrors them every
 * frame to the texts, the store and the end panels. start() loads the stored values first;
 * update() then draws, banks the score, raises the best, clamps a negative score and settles the
 * level from `sa`, in that order. Because drawing comes first, a best raised or a heart lost in
 * one frame reaches the regular texts in the next. The result is not latched: the panels follow
 * `sa` for as long as it changes.
 */
#include "game/play/UIManager.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "engine/core/numtext.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"

namespace pf {

float UIManager::score = 0;
float UIManager::heart = 0;
float UIManager::Highscore = 0;
// Until a start() sets it to 1, this value reads as a won level in update().
int32_t UIManager::sa = 3;
float UIManager::highscore_summerize = 0;
bool UIManager::score_loaded = false;


void UIManager::start() {
  heart = 1;
  sa = 1;
  Highscore = store().get_float("Highscore");
  // Has to be loaded before the first update(), which banks whatever `score` holds and would
  // otherwise write 0 over the stored value.
  score = store().get_float("score");
  score_loaded = true;
  set_shown(gameover, false);
  set_shown(winner, false);
}

void UIManager::show_summary(Object* o) {
  if (!o || !o->text) return;
  char buf[96];
  int n = number_text(highscore_summerize, buf, 48);
  // Cuts the suffix to the room left: after a number of 5 characters such as 20.25, at most 96 - 5
  // - 1 = 90 bytes of Mega are copied.
  size_t m = std::min(Mega.size(), sizeof buf - size_t(n) - 1);
  std::memcpy(buf + n, Mega.data(), m);
  o->text->set(buf, size_t(n) + m);
}

void UIManager::show_all() {
  const Scene& s = scene();
  if (shown_scene_ == s.serial() && shown_structure_ == s.structure_version() && shown_texts_ == TextWidget::changes() &&
      same_bits(heart, shown_[0]) && same_bits(score, shown_[1]) && same_bits(Highscore, shown_[2]) &&
      heart_text == shown_in_[0] && score_text == shown_in_[1] && score_text_over == shown_in_[2] &&
      score_text2 == shown_in_[3] && Highscore_text_7 == shown_in_[4] && Highscore_text == shown_in_[5] &&
      Highscore_over == shown_in_[6])
    return;
  show_number(heart_text, heart);
  show_number(score_text, score);
  show_number(score_text_over, score);
  show_number(score_text2, score);
  show_number(Highscore_text_7, Highscore);
  show_number(Highscore_text, Highscore);
  show_number(Highscore_over, Highscore);
  Object* const in[7] = {heart_text, score_text, score_text_over, score_text2, Highscore_text_7, Highscore_text,
                         Highscore_over};
  std::copy(in, in + 7, shown_in_);
  shown_[0] = heart;
  shown_[1] = score;
  shown_[2] = Highscore;
  shown_scene_ = s.serial();
  shown_structure_ = s.structure_version();
  // Read after the writes above so that it includes them; a count taken earlier would differ next
  // frame and force a needless rewrite.
  shown_texts_ = TextWidget::changes();
}

// Settled every frame, changed almost never: the string is written only when it differs (and
// compared here, without a library call: it is a letter or two).
void UIManager::set_mega(const char* m) {
  size_t i = 0;
  while (i < Mega.size() && m[i] != 0 && m[i] == Mega[i]) ++i;
  // The strings are equal only if both ended at the same place. With Mega "k" and m "k" the loop
  // stops at 1, the end of both, and nothing is written; with m "M" it stops at 0 and Mega is
  // replaced.
  if (i != Mega.size() || m[i] != 0) Mega = m;
}

void UIManager::update() {
  Store& st = store();
  show_all();

  // The scores are compared bit by bit, so even a NaN, which never equals itself, counts as
  // unchanged once banked.
  if (banked_in_ != &st || banked_writes_ != st.writes() || std::memcmp(&banked_score_, &score, sizeof score) != 0) {
    st.set_float("score", score);
    banked_in_ = &st;
    banked_writes_ = st.writes();
    banked_score_ = score;
  }
  if (score > Highscore) {
    Highscore = score;
    st.set_float("Highscore", score);
  }

  // A best of 20250 gives 20.25 and "k", one of 2500000 gives 2.5 and "M". A best of 1000 or less
  // leaves both the number and the suffix as they were.
  if (Highscore > 1000 && Highscore < 1000000) {
    highscore_summerize = Highscore / 1000;
    set_mega("k");
  } else if (Highscore > 1000000 && Highscore < 1000000000) {
    highscore_summerize = Highscore / 1000000;
    set_mega("M");
  }
  // The best is at least the score by now, so this changes the suffix only when the best has
  // reached 1000000000 and the branches above passed it over.
  if (score > 1000000 && score < 1000000000) set_mega("M");

  // A debt costs one heart whatever its size: a score of -300 with heart 1 becomes 0 and 0.
  // Running out of hearts does not end the level here; only `sa` does.
  if (score < 0) {
    score = 0;
    heart = heart - 1;
  }
  if (heart < 0) heart = 0;

  if (sa >= 2) {
    // The stars judge the whole banked score, not just this level's gain: 9999 gives one, 10000
    // two and 500000 three.
    if (score >= 0 && score < 10000) {
      set_shown(star1, true);
    } else if (score >= 10000 && score < 500000) {
      set_shown(star1, true);
      set_shown(star2, true);
    } else if (score >= 500000) {
      set_shown(star1, true);
      set_shown(star2, true);
      set_shown(star3, true);
    }
    set_shown(winner, true);
    set_shown(gameover, false);
    st.set_string(nextlevel, "on");
    // show_all() ran before a negative score was set to 0, so the panel's text is written again
    // with the settled value.
    show_number(score_text2, score);
    show_summary(Highscore_text_7);
  }
  if (sa <= 0) {
    if (sa == 0 && score <= 0) show_number(score_text_over, score);
    set_shown(gameover, true);
    set_shown(winner, false);
    st.set_string(thislevel, "on");
    show_summary(Highscore_over);
    // A ball can touch the ground after a win and take `sa` from 2 to 0, so the stars shown for
    // the win have to go too.
    set_shown(star1, false);
    set_shown(star2, false);
    set_shown(star3, false);
  }
}

PF_REGISTER(UIManager, [](TypeBuilder<UIManager>& t) {
  t.field("heart_text", &UIManager::heart_text)
      .field("score_text", &UIManager::score_text)
      .field("score_text2", &UIManager::score_text2)
      .field("score_text_over", &UIManager::score_text_over)
      .field("Highscore_text", &UIManager::Highscore_text)
      .field("Highscore_text_7", &UIManager::Highscore_text_7)
      .field("Highscore_over", &UIManager::Highscore_over)
      .field("gameover", &UIManager::gameover)
      .field("winner", &UIManager::winner)
      .field("star1", &UIManager::star1)
      .field("star2", &UIManager::star2)
      .field("star3", &UIManager::star3)
      .field("nextlevel", &UIManager::nextlevel)
      .field("thislevel", &UIManager::thislevel)
      .field("Mega", &UIManager::Mega);
  t.global("score", &UIManager::score)
      .global("heart", &UIManager::heart)
      .global("Highscore", &UIManager::Highscore)
      .global("sa", &UIManager::sa)
      .global("highscore_summerize", &UIManager::highscore_summerize)
      .global("score_loaded", &UIManager::score_loaded);
});

}  // namespace pf
