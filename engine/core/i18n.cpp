/*
 * Keeps the current language and its catalogue in two globals, and turns English source texts into
 * that language. use_player_language() settles on a language, use_language() finds and parses its
 * file, and use_catalog() replaces both globals together. translate() and decimal_separator() read
 * them at each call, so a switch shows in the next text looked up. An empty catalogue stands for
 * English, and a catalogue that cannot be loaded ends there too.
 */
#include "engine/core/i18n.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/file_read.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"


namespace pf {

namespace {

struct Conventions {
  const char* language;
  const char* name;     // in the language itself
  const char* decimal;  // separator
};
const Conventions kConventions[] = {
    {"en", "English", "."},  {"de", "Deutsch", ","}, {"fr", "Français", ","}, {"es", "Español", ","},
    {"pt_BR", "Português (BR)", ","}, {"it", "Italiano", ","}, {"pl", "Polski", ","}, {"ru", "Русский", ","},
};

const Conventions* conventions_of(const std::string& lang) {
  for (const Conventions& c : kConventions)
    if (lang == c.language) return &c;
  // "pt" speaks as "pt_BR" does, "de_AT" as "de".
  std::string base = lang.substr(0, lang.find('_'));
  // The first two letters are compared as well, because "pt" has no row of its own: "pt_PT" is cut
  // to "pt", which equals the start of "pt_BR".
  for (const Conventions& c : kConventions)
    if (base == c.language || std::string(c.language).substr(0, 2) == base) return &c;
  return nullptr;
}

std::string g_language = "en";
Catalog g_catalog;

// Copies through memcpy because the offset comes from the file and need not be aligned. The caller
// must have checked that four bytes follow `at`.
uint32_t word(const std::string& b, size_t at, bool swap) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  if (swap) v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
  return v;
}

// "de_DE.UTF-8@euro" -> "de_DE"
std::string strip_codeset(const std::string& s) {
  size_t end = s.find_first_of(".@");
  return end == std::string::npos ? s : s.substr(0, end);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parse_mo(const std::string& b, Catalog& out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (b.size() < 28) return fail("too short for a .mo file");
  uint32_t magic;
  std::memcpy(&magic, b.data(), 4);
  bool swap;
  if (magic == 0x950412deu) swap = false;
  else if (magic == 0xde120495u) swap = true;
  else return fail("not a .mo file (wrong magic number)");
  if (word(b, 4, swap) >> 16 != 0) return fail("a .mo file of an unknown major revision");
  uint32_t n = word(b, 8, swap), originals = word(b, 12, swap), translations = word(b, 16, swap);
  // Each entry takes 8 bytes in both tables, so n is held to size / 16 first, which keeps the
  // subtractions from wrapping. With 128 bytes and n = 2, a table takes 16 bytes and may start at
  // 112 at the latest.
  if (n > b.size() / 16 || originals > b.size() - size_t(n) * 8 || translations > b.size() - size_t(n) * 8)
    return fail("its tables run past the end of the file");
  auto string_at = [&](uint32_t table, uint32_t i, std::string& s) {
    uint32_t len = word(b, table + i * 8, swap), off = word(b, table + i * 8 + 4, swap);
    // Comparing with the space left avoids an overflow in off + len. In 100 bytes with off 90, a
    // length of 9 passes and 10 does not, as its NUL would lie outside.
    if (off > b.size() || len >= b.size() - off) return false;  // the string and its NUL
    s.assign(b, off, len);
    return true;
  };
  Catalog c;
  for (uint32_t i = 0; i < n; ++i) {
    std::string id, text;
    if (!string_at(originals, i, id) || !string_at(translations, i, text)) return fail("a string runs past the end of the file");
    if (id.empty()) continue;  // the header
    // A plural entry holds "one\0many": this catalogue uses the singular only.
    id = id.substr(0, id.find('\0'));
    text = text.substr(0, text.find('\0'));
    // An untranslated entry is left out, so translate() shows the English text and not an empty
    // one.
    if (!text.empty()) c[id] = text;
  }
  // Assigned only at the end: a file that fails halfway leaves the caller's catalogue untouched.
  out = std::move(c);
  return true;
}

std::vector<std::string> languages_from(const std::string& all) {
  std::vector<std::string> out;
  size_t from = 0;
  // `<=` lets an empty list or a trailing ':' give one last empty piece, which is skipped.
  while (from <= all.size()) {
    size_t colon = all.find(':', from);
    std::string one = strip_codeset(all.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (one == "C" || one == "POSIX") break;
    if (!one.empty()) out.push_back(one);
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return out;
}

std::string pick_language(const std::vector<std::string>& wanted, const std::vector<std::string>& available) {
  auto has = [&](const std::string& l) {
    for (const std::string& a : available)
      if (a == l) return true;
    return false;
  };
  for (const std::string& w0 : wanted) {
    std::string w = strip_codeset(w0);
    // English needs no catalogue, so it ends the search even when later entries have one: "en_GB",
    // "de" gives "".
    if (w == "en" || w.rfind("en_", 0) == 0) return "";
    if (has(w)) return w;
    std::string base = w.substr(0, w.find('_'));
    if (has(base)) return base;
    // "pt" asks for Portuguese: the one Portuguese catalogue answers.
    for (const std::string& a : available)
      if (a.rfind(base + "_", 0) == 0) return a;
  }
  return "";
}

namespace {
// In a data folder's locale/ (a build tree, the browser's data), or where an install keeps
// catalogues: <prefix>/share/locale beside <prefix>/share/games/pinfall.
std::string mo_path(const std::string& language) {
  for (const std::string& d : data_dirs())
    for (const char* up : {"/locale/", "/../../locale/"}) {
      std::string p = d + up + language + "/LC_MESSAGES/pinfall.mo";
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec)) return p;
    }
  return "";
}
}  // namespace

std::vector<std::string> available_languages() {
  std::vector<std::string> out{"en"};
  // Only languages in the table are looked for; a catalogue folder for another one is not listed.
  for (const Conventions& c : kConventions)
    if (std::string(c.language) != "en" && !mo_path(c.language).empty()) out.push_back(c.language);
  return out;
}

bool use_language(const std::string& language, std::string* error) {
  if (language.empty() || language == "en") {
    use_catalog("en", {});
    return true;
  }
  std::string path = mo_path(language);
  if (path.empty()) {
    if (error) *error = "no catalogue for the language '" + language + "' (locale/" + language + "/LC_MESSAGES/pinfall.mo)";
    use_catalog("en", {});
    return false;
  }
  std::string bytes;
  // The result can be ignored: a failed read leaves `bytes` empty, which parse_mo() refuses as too
  // short.
  read_file(path, bytes);
  Catalog c;
  std::string why;
  if (!parse_mo(bytes, c, &why)) {
    if (error) *error = path + ": " + why;
    use_catalog("en", {});
    return false;
  }
  use_catalog(language, std::move(c));
  return true;
}

void use_player_language(const std::vector<std::string>& system) {
  const std::string& chosen = player_settings().language;
  std::string error;
  // A chosen language whose catalogue fails to load falls through to the system's list.
  if (!chosen.empty() && use_language(chosen, &error)) return;
  use_language(pick_language(system, available_languages()));
}

void use_catalog(const std::string& language, Catalog c) {
  g_language = language.empty() ? "en" : language;
  g_catalog = std::move(c);
}

const std::string& current_language() { return g_language; }

std::string language_name(const std::string& language) {
  const Conventions* c = conventions_of(language.empty() ? "en" : language);
  return c ? c->name : language;
}

std::string translate(const std::string& source) {
  if (g_catalog.empty() || source.empty()) return source;
  auto it = g_catalog.find(source);
  if (it != g_catalog.end()) return it->second;
  // The same text with its numbers as %d.
  std::string key;
  std::vector<std::string> numbers;
  for (size_t i = 0; i < source.size();) {
    if (is_digit(source[i])) {
      size_t j = i;
      while (j < source.size() && is_digit(source[j])) ++j;
      // A number with a fraction, as the language writes it ("4,2" in German), is one number.
      const std::string dec = decimal_separator();
      // The separator joins two runs only when a digit follows it. In German "4,2" is one number,
      // while "Level 3, ball 2" holds two and gives the key "Level %d, ball %d".
      if (!dec.empty() && source.compare(j, dec.size(), dec) == 0 && j + dec.size() < source.size() &&
          is_digit(source[j + dec.size()]))
        for (j += dec.size(); j < source.size() && is_digit(source[j]);) ++j;
      numbers.push_back(source.substr(i, j - i));
      key += "%d";
      i = j;
    } else {
      // A literal '%' is doubled in the key so it cannot be taken for a placeholder: "50%" becomes
      // "%d%%". The loop over the translation turns "%%" back into one.
      if (source[i] == '%') key += '%';
      key += source[i++];
    }
  }
  if (numbers.empty()) return source;
  it = g_catalog.find(key);
  if (it == g_catalog.end()) return source;
  std::string out;
  size_t k = 0;
  const std::string& t = it->second;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size() && t[i + 1] == 'd') {
      // Numbers fill the placeholders from left to right, so a translation must keep the source's
      // order. A placeholder beyond the last number becomes empty.
      out += k < numbers.size() ? numbers[k++] : std::string();
      ++i;
    } else if (t[i] == '%' && i + 1 < t.size() && t[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

std::string with_numbers(const char* source, std::initializer_list<std::string> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (const char* c = source; *c; ++c) {
    // Once the numbers run out, further "%d" are copied as they stand: "Ball %d of %d" with only
    // "2" gives "Ball 2 of %d".
    if (c[0] == '%' && c[1] == 'd' && next != numbers.end()) {
      out += *next++;
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

const char* decimal_separator() {
  // A language in the table uses its own separator whatever the process locale is; English and
  // unknown languages take the locale's. The localeconv() pointer may be overwritten by a later
  // call, so translate() copies it.
  if (const Conventions* c = conventions_of(g_language); c && g_language != "en") return c->decimal;
  return std::localeconv()->decimal_point;
}

}  // namespace pf
