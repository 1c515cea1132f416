// The hub scene: its generator, its wiring, and console scripts over the splash, the hub and
// level 1, including a restart of the program on the same store file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/scene/scene.h"
#include "game/progress/levels_menu.h"
#include "game/unlocks/shopping.h"
#include "tests/support.h"

namespace pf {
namespace {

using test::read_file;

// The process id keeps test programs running side by side off each other's files. Within one
// process the same name gives the same path again.
std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "/" + name + "_" + std::to_string(::getpid());
}

TEST(HubScene, CommittedSceneIsTheGeneratorsOutput) {
  std::string out = temp_path("main_level.json");
  std::string cmd = std::string(PINFALL_BUILD_DIR) + "/pinfall_gen_hub " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string made = read_file(out);
  ASSERT_FALSE(made.empty());
  // Compares the whole text as a bool, so a mismatch prints the hint below and not two complete
  // scenes. Being an EXPECT, it also lets the removal of the temporary file run.
  EXPECT_TRUE(made == read_file(test::source_dir() + "/scenes/main_level.json"))
      << "scenes/main_level.json is stale: run build/pinfall_gen_hub scenes/main_level.json";
  std::remove(out.c_str());
}

class Hub : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string err;
    ASSERT_TRUE(engine->load("main_level", &err)) << err;
  }
};

TEST_F(Hub, EveryBoardFieldIsSetAndEveryCoverStartsShown) {
  auto* board = engine->scene()->find("Hub")->get<levels_menu>();
  ASSERT_NE(board, nullptr);
  for (int n = 1; n <= 105; ++n) {
    Object* b = board->levels[size_t(n - 1)];
    Object* lo = board->lo[size_t(n - 1)];
    ASSERT_TRUE(b && lo) << n;
    EXPECT_TRUE(b->button && b->text && b->text->text == std::to_string(n)) << n;
    EXPECT_TRUE(lo->active_self()) << n;
    EXPECT_EQ(lo->sprite.name, "lock");
  }
  auto* shop = engine->scene()->find("Hub")->get<shopping>();
  ASSERT_NE(shop, nullptr);
  for (int n = 16; n <= 52; ++n) {
    Object* lev = shop->LEV[size_t(n - 16)];
    Object* btn = shop->REFILBTTN[size_t(n - 16)];
    ASSERT_TRUE(lev && btn) << n;
    // The unlock board removes the panel and the unlock request, both on the level's cover.
    EXPECT_NE(lev->get("refillsd" + std::to_string(n)), nullptr) << n;
    EXPECT_TRUE(lev->parent() == board->lo[size_t(n - 1)] && btn->parent() == board->lo[size_t(n - 1)]) << n;
  }
  for (int n = 9; n <= 52; ++n) {
    EXPECT_EQ(engine->scene()->count("refillsd" + std::to_string(n)), 1) << n;
    // A completed refill takes the level's whole cover away, so the tile under it plays at once.
    Object* cover = board->lo[size_t(n - 1)];
    Object* panel_obj = cover->find_child("Refill" + std::to_string(n));
    ASSERT_NE(panel_obj, nullptr) << n;
    Component* panel = panel_obj->get("refillsd" + std::to_string(n));
    ASSERT_NE(panel, nullptr) << n;
    EXPECT_EQ(*static_cast<Object**>(panel->type().field("N")->addr(*panel)), cover) << n;
  }
}

// Runs a console script in this process. A line "COMMAND => ANSWER" checks the answer; lines
// without "=>" must not fail.
class Scripts : public test::EngineTest {
 protected:
  // One console serves the whole script, and a wrong answer does not stop it, so a single run can
  // report several failing lines.
  void run(const std::string& script) {
    Console c(*engine);
    std::istringstream in(script);
    int line_no = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_no;
      size_t arrow = line.find(" => ");
      // Without an arrow the position is npos and the whole line is the command. With one, the
      // answer starts four characters on, past " => ".
      std::string cmd = line.substr(0, arrow);
      std::string answer = c.run(cmd);
      if (arrow != std::string::npos) EXPECT_EQ(answer, line.substr(arrow + 4)) << "line " << line_no << ": " << cmd;
      else EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << "line " << line_no << ": " << cmd << ": " << answer;
    }
  }
};

// The click on covered level 2 must leave the hub in place. Level 1 opens, key D there stores
// level2 as "on" and goes back to the hub, where level 2's cover is now gone.
TEST_F(Scripts, BoardOpensLevelOneAndTheCompletionKeyOpensLevelTwo) {
  run(R"(load main_level
frames 2
get levels_menu.lo1.active => false
get levels_menu.lo2.active => true
call menu_mainlevel level1
frames 1
click levels_menu.levels2
frames 2
scene => "main_level"
click levels_menu.levels1
frames 2
scene => "level1"
key D
frames 2
scene => "main_level"
store get string level2 => "on"
get levels_menu.lo2.active => false)");
}

