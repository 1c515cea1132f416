/*
 * Holds the settings in effect and converts settings to and from key=value text. Reading splits
 * the text with for_each_key_value and hands each pair to set_setting, which checks the value
 * before storing it. Writing walks kSettingKeys through setting_text, so a new key belongs in that
 * table and in both functions. Parsing only returns a value: nothing takes effect until
 * set_player_settings receives it.
 */
#include "engine/core/settings.h"

#include <utility>

#include "engine/core/file_read.h"

namespace pf {

namespace {

PlayerSettings g_settings;
unsigned g_version = 0;
std::function<void(const PlayerSettings&)> g_keeper;

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  // Text of blanks alone stops here, so the search for the last character below always finds one.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A language code as gettext names catalogues: two or three letters, then maybe _ and a region.
bool language_code(const std::string& v) {
  if (v.size() > 8) return false;
  size_t i = 0;
  while (i < v.size() && v[i] >= 'a' && v[i] <= 'z') ++i;
  if (i < 2 || i > 3) return false;
  if (i == v.size()) return true;
  // "pt_BR" stops at i = 2 on the '_' and has 5 - 2 - 1 = 2 characters left for the region.
  if (v[i] != '_' || v.size() - i - 1 != 2) return false;
  for (size_t k = i + 1; k < v.size(); ++k)
    if (v[k] < 'A' || v[k] > 'Z') return false;
  return true;
}

}  // namespace

const char* const kSettingKeys[5] = {"language", "palette", "text_size", "reduced_motion", "aiming_guide"};

const PlayerSettings& player_settings() { return g_settings; }

void set_player_settings(const PlayerSettings& s) {
  // Equal settings neither raise the version nor call the keeper, so setting the same values again
  // causes no redraw or write.
  if (s == g_settings) return;
  g_settings = s;
  ++g_version;
  // Runs last, so a keeper that reads the settings or the version already sees the new ones.
  if (g_keeper) g_keeper(g_settings);
}

unsigned player_settings_version() { return g_version; }

void set_player_settings_keeper(std::function<void(const PlayerSettings&)> keep) { g_keeper = std::move(keep); }

std::string setting_text(const PlayerSettings& s, const std::string& key) {
  if (key == "language") return s.language;
  if (key == "palette") return s.safe_colours ? "safe" : "standard";
  if (key == "text_size") return std::to_string(s.text_percent);
  if (key == "reduced_motion") return s.reduced_motion ? "true" : "false";
  if (key == "aiming_guide") return s.aiming_guide ? "true" : "false";
  return "";
}

bool set_setting(PlayerSettings& s, const std::string& key, const std::string& value, std::string* error) {
  auto bad = [&](const char* what) {
    if (error) *error = "setting " + key + " takes " + what + ", not '" + value + "'";
    return false;
  };
  if (key == "language") {
    if (!value.empty() && !language_code(value)) return bad("a language code (de, pt_BR) or nothing");
    s.language = value;
  } else if (key == "palette") {
    if (value != "standard" && value != "safe") return bad("standard or safe");
    s.safe_colours = value == "safe";
  } else if (key == "text_size") {
    if (value != "100" && value != "125" && value != "150") return bad("100, 125 or 150");
    // Only the three texts checked above get here, so stoi cannot throw.
    s.text_percent = std::stoi(value);
  } else if (key == "reduced_motion") {
    if (value != "true" && value != "false") return bad("true or false");
    s.reduced_motion = value == "true";
  } else if (key == "aiming_guide") {
    if (value != "true" && value != "false") return bad("true or false");
    s.aiming_guide = value == "true";
  } else {
    if (error) *error = "no setting '" + key + "' (language, palette, text_size, reduced_motion, aiming_guide)";
    return false;
  }
  return true;
}

void for_each_key_value(const std::string& text, KeyValueReader& r) {
  r.line = 0;
  for_each_line(text, [&](const std::string& raw) {
    ++r.line;
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      if (r.other) r.other(r.line);
      return;
    }
    // Only the first '=' splits: "a = b=c" gives key "a" and value "b=c". fn is called untested,
    // so the reader must have one set.
    r.fn(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
  });
}

void for_each_key_value(const std::string& text, const std::function<void(const std::string&, const std::string&)>& fn) {
  KeyValueReader r{fn, nullptr};
  for_each_key_value(text, r);
}

PlayerSettings parse_player_settings(const std::string& text, std::vector<std::string>* problems) {
  PlayerSettings s;
  KeyValueReader r;
  // Reads the line number from the same r that for_each_key_value advances, so problems name the
  // line being read.
  auto note = [&](const std::string& what) {
    if (problems) problems->push_back("line " + std::to_string(r.line) + ": " + what);
  };
  r.fn = [&](const std::string& key, const std::string& value) {
    std::string error;
    // A refused value leaves s as it was; when a key is repeated, the last good value wins.
    if (!set_setting(s, key, value, &error)) note(error + ": the default is used");
  };
  r.other = [&](int) { note("not a key=value line: passed over"); };
  for_each_key_value(text, r);
  return s;
}

std::string format_player_settings(const PlayerSettings& s) {
  std::string out = "# the player's settings\n";
  // An empty language is written as "language=", which set_setting accepts when it is read back.
  for (const char* key : kSettingKeys) out += std::string(key) + "=" + setting_text(s, key) + "\n";
  return out;
}

}  // namespace pf
