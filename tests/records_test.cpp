// A level's records, its kept run and playing it back, the quick retry and the skipped wait,
// driven through the console as a player's presses would come.
#include <cmath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/i18n.h"
#include "engine/input/runrecord.h"
#include "game/progress/levelrecords.h"
#include "game/progress/recordsview.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf {
namespace {

struct Outcome {
  int outcome = 0;  // 1 won, -1 lost
  int end_frame = 0;
  std::string points;
  friend bool operator==(const Outcome& a, const Outcome& b) {
    return a.outcome == b.outcome && a.end_frame == b.end_frame && a.points == b.points;
  }
};
std::ostream& operator<<(std::ostream& o, const Outcome& x) {
  return o << "{outcome " << x.outcome << ", end frame " << x.end_frame << ", points " << x.points << "}";
}

class Records : public test::EngineTest {
 protected:
  std::string ask(const std::string& line) {
    Console c(*engine);
    std::string a = c.run(line);
    EXPECT_EQ(a.rfind("error", 0), std::string::npos) << line << " -> " << a;
    return a;
  }
  void script(const std::string& text) {
    Console c(*engine);
    test::run_script(c, text);
  }
  Outcome outcome() {
    return {std::stoi(ask("get levelrecords.outcome")), std::stoi(ask("get levelrecords.end_frame")),
            ask("get levelrecords.points")};
  }
  // Runs frames until the attempt has ended (at most `limit`).
  void play_out(int limit = 4000) {
    for (int i = 0; i < limit && ask("get levelrecords.outcome") == "0"; ++i) engine->frame();
  }
  // A drop in level 2 at seed 2 that wins: the first frame from 20 on, every 5, whose tap does.
  std::string drop_win() {
    for (int at = 20; at < 400; at += 5) {
      std::string input = "seed 2\nload level2\nframes " + std::to_string(at) + "\ntouch 1 begin 360 600\nframes 4\ntouch 1 end 360 600\n";
      fresh();
      script(input);
      play_out();
      if (ask("get levelrecords.outcome") == "1") return input;
    }
    ADD_FAILURE() << "no drop wins level 2";
    return "";
  }
  static std::string launch_at(int frame) {
    return "seed 1\nload level1\nframes " + std::to_string(frame) + "\nkey Space\nkey Space up\n";
  }
  // The current scene's run, as `record` gives it.
  std::string record() {
    std::string quoted = ask("record");
    return quoted.substr(1, quoted.size() - 2);
  }
};

// The attempt of the README: level 1 at seed 1, launched at frame 40.
const char* kLevelOneWin = R"(
seed 1
load level1
frames 40
key Space
frames 1500
get UIManager.sa
#= 2
)";

TEST_F(Records, AWonAttemptKeepsItsRecordsAndItsRunPlaysTheSame) {
  script(kLevelOneWin);
  Outcome won = outcome();
  EXPECT_EQ(won.outcome, 1);
  EXPECT_EQ(won.points, "10000");
  EXPECT_EQ(ask("store get float best1"), "10000");
  EXPECT_EQ(ask("store get int tries1"), "1");
  float fastest = std::stof(ask("store get float fastest1"));
  EXPECT_GT(fastest, 5);
  EXPECT_LT(fastest, 30);  // seconds, not frames
  EXPECT_EQ(ask("get levelrecords.record.text").rfind("\"This try's records: 10000 points, ", 0), 0u);
  EXPECT_EQ(ask("get levelrecords.watch.active"), "true");
  std::string kept = ask("store get string run1");
  std::string banked = ask("store get float score");

  // Played back: the same frames, points and outcome, with the banner up; the progress is a copy.
  script("replay 1\nframes 1\nget levelrecords.watching.active\n#= true\nframes 2000\nget UIManager.sa\n#= 2");
  EXPECT_EQ(outcome(), won);
  EXPECT_EQ(ask("get levelrecords.record.text").rfind("\"Replay: ", 0), 0u);
  // A press leaves it for the hub, and the progress is as it was before the replay.
  script("touch 1 begin 360 640\nframes 1\nscene\n#= \"main_level\"");
  EXPECT_EQ(ask("store get float score"), banked);
  EXPECT_EQ(ask("store get string run1"), kept);
  EXPECT_EQ(ask("get UIManager.score"), banked);
}

