// Main menu, chapter pages, erase tool, pause and time control, splash and music switch.
#include <gtest/gtest.h>

#include <string>

#include "game/menus/Uimanagertolvistar.h"
#include "game/menus/changesplash.h"
#include "game/menus/main_menu_asli.h"
#include "game/menus/menu.h"
#include "game/menus/menu_mainlevel.h"
#include "game/menus/menutools.h"
#include "game/menus/scaletime.h"
#include "tests/support.h"

namespace pf {
namespace {

// Fixture for the menu tests. One object, M, carries three components, so a single frame steps
// them all; the tests call the button methods between frames and then compare visibility strings
// and the time scale.
class Menus : public test::EngineTest {
 protected:
  // Two different objects are called panel here: p belongs to main_menu_asli, bar to
  // menu_mainlevel. Only c2 is marked inactive, and each call loads the scene afresh, so a case
  // does not inherit visibility from the one before.
  void open_menus() {
    open(R"({"objects": [
      {"name": "c1"}, {"name": "c2", "active": false}, {"name": "p"},
      {"name": "L1"}, {"name": "L2"}, {"name": "L3"}, {"name": "b1"}, {"name": "b2"}, {"name": "b3"}, {"name": "bar"},
      {"name": "M", "components": [
        {"type": "main_menu_asli", "fields": {"chapter1": "c1", "chapter2": "c2", "panel": "p"}},
        {"type": "menu_mainlevel", "fields": {"levels1": "L1", "levels2": "L2", "levels3": "L3",
          "btn1": "b1", "btn2": "b2", "btn3": "b3", "panel": "bar"}},
        {"type": "menutools"}]}]})");
  }
  // Which of the objects are shown, as a string of 0 and 1.
  std::string shown(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names) s += obj(n).active_self() ? '1' : '0';
    return s;
  }
  // Digits stand for the three pages, the three chapter buttons, then the bar: "0001110" is the
  // buttons alone, "0100001" is page 2 with the bar.
  std::string pages() { return shown({"L1", "L2", "L3", "b1", "b2", "b3", "bar"}); }
  main_menu_asli& asli() { return comp<main_menu_asli>("M"); }
  menu_mainlevel& levels() { return comp<menu_mainlevel>("M"); }
};

// Presses made within one frame are settled by the order of the component's steps, not by the
// order of the calls: both "12" and "21" end with chapter 2 shown.
TEST_F(Menus, ChapterViewsFollowTheLastStepOfTheFrame) {
  struct Case {
    const char* presses;
    const char* views;  // c1 c2 p
  } cases[] = {{"2", "010"}, {"1", "101"}, {"12", "010"}, {"21", "010"}, {"", "011"}};
  for (const Case& c : cases) {
    open_menus();
    frames(1);
    obj("c1").set_active(false);
    obj("c2").set_active(true);  // start from chapter 2 shown
    for (const char* k = c.presses; *k; ++k) (*k == '1' ? asli().chapter1s() : asli().chapter2s());
    // Time is stopped after the presses and before the step, so a scale of 1 afterwards can only
    // come from serving a press. The case without presses must keep both the 0 and the views
    // "011".
    set_time_scale(0);
    frames(1);
    EXPECT_EQ(shown({"c1", "c2", "p"}), c.views) << c.presses;
    EXPECT_EQ(time_scale(), *c.presses ? 1 : 0) << c.presses;
  }
}

TEST_F(Menus, LevelPagesOpenOnTheChapterButtonsAndServeEveryRequest) {
  open_menus();
  set_time_scale(0);
  frames(1);
  EXPECT_EQ(pages(), "0001110");  // the back step of the first frame, although b2 and b3 were hidden
  EXPECT_EQ(time_scale(), 1);
  // A null second means a single press. With two, both land in the same frame: level1 then level2
  // opens page 2, while level1 then level1sp ends on the buttons.
  struct Case {
    void (menu_mainlevel::*first)();
    void (menu_mainlevel::*second)();
    const char* after;
  } cases[] = {
      {&menu_mainlevel::level1, nullptr, "1000001"},
      {&menu_mainlevel::level3, nullptr, "0010001"},
      {&menu_mainlevel::level1, &menu_mainlevel::level2, "0100001"},
      {&menu_mainlevel::level2, &menu_mainlevel::bazgashts, "0001110"},
      {&menu_mainlevel::level1, &menu_mainlevel::level1sp, "0001110"},
      {&menu_mainlevel::level3, &menu_mainlevel::level3sp, "0001110"},
  };
  for (const Case& c : cases) {
    // Return to the chapter buttons first, so that each case starts from "0001110" whatever page
    // the previous one left open.
    levels().bazgashts();
    frames(1);
    (levels().*c.first)();
    if (c.second) (levels().*c.second)();
    frames(1);
    EXPECT_EQ(pages(), c.after);
    frames(1);
    EXPECT_EQ(pages(), c.after) << "flags are lowered once served";
  }
  // Page 2 is open when bazgashts and bazgashtsp arrive in one frame. The page stays, whereas
  // bazgashts by itself would have brought the buttons back.
  levels().level2();
  frames(1);
  levels().bazgashts();
  levels().bazgashtsp();
  frames(1);
  EXPECT_EQ(pages(), "0100001");
}

