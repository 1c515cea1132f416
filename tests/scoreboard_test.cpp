// The scoreboard: texts, banking, best score and its summary, and the outcome from `sa`.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/numtext.h"
#include "game/play/UIManager.h"
#include "tests/support.h"

namespace pf {
namespace {

// Runs a UIManager in a small scene and checks what it shows and stores. A test seeds the store,
// opens the scene with `start_level`, steps frames, then reads the texts, the active flags, the
// statics and the store. `sa`, `score` and `heart` are statics of UIManager, so tests write the
// first two directly in place of play: `sa` 2 is a win, 0 a loss, 1 a level still going. The first
// frame runs the level start, which puts `sa` back to 1, so an outcome has to be set after that
// frame.
class Scoreboard : public test::EngineTest {
 protected:
  // `mega` is spliced between two raw literals as it stands, so a quote or backslash in it would
  // break the JSON. The stars begin inactive, while the two panels begin active, so a test that
  // finds a panel hidden knows the level start hid it.
  void start_level(const std::string& mega = "") {
    std::string scene = R"({"objects": [
      {"name": "t", "ui": true, "children": [
        {"name": "heart", "text": ""}, {"name": "score", "text": ""}, {"name": "score2", "text": ""},
        {"name": "over", "text": ""}, {"name": "best", "text": ""}, {"name": "best7", "text": ""},
        {"name": "bestover", "text": ""},
        {"name": "gameover"}, {"name": "winner"},
        {"name": "s1", "active": false}, {"name": "s2", "active": false}, {"name": "s3", "active": false}]},
      {"name": "gm", "components": [{"type": "UIManager", "fields": {
        "heart_text": "t/heart", "score_text": "t/score", "score_text2": "t/score2", "score_text_over": "t/over",
        "Highscore_text": "t/best", "Highscore_text_7": "t/best7", "Highscore_over": "t/bestover",
        "gameover": "t/gameover", "winner": "t/winner", "star1": "t/s1", "star2": "t/s2", "star3": "t/s3",
        "nextlevel": "level6", "thislevel": "level5", "Mega": ")" + mega + R"("}}]}]})";
    open(scene);
  }
  // Dereferences the object's widget, so the object must have one: the scene gives none to the
  // panels or the stars.
  std::string text(const std::string& n) { return obj("t/" + n).text->text; }
  bool on(const std::string& n) { return obj("t/" + n).active_self(); }
  // One character for each star in order, with a dash for a hidden one: "12-" means the first two
  // are lit.
  std::string stars() { return std::string(on("s1") ? "1" : "-") + (on("s2") ? "2" : "-") + (on("s3") ? "3" : "-"); }
};

TEST_F(Scoreboard, LevelStartLoadsScoresAndHidesPanels) {
  store.set_float("score", 12000);
  store.set_float("Highscore", 50000);
  UIManager::sa = 7;
  start_level();
  frames(1);
  EXPECT_EQ(UIManager::sa, 1);
  EXPECT_EQ(UIManager::heart, 1);
  EXPECT_EQ(UIManager::score, 12000);
  EXPECT_EQ(text("score"), "12000");
  EXPECT_EQ(text("best"), "50000");
  EXPECT_EQ(text("heart"), "1");
  EXPECT_FALSE(on("winner"));
  EXPECT_FALSE(on("gameover"));
}

// The cases sit on both sides of each band edge: 9999 gives one star and 10000 two, 499999 gives
// two and 500000 three.
TEST_F(Scoreboard, WinShowsStarsByScoreBand) {
  struct Case {
    float score;
    const char* stars;
  } cases[] = {{0, "1--"}, {9999, "1--"}, {10000, "12-"}, {499999, "12-"}, {500000, "123"}, {2000000, "123"}};
  for (auto& c : cases) {
    // Statics outlive the scene, and the store outlives the round. Without both resets a later
    // case would start from the last one's score, and the "on" under level6 could be left from an
    // earlier win.
    Registry::get().reset_statics();
    store.clear();
    store.set_float("score", c.score);
    start_level();
    frames(1);
    UIManager::sa = 2;
    frames(1);
    EXPECT_EQ(stars(), c.stars) << c.score;
    EXPECT_TRUE(on("winner"));
    EXPECT_FALSE(on("gameover"));
    EXPECT_EQ(store.get_string("level6"), "on");
    EXPECT_EQ(store.get_float("score"), c.score);
  }
}

