/*
 * Turns key=value text into the window's settings and back, and finds, reads and writes the file
 * that holds it. Loading runs read_config_file into parse_window_settings, saving runs
 * format_window_settings into write_config_file, so a key added on one side needs its partner on
 * the other. An empty path reads as empty text, which parses to the defaults, but writing to one
 * fails with a message.
 */
#include "engine/platform/window_settings.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/settings.h"

namespace pf {

namespace {

// A whole number in [lo, hi], else 0.
int side(const std::string& v, int lo) {
  // Six digits at most (999999) keep atoi inside an int; a sign or a space fails the digit test
  // below, so "-720" gives 0.
  if (v.empty() || v.size() > 6) return 0;
  for (char c : v)
    if (c < '0' || c > '9') return 0;
  int n = std::atoi(v.c_str());
  return n >= lo && n <= kMaxWindowSide ? n : 0;
}

}  // namespace

WindowSettings parse_window_settings(const std::string& text) {
  WindowSettings s;
  for_each_key_value(text, [&](const std::string& key, const std::string& value) {
    if (key == "width") s.width = side(value, kMinWindowW);
    else if (key == "height") s.height = side(value, kMinWindowH);
    else if (key == "fullscreen") s.fullscreen = value == "true";
  });
  // For width=720 and height=100, the height is under kMinWindowH and becomes 0, so the width is
  // dropped too.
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

std::string read_config_file(const std::string& path) {
  if (path.empty()) return "";
  std::string text;
  read_file(path, text, 4096);
  return text;
}

bool write_config_file(const std::string& path, const std::string& text, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no config folder (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  std::error_code ec;
  // ec keeps create_directories from throwing; the caller learns of trouble from the write's
  // result.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return write_file_atomically(path, text.data(), text.size(), error);
}

WindowSettings load_window_settings(const std::string& path) { return parse_window_settings(read_config_file(path)); }

bool save_window_settings(const std::string& path, const WindowSettings& s, std::string* error) {
  return write_config_file(path, format_window_settings(s), error);
}

}  // namespace pf
