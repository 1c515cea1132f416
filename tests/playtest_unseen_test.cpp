// The playtest's own bots play frames nobody sees, and leave out what is only for the eye (the
// aiming guide's dots). Those frames must end every attempt exactly as frames a player watches.
#include <gtest/gtest.h>

#include "app/playtest.h"
#include "engine/core/settings.h"
#include "engine/engine.h"
#include "engine/scene/scene.h"

namespace pf {
namespace {

TEST(PlaytestUnseen, EndsAsAWatchedAttemptWithTheAimingGuideOn) {
  PlayerSettings was = player_settings();
  PlayerSettings guide = was;
  guide.aiming_guide = true;
  set_player_settings(guide);
  // Launcher levels, where the guide shows while the ball swims.
  int launchers = 0;
  for (int n : {1, 2, 40, 75}) {
    SCOPED_TRACE("level " + std::to_string(n));
    PlaytestLevel lv;
    std::string error;
    ASSERT_TRUE(open_level(n, lv, error)) << error;
    if (lv.kind != LevelKind::Launcher) continue;
    ++launchers;
    for (int t = 0; t < 3; ++t) {
      uint64_t seed = attempt_seed(11, n, t);
      int dots_seen = 0;
      AttemptWatch watch;
      watch.framed = [&](Engine& e, int) {
        if (Object* d = e.scene()->find("Guide/d1"); d && d->active()) ++dots_seen;
      };
      AttemptResult unseen = play_attempt(lv, seed), watched = play_attempt(lv, seed, watch);
      EXPECT_GT(dots_seen, 0) << "the watched attempt showed no guide";
      EXPECT_EQ(int(unseen.outcome), int(watched.outcome));
      EXPECT_EQ(unseen.frames, watched.frames);
      EXPECT_EQ(unseen.points, watched.points);
      EXPECT_EQ(unseen.stuck_at, watched.stuck_at);
    }
  }
  set_player_settings(was);
  EXPECT_GE(launchers, 2);
}

}  // namespace
}  // namespace pf
