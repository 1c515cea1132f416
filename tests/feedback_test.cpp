// What the player sees and hears beside the rules: stars kept per level and shown on the board,
// "New best!", the win, lose and click sounds and the effects switch, the peg flash and the score
// pop-up, the start hint, the locked tiles' numbers and refill panels, the banked score, the
// gift's help and the moment after the last level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/play/UIManager.h"
#include "game/progress/keys.h"
#include "tests/support.h"

namespace pf::test {
namespace {

class Feedback : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->set_real_dt(1.0f / 60.0f);
  }
  void load(const std::string& name) {
    std::string err;
    ASSERT_TRUE(engine->load(name, &err)) << err;
  }
  void click(const std::string& path) { engine->input().push_click(&obj(path)); }
  int count_log(const std::string& line) {
    auto log = take_log();
    return int(std::count(log.begin(), log.end(), line));
  }
  // Plays level 1 to a win with the given banked score and leaves the win panel up a while.
  void win_level1(float score) {
    load("level1");
    frames(2);
    UIManager::score = score;
    UIManager::sa = 2;
    frames(3);
  }
};

// ---------------------------------------------------------------- stars per level

TEST_F(Feedback, ALevelKeepsItsMostStarsAndSaysNewBestOnlyWhenBeaten) {
  struct Play {
    float score;
    int stored_after;
    bool new_best;
  } plays[] = {
      {0, 1, false},       // first win, no points gained: its star is kept, but is no best of its own
      {20000, 2, true},    // two stars beat one
      {5000, 2, false},    // one star does not beat two
      {20000, 2, false},   // equal is no new best
      {600000, 3, true},   // three stars
      {0, 3, false},
  };
  for (const Play& p : plays) {
    SCOPED_TRACE(p.score);
    win_level1(p.score);
    EXPECT_TRUE(obj("Canvas/winner").active());
    EXPECT_EQ(store.get_int("stars1"), p.stored_after);
    EXPECT_EQ(obj("Canvas/winner/NewBest").active_self(), p.new_best);
  }
  // Other levels' keys and the keys of the rules are untouched by the stars.
  EXPECT_EQ(store.get_int("stars2"), 0);
  EXPECT_EQ(store.get_string("level2"), "on");
}

TEST_F(Feedback, StarsAreCountedOnceAWinAndALossAfterItTakesNothingBack) {
  win_level1(600000);
  ASSERT_EQ(store.get_int("stars1"), 3);
  store.set_int("stars1", 1);  // were it counted again, three stars would be stored again
  frames(30);
  EXPECT_EQ(store.get_int("stars1"), 1);
  UIManager::sa = 0;  // the ball touches the ground after the win
  frames(2);
  EXPECT_TRUE(obj("Canvas/gameover").active());
  EXPECT_EQ(store.get_int("stars1"), 1);
}

TEST_F(Feedback, TheBoardShowsEachLevelsStarsAndHidesThemForLevelsNeverWon) {
  struct Tile {
    int level;
    int32_t stored;
    bool shown;
    const char* sprites;  // s1 s2 s3: '*' earned, '.' missed
  } tiles[] = {
      {1, 0, false, "..."}, {2, 1, true, "*.."}, {3, 2, true, "**."}, {4, 3, true, "***"},
      {5, 9, true, "***"},  // a damaged value shows at most three
      {6, -2, false, "..."}, {105, 2, true, "**."},
  };
  for (const Tile& t : tiles) {
    store.set_int(stars_key(t.level), t.stored);
    store.set_string(level_key(t.level), "on");
  }
  load("main_level");
  frames(1);
  for (const Tile& t : tiles) {
    SCOPED_TRACE(t.level);
    int page = (t.level - 1) / 35 + 1;
    std::string holder = "Canvas/Main/Page" + std::to_string(page) + "/Level" + std::to_string(t.level) + "/Stars";
    EXPECT_EQ(obj(holder).active_self(), t.shown);
    if (!t.shown) continue;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(obj(holder + "/s" + std::to_string(k + 1)).sprite.name, t.sprites[k] == '*' ? "star" : "star_empty");
  }
}

TEST_F(Feedback, EraseForgetsTheStarsTheEffectsSettingAndTheFinale) {
  store.set_int("stars7", 3);
  store.set_int(kEffectsOffKey, 1);
  store.set_int(kFinaleKey, 1);
  load("main_level");
  frames(1);
  click("Canvas/Header/Erase");
  frames(1);
  click("Canvas/EraseDialog/Panel/Confirm");
  frames(2);
  EXPECT_EQ(store.get_int("stars7"), 0);
  EXPECT_EQ(store.get_int(kEffectsOffKey), 0);
  EXPECT_EQ(store.get_int(kFinaleKey), 0);
}

