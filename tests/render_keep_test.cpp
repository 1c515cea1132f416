// The kept picture: drawing only what changed must give, frame after frame, the picture that
// drawing everything gives. Each case plays a scene with two software renderers, one keeping its
// picture and one drawing it whole, and compares them after every frame.
#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include <cstdint>
#include <random>

#include "engine/render/render.h"
#include "engine/platform/notice_overlay.h"
#include "engine/core/paths.h"
#include "engine/render/internal.h"
#include "engine/scene/scene.h"
#include "engine/services/services.h"
#include "tests/support.h"
#include "engine/platform/advert_overlay.h"

namespace pf {
namespace {

// A component that changes the look of the scene's objects on a timetable, one kind of change
// after another: what the kept picture must notice.
struct Fiddle : Component {
  int n = 0;
  void update() override {
    ++n;
    Scene& s = scene();
    auto find = [&](const char* path) { return s.find(path); };
    if (Object* o = find("spinner")) o->rotate_local_z(7.3f);                           // turns
    if (Object* o = find("drifter")) o->set_position({-4.0f + 0.11f * float(n), 1, 0});  // moves
    if (Object* o = find("sweeper")) o->set_position({-14.0f + 0.35f * float(n), -1, 0});  // comes in, crosses, goes out
    if (n == 10) find("blinker")->set_active(false);                                    // goes
    if (n == 12) find("tinted")->set_size({0.8f, 1.6f});                                // another size
    if (n == 15) find("high")->set_layer(0);                                            // still over: made later
    if (n == 18) find("low")->set_order(2);                                             // over it now
    if (n == 22) find("group")->set_active(false);                                      // goes with its children
    if (n == 28) find("group")->set_active(true);
    if (n == 33) find("group")->set_local_position({1, 4, 0});                          // its children move
    if (n == 38) find("group/g2")->set_parent(nullptr);                                 // a root of its own
    if (n == 20) find("blinker")->set_active(true);                                     // comes back
    if (n == 25) find("low")->set_layer(5);                                             // over the other now
    if (n == 30) find("tinted")->set_color({0.2f, 0.9f, 0.3f, 0.5f});                    // colour and alpha
    if (n == 35) find("tinted")->set_sprite("peg_red");                                 // another picture
    if (n == 40) find("Canvas/label")->text->set("forty");                              // a new text
    if (n == 42) clone(*find("tinted"), {-1, -4, 0}, {}, find("group"))->name = "copy";  // made in play
    if (n == 45) find("Canvas/button")->button->pressed = true;                         // pressed look
    if (n == 47) destroy(find("group/copy"));
    if (n == 50) find("Canvas/button")->button->pressed = false;
    if (n == 55) find("Canvas/button")->button->interactable = false;                   // greyed
    if (n == 60) find("mirrored")->set_local_scale({-1, 1, 1});                         // mirrored
    if (n == 65) destroy(find("drifter"));
    if (n == 70) find("Canvas/label")->set_local_euler({0, 0, 20});                     // a turned text
    if (n == 75) find("Main Camera")->set_position({0.5f, 0, -10});                     // the view moves
    if (n == 80) find("Main Camera")->camera->background = {0.3f, 0.1f, 0.1f, 1};
    if (n == 84) find("blinker")->set_ui(true);                                         // off to the canvas
    if (n == 87) find("blinker")->set_ui(false);                                        // and back
  }
};
PF_REGISTER(Fiddle, nullptr);

const char* kFiddleScene = R"({"objects": [
  {"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 8, "background": "#203040"}},
  {"name": "ground", "pos": [0, -6], "size": [16, 2], "sprite": "ground"},
  {"name": "spinner", "pos": [-2, 3], "size": [3, 0.4], "sprite": "bar", "color": "#B8E986"},
  {"name": "drifter", "pos": [-4, 1], "size": [1, 1], "sprite": "ball"},
  {"name": "sweeper", "pos": [-14, -1], "size": [3.5, 2.5], "sprite": "peg_red", "color": "#FFFFFFB0"},
  {"name": "blinker", "pos": [2, 1], "size": [1.5, 1.5], "sprite": "pin"},
  {"name": "low", "pos": [0, -2], "size": [2, 2], "sprite": "white", "color": "#FF0000"},
  {"name": "high", "pos": [0.8, -2.5], "size": [2, 2], "sprite": "white", "color": "#0000FF", "layer": 1},
  {"name": "tinted", "pos": [3, -3], "size": [1.2, 1.2], "sprite": "pin"},
  {"name": "mirrored", "pos": [-3, -3], "size": [1.5, 1.5], "sprite": "ball"},
  {"name": "group", "pos": [3, 4], "children": [
    {"name": "g1", "pos": [-0.6, 0], "size": [1, 1], "sprite": "peg_yellow"},
    {"name": "g2", "pos": [0.6, 0], "size": [1, 1], "sprite": "white", "color": "#FFAA00"}]},
  {"name": "fiddler", "components": [{"type": "Fiddle"}]},
  {"name": "Canvas", "ui": true, "children": [
    {"name": "label", "pos": [360, 1100], "size": [400, 60], "text": {"text": "ten", "size": 40}},
    {"name": "button", "pos": [360, 300], "size": [300, 90], "sprite": "button", "color": "#5BC46A",
     "button": {}, "text": {"text": "Press", "size": 36},
     "children": [{"name": "icon", "pos": [120, 0], "size": [48, 48], "sprite": "icon_star"}]}]}]})";

