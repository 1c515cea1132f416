// The window layer without a window: letterbox mapping, SDL event translation, buttons, draw
// order, the text cache, pixels of the software renderer, and the screenshot command.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/events.h"
#include "engine/core/file_write.h"
#include "engine/core/paths.h"
#include "engine/core/letterbox.h"
#include "engine/render/render.h"
#include "engine/scene/ui.h"
#include "tests/offscreen.h"
#include "tests/support.h"

namespace pf {
namespace {

// ---------------------------------------------------------------- letterbox

TEST(Letterbox, FitsTheReferenceScreenIntoAnyWindow) {
  // Expected scale and bar widths for a window of w by h pixels. The scale is the smaller of w/720
  // and h/1280, and what is left over is split evenly between the two sides.
  struct Case {
    int w, h;
    float scale, off_x, off_y;
  };
  // For 1920 x 1080 the height decides: 1080 / 1280 = 0.84375, the picture is 720 * 0.84375 =
  // 607.5 wide, and (1920 - 607.5) / 2 = 656.25 is left on each side.
  const Case cases[] = {
      {720, 1280, 1, 0, 0},          // the reference itself
      {360, 640, 0.5f, 0, 0},        // same shape, smaller
      {1440, 2560, 2, 0, 0},         // same shape, larger
      {1080, 1280, 1, 180, 0},       // wider: bars left and right
      {720, 1600, 1, 0, 160},        // taller: bars above and below
      {1920, 1080, 0.84375f, 656.25f, 0},  // a landscape desktop
      {100, 1280, 100.0f / 720, 0, (1280 - 1280 * (100.0f / 720)) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Letterbox lb = Letterbox::fit(c.w, c.h);
    EXPECT_FLOAT_EQ(lb.scale, c.scale);
    EXPECT_NEAR(lb.off_x, c.off_x, 1e-3);
    EXPECT_NEAR(lb.off_y, c.off_y, 1e-3);
    // Corners of the reference screen: the window's top-left of the picture is reference (0, 1280).
    Vec2 tl = lb.to_reference(lb.off_x, lb.off_y);
    EXPECT_NEAR(tl.x, 0, 1e-3);
    EXPECT_NEAR(tl.y, kRefH, 1e-3);
    // Window y grows downwards and reference y upwards, so the far corner of the picture, right
    // and below, is reference (720, 0). The tolerance is wider here because the offset, the
    // scaling and the division back each round.
    Vec2 br = lb.to_reference(lb.off_x + kRefW * lb.scale, lb.off_y + kRefH * lb.scale);
    EXPECT_NEAR(br.x, kRefW, 1e-2);
    EXPECT_NEAR(br.y, 0, 1e-2);
    // Round trip of an inner point.
    Vec2 ref{123.5f, 987.25f};
    // to_window and to_reference have to be inverses. The point is off-centre and fractional, so
    // swapped axes or a missed flip of y would show.
    Vec2 w = lb.to_window(ref);
    Vec2 back = lb.to_reference(w.x, w.y);
    EXPECT_NEAR(back.x, ref.x, 1e-2);
    EXPECT_NEAR(back.y, ref.y, 1e-2);
  }
}

TEST(Letterbox, PointsOnTheBarsLieOutsideTheReferenceScreen) {
  // At scale 1 the picture fills window x from 180 to 900. So 90 and 1000 lie on the bars, and 540
  // maps to 540 - 180 = 360.
  Letterbox lb = Letterbox::fit(1080, 1280);
  EXPECT_FALSE(lb.inside(lb.to_reference(90, 640)));
  EXPECT_FALSE(lb.inside(lb.to_reference(1000, 640)));
  EXPECT_TRUE(lb.inside(lb.to_reference(540, 640)));
  EXPECT_FLOAT_EQ(lb.to_reference(540, 640).x, 360);
  EXPECT_FLOAT_EQ(lb.to_reference(540, 640).y, 640);
}

// ---------------------------------------------------------------- events

SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  // The id tells a real mouse from one SDL makes up out of touches. The latter carries
  // SDL_TOUCH_MOUSEID, and the tests below pass that to have the event dropped.
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event finger(Uint32 type, SDL_TouchID dev, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = dev;
  e.tfinger.fingerId = id;
  // Finger positions are fractions of the window from its top-left corner, not pixels as for the
  // mouse. In a 720 x 1280 window (0.5, 0.5) becomes reference (360, 640), and (0, 0) becomes (0,
  // 1280).
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event key(SDL_Keycode k, Uint8 repeat = 0, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.keysym.mod = mod;
  // Nonzero marks a keydown that the keyboard's auto-repeat sent while the key was held.
  e.key.repeat = repeat;
  return e;
}
SDL_Event window_event(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

using K = PlatformEvent::Kind;

// What a stream of SDL events turns into, as short strings: "t0 began 100,1180", "key D", ...
std::vector<std::string> run_events(const std::vector<SDL_Event>& evs, Letterbox lb = Letterbox::fit(720, 1280)) {
  // One translator serves the whole stream, because what an event means depends on the ones before
  // it: which button is held and which touch id each finger has. Each call of run_events starts
  // with nothing held.
  EventTranslator t;
  std::vector<std::string> out;
  // Indexed by int(p.phase), so the words must stay in the order of TouchPhase's values.
  const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
  for (const SDL_Event& e : evs) {
    PlatformEvent p = t.translate(e, lb);
    char buf[128];
    switch (p.kind) {
      // A dropped event leaves no entry, so comparing the whole list also proves that nothing
      // extra came out.
      case K::None: break;
      case K::Touch:
        std::snprintf(buf, sizeof buf, "t%d %s %g,%g", p.touch_id, phases[int(p.phase)], double(p.pos.x), double(p.pos.y));
        out.push_back(buf);
        break;
      // A key going down has no suffix of its own. " back" is added for keys that also act as the
      // back button, as in "key Escape back".
      case K::Key: out.push_back("key " + p.key + (p.down ? "" : " up") + (p.back ? " back" : "")); break;
      case K::PadButton: out.push_back("pad " + p.key + (p.down ? " down" : " up")); break;
      // Five characters of the six-decimal text are kept, sign included: 1.000000 gives "1.000"
      // and -1.000000 gives "-1.00".
      case K::PadAxis: out.push_back("pad " + p.key + " " + std::to_string(p.value).substr(0, 5)); break;
      case K::PadAdded: out.push_back("pad added " + std::to_string(p.device)); break;
      case K::PadRemoved: out.push_back("pad removed " + std::to_string(p.device)); break;
      case K::Quit: out.push_back("quit"); break;
      case K::Pause: out.push_back("pause"); break;
      case K::Resume: out.push_back("resume"); break;
      case K::Fullscreen: out.push_back("fullscreen"); break;
    }
  }
  return out;
}

TEST(Events, MouseButtonOneIsTouchZeroInReferencePixels) {
  auto out = run_events({mouse_motion(5, 5), mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100), mouse_motion(110, 90),
                         mouse_button(SDL_MOUSEBUTTONUP, 120, 80), mouse_motion(130, 70)});
  // The y axis is flipped: 1280 - 100 = 1180. The motions before the press and after the release
  // give nothing, since no button is held then.
  std::vector<std::string> want{"t0 began 100,1180", "t0 moved 110,1190", "t0 ended 120,1200"};
  EXPECT_EQ(out, want);
}

TEST(Events, MouseGoesThroughTheLetterbox) {
  // 1080 x 1280: 180 px bars on each side.
  auto out = run_events({mouse_button(SDL_MOUSEBUTTONDOWN, 180, 0), mouse_button(SDL_MOUSEBUTTONUP, 540, 1280)},
                        Letterbox::fit(1080, 1280));
  // The left edge of the picture is window x 180, so it becomes 0, and 540 becomes 360. Window y 0
  // is the top, reference 1280.
  std::vector<std::string> want{"t0 began 0,1280", "t0 ended 360,0"};
  EXPECT_EQ(out, want);
}

TEST(Events, APressIsNeverCountedTwice) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> want;
  };
  // Stands for a real touch device. It only has to differ from SDL_MOUSE_TOUCHID, which marks
  // fingers that SDL makes out of the mouse.
  const SDL_TouchID screen = 7;
  // Touch 0 belongs to the mouse and fingers are numbered from 1. In the case with two fingers, 11
  // gets id 1 and 12 gets id 2; lifting 11 frees id 1, which finger 13 then takes while 12 still
  // holds 2.
  const Case cases[] = {
      {"mouse made from a finger is dropped",
       {finger(SDL_FINGERDOWN, screen, 1, 0.5f, 0.5f),
        mouse_button(SDL_MOUSEBUTTONDOWN, 360, 640, SDL_TOUCH_MOUSEID),
        mouse_motion(370, 640, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERUP, screen, 1, 0.5f, 0.5f),
        mouse_button(SDL_MOUSEBUTTONUP, 360, 640, SDL_TOUCH_MOUSEID)},
       {"t1 began 360,640", "t1 ended 360,640"}},
      {"a finger made from the mouse is dropped",
       {mouse_button(SDL_MOUSEBUTTONDOWN, 360, 640), finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f),
        finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f), mouse_button(SDL_MOUSEBUTTONUP, 360, 640)},
       {"t0 began 360,640", "t0 ended 360,640"}},
      {"other mouse buttons are no touch",
       {mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT), mouse_motion(20, 20),
        mouse_button(SDL_MOUSEBUTTONUP, 10, 10, 0, SDL_BUTTON_RIGHT)},
       {}},
      {"a release without a press is nothing", {mouse_button(SDL_MOUSEBUTTONUP, 10, 10)}, {}},
      {"two fingers get two touches, and a freed id is used again",
       {finger(SDL_FINGERDOWN, screen, 11, 0, 0), finger(SDL_FINGERDOWN, screen, 12, 1, 1),
        finger(SDL_FINGERMOTION, screen, 12, 0.5f, 1), finger(SDL_FINGERUP, screen, 11, 0, 0),
        finger(SDL_FINGERDOWN, screen, 13, 0, 1)},
       {"t1 began 0,1280", "t2 began 720,0", "t2 moved 360,0", "t1 ended 0,1280", "t1 began 0,0"}},
      {"motion of an unknown finger is nothing", {finger(SDL_FINGERMOTION, screen, 99, 0, 0)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_events(c.events), c.want);
  }
}

