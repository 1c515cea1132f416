// The window's size and fullscreen choice as it was last closed, kept in a small text file in the
// user's config folder (not in the progress store: it belongs to this machine's screen, not to
// the player's progress).
//
//   # the window as it was last closed
//   width=720
//   height=1280
//   fullscreen=false
//
// Reading never fails: a missing, unreadable or damaged file, an unknown key or a value out of
// range leaves that setting unset, and the window opens as it would without one.
#pragma once
#include <string>

namespace pf {

struct WindowSettings {
  int width = 0, height = 0;  // the windowed size (0: not known); kept while in fullscreen
  bool fullscreen = false;
  bool has_size() const { return width > 0 && height > 0; }
};

// Sizes outside this range are not taken from the file.
constexpr int kMinWindowW = 180, kMinWindowH = 320, kMaxWindowSide = 16384;

WindowSettings parse_window_settings(const std::string& text);
std::string format_window_settings(const WindowSettings& s);

// The file `name` in the user's config folder for `app`: $XDG_CONFIG_HOME/APP/NAME, else
// $HOME/.config/APP/NAME; "" when neither is set.
std::string user_config_file(const std::string& app, const std::string& name);

// A small settings file in the config folder, read whole (at most a few KiB: anything larger is
// not ours); "" when there is none.
std::string read_config_file(const std::string& path);
// Writes it anew (a new file renamed over it, as file_write.h does), making the folder if needed.
// False with `error` when it cannot.
bool write_config_file(const std::string& path, const std::string& text, std::string* error);

WindowSettings load_window_settings(const std::string& path);
// Writes the whole file anew (a temporary file renamed over it), making the folder if needed.
// Returns false with `error` when it cannot.
bool save_window_settings(const std::string& path, const WindowSettings& s, std::string* error);

}  // namespace pf