// A field many screens tall, the camera going down it and back up: what leaves the screen and
// comes back, what comes in while the camera stands, what changed while off the screen.
struct Scroll : Component {
  int n = 0;
  void update() override {
    ++n;
    Scene& s = scene();
    Object* cam = s.find("Main Camera");
    if (n <= 40) cam->set_position({0, -1.7f * float(n), -10});
    if (n >= 60) cam->set_position({0, -68 + 1.4f * float(n - 60), -10});
    if (n > 40 && n < 60) s.find("stray")->set_position({-7 + 0.35f * float(n - 40), -68, 0});  // in, the camera still
    if (n == 45) s.find("col/p1")->set_layer(2);                 // off the screen: over its neighbour once back
    if (n == 50) s.find("col/p7")->set_sprite("peg_red");         // another picture, off the screen
    if (n == 52) s.find("big")->set_local_scale({2.5f, 2.5f, 1});  // its child grows, off the screen
  }
};
PF_REGISTER(Scroll, nullptr);

std::string scroll_scene() {
  std::string pins;
  for (int i = 0; i < 200; ++i)
    pins += std::string(i ? ", " : "") + "{\"name\": \"p" + std::to_string(i) + "\", \"pos\": [" +
            std::to_string(-4 + 2 * (i % 5) + (i / 5 % 2)) + ", " + std::to_string(-2 * (i / 5)) +
            "], \"size\": [0.9, 0.9], \"sprite\": \"pin\"}";
  return R"({"objects": [
  {"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 8, "background": "#16324F"}},
  {"name": "wall", "pos": [-5.2, -40], "size": [0.5, 100], "sprite": "wall", "color": "#5C7C99"},
  {"name": "bar", "pos": [9, -20], "rot": 35, "size": [16, 0.5], "sprite": "bar"},
  {"name": "over", "pos": [-2, 0], "size": [1.2, 1.2], "sprite": "white", "color": "#FFAA00", "layer": 1},
  {"name": "stray", "pos": [-7, -68], "size": [1, 1], "sprite": "ball"},
  {"name": "edge", "pos": [0, -76.47], "size": [1, 1], "sprite": "white", "color": "#E0E0E0"},
  {"name": "corner", "pos": [3, -76.677], "rot": 45, "size": [1, 1], "sprite": "white", "color": "#E0E0E0"},
  {"name": "big", "pos": [2, -10], "children": [{"name": "c", "size": [0.6, 0.6], "sprite": "peg_yellow"}]},
  {"name": "scroller", "components": [{"type": "Scroll"}]},
  {"name": "col", "children": [)" + pins + "]}]}";
}

struct KeepCase {
  const char* name;
  std::function<void(test::EngineTest&)> open;  // opens the scene
  int frames;
  std::function<void(Engine&, int)> input;  // before frame f (from 1)
  int w = kRefW, h = kRefH;
  int every = 1;  // the kept picture is drawn every so many frames only: it must catch up
};

class KeptPictureTest : public test::EngineTest {
 public:
  Scene& open_text(const std::string& json) { return open(json); }
  bool load(const std::string& name) { return engine->load(name); }
};