TEST_F(Menus, EraseClearsTheStoreOncePerPress) {
  store.set_string("level7", "on");
  open_menus();
  frames(1);
  comp<menutools>("M").menu2();
  comp<menutools>("M").menu2();
  EXPECT_EQ(store.get_string("level7"), "on");  // nothing happens before the frame step
  frames(1);
  EXPECT_EQ(store.entries().size(), 0u);
  EXPECT_FALSE(comp<menutools>("M").menus);
  // A request still raised after its erase would wipe this key during the next three frames.
  store.set_int("music1on", 1);  // written after the erase: kept
  frames(3);
  EXPECT_EQ(store.get_int("music1on"), 1);
}

class Pause : public test::EngineTest {
 protected:
  // S, with its scaletime, exists only when with_scaletime is true; tests that look it up must
  // pass true. The optional object is spliced in before the text that closes the list.
  void open_pause(bool with_scaletime = false) {
    open(std::string(R"({"objects": [{"name": "pause"}, {"name": "resume"}, {"name": "panel"},
      {"name": "M", "components": [{"type": "menu", "fields": {"pausebtn": "pause", "Playbtn": "resume",
        "panel": "panel"}}]})") +
         (with_scaletime ? R"(, {"name": "S", "components": [{"type": "scaletime"}]})" : "") + "]}");
  }
  std::string shown() {
    std::string s;
    for (const char* n : {"pause", "resume", "panel"}) s += obj(n).active_self() ? '1' : '0';
    return s;
  }
  menu& m() { return comp<menu>("M"); }
};

// All presses of a case go in before one step, so a pause followed by play or pause2 in the same
// frame ends resumed, "100" at scale 1.
TEST_F(Pause, PauseAndResumeRequests) {
  struct Case {
    std::initializer_list<void (menu::*)()> presses;
    const char* shown;  // pause resume panel
    float scale;
  } cases[] = {
      {{&menu::pause}, "011", 0},
      {{&menu::pause, &menu::play}, "100", 1},
      {{&menu::pause, &menu::pause2}, "100", 1},
      {{&menu::play}, "100", 1},
  };
  for (const Case& c : cases) {
    // Stopped before the load, so the scale of 1 checked below shows that the first frame really
    // resumes the game.
    set_time_scale(0);
    open_pause();
    frames(1);
    EXPECT_EQ(shown(), "100");  // the resume step of the first frame
    EXPECT_EQ(time_scale(), 1);
    for (auto p : c.presses) (m().*p)();
    frames(1);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(time_scale(), c.scale);
  }
}

TEST_F(Pause, ScaletimeOverridesAPauseAndItsFlagLastsAcrossScenesUntilAStart) {
  open_pause(true);
  frames(1);
  m().pause();
  frames(1);
  EXPECT_EQ(shown(), "011");
  frames(1);
  EXPECT_EQ(time_scale(), 1);  // scaletime's step sets it back; the panel stays
  EXPECT_EQ(shown(), "011");
  comp<scaletime>("S").menuss();
  frames(1);
  EXPECT_EQ(time_scale(), 0);
  // The flag is static, so replacing the scene does not lower it; the first frame of the new scene
  // does, and time runs again.
  open_pause(true);
  EXPECT_TRUE(scaletime::menus);  // still raised after the load
  frames(1);
  EXPECT_FALSE(scaletime::menus);
  EXPECT_EQ(time_scale(), 1);
  // Raised and withdrawn before any step, the request never stops time.
  comp<scaletime>("S").menuss();
  comp<scaletime>("S").Stopmenus();
  frames(1);
  EXPECT_EQ(time_scale(), 1);
}

