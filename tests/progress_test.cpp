// The level board, the completion key and the end-of-level buttons.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/scene.h"
#include "game/progress/keys.h"
#include "game/progress/levels_controller.h"
#include "game/progress/levels_menu.h"
#include "game/progress/mainorrestlevel.h"
#include "tests/support.h"

namespace pf {
namespace {

class Board : public test::EngineTest {
 protected:
  // A board over 105 buttons B/1..B/105, each with its cover B/N/lo.
  void open_board() {
    std::string objs, fields;
    for (int n = 1; n <= 105; ++n) {
      std::string s = std::to_string(n);
      objs += std::string(n > 1 ? "," : "") + R"({"name": ")" + s + R"(", "button": {"ops": []}, "children": [{"name": "lo"}]})";
      fields += std::string(n > 1 ? "," : "") + R"("levels)" + s + R"(": "B/)" + s + R"(", "lo)" + s + R"(": "B/)" + s + R"(/lo")";
    }
    open(R"({"objects": [{"name": "B", "children": [)" + objs + R"(]},
      {"name": "Board", "components": [{"type": "levels_menu", "fields": {)" + fields + "}}]}]}");
  }
  bool covered(int n) { return obj("B/" + std::to_string(n) + "/lo").active_self(); }
  // Runs the click handlers of level n's button and returns the load they asked for.
  std::string click(int n) {
    engine->request_load("");
    for (auto& h : obj("B/" + std::to_string(n)).button->handlers) h();
    return engine->pending_load();
  }
  // A level whose scene file is not installed, or 0 if every level has one.
  // What a click on an open level asks for: its scene, when installed.
  static std::string load_of(int n) { return find_scene_file(level_key(n)).empty() ? "" : level_key(n); }
  static int missing_level() {
    for (int n = 105; n >= 1; --n)
      if (find_scene_file(level_key(n)).empty()) return n;
    return 0;
  }
};

TEST_F(Board, EmptyStoreOpensOnlyLevelOne) {
  open_board();
  frames(1);
  EXPECT_EQ(store.get_string("level1"), "on");
  for (int n = 1; n <= 105; ++n) EXPECT_EQ(covered(n), n != 1) << n;
  EXPECT_EQ(click(1), "level1");
  EXPECT_EQ(click(2), "");
}

// One rule for all 105 rows: each level is judged by its own key only, and exactly "on" opens it.
TEST_F(Board, EachLevelFollowsItsOwnKeyExactly) {
  for (int n = 2; n <= 74; ++n) store.set_string(level_key(n), "on");
  store.set_string("level49", "");
  store.set_string("level80", "On");
  store.set_string("level81", "on ");
  store.set_string("level82", "yes");
  store.set_string("level105", "on");
  open_board();
  frames(1);
  for (int n = 1; n <= 105; ++n) {
    bool open = (n <= 74 && n != 49) || n == 105;
    EXPECT_EQ(covered(n), !open) << n;
    EXPECT_EQ(click(n), open ? load_of(n) : "") << n;
    EXPECT_EQ(obj("B/" + std::to_string(n)).button->handlers.size(), 1u) << n;
  }
}

TEST_F(Board, ClicksReadTheStoreAtClickTimeAndCoversOnlyAtStart) {
  open_board();
  frames(1);
  EXPECT_EQ(click(2), "");
  store.set_string("level2", "on");  // opened while the board lives
  EXPECT_EQ(click(2), load_of(2));
  EXPECT_TRUE(covered(2));  // covers are set only when the board starts
  store.clear();
  EXPECT_EQ(click(1), "");  // erased: level 1 too waits for the next board start
  EXPECT_FALSE(covered(1));
}

TEST_F(Board, BoardNeverShowsACoverAndSkipsUnsetFields) {
  open(R"({"objects": [{"name": "B1", "button": {"ops": []}}, {"name": "lo3", "active": false},
    {"name": "Board", "components": [{"type": "levels_menu", "fields": {"levels1": "B1", "lo3": "lo3"}}]}]})");
  frames(2);
  EXPECT_FALSE(obj("lo3").active_self());
  EXPECT_EQ(obj("B1").button->handlers.size(), 1u);
}

