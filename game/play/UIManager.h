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
  // What each text last got from us: formatting a float is most of this step's cost, and a text
  // that still holds the words for the same value needs no new ones.
  struct Shown {
    const Object* text = nullptr;
    const TextWidget* widget = nullptr;  // text's own (an object keeps its widget for good)
    float value = 0;
    uint32_t version = 0;
  };
  // Same value, and nobody has written the text since: it already reads right. Asked seven
  // times a frame, so the check stays inline and looks at the widget only, not at the object.
  // (Compared bit for bit: -0 and 0 print differently, and NaN is never equal to itself.)
  void show(Shown& slot, Object* text, float v) {
    if (!text) return;
    if (slot.text == text && std::memcmp(&slot.value, &v, sizeof v) == 0 && slot.version == slot.widget->version)
      return;
    if (!text->text) return;
    reshow(slot, text, v);
  }
  void reshow(Shown& slot, Object* text, float v);
  void show_summary(Object* text);
  void set_mega(const char* m);
  // One per text field above, in the order update() shows them.
  Shown shown_[7];
  // What a pass over the seven went by (compared byte for byte: it has no padding).
  struct Showing {
    const Object* texts[7];
    float values[4];   // heart, score, Highscore, and 0
    uint32_t changes[2];  // TextWidget::changes, low word first (words: no padding with 4- or 8-byte pointers)
  };
  static_assert(sizeof(Showing) == 7 * sizeof(void*) + 4 * 4 + 8, "Showing is compared byte for byte");
  void show_all();
  Showing all_shown_at_{};
  bool all_shown_ = false;
  // The score as last banked in the store, and the store's write count just after: while neither
  // changed, the key still holds it and banking it again would change nothing.
  const Store* banked_in_ = nullptr;
  uint64_t banked_writes_ = 0;
  float banked_score_ = 0;
};

}  // namespace pf
