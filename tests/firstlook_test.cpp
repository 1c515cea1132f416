// The first look at level 1: labels at the goal and the spikes on a first attempt only, placed by
// the objects' tags wherever they are, gone at the release, a touch or after their seconds, and
// nothing of the play changed by them.
#include <gtest/gtest.h>

#include <string>

#include "engine/console/console.h"
#include "engine/scene/ui.h"
#include "game/play/UIManager.h"
#include "game/progress/keys.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf::test {
namespace {

class FirstLook : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->set_real_dt(1.0f / 60.0f);
  }
  bool shown_on_level1() {
    std::string err;
    EXPECT_TRUE(engine->load("level1", &err)) << err;
    frames(2);
    return obj("Canvas/FirstLook").active();
  }
};

TEST_F(FirstLook, ShowsOnlyBeforeTheFirstAttemptAndTheFirstWin) {
  struct Case {
    const char* what;
    void (*progress)(Store&);
    bool shown;
  } cases[] = {
      {"a first run", [](Store&) {}, true},
      {"the board has opened level 1", [](Store& st) { st.set_string("level1", "on"); }, true},
      {"an attempt was made (a ball released)", [](Store& st) { st.set_int(tries_key(1), 1); }, false},
      {"level 1 was won with stars", [](Store& st) { st.set_int(stars_key(1), 1); }, false},
      {"level 1 was won without stars", [](Store& st) { st.set_float(fastest_key(1), 4.5f); }, false},
      {"level 2 is open (the completion key)", [](Store& st) { st.set_string("level2", "on"); }, false},
      {"another level's attempts", [](Store& st) { st.set_int(tries_key(2), 3); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    engine->set_real_dt(1.0f / 60.0f);
    c.progress(store);
    EXPECT_EQ(shown_on_level1(), c.shown);
  }
}

// A first attempt ends the first look for good; erasing the progress brings it back.
TEST_F(FirstLook, TheFirstLaunchEndsItUntilTheProgressIsErased) {
  Console c(*engine);
  run_script(c, R"(
    load level1
    frames 2
    get firstlook.self.active
    #= true
    get firstlook.goal.text
    #= "Goal"
    get firstlook.goal.active
    #= true
    call bounciess22 shooti
    frames 30
    get firstlook.self.active
    #= false
    store get int tries1
    #= 1
    load level1
    frames 2
    get firstlook.self.active
    #= false
    store clear
    load level1
    frames 2
    get firstlook.self.active
    #= true
  )");
}

TEST_F(FirstLook, GoesAtATouchOrAfterItsSecondsAndWithAnEndPanel) {
  Console c(*engine);
  run_script(c, R"(
    # Left alone it stays its eight seconds, then fades.
    load level1
    frames 470
    get firstlook.self.active
    #= true
    frames 40
    get firstlook.self.active
    #= false
    # A touch on the field ends it too.
    load level1
    frames 2
    touch 0 begin 360 600
    frames 1
    touch 0 end 360 600
    frames 30
    get firstlook.self.active
    #= false
    # And an end panel: the level is over.
    load level1
    frames 2
    set UIManager.sa 0
    frames 1
    get firstlook.self.active
    #= false
  )");
}

// Paused before the launch, the labels hide beside the pause panel (and the settings over it) and
// their seconds stand still; on resuming they show again for the seconds they had left.
TEST_F(FirstLook, HidesWhilePausedAndKeepsItsSecondsForThePlay) {
  Console c(*engine);
  run_script(c, R"(
    load level1
    frames 120
    call menu pause
    frames 2
    get firstlook.self.active
    #= true
    get firstlook.goal.color
    #= [0.0627451017, 0.125490203, 0.227450982, 0]
    call settingsview open
    frames 900
    call settingsview close
    frames 2
    call menu play
    frames 2
    get firstlook.goal.color
    #= [0.0627451017, 0.125490203, 0.227450982, 0.90196079]
    # Two seconds were shown before the pause: six are left.
    frames 340
    get firstlook.self.active
    #= true
    frames 50
    get firstlook.self.active
    #= false
  )");
}

// Placed by what the level holds, not where level 1 has it: a goal and three stretches of spikes,
// one of them off the screen, with two spike labels and a goal that the camera does not see.
TEST_F(FirstLook, PointsAtWhatItFindsByTagsAndHidesWhatHasNothingToPointAt) {
  auto scene = [](const char* goal_pos) {
    return std::string(R"({"objects": [
      {"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 16}},
      {"name": "Ball", "pos": [0, 12], "size": [1, 1], "sprite": "ball", "body": {"type": "kinematic"},
       "collider": {"shape": "circle", "radius": 0.4}},
      {"name": "Goal", "tag": "love", "pos": )") +
           goal_pos + R"(, "size": [4, 1], "sprite": "goal"},
      {"name": "Ground", "tag": "zamin", "pos": [0, -12], "colliders": [
        {"shape": "box", "size": [3, 0.4], "trigger": true, "offset": [-40, 0]},
        {"shape": "box", "size": [4, 0.4], "trigger": true, "offset": [-8, 0]},
        {"shape": "box", "size": [4, 0.4], "trigger": true, "offset": [6, 0]}]},
      {"name": "Canvas", "ui": true, "children": [{"name": "Look", "components": [{"type": "firstlook", "fields":
          {"level": 1, "ball": "Ball", "goal": "Canvas/Look/Goal", "spikes": ["Canvas/Look/S1", "Canvas/Look/S2"]}}],
        "children": [
          {"name": "Goal", "size": [160, 46], "sprite": "white", "text": "Goal",
           "children": [{"name": "Pointer", "size": [40, 40], "sprite": "icon_left", "rot": 90}]},
          {"name": "S1", "size": [160, 46], "sprite": "white", "text": "Spikes",
           "children": [{"name": "Pointer", "size": [40, 40], "sprite": "icon_left", "rot": 90}]},
          {"name": "S2", "size": [160, 46], "sprite": "white", "text": "Spikes",
           "children": [{"name": "Pointer", "size": [40, 40], "sprite": "icon_left", "rot": 90}]}]}]}]})";
  };
  // Camera size 16 on 720 x 1280: 40 px a unit, the origin at (360, 640).
  open(scene("[4, -14]"));
  UIManager::sa = 1;  // a level being played
  frames(1);
  struct Pointed {
    const char* label;
    float x0, x1, top;  // what it points at on the screen
  } pointed[] = {
      {"Canvas/Look/Goal", 520 - 80, 520 + 80, 640 - 13.5f * 40},
      // The stretch from x -10 to -6, cut at the screen's left edge (x -9): over the part seen.
      {"Canvas/Look/S1", 0, 360 - 6 * 40, 640 - 11.8f * 40},
      {"Canvas/Look/S2", 360 + 4 * 40, 360 + 8 * 40, 640 - 11.8f * 40},
  };
  for (const Pointed& p : pointed) {
    SCOPED_TRACE(p.label);
    Object& label = obj(p.label);
    ASSERT_TRUE(label.active());
    UiRect l = ui_rect(label), ptr = ui_rect(*label.children()[0]);
    EXPECT_GE(ptr.cx - ptr.w / 2, p.x0 - 0.5f);
    EXPECT_LE(ptr.cx + ptr.w / 2, p.x1 + 0.5f);
    EXPECT_GT(ptr.cy - ptr.h / 2, p.top) << "the pointer stops above what it points at";
    EXPECT_LT(ptr.cy - ptr.h / 2, p.top + 20);
    EXPECT_GE(l.cy - l.h / 2, ptr.cy + ptr.h / 2 - 0.5f) << "the label sits on its pointer";
    EXPECT_GE(l.cx - l.w / 2, 0) << "the label stays on the screen";
    EXPECT_LE(l.cx + l.w / 2, 720);
  }

  // A goal out of sight has no label; the spikes keep theirs.
  open(scene("[4, -30]"));
  UIManager::sa = 1;
  frames(1);
  EXPECT_FALSE(obj("Canvas/Look/Goal").active());
  EXPECT_TRUE(obj("Canvas/Look/S1").active());
  EXPECT_TRUE(obj("Canvas/Look/S2").active());
}

// The labels only show: an attempt ends at the same frame with the same points and outcome
// whether they are there or not.
TEST_F(FirstLook, ChangesNothingPlayed) {
  auto attempt = [&](bool with, int seed, int at) {
    fresh();
    engine->set_real_dt(1.0f / 60.0f);
    Console c(*engine);
    run_script(c, "seed " + std::to_string(seed) + "\nload level1\n" + (with ? "" : "set firstlook.self.active false\n") +
                      "frames " + std::to_string(at));
    EXPECT_EQ(c.run("get firstlook.self.active"), with ? "true" : "false");
    run_script(c, "key Space\nframes 1\nkey Space up");
    for (int i = 0; i < 4000 && c.run("get levelrecords.outcome") == "0"; ++i) engine->frame();
    return c.run("get levelrecords.outcome") + " " + c.run("get levelrecords.end_frame") + " " + c.run("get levelrecords.points");
  };
  for (int seed : {1, 2, 3, 4}) {
    SCOPED_TRACE(seed);
    std::string with = attempt(true, seed, 20 + 13 * seed);
    EXPECT_NE(with.rfind("0 ", 0), 0u) << "the attempt ended: " << with;
    EXPECT_EQ(with, attempt(false, seed, 20 + 13 * seed));
  }
}

}  // namespace
}  // namespace pf::test
