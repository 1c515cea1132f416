#include <signal.h>

#include <cstdio>
#include <random>

#include "app/commands.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/scene.h"
#include "engine/services/services.h"
#include "engine/core/stop_signals.h"
#include "engine/platform/window.h"
#include "engine/platform/player_keeping.h"
#include "engine/platform/window_settings.h"

namespace pf {

// The first scene: the splash screen once there is one.
std::string first_scene() { return find_scene_file("splash").empty() ? "level1" : "splash"; }

namespace {
const char* kUsage =
    "usage: pinfall [--scene NAME] [--store PATH | --memory] [--seed N] [--fullscreen] [--renderer software|accelerated|auto]   play in a window\n"
    "       pinfall console [--store PATH | --memory] [--seed N] [--dt S] [SCRIPT]   commands, one a line, without a window\n"
    "       pinfall shot --scene NAME --out FILE.png [...]   a picture of a scene\n"
    "       pinfall playtest [...]   every level played by the bot\n"
    "       pinfall --version\n"
    "       pinfall COMMAND --help   the options of a command\n";
}  // namespace

int run_game(Args args) {
  CommonOptions o;
  std::string error;
  bool fullscreen = false;
  Options p;
  add_common_options(p, o, kStoreOptions | kSeedOption | kSceneOption);
  p.flag("--fullscreen", fullscreen).about("start in fullscreen");
  RendererChoice renderer = RendererChoice::Auto;
  p.value("--renderer", "software, accelerated or auto", [&](const std::string& v, std::string&) {
     return parse_renderer_choice(v, renderer);
   }).about("how the window draws");
  int rc = 0;
  if (!read_command_line(p, args, "pinfall", kUsage, rc)) return rc;
  WindowOptions wo;
  wo.fullscreen = fullscreen;
  wo.renderer = renderer;
  wo.app_id = PINFALL_APP_ID;
  wo.icon = "appicon_128";
  wo.settings_file = user_config_file("pinfall", "window.ini");
  // What the frames use lives on the heap: in a web page the loop outlives this function.
  struct Game {
    std::unique_ptr<Window> window;
    std::unique_ptr<Store> store;
    std::unique_ptr<Engine> engine;
  };
  auto game = std::make_unique<Game>();
  // The terminal shows warnings and errors only; the log file has every line.
  set_log_quiet(true);
  game->window = Window::open(wo, &error);
  if (!game->window) {
    std::fprintf(stderr, "pinfall: %s; 'pinfall console' and 'pinfall shot' need no display\n", error.c_str());
    return 1;
  }
  start_crash_trail(o, true);
  // A closed terminal quits as the window's close button does (SDL does so for SIGTERM and
  // SIGINT): the progress is saved first.
  catch_stop_signals({SIGHUP});
  keep_player_settings(true);
  game->store = make_store(o);
  game->engine = std::make_unique<Engine>(*game->store);
  Engine& engine = *game->engine;
  engine.set_services(platform_services());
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
  Game* g = game.release();
  g->window->run(engine, [g] {
    g->store->flush_before_exit();  // its warning says what could not be saved
    delete g;  // the engine first, the window last
  });
  return 0;
}

}  // namespace pf
