// The moment at the goal only shows: with it and without it (reduced motion) an attempt takes the
// same frames to the same points and outcome, and a press in it still reaches the field.
#include <gtest/gtest.h>

#include <string>

#include "engine/console/console.h"
#include "engine/core/settings.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf {
namespace {

class Finale : public test::EngineTest {
 protected:
  void TearDown() override {
    set_player_settings(PlayerSettings{});
    test::EngineTest::TearDown();
  }
  std::string ask(const std::string& line) {
    Console c(*engine);
    std::string a = c.run(line);
    EXPECT_EQ(a.rfind("error", 0), std::string::npos) << line << " -> " << a;
    return a;
  }
  struct Seen {
    std::string outcome, end_frame, points, released_at;
    float most_zoom = 1;
    float most_slow = 1;
    bool operator==(const Seen& o) const {
      return outcome == o.outcome && end_frame == o.end_frame && points == o.points && released_at == o.released_at;
    }
  };
  // Level `level` at `seed`, released by a tap (drop and paddle levels) or Space at `at`.
  Seen attempt(int level, int seed, int at, bool reduced) {
    fresh();
    PlayerSettings ps;
    ps.reduced_motion = reduced;
    set_player_settings(ps);
    Console c(*engine);
    test::run_script(c, "seed " + std::to_string(seed) + "\nload level" + std::to_string(level) + "\nframes " + std::to_string(at) +
                            "\nkey Space\nframes 1\nkey Space up");
    Seen s;
    for (int i = 0; i < 4000 && ask("get levelrecords.outcome") == "0"; ++i) {
      engine->frame();
      s.most_zoom = std::max(s.most_zoom, engine->scene()->display_zoom);
      s.most_slow = std::max(s.most_slow, engine->scene()->display_slowdown);
    }
    s.outcome = ask("get levelrecords.outcome");
    s.end_frame = ask("get levelrecords.end_frame");
    s.points = ask("get levelrecords.points");
    s.released_at = ask("get goalfinale.ball.pos");
    return s;
  }
};

TEST_F(Finale, ShowsAndChangesNothingPlayedOverLevelsAndSeeds) {
  int shown = 0;
  for (int level : {1, 2, 4, 5, 7, 10}) {
    for (int seed : {1, 2, 3}) {
      SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
      Seen with = attempt(level, seed, 30 + 11 * seed, false);
      Seen without = attempt(level, seed, 30 + 11 * seed, true);
      EXPECT_EQ(with, without) << with.outcome << " " << with.end_frame << " " << with.points << " / " << without.outcome << " "
                               << without.end_frame << " " << without.points;
      EXPECT_EQ(without.most_zoom, 1) << "reduced motion shows no finale";
      EXPECT_EQ(without.most_slow, 1);
      if (with.outcome == "1") {
        EXPECT_GT(with.most_zoom, 1.2f) << "a won attempt shows the finale";
        EXPECT_GT(with.most_slow, 2.0f);
        ++shown;
      }
    }
  }
  EXPECT_GT(shown, 3) << "too few wins to judge the finale by";
}

TEST_F(Finale, APressSkipsItAndStillReachesTheField) {
  Console c(*engine);
  // From far above the goal, so that the ball is still on its way when the press comes.
  test::run_script(c, "seed 1\nload level1\nset goalfinale.near 30\nframes 40\nkey Space\nframes 1\nkey Space up");
  int n = 0;
  while (engine->scene()->display_zoom <= 1 && n++ < 2000) engine->frame();
  ASSERT_GT(engine->scene()->display_zoom, 1) << "no finale came";
  test::run_script(c, "touch 1 begin 200 700\nframes 1");
  EXPECT_EQ(engine->scene()->display_zoom, 1);
  EXPECT_EQ(engine->scene()->display_slowdown, 1);
  EXPECT_EQ(engine->scene()->display_offset.x, 0);
  EXPECT_EQ(engine->input().touch_count(), 1) << "the field lost the press";
  EXPECT_EQ(ask("get quickend.skip.active"), "false") << "the ball was in the goal already";
}

}  // namespace
}  // namespace pf