// ---------------------------------------------------------------- sounds and the effects switch

TEST_F(Feedback, WinLoseAndButtonSoundsPlayOnceEachWhenEffectsAreOn) {
  load("level1");
  frames(2);
  take_log();
  click("Canvas/Pause");
  frames(1);
  EXPECT_EQ(count_log("sound button"), 1);
  click("Canvas/PausePanel/Resume");
  frames(1);
  take_log();
  UIManager::sa = 2;
  frames(10);  // the win panel is shown anew every frame; its sound plays once
  EXPECT_EQ(count_log("sound win"), 1);
  UIManager::sa = 0;
  frames(10);
  EXPECT_EQ(count_log("sound lose"), 1);
}

TEST_F(Feedback, TheEffectsSwitchSilencesEffectsKeepsMusicAndIsRemembered) {
  load("level1");
  frames(2);
  float music = engine->volume();
  click("Canvas/PausePanel/EffectsBack/Effects");
  frames(1);
  EXPECT_EQ(store.get_int(kEffectsOffKey), 1);
  EXPECT_EQ(engine->effects_volume(), 0);
  EXPECT_EQ(engine->volume(), music);  // the music switch's volume stays
  EXPECT_EQ(obj("Canvas/PausePanel/EffectsBack/Effects").sprite.name, "icon_sound_off");
  take_log();
  click("Canvas/Pause");
  UIManager::sa = 2;
  frames(3);
  EXPECT_EQ(count_log("sound button"), 0);
  EXPECT_EQ(count_log("sound win"), 0);

  // The next scene (the hub too) starts with effects off, and a press turns them on again.
  engine->set_effects_volume(1);
  load("main_level");
  frames(1);
  EXPECT_EQ(engine->effects_volume(), 0);
  load("level2");
  frames(2);
  EXPECT_EQ(obj("Canvas/PausePanel/EffectsBack/Effects").sprite.name, "icon_sound_off");
  click("Canvas/PausePanel/EffectsBack/Effects");
  frames(1);
  EXPECT_EQ(store.get_int(kEffectsOffKey), 0);
  EXPECT_EQ(engine->effects_volume(), 1);
}

// ---------------------------------------------------------------- peg flash, pop-up, start hint

TEST_F(Feedback, AHitPegFlashesAndComesBackToItsOwnLook) {
  open(R"({"objects": [{"name": "peg", "scale": [2, 2], "color": "#204080", "sprite": "peg_blue",
      "components": [{"type": "pegflash", "fields": {"seconds": 0.5, "swell": 0.5}}]}]})");
  frames(1);
  Object& peg = obj("peg");
  Color before = peg.color;
  peg.get<Component>()->on_collision(peg);
  frames(1);
  EXPECT_GT(peg.local_scale().x, 2.4f);
  EXPECT_GT(peg.color.b, before.b);
  frames(40);
  EXPECT_FLOAT_EQ(peg.local_scale().x, 2);
  EXPECT_FLOAT_EQ(peg.color.r, before.r);
  EXPECT_FLOAT_EQ(peg.color.b, before.b);
}

TEST_F(Feedback, APegContactInALevelFlashesThePegAndThePopUpRisesAndFades) {
  load("level1");
  frames(2);
  Object* peg = engine->scene()->find("Pegs")->children().back();  // low in the field, far from the HUD
  Vec3 scale = peg->local_scale();
  obj("Ball").set_position(peg->position() + Vec3{0, 0.75f, 0});
  engine->inject_contact(peg, false, "ball");
  engine->inject_contact(&obj("Ball"), false, peg->tag);
  frames(2);
  EXPECT_GT(peg->local_scale().x, scale.x);
  Object* pop = nullptr;
  for (Object* r : engine->scene()->roots())
    if (r->name.size() > 1 && r->name[0] == 'p' && r->get("popup")) pop = r;
  ASSERT_NE(pop, nullptr);
  float y0 = pop->position().y;
  frames(30);
  EXPECT_GT(pop->position().y, y0 + 0.5f);
  EXPECT_GT(pop->color.a, 0.9f);
  frames(60);
  EXPECT_LT(pop->color.a, 0.01f);
  EXPECT_TRUE(pop->exists());  // destroy3 removes it, later
}