std::vector<KeepCase> keep_cases() {
  auto tap = [](float x, float y, int at) {
    return [=](Engine& e, int f) {
      if (f == at) e.router().touch(e, 0, TouchPhase::Began, {x, y});
      if (f == at + 3) e.router().touch(e, 0, TouchPhase::Ended, {x, y});
    };
  };
  return {
      {"every kind of change", [](test::EngineTest& t) { static_cast<KeptPictureTest&>(t).open_text(kFiddleScene); }, 90,
       nullptr},
      {"every kind of change, letterboxed", [](test::EngineTest& t) { static_cast<KeptPictureTest&>(t).open_text(kFiddleScene); },
       90, nullptr, 500, 1100},
      {"every kind of change, drawn every 7th frame",
       [](test::EngineTest& t) { static_cast<KeptPictureTest&>(t).open_text(kFiddleScene); }, 90, nullptr, kRefW, kRefH, 7},
      {"a field many screens tall, scrolled down and back",
       [](test::EngineTest& t) { static_cast<KeptPictureTest&>(t).open_text(scroll_scene()); }, 120, nullptr},
      {"a field many screens tall, scrolled, letterboxed",
       [](test::EngineTest& t) { static_cast<KeptPictureTest&>(t).open_text(scroll_scene()); }, 120, nullptr, 900, 1100},
      {"level 1 launched", [](test::EngineTest& t) { ASSERT_TRUE(static_cast<KeptPictureTest&>(t).load("level1")); }, 150,
       [](Engine& e, int f) {
         if (f == 2) e.input().push_click(e.scene()->find("Canvas/Launch"));
       }},
      {"level 1 launched, drawn every 3rd frame",
       [](test::EngineTest& t) { ASSERT_TRUE(static_cast<KeptPictureTest&>(t).load("level1")); }, 150,
       [](Engine& e, int f) {
         if (f == 2) e.input().push_click(e.scene()->find("Canvas/Launch"));
       },
       kRefW, kRefH, 3},
      {"level 7's slanted bars, the ball passing them",
       [](test::EngineTest& t) { ASSERT_TRUE(static_cast<KeptPictureTest&>(t).load("level7")); }, 150,
       [](Engine& e, int f) {
         if (f == 2) e.input().push_click(e.scene()->find("Canvas/Launch"));
       }},
      {"level 16's turning bars", [](test::EngineTest& t) { ASSERT_TRUE(static_cast<KeptPictureTest&>(t).load("level16")); },
       60, nullptr},
      {"the hub, a chapter opened, the focus ring walked",
       [](test::EngineTest& t) { ASSERT_TRUE(static_cast<KeptPictureTest&>(t).load("main_level")); }, 100,
       [tap](Engine& e, int f) {
         tap(360, 825, 10)(e, f);
         for (int at : {60, 70, 80}) {
           if (f == at) e.router().key(e, "Down");
           if (f == at + 1) e.router().key_up(e, "Down");
         }
       }},
  };
}

TEST_F(KeptPictureTest, IsTheWholePictureEveryFrame) {
  for (const KeepCase& c : keep_cases()) {
    SCOPED_TRACE(c.name);
    std::string err;
    auto kept = Renderer::offscreen(c.w, c.h, &err);
    auto whole = Renderer::offscreen(c.w, c.h, &err);
    ASSERT_TRUE(kept && whole) << err;
    whole->keep_picture(false);
    c.open(*this);
    if (HasFatalFailure()) return;
    auto ads = desktop_services();
    int f = 1;
    engine->render = [&] {
      const Object* focus = engine->router().focused();
      Overlay over = advert_overlay(ads->ads().display());
      if (f % c.every == 0) kept->draw(*engine->scene(), &over, focus);
      whole->draw(*engine->scene(), &over, focus);
    };
    int bad_frames = 0, focused_frames = 0;
    for (; f <= c.frames; ++f) {
      if (c.input) c.input(*engine, f);
      engine->set_real_dt(1.0f / 60.0f);
      engine->frame();
      focused_frames += engine->router().focused() != nullptr;
      if (f % c.every != 0) continue;
      long long d = kept->differing_pixels(*whole);
      ASSERT_GE(d, 0);
      if (d > 0 && bad_frames++ < 3) {
        ADD_FAILURE() << "frame " << f << ": " << d << " pixels differ";
      }
    }
    if (std::string(c.name).find("focus") != std::string::npos) {
      EXPECT_GT(focused_frames, 0) << "the ring was never shown";
    }
    engine->render = nullptr;
    take_log();
  }
}

