// Sliding page strips and the colour and fade effects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/scene/registry.h"
#include "game/panels/colorimage.h"
#include "game/panels/mahv.h"
#include "game/panels/sidecolor.h"
#include "game/panels/slide.h"
#include "game/panels/slidechap.h"
#include "game/panels/slidepp.h"
#include "game/panels/slideppb.h"
#include "game/panels/slideper.h"
#include "tests/support.h"

namespace pf {
namespace {

// 1/8 s frames: 1000 units per second is exactly 125 units a frame.
constexpr float kDt = 0.125f;

std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", double(v));
  return b;
}

class Strips : public test::EngineTest {
 protected:
  // A strip "Menu/Strip" under a parent at (parent_x, 0); the strip's local position is (x, 7, z).
  void strip(const std::string& type, float parent_x, float x, const std::string& fields = "{}", float z = 0) {
    open(R"({"objects": [
      {"name": "Menu", "pos": [)" + num(parent_x) + R"(, 0], "children": [
        {"name": "Strip", "pos": [)" + num(x) + ", 7, " + num(z) + R"(],
         "components": [{"type": ")" + type + R"(", "fields": )" + fields + R"(}]}]},
      {"name": "A", "pos": [100, 50]}, {"name": "B", "pos": [300, -50]},
      {"name": "I1"}, {"name": "I2", "active": false}, {"name": "I3", "active": false},
      {"name": "I4", "active": false}, {"name": "I5", "active": false}, {"name": "I6", "active": false},
      {"name": "I7", "active": false}
    ]})");
    engine->set_real_dt(kDt);
    c = obj("Menu/Strip").get(type);
    t = &c->type();
  }
  void press(const std::string& op) { (*t->op(op))(*c); }
  bool flag(const std::string& name) { return *static_cast<bool*>(t->field(name)->addr(*c)); }
  float x() { return obj("Menu/Strip").local_position().x; }

  Component* c = nullptr;
  const TypeInfo* t = nullptr;
};

// Bounds, speeds and which requests are lowered, over the five strip components.
TEST_F(Strips, BoundsSpeedsAndLoweredRequests) {
  struct Case {
    const char* type;
    const char* op;
    const char* flag;
    float parent_x, x0;
    const char* fields;
    int frames;
    float x_after;   // local x after `frames` frames
    bool raised;     // the request after them
  } cases[] = {
      // slide: world bounds -152 - 400 (k - 1), 1000/s, never lowered.
      {"slide", "page1", "menus1", 0, -152, "{}", 1, -277, true},       // exactly on the bound: moves
      {"slide", "page1", "menus1", 0, -152.5f, "{}", 3, -152.5f, true},  // past it: stays, still raised
      {"slide", "page6", "menus6", 0, -2000, "{}", 2, -2250, true},      // -2000, -2125 >= -2152; -2250 stops
      {"slide", "page2", "menus2", 1000, -1500, "{}", 2, -1625, true},   // world x = parent + local
      // slideppb pages 2-6: the same bounds and speed as slide.
      {"slideppb", "page3", "menus3", 0, -900, "{}", 4, -1025, true},
      {"slideppb", "page6", "menus6", 0, -2153, "{}", 2, -2153, true},
      // slidechap: zz per frame in local space toward the target; lowered once at or right of it.
      {"slidechap", "page1", "menus1", 0, 900, R"({"zz": 5})", 1, 905, false},
      {"slidechap", "page1", "menus1", 0, 804.6f, R"({"zz": 5})", 3, 804.6f, true},  // on target: stays
      {"slidechap", "page4", "menus4", 0, -1830, R"({"zz": 10})", 1, -1820, true},
      {"slidechap", "page4", "menus4", 0, -1830, R"({"zz": 10})", 3, -1810, false},
      {"slidechap", "page1", "menus1", 1000, 0, R"({"zz": 5})", 1, 5, true},  // local, not world
      {"slidechap", "page3", "menus3", 0, -5600, R"({"zz": 25})", 1, -5575, false},
      // slidepp: pages 1-2 at 1000 x zz per second, pages 3-6 at 1000; lowered at or left of target.
      {"slidepp", "page1", "menus1", 0, -5000, R"({"zz": 2})", 2, -5500, true},
      {"slidepp", "page1", "menus1", 0, -5000, R"({"zz": 2})", 3, -5750, false},
      {"slidepp", "page2", "menus2", 0, -11987, R"({"zz": 2})", 2, -11987, true},  // left of target
      {"slidepp", "page3", "menus3", 0, -1300, R"({"zz": 9})", 1, -1425, false},   // zz unused here
      {"slidepp", "page6", "menus6", 1000, -3400, "{}", 1, -3525, false},
      // slideper: one press, one frame's move of 1000 x zz x dt, then lowered.
      {"slideper", "page1", "menus1", 0, 0, R"({"zz": 2})", 3, -250, false},
      {"slideper", "page2", "menus2", 0, 0, R"({"zz": 2})", 3, 250, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.type) + " " + k.op + " from " + std::to_string(k.x0));
    strip(k.type, k.parent_x, k.x0, k.fields);
    press(k.op);
    frames(k.frames);
    EXPECT_FLOAT_EQ(x(), k.x_after);
    EXPECT_EQ(flag(k.flag), k.raised);
    EXPECT_FLOAT_EQ(obj("Menu/Strip").local_position().y, 7);
  }
}

