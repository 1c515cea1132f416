#include "engine/core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

// Set by the build: the data folder as an installed program sees it, and the one chosen at build
// time. Both are install paths, never paths of the machine that built the game.
#ifndef PINFALL_DATA_FROM_PROGRAM
#define PINFALL_DATA_FROM_PROGRAM "../share/games/pinfall"
#endif
#ifndef PINFALL_DATA_DIR
#define PINFALL_DATA_DIR "/usr/share/games/pinfall"
#endif

namespace pf {

namespace {

bool is_dir(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string tidy(const std::string& p) {
  std::string s = std::filesystem::path(p).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

bool file_exists(const std::string& p) { return access(p.c_str(), R_OK) == 0; }

// The program's own folder, ending in '/' ("" when it cannot be told). The browser's files sit
// at the root of its file system.
std::string program_dir() {
#ifdef __EMSCRIPTEN__
  return "/";
#else
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || size_t(n) >= buf.size()) return "";
  buf.resize(size_t(n));
  size_t slash = buf.rfind('/');
  return slash == std::string::npos ? "" : buf.substr(0, slash + 1);
#endif
}

}  // namespace

std::vector<std::string> data_dir_candidates(const std::string& base, const std::string& relative,
                                             const std::string& built_in) {
  std::vector<std::string> out;
  auto add = [&](const std::string& p) {
    if (p.empty()) return;
    std::string t = tidy(p);
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  };
  if (!base.empty()) {
    add(base);
    if (!relative.empty()) add(relative[0] == '/' ? relative : base + "/" + relative);
  }
  add(built_in);
  return out;
}

const std::vector<std::string>& data_dirs() {
  static const std::vector<std::string> dirs = [] {
    std::string base = program_dir();
    std::vector<std::string> found;
    for (const std::string& d : data_dir_candidates(base, PINFALL_DATA_FROM_PROGRAM, PINFALL_DATA_DIR))
      if (is_dir(d + "/scenes") || is_dir(d + "/assets")) found.push_back(d);
    return found;
  }();
  return dirs;
}

std::vector<std::string> scene_search_dirs() {
  std::vector<std::string> dirs;
  if (std::string e = env("PINFALL_SCENES"); !e.empty()) dirs.push_back(e);
  for (const std::string& d : data_dirs())
    if (is_dir(d + "/scenes")) dirs.push_back(d + "/scenes");
  return dirs;
}

std::string find_asset_dir() {
  if (std::string e = env("PINFALL_ASSETS"); !e.empty()) return e;
  for (const std::string& d : data_dirs())
    if (is_dir(d + "/assets")) return d + "/assets";
  return "";
}

const std::string& asset_dir() {
  static const std::string dir = find_asset_dir();
  return dir;
}

std::string font_file(bool bold) {
  if (const char* e = std::getenv("PINFALL_FONT"); e && *e) return file_exists(e) ? std::string(e) : "";
  std::string p = asset_dir() + "/fonts/" + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  if (file_exists(p)) return p;
  if (bold) return font_file(false);
  return "";
}

}  // namespace pf
