// Inside engine/ includes run down only: each folder sees the folders below it and never one
// above, and only the folders that wrap a library include it. Game code includes no library the
// engine wraps. A new file that breaks the order fails here, naming the file, the line and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

// What each place may include: the engine folders below it (and its own), and the libraries it
// wraps. "frame" is engine/engine.{h,cpp}; "game" is game/.
struct Place {
  std::set<std::string> folders;
  std::set<std::string> libraries;  // SDL, box2d, sqlite
};

const std::map<std::string, Place>& places() {
  static const std::map<std::string, Place> p = [] {
    std::map<std::string, Place> m;
    m["core"] = {{"core"}, {}};
    m["scene"] = {{"core", "scene"}, {}};
    m["services"] = {{"core", "services"}, {}};
    m["physics"] = {{"core", "scene", "physics"}, {"box2d"}};
    m["render"] = {{"core", "scene", "render"}, {"SDL"}};
    m["audio"] = {{"core", "scene", "audio"}, {"SDL"}};
    m["store"] = {{"core", "scene", "store"}, {"SDL", "sqlite"}};
    m["input"] = {{"core", "scene", "services", "input"}, {}};
    m["frame"] = {{"core", "scene", "services", "physics", "render", "audio", "store", "input", "frame"}, {}};
    // The frame's recorded runs: members of the frame kept in a file of their own.
    m["record"] = m["frame"];
    m["record"].folders.insert("record");
    std::set<std::string> below_console = m["frame"].folders;
    below_console.insert("record");
    below_console.insert("console");
    m["console"] = {below_console, {}};
    std::set<std::string> all = below_console;
    all.insert("platform");
    m["platform"] = {all, {"SDL"}};
    m["game"] = {all, {}};
    m["game"].folders.insert("game");
    return m;
  }();
  return p;
}

// The place a file of the source tree belongs to ("" for one that is not checked).
std::string place_of(const std::string& rel) {
  if (rel.rfind("game/", 0) == 0) return "game";
  if (rel.rfind("engine/", 0) != 0) return "";
  std::string rest = rel.substr(7);
  size_t slash = rest.find('/');
  return slash == std::string::npos ? "frame" : rest.substr(0, slash);
}

// The place or library an include names ("" for one that is none of ours: the standard library,
// JSON, tests).
std::string target_of(const std::string& inc) {
  if (inc == "engine/engine.h") return "frame";
  if (inc.rfind("engine/", 0) == 0) return place_of(inc);
  if (inc.rfind("game/", 0) == 0) return "game";
  if (inc.rfind("SDL", 0) == 0) return "SDL";
  if (inc.rfind("box2d/", 0) == 0) return "box2d";
  if (inc == "sqlite3.h") return "sqlite";
  return "";
}

// Every include of `text` (the file `rel`) that goes against the order, one line each.
std::vector<std::string> violations(const std::string& rel, const std::string& text) {
  std::vector<std::string> out;
  std::string place = place_of(rel);
  if (place.empty()) return out;
  auto it = places().find(place);
  if (it == places().end()) {
    out.push_back(rel + ": folder '" + place + "' has no place in the order (add it to include_order_test.cpp)");
    return out;
  }
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    std::string inc = m[1], target = target_of(inc);
    if (target.empty()) continue;
    bool library = target == "SDL" || target == "box2d" || target == "sqlite";
    bool allowed = library ? it->second.libraries.count(target) > 0 : it->second.folders.count(target) > 0;
    if (!allowed)
      out.push_back(rel + ":" + std::to_string(n) + ": " + place + " includes " + inc +
                    (library ? " (a library it does not wrap)" : " (a folder above it)"));
  }
  return out;
}

TEST(IncludeOrder, TheCheckSeesAnIncludeUpwardsAndALibraryOutOfPlace) {
  struct Case {
    const char* file;
    const char* text;
    size_t found;
  };
  const Case cases[] = {
      {"engine/scene/object.cpp", "#include \"engine/engine.h\"\n", 1},
      {"engine/scene/object.cpp", "#include \"engine/core/math.h\"\n#include <vector>\n", 0},
      {"engine/core/paths.cpp", "  #  include <SDL.h>\n", 1},
      {"engine/render/render.cpp", "#include <SDL_ttf.h>\n#include \"engine/services/services.h\"\n", 1},
      {"engine/physics/bodies.cpp", "#include <box2d/box2d.h>\n#include \"engine/scene/scene.h\"\n", 0},
      {"game/play/x.cpp", "#include \"engine/engine.h\"\n#include <sqlite3.h>\n", 1},
      {"engine/newfolder/x.cpp", "", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(violations(c.file, c.text).size(), c.found) << c.file << ": " << c.text;
}

TEST(IncludeOrder, EngineAndGameFollowIt) {
  const fs::path root = test::source_dir();
  std::vector<std::string> bad;
  int files = 0;
  for (const char* top : {"engine", "game"})
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      ++files;
      std::string rel = fs::relative(entry.path(), root).generic_string();
      for (auto& v : violations(rel, test::read_file(entry.path().string()))) bad.push_back(v);
    }
  EXPECT_GT(files, 0) << "no sources found under " << root;
  std::string all;
  for (auto& b : bad) all += "\n  " + b;
  EXPECT_TRUE(bad.empty()) << "includes against the folder order:" << all;
}

}  // namespace
}  // namespace pf
