// pinfall_gen_pot SOURCE_DIR [OUTPUT]: the game's texts for translators, as a gettext template.
//
// The texts are the English source: every text of the scene files (SOURCE_DIR/scenes/*.json) and
// every string the game's code marks with N_("...") (SOURCE_DIR/game/). A run of digits in a text
// is written %d, so "Level 12" and "Level 13" are the one entry "Level %d" (engine/core/i18n.h
// puts the numbers back); bare numbers and one- or two-letter marks ("f", "ig") are no texts.
// scripts/update-pot.sh adds the menu entry's and the metainfo's texts (xgettext) and writes
// po/pinfall.pot.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The catalogue's key of a text: digits as %d, a % as %%; "" when it is no text to translate.
std::string key_of(const std::string& text) {
  std::string key;
  int letters = 0;
  bool lower_only = true;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      // "4.2" is one number, as the game looks it up (engine/core/i18n.h).
      if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9';) ++i;
      key += "%d";
      continue;
    }
    if (c == '%') key += '%';
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80) {
      ++letters;
      if (!(c >= 'a' && c <= 'z')) lower_only = false;
    }
    key += text[i++];
  }
  if (letters == 0 || (letters <= 2 && lower_only)) return "";
  return key;
}

void texts_of(const nlohmann::json& v, std::vector<std::string>& out) {
  if (v.is_object()) {
    auto t = v.find("text");
    if (t != v.end()) {
      if (t->is_string()) out.push_back(*t);
      else if (t->is_object() && t->contains("text") && (*t)["text"].is_string()) out.push_back((*t)["text"]);
    }
    // A hint's wordings for each device are texts; other components' fields are settings.
    if (v.contains("type") && v["type"] == "devicehint" && v.contains("fields"))
      for (auto& [k, x] : v["fields"].items())
        if (x.is_string()) out.push_back(x);
    // (A field may be named "text" and hold an object path.)
    for (auto& [k, x] : v.items())
      if (k != "text" && k != "fields") texts_of(x, out);
  } else if (v.is_array()) {
    for (auto& x : v) texts_of(x, out);
  }
}

// N_("...") in C++ source, with the escapes the game's strings use.
void marked_in(const std::string& src, std::vector<std::string>& out) {
  for (size_t at = src.find("N_(\""); at != std::string::npos; at = src.find("N_(\"", at + 1)) {
    std::string s;
    size_t i = at + 4;
    for (; i < src.size() && src[i] != '"'; ++i) {
      if (src[i] == '\\' && i + 1 < src.size()) {
        ++i;
        s += src[i] == 'n' ? '\n' : src[i];
      } else {
        s += src[i];
      }
    }
    out.push_back(s);
  }
}

std::string po_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: pinfall_gen_pot SOURCE_DIR [OUTPUT]\n");
    return 2;
  }
  fs::path root = argv[1];
  std::map<std::string, std::set<std::string>> where;  // key -> files it is in
  try {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(root / "scenes"))
      if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::vector<std::string> texts;
      texts_of(nlohmann::json::parse(read(f)), texts);
      for (const std::string& t : texts)
        if (std::string k = key_of(t); !k.empty()) where[k].insert("scenes/" + f.filename().string());
    }
    std::vector<fs::path> sources;
    for (auto& e : fs::recursive_directory_iterator(root / "game"))
      if (e.path().extension() == ".cpp") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& f : sources) {
      std::vector<std::string> marked;
      marked_in(read(f), marked);
      for (const std::string& t : marked) where[t].insert(fs::relative(f, root).string());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinfall_gen_pot: %s\n", e.what());
    return 1;
  }
  std::ostringstream out;
  out << "# The texts of Pinfall, in English, for translators.\n"
         "# %d stands for a number the game puts in (a level, a score); keep it.\n"
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n";
  for (auto& [key, files] : where) {
    out << "\n#: " << *files.begin();
    if (files.size() > 1) out << " (and " << files.size() - 1 << " more)";
    out << "\n";
    if (key.find('%') != std::string::npos) out << "#, c-format\n";
    out << "msgid " << po_string(key) << "\nmsgstr \"\"\n";
  }
  if (argc == 2) {
    std::cout << out.str();
    return 0;
  }
  std::ofstream f(argv[2], std::ios::binary);
  f << out.str();
  if (!f.flush()) {
    std::fprintf(stderr, "pinfall_gen_pot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
