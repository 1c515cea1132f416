// The player's language, by gettext's conventions: the texts of the scene files and of the code
// are the English source (the msgid); a catalogue, compiled by msgfmt into
// <data>/locale/LANG/LC_MESSAGES/pinfall.mo, holds their translations. It is read here, by a small
// reader of the .mo format (the same on the desktop and in the browser), not through libintl.
//
// A text is looked up whole first; failing that, with each run of digits in it written as %d
// ("Level 12" -> "Level %d"; a number with a fraction in the language's form, "4,2", is one),
// and the numbers put back into the translation in their order. So a
// catalogue holds "Level %d" once, not 105 times. The numbers go back as they came, ungrouped:
// the scoreboard writes "20000", and a line beside it must not say "20.000".
//
// Text the player sees goes through translate(); machine text (the console, logs, files) never
// does and stays in the C form.
#pragma once
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace pf {

using Catalog = std::unordered_map<std::string, std::string>;

// Reads a .mo file's bytes (either byte order). False with `error` for anything that is not one;
// the catalogue's header (the empty msgid) is left out.
bool parse_mo(const std::string& bytes, Catalog& out, std::string* error);

// The languages of a list split by ':' ("de_DE.UTF-8:fr"), without codesets, up to the first
// "C" or "POSIX" (which asks for the source, English). The platform gathers the list
// (engine/platform/player_keeping.h).
std::vector<std::string> languages_from(const std::string& list);

// The first of `wanted` that one of `available` answers: "de_DE.UTF-8@euro" is answered by
// "de_DE", then by "de"; "pt_BR" by "pt_BR", then by "pt". "" when none is (English).
std::string pick_language(const std::vector<std::string>& wanted, const std::vector<std::string>& available);

// The languages the game has catalogues for (the folders under the data folders' locale/), and
// English ("en"), which needs none.
std::vector<std::string> available_languages();

// Makes `language` ("" or "en": English, the source) the one texts are shown in; its catalogue
// is read from the data folders. False with `error` when there is none or it cannot be read
// (the texts then stay English).
bool use_language(const std::string& language, std::string* error = nullptr);
// The language in use ("en" for the source).
const std::string& current_language();
// The language's own name for itself ("Deutsch"), for the settings.
std::string language_name(const std::string& language);

// Marks an English text in the code for the catalogues (tools/gen_pot.cpp finds it); it is
// translated where it is drawn.
constexpr const char* N_(const char* s) { return s; }

// A marked English text with its %d put in, in order, by `numbers` as the game writes them
// (number_text, std::to_string): translate() finds it by its marked form.
std::string with_numbers(const char* source, std::initializer_list<std::string> numbers);

// The text as the player reads it in the current language.
std::string translate(const std::string& source);
// The decimal separator of the current language (English: "."; a language without a catalogue
// here: the process locale's decimal point).
const char* decimal_separator();

// Uses the language the player chose in the settings, else the first of `system` that has a
// catalogue, else English.
void use_player_language(const std::vector<std::string>& system);

// For tests: the catalogue in use, as if read from a file for `language`.
void use_catalog(const std::string& language, Catalog c);

}  // namespace pf