TEST(Events, KeysGoDownOncePerPress) {
  auto out = run_events({key(SDLK_d), key(SDLK_d, 1), key(SDLK_d, 1), key(SDLK_SPACE), key(SDLK_ESCAPE),
                         key(SDLK_AC_BACK), key(SDLK_F11)});
  // The two repeats of D vanish. Escape and the AC Back key stay ordinary keys with the back flag
  // set, while F11 becomes a fullscreen request and gives no key event.
  std::vector<std::string> want{"key D", "key Space", "key Escape back", "key AC Back back", "fullscreen"};
  EXPECT_EQ(out, want);
}

TEST(Events, KeysComeUpAndGamepadsGiveTheirButtonsAndAxesByName) {
  // Reuses the keydown builder and changes just the type. Left is released below without a press
  // before it and is still reported, unlike a mouse release without a press.
  auto up = [](SDL_Keycode k) {
    SDL_Event e = key(k);
    e.type = SDL_KEYUP;
    return e;
  };
  auto pad_button = [](Uint32 type, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = b;
    return e;
  };
  // The raw axis value is a signed 16-bit number, and the translator brings it to about -1 to 1.
  // The lower end reaches one step further, to -32768, so both ends are tried.
  auto pad_axis = [](Uint8 a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = a;
    e.caxis.value = v;
    return e;
  };
  // SDL gives this number two meanings: the device's index when one is added, the instance id of
  // the opened device when one is removed. The translator passes on either one unchanged in
  // PlatformEvent::device.
  auto device = [](Uint32 type, Sint32 which) {
    SDL_Event e{};
    e.type = type;
    e.cdevice.which = which;
    return e;
  };
  auto out = run_events({key(SDLK_SPACE), up(SDLK_SPACE), up(SDLK_LEFT),
                         pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
                         pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A),
                         pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                         pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START),
                         pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), pad_axis(SDL_CONTROLLER_AXIS_LEFTX, -32768),
                         pad_axis(SDL_CONTROLLER_AXIS_LEFTY, 0), device(SDL_CONTROLLERDEVICEADDED, 0),
                         device(SDL_CONTROLLERDEVICEREMOVED, 7)});
  // The names of buttons and axes are SDL's own mapping strings, such as "dpleft" and "leftx", and
  // come out in lower case.
  std::vector<std::string> want{"key Space",        "key Space up",     "key Left up",     "pad a down",
                                "pad a up",         "pad dpleft down",  "pad start down",  "pad leftx 1.000",
                                "pad leftx -1.00",  "pad lefty 0.000",  "pad added 0",     "pad removed 7"};
  EXPECT_EQ(out, want);
}