// A pop-up rises from where the ball met its peg; from the top row it stops under the HUD band
// (the score and the pause button stay readable), lower down it rises its full height.
TEST_F(Feedback, APopUpNeverRisesIntoTheHudBand) {
  struct Case {
    const char* what;
    bool top_row;   // the peg nearest the HUD, else the lowest one
    bool full_rise;
  };
  const Case cases[] = {{"from the top row: stopped under the HUD", true, false},
                        {"from the bottom row: the whole rise", false, true}};
  const float hud_bottom = 1146;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load("level1");
    frames(2);
    Object* peg = nullptr;
    for (Object* p : engine->scene()->find("Pegs")->children())
      if (!peg || (c.top_row ? p->position().y > peg->position().y : p->position().y < peg->position().y)) peg = p;
    Object& ball = obj("Ball");
    ball.set_position(peg->position() + Vec3{0, 0.75f, 0});
    engine->inject_contact(&ball, false, peg->tag);
    frames(1);
    Object* pop = nullptr;
    for (Object* r : engine->scene()->roots())
      if (r->name.size() > 1 && r->name[0] == 'p' && r->get("popup") && r->active()) pop = r;
    ASSERT_NE(pop, nullptr);
    Object* cam = main_camera();
    ASSERT_NE(cam, nullptr);
    float first = 0, highest = -1e9f;
    for (int f = 0; f < 70; ++f) {
      frames(1);
      float half = pop->size.y * pop->lossy_scale().y / 2;
      float top = world_to_screen(*cam, pop->position() + Vec3{0, half, 0}).y;
      if (f == 0) first = pop->position().y;
      highest = std::max(highest, pop->position().y);
      EXPECT_LE(top, hud_bottom + 0.5f) << "frame " << f;
    }
    if (c.full_rise) {
      EXPECT_GT(highest, first + 1.0f) << "the pop-up was held down";
    }
  }
}

TEST_F(Feedback, TheStartHintStaysUntilTheFirstTouchThenFadesEvenWhilePaused) {
  load("level2");
  frames(30);
  Object& hint = obj("Canvas/Hint");
  EXPECT_TRUE(hint.active());
  EXPECT_FLOAT_EQ(hint.text->color.a, 1);
  set_time_scale(0);
  engine->input().push_touch(0, TouchPhase::Began, {360, 640});
  frames(6);
  EXPECT_TRUE(hint.active());
  EXPECT_LT(hint.text->color.a, 1);
  frames(30);
  EXPECT_FALSE(hint.active());
}