TEST_F(KeptPictureTest, AStillSceneDrawsNothingAndAMovingOneLittle) {
  std::string err;
  auto r = Renderer::offscreen(kRefW, kRefH, &err);
  ASSERT_TRUE(r) << err;
  open(R"({"objects": [
    {"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 8}},
    {"name": "a", "pos": [-2, 0], "size": [1, 1], "sprite": "pin"},
    {"name": "b", "pos": [2, 0], "size": [1, 1], "sprite": "pin"}]})");
  r->draw(*engine->scene());
  EXPECT_EQ(r->stats().damaged_px, (long long)kRefW * kRefH) << "the first picture is drawn whole";
  r->draw(*engine->scene());
  EXPECT_EQ(r->stats().damaged_px, 0);
  EXPECT_FALSE(r->stats().changed);
  obj("a").set_position({-2.2f, 0, 0});
  r->draw(*engine->scene());
  EXPECT_TRUE(r->stats().changed);
  EXPECT_GT(r->stats().damaged_px, 0);
  EXPECT_LT(r->stats().damaged_px, 100 * 100) << "only around where it was and where it is";
  EXPECT_TRUE(r->stats().moved);
  obj("a").set_position({-2.2f, 0, 0});  // moved to where it is: nothing to draw
  r->draw(*engine->scene());
  EXPECT_EQ(r->stats().damaged_px, 0);
  EXPECT_FALSE(r->stats().moved);
  // Only a colour changes: drawn again, but nothing moved (a window may show it at a calm rate).
  obj("b").set_color({1, 0.8f, 0.6f, 1});
  r->draw(*engine->scene());
  EXPECT_TRUE(r->stats().changed);
  EXPECT_FALSE(r->stats().moved);
  obj("b").set_active(false);  // goes: that is a move
  r->draw(*engine->scene());
  EXPECT_TRUE(r->stats().moved);
}

// The hub left alone: after its first frames only its fading label changes, so no frame moves
// (the page then draws it at the calm rate).
TEST_F(KeptPictureTest, TheHubLeftAloneIsCalm) {
  ASSERT_TRUE(load("main_level"));
  std::string err;
  auto r = Renderer::offscreen(kRefW, kRefH, &err);
  ASSERT_TRUE(r) << err;
  int changed = 0, moved = 0;
  for (int f = 1; f <= 240; ++f) {
    engine->set_real_dt(1.0f / 60.0f);
    engine->frame();
    r->draw(*engine->scene());
    if (f <= 60) continue;
    changed += r->stats().changed;
    moved += r->stats().moved;
  }
  EXPECT_GT(changed, 0) << "the label fades";
  EXPECT_EQ(moved, 0);
}

// A window taller or wider than the reference screen: the bars beside it show the scene's own
// background (its backdrop's edges stretched over them), not black and not only the camera's
// colour.
TEST_F(KeptPictureTest, TheBarsShowTheScenesBackground) {
  struct Case {
    const char* scene;
    int w, h;
    int x, y;  // a pixel in a bar
  } cases[] = {
      {"main_level", 720, 1600, 360, 40},    // a tall phone: above
      {"main_level", 720, 1600, 360, 1580},  // and below
      {"level1", 720, 1560, 360, 20},
      {"level1", 1280, 1280, 100, 640},      // a wide window: beside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_TRUE(load(c.scene));
    std::string err;
    auto r = Renderer::offscreen(c.w, c.h, &err);
    ASSERT_TRUE(r) << err;
    engine->set_real_dt(1.0f / 60.0f);
    engine->frame();
    r->draw(*engine->scene());
    uint8_t bar[4];
    ASSERT_TRUE(r->read_pixel(c.x, c.y, bar));
    Color cam = engine->scene()->main_camera()->camera->background;
    int off = std::abs(bar[0] - int(cam.r * 255)) + std::abs(bar[1] - int(cam.g * 255)) + std::abs(bar[2] - int(cam.b * 255));
    EXPECT_GT(bar[0] + bar[1] + bar[2], 60) << "not black";
    EXPECT_GT(off, 40) << "the backdrop, not only the camera's colour";
  }
}

// The store's notice over everything (where progress goes): drawn once when it comes, changes or
// goes, only across the top, and nothing while it stays.
TEST_F(KeptPictureTest, ANoticeIsDrawnOnlyWhenItChanges) {
  std::string err;
  auto r = Renderer::offscreen(kRefW, kRefH, &err);
  auto whole = Renderer::offscreen(kRefW, kRefH, &err);
  auto plain = Renderer::offscreen(kRefW, kRefH, &err);
  ASSERT_TRUE(r && whole && plain) << err;
  whole->keep_picture(false);
  open(R"({"objects": [
    {"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 8}},
    {"name": "a", "pos": [0, 7], "size": [3, 3], "sprite": "pin"}]})");
  NoticeOverlay notice;
  auto draw = [&](Renderer& x, const std::string& text) {
    Overlay o;
    notice.add_to(o, text);
    x.draw(*engine->scene(), &o);
  };
  draw(*r, "");
  draw(*plain, "");
  const std::string kText = "Pinfall is already running with this progress file:\nprogress made here is not saved";
  draw(*r, kText);
  draw(*whole, kText);
  EXPECT_TRUE(r->stats().changed);
  EXPECT_GT(r->stats().damaged_px, 0);
  EXPECT_LE(r->stats().damaged_px, (long long)kRefW * 120) << "only the strip at the top";
  EXPECT_EQ(r->differing_pixels(*whole), 0);
  EXPECT_GT(r->differing_pixels(*plain), 0);
  uint8_t px[4];
  ASSERT_TRUE(r->read_pixel(4, 20, px));
  EXPECT_GT(px[0], px[2]) << "the strip is dark red";
  for (int i = 0; i < 2; ++i) {
    draw(*r, std::string(kText));  // the same again, in another string: nothing to draw
    EXPECT_FALSE(r->stats().changed);
    EXPECT_EQ(r->stats().damaged_px, 0);
  }
  draw(*r, "");
  EXPECT_TRUE(r->stats().changed);
  EXPECT_EQ(r->differing_pixels(*plain), 0) << "gone without a trace";
}