TEST(Events, AltEnterTogglesFullscreenAndIsNoEnter) {
  auto out = run_events({key(SDLK_RETURN, 0, KMOD_LALT), key(SDLK_RETURN, 0, KMOD_RALT), key(SDLK_KP_ENTER, 0, KMOD_LALT),
                         key(SDLK_RETURN), key(SDLK_RETURN, 0, KMOD_LCTRL)});
  // Either Alt key works, and so does the Enter of the number pad. The press is used up by the
  // toggle, so no "key Return" comes with it; Ctrl does not count as Alt.
  std::vector<std::string> want{"fullscreen", "fullscreen", "fullscreen", "key Return", "key Return"};
  EXPECT_EQ(out, want);
}

TEST(Events, WindowEventsStopAndResumeTheFrames) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  auto out = run_events({window_event(SDL_WINDOWEVENT_FOCUS_LOST), window_event(SDL_WINDOWEVENT_FOCUS_GAINED),
                         window_event(SDL_WINDOWEVENT_MINIMIZED), window_event(SDL_WINDOWEVENT_RESTORED),
                         window_event(SDL_WINDOWEVENT_MOVED), quit});
  // Losing the focus and being minimized both pause, and their opposites both resume. A moved
  // window gives no entry.
  std::vector<std::string> want{"pause", "resume", "pause", "resume", "quit"};
  EXPECT_EQ(out, want);
}