TEST_F(Scoreboard, EmptyStoreWonAtOnceShowsZeroAndSceneSuffix) {
  start_level("pts");
  UIManager::sa = 2;  // won before the first frame step
  frames(1);
  // The level start resets sa, so the win comes from the next gain.
  EXPECT_FALSE(on("winner"));
  // The same value as before the first frame, but now the level start is over, so it counts as a
  // win.
  UIManager::sa = 2;
  frames(1);
  EXPECT_EQ(stars(), "1--");
  EXPECT_EQ(text("score"), "0");
  EXPECT_EQ(text("score2"), "0");
  EXPECT_EQ(text("best7"), "0pts");
  EXPECT_EQ(text("best"), "0");
}

TEST_F(Scoreboard, BestScoreSummary) {
  struct Case {
    // 1050 is divided by 1000 to read "1.05k", and 2500000 by a million to read "2.5M". Exactly
    // 1000, exactly 1000000 and 1e9 get no new summary, so the old 7 and the scene's own suffix
    // stay.
    float best;
    const char* summary;  // with the previous summary 7 and suffix "x"
  } cases[] = {{1000, "7x"}, {1050, "1.05k"}, {2500000, "2.5M"}, {1000000, "7x"}, {1e9f, "7x"}, {999999, "999.999k"}};
  for (auto& c : cases) {
    Registry::get().reset_statics();
    store.clear();
    store.set_float("Highscore", c.best);
    // Set after `reset_statics`, which would otherwise wipe it, and before the level start, which
    // has to leave it alone.
    UIManager::highscore_summerize = 7;
    start_level("x");
    UIManager::score = 0;
    frames(1);
    UIManager::sa = 2;
    frames(1);
    EXPECT_EQ(text("best7"), c.summary) << c.best;
    EXPECT_EQ(text("best"), number_text(c.best));
  }
}

TEST_F(Scoreboard, BigScoreIsNeverScaledAndSetsMega) {
  store.set_float("score", 2e6f);
  start_level();
  frames(1);
  UIManager::sa = 2;
  frames(1);
  EXPECT_EQ(UIManager::score, 2e6f);
  EXPECT_EQ(store.get_float("score"), 2e6f);
  // The scene was opened with an empty suffix, so this "M" can only have been set during play.
  EXPECT_EQ(comp<UIManager>("gm").Mega, "M");
  EXPECT_EQ(stars(), "123");
}

TEST_F(Scoreboard, NegativeStoredScoreIsBankedOnceThenCostsALife) {
  store.set_float("score", -5);
  start_level();
  frames(1);
  // The store still holds -5 although the static is already 0: the score is banked before the
  // negative value is turned into a lost life, so the store catches up one frame later.
  EXPECT_EQ(store.get_float("score"), -5);
  EXPECT_EQ(UIManager::score, 0);
  EXPECT_EQ(UIManager::heart, 0);
  frames(1);
  EXPECT_EQ(store.get_float("score"), 0);
  EXPECT_EQ(UIManager::heart, 0);  // never below 0
}

TEST_F(Scoreboard, BestScoreFollowsTheScore) {
  store.set_float("Highscore", 100);
  start_level();
  frames(1);
  UIManager::score = 150;
  frames(1);
  EXPECT_EQ(UIManager::Highscore, 150);
  EXPECT_EQ(store.get_float("Highscore"), 150);
  // A score below the best must not pull the stored best down with it.
  UIManager::score = 120;
  frames(1);
  EXPECT_EQ(store.get_float("Highscore"), 150);
}

TEST_F(Scoreboard, PlayingChangesNeitherPanel) {
  start_level();
  frames(1);
  // Switched on by hand, so a board that redrew its panels while `sa` is 1 would hide it again.
  // The 600000 below is in the three-star band, yet no star may light without a win.
  obj("t/winner").set_active(true);
  UIManager::score = 600000;
  frames(3);
  EXPECT_TRUE(on("winner"));
  EXPECT_FALSE(on("gameover"));
  EXPECT_EQ(stars(), "---");
}

