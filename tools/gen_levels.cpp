// pinfall_gen_levels: expands the level catalogue (tools/levels.csv, one row per level) into the
// 105 level scenes scenes/level1.json ... scenes/level105.json.
//
//   pinfall_gen_levels [--catalogue FILE] [--out DIR] [--check]
//
// --check loads every scene written through the engine's loader and fails on the first that does
// not load. The output depends on nothing but the catalogue: same catalogue, same bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "tools/level_catalogue.h"
#include "tools/level_scene.h"

namespace {

// Returns false only if the file cannot be opened, and then leaves out as it was. An empty file
// counts as read, so an empty catalogue gets as far as the parser, which answers "no header line".
// Binary mode keeps the bytes unconverted, which main's comparison of old and new scenes relies
// on.
bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string catalogue = std::string(PINFALL_SOURCE_DIR) + "/tools/levels.csv";
  std::string out_dir = std::string(PINFALL_SOURCE_DIR) + "/scenes";
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last without its value fails the i + 1 < argc test and falls through to the
    // usage message and exit code 2.
    if (a == "--catalogue" && i + 1 < argc) {
      catalogue = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      out_dir = argv[++i];
    } else if (a == "--check") {
      check = true;
    } else {
      std::fprintf(stderr, "usage: pinfall_gen_levels [--catalogue FILE] [--out DIR] [--check]\n");
      return 2;
    }
  }
  std::string text;
  if (!read_file(catalogue, text)) {
    std::fprintf(stderr, "pinfall_gen_levels: cannot read %s\n", catalogue.c_str());
    return 1;
  }
  std::vector<pf::levels::LevelRow> rows;
  std::string error;
  // The whole catalogue is parsed before the first scene is written, so a bad row leaves the
  // output directory untouched.
  if (!pf::levels::parse_catalogue(text, rows, error)) {
    std::fprintf(stderr, "pinfall_gen_levels: %s: %s\n", catalogue.c_str(), error.c_str());
    return 1;
  }
  int written = 0;
  for (const auto& row : rows) {
    auto doc = pf::levels::level_scene(row, int(rows.size()));
    std::string scene = pf::levels::scene_text(doc);
    std::string path = out_dir + "/level" + std::to_string(row.level) + ".json";
    std::string old;
    // A scene that already has these exact bytes is not rewritten and keeps its modification time;
    // a missing one fails the read and is written.
    if (read_file(path, old) && old == scene) continue;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << scene;
    // Also catches a failed open, since writing to an unopened stream sets its error state. Scenes
    // written before the failure stay on disk.
    if (!out) {
      std::fprintf(stderr, "pinfall_gen_levels: cannot write %s\n", path.c_str());
      return 1;
    }
    ++written;
  }
  // The second number leaves out unchanged scenes: a repeat run with the same catalogue reports 0
  // files written.
  std::printf("%zu levels, %d files written to %s\n", rows.size(), written, out_dir.c_str());
  if (check) {
    pf::set_log_quiet(true);
    // Goes through every row again, so scenes skipped above as unchanged are loaded too.
    for (const auto& row : rows) {
      std::string path = out_dir + "/level" + std::to_string(row.level) + ".json";
      try {
        // Declared before the engine that takes it, so it is destroyed after it.
        pf::Store store;
        pf::Engine e(store);
        // The registry is not a local of this loop like the store and engine, so it is reset
        // explicitly before each load.
        pf::Registry::get().reset_statics();
        std::string err;
        if (!e.load(path, &err)) {
          std::fprintf(stderr, "pinfall_gen_levels: %s\n", err.c_str());
          return 1;
        }
      } catch (const std::exception& ex) {
        std::fprintf(stderr, "pinfall_gen_levels: %s: %s\n", path.c_str(), ex.what());
        return 1;
      }
    }
    std::printf("all %zu scenes load\n", rows.size());
  }
  return 0;
}