// The progress has banked more since the run was kept: the run still plays from the banked score
// it began with, to the score it ended with, and its HUD shows the best as it stood then. A run
// kept before its start was noted still plays.
TEST_F(Records, AWatchedRunStartsFromTheBankedScoreItsAttemptStartedFrom) {
  script("store set float score 2500\nstore set float Highscore 3000\n" + std::string(kLevelOneWin));
  EXPECT_EQ(ask("get UIManager.score"), "12500");
  script("store set float score 480000\nstore set float Highscore 480000");  // later wins and gifts
  script("replay 1\nframes 1\nget UIManager.score\n#= 2500\nget UIManager.Highscore\n#= 3000\nget UIManager.Highscore_text.text\n#= \"3000\"\n"
         "frames 2000\nget UIManager.sa\n#= 2\nget UIManager.score\n#= 12500\nget UIManager.Highscore\n#= 12500");
  EXPECT_EQ(ask("get levelrecords.points"), "10000");
  script("touch 1 begin 360 640\nframes 1\nscene\n#= \"main_level\"");
  EXPECT_EQ(ask("store get float score"), "480000");
  EXPECT_EQ(ask("store get float Highscore"), "480000");

  RunRecord older;
  std::string error;
  ASSERT_TRUE(parse_run(store.get_string("run1"), older, error)) << error;
  ASSERT_NE(older.note.find(";banked="), std::string::npos);
  older.note.erase(older.note.find(";banked="));
  store.set_string("run1", run_text(older));
  script("replay 1\nframes 2000\nget UIManager.sa\n#= 2\nget UIManager.score\n#= 490000");
  EXPECT_EQ(ask("get levelrecords.points"), "10000");
}

