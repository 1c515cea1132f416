// The web back end: the game on the page's canvas, built with emscripten.
//
// - The canvas is sized by the page's style (the whole viewport); SDL takes that size when the
//   window opens and follows it on resizes and orientation changes, at the device pixel ratio.
// - The browser calls step() on its animation frames (emscripten_set_main_loop_arg), at most 60
//   a second. A frame that changed nothing draws nothing. Once the screen is calm or still
//   (pacing.h) the loop stops asking for animation frames and sleeps until the next calm frame,
//   the idle tick or a timed sequence; any input wakes it at once (the page calls pinfall_wake).
// - The store's folder (SDL's pref path, under /libsdl) is an IndexedDB file system mounted by the
//   page before main. When the store's files change, they are copied to IndexedDB after the
//   frame; a copy still running makes the next one wait for it, so a frame never waits. Hiding
//   or leaving the page flushes the store and copies at once (no frame runs while hidden).
// - Back: the page keeps a history entry while the back key has something to do here (a level to
//   pause, a panel or chapter page to close: back_button in engine/scene/ui.h) and hands the
//   browser's back to the game as the back key (pinfall_back); on the hub's main view back leaves
//   the page, as browsers expect.
// - The data comes in parts (web/shell.html): what the splash needs before the first frame, then the
//   hub, then each chapter's levels. A scene whose part is still on its way waits (Engine::
//   scene_on_its_way): the page fetches that part first and shows a short wait while the game asks
//   for it (waiting(name)); the load goes on once the part is in the file system.
// - A page has nothing to quit to: the services say so, and the game offers no Quit.
// - Links open in a new tab with no opener, behind the same checks as on the desktop; there is no
//   package manager, so app launches fall back to their web address; adverts are placeholders.
// - The page hears from us through Module.pinfall (web/shell.html): firstFrame(), frame(ms,
//   drawn), scene(name), back(can), sceneComing(name), waiting(name), ended(); web/pre.js copies
//   the store. pinfall_console(line)
//   runs one console command on the running game (the browser test and the developer tools read
//   its state so).
//
// Limits: audio starts with the first touch or key (browsers hold it until then).
#ifndef __EMSCRIPTEN__
#error "web.cpp is the emscripten back end"
#endif

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <string>

#include "engine/console/console.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/pacing.h"
#include "engine/scene/scene.h"
#include "engine/scene/ui.h"
#include "engine/services/services.h"