TEST_F(Strips, SlideShowsThePageIndicatorAndStopsPastTheBound) {
  strip("slide", 0, 0,
        R"({"menusss1": "I1", "menusss2": "I2", "menusss3": "I3", "menusss4": "I4", "menusss5": "I5",
            "menusss6": "I6", "menusss7": "I7"})");
  press("page3");
  frames(1);
  EXPECT_FLOAT_EQ(x(), -125);
  for (const char* off : {"I1", "I2", "I3"}) EXPECT_FALSE(obj(off).active_self()) << off;
  EXPECT_TRUE(obj("I4").active_self());
  EXPECT_FALSE(obj("I5").active_self());
  // -125 ... -875 all start at or right of -952; the frame that starts at -1000 does not move.
  frames(7);
  EXPECT_FLOAT_EQ(x(), -1000);
  frames(5);
  EXPECT_FLOAT_EQ(x(), -1000);
  EXPECT_TRUE(flag("menus3"));
}

TEST_F(Strips, SlideRequestsRaisedTogetherAddUpAndTheLastPageWinsTheIndicator) {
  strip("slide", 0, 0, R"({"menusss1": "I1", "menusss2": "I2", "menusss3": "I3", "menusss4": "I4"})");
  press("page2");
  press("page3");
  frames(1);
  EXPECT_FLOAT_EQ(x(), -250);  // both steps moved it
  EXPECT_TRUE(obj("I4").active_self());
  EXPECT_FALSE(obj("I3").active_self());
  frames(2);                   // -500, then -750 (the second frame started at -500 >= -552)
  EXPECT_FLOAT_EQ(x(), -750);
  frames(1);                   // -750 < -552: only page 3 moves it now
  EXPECT_FLOAT_EQ(x(), -875);
  frames(2);                   // -1000, then nothing
  EXPECT_FLOAT_EQ(x(), -1000);
  EXPECT_TRUE(obj("I4").active_self());
  EXPECT_FALSE(obj("I3").active_self());
}