// Renderers follow a scene's changes each at its own pace, and one that fell too far behind them
// gathers everything again; a still frame looks at no object, a moved one at that one only, and
// one switched off or on again takes nothing else with it.
TEST_F(KeptPictureTest, RenderersFollowTheSceneEachAtItsOwnPace) {
  std::string j = R"({"objects": [{"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 8}})";
  for (int i = 0; i < 60; ++i)
    j += R"(, {"name": "p)" + std::to_string(i) + R"(", "pos": [)" + std::to_string(-6 + (i % 10) * 1.3) + ", " +
         std::to_string(-5 + (i / 10) * 1.8) + R"(], "size": [0.8, 0.8], "sprite": "pin"})";
  open(j + "]}");
  std::string err;
  auto every = Renderer::offscreen(kRefW, kRefH, &err);
  auto seldom = Renderer::offscreen(kRefW, kRefH, &err);
  auto whole = Renderer::offscreen(kRefW, kRefH, &err);
  ASSERT_TRUE(every && seldom && whole) << err;
  whole->keep_picture(false);
  Scene& s = *engine->scene();
  every->draw(s);
  seldom->draw(s);
  every->draw(s);
  EXPECT_EQ(every->stats().looked, 0) << "nothing changed";
  obj("p7").set_position({0.3f, 0.2f, 0});
  every->draw(s);
  EXPECT_EQ(every->stats().looked, 1) << "only what moved";
  // Switched off and on again: its entry goes and comes without the rest being gathered again.
  long long gathered = every->stats().gathered;
  for (bool on : {false, true}) {
    obj("p3").set_active(on);
    every->draw(s);
    whole->draw(s);
    EXPECT_EQ(every->differing_pixels(*whole), 0) << (on ? "on again" : "off");
    EXPECT_EQ(every->stats().looked, on ? 1 : 0) << (on ? "on again" : "off");
  }
  EXPECT_EQ(every->stats().gathered, gathered);
  // Each frame every pin turns: 60 changes a frame, read by `every` and not by `seldom`.
  struct Step {
    int frames;
    bool beyond;  // seldom falls further behind than the scene keeps changes
  } steps[] = {{5, false}, {int(Scene::kChanges / 60) + 2, true}, {3, false}};
  for (const Step& st : steps) {
    long long gathered = seldom->stats().gathered, every_gathered = every->stats().gathered;
    for (int f = 0; f < st.frames; ++f) {
      for (int i = 0; i < 60; ++i) obj("p" + std::to_string(i)).rotate_local_z(4.5f);
      every->draw(s);
    }
    seldom->draw(s);
    whole->draw(s);
    EXPECT_EQ(seldom->differing_pixels(*whole), 0) << st.frames << " frames behind";
    EXPECT_EQ(every->differing_pixels(*whole), 0);
    EXPECT_EQ(seldom->stats().gathered - gathered, st.beyond ? 1 : 0) << st.frames << " frames behind";
    EXPECT_EQ(every->stats().gathered, every_gathered) << "the other renderer kept up";
  }
}