// The touch is lifted before the splash loads again, so only the delay can move it on: still there
// after 150 frames, gone after 151.
TEST_F(Scripts, SplashGoesOnAtATouchOrAfterItsDelay) {
  run(R"(load splash
frames 1
touch 0 begin 360 640
frames 2
scene => "main_level"
touch 0 end 360 640
frames 1
load splash
frames 150
scene => "splash"
frames 1
scene => "main_level")");
}

// The stored value runs against its name: music1on is 1 when the music is off and 0 when it is on.
// After the erase empties the store, the next press still turns the music on, and the last dump
// shows that no other key was written back.
TEST_F(Scripts, MusicSwitchAndEraseTool) {
  run(R"(load main_level
frames 1
volume => 0.5
get Uimanagertolvistar.musicbtn1.sprite => "icon_music_on"
call Uimanagertolvistar musicbtnon1
frames 1
volume => 0
store get int music1on => 1
get Uimanagertolvistar.musicbtn1.sprite => "icon_music_off"
call menutools menu2
frames 1
store dump => {}
call Uimanagertolvistar musicbtnon1
frames 1
volume => 0.5
frames 5
store dump => {"music1on": {"type": "int", "value": 0}})");
}

// Cancel must keep level5, and Confirm must clear it and reload the hub, which stores level1 as
// "on" again and covers level 5. The time scale is read after both ways out, since a hub left
// frozen would look right otherwise.
TEST_F(Scripts, EraseDialogAsksFirstThenErasesAndReloadsTheHub) {
  run(R"(store set string level5 on
load main_level
frames 1
get menu.panel.active => false
click Canvas/Header/Erase
frames 2
get menu.panel.active => true
click Canvas/EraseDialog/Panel/Cancel
frames 1
get menu.panel.active => false
timescale => 1
store get string level5 => "on"
click Canvas/Header/Erase
frames 2
click Canvas/EraseDialog/Panel/Confirm
frames 1
scene => "main_level"
frames 1
timescale => 1
store get string level5 => ""
store get string level1 => "on"
get levels_menu.lo5.active => true)");
}

// The countdown starts at 1200 seconds, so one frame later it reads 19:59. Setting the time to
// 0.01 leaves less than one frame of 1/60 second, so it runs out at once: the refill of the chosen
// level 12 is stored as DEL12 and its panel is removed.
TEST_F(Scripts, CountdownRefillPanelAndUnlock) {
  run(R"(load main_level
frames 1
get Timer15.mins3 => 1200
get Timer15.timerText.text => "19:59"
call menu_mainlevel level1
frames 1
call refillsd12 open
call refillsd12 backrefil
frames 1
get refillsd12.l12 => true
get openclosesd.sd => 0
get refillsd12.main.active => true
get refillsd12.z_1.active => true
get refillsd12.z_12.active => false
set Timer15.time 0.01
frames 3
store get int DEL12 => 12
count refillsd12 => 0
get Timer15.timerText.text => " 00 :00"
call openclosesd close
frames 1
get openclosesd.sd => 1
get refillsd13.l13 => false
get openclosesd.main.active => false)");
}

// The countdown band is no dialog: under it the hub answers touches as before, and a strip on a
// locked tile tapped meanwhile opens its refill too (both share the one countdown).
TEST_F(Scripts, TheHubStaysLiveUnderTheCountdownBand) {
  run(R"(load main_level
frames 5
touch 0 begin 152 1215
frames 1
touch 0 end 152 1215
frames 30
get openclosesd.main.active => true
touch 0 begin 360 826
frames 1
touch 0 end 360 826
frames 30
get menu_mainlevel.levels1.active => true
click Canvas/Main/Page1/Level12/Lock/Refill12
frames 2
get refillsd12.l12 => true
get openclosesd.main.active => true
key Escape
frames 2
get openclosesd.main.active => false
touch 0 begin 125 155
frames 1
touch 0 end 125 155
frames 30
get main_menu_asli.chapter2.active => true
load main_level
frames 2
click Canvas/Main/Chapter1
frames 2
click Canvas/Header/Timer
frames 2
get openclosesd.main.active => true
touch 0 begin 120 900
frames 1
touch 0 end 120 900
frames 2
scene => "level1")");
}