// Every kind of level, pressed by a touch, the keyboard and the gamepad: the run plays back to the
// same end after a restart (a new engine, class-wide variables and progress fresh), lost or won.
TEST_F(Records, RunsPlayBackAfterARestartInEveryKindOfLevel) {
  struct Case {
    const char* what;
    const char* input;
  };
  const Case cases[] = {
      {"launcher, Space", "seed 1\nload level1\nframes 40\nkey Space\n"},
      {"launcher, gamepad A, a pause", "seed 4\nload level4\nframes 25\npad a down\nframes 3\npad a up\nframes 30\nkey Escape\nframes 20\nkey Escape\n"},
      {"drop, a tap", "seed 2\nload level2\nframes 33\ntouch 1 begin 360 600\nframes 4\ntouch 1 end 360 600\n"},
      {"drop, Space held", "seed 7\nload level5\nframes 50\nkey Space down\nframes 9\nkey Space up\n"},
      {"paddle, a finger that steers",
       "seed 3\nload level3\nframes 20\ntouch 2 begin 360 600\nframes 3\ntouch 2 end 360 600\nframes 30\n"
       "touch 2 begin 300 300\nframes 20\ntouch 2 move 420 300\nframes 40\ntouch 2 move 250 300\nframes 25\ntouch 2 end 250 300\n"},
      {"paddle, arrows and the stick", "seed 5\nload level6\nframes 20\nkey Space\nframes 5\nkey Space up\nframes 30\nkey Left down\nframes 15\nkey Left up\npad leftx 0.8\nframes 20\npad leftx 0\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    script(k.input);
    play_out();
    Outcome live = outcome();
    ASSERT_NE(live.outcome, 0) << "the attempt did not end";
    std::string text = record();
    fresh();
    RunRecord run;
    std::string error;
    ASSERT_TRUE(parse_run(text, run, error)) << error;
    ASSERT_TRUE(engine->play_run(run, "main_level", true, &error)) << error;
    play_out();
    EXPECT_EQ(outcome(), live);
  }
}

TEST_F(Records, TriesCountReleasedBallsUntilTheFirstWin) {
  // Attempts one after another until one wins: each released ball counted, and none after.
  int attempts = 0, at = 86;  // at seed 1 a launch at frame 86 loses
  for (; at < 400; at += 3) {
    script(launch_at(at));
    ++attempts;
    play_out();
    if (ask("get levelrecords.outcome") == "1") break;
    EXPECT_EQ(ask("store get int tries1"), std::to_string(attempts));
  }
  ASSERT_GT(attempts, 1) << "the first attempt won: no loss was counted";
  EXPECT_EQ(ask("store get int tries1"), std::to_string(attempts));
  // A level left before its ball was released is no attempt; nor is any attempt after the win.
  script("load level1\nframes 30\nload level1\nframes 5");
  script(launch_at(at + 3));
  play_out();
  EXPECT_EQ(ask("store get int tries1"), std::to_string(attempts));
  // Clear-all takes the records and the run with it.
  script("store clear");
  for (const char* key : {"best1", "fastest1"}) EXPECT_EQ(ask(std::string("store get float ") + key), "0");
  EXPECT_EQ(ask("store get int tries1"), "0");
  EXPECT_EQ(ask("store get string run1"), "\"\"");
}

// The tap in the goal's wait ends the attempt at once, as the wait would have: the frames run,
// undrawn, and the tap never reaches the field (in a drop level it would drop the ball again).
// Time played counts an attempt however it is left, not only a won or lost one: exactly when the
// way out passes through a pause, within a second when it is a shortcut out of play.
TEST_F(Records, TimePlayedCountsAttemptsLeftWithoutAnEnd) {
  struct Way {
    const char* name;
    const char* leave;  // after 150 frames of level 1 (2.5 s, the first before its clock runs)
    float least, most;
  } ways[] = {
      {"pause, Levels", "click Canvas/Pause\nframes 2\nclick Canvas/PausePanel/Levels\nframes 2\n", 2.45f, 2.55f},
      {"paused (the window lost focus)", "timescale 0\nframes 1\n", 2.45f, 2.55f},
      {"D", "key D\nframes 2\n", 1.5f, 2.55f},
      {"R", "key R\nframes 2\n", 1.5f, 2.55f},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    fresh();
    script(std::string("load level1\nframes 150\n") + w.leave);
    float played = std::stof(ask("store get float played"));
    EXPECT_GE(played, w.least);
    EXPECT_LE(played, w.most);
  }
}

// D skips a level: the board opens the next one, and Records, the tile and the store agree that
// the skipped level was not won.
TEST_F(Records, DOpensTheNextLevelWithoutWinningThisOne) {
  script(R"(
load level1
frames 30
key D
frames 2
scene
#= "main_level"
store get string level2
#= "on"
store get int stars1
#= 0
click Canvas/NavBar/Records
frames 2
get recordsview.won.text
#= "0 of 105"
)");
}

TEST_F(Records, ASkippedWaitEndsAsTheWaitWould) {
  struct Case {
    const char* what;
    const char* input;
  };
  const Case cases[] = {
      {"launcher", kLevelOneWin},
  };
  const std::string drop = drop_win();
  for (const Case& k : {cases[0], Case{"drop", drop.c_str()}}) {
    SCOPED_TRACE(k.what);
    fresh();
    script(std::string(k.input).substr(0, std::string(k.input).find("frames 1500")));
    play_out();
    Outcome waited = outcome();
    fresh();
    script(std::string(k.input).substr(0, std::string(k.input).find("frames 1500")));
    int n = 0;
    while (ask("get quickend.skip.active") != "true" && n++ < 3000) engine->frame();
    ASSERT_EQ(ask("get levelrecords.outcome"), "0") << "never waited in the goal";
    long long before = engine->time().frame;
    script("touch 3 begin 500 900\nframes 1\ntouch 3 end 500 900\nframes 2");
    EXPECT_NE(ask("get levelrecords.outcome"), "0") << "the wait was not skipped";
    EXPECT_GT(engine->time().frame - before, 60) << "the wait's frames did not run";
    EXPECT_EQ(outcome(), waited);
    EXPECT_EQ(ask("get quickend.skip.active"), "false");
  }
}

TEST_F(Records, RAndTheGamepadsYPlayAgainAtOnce) {
  for (const char* press : {"key R", "pad y down"}) {
    SCOPED_TRACE(press);
    script("seed 1\nload level1\nframes 40\nkey Space\nkey Space up\nframes 100\n" + std::string(press) + "\nframes 1");
    EXPECT_EQ(engine->scene_frames(), 0) << "the level did not open again";
    EXPECT_EQ(ask("scene"), "\"level1\"");
    script("frames 1\nget bounciess22.shoot\n#= false");
  }
}

TEST_F(Records, RunTextRoundTripsAndDamageIsNamed) {
  script("seed 9\nload level3\nframes 3\ntouch 4 begin 12.5 700.25\nframes 2\ntouch 4 move 13 701\nkey Keypad Enter\n"
         "key Keypad Enter up\npad dpleft down\npad leftx -0.375\nframes 7\npad dpleft up\ndt 0.02\nframes 3");
  std::string text = record();
  RunRecord run;
  std::string error;
  ASSERT_TRUE(parse_run(text, run, error)) << error;
  EXPECT_EQ(run_text(run), text);
  EXPECT_EQ(run.frames, 15u);
  EXPECT_EQ(run.scene, "level3");
  ASSERT_EQ(run.dt.size(), 2u);
  EXPECT_EQ(run.frame_dt(14), 0.02f);
  EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789;=*,:~.-"),
            std::string::npos)
      << "a link carries it as it is";

  struct Bad {
    std::string text, says;
  };
  std::string head = text.substr(0, text.find(";n="));
  const Bad bad[] = {
      {"", "not a recorded run"},
      {"pfrun2;s=level1", "another version"},
      {"pfrun1;s=level1;f=0", "9 fields"},
      {head + ";n=5;d=3c888889*4;e=;x=", "cover 4 frames"},
      {head + ";n=5;d=3c888889*5;e=6:KR;x=", "after the run's last frame"},
      {head + ";n=5;d=3c888889*5;e=1:Q;x=", "is not an event"},
      {head + ";n=5;d=3c888889*5;e=1:T9z0000000000000000;x=", "is not an event"},
      {head + ";n=x;d=;e=;x=", "field n"},
  };
  for (const Bad& b : bad) {
    RunRecord r;
    EXPECT_FALSE(parse_run(b.text, r, error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.text << " -> " << error;
  }
}

// The hub sums the records up, and its Watch plays the run kept last; a tile held down shows its
// level's records in the page's title.
TEST_F(Records, TheHubShowsTheRecordsAndWatchesTheLatestRun) {
  script(kLevelOneWin);
  script(R"(
load main_level
frames 2
click Canvas/NavBar/Records
frames 2
get recordsview.won.text
#= "1 of 105"
get recordsview.best.text
#= "10000"
get recordsview.latest.text
#= "Latest record: level 1"
get recordsview.watch.active
#= true
click Canvas/Records/Panel/Watch
frames 2
scene
#= "level1"
)");
  EXPECT_TRUE(engine->playing_run());
  script("key Escape\nframes 1\nscene\n#= \"main_level\"\nclick Canvas/Main/Chapter1\nframes 2");
  EXPECT_FALSE(engine->playing_run());
  // The tile of level 1 held down: the title says its records.
  Vec3 tile = obj("Canvas/Main/Page1/Level1").position();
  script("touch 2 begin " + std::to_string(tile.x) + " " + std::to_string(tile.y) + "\nframes 1");
  std::string title = obj("Canvas/Main/Page1/Title").text->text;
  EXPECT_EQ(title.rfind("Level 1: best 10000, fastest ", 0), 0u) << title;
  EXPECT_NE(title.find("won at try 1"), std::string::npos) << title;
  script("touch 2 cancel " + std::to_string(tile.x) + " " + std::to_string(tile.y) + "\nframes 1");
  EXPECT_EQ(obj("Canvas/Main/Page1/Title").text->text.rfind("Chapter 1", 0), 0u);
}

// In the player's language, with its numbers: the win panel's record line, the Records view and a
// held tile's line, as they are drawn.
TEST_F(Records, TheRecordsAreReadInThePlayersLanguage) {
  struct English {
    ~English() { use_language("en"); }
  } back;
  std::string error;
  ASSERT_TRUE(use_language("de", &error)) << error;
  script(kLevelOneWin);
  auto shown = [&](const char* path) { return translate(obj(path).text->text); };
  std::string seconds = record_seconds(store.get_float("fastest1"));
  ASSERT_NE(seconds.find(','), std::string::npos) << seconds;  // "15,4"
  EXPECT_EQ(shown("Canvas/winner/Record"), "Versuchsrekorde: 10000 Punkte, " + seconds + " s");

  store.set_float("played", 125);
  script("load main_level\nframes 2\nclick Canvas/NavBar/Records\nframes 2");
  EXPECT_EQ(shown("Canvas/Records/Panel/WonValue"), "1 von 105");
  EXPECT_EQ(shown("Canvas/Records/Panel/StarsValue"), "2 von 315");
  EXPECT_EQ(shown("Canvas/Records/Panel/PlayedValue"), "2 Min. 5 s");
  EXPECT_EQ(shown("Canvas/Records/Panel/Latest"), "Letzter Rekord: Level 1");
  EXPECT_EQ(translate(level_records_line(1)), "Level 1: Rekord 10000, Bestzeit " + seconds + " s, gewonnen im 1. Versuch");
  store.set_int("tries2", 4);
  store.set_int("stars3", 1);
  EXPECT_EQ(translate(level_records_line(2)), "Level 2: noch nicht gewonnen, Versuche: 4");
  EXPECT_EQ(translate(level_records_line(3)), "Level 3: gewonnen");  // stars from before records were kept
  EXPECT_EQ(translate(level_records_line(4)), "Level 4: noch nicht gewonnen");
}

// With points banked before (a lost attempt), the panel's Score is the banked total and the record
// line this attempt's points: the line says whose points they are, and in every language both
// numbers are written as the scoreboard writes them (no "10.000" under a "20000").
TEST_F(Records, TheWinPanelSaysWhosePointsAndWritesThemOneWay) {
  struct English {
    ~English() { use_language("en"); }
  } back;
  struct Case {
    const char* language;
    const char* attempt;  // how the record line starts
  } cases[] = {{"en", "This try's records: 10000 points, "}, {"de", "Versuchsrekorde: 10000 Punkte, "},
               {"fr", "Records de l'essai : 10000 points, "}, {"pl", "Rekordy próby: 10000 pkt, "},
               {"ru", "Рекорды попытки: 10000 очков, "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    fresh();
    std::string error;
    ASSERT_TRUE(use_language(k.language, &error)) << error;
    store.set_float("score", 10000);
    script(kLevelOneWin);
    auto shown = [&](const char* path) { return translate(obj(path).text->text); };
    EXPECT_EQ(shown("Canvas/winner/score"), "20000");
    EXPECT_EQ(shown("Canvas/winner/Record").rfind(k.attempt, 0), 0u) << shown("Canvas/winner/Record");
    EXPECT_EQ(shown("Canvas/score"), "20000");
  }
}

// Time played as Records reads it, for any value the store may hold: a hand-edited or damaged
// one reads as a time, never as a negative one.
TEST_F(Records, TimePlayedReadsAsATimeWhateverTheStoreHolds) {
  struct Case {
    float stored;
    const char* shown;
  } cases[] = {{0, "0 s"},          {59.6f, "1 min 0 s"},          {3725, "1 h 2 min"},
               {90061, "25 h 1 min"}, {-5, "0 s"},                 {1e30f, "277777 h 46 min"},
               {-1e30f, "0 s"},       {std::nanf(""), "0 s"},       {INFINITY, "0 s"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    store.set_float("played", k.stored);
    script("load main_level\nframes 2\nclick Canvas/NavBar/Records\nframes 2");
    EXPECT_EQ(obj("Canvas/Records/Panel/PlayedValue").text->text, k.shown);
  }
}

// A run sent as a link (#replay=...) plays on another game: a fresh engine and progress.
TEST_F(Records, ALinkCarriesARunToAnotherGame) {
  script(kLevelOneWin);
  Outcome won = outcome();
  std::string link = "#replay=" + record();
  fresh();
  RunRecord run;
  std::string error;
  ASSERT_TRUE(run_from_link(link, run, error)) << error;
  ASSERT_TRUE(engine->play_run(run, "main_level", true, &error)) << error;
  play_out();
  EXPECT_EQ(outcome(), won);
  for (const char* bad : {"#level=3", "#replay=", "#replay=pfrun1;s=level1"}) {
    RunRecord r;
    EXPECT_FALSE(run_from_link(bad, r, error)) << bad;
  }
}

TEST_F(Records, ARunOfAnotherLevelFileIsNotPlayed) {
  script(kLevelOneWin);
  std::string kept = ask("store get string run1");
  kept = kept.substr(1, kept.size() - 2);
  size_t f = kept.find(";f=") + 3;
  kept[f] = kept[f] == '0' ? '1' : '0';
  ask("store set string run1 " + kept);
  Console c(*engine);
  std::string answer = c.run("replay 1");
  EXPECT_NE(answer.find("another version of level1"), std::string::npos) << answer;
  EXPECT_EQ(ask("scene"), "\"level1\"");
  EXPECT_EQ(c.run("replay 106").rfind("error: LEVEL is a level number", 0), 0u);
  EXPECT_EQ(c.run("replay 2").rfind("error: no run is kept", 0), 0u);
}

}  // namespace
}  // namespace pf
