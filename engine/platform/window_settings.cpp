#include "engine/platform/window_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pf {

namespace {

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A whole number in [lo, hi], else 0.
int side(const std::string& v, int lo) {
  if (v.empty() || v.size() > 6) return 0;
  for (char c : v)
    if (c < '0' || c > '9') return 0;
  int n = std::atoi(v.c_str());
  return n >= lo && n <= kMaxWindowSide ? n : 0;
}

}  // namespace

WindowSettings parse_window_settings(const std::string& text) {
  WindowSettings s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (key == "width") s.width = side(value, kMinWindowW);
    else if (key == "height") s.height = side(value, kMinWindowH);
    else if (key == "fullscreen") s.fullscreen = value == "true";
  }
  if (!s.has_size()) s.width = s.height = 0;  // half a size is no size
  return s;
}

std::string format_window_settings(const WindowSettings& s) {
  std::string out = "# the window as it was last closed\n";
  if (s.has_size()) out += "width=" + std::to_string(s.width) + "\nheight=" + std::to_string(s.height) + "\n";
  out += std::string("fullscreen=") + (s.fullscreen ? "true" : "false") + "\n";
  return out;
}

std::string user_config_file(const std::string& app, const std::string& name) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + app + "/" + name;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/" + app + "/" + name;
  return "";
}

WindowSettings load_window_settings(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  char buf[4096];
  // The file is a few lines; anything much larger is not ours.
  in.read(buf, sizeof buf);
  text.assign(buf, size_t(in.gcount()));
  return parse_window_settings(text);
}

bool save_window_settings(const std::string& path, const WindowSettings& s, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no config folder (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string tmp = path + ".new";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << format_window_settings(s);
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + tmp + ": " + std::strerror(errno);
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot replace " + path + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace pf
