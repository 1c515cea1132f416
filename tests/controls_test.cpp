// The keyboard and the gamepad, driven through the console as a player would drive them: Space,
// Enter and A launch or drop, the arrows, the d-pad and the stick steer the paddle at finger
// speed, Start pauses, B goes back, and in a menu (the hub, an open panel) the arrows and the d-pad
// walk a focus ring over the buttons.
//
// Each case is a small console script; a line "#= ANSWER" checks the answer of the command before.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include <SDL.h>

#include "engine/console/console.h"
#include "engine/input/controls.h"
#include "engine/platform/events.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf {
namespace {

struct Script {
  const char* what;
  std::string text;
};

class Controlled : public test::EngineTest {
 protected:
  // A fresh game with a console on it.
  void fresh() {
    EngineTest::fresh();
    console = std::make_unique<Console>(*engine);
  }
  void run(const Script& s) {
    SCOPED_TRACE(s.what);
    fresh();
    test::run_script(*console, s.text);
  }
  // The x of a vector answer "[x, y, z]".
  float x_of(const std::string& ref) {
    std::string v = console->run("get " + ref);
    return std::strtof(v.c_str() + 1, nullptr);
  }
  std::unique_ptr<Console> console;
};

// The ways to press and let go of the action: "down" and "up" are put after each.
struct Press {
  const char* what;
  const char* down;
  const char* up;
};
const Press kPresses[] = {
    {"Space", "key Space", "key Space up"},
    {"Enter", "key Return", "key Return up"},
    {"the keypad's Enter", "key Keypad Enter", "key Keypad Enter up"},
    {"the gamepad's A", "pad a down", "pad a up"},
};

// The script with each placeholder, in turn, put in its place wherever it stands.
std::string with(std::string s, std::initializer_list<std::pair<std::string, std::string>> put) {
  for (const auto& [from, to] : put)
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
  return s;
}

std::string with(const std::string& script, const Press& p) {
  return with(script, {{"PRESS", p.down}, {"LIFT", p.up}});
}

TEST_F(Controlled, TheActionLaunchesInALauncherLevel) {
  for (const Press& p : kPresses)
    run({p.what, with(R"(
      load level1
      frames 3
      get movingfish.enabled
      #= true
      PRESS
      frames 1
      get movingfish.enabled
      #= false
      LIFT
      frames 30
      # launched: the ball falls and nothing else was pressed
      get menu.panel.active
      #= false
      focus
      #= null
    )", p)});
}

TEST_F(Controlled, TheActionIsATouchInADropLevel) {
  for (const Press& p : kPresses)
    run({p.what, with(R"(
      load level2
      frames 3
      PRESS
      frames 5
      # pressed: the carrier stops and the ball waits
      get movingfish.enabled
      #= false
      get bounciess2.ss.pos
      #= [1.07550001, 12.5, 0]
      frames 20
      get bounciess2.ss.pos
      #= [1.07550001, 12.5, 0]
      LIFT
      frames 10
      # let go: it drops
      get bounciess2.ss.pos
      #= [1.07550001, 12.3501253, 0]
    )", p)});
}

TEST_F(Controlled, TheSplashGoesOnAtTheActionAsAtATouch) {
  for (const Press& p : kPresses)
    run({p.what, with(R"(
      load splash
      frames 3
      PRESS
      frames 2
      LIFT
      frames 3
      scene
      #= "main_level"
    )", p)});
}

// Two ways of holding the action (Space and A) are one finger: it lifts when the last lets go.
TEST_F(Controlled, TwoHeldActionsAreOneFinger) {
  run({"Space and A", R"(
    load level2
    frames 3
    key Space
    pad a down
    frames 3
    key Space up
    frames 3
    get bounciess2.ss.pos
    #= [1.07550001, 12.5, 0]
    pad a up
    frames 10
    get bounciess2.ss.pos
    #= [1.07550001, 12.3501253, 0]
  )"});
}

// After the drop, the paddle follows the keyboard's or the gamepad's finger: right while right is
// held, left while left is held, still once let go.
TEST_F(Controlled, ThePaddleSteersAtFingerSpeed) {
  struct Way {
    const char* what;
    const char* right;
    const char* left;
    const char* stop;
  };
  const Way ways[] = {
      {"arrow keys", "key Right", "key Left", "key Left up"},
      {"d-pad", "pad dpright down", "pad dpleft down", "pad dpleft up"},
      {"left stick", "pad leftx 1", "pad leftx -1", "pad leftx 0"},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    fresh();
    for (const char* c : {"load level3", "frames 3", "key Space", "frames 2", "key Space up", "frames 30"})
      ASSERT_EQ(console->run(c), "ok") << c;
    float x0 = x_of("DragFingerMove.self.pos");
    EXPECT_EQ(x0, 0);  // the paddle starts in the middle, where the finger goes down
    console->run(w.right);
    console->run("frames 20");
    float x1 = x_of("DragFingerMove.self.pos");
    EXPECT_GT(x1, x0 + 5);
    // The finger went 20 frames x 20 reference pixels to the right: the paddle followed it there,
    // as far as its lane goes (it stops short of the wall, at 5.94 in level 3).
    EXPECT_LE(x1, 5.94f + 1e-3f);
    if (std::string(w.right) == "key Right") console->run("key Right up");
    if (std::string(w.right) == "pad dpright down") console->run("pad dpright up");
    console->run(w.left);
    console->run("frames 20");
    float x2 = x_of("DragFingerMove.self.pos");
    EXPECT_LT(x2, x1 - 4);
    console->run(w.stop);
    console->run("frames 3");
    float x3 = x_of("DragFingerMove.self.pos");
    console->run("frames 10");
    EXPECT_EQ(x_of("DragFingerMove.self.pos"), x3);  // let go: the paddle stops
  }
}

// Before the drop (a drop level, or a paddle level whose ball still waits on its carrier) the
// steering keys have nothing to steer: they do not touch the field, so the ball keeps swimming
// and the hint stays. Only the press keys hold and drop.
TEST_F(Controlled, SteeringBeforeTheDropLeavesTheBallOnItsCarrier) {
  struct Steer {
    const char* what;
    const char* down;
    const char* up;
  };
  const Steer steers[] = {
      {"Left", "key Left", "key Left up"},
      {"Right", "key Right", "key Right up"},
      {"d-pad left", "pad dpleft down", "pad dpleft up"},
      {"d-pad right", "pad dpright down", "pad dpright up"},
      {"the stick", "pad leftx -0.6", "pad leftx 0"},
      {"the stick at full tilt", "pad leftx 1", "pad leftx 0"},
  };
  for (const char* level : {"level2", "level3"})
    for (const Steer& st : steers)
      run({(std::string(level) + ", " + st.what).c_str(), with(R"(
        load LEVEL
        frames 30
        DOWN
        frames 20
        UP
        frames 30
        get movingfish.enabled
        #= true
        get starthint.self.active
        #= true
      )", {{"LEVEL", level}, {"DOWN", st.down}, {"UP", st.up}})});
}

// An arrow held from before the drop steers the paddle as soon as the ball is away.
TEST_F(Controlled, AnArrowHeldBeforeTheDropSteersOnceTheBallIsAway) {
  fresh();
  for (const char* c : {"load level3", "frames 3", "key Right", "frames 10"}) ASSERT_EQ(console->run(c), "ok") << c;
  EXPECT_EQ(x_of("DragFingerMove.self.pos"), 0);  // nothing in play to steer yet
  for (const char* c : {"key Space", "frames 2", "key Space up", "frames 20"}) ASSERT_EQ(console->run(c), "ok") << c;
  EXPECT_GT(x_of("DragFingerMove.self.pos"), 3);
}

// The stick's speed follows how far it is pushed; inside the dead zone it is no push at all.
TEST_F(Controlled, TheStickSteersByHowFarItIsPushed) {
  auto moved_by = [&](const char* push) {
    fresh();
    for (const char* c : {"load level3", "frames 3", "key Space", "frames 2", "key Space up", "frames 30"})
      console->run(c);
    float x0 = x_of("DragFingerMove.self.pos");
    console->run(push);
    console->run("frames 10");
    return x_of("DragFingerMove.self.pos") - x0;
  };
  float full = moved_by("pad leftx 1"), half = moved_by("pad leftx 0.6"), dead = moved_by("pad leftx 0.2");
  EXPECT_GT(full, half);
  EXPECT_GT(half, 0);
  EXPECT_EQ(dead, 0);
}

TEST_F(Controlled, StartPausesAndResumesAndBGoesBack) {
  run({"Start", R"(
    load level1
    frames 3
    pad start down
    frames 2
    get menu.panel.active
    #= true
    timescale
    #= 0
    pad start up
    pad start down
    frames 2
    get menu.panel.active
    #= false
    timescale
    #= 1
  )"});
  run({"B is Escape", R"(
    load level1
    frames 3
    pad b down
    frames 2
    get menu.panel.active
    #= true
    pad b up
    pad b down
    frames 2
    get menu.panel.active
    #= false
  )"});
}

// On the win and game-over panels the way back (Escape, B, the Android back key) is the panel's
// Levels button, as it is the way back elsewhere; in play it still opens the pause panel.
TEST_F(Controlled, TheWayBackOnAnEndPanelGoesToTheLevels) {
  const char* const backs[] = {"key Escape", "pad b down", "key AC Back"};
  const char* const ends[] = {"set UIManager.sa 2", "contact bounciess22 trigger zamin"};
  for (const char* back : backs)
    for (const char* end : ends)
      run({(std::string(back) + " after " + end).c_str(), with(R"(
        load level1
        frames 3
        END
        frames 3
        get endpause.pausebtn.active
        #= false
        BACK
        frames 30
        scene
        #= "main_level"
      )", {{"END", end}, {"BACK", back}})});
  run({"in play", R"(
    load level1
    frames 3
    key Escape
    frames 2
    get menu.panel.active
    #= true
    scene
    #= "level1"
  )"});
}

// While the ball waits in the goal, the skip panel is its own button: the first press of Space,
// Enter or A skips the wait as a tap does (no ring to show first), and its hint names the key.
TEST_F(Controlled, ThePressKeysSkipTheGoalWait) {
  const std::string in_goal = R"(
    load level1
    frames 3
    contact bounciess22 trigger love
    frames 2
    get quickend.skip.active
    #= true
  )";
  for (const Press& p : kPresses)
    run({p.what, with(in_goal + R"(
      PRESS
      frames 1
      LIFT
      frames 3
      get UIManager.winner.active
      #= true
    )", p)});
  run({"nothing pressed: the wait runs its course", in_goal + R"(
    frames 3
    get UIManager.winner.active
    #= false
  )"});
  run({"the hint follows the device", in_goal + R"(
    get devicehint.self.text
    #= "Tap to skip"
    key Left
    key Left up
    frames 1
    get devicehint.self.text
    #= "Press Space to skip"
    pad dpup down
    pad dpup up
    frames 1
    get devicehint.self.text
    #= "Press A to skip"
    get UIManager.winner.active
    #= false
  )"});
}

// On the pause panel the action walks: the first press shows the ring on Resume, the second
// presses it, and only then does the next press launch.
TEST_F(Controlled, OnAnOpenPanelTheActionPressesTheButtonInTheRing) {
  for (const Press& p : kPresses)
    run({p.what, with(R"(
      load level1
      frames 3
      key Escape
      frames 2
      PRESS
      LIFT
      focus
      #= "Canvas/PausePanel/Resume"
      frames 1
      get menu.panel.active
      #= true
      PRESS
      LIFT
      frames 2
      get menu.panel.active
      #= false
      get movingfish.enabled
      #= true
      focus
      #= null
      PRESS
      frames 1
      get movingfish.enabled
      #= false
    )", p)});
  run({"the arrows walk the pause panel", R"(
    load level1
    frames 3
    key Escape
    frames 2
    key Down
    focus
    #= "Canvas/PausePanel/Resume"
    key Down
    focus
    #= "Canvas/PausePanel/Levels"
    key Down
    focus
    #= "Canvas/PausePanel/MusicBack/Music"
    key Down
    focus
    #= "Canvas/PausePanel/MusicBack/Music"
    key Up
    key Up
    focus
    #= "Canvas/PausePanel/Resume"
  )"});
}

// From the hub's first view to level 1, by the keyboard and by the gamepad: the first step shows
// the ring on Chapter 1, the action opens the chapter's page, the ring goes to its first level,
// and the action plays it.
TEST_F(Controlled, WalkingTheHubToLevelOne) {
  struct Way {
    const char* what;
    const char* down;
    const char* up;
    const char* press;
    const char* lift;
  };
  const Way ways[] = {
      {"keyboard", "key Down", "key Up", "key Return", "key Return up"},
      {"gamepad d-pad", "pad dpdown down", "pad dpup down", "pad a down", "pad a up"},
      {"gamepad stick", "pad lefty 1\npad lefty 0", "pad lefty -1\npad lefty 0", "pad a down", "pad a up"},
  };
  for (const Way& w : ways) {
    const std::string s = R"(
      load main_level
      frames 5
      focus
      #= null
      DOWN
      focus
      #= "Canvas/Main/Chapter1"
      DOWN
      focus
      #= "Canvas/Main/Chapter2"
      UP
      focus
      #= "Canvas/Main/Chapter1"
      PRESS
      LIFT
      frames 60
      # the page slid in: the ring's button went with the main view
      focus
      #= null
      DOWN
      focus
      #= "Canvas/Main/Page1/Level1"
      PRESS
      LIFT
      frames 2
      scene
      #= "level1"
    )";
    run({w.what, with(s, {{"DOWN", w.down}, {"UP", w.up}, {"PRESS", w.press}, {"LIFT", w.lift}})});
  }
}

// A button without area (the "unlock now" of a timed lock, drawn at no size until it is offered)
// is no place for the ring: a press could never reach it.
TEST_F(Controlled, TheRingAndATouchSkipAButtonWithoutArea) {
  run({"chapter 2's board", R"(
    load main_level
    frames 5
    key Down
    key Down up
    key Down
    key Down up
    key Return
    key Return up
    frames 10
    key Right
    key Right up
    frames 3
    focus
    #= "Canvas/Main/Page2/Level36/Lock"
    key Right
    key Right up
    frames 3
    focus
    #= "Canvas/Main/Page2/Level37/Lock"
  )"});
}

// A chapter's page opened from the keyboard is read from its first open level, or from its first
// tile when none is open yet, not from the tile that lies where the chapter button was.
TEST_F(Controlled, OnAChapterPageTheRingStartsWhereAPlayerReads) {
  struct Case {
    const char* what;
    const char* opened;  // store lines before the hub loads
    const char* chapter;
    const char* first;
  } cases[] = {
      {"chapter 1 of a new game", "", "Chapter1", "Page1/Level1"},
      {"chapter 2, nothing open there", "", "Chapter2", "Page2/Level36/Lock"},
      {"chapter 3, levels 72 and 80 open", "store set string level72 on\nstore set string level80 on\n", "Chapter3",
       "Page3/Level72"},
  };
  for (const Case& k : cases)
    run({k.what, std::string(k.opened) + "load main_level\nframes 5\nkey Down\nkey Down up\nclick Canvas/Main/" +
                     k.chapter + "\nframes 10\nkey Right\nkey Right up\nframes 3\nfocus\n#= \"Canvas/Main/" + k.first +
                     "\""});
}

TEST_F(Controlled, ATouchHidesTheRingAndANewSceneForgetsIt) {
  run({"touch", R"(
    load main_level
    frames 5
    key Down
    focus
    #= "Canvas/Main/Chapter1"
    touch 0 begin 100 100
    focus
    #= null
    touch 0 end 100 100
    key Down
    focus
    #= "Canvas/Main/Chapter1"
    load level1
    focus
    #= null
  )"});
}

// What the gamepad or the keyboard held is let go when the window loses focus or the gamepad
// goes away: the finger is cancelled, so a held drop does not drop.
TEST_F(Controlled, LettingGoOfEverythingCancelsTheFinger) {
  fresh();
  for (const char* c : {"load level2", "frames 3", "pad a down", "frames 3"}) ASSERT_EQ(console->run(c), "ok");
  std::string held = console->run("get bounciess2.ss.pos");
  engine->router().pad_gone(*engine);
  console->run("frames 10");
  EXPECT_EQ(console->run("get bounciess2.ss.pos"), held);  // still on the carrier's line
  console->run("pad a up");  // the release that comes late is nothing
  console->run("frames 10");
  EXPECT_EQ(console->run("get bounciess2.ss.pos"), held);
}

// A gamepad through SDL itself (a virtual one): plugged in while a drop level runs, its A holds
// the drop as a finger would. Pulled out while held, SDL lets go of its buttons first: the ball
// drops as under a lifted finger, and nothing of the gamepad stays held.
TEST_F(Controlled, AGamepadThatComesAndGoesPlaysThroughSdl) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  fresh();
  for (const char* c : {"load level2", "frames 3"}) ASSERT_EQ(console->run(c), "ok");
  EventTranslator translator;
  Gamepads pads;
  std::vector<std::string> seen;
  auto pump = [&] {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      PlatformEvent p = translator.translate(ev, Letterbox{});
      switch (p.kind) {
        case PlatformEvent::Kind::PadAdded:
          seen.push_back(pads.open(p.device).empty() ? "not opened" : "added");
          break;
        case PlatformEvent::Kind::PadRemoved:
          if (pads.close(p.device)) {
            seen.push_back("removed");
            engine->router().pad_gone(*engine);
          }
          break;
        case PlatformEvent::Kind::PadButton:
          seen.push_back(p.key + (p.down ? " down" : " up"));
          engine->router().pad_button(*engine, p.key, p.down);
          break;
        case PlatformEvent::Kind::PadAxis:
          engine->router().pad_axis(*engine, p.key, p.value);
          break;
        default:
          break;
      }
    }
  };
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  pump();
  EXPECT_EQ(pads.count(), 1u);
  SDL_Joystick* stick = SDL_JoystickOpen(index);  // the test's own hand on it
  ASSERT_TRUE(stick);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  pump();
  console->run("frames 5");
  EXPECT_EQ(console->run("get movingfish.enabled"), "false");  // held: the carrier stopped
  std::string held = console->run("get bounciess2.ss.pos");
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_EQ(pads.count(), 0u);
  console->run("frames 10");
  EXPECT_NE(console->run("get bounciess2.ss.pos"), held);  // let go: dropped
  EXPECT_EQ(seen, (std::vector<std::string>{"added", "a down", "a up", "removed"}));
  EXPECT_EQ(engine->input().touch_count(), 0);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST(ControlsConsole, BadPadAndKeyCommandsAreErrors) {
  Store store;
  Engine e(store);
  Console c(e);
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"pad", "usage: pad BUTTON down|up, or pad AXIS VALUE"},
      {"pad a", "usage: pad BUTTON down|up, or pad AXIS VALUE"},
      {"pad a sideways", "a gamepad button goes down or up"},
      {"pad z down", "unknown gamepad button or axis"},
      {"pad leftx 2", "an axis goes from -1 to 1"},
      {"pad leftx -1.5", "an axis goes from -1 to 1"},
      {"pad leftx left", "VALUE must be a number"},
      {"pad lefty nan", "VALUE must be a number"},
      {"key", "usage: key NAME [down|up]"},
      {"focus now", "usage: focus"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    std::string answer = c.run(k.line);
    EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
    EXPECT_NE(answer.find(k.says), std::string::npos) << answer;
  }
  // Without a scene everything is taken and nothing happens.
  for (const char* ok : {"pad A down", "pad LeftX 0.5", "pad start down", "pad b down", "key Space", "key Space up", "focus"})
    EXPECT_NE(c.run(ok).rfind("error", 0), 0u) << ok;
}

// ---------------------------------------------------------------- the ring on the screen

TEST_F(Controlled, TheRingIsDrawnAroundTheButton) {
  fresh();
  ASSERT_TRUE(engine->load("main_level"));
  console->run("frames 5");
  auto r = Renderer::offscreen(kRefW, kRefH);
  ASSERT_TRUE(r);
  Object* chapter = engine->scene()->find("Canvas/Main/Chapter1");
  ASSERT_TRUE(chapter);
  UiRect rc = ui_rect(*chapter);
  // Just outside the button's left edge, at its middle height (y down from the top).
  int x = int(rc.cx - rc.w * 0.5f - 9), y = int(kRefH - rc.cy);
  auto pixel = [&](bool ring) {
    r->draw(*engine->scene(), nullptr, ring ? chapter : nullptr);
    uint8_t px[4];
    EXPECT_TRUE(r->read_pixel(x, y, px));
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  auto without = pixel(false), with_ring = pixel(true);
  EXPECT_NE(without, with_ring);
  EXPECT_GT(with_ring[0], 200);  // the ring is light yellow
  EXPECT_GT(with_ring[1], 200);
  EXPECT_LT(with_ring[2], 150);
}

}  // namespace
}  // namespace pf
