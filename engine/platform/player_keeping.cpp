/*
 * Loads and saves the player's settings and works out which languages the system asks for. The
 * browser and desktop branches each supply the same three helpers (read, write and name the
 * storage), so keep_player_settings is written once for both. Stored text is parsed into the
 * settings at the start; after that the installed keeper formats each changed set back into
 * storage.
 */
#include "engine/platform/player_keeping.h"

#include <cstdlib>

#include "engine/core/i18n.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include "engine/platform/window_settings.h"
#endif

namespace pf {

namespace {

#ifdef __EMSCRIPTEN__

// Strings handed to C are the C heap's: take() frees them.
EM_JS(char*, page_languages, (), {
  var l = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
  var s = l.join(":").replace(/-/g, "_");
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
// A missing key gives null and blocked storage throws; both end as an empty string, so the caller
// gets a valid buffer.
EM_JS(char*, page_read_settings, (), {
  var s = null;
  try { s = window.localStorage.getItem("pinfall.settings"); } catch (e) {}
  s = s || "";
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
EM_JS(void, page_write_settings, (const char* text), {
  try { window.localStorage.setItem("pinfall.settings", UTF8ToString(text)); } catch (e) {}
});

std::string take(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}
std::string read_kept() { return take(page_read_settings()); }
std::string kept_settings_name() { return "the page's settings"; }
void write_kept(const PlayerSettings& s) { page_write_settings(format_player_settings(s).c_str()); }

#else

std::string settings_file() { return user_config_file("pinfall", "settings.ini"); }

std::string read_kept() { return read_config_file(settings_file()); }
std::string kept_settings_name() { return settings_file(); }

void write_kept(const PlayerSettings& s) {
  std::string error;
  if (!write_config_file(settings_file(), format_player_settings(s), &error)) log_line("warning: the settings are not kept: " + error);
}

#endif

}  // namespace

std::vector<std::string> system_languages() {
#ifdef __EMSCRIPTEN__
  return languages_from(take(page_languages()));
#else
  std::string all;
  if (const char* l = std::getenv("LANGUAGE")) all = l;
  // Only the first of these that is set and not empty counts, added after LANGUAGE: with
  // LANGUAGE=de and only LANG=en_US.UTF-8 the list is "de:en_US.UTF-8".
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      all += std::string(all.empty() ? "" : ":") + v;
      break;
    }
  return languages_from(all);
#endif
}

void keep_player_settings(bool kept) {
  // No keeper from an earlier call is in place while the stored values are loaded.
  set_player_settings_keeper(nullptr);
  if (kept) {
    // A value the file holds but cannot be used keeps its default; the player is told which, so
    // that a choice lost to a damaged line does not go unexplained.
    std::vector<std::string> problems;
    set_player_settings(parse_player_settings(read_kept(), &problems));
    for (const std::string& p : problems) log_line("warning: " + kept_settings_name() + ", " + p);
  }
  std::vector<std::string> system = system_languages();
  // Both captures are copies, since the keeper outlives this call; the system's languages are
  // therefore read once, here.
  set_player_settings_keeper([kept, system](const PlayerSettings& s) {
    use_player_language(system);
    if (kept) write_kept(s);
  });
  use_player_language(system);
}

}  // namespace pf