// The first press spends the banked score in the store, 400000 down to 0. The second comes after
// the gift is open and must leave UIManager.score alone. DEL31 is stored before a reload because
// the board then removes the objects of level 31 while those of level 30 stay.
TEST_F(Scripts, GiftAndUnlockBoard) {
  run(R"(load main_level
frames 1
get refill_gift.loc.active => true
store set float score 400000
call refill_gift openbtn
frames 1
store get int DELgift => 10
store get float score => 0
get refill_gift.unloc.active => true
get refill_gift.season3.active => true
set UIManager.score 500000
call refill_gift openbtn
frames 1
get UIManager.score => 500000
call refill_gift2 open
frames 1
get refill_gift2.N.active => true
store set int DEL31 31
load main_level
frames 1
get refill_gift.unloc.active => true
get shopping.LEV31.exists => false
get shopping.REFILBTTN31.exists => false
get shopping.LEV30.exists => true
count refillsd31 => 0)");
}

// Splash, hub, level 1, a win, back to the hub with level 2 open; then the program again on the
// same store file.
TEST(HubRestart, AWonLevelStaysOpenInTheNextRun) {
  std::string store_file = temp_path("restart_store.db");
  // A file left by an earlier run with the same process id could already hold level2 and let the
  // test pass without a win.
  std::remove(store_file.c_str());
  // Runs the real program as a separate process, so only the store file can carry anything from
  // the first run to the second.
  auto console = [&](const std::string& script) {
    std::string sf = temp_path("restart_script.txt");
    std::ofstream(sf) << script;
    // Error output is dropped so that it cannot mix with the answers, which are counted and picked
    // by index below.
    std::string cmd = std::string(PINFALL_BIN) + " console --store " + store_file + " " + sf + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<std::string> lines;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) {
      std::string l = buf;
      if (!l.empty() && l.back() == '\n') l.pop_back();
      lines.push_back(l);
    }
    // If the program could not be started, rc is -1 and the check below fails instead of passing
    // with no lines.
    int rc = p ? pclose(p) : -1;
    EXPECT_EQ(rc, 0) << script;
    return lines;
  };
  auto first = console(
      "load splash\nframes 1\ntouch 0 begin 360 640\nframes 2\ntouch 0 end 360 640\nscene\n"
      "call menu_mainlevel level1\nframes 1\nclick levels_menu.levels1\nframes 2\nscene\n"
      "set UIManager.sa 2\nframes 2\ntimescale\nclick Canvas/winner/Home\nframes 2\nscene\n"
      "get levels_menu.lo2.active\n");
  // Each of the 18 commands answers with one line, so an answer's index is its command's place
  // less one: the first "scene" is the sixth command, hence first[5]. The assertion also guards
  // the indexing below.
  ASSERT_EQ(first.size(), 18u);
  EXPECT_EQ(first[5], "\"main_level\"");
  EXPECT_EQ(first[10], "\"level1\"");
  EXPECT_EQ(first[13], "0");  // the win panel froze play
  EXPECT_EQ(first[16], "\"main_level\"");
  EXPECT_EQ(first[17], "false");
  // This run wins nothing, so an uncovered level 2 can only come from the stored key.
  auto second = console("load main_level\nframes 1\nget levels_menu.lo2.active\nstore get string level2\n");
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[2], "false");
  EXPECT_EQ(second[3], "\"on\"");
  std::remove(store_file.c_str());
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

// Runs a console script fixture in the game's own program on STORE, and checks every
// "#= ANSWER" against the answer of the command before it (each command answers one line).
void run_fixture(const std::string& name, const std::string& store_file) {
  std::string path = test::source_dir() + "/tests/fixtures/" + name;
  std::string cmd = std::string(PINFALL_BIN) + " console --store " + store_file + " " + path + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> answers;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    answers.push_back(l);
  }
  EXPECT_EQ(pclose(p), 0) << name;
  std::istringstream in(read_file(path));
  size_t k = 0;
  int line_no = 0;
  std::string last;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (line.empty()) continue;
    if (line.rfind("#= ", 0) == 0) {
      EXPECT_EQ(last, line.substr(3)) << name << " line " << line_no;
      continue;
    }
    if (line[0] == '#') continue;
    ASSERT_LT(k, answers.size()) << name << " line " << line_no << ": no answer";
    last = answers[k++];
  }
}

// The timed unlock: the countdown runs out, the refill opens its level (one in the unlock board's
// range, one below it), the level plays, and after a restart it is still open.
TEST(TimedUnlock, ARefillOpensItsLevelNowAndInTheNextRun) {
  std::string store_file = temp_path("timed_unlock.db");
  std::remove(store_file.c_str());
  run_fixture("timed_unlock.txt", store_file);
  run_fixture("timed_unlock_restart.txt", store_file);
  std::remove(store_file.c_str());
}

}  // namespace
}  // namespace pf