// clang-format off
EM_JS(void, page_first_frame, (), { if (Module.pinfall) Module.pinfall.firstFrame(); });
EM_JS(void, page_frame, (double script_ms, int drawn), { if (Module.pinfall) Module.pinfall.frame(script_ms, !!drawn); });
EM_JS(void, page_back, (int can), { if (Module.pinfall) Module.pinfall.back(!!can); });
// The loop sleeps: no animation frame is asked for until `ms` have passed or input comes.
EM_JS(void, page_sleep, (double ms), {
  var loop = Module.pinfallLoop || (Module.pinfallLoop = { timer: null, sleeping: false, sleeps: 0 });
  loop.sleeping = true;
  loop.sleeps++;
  loop.timer = setTimeout(function() { _pinfall_wake(0); }, ms);
});
EM_JS(void, page_scene, (const char* name), { if (Module.pinfall) Module.pinfall.scene(UTF8ToString(name)); });
EM_JS(int, page_scene_coming, (const char* name), {
  return Module.pinfall && Module.pinfall.sceneComing(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(void, page_waiting, (const char* name), { if (Module.pinfall) Module.pinfall.waiting(UTF8ToString(name)); });
EM_JS(void, page_sync, (), { pinfallSyncStore(); });
EM_JS(void, page_ended, (), { if (Module.pinfall) Module.pinfall.ended(); });
EM_JS(void, page_alert, (const char* text), { window.alert(UTF8ToString(text)); });
EM_JS(void, page_open_link, (const char* link), {
  window.open(UTF8ToString(link), '_blank', 'noopener,noreferrer');
});
EM_JS(void, page_on_leave, (), {
  // pagehide comes when the page is left or put in the back-forward cache; visibilitychange when
  // the tab is hidden (the last moment a phone is sure to give).
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible') _pinfall_leave();
  });
  window.addEventListener('pagehide', () => _pinfall_leave());
});
// clang-format on

namespace pf {

// ---------------------------------------------------------------- the window

bool backend_can_open(std::string*) {
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  return true;
}

void backend_window_size(int& w, int& h, Uint32& flags) {
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  // The renderer draws in 2D: no depth buffer for the browser to clear and keep each frame.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  double cw = 0, ch = 0;
  if (emscripten_get_element_css_size("#canvas", &cw, &ch) == EMSCRIPTEN_RESULT_SUCCESS && cw >= 1 && ch >= 1) {
    w = int(cw);
    h = int(ch);
  }
}

// WebGL, through SDL; the browser's own canvas if there is none.
SDL_Renderer* backend_renderer(SDL_Window* win, RendererChoice, std::string* how) {
  if (SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
    *how = "accelerated";
    return r;
  }
  *how = "software";
  return SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
}

void backend_opened(Window::Impl&) {}

namespace {

struct Page {
  Window* window = nullptr;
  Window::Impl* impl = nullptr;
  Engine* engine = nullptr;
  std::function<void()> done;
  uint64_t saves = 0;
  const Scene* scene = nullptr;
  int can_back = -1;  // what the page was last told (-1: nothing yet)
  std::string waiting;  // the scene a requested load waits for, as the page was last told
  double due = 0;     // a sleeping loop's next frame (seconds); 0 once input came
  bool first = true;
  bool running = false;
};
Page g_page;

// Copies the store's files to IndexedDB when they changed.
void sync_if_saved() {
  uint64_t n = g_page.engine->store().saves();
  if (n == g_page.saves) return;
  g_page.saves = n;
  page_sync();
}

}  // namespace

// Whether the back key does something here: closes the full-screen advert, or presses a back or
// pause button.
bool back_has_work(Engine& e) {
  return e.services().ads().display().interstitial_visible || (e.scene() && back_button(*e.scene()));
}

namespace {

// Tells the page whether back has work here. Looked at only when the picture or the scene
// changed (nothing else changes it).
void tell_back(bool looked_again) {
  Page& p = g_page;
  if (!looked_again && p.can_back >= 0) return;
  bool can = back_has_work(*p.engine);
  if (int(can) == p.can_back) return;
  p.can_back = can;
  page_back(can);
}

// How long the loop may sleep before the next frame (0: the next animation frame).
double sleep_seconds() {
  Page& p = g_page;
  Window::Impl& w = *p.impl;
  if (w.paused) return 0.25;  // hidden: the page wakes us when it shows again
  double now = now_seconds();
  FrameWait wait = frame_wait(w.still_frames, w.frame_start + kFramePeriod - now, p.engine->seconds_to_timed_change(),
                              w.calm_frames, w.frame_start + kCalmPeriod - now);
  // Sooner than an animation frame: take the next one.
  return wait.idle && wait.seconds > kFramePeriod ? wait.seconds : 0;
}

void sleep_until(double due, double now) {
  g_page.due = due;
  emscripten_pause_main_loop();
  page_sleep((due - now) * 1000.0);
}

void page_step(void*) {
  Page& p = g_page;
  // A timer may fire a little early: the calm rate is a promise, input alone comes sooner.
  if (p.due > 0) {
    double now = now_seconds();
    if (now < p.due - 0.0005) return sleep_until(p.due, now);
    p.due = 0;
  }
  const double t0 = emscripten_get_now();
  const bool go = p.window->step(*p.engine);
  const double script = emscripten_get_now() - t0;
  sync_if_saved();
  if (!go) {
    // Only the console's quit gets here: the game itself offers no Quit in a page.
    emscripten_cancel_main_loop();
    p.running = false;
    p.engine->store().flush();
    p.engine->store().checkpoint();
    page_sync();
    page_ended();
    std::function<void()> done = std::move(p.done);
    p = Page{};
    if (done) done();
    return;
  }
  bool new_scene = p.engine->scene() != p.scene;
  if (new_scene) {
    p.scene = p.engine->scene();
    page_scene(p.scene ? p.scene->name().c_str() : "");
  }
  const bool drawn = !p.impl->paused && p.impl->still_frames == 0;
  tell_back(new_scene || drawn);
  // Past a frame's end a requested load is still there only while it waits for its part.
  if (p.engine->pending_load() != p.waiting) {
    p.waiting = p.engine->pending_load();
    page_waiting(p.waiting.c_str());
  }
  if (p.first) {
    p.first = false;
    page_first_frame();
  }
  page_frame(script, drawn);
  double sleep = sleep_seconds();
  if (sleep > 0) {
    double now = now_seconds();
    sleep_until(now + sleep, now);
  }
}

}  // namespace

void Window::run(Engine& e, std::function<void()> done) {
  g_page.window = this;
  g_page.impl = impl_.get();
  g_page.engine = &e;
  e.services().set_can_quit(false);
  e.scene_on_its_way = [](const std::string& name) { return page_scene_coming(name.c_str()) != 0; };
  g_page.done = std::move(done);
  g_page.saves = e.store().saves();
  g_page.running = true;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    page_on_leave();
  }
  // Frames come with the browser's animation frames; this returns at once.
  emscripten_set_main_loop_arg(page_step, nullptr, 0, false);
}

// ---------------------------------------------------------------- outside services

namespace {

class PageLinkOpener : public LinkOpener {
 protected:
  // The filter in LinkOpener::open has logged the link and let it through; an app link goes as
  // its web address (engine/services/services.h, page_address).
  void open_allowed(const std::string& link, const std::string& web_address) override {
    std::string address = page_address(link, web_address);
    if (address != link) log_line("opening its web address " + link_for_log(address));
    page_open_link(address.c_str());
  }
};

// A page has no package manager with apps in it: every launch falls back to its web address.
class PageAppBridge : public RecordingAppBridge {};

}  // namespace

std::unique_ptr<Services> platform_services() {
  return std::make_unique<Services>(std::make_unique<PageLinkOpener>(), std::make_unique<PageAppBridge>(),
                                    placeholder_ads());
}

// The page's canvas is as large as the browser says.
bool backend_shown_size(SDL_Window*, int&, int&) { return false; }

}  // namespace pf