TEST(Events, HeldTouchesAreReleasedWhenTheFramesStop) {
  EventTranslator t;
  Letterbox lb;
  t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 1, 1), lb);
  t.translate(finger(SDL_FINGERDOWN, 3, 5, 0.1f, 0.1f), lb);
  // The mouse's touch 0 and the finger's touch 1 are both handed back so that the caller can end
  // them. The translator forgets them in the same call, which is why a second call returns an
  // empty list.
  EXPECT_EQ(t.release_all(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(t.release_all().empty());
  // The mouse's release after that is no touch of its own.
  EXPECT_EQ(t.translate(mouse_button(SDL_MOUSEBUTTONUP, 1, 1), lb).kind, K::None);
}

// ---------------------------------------------------------------- buttons

class ButtonTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Positions are centres: Play covers x 100 to 300 and y 250 to 350, and its icon lies inside
    // that. Cover, a later sibling without a button, spans x 350 to 650 and y 150 to 450, so it
    // hides Under completely but does not reach Play.
    open(R"({"objects": [
      {"name": "Canvas", "ui": true, "children": [
        {"name": "Play", "pos": [200, 300], "size": [200, 100], "sprite": "button", "button": {},
         "children": [{"name": "icon", "pos": [60, 0], "size": [40, 40], "sprite": "icon_play"}]},
        {"name": "Off", "pos": [200, 600], "size": [200, 100], "sprite": "button",
         "button": {"interactable": false}},
        {"name": "Under", "pos": [500, 300], "size": [200, 100], "sprite": "button", "button": {}},
        {"name": "Cover", "pos": [500, 300], "size": [300, 300], "sprite": "panel"}
      ]}]})");
    // The handler copies the pointer b, which points at a string literal and so stays valid after
    // the loop. All three buttons record their clicks, so a click on the wrong one is caught as
    // well.
    for (const char* b : {"Canvas/Play", "Canvas/Off", "Canvas/Under"})
      obj(b).button->handlers.push_back([this, b] { clicks.push_back(b); });
  }
  // Press at one point and release at another, with one frame between them. Each phase goes both
  // to the presser, which works the buttons, and to the input, which scripts read. No frame runs
  // after the release, so the caller can look at the state before the click is delivered.
  void tap(Vec2 down, Vec2 up) {
    presser.touch(*engine->scene(), 0, TouchPhase::Began, down, engine->input());
    engine->input().push_touch(0, TouchPhase::Began, down);
    frames(1);
    presser.touch(*engine->scene(), 0, TouchPhase::Ended, up, engine->input());
    engine->input().push_touch(0, TouchPhase::Ended, up);
  }
  // Holds the pressed button between the Began and Ended calls, so one presser has to see both.
  ButtonPresser presser;
  std::vector<std::string> clicks;
};

