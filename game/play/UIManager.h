// The scoreboard of a level: shows the banked score, lives and best score, banks the score in the
// store every frame, and settles the level from the level state `sa` (1 playing, 2 or more won,
// 0 or less lost): the win panel with one to three stars, or the game-over panel.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/scene/component.h"
#include "engine/store/store.h"

namespace pf {

class UIManager : public Component {
 public:
  // The scoreboard, shared by every level for the whole run.
  static float score;
  static float heart;
  static float Highscore;
  static int32_t sa;
  static float highscore_summerize;
  // score holds the banked score: loaded at a level start (or by the gift, before any level has
  // started in this run); false at class load, when score is still 0 whatever is stored.
  static bool score_loaded;

  Object* heart_text = nullptr;
  Object* score_text = nullptr;
  Object* score_text2 = nullptr;
  Object* score_text_over = nullptr;
  Object* Highscore_text = nullptr;
  Object* Highscore_text_7 = nullptr;
  Object* Highscore_over = nullptr;
  Object* gameover = nullptr;
  Object* winner = nullptr;
  Object* star1 = nullptr;
  Object* star2 = nullptr;
  Object* star3 = nullptr;
  std::string nextlevel;
  std::string thislevel;
  std::string Mega;

  void start() override;
  void update() override;

 private:
  void show_summary(Object* text);
  void set_mega(const char* m);
  void show_all();
  // What show_all() last wrote, and into which texts, in which scene, as of which structure
  // version and count of text changes: while all of it holds, every text still reads so.
  Object* shown_in_[7] = {};
  float shown_[3] = {};
  uint64_t shown_scene_ = 0, shown_structure_ = 0, shown_texts_ = 0;  // the scene's serial (never 0)
  // The score as last banked in the store, and the store's write count just after: while neither
  // changed, the key still holds it and banking it again would change nothing.
  const Store* banked_in_ = nullptr;
  uint64_t banked_writes_ = 0;
  float banked_score_ = 0;
};

}  // namespace pf
