// How the level scenes are arranged, as the player hears and sees it in play: the pin cue after
// a drop, a cue asked for before the launch, the waiting cue's copies going when their sound is
// over, and the house that changes its picture when the ball bumps into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/scene/scene.h"
#include "tests/support.h"

namespace pf {
namespace {

class Arrangement : public test::EngineTest {
 protected:
  int count_line(const std::vector<std::string>& log, const std::string& line) {
    int n = 0;
    for (auto& l : log) n += l == line;
    return n;
  }
};

// The ball waits on every level until it is dropped or launched, and clears the pin cue in its
// own step all the while; the cues must be read first for a pin hit to be heard.
TEST_F(Arrangement, ThePinCueIsHeardAfterADropAndBeforeALaunch) {
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"level 2, dropped: the ball hits pins on its way down",
       "load level2\nframes 3\ntouch 0 begin 360 640\nframes 1\ntouch 0 end 360 640\nframes 300\n"},
      {"level 5, dropped", "load level5\nframes 3\ntouch 0 begin 300 600\nframes 1\ntouch 0 end 300 600\nframes 300\n"},
      {"level 1, wind before the launch", "load level1\nframes 3\ncall audiobutton wind\nframes 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Registry::get().reset_statics();
    Console con(*engine);
    std::string line;
    size_t at = 0;
    std::string s = c.script;
    while (at < s.size()) {
      size_t nl = s.find('\n', at);
      ASSERT_EQ(con.run(s.substr(at, nl - at)), "ok");
      at = nl + 1;
    }
    EXPECT_GE(count_line(take_log(), "sound pin"), 1);
  }
}

TEST_F(Arrangement, WaitingCueCopiesGoWhenTheirSoundIsOver) {
  ASSERT_TRUE(engine->load("level1"));
  Object& sound = obj("Sound");
  int most = 0, made = 0;
  for (int f = 0; f < 100 * 60; ++f) {  // 100 s of waiting, no touch
    frames(1);
    int alive = 0;
    for (Object* c : sound.children()) alive += c->exists() && c->name == "singing";
    most = std::max(most, alive);
    if (f % 60 == 0) made = std::max(made, alive);
  }
  // About one repeat every 5.5 s, each 1.2 s long: rarely more than one at a time beside the
  // placed original, which stays for the next repeats.
  EXPECT_LE(most, 4);
  int left = 0;
  for (Object* c : sound.children()) left += c->exists() && c->name == "singing";
  EXPECT_GE(left, 1) << "the placed one stays";
  int plays = count_line(take_log(), "sound singing");
  EXPECT_GE(plays, 8) << "the cue kept repeating";
}

TEST_F(Arrangement, TheHouseChangesItsPictureWhenTheBallBumpsIntoIt) {
  for (int level : {14, 61, 99}) {
    std::string name = "level" + std::to_string(level);
    SCOPED_TRACE(name);
    Registry::get().reset_statics();
    Console con(*engine);
    ASSERT_EQ(con.run("load " + name), "ok");
    ASSERT_EQ(con.run("frames 1"), "ok");
    Object* house = engine->scene()->find("Props/house1");
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->sprite.name, "house");
    // The ball is let go just above the house.
    Vec3 p = house->position();
    char pos[64];
    std::snprintf(pos, sizeof pos, "[%.3f, %.3f, 0]", double(p.x), double(p.y + 1.6f));
    bool launcher = engine->scene()->first_component("bounciess22") != nullptr;
    std::string ball = launcher ? "bounciess22" : "bounciess2";
    ASSERT_EQ(con.run("set " + ball + ".ss.pos " + pos), "ok");
    if (launcher) {
      ASSERT_EQ(con.run("call bounciess22 shooti"), "ok");
    } else {
      ASSERT_EQ(con.run("touch 0 begin 20 640"), "ok");
      ASSERT_EQ(con.run("frames 1"), "ok");
      ASSERT_EQ(con.run("set " + ball + ".ss.pos " + pos), "ok");
      ASSERT_EQ(con.run("touch 0 end 20 640"), "ok");
    }
    ASSERT_EQ(con.run("frames 90"), "ok");
    EXPECT_EQ(house->sprite.name, "house_love");
  }
}

}  // namespace
}  // namespace pf
