// Scene files on any bytes, the whole way: written to a file and loaded as the platform loads a
// scene, its objects activated (bodies made), copies of its templates made in play, and a few
// frames run with physics. A scene or one error naming the file, never a crash, a hang or a leak.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace {

// A folder of this process's own, which is also the only scene folder: a component that loads a
// scene by name finds this file or nothing.
const std::string& folder() {
  static const std::string dir = [] {
    std::string d = "/tmp/pinfall_fuzz_scene_" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    pf::override_scene_dirs({d});
    return d;
  }();
  return dir;
}

void frames(pf::Engine& e, int n) {
  for (int i = 0; i < n && e.scene() && !e.quit_requested; ++i) e.frame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pf::set_log_quiet(true);
  pf::Registry::get().reset_statics();
  pf::random_seed(1);
  const std::string file = folder() + "/fuzz.json";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  {
    pf::Store store;
    pf::Engine engine(store);
    engine.set_real_dt(1.0f / 60.0f);
    std::string error;
    if (!engine.load("fuzz", &error)) {
      // The one allowed failure; it names the file.
      if (error.rfind(file + ": ", 0) != 0) __builtin_trap();
    } else {
      pf::Scene& scene = *engine.scene();
      // Names are unique among siblings: every object is found by its path.
      for (const auto& o : scene.objects())
        if (o->exists() && scene.find(o->path()) != o.get()) __builtin_trap();
      frames(engine, 3);
      // Copies of templates, in play: made, run, destroyed, and made again from the pool.
      std::vector<std::string> names;
      for (const auto& [name, t] : scene.templates())
        if (names.size() < 4) names.push_back(name);
      for (const std::string& name : names) {
        if (engine.scene() != &scene) break;
        const pf::Template* t = scene.find_template(name);
        pf::Object* copy = pf::instantiate(*t, {0, 1, 0}, pf::Quat{});
        frames(engine, 1);
        if (engine.scene() != &scene) break;
        pf::destroy(copy);
        frames(engine, 1);
        if (engine.scene() == &scene) pf::instantiate(*t, {1, 0, 0}, pf::Quat{});
      }
      frames(engine, 3);
    }
  }
  pf::take_log();
  pf::Registry::get().reset_statics();
  return 0;
}