TEST_F(Board, AnOpenLevelWithoutItsSceneLogsOneLineAndStays) {
  // Scene folders that hold no levels at all.
  test::SceneFolder empty("pinfall_no_levels");
  int n = missing_level();
  ASSERT_NE(n, 0);
  store.set_string(level_key(n), "on");
  open_board();
  frames(1);
  take_log();
  engine->input().push_click(&obj("B/" + std::to_string(n)));
  frames(2);
  auto lines = take_log();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("level " + std::to_string(n) + " is open but its scene '" + level_key(n) + "' is missing"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(engine->scene()->name(), "test");
}

TEST_F(Board, AnOpenLevelOnItsWayOpensOnceItsSceneComes) {
  test::SceneFolder folder("pinfall_levels_coming");
  engine->scene_on_its_way = [](const std::string& n) { return n == "level3"; };
  store.set_string(level_key(3), "on");
  open_board();
  frames(1);
  take_log();
  engine->input().push_click(&obj("B/3"));
  frames(3);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(engine->scene()->name(), "test");
  folder.put("level3");
  frames(1);
  EXPECT_EQ(engine->scene()->name(), "level3");
}

class Shortcuts : public test::EngineTest {
 protected:
  void open_level() {
    open(R"({"objects": [
      {"name": "GM", "components": [{"type": "levels_controller", "fields": {"nextlevel": "level6"}}]},
      {"name": "winner", "active": false,
       "components": [{"type": "mainorrestlevel", "fields": {"thislevel": "level5"}}], "children": [
        {"name": "Home", "button": {"ops": [["mainorrestlevel", "mainnnlevel2"]]}},
        {"name": "Again", "button": {"ops": [["mainorrestlevel", "resetlevel_1_100000"]]}}]},
      {"name": "gameover", "active": false,
       "components": [{"type": "mainorrestlevel", "fields": {"thislevel": "level1"}}], "children": [
        {"name": "Home", "button": {"ops": [["mainorrestlevel", "mainnnlevel2"]]}},
        {"name": "Again", "button": {"ops": [["mainorrestlevel", "resetlevel_1_100000"]]}}]}
    ]})", "level5");
  }
  mainorrestlevel& panel(const std::string& p) { return comp<mainorrestlevel>(p); }
};

TEST_F(Shortcuts, KeyDOpensTheNextLevelAndGoesToTheHubAlsoWhenFrozen) {
  for (float scale : {1.0f, 0.0f}) {
    store.clear();
    open_level();
    frames(1);
    set_time_scale(scale);
    frames(1);
    EXPECT_EQ(engine->pending_load(), "");
    engine->input().push_key("D");
    engine->input().push_key("D");
    engine->frame();
    EXPECT_EQ(store.get_string("level6"), "on") << scale;
    EXPECT_EQ(engine->scene()->name(), "main_level") << scale;
  }
}

TEST_F(Shortcuts, ShowingAPanelFreezesPlayAndItsButtonsServeThatPanel) {
  open_level();
  frames(1);
  EXPECT_EQ(time_scale(), 1);
  obj("gameover").set_active(true);
  frames(1);
  EXPECT_EQ(time_scale(), 0);
  // The win panel's component is first in the scene, but the game-over buttons drive their own
  // (the win panel's is not running, so a request sent there would load nothing).
  engine->input().push_click(&obj("gameover/Again"));
  engine->frame();
  EXPECT_EQ(engine->scene()->name(), "level1");  // the game-over panel's own level
}

TEST_F(Shortcuts, BothButtonsAskForTheHubThenTheLevelAndKeepAsking) {
  open_level();
  frames(1);
  obj("winner").set_active(true);
  frames(1);
  mainorrestlevel& w = panel("winner");
  w.mainnnlevel2();
  w.update();
  EXPECT_EQ(engine->pending_load(), "main_level");
  w.resetlevel_1_100000();
  w.update();
  EXPECT_EQ(engine->pending_load(), "level5");  // the later request of the step wins
  engine->request_load("");
  w.update();
  EXPECT_EQ(engine->pending_load(), "level5");  // raised flags ask again every frame
  EXPECT_TRUE(w.mainnnlevel);
}

}  // namespace
}  // namespace pf
