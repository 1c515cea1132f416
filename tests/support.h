// Shared test helpers: a fresh engine on a memory store, with every class-wide variable back at
// its class-load value, and scenes built from inline JSON.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"

namespace pf::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::get().reset_statics();
    set_log_quiet(true);
    take_log();
    random_seed(1);
    engine = std::make_unique<Engine>(store);
  }
  void TearDown() override {
    engine.reset();
    Registry::get().reset_statics();
  }
  // A fresh game: nothing of the last one (scene, store, class-wide values) stays.
  void fresh() {
    engine.reset();
    Registry::get().reset_statics();
    store.clear();
    take_log();
    engine = std::make_unique<Engine>(store);
  }
  // Builds a scene from JSON text and opens it (creation steps run; no frame yet).
  Scene& open(const std::string& json, const std::string& name = "test") {
    engine->open(load_scene_text(json, name + ".json", name));
    return *engine->scene();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame();
  }
  Object& obj(const std::string& path) {
    Object* o = engine->scene()->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& comp(const std::string& path) {
    T* c = obj(path).get<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }

  Store store;
  std::unique_ptr<Engine> engine;
};

// A fresh directory under /tmp, removed with everything in it when the test ends.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& prefix = "pinfall_test") {
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    const char* p = mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    path = p;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Scene files are looked for in a fresh folder of their own only, for as long as this lives.
struct SceneFolder {
  TempDir dir;
  explicit SceneFolder(const std::string& prefix) : dir(prefix) { override_scene_dirs({dir.path.string()}); }
  ~SceneFolder() { override_scene_dirs({}); }
  SceneFolder(const SceneFolder&) = delete;
  SceneFolder& operator=(const SceneFolder&) = delete;
  // Scene NAME comes into the folder.
  void put(const std::string& name, const std::string& text = R"({"objects": []})") const {
    std::ofstream(dir.file(name + ".json")) << text;
  }
};

// The whole of a file, as bytes; "" where it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The directory of the source tree's scenes and test fixtures.
inline std::string source_dir() { return PINFALL_SOURCE_DIR; }

}  // namespace pf::test