TEST_F(Strips, PagesSevenToNineDoNothing) {
  struct Case {
    const char* type;
    const char* fields;
  } cases[] = {
      {"slide", R"({"zz": 3, "menusss1": "I1", "menusss2": "I2"})"},
      {"slidechap", R"({"zz": 3})"},
      {"slidepp", R"({"zz": 3})"},
      {"slideppb", R"({"zz": 3, "u": 2, "start": "A", "end": "B"})"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    strip(k.type, 0, 0, k.fields, 4);
    press("page7");
    press("page8");
    press("page9");
    frames(3);
    EXPECT_EQ(obj("Menu/Strip").local_position(), (Vec3{0, 7, 4}));
    EXPECT_TRUE(obj("I1").active_self());
    EXPECT_FALSE(obj("I2").active_self());
    EXPECT_TRUE(flag("menus7") && flag("menus8") && flag("menus9"));
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(flag("menus" + std::to_string(k)));
  }
}

TEST_F(Strips, SlidechapSetsDepthToZeroAndKeepsMovingWhilePaused) {
  strip("slidechap", 0, -1900, R"({"zz": 10})", 3);
  set_time_scale(0);
  press("page4");
  frames(2);
  EXPECT_EQ(obj("Menu/Strip").local_position(), (Vec3{-1880, 7, 0}));
}

TEST_F(Strips, FrameTimeStripsStandStillWhilePaused) {
  for (const char* type : {"slide", "slidepp", "slideper"}) {
    SCOPED_TRACE(type);
    strip(type, 0, 0, R"({"zz": 2})");
    set_time_scale(0);
    press("page1");
    frames(2);
    EXPECT_FLOAT_EQ(x(), 0);
  }
}

TEST_F(Strips, SlideppbPageOnePlacesTheStripBetweenTheMarksEveryFrame) {
  strip("slideppb", 0, 0, R"({"zz": 3, "u": 2, "start": "A", "end": "B"})");
  press("page1");
  frames(1);  // t = 0.125 x (3 x 2) = 0.75 of the way from (100, 50) to (300, -50)
  EXPECT_EQ(obj("Menu/Strip").position(), (Vec3{250, -25, 0}));
  frames(3);
  EXPECT_EQ(obj("Menu/Strip").position(), (Vec3{250, -25, 0}));
  EXPECT_TRUE(flag("menus1"));  // the marks are apart: it never ends
  set_time_scale(0);
  frames(1);
  EXPECT_EQ(obj("Menu/Strip").position(), (Vec3{100, 50, 0}));  // paused: exactly on start
}

TEST_F(Strips, SlideppbPageOneClampsAndEndsWhenTheMarksMeet) {
  strip("slideppb", 0, 0, R"({"zz": 50, "u": 4, "start": "A", "end": "B"})");
  press("page1");
  frames(1);
  EXPECT_EQ(obj("Menu/Strip").position(), (Vec3{300, -50, 0}));  // 0.125 x 200 clamps to 1
  EXPECT_TRUE(flag("menus1"));

  strip("slideppb", 0, 0, R"({"zz": 1, "u": 1, "start": "A", "end": "A"})");
  press("page1");
  frames(1);
  EXPECT_EQ(obj("Menu/Strip").position(), (Vec3{100, 50, 0}));
  EXPECT_FALSE(flag("menus1"));
}

TEST_F(Strips, SlideperStopCancelsAPressNotYetServed) {
  strip("slideper", 0, 0, R"({"zz": 1})");
  press("page1");
  press("page2");
  press("stoppage1");
  frames(1);
  EXPECT_FLOAT_EQ(x(), 125);
  press("page2");
  press("stoppage2");
  frames(1);
  EXPECT_FLOAT_EQ(x(), 125);
}

// ---------------------------------------------------------------- colour effects

class Effects : public test::EngineTest {
 protected:
  // Opens a scene with one object "E" carrying `type`, `clock_before` seconds into the game; the
  // first frame then runs at clock_before + kDt.
  void effect(const std::string& type, const std::string& fields, double clock_before) {
    engine->time().clock = clock_before;
    open(R"({"objects": [{"name": "E", "sprite": "star", "color": [0.5, 0.5, 0.5, 1],
      "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}]}");
    engine->set_real_dt(kDt);
  }
  Color color() { return obj("E").color; }
};

void expect_color(Color c, Color want) {
  EXPECT_FLOAT_EQ(c.r, want.r);
  EXPECT_FLOAT_EQ(c.g, want.g);
  EXPECT_FLOAT_EQ(c.b, want.b);
  EXPECT_FLOAT_EQ(c.a, want.a);
}

constexpr const char* kTwoColours = R"({"m_colors": [[0, 0, 0, 1], [1, 0.5, 0, 0]], "speed": 1})";

TEST_F(Effects, SidecolorFirstBlendIsTimedFromTheStartOfTheGame) {
  effect("sidecolor", kTwoColours, 0.125);
  frames(1);  // clock 0.25
  expect_color(color(), {0.25f, 0.125f, 0, 0.75f});
  frames(5);  // clock 0.875
  expect_color(color(), {0.875f, 0.4375f, 0, 0.125f});
  frames(1);  // clock 1: advance, the colour stays
  auto& s = comp<sidecolor>("E");
  EXPECT_EQ(s.Index, 1);
  EXPECT_EQ(s.nextIndex, 0);
  EXPECT_FLOAT_EQ(s.startTime, 1);
  expect_color(color(), {0.875f, 0.4375f, 0, 0.125f});
  frames(1);  // and back toward entry 0
  expect_color(color(), {0.875f, 0.4375f, 0, 0.125f});
  frames(1);
  expect_color(color(), {0.75f, 0.375f, 0, 0.25f});
}

TEST_F(Effects, SidecolorInASceneOpenedLateAdvancesAtOnce) {
  effect("sidecolor", kTwoColours, 10);
  frames(1);
  auto& s = comp<sidecolor>("E");
  EXPECT_EQ(s.Index, 1);
  EXPECT_EQ(s.nextIndex, 0);
  expect_color(color(), {0.5f, 0.5f, 0.5f, 1});  // untouched in the advancing frame
  frames(1);                                     // progress 0.125 from entry 1 toward entry 0
  expect_color(color(), {0.875f, 0.4375f, 0, 0.125f});
}

TEST_F(Effects, SidecolorWithOneColourOrNone) {
  effect("sidecolor", R"({"m_colors": [[0.2, 0.4, 0.6, 0.8]], "Index": 0})", 0);
  frames(1);
  EXPECT_EQ(comp<sidecolor>("E").nextIndex, 0);
  expect_color(color(), {0.2f, 0.4f, 0.6f, 0.8f});
  frames(20);  // through several advances
  EXPECT_EQ(comp<sidecolor>("E").Index, 0);
  expect_color(color(), {0.2f, 0.4f, 0.6f, 0.8f});

  effect("sidecolor", R"({"m_colors": [], "Index": 3})", 5);
  frames(20);
  expect_color(color(), {0.5f, 0.5f, 0.5f, 1});
  EXPECT_EQ(comp<sidecolor>("E").Index, 3);
}

TEST_F(Effects, SidecolorStandsStillWhilePaused) {
  effect("sidecolor", kTwoColours, 0.125);
  frames(1);
  set_time_scale(0);
  frames(30);
  expect_color(color(), {0.25f, 0.125f, 0, 0.75f});
}

TEST_F(Effects, ColorimageGreenGrowsWithElapsedTimesFrameTime) {
  effect("colorimage", R"({"duration": 5})", 3);
  frames(1);
  expect_color(color(), {255, 0, 255, 255});
  frames(8);  // 1 s after the first frame: (1 / 5) x 0.125
  EXPECT_FLOAT_EQ(color().g, 0.025f);
  set_time_scale(0);
  frames(1);
  EXPECT_FLOAT_EQ(color().g, 0);
}

TEST_F(Effects, ColorimageReachesFullGreenAfterThreeHundredSecondsAtSixtyFrames) {
  effect("colorimage", R"({"duration": 5})", 0);
  engine->set_real_dt(1.0f / 60);
  frames(1 + 300 * 60);
  EXPECT_NEAR(color().g, 1.0f, 1e-4);
}

TEST_F(Effects, MahvFadesBarelyAndIsRemovedFiveSecondsAfterItsFirstFrame) {
  effect("mahv", "{}", 2);
  engine->set_real_dt(1.0f / 60);
  Object& e = obj("E");
  frames(1);
  EXPECT_EQ(comp<mahv>("E").sprite.name, "star");
  EXPECT_FLOAT_EQ(color().a, 1);
  frames(299);  // 4.983 s after the first frame
  ASSERT_TRUE(e.exists());
  float t = 1.0f / 60 * (299.0f / 60 / 5);
  EXPECT_NEAR(color().a, 1 - (3 * t * t - 2 * t * t * t), 1e-6);
  frames(1);  // 5 s: gone, although the request was made again every frame
  EXPECT_FALSE(e.exists());
}

TEST_F(Effects, MahvAlphaIsOneWhilePausedAndItsRemovalWaitsForGameTime) {
  effect("mahv", "{}", 0);
  set_time_scale(0);
  frames(400);
  ASSERT_TRUE(obj("E").exists());
  expect_color(color(), {1, 1, 1, 1});
}

}  // namespace
}  // namespace pf