// The software renderer blends tinted copies with a loop of its own: it must give SDL's pixels.
TEST(TintedBlend, GivesWhatSdlGives) {
  const int W = 97, H = 31;
  std::mt19937 rng(7);
  std::vector<Uint32> src(size_t(W) * H);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = rng();
    if (i % 5 == 0) src[i] |= 0xff000000u;  // opaque pixels
    if (i % 7 == 0 || i % W < 13) src[i] &= 0x00ffffffu;  // clear ones, and runs of them
  }
  struct Case {
    Uint32 format;
    SDL_Color mod;
    SDL_Rect at, clip;
  } cases[] = {
      {SDL_PIXELFORMAT_ARGB8888, {250, 230, 140, 255}, {3, 4, W, H}, {0, 0, 200, 100}},
      {SDL_PIXELFORMAT_ARGB8888, {255, 255, 255, 77}, {3, 4, W, H}, {0, 0, 200, 100}},
      {SDL_PIXELFORMAT_ARGB8888, {5, 15, 41, 140}, {-10, 60, W, H}, {0, 0, 200, 100}},  // off the edges
      {SDL_PIXELFORMAT_ARGB8888, {200, 100, 50, 10}, {20, 10, W, H}, {40, 15, 30, 12}},   // clipped
      {SDL_PIXELFORMAT_RGB888, {250, 230, 140, 200}, {3, 4, W, H}, {0, 0, 200, 100}},     // a window's surface
      {SDL_PIXELFORMAT_RGB888, {255, 255, 255, 1}, {150, 80, W, H}, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, c.format);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, c.format);
    ASSERT_TRUE(sdl && ours);
    for (int i = 0; i < 200 * 100; ++i) static_cast<Uint32*>(sdl->pixels)[i] = rng() | (i % 3 ? 0xff000000u : 0);
    std::memcpy(ours->pixels, sdl->pixels, size_t(200) * 100 * 4);
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(pic, c.mod.r, c.mod.g, c.mod.b);
    SDL_SetSurfaceAlphaMod(pic, c.mod.a);
    SDL_SetClipRect(sdl, &c.clip);
    SDL_Rect at = c.at;
    SDL_BlitSurface(pic, nullptr, sdl, &at);
    ASSERT_TRUE(render::tinted_blend(ours, src.data(), W, H, c.at, c.clip, c.mod));
    int differ = 0;
    for (int i = 0; i < 200 * 100; ++i) differ += static_cast<Uint32*>(sdl->pixels)[i] != static_cast<Uint32*>(ours->pixels)[i];
    EXPECT_EQ(differ, 0) << "mod " << int(c.mod.r) << "," << int(c.mod.g) << "," << int(c.mod.b) << "," << int(c.mod.a);
    SDL_FreeSurface(pic);
    SDL_FreeSurface(sdl);
    SDL_FreeSurface(ours);
  }
}

