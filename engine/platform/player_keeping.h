// Where this platform keeps the player's settings (engine/core/settings.h) and which languages
// its system asks for.
//
// Desktop: the file settings.ini beside window.ini in the user's config folder
// ($XDG_CONFIG_HOME/pinfall, else ~/.config/pinfall); the languages of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, in that order. LANGUAGE is taken even when the locale is "C" (gettext
// itself then ignores it), so that `LANGUAGE=de pinfall` asks for German on any system.
// Browser: the page's local storage (key "pinfall.settings"); the languages of
// navigator.languages.
#pragma once
#include <string>
#include <vector>

namespace pf {

std::vector<std::string> system_languages();

// From now on every change of the settings puts the language in use right (the chosen one, else
// the system's) and, when `kept`, is written down where the platform keeps settings. When `kept`,
// the settings are first read from there. The language is put right at once.
void keep_player_settings(bool kept);

}  // namespace pf
