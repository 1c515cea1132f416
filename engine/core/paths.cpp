#include "engine/core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/numparse.h"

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

std::string asset_name_refusal(const std::string& name) {
  if (!name.empty() && name[0] == '/') return "an asset name may not be an absolute path";
  if (name.find('\\') != std::string::npos) return "an asset name may not hold a backslash";
  for (size_t at = 0; at <= name.size();) {
    size_t slash = std::min(name.find('/', at), name.size());
    if (name.compare(at, slash - at, "..") == 0 && slash - at == 2) return "an asset name may not hold a '..' step";
    at = slash + 1;
  }
  if (has_control_chars(name)) return "an asset name may not hold control characters";
  return "";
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

namespace {

// $VAR when it is an absolute path, else ~/FALLBACK; "" without either.
std::string xdg_home(const char* var, const char* fallback) {
  std::string v = env(var);
  if (!v.empty() && v[0] == '/') return tidy(v);
  std::string home = env("HOME");
  return home.empty() ? std::string() : tidy(home + "/" + fallback);
}

bool exists(const std::string& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0;
}

// The store, or what SQLite keeps beside it.
bool has_store(const std::string& dir) {
  for (const char* f : {"/progress.db", "/progress.db-wal", "/progress.db-journal"})
    if (exists(dir + f)) return true;
  return false;
}

std::string why_not(const std::string& from, const std::string& to) {
  return "cannot move " + from + " to " + to + ": " + std::strerror(errno);
}

// Renames every entry of `staging` into `to` that `to` has no entry of that name for, then
// removes `staging` if that left it empty. False with `error` when a rename fails.
bool empty_into(const std::string& staging, const std::string& to, std::string& error) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(staging, ec)) names.push_back(e.path().filename().string());
  if (ec) {
    error = "cannot read " + staging + ": " + ec.message();
    return false;
  }
  // What SQLite keeps beside the store before the store itself: a cut-short move then leaves
  // the store behind, never its journal alone.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return (a == "progress.db") < (b == "progress.db") || ((a == "progress.db") == (b == "progress.db") && a < b);
  });
  for (const std::string& n : names) {
    std::string dest = to + "/" + n;
    if (exists(dest)) continue;
    if (std::rename((staging + "/" + n).c_str(), dest.c_str()) != 0) {
      error = why_not(staging + "/" + n, dest);
      return false;
    }
  }
  rmdir(staging.c_str());  // fails, as it should, when something was left
  return true;
}

// `base`, else base-2, base-3, ... : the first name not taken.
std::string free_name(const std::string& base) {
  if (!exists(base)) return base;
  for (int n = 2;; ++n)
    if (std::string p = base + "-" + std::to_string(n); !exists(p)) return p;
}

}  // namespace

std::string user_data_dir() {
  std::string d = xdg_home("XDG_DATA_HOME", ".local/share");
  return d.empty() ? d : d + "/pinfall";
}

std::string user_config_dir() {
  std::string d = xdg_home("XDG_CONFIG_HOME", ".config");
  return d.empty() ? d : d + "/pinfall";
}

std::string old_user_data_dir() {
  std::string d = xdg_home("XDG_DATA_HOME", ".local/share");
  return d.empty() ? d : d + "/Pinfall/pinfall";
}

DataMove move_old_data(const std::string& from, const std::string& to) {
  DataMove m;
  m.use = to;
  if (from.empty() || to.empty()) return m;
  const std::string staging = to + "/.moving";
  std::string error;
  // A move an earlier start began: its files go on into the new folder first.
  if (is_dir(staging)) {
    if (!empty_into(staging, to, error)) {
      m.kind = DataMove::Kind::Failed;
      m.use = "";
      m.message = "warning: the progress store was not moved: " + error + "; this run keeps no progress";
      return m;
    }
    if (exists(staging)) {  // the new folder had some of its files: nothing is overwritten
      m.kind = DataMove::Kind::KeptAside;
      m.aside = free_name(to + "/old-store");
      std::rename(staging.c_str(), m.aside.c_str());
      m.message = "warning: the older progress store's files that clash with the new folder's are kept in " + m.aside;
      return m;
    }
    m.kind = DataMove::Kind::Moved;
    m.message = "the progress store was moved to " + to;
  }
  if (!is_dir(from)) return m;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
  if (!exists(to)) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      m.kind = DataMove::Kind::Failed;
      m.use = from;
      m.message = "warning: the progress store stays where it was: " + why_not(from, to);
      return m;
    }
    m.kind = DataMove::Kind::Moved;
    m.message = "the progress store was moved from " + from + " to " + to;
  } else if (has_store(to)) {
    m.aside = free_name(to + "/old-store");
    if (std::rename(from.c_str(), m.aside.c_str()) != 0) {
      m.kind = DataMove::Kind::Failed;
      m.message = "warning: an older progress store stays in " + from + ": " + why_not(from, m.aside);
      m.aside.clear();
      return m;
    }
    m.kind = DataMove::Kind::KeptAside;
    m.message = "warning: " + to + " has a progress store already, which the game goes on with; the older one from " +
                from + " is kept in " + m.aside;
  } else {
    if (std::rename(from.c_str(), staging.c_str()) != 0) {
      m.kind = DataMove::Kind::Failed;
      m.use = from;
      m.message = "warning: the progress store stays where it was: " + why_not(from, staging);
      return m;
    }
    if (!empty_into(staging, to, error)) {
      m.kind = DataMove::Kind::Failed;
      m.use = "";
      m.message = "warning: the progress store is in " + staging + " (the next start goes on moving it): " + error +
                  "; this run keeps no progress";
      return m;
    }
    m.kind = DataMove::Kind::Moved;
    m.message = "the progress store was moved from " + from + " to " + to;
  }
  // The old place's own parent ("Pinfall") goes too once it is empty.
  rmdir(std::filesystem::path(from).parent_path().c_str());
  return m;
}

}  // namespace pf