// A picture seen at two angles has the rest of its angles made ahead, a few a frame. Whatever the
// order they were made in and whatever went meanwhile (another picture's copies forgotten, which
// moves the kept ones about), each angle must still draw its own copy.
TEST(TurnedCopies, EachAngleKeepsItsOwnCopy) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(target);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(r);
  std::mt19937 rng(11);
  auto picture = [&](int w, int h) {
    std::vector<Uint32> px(size_t(w) * h);
    for (Uint32& p : px) p = rng() | 0x80000000u;  // no two angles alike
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  };
  SDL_Texture* spun = picture(21, 13);
  SDL_Texture* other = picture(17, 9);
  const int steps = render::Pictures::kTurnSteps;
  // The copy an angle draws: where it lands and its pixels (a faded copy keeps them).
  auto copy_at = [&](render::Pictures& p, SDL_Texture* t, uint32_t id, int step) {
    render::Cmd c;
    c.tex = t;
    c.tex_id = id;
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    c.dst = {20, 20, float(w), float(h)};
    c.angle = step * render::kAngleStep;
    c.mod = {255, 255, 255, 200};
    p.settle(c, false);
    std::vector<Uint32> out;
    if (c.tint_px) out.assign(c.tint_px, c.tint_px + size_t(c.flat_dst.w) * c.flat_dst.h);
    out.push_back(Uint32(c.flat_dst.x));
    out.push_back(Uint32(c.flat_dst.y));
    out.push_back(Uint32(c.flat_dst.w));
    return out;
  };

  // Asked for one angle at a time, from the last: the copies as made on demand.
  std::vector<std::vector<Uint32>> asked(static_cast<size_t>(steps));
  {
    render::Pictures p;
    p.init(r);
    uint32_t id = p.new_id();
    for (int s = steps - 1; s >= 1; --s) {
      ++p.frame;
      asked[size_t(s)] = copy_at(p, spun, id, s);
      ASSERT_GT(asked[size_t(s)].size(), 3u) << "angle " << s;
    }
  }

  render::Pictures p;
  p.init(r);
  uint32_t spun_id = p.new_id(), other_id = p.new_id();
  // Both turn: seen at two angles, then drawn at one while the rest are made.
  copy_at(p, other, other_id, 4);
  copy_at(p, other, other_id, 9);
  copy_at(p, spun, spun_id, 30);
  for (int f = 0; f < 2 * steps; ++f) {
    ++p.frame;
    copy_at(p, spun, spun_id, 31);
    copy_at(p, other, other_id, 9);
  }
  long long made = p.made_count;
  EXPECT_EQ(made, 2 * (steps - 1)) << "every angle but the upright one, once";
  p.forget(other_id);
  for (int s = 1; s < steps; ++s) {
    ++p.frame;
    EXPECT_EQ(copy_at(p, spun, spun_id, s), asked[size_t(s)]) << "angle " << s;
  }
  EXPECT_EQ(p.made_count, made) << "nothing made again";

  // A big picture gets a copy at each angle it keeps still at (slanted bars of one picture and
  // size, a bar that grows into place); one that needs a new angle every frame turns, and is drawn
  // as it is from then on rather than copied at every angle.
  SDL_Texture* bar = picture(300, 8);
  auto bar_at = [&](uint32_t id, int step) {
    render::Cmd c;
    c.tex = bar;
    c.tex_id = id;
    c.dst = {10, 10, 300, 8};
    c.angle = step * render::kAngleStep;
    p.settle(c, false);
    return c.flat != nullptr;
  };
  const uint32_t turning = p.new_id(), slanted = p.new_id();
  EXPECT_TRUE(bar_at(turning, 13));
  EXPECT_TRUE(bar_at(turning, 13));
  EXPECT_EQ(p.made_count, made + 1);
  for (int step = 14; step < 17; ++step) {
    ++p.frame;
    EXPECT_TRUE(bar_at(turning, step)) << step;
  }
  EXPECT_EQ(p.made_count, made + 4);
  ++p.frame;
  EXPECT_FALSE(bar_at(turning, 17));
  EXPECT_FALSE(bar_at(turning, 13)) << "it turns: drawn as it is at every angle from now on";
  EXPECT_EQ(p.made_count, made + 4);
  // New angles a second or more apart: each its copy, and the old ones stay.
  for (int step = 1; step <= 6; ++step) {
    p.frame += 61;
    EXPECT_TRUE(bar_at(slanted, step)) << step;
  }
  EXPECT_TRUE(bar_at(slanted, 1));
  EXPECT_EQ(p.made_count, made + 10);
  p.release();
  SDL_DestroyTexture(bar);
  SDL_DestroyTexture(spun);
  SDL_DestroyTexture(other);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

