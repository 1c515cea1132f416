// The settings view, opened from the hub and from the pause panel: the language, the colour-safe
// palette, the text size, reduced motion, music and sound effects. Each row's button shows the
// setting's value and a press moves it on to the next one. The first four are the player's
// settings (engine/core/settings.h), kept beside the window's and untouched by erasing progress;
// music and effects are the switches of their own components (their buttons here carry those
// components' operations), and this view only shows their state.
//
// Menu convention: the operations raise request flags that the next frame step serves, in the
// order of the fields below.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class settingsview : public Component {
 public:
  Object* panel = nullptr;          // the view, shown while open
  Object* language_text = nullptr;  // each row's value
  Object* palette_text = nullptr;
  Object* size_text = nullptr;
  Object* motion_text = nullptr;
  Object* guide_text = nullptr;
  Object* music_text = nullptr;
  Object* effects_text = nullptr;

  void update() override;

  bool opening = false, closing = false;
  bool next_language = false, next_palette = false, next_size = false, next_motion = false, next_guide = false;

 private:
  void serve();
  void show_values();
  unsigned shown_version_ = ~0u;
  int shown_music_ = -1, shown_effects_ = -1;
};

}  // namespace pf
