// The player's own settings: language, colours, text size and motion. They belong to the player
// at this machine, like the window's size, and live beside it (a small text file in the config
// folder on the desktop, the page's local storage in the browser), never in the progress store:
// erasing progress keeps them. Music and effects are not here; they stay in the store.
//
//   # the player's settings
//   language=de
//   palette=safe
//   text_size=125
//   reduced_motion=true
//
// Reading never fails: a missing or damaged file, an unknown key or a bad value leaves that
// setting at its default.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pf {

struct PlayerSettings {
  std::string language;        // "de", "pt_BR", ...; "" follows the system
  bool safe_colours = false;   // pegs in the colour-safe palette
  int text_percent = 100;      // 100, 125 or 150
  bool reduced_motion = false;  // no colour cycling, shaking or flashing
  bool aiming_guide = false;   // launcher levels show where the ball would fall
  bool operator==(const PlayerSettings&) const = default;
};

// The settings in effect for this run of the program.
const PlayerSettings& player_settings();
// Replaces them; what draws or translates sees the change from its next use, and the keeper (if
// any) writes them down.
void set_player_settings(const PlayerSettings& s);
// Counts the changes, so that a renderer knows when its pictures must be made again.
unsigned player_settings_version();
// Who writes the settings down when they change (the platform: a file, the page's storage).
void set_player_settings_keeper(std::function<void(const PlayerSettings&)> keep);

// One setting by its key ("language", "palette", "text_size", "reduced_motion", "aiming_guide") as the file
// writes it; set_setting answers false with `error` for an unknown key or a bad value.
std::string setting_text(const PlayerSettings& s, const std::string& key);
bool set_setting(PlayerSettings& s, const std::string& key, const std::string& value, std::string* error);
extern const char* const kSettingKeys[5];

// The settings a file or the page's storage holds; what cannot be used (an unknown key, a bad
// value, a line that is no "key=value") keeps its default and is named in `problems`, if given.
PlayerSettings parse_player_settings(const std::string& text, std::vector<std::string>* problems = nullptr);

// The lines "key=value" of a small settings file, each trimmed of blanks: `fn(key, value)` for
// each; empty lines and lines starting with '#' are passed over, and so are lines without '='
// after `other(line number)`, if given. `line` holds the number (from 1) of the line being read.
struct KeyValueReader {
  std::function<void(const std::string& key, const std::string& value)> fn;
  std::function<void(int line)> other;
  int line = 0;
};
void for_each_key_value(const std::string& text, KeyValueReader& r);
void for_each_key_value(const std::string& text, const std::function<void(const std::string&, const std::string&)>& fn);
std::string format_player_settings(const PlayerSettings& s);

}  // namespace pf