TEST_F(Scoreboard, GroundAfterAWinTurnsItIntoALoss) {
  store.set_float("score", 20000);
  start_level();
  frames(1);
  UIManager::sa = 2;
  frames(1);
  EXPECT_EQ(stars(), "12-");
  UIManager::sa = 0;
  frames(1);
  EXPECT_TRUE(on("gameover"));
  EXPECT_FALSE(on("winner"));
  EXPECT_EQ(stars(), "---");
  // A loss writes "on" under `thislevel`, a win under `nextlevel`.
  EXPECT_EQ(store.get_string("level5"), "on");
  EXPECT_EQ(store.get_string("level6"), "on");  // stays
  // A gain from lost reaches 1: left as the loss drew it; one more wins again.
  UIManager::sa = 1;
  frames(1);
  EXPECT_TRUE(on("gameover"));
  UIManager::sa = 2;
  frames(1);
  EXPECT_TRUE(on("winner"));
}

TEST_F(Scoreboard, ScoreIsBankedAgainAfterAnyOtherWrite) {
  store.set_float("score", 300);
  start_level();
  frames(1);
  // The score is banked again only when something could have changed the key since: another
  // writer, a clear, or a new score. Each way, the next frame holds the score again.
  struct Case {
    const char* what;
    // A plain function pointer is enough, since these actions capture nothing and reach the score
    // through the static.
    void (*act)(Store&);
  } cases[] = {
      {"another value under the key", [](Store& s) { s.set_float("score", 5); }},
      {"the key as another type", [](Store& s) { s.set_string("score", "x"); }},
      {"a clear", [](Store& s) { s.clear(); }},
      {"a new score", [](Store&) { UIManager::score = 410; }},
  };
  // The cases share one running level, so each starts from what the last one left: 300 is expected
  // back three times, then 410.
  for (auto& c : cases) {
    c.act(store);
    frames(1);
    EXPECT_EQ(store.get_float("score"), UIManager::score) << c.what;
    EXPECT_EQ(text("score"), number_text(UIManager::score)) << c.what;
  }
}

// Settled texts are looked at again whenever one of them could read wrong: written by someone
// else, a field pointed at another text, a new value. Two
// fields on one text keep fighting over it, as they always did: the last one wins each frame.
TEST_F(Scoreboard, SettledTextsAreShownAgainWhenAnyOfThemCouldReadWrong) {
  store.set_float("score", 300);
  store.set_float("Highscore", 900);
  start_level();
  // The second frame lets the texts settle, so that each case below disturbs a board with nothing
  // left to write.
  frames(2);
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* text;  // which text is checked after the next frame
    std::string reads;
  } cases[] = {
      {"the score's text written over", [this] { obj("t/score").text->set("x"); }, "score", "300"},
      {"the heart pointed at another text",
       [this] { comp<UIManager>("gm").heart_text = &obj("t/gameover"); }, "gameover", "1"},
      {"a new best", [] { UIManager::Highscore = 950; }, "best", "950"},
      {"two fields on one text", [this] { comp<UIManager>("gm").score_text = &obj("t/best"); }, "best", "950"},
      {"the heart's text replaced by a new one",
       [this] { obj("t/gameover").text = std::make_unique<TextWidget>(); }, "gameover", "1"},
      {"another text copied over the heart's", [this] { *obj("t/gameover").text = *obj("t/score2").text; },
       "gameover", "1"},
  };
  // The scene gives this panel no text, and the second case points the heart at it, so the widget
  // has to exist before the loop.
  obj("t/gameover").text = std::make_unique<TextWidget>();
  // Order matters here: the heart stays on the panel's text for the last two cases, and the fourth
  // leaves the score and the best on one text, where 950 must win over 300.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    frames(1);
    EXPECT_EQ(text(c.text), c.reads);
    // Two more frames with no new change show that the text stays right once it has settled again.
    frames(2);
    EXPECT_EQ(text(c.text), c.reads);
  }
}

TEST_F(Scoreboard, LossShowsSummaryInTheGameOverPanel) {
  store.set_float("Highscore", 2500);
  start_level();
  frames(1);
  UIManager::sa = 0;
  frames(1);
  // 2500 is shown in thousands as "2.5k", while the panel's other text shows this run's score, 0
  // from an empty store.
  EXPECT_EQ(text("bestover"), "2.5k");
  EXPECT_EQ(text("over"), "0");
}

}  // namespace
}  // namespace pf
