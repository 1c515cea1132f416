#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/services.h"
#include "engine/ui.h"

namespace pf {

namespace {

struct Tap {
  float x, y;
  long frame;
};

bool parse_tap(const std::string& s, Tap& t) {
  char* end = nullptr;
  t.x = std::strtof(s.c_str(), &end);
  if (end == s.c_str() || *end != ',') return false;
  const char* p = end + 1;
  t.y = std::strtof(p, &end);
  if (end == p || *end != '@') return false;
  p = end + 1;
  t.frame = std::strtol(p, &end, 10);
  return end != p && *end == 0 && t.frame >= 1;
}

bool parse_size(const std::string& s, int& w, int& h) {
  char* end = nullptr;
  w = int(std::strtol(s.c_str(), &end, 10));
  if (end == s.c_str() || (*end != 'x' && *end != 'X')) return false;
  const char* p = end + 1;
  h = int(std::strtol(p, &end, 10));
  return end != p && *end == 0 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

const char* kUsage =
    "usage: pinfall shot --scene NAME [--frames N] [--seed S] [--touch X,Y@FRAME ...] "
    "[--size WxH] [--store PATH | --memory] --out FILE.png\n";

}  // namespace

// Runs a scene headless with a fixed frame time of 1/60 s and saves the picture of its last
// frame. A tap (--touch) begins in frame FRAME and ends in the next, at reference pixels X,Y
// (origin bottom-left); it presses buttons as a finger would.
int run_shot(Args args) {
  CommonOptions o;
  std::string error;
  if (!take_common_options(args, o, error)) {
    std::fprintf(stderr, "pinfall shot: %s\n", error.c_str());
    return 2;
  }
  long frames = 1;
  std::string out;
  std::vector<Tap> taps;
  int w = kRefW, h = kRefH;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "pinfall shot: %s needs a value\n%s", a.c_str(), kUsage);
      return 2;
    }
    const std::string& v = args[++i];
    if (a == "--frames") {
      char* end = nullptr;
      frames = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || frames < 1) {
        std::fprintf(stderr, "pinfall shot: --frames takes a whole number from 1, not '%s'\n", v.c_str());
        return 2;
      }
    } else if (a == "--out") {
      out = v;
    } else if (a == "--touch") {
      Tap t;
      if (!parse_tap(v, t)) {
        std::fprintf(stderr, "pinfall shot: --touch takes X,Y@FRAME (FRAME from 1), not '%s'\n", v.c_str());
        return 2;
      }
      taps.push_back(t);
    } else if (a == "--size") {
      if (!parse_size(v, w, h)) {
        std::fprintf(stderr, "pinfall shot: --size takes WIDTHxHEIGHT, not '%s'\n", v.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "pinfall shot: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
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
  auto store = make_store(o);
  Engine engine(*store);
  engine.set_services(screenshot_services());
  engine.set_real_dt(1.0f / 60.0f);
  random_seed(o.seed);
  if (!engine.load(o.scene, &error)) {
    std::fprintf(stderr, "pinfall shot: %s\n", error.c_str());
    return 1;
  }
  for (long f = 1; f <= frames && !engine.quit_requested; ++f) {
    for (const Tap& t : taps) {
      if (t.frame != f && t.frame + 1 != f) continue;
      TouchPhase phase = t.frame == f ? TouchPhase::Began : TouchPhase::Ended;
      engine.router().touch(engine, 0, phase, {t.x, t.y});
    }
    // Only the last frame is drawn, at the point of the frame where the window draws.
    // Drawn twice, as the window draws frame after frame, so that what it keeps between frames
    // (pictures scaled once) is in this picture too.
    if (f == frames)
      engine.render = [&] {
        renderer->draw(*engine.scene());
        renderer->draw(*engine.scene());
        renderer->draw_adverts(engine.services().ads().display());
      };
    engine.frame();
  }
  if (renderer->stats().frames == 0) renderer->draw(*engine.scene());  // the game quit early
  if (!renderer->save_png(out, &error)) {
    std::fprintf(stderr, "pinfall shot: %s\n", error.c_str());
    return 1;
  }
  store->flush();
  store->checkpoint();
  return 0;
}

}  // namespace pf
