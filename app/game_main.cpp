#include <cstdio>
#include <random>

#include "app/commands.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/window.h"
#include "engine/window_settings.h"

namespace pf {

// The first scene: the splash screen once there is one.
std::string first_scene() { return find_scene_file("splash").empty() ? "level1" : "splash"; }

int run_game(Args args) {
  CommonOptions o;
  std::string error;
  bool fullscreen = false;
  Args rest;
  for (auto& a : args) {
    if (a == "--fullscreen") fullscreen = true;
    else rest.push_back(a);
  }
  args = rest;
  if (!take_common_options(args, o, error) || !args.empty()) {
    std::fprintf(stderr, "pinfall: %s\n", error.empty() ? ("unknown option " + args[0]).c_str() : error.c_str());
    return 2;
  }
  WindowOptions wo;
  wo.fullscreen = fullscreen;
  wo.app_id = PINFALL_APP_ID;
  wo.icon = "appicon_128";
  wo.settings_file = user_config_file("pinfall", "window.ini");
  auto window = Window::open(wo, &error);
  if (!window) {
    std::fprintf(stderr, "pinfall: %s; 'pinfall console' and 'pinfall shot' need no display\n", error.c_str());
    return 1;
  }
  // The terminal shows warnings and errors only.
  set_log_quiet(true);
  auto store = make_store(o);
  Engine engine(*store);
  engine.set_services(desktop_services());
  random_seed(o.seed_given ? o.seed : (uint64_t(std::random_device{}()) << 32 | std::random_device{}()));
  std::string audio_error;
  if (auto audio = open_sdl_audio(&audio_error)) {
    engine.set_audio(std::move(audio));
  } else {
    std::fprintf(stderr, "pinfall: warning: no sound (%s); playing silent\n", audio_error.c_str());
    engine.set_audio(std::make_unique<SilentAudio>());
  }
  if (!engine.load(o.scene.empty() ? first_scene() : o.scene, &error)) {
    std::fprintf(stderr, "pinfall: %s\n", error.c_str());
    return 1;
  }
  window->run(engine);
  store->flush();
  store->checkpoint();
  return 0;
}

}  // namespace pf
