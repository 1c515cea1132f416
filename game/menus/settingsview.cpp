#include "game/menus/settingsview.h"

#include <string>
#include <vector>

#include "engine/core/i18n.h"
#include "engine/core/settings.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

namespace {

void show(Object* o, const std::string& s) {
  if (o && o->exists() && o->text) o->text->set(s);
}

// The choice after the player's one: the languages the game has catalogues for, English, then
// the system's ("", the default: what a fresh player has, so that the first press still brings
// the first translation) and round again. A choice that is none of them goes on as the system's.
std::string language_after(const std::string& chosen) {
  std::vector<std::string> all = available_languages();  // "en" first
  all.insert(all.begin() + 1, "");
  size_t at = 1;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == chosen) at = i;
  return all[(at + 1) % all.size()];
}

// The language row's value. Each language's name is in the language itself (no catalogue has
// these); the system's choice says what it stands for now, "System (Deutsch)", its word
// translated here (no catalogue holds the whole line, so it is drawn as it is).
std::string language_label(const PlayerSettings& s) {
  std::string name = language_name(current_language());
  if (!s.language.empty()) return name;
  return translate(N_("System")) + " (" + name + ")";
}

}  // namespace

void settingsview::serve() {
  PlayerSettings s = player_settings();
  if (next_language) s.language = language_after(s.language);
  if (next_palette) s.safe_colours = !s.safe_colours;
  if (next_size) s.text_percent = s.text_percent >= 150 ? 100 : s.text_percent + 25;
  if (next_motion) s.reduced_motion = !s.reduced_motion;
  if (next_guide) s.aiming_guide = !s.aiming_guide;
  next_language = next_palette = next_size = next_motion = next_guide = false;
  set_player_settings(s);
}

// Texts are set only when what they show changed (the player's settings, or a sound switch
// pressed here or elsewhere).
void settingsview::show_values() {
  int music = volume() > 0, effects = engine().effects_volume() > 0;
  if (shown_version_ == player_settings_version() && music == shown_music_ && effects == shown_effects_) return;
  shown_version_ = player_settings_version();
  shown_music_ = music;
  shown_effects_ = effects;
  const PlayerSettings& s = player_settings();
  show(language_text, language_label(s));
  (void)N_("%d%%");
  // Written in English: what the player reads is translated when drawn.
  show(palette_text, s.safe_colours ? N_("Colour-safe") : N_("Usual colours"));
  show(size_text, std::to_string(s.text_percent) + "%");  // "%d%%" in the catalogues
  show(motion_text, s.reduced_motion ? N_("Reduced") : N_("Full"));
  show(guide_text, s.aiming_guide ? N_("On") : N_("Off"));
  show(music_text, music ? N_("On") : N_("Off"));
  show(effects_text, effects ? N_("On") : N_("Off"));
}

void settingsview::update() {
  if (opening && panel) panel->set_active(true);
  opening = false;
  if (next_language || next_palette || next_size || next_motion || next_guide) serve();
  if (closing && panel) panel->set_active(false);
  closing = false;
  if (panel && panel->active()) show_values();
  else idle_until_woken();  // nothing to show until a press opens the view
}

PF_REGISTER(settingsview, [](TypeBuilder<settingsview>& t) {
  t.field("panel", &settingsview::panel)
      .field("language_text", &settingsview::language_text)
      .field("palette_text", &settingsview::palette_text)
      .field("size_text", &settingsview::size_text)
      .field("motion_text", &settingsview::motion_text)
      .field("guide_text", &settingsview::guide_text)
      .field("music_text", &settingsview::music_text)
      .field("effects_text", &settingsview::effects_text)
      .op("open", [](settingsview& c) { c.opening = true; })
      .op("close", [](settingsview& c) { c.closing = true; })
      .op("language", [](settingsview& c) { c.next_language = true; })
      .op("palette", [](settingsview& c) { c.next_palette = true; })
      .op("textsize", [](settingsview& c) { c.next_size = true; })
      .op("motion", [](settingsview& c) { c.next_motion = true; })
      .op("guide", [](settingsview& c) { c.next_guide = true; });
});

}  // namespace pf
