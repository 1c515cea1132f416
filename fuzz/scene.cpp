// Scene loader on any bytes: a scene or one SceneError, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pf::set_log_quiet(true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto scene = pf::load_scene_text(text, "fuzz.json", "fuzz");
    // A scene that loaded answers lookups by every path it has.
    for (const auto& o : scene->objects())
      if (o->exists() && !scene->find(o->path())) __builtin_trap();
  } catch (const pf::SceneError& e) {
    // The one allowed failure; it names the file.
    if (std::string(e.what()).rfind("fuzz.json: ", 0) != 0) __builtin_trap();
  }
  pf::take_log();
  return 0;
}