TEST_F(Pause, TimescalestopHoldsTheGameOnlyWhileShown) {
  open(R"({"objects": [{"name": "panel", "active": false, "components": [{"type": "timescalestop"}]}]})");
  frames(1);
  EXPECT_EQ(time_scale(), 1);
  obj("panel").set_active(true);
  frames(1);
  EXPECT_EQ(time_scale(), 0);
  // Time is restarted by hand while the panel is still shown. The return to 0 shows that the
  // component sets the scale again on later frames, not just when it appears.
  set_time_scale(1);
  frames(1);
  EXPECT_EQ(time_scale(), 0);
  obj("panel").set_active(false);
  frames(2);
  EXPECT_EQ(time_scale(), 0);  // hiding it does not bring time back
}

class Splash : public test::EngineTest {
 protected:
  void open_splash() {
    open(R"({"objects": [{"name": "S", "components": [{"type": "changesplash", "fields": {"l": 0.5}}]}]})", "splash");
    // Four frames of 0.125 s make up the 0.5 s delay, and these values are exact in binary
    // floating point, so the frame counts in the tests do not hinge on rounding.
    engine->set_real_dt(0.125f);
  }
  std::string scene() { return engine->scene()->name(); }
};

TEST_F(Splash, HubComesTheDelayAfterTheFirstFrame) {
  open_splash();
  frames(4);  // the first run started at 0.125 s and ends at 0.625 s
  EXPECT_EQ(scene(), "splash");
  frames(1);
  EXPECT_EQ(scene(), "main_level");
}

TEST_F(Splash, ATouchGoesAtOnceButOnlyWhileTimeRuns) {
  open_splash();
  frames(1);
  engine->input().push_touch(0, TouchPhase::Began, {360, 640});
  frames(1);
  EXPECT_EQ(scene(), "main_level");

  // Lift the finger before the splash is opened again, so that the second half begins with no
  // touch held over.
  engine->input().push_touch(0, TouchPhase::Ended, {360, 640});
  frames(1);
  open_splash();
  set_time_scale(0);
  engine->input().push_touch(1, TouchPhase::Began, {10, 10});
  // Twenty frames are 2.5 s of real time, five times the delay, so a wait that ignored the time
  // scale would have ended by now.
  frames(20);
  EXPECT_EQ(scene(), "splash");  // touches ignored and no wait started
  // The touch ends while time is still stopped, leaving the wait alone to cause the change checked
  // below.
  engine->input().push_touch(1, TouchPhase::Ended, {10, 10});
  frames(1);
  set_time_scale(1);
  frames(4);
  EXPECT_EQ(scene(), "splash");  // the wait starts only now
  frames(1);
  EXPECT_EQ(scene(), "main_level");
}

class Music : public test::EngineTest {
 protected:
  void open_music() {
    open(R"({"objects": [{"name": "btn", "sprite": "x"}, {"name": "U", "components": [{"type": "Uimanagertolvistar",
      "fields": {"musicbtn1": "btn", "music1": "on", "music2": "off"}}]}]})");
  }
  Uimanagertolvistar& u() { return comp<Uimanagertolvistar>("U"); }
  std::string picture() { return obj("btn").sprite.name; }
};

// The stored value runs opposite to its name: music1on is 1 when the sound is off and 0 when it is
// on. Starting a scene only reads it; nothing is written until a press is served.
TEST_F(Music, StartsFromTheStoreAndStoresOnlyOnAPress) {
  open_music();
  // Set to 1 so that the 0.5 below must come from the component.
  engine->set_volume(1);
  frames(2);
  EXPECT_EQ(volume(), 0.5f);
  EXPECT_EQ(picture(), "on");
  EXPECT_EQ(store.entries().size(), 0u);
  u().musicbtnon1();
  u().musicbtnon1();  // two presses before one step count as one
  frames(1);
  EXPECT_EQ(volume(), 0);
  EXPECT_EQ(picture(), "off");
  EXPECT_EQ(store.get_int("music1on"), 1);
  frames(1);
  EXPECT_EQ(store.get_int("music1on"), 1);

  open_music();  // the next scene starts silent
  frames(1);
  EXPECT_EQ(volume(), 0);
  EXPECT_EQ(picture(), "off");
  u().musicbtnon1();
  frames(1);
  EXPECT_EQ(volume(), 0.5f);
  EXPECT_EQ(picture(), "on");
  EXPECT_EQ(store.get_int("music1on"), 0);
  EXPECT_FALSE(u().music1on);
}

// With the key gone the scene starts as if 0 were stored, at volume 0.5.
TEST_F(Music, AfterAnEraseTheNextSceneStartsWithSound) {
  store.set_int("music1on", 1);
  store.clear();
  open_music();
  frames(1);
  EXPECT_EQ(volume(), 0.5f);
  EXPECT_EQ(u().z, 1);
}

}  // namespace
}  // namespace pf