TEST_F(ButtonTest, ClicksOnReleaseInsideOnly) {
  struct Case {
    const char* what;
    Vec2 down, up;
    std::vector<std::string> want;
  };
  // The pairs test the edges of the rule: (290, 340) is still inside Play, while y 351 is just
  // past its top edge at 350. A press that starts outside does not become a click by ending
  // inside.
  const Case cases[] = {
      {"press and release inside", {200, 300}, {290, 340}, {"Canvas/Play"}},
      {"on the icon of the button", {260, 300}, {260, 300}, {"Canvas/Play"}},
      {"released outside", {200, 300}, {200, 351}, {}},
      {"pressed outside, released inside", {200, 200}, {200, 300}, {}},
      {"not interactable", {200, 600}, {200, 600}, {}},
      {"a panel in front covers the button", {500, 300}, {500, 300}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one scene and one list, so clicks of the case before must go.
    clicks.clear();
    tap(c.down, c.up);
    EXPECT_TRUE(clicks.empty()) << "a click runs in the next frame's input step";
    frames(1);
    EXPECT_EQ(clicks, c.want);
    // The second frame shows that the click was taken off the queue and is not delivered again.
    frames(1);
    EXPECT_EQ(clicks, c.want) << "one click per tap";
  }
}

TEST_F(ButtonTest, PressedWhileHeldAndTheTouchIsSeenToo) {
  Object& play = obj("Canvas/Play");
  presser.touch(*engine->scene(), 0, TouchPhase::Began, {200, 300}, engine->input());
  engine->input().push_touch(0, TouchPhase::Began, {200, 300});
  frames(1);
  EXPECT_TRUE(play.button->pressed);
  ASSERT_EQ(engine->input().touch_count(), 1);
  EXPECT_EQ(engine->input().touch(0).id, 0);
  // (400, 900) is far outside Play. Moving off does not let go of the button; where the touch ends
  // decides about the click.
  presser.touch(*engine->scene(), 0, TouchPhase::Moved, {400, 900}, engine->input());
  EXPECT_TRUE(play.button->pressed);
  // The cancel comes at a point inside the button, where an Ended would click. So it is the phase,
  // not the place, that prevents the click.
  presser.touch(*engine->scene(), 0, TouchPhase::Canceled, {200, 300}, engine->input());
  EXPECT_FALSE(play.button->pressed);
  // A click would be delivered in the first of these frames, so the list is checked only after
  // they have run.
  frames(2);
  EXPECT_TRUE(clicks.empty()) << "a cancelled touch clicks nothing";
}

TEST_F(ButtonTest, HiddenButtonsAreNotHit) {
  // Play itself stays active here; being under an inactive canvas is enough to hide it from the
  // search.
  obj("Canvas").set_active(false);
  EXPECT_EQ(button_at(*engine->scene(), {200, 300}), nullptr);
  obj("Canvas").set_active(true);
  EXPECT_EQ(button_at(*engine->scene(), {200, 300}), &obj("Canvas/Play"));
  // The same point gives no click in the test above, where Cover is active. With it hidden the
  // search reaches the button behind.
  obj("Canvas/Cover").set_active(false);
  EXPECT_EQ(button_at(*engine->scene(), {500, 300}), &obj("Canvas/Under"));
}

TEST_F(ButtonTest, BackButtonIsPauseOrBack) {
  // The fixture's scene has buttons, but none is called Back or Pause, so there is nothing for the
  // back key to press.
  EXPECT_EQ(back_button(*engine->scene()), nullptr);
  open(R"({"objects": [{"name": "Canvas", "ui": true, "children": [
    {"name": "Back", "button": {}}, {"name": "Pause", "active": false, "button": {}}]}]})");
  EXPECT_EQ(back_button(*engine->scene()), &obj("Canvas/Back"));
  // Back is still active at this point, so Pause takes precedence when both can be used. While
  // Pause was inactive it was passed over.
  obj("Canvas/Pause").set_active(true);
  EXPECT_EQ(back_button(*engine->scene()), &obj("Canvas/Pause"));
}

// ---------------------------------------------------------------- draw order

class OrderTest : public test::EngineTest {};

TEST_F(OrderTest, WorldSortsByLayerThenOrderThenSceneOrder) {
  open(R"({"objects": [
    {"name": "a", "layer": 1, "order": 0},
    {"name": "b", "layer": 0, "order": 5},
    {"name": "c", "layer": 0, "order": 5},
    {"name": "d", "layer": -2, "order": 9},
    {"name": "e", "layer": 0, "order": -1},
    {"name": "f", "layer": 1, "order": -3}]})");
  std::vector<Object*> objs;
  // Handed over out of order, with c before b. These two tie on layer 0 and order 5, so b coming
  // out first shows that the tie is settled by place in the scene and not by place in the list.
  for (const char* n : {"a", "c", "f", "b", "e", "d"}) objs.push_back(&obj(n));
  sort_world(objs);
  std::string got;
  for (Object* o : objs) got += o->name;
  // d has the lowest layer, -2. Layer 0 gives e (order -1), then b and c; layer 1 gives f (-3)
  // before a (0). d's high order of 9 does not matter, since the layer is compared first.
  EXPECT_EQ(got, "debcfa");
}