// A big picture that keeps still is drawn from its one copy: it must give the pixels SDL gives
// drawing it straight away, whatever its angle and tint, wherever it lands within a pixel, and
// wherever it goes at that angle (a bar shaken sideways, one reaching past the screen's left or
// top edge): the same copy, made once for each angle it is drawn at.
TEST(TurnedCopies, ABigStillPictureLooksAsSdlDrawsIt) {
  const int W = 420, H = 420;
  std::mt19937 rng(5);
  std::vector<Uint32> px(size_t(300) * 12);
  for (Uint32& p : px) p = rng() | (rng() % 3 ? 0xff000000u : 0);
  struct Place {
    float x, y;
    double angle;
  };
  struct Case {
    float w, h;
    SDL_Color mod;
    std::vector<Place> at;  // where it goes, in turn
    int copies;
  } cases[] = {
      {281.7f, 10.97f, {255, 255, 255, 255}, {{33.7f, 118.2f, 40.48}, {34.1f, 118.9f, 40.48}, {-60.4f, 90.5f, 40.48}, {-0.6f, -0.3f, 40.48}}, 1},
      {300.0f, 12.0f, {184, 233, 134, 255}, {{60.25f, 200.5f, -90}, {-13.5f, 52.48f, -90}, {-140.2f, 200.5f, -90}, {250.75f, -20.1f, -90}}, 1},
      {299.4f, 11.3f, {200, 120, 60, 180}, {{12.9f, 150.1f, 18.823}, {-105.33f, 150.1f, 18.823}, {12.2f, 150.8f, 18.823}}, 1},
      // Two bars of one picture and size at two slants, drawn in turn.
      {327.68f, 15.36f, {154, 208, 255, 255},
       {{-97.42f, 215.35f, 139.77}, {-94.91f, -63.69f, 38.99}, {-96.9f, 214.2f, 139.77}, {150.0f, -30.5f, 38.99}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* copied = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* rd = SDL_CreateSoftwareRenderer(direct);
    SDL_Renderer* rc = SDL_CreateSoftwareRenderer(copied);
    ASSERT_TRUE(rd && rc);
    auto texture = [&](SDL_Renderer* r) {
      SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 300, 12);
      SDL_UpdateTexture(t, nullptr, px.data(), 300 * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      return t;
    };
    SDL_Texture* td = texture(rd);
    SDL_Texture* tc = texture(rc);
    SDL_SetTextureColorMod(td, c.mod.r, c.mod.g, c.mod.b);
    SDL_SetTextureAlphaMod(td, c.mod.a);
    render::Pictures p;
    p.init(rc);
    const uint32_t id = p.new_id();
    for (const Place& at : c.at) {
      SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y) + " at " + std::to_string(at.angle));
      const SDL_FRect dst{at.x, at.y, c.w, c.h};
      SDL_FillRect(direct, nullptr, 0xff203040u);
      SDL_FillRect(copied, nullptr, 0xff203040u);
      SDL_RenderCopyExF(rd, td, nullptr, &dst, at.angle, nullptr, SDL_FLIP_NONE);
      SDL_RenderFlush(rd);

      ++p.frame;
      render::Cmd cmd;
      cmd.tex = tc;
      cmd.tex_id = id;
      cmd.dst = dst;
      cmd.angle = at.angle;
      cmd.mod = c.mod;
      p.settle(cmd, false);
      ASSERT_TRUE(cmd.flat) << "drawn from a copy";
      if (cmd.tint_px) {
        SDL_RenderFlush(rc);
        render::tinted_blend(copied, cmd.tint_px, cmd.flat_dst.w, cmd.flat_dst.h, cmd.flat_dst, {0, 0, W, H}, cmd.mod);
      } else {
        SDL_RenderCopy(rc, cmd.flat, nullptr, &cmd.flat_dst);
        SDL_RenderFlush(rc);
      }
      int differ = 0;
      for (int i = 0; i < W * H; ++i)
        differ += static_cast<Uint32*>(direct->pixels)[i] != static_cast<Uint32*>(copied->pixels)[i];
      EXPECT_EQ(differ, 0);
    }
    EXPECT_EQ(p.made_count, c.copies) << "one copy for each angle, wherever it goes";
    p.release();
    SDL_DestroyTexture(td);
    SDL_DestroyTexture(tc);
    SDL_DestroyRenderer(rd);
    SDL_DestroyRenderer(rc);
    SDL_FreeSurface(direct);
    SDL_FreeSurface(copied);
  }
}

// A text without a width to break at and without a line break is rendered in one pass: it must be
// the very picture the wrapped render makes of it, whatever the string, size, style or alignment.
TEST(OneLineTexts, AreWhatTheWrappedRenderMakes) {
  ASSERT_EQ(TTF_Init(), 0);
  const char* texts[] = {"0", "12345", "1E+07", "-1.5E-05", "Level 7", "New best!", "R\xc3\xa9sum\xc3\xa9 \303\2272",
                         "  spaced  ", "AVAVAV", "fi ffl", "7k"};
  int checked = 0;
  for (bool bold : {false, true}) {
    std::string file = font_file(bold);
    if (file.empty()) GTEST_SKIP() << "no font";
    for (int px : {9, 23, 48, 97}) {
      TTF_Font* f = TTF_OpenFont(file.c_str(), px);
      ASSERT_TRUE(f) << file;
      for (int align : {-1, 0, 1})
        for (const char* s : texts) {
          SCOPED_TRACE(std::string(s) + " at " + std::to_string(px));
          TTF_SetFontWrappedAlign(f, align < 0 ? TTF_WRAPPED_ALIGN_LEFT : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                                                                   : TTF_WRAPPED_ALIGN_CENTER);
          SDL_Surface* wrapped = TTF_RenderUTF8_Blended_Wrapped(f, s, SDL_Color{255, 255, 255, 255}, 0);
          SDL_Surface* ours = render::render_white(f, s, 0, align);
          ASSERT_TRUE(wrapped && ours);
          ASSERT_EQ(ours->w, wrapped->w);
          ASSERT_EQ(ours->h, wrapped->h);
          ASSERT_EQ(ours->format->format, wrapped->format->format);
          int rows_differ = 0;
          for (int y = 0; y < ours->h; ++y)
            rows_differ += std::memcmp(static_cast<char*>(ours->pixels) + y * ours->pitch,
                                       static_cast<char*>(wrapped->pixels) + y * wrapped->pitch, size_t(ours->w) * 4) != 0;
          EXPECT_EQ(rows_differ, 0);
          SDL_FreeSurface(wrapped);
          SDL_FreeSurface(ours);
          ++checked;
        }
      TTF_CloseFont(f);
    }
  }
  EXPECT_GT(checked, 0);
  TTF_Quit();
}

}  // namespace
}  // namespace pf