// The page is hidden or left: no frame may come again, so save now.
extern "C" EMSCRIPTEN_KEEPALIVE void pinfall_leave() {
  if (!pf::g_page.running) return;
  pf::Store& store = pf::g_page.engine->store();
  store.flush();
  store.checkpoint();
  pf::sync_if_saved();
}

// A sleeping loop asks for the next animation frame: its timer is up (input 0), or input came,
// the page was shown again or turned (input 1: the frame comes at once).
extern "C" EMSCRIPTEN_KEEPALIVE void pinfall_wake(int input) {
  if (!pf::g_page.running) return;
  if (input) pf::g_page.due = 0;
  bool sleeping = EM_ASM_INT({
    var loop = Module.pinfallLoop;
    if (!loop || !loop.sleeping) return 0;
    loop.sleeping = false;
    if (loop.timer !== null) clearTimeout(loop.timer);
    loop.timer = null;
    return 1;
  });
  if (sleeping) emscripten_resume_main_loop();
}

// The browser's back: the game's back key (a level pauses, a panel or chapter page closes).
// Answers whether the back key had anything to do.
extern "C" EMSCRIPTEN_KEEPALIVE int pinfall_back() {
  pf::Page& p = pf::g_page;
  if (!p.running) return 0;
  pf::Engine& e = *p.engine;
  bool can = pf::back_has_work(e);
  if (can) {
    e.router().key(e, "AC Back");
    e.router().key_up(e, "AC Back");
    p.impl->calm_frames = 0;
    p.can_back = -1;  // told again after the frame that answers it
  }
  pinfall_wake(1);
  return can;
}

// The page holds the game (a phone turned sideways shows a "turn your phone" picture) or lets it
// go on: held, it runs as a hidden window does (a level pauses; no frames, no sound).
extern "C" EMSCRIPTEN_KEEPALIVE void pinfall_hold(int on) {
  pf::Page& p = pf::g_page;
  if (!p.running) return;
  if (on) p.impl->stop_frames(*p.engine);
  else p.impl->resume_frames(*p.engine);
  pinfall_wake(1);
}

// A recorded run sent as a link (the address's #replay=...): it plays from the next frame; one
// that cannot be played (another version of the level, a damaged link) says why instead of
// playing something else. Answers 1 while its level's part is still on its way (the page hands
// the link over again when a part comes in), else 0.
extern "C" EMSCRIPTEN_KEEPALIVE int pinfall_play_link(const char* link) {
  pf::Engine* e = pf::g_page.engine;
  if (!e || !link) return 0;
  pf::RunRecord run;
  std::string why;
  bool read = pf::run_from_link(link, run, why);
  if (read && pf::find_scene_file(run.scene).empty() && e->scene_on_its_way && e->scene_on_its_way(run.scene)) return 1;
  if (!read || !e->play_run(run, "main_level", false, &why)) page_alert(("This replay cannot be played: " + why).c_str());
  return 0;
}

// The page's console: one command on the running game, its one-line answer.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pinfall_console(const char* line) {
  static std::string answer;
  if (!pf::g_page.engine) {
    answer = "error: the game is not running";
    return answer.c_str();
  }
  pf::Console console(*pf::g_page.engine);
  answer = console.run(line ? line : "");
  return answer.c_str();
}