TEST_F(OrderTest, CanvasDrawsParentsBeforeChildrenAndHidesInactive) {
  open(R"({"objects": [
    {"name": "Top", "ui": true, "layer": 1, "children": [{"name": "t1"}]},
    {"name": "Canvas", "ui": true, "children": [
      {"name": "p", "children": [{"name": "p1"}, {"name": "p2", "order": -1}]},
      {"name": "hidden", "active": false, "children": [{"name": "h1"}]},
      {"name": "q"}]},
    {"name": "world"}]})");
  std::vector<Object*> out;
  canvas_order(*engine->scene(), out);
  std::string got;
  for (Object* o : out) got += o->name + " ";
  // Top is first in the scene but has layer 1, so it follows Canvas with its whole subtree. p2
  // goes before p1 by its order of -1, h1 is left out with its inactive parent, and world is not
  // part of any canvas.
  EXPECT_EQ(got, "Canvas p p2 p1 q Top t1 ");
}

// ---------------------------------------------------------------- the renderer

class RenderTest : public test::OffscreenTest {
 protected:
  // Red, green and blue at a window pixel, counted from the top-left, so canvas heights are
  // written as 1280 - y below. A failed read is reported by EXPECT, because ASSERT cannot be used
  // in a function that returns a value.
  std::vector<int> px(int x, int y) {
    uint8_t c[4] = {};
    EXPECT_TRUE(renderer->read_pixel(x, y, c));
    return {c[0], c[1], c[2]};
  }
};

TEST_F(RenderTest, TextIsRenderedOnlyWhenItChanges) {
  // Without a font no text could be rendered and the counts below would mean nothing.
  if (font_file(true).empty()) GTEST_SKIP() << "no font on this machine";
  open(R"({"objects": [{"name": "Canvas", "ui": true, "children": [
    {"name": "score", "pos": [360, 1200], "size": [400, 60], "text": {"text": "0", "size": 48}},
    {"name": "off", "active": false, "pos": [360, 600], "size": [400, 60], "text": "hidden"}]}]})");
  Scene& s = *engine->scene();
  renderer->draw(s);
  // The count runs on over all draws. The inactive "off" does not add to it, otherwise this would
  // be 2.
  EXPECT_EQ(renderer->stats().text_renders, 1);
  renderer->draw(s);
  renderer->draw(s);
  EXPECT_EQ(renderer->stats().text_renders, 1) << "an unchanged string is not rendered again";
  obj("Canvas/score").text->set("0");
  obj("Canvas/score").text->color = {1, 0, 0, 1};
  renderer->draw(s);
  EXPECT_EQ(renderer->stats().text_renders, 1) << "the same string, or a new colour, needs no new texture";
  obj("Canvas/score").text->set("150");
  renderer->draw(s);
  renderer->draw(s);
  EXPECT_EQ(renderer->stats().text_renders, 2);
  // Its text is rendered at the first draw that shows it, which adds one to the count; the score,
  // still "150", adds none.
  obj("Canvas/off").set_active(true);
  renderer->draw(s);
  EXPECT_EQ(renderer->stats().text_renders, 3);
}