TEST_F(Feedback, HintsSayWhatEachKindOfLevelWants) {
  struct Case {
    const char* level;
    const char* hint;  // "" for none
  } cases[] = {{"level1", ""}, {"level2", "Touch to stop the ball, lift to drop it"},
               {"level3", "Drop the ball, then steer the paddle under it"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    load(c.level);
    Object* hint = engine->scene()->find("Canvas/Hint");
    if (*c.hint == 0) {
      EXPECT_EQ(hint, nullptr);
    } else {
      ASSERT_NE(hint, nullptr);
      EXPECT_EQ(hint->text->text, c.hint);
    }
  }
}

// ---------------------------------------------------------------- the hub

TEST_F(Feedback, LockedTilesShowTheirNumberAndAGatedTileSaysSoOnlyWhileItsRefillPanelIsThere) {
  store.set_string("level10", "on");
  store.set_int("DEL31", 31);  // refilled: the unlock board takes its panel away
  load("main_level");
  frames(1);
  click("Canvas/Main/Chapter1");
  frames(2);
  struct Tile {
    int level;
    bool cover, number, panel;
  } tiles[] = {
      {1, false, false, false},  // open
      {8, true, true, false},    // locked, not gated
      {9, true, true, true},     // locked and gated
      {10, false, false, false}, // gated but open: no cover, no panel
      {31, true, true, false},   // gated, refilled
  };
  for (const Tile& t : tiles) {
    SCOPED_TRACE(t.level);
    std::string lock = "Canvas/Main/Page1/Level" + std::to_string(t.level) + "/Lock";
    EXPECT_EQ(obj(lock).active(), t.cover);
    EXPECT_EQ(obj(lock + "/Number").active(), t.number);
    EXPECT_EQ(obj(lock + "/Number").text->text, std::to_string(t.level));
    Object* panel = engine->scene()->find(lock + "/Refill" + std::to_string(t.level));
    EXPECT_EQ(panel && panel->exists() && panel->active(), t.panel);
  }
}

TEST_F(Feedback, TheHubShowsTheBankedScoreAsTheGiftSpendsIt) {
  store.set_float("score", 450000);
  load("main_level");
  frames(1);
  EXPECT_EQ(obj("Canvas/Banked/Value").text->text, "450000");
  EXPECT_TRUE(obj("Canvas/Banked/Value").text->one_line);
  store.set_float("score", 50000);
  frames(1);
  EXPECT_EQ(obj("Canvas/Banked/Value").text->text, "50000");
}

TEST_F(Feedback, TheGiftsHelpClosesWithOkOrATapBesideIt) {
  load("main_level");
  frames(1);
  for (const char* closer : {"Canvas/GiftInfo/Panel/OK", "Canvas/GiftInfo/Shade"}) {
    SCOPED_TRACE(closer);
    click("Canvas/Header/Gift/Locked/Icon/Info");
    frames(2);
    ASSERT_TRUE(obj("Canvas/GiftInfo").active());
    EXPECT_NE(obj("Canvas/GiftInfo/Panel/Text").text->text.find("gift star"), std::string::npos);
    click(closer);
    frames(2);
    EXPECT_FALSE(obj("Canvas/GiftInfo").active());
  }
}

TEST_F(Feedback, TheAllLevelsCompleteMomentComesOnceAfterTheLastLevelIsWon) {
  load("main_level");
  frames(1);
  EXPECT_FALSE(obj("Canvas/Finale").active());  // not before

  // Every level but the last won, as Records counts them (stars, or a fastest time alone).
  for (int n = 1; n <= 104; ++n) {
    if (n % 2) store.set_int(stars_key(n), 1);
    else store.set_float(fastest_key(n), 9.5f);
  }
  load("level105");
  frames(2);
  UIManager::score = 20000;
  UIManager::sa = 2;
  frames(2);
  EXPECT_EQ(store.get_int("stars105"), 2);

  load("main_level");
  frames(1);
  EXPECT_TRUE(obj("Canvas/Finale").active());
  EXPECT_EQ(store.get_int(kFinaleKey), 1);
  frames(60 * 7);  // it goes by itself
  EXPECT_FALSE(obj("Canvas/Finale").active());

  load("main_level");
  frames(1);
  EXPECT_FALSE(obj("Canvas/Finale").active());  // once
}

// Later levels open by the timed unlock and the gift: the last level won is not every level won.
TEST_F(Feedback, TheAllLevelsCompleteMomentWaitsForEveryLevel) {
  struct Case {
    const char* what;
    std::vector<int> unwon;
  };
  const Case cases[] = {
      {"only the last level won", {}},
      {"the first level not won", {1}},
      {"one in the middle not won", {52}},
      {"the last level not won", {105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.clear();
    bool only_last = c.unwon.empty();
    for (int n = 1; n <= 105; ++n)
      if ((only_last ? n == 105 : std::find(c.unwon.begin(), c.unwon.end(), n) == c.unwon.end()))
        store.set_int(stars_key(n), 3);
    load("main_level");
    frames(1);
    EXPECT_FALSE(obj("Canvas/Finale").active());
    EXPECT_EQ(store.get_int(kFinaleKey), 0) << "kept for when every level is won";
  }
}

// ---------------------------------------------------------------- the cards of the More view

TEST_F(Feedback, OnlyTheCardInTheMiddleOfTheStripShows) {
  open(R"({"objects": [{"name": "Canvas", "ui": true, "children": [
      {"name": "Strip", "pos": [0, 500], "components": [{"type": "stripfade", "fields": {"centre": 360, "near": 40, "far": 200}}],
       "children": [
         {"name": "A", "pos": [360, 0], "size": [300, 100], "sprite": "button", "text": "a",
          "children": [{"name": "Pill", "pos": [0, -70], "size": [100, 30], "sprite": "button", "color": "#FFFFFF80"}]},
         {"name": "B", "pos": [480, 0], "size": [300, 100], "sprite": "button", "text": "b"},
         {"name": "C", "pos": [760, 0], "size": [300, 100], "sprite": "button", "text": "c"}]}]}]})");
  frames(1);
  EXPECT_FLOAT_EQ(obj("Canvas/Strip/A").color.a, 1);
  EXPECT_NEAR(obj("Canvas/Strip/A/Pill").color.a, 128 / 255.0f, 1e-5);  // its own see-through kept
  EXPECT_NEAR(obj("Canvas/Strip/B").color.a, 0.5f, 1e-5);     // 120 away: half way out
  EXPECT_NEAR(obj("Canvas/Strip/B").text->color.a, 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(obj("Canvas/Strip/C").color.a, 0);
  obj("Canvas/Strip").set_local_position({-400, 500, 0});  // the strip slid one card on
  frames(1);
  EXPECT_FLOAT_EQ(obj("Canvas/Strip/A").color.a, 0);
  EXPECT_FLOAT_EQ(obj("Canvas/Strip/A/Pill").color.a, 0);
  EXPECT_FLOAT_EQ(obj("Canvas/Strip/C").color.a, 1);
}

}  // namespace
}  // namespace pf::test
