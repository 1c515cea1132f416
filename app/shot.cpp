#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "engine/platform/player_keeping.h"
#include "engine/render/render.h"
#include "engine/services/services.h"
#include "engine/scene/ui.h"
#include "engine/platform/advert_overlay.h"
#include "engine/platform/notice_overlay.h"

namespace pf {

namespace {

struct Tap {
  float x, y;
  long long frame;
};

// X,Y@FRAME: reference pixels as decimal numbers, FRAME a whole number from 1.
bool parse_tap(const std::string& s, Tap& t) {
  size_t comma = s.find(','), at = s.find('@');
  if (comma == std::string::npos || at == std::string::npos || at < comma) return false;
  return parse_float32(std::string_view(s).substr(0, comma), t.x) &&
         parse_float32(std::string_view(s).substr(comma + 1, at - comma - 1), t.y) &&
         parse_whole(std::string_view(s).substr(at + 1), 1, kMaxFrames, t.frame);
}

struct KeyPress {
  std::string name;
  long long frame;
};

// NAME@FRAME: an SDL key name (letters, digits, spaces: "Space", "Keypad Enter"), FRAME from 1.
bool parse_key(const std::string& s, KeyPress& k) {
  size_t at = s.rfind('@');
  if (at == std::string::npos || at == 0 || has_control_chars(s)) return false;
  k.name = s.substr(0, at);
  return parse_whole(std::string_view(s).substr(at + 1), 1, kMaxFrames, k.frame);
}

// WIDTHxHEIGHT, each from 1 to 8192.
bool parse_size(const std::string& s, int& w, int& h) {
  size_t x = s.find_first_of("xX");
  long long a = 0, b = 0;
  if (x == std::string::npos || !parse_whole(std::string_view(s).substr(0, x), 1, 8192, a) ||
      !parse_whole(std::string_view(s).substr(x + 1), 1, 8192, b))
    return false;
  w = int(a);
  h = int(b);
  return true;
}

// An option that may be given again: each value read by `parse` and added to `list`.
template <class T>
auto each_into(std::vector<T>& list, bool (*parse)(const std::string&, T&)) {
  return [&list, parse](const std::string& v, std::string&) {
    T item;
    if (!parse(v, item)) return false;
    list.push_back(item);
    return true;
  };
}

const char* kUsage =
    "usage: pinfall shot --scene NAME [--frames N] [--seed S] [--touch X,Y@FRAME ...] "
    "[--key NAME@FRAME ...] [--size WxH] [--setting KEY=VALUE ...] [--store PATH | --memory] --out FILE.png\n";

}  // namespace

// Runs a scene headless with a fixed frame time of 1/60 s and saves the picture of its last
// frame. A tap (--touch) begins in frame FRAME and ends in the next, at reference pixels X,Y
// (origin bottom-left); it presses buttons as a finger would. A key (--key) goes down in frame
// FRAME and up in the next, as the window's keyboard would give it.
int run_shot(Args args) {
  CommonOptions o;
  std::string error;
  long long frames = 1;
  std::string out;
  std::vector<Tap> taps;
  std::vector<KeyPress> keys;
  int w = kRefW, h = kRefH;
  Options p;
  add_common_options(p, o, kStoreOptions | kSeedOption | kSceneOption);
  p.whole("--frames", frames, 1, kMaxFrames).about("how many frames to run before the picture");
  p.text("--out", out, "a PNG file path").about("where the picture goes");
  p.value("--touch", "X,Y@FRAME (reference pixels, FRAME from 1 to " + std::to_string(kMaxFrames) + ")",
          each_into(taps, parse_tap), true)
      .about("a tap at a point in a frame");
  p.value("--key",
          "NAME@FRAME (an SDL key name such as Space or Down, FRAME from 1 to " + std::to_string(kMaxFrames) + ")",
          each_into(keys, parse_key), true)
      .about("a key pressed in a frame");
  p.value("--size", "WIDTHxHEIGHT (each from 1 to 8192)",
          [&](const std::string& v, std::string&) { return parse_size(v, w, h); })
      .about("the picture's size in pixels");
  // The player's settings for this picture (the kept ones are not read): --setting palette=safe.
  PlayerSettings settings;
  p.value(
       "--setting", "KEY=VALUE (language, palette, text_size, reduced_motion or aiming_guide)",
       [&](const std::string& v, std::string& why) {
         size_t eq = v.find('=');
         return eq != std::string::npos && set_setting(settings, v.substr(0, eq), v.substr(eq + 1), &why);
       },
       true)
      .about("a player setting for this picture");
  int rc = 0;
  if (!read_command_line(p, args, "pinfall shot", kUsage, rc)) return rc;
  if (o.scene.empty() || out.empty()) {
    std::fprintf(stderr, "pinfall shot: --scene and --out are needed\n%s", kUsage);
    return 2;
  }
  set_log_quiet(true);
  auto renderer = Renderer::offscreen(w, h, &error);
  if (!renderer) {
    std::fprintf(stderr, "pinfall shot: %s\n", error.c_str());
    return 1;
  }
  set_player_settings(settings);
  keep_player_settings(false);
  auto store = make_store(o);
  Engine engine(*store);
  engine.set_services(screenshot_services());
  engine.set_real_dt(1.0f / 60.0f);
  random_seed(o.seed);
  if (!engine.load(o.scene, &error)) {
    std::fprintf(stderr, "pinfall shot: %s\n", error.c_str());
    return 1;
  }
  NoticeOverlay notice;
  for (long long f = 1; f <= frames && !engine.quit_requested; ++f) {
    for (const Tap& t : taps) {
      if (t.frame != f && t.frame + 1 != f) continue;
      TouchPhase phase = t.frame == f ? TouchPhase::Began : TouchPhase::Ended;
      engine.router().touch(engine, 0, phase, {t.x, t.y});
    }
    for (const KeyPress& k : keys) {
      if (k.frame == f) engine.router().key(engine, k.name);
      if (k.frame + 1 == f) engine.router().key_up(engine, k.name);
    }
    // Only the last frame is drawn, at the point of the frame where the window draws (a picture
    // drawn whole is the same as the window's, kept and drawn again where it changed).
    if (f == frames)
      engine.render = [&] {
        Overlay over = advert_overlay(engine.services().ads().display());
        notice.add_to(over, store->notice());
        renderer->draw(*engine.scene(), &over, engine.router().focused());
      };
    engine.frame();
  }
  if (renderer->stats().frames == 0) renderer->draw(*engine.scene());  // the game quit early
  if (!renderer->save_png(out, &error)) {
    std::fprintf(stderr, "pinfall shot: %s\n", error.c_str());
    return 1;
  }
  // The warning says what could not be saved.
  return store->flush_before_exit() ? 0 : 1;
}

}  // namespace pf