TEST_F(RenderTest, WorldGoesThroughTheCameraAndCanvasIsInReferencePixels) {
  // Camera size 16: 40 reference pixels per world unit, centred on the camera.
  open(R"({"objects": [
    {"name": "Main Camera", "pos": [1, 0, -10], "camera": {"size": 16, "background": "#102030"}},
    {"name": "red", "pos": [1, 0], "size": [2, 2], "sprite": "white", "color": [1, 0, 0, 1]},
    {"name": "green", "pos": [3, 2], "size": [1, 1], "scale": [2, -1], "sprite": "white", "color": [0, 1, 0, 1], "layer": 1},
    {"name": "blue", "pos": [3, 2], "size": [1, 1], "sprite": "white", "color": [0, 0, 1, 1]},
    {"name": "hidden", "active": false, "pos": [1, 0], "size": [1, 1], "sprite": "white"},
    {"name": "Canvas", "ui": true, "children": [
      {"name": "box", "pos": [100, 100], "size": [40, 20], "sprite": "white", "color": [1, 1, 0, 1],
       "children": [{"name": "child", "pos": [100, 0], "size": [10, 10], "sprite": "white", "color": [1, 0, 1, 1]}]}]}]})");
  renderer->draw(*engine->scene());
  // "hidden" is white, lies at the same place and comes later in the scene, so it would cover the
  // red if inactive objects were drawn.
  EXPECT_EQ(px(360, 640), (std::vector<int>{255, 0, 0})) << "the camera's centre";
  // Red is 2 units wide, 80 px, and so reaches 40 px from the centre: 38 is inside and 42 outside.
  EXPECT_EQ(px(360 + 38, 640 - 38), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(px(360 + 42, 640), (std::vector<int>{0x10, 0x20, 0x30})) << "background past the 80 px box";
  // green is on a higher layer than blue: it hides it, and is 2 units wide (|scale| x size).
  EXPECT_EQ(px(360 + 80, 640 - 80), (std::vector<int>{0, 255, 0}));
  // Green's centre is 2 units right and 2 up from the camera, 80 px each way. Its width of 1 x 2
  // units is 80 px, so 35 px off the centre is green and 45 px is background. The negative y scale
  // mirrors it but must not make it vanish.
  EXPECT_EQ(px(360 + 80 + 35, 640 - 80), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(px(360 + 80 + 45, 640 - 80), (std::vector<int>{0x10, 0x20, 0x30}));
  // The canvas: origin bottom-left; a child is an offset from its parent.
  EXPECT_EQ(px(100, 1280 - 100), (std::vector<int>{255, 255, 0}));
  // The box is 20 px high around y 100 and ends at 110, so 112 is already background.
  EXPECT_EQ(px(100, 1280 - 112), (std::vector<int>{0x10, 0x20, 0x30}));
  // The child's x is the parent's 100 plus its own 100.
  EXPECT_EQ(px(200, 1280 - 100), (std::vector<int>{255, 0, 255}));
  obj("Canvas/box").set_active(false);
  renderer->draw(*engine->scene());
  EXPECT_EQ(px(200, 1280 - 100), (std::vector<int>{0x10, 0x20, 0x30})) << "an inactive parent hides its children";
}

TEST_F(RenderTest, RotationAndMirroring) {
  // A tall thin bar turned a quarter turn lies flat.
  open(R"({"objects": [
    {"name": "Main Camera", "camera": {"size": 16, "background": "#000000"}},
    {"name": "bar", "pos": [0, 0], "rot": 90, "size": [0.5, 4], "sprite": "white"}]})");
  renderer->draw(*engine->scene());
  // At 40 px per unit the bar is 20 x 160 px. Turned, it reaches 80 px sideways but only 10 px
  // upwards, so 70 px to the right is white and 70 px up is black.
  EXPECT_EQ(px(360 + 70, 640), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(px(360, 640 - 70), (std::vector<int>{0, 0, 0}));
}

TEST_F(RenderTest, PressedButtonDrawsDarker) {
  open(R"({"objects": [{"name": "Canvas", "ui": true, "children": [
    {"name": "b", "pos": [360, 640], "size": [200, 100], "sprite": "white", "button": {}}]}]})");
  renderer->draw(*engine->scene());
  std::vector<int> up = px(360, 640);
  obj("Canvas/b").button->pressed = true;
  renderer->draw(*engine->scene());
  std::vector<int> down = px(360, 640);
  // Darker but not black: the tint scales the colour down, so the button stays visible.
  EXPECT_LT(down[0], up[0]);
  EXPECT_GT(down[0], 0);
  // The button is 200 px wide and reaches 100 px from its centre at rest. 97 px out shows the
  // background once it is pressed, so it has shrunk by more than 3 px on that side.
  EXPECT_EQ(px(360 + 97, 640)[0], px(0, 0)[0]) << "a pressed button draws a little smaller";
}

// ---------------------------------------------------------------- pinfall shot

// Width and height from a PNG file's header.
bool png_size(const std::string& file, uint32_t& w, uint32_t& h) {
  std::ifstream in(file, std::ios::binary);
  // Enough for the 8-byte signature, the length and name of the first chunk (4 bytes each), and
  // its first two fields, width and height. A shorter file fails the read and leaves w and h as
  // they were.
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  // PNG numbers have their highest byte first: 720 is stored as 0, 0, 2, 208, and 2 * 256 + 208 =
  // 720. The casts keep the shift by 24 out of signed arithmetic.
  w = uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19];
  h = uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23];
  return true;
}

