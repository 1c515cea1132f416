// The aiming guide: where the waiting ball would fall, worked out on a copy of the world, with
// nothing of the played attempt changed by it.
#include <gtest/gtest.h>

#include <string>

#include "engine/console/console.h"
#include "engine/core/settings.h"
#include "engine/physics/physics.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf {
namespace {

class AimGuide : public test::EngineTest {
 protected:
  void TearDown() override {
    set_player_settings(PlayerSettings{});
    test::EngineTest::TearDown();
  }
  int shown_dots() {
    int n = 0;
    for (int k = 1; k <= 24; ++k) n += obj("Guide/d" + std::to_string(k)).active();
    return n;
  }
  void run(const std::string& script) {
    Console c(*engine);
    test::run_script(c, script);
  }
};

TEST_F(AimGuide, DotsFollowTheFallToTheFirstPinAndGoAtTheLaunch) {
  run("seed 1\nload level1\nframes 30\nset aimguide.every 1\nframes 1");
  ASSERT_GE(shown_dots(), 3) << "level 1 teaches the guide";
  Vec3 ball = obj("Ball").position();
  float last_y = ball.y;
  for (int k = 1; k <= 24; ++k) {
    Object& d = obj("Guide/d" + std::to_string(k));
    if (!d.active()) break;
    // (Predicted from where the body stood as the frame began: one frame of swimming behind.)
    EXPECT_NEAR(d.position().x, ball.x, 0.1f) << "a ball at rest falls straight down";
    EXPECT_LT(d.position().y, last_y);
    last_y = d.position().y;
  }
  // The prediction, as the guide makes it, ends on a pin right under the ball.
  std::vector<Vec2> path;
  ASSERT_TRUE(engine->physics().predict_fall(obj("Ball"), 1.0f / 60, 300, path));
  EXPECT_NEAR(path.back().y, last_y, 0.8f);
  run("key Space\nframes 2");
  EXPECT_EQ(shown_dots(), 0) << "the guide goes with the ball";
}

TEST_F(AimGuide, OffByDefaultOutsideTheTeachingLevels) {
  run("seed 1\nload level10\nframes 30");
  EXPECT_EQ(shown_dots(), 0);
  run("settings set aiming_guide true\nframes 5");
  EXPECT_GT(shown_dots(), 0);
}

// With the guide and without it, attempts end alike: same frames, points and outcome.
TEST_F(AimGuide, ChangesNothingPlayed) {
  for (int level : {1, 4, 10, 13}) {
    std::string seen[2];
    for (int on = 0; on < 2; ++on) {
      fresh();
      PlayerSettings ps;
      ps.aiming_guide = on == 1;
      set_player_settings(ps);
      run("seed 5\nload level" + std::to_string(level) + "\nframes 47\nkey Space\nkey Space up\nframes 1800");
      Console c(*engine);
      seen[on] = c.run("get levelrecords.outcome") + " " + c.run("get levelrecords.end_frame") + " " +
                 c.run("get levelrecords.points") + " " + c.run("get goalfinale.ball.pos");
    }
    EXPECT_EQ(seen[0], seen[1]) << "level " << level;
    EXPECT_NE(seen[0].rfind("0 ", 0), 0u) << "level " << level << ": the attempt did not end";
  }
}

}  // namespace
}  // namespace pf