// Runs the program with no display and no video driver set; returns its exit status.
int run_pinfall(const std::string& args) {
  // The line goes through the shell, so args is split at spaces, and paths put into it must not
  // contain any.
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                    std::string(PINFALL_BIN) + " " + args + " 2>/dev/null";
  int st = std::system(cmd.c_str());
  // -1 stands for a run that did not end by exiting, so it cannot be mistaken for one of the
  // program's own statuses.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(Shot, WritesAPngOfTheRightSizeWithoutADisplay) {
  test::TempDir t("pinfall_shot_test");
  struct Case {
    std::string extra;
    uint32_t w, h;
  };
  // 1080 x 1280 does not have the shape of the reference screen: the file has the size asked for,
  // with the bars included.
  const Case cases[] = {{"", 720, 1280}, {"--size 360x640", 360, 640}, {"--size 1080x1280", 1080, 1280}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    std::string out = t.file("x.png");
    // All cases write to the same name. Without this, the picture of the case before could pass
    // for the one this case failed to write. Removing a file that is not there is no error.
    std::filesystem::remove(out);
    ASSERT_EQ(run_pinfall("shot --scene level1 --frames 3 --memory --touch 360,640@1 " + c.extra + " --out " + out), 0);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(png_size(out, w, h));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(Shot, RefusesBadArguments) {
  test::TempDir t("pinfall_shot_test");
  std::string out = t.file("x.png");
  // In order: no scene, no output file, zero frames, a touch without its "@" frame, and a size
  // with no width. Each is a usage error with status 2.
  for (const std::string& bad : std::vector<std::string>{"shot --memory --out " + out, "shot --scene level1 --memory",
                                 "shot --scene level1 --memory --frames 0 --out " + out,
                                 "shot --scene level1 --memory --touch 10,10 --out " + out,
                                 "shot --scene level1 --memory --size 0x10 --out " + out}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run_pinfall(bad), 2);
  }
  // The arguments are well formed here and the work itself fails, which gives status 1 instead of
  // 2.
  EXPECT_EQ(run_pinfall("shot --scene no_such_scene --memory --out " + out), 1);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A picture that could not be written whole is a failure, and what was there stays.
TEST(Shot, APictureNotWrittenWholeFailsAndLeavesNothingBehind) {
  test::TempDir t("pinfall_shot_test");
  const std::string kept = t.file("kept.png");
  ASSERT_EQ(run_pinfall("shot --scene level1 --memory --out " + kept), 0);
  const std::string before = test::read_file(kept);
  // Remembers which device this is. Run as root, a writer that renames a finished file over its
  // target could replace the device with a plain file, and the checks after the loop would show
  // it.
  struct stat dev {};
  ASSERT_EQ(stat("/dev/full", &dev), 0);
  const std::string cases[] = {
      "/dev/full",                       // every write fails; a device is never replaced
      t.file("no_such_folder/x.png"),    // nowhere to put it
      t.path.string(),                   // a folder
  };
  for (const std::string& out : cases) {
    SCOPED_TRACE(out);
    EXPECT_EQ(run_pinfall("shot --scene level1 --memory --out " + out), 1);
  }
  struct stat after {};
  ASSERT_EQ(stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, dev.st_rdev);
  // Written again in place, through a file beside it that is gone afterwards.
  ASSERT_EQ(run_pinfall("shot --scene level1 --memory --frames 2 --out " + kept), 0);
  // Another frame count gives another picture, so different bytes prove that the file really was
  // written anew.
  EXPECT_NE(test::read_file(kept), before);
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(png_size(kept, w, h) && w == 720 && h == 1280);
  size_t files = 0;
  // Adds 1 for each regular file. Just kept.png may remain; a temporary file left by this run or
  // by a failed one above would raise the count.
  for (const auto& e : std::filesystem::directory_iterator(t.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

// A full disk, as the kernel reports one to a process past its file size limit (no root needed).
TEST(Shot, AFullDiskKeepsTheOldFile) {
  test::TempDir t("pinfall_full_disk");
  const std::string path = t.file("p.png");
  std::string error;
  ASSERT_TRUE(write_file_atomically(path, "old", 3, &error)) << error;
  rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Past the limit the kernel sends SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with EFBIG instead and the error path can be tested.
  void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit goes down. The hard limit stays, so the old value can be set again without
  // privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Far more than the 4096 bytes allowed, so the write can start and then fail part of the way
  // through.
  const std::vector<char> big(100000, 'x');
  bool wrote = write_file_atomically(path, big.data(), big.size(), &error);
  // The limit holds for the whole process, the test program's own output files included. So it is
  // lifted, and the signal handler put back, before any check can print something or leave the
  // test.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, was);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(error, "cannot write " + path + ": " + std::strerror(EFBIG));
  // The new bytes must not reach the old file before they are complete, so a failed write leaves
  // "old" untouched, and no partial file stays beside it.
  EXPECT_EQ(test::read_file(path), "old");
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(t.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST(Game, WithoutADisplayItSaysSoAndFails) {
  // Unlike "shot", the game itself needs a window. The scene exists, so status 1 comes from the
  // display that is not there.
  EXPECT_EQ(run_pinfall("--memory --scene level1"), 1);
}

}  // namespace
}  // namespace pf
