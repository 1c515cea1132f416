// The layout of every screen at the reference size and at a small window: the checks of
// layout_check.h on tiny scenes that show each fault, then a walk through the splash, every view
// of the hub and every level played, paused, won and lost.
//
// With PINFALL_LAYOUT_PICTURES=DIR the walk also saves each screen it checks as DIR/NAME_WxH.png,
// to look at, and every fault found in DIR/faults_TEST.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "engine/render/render.h"
#include "game/play/UIManager.h"
#include "engine/core/i18n.h"
#include "engine/core/settings.h"
#include "tests/layout_check.h"
#include "tests/support.h"

namespace pf::test {
namespace {

// Portrait phones, and landscape windows, where the letterboxed canvas is smallest.
const int kSizes[][2] = {{720, 1280}, {360, 640}, {1280, 720}, {1280, 800}};

// An empty list gives "nothing found" instead of an empty string, so that a size check that fails
// because nothing was reported still prints a readable message.
std::string joined(const std::vector<std::string>& lines) {
  std::string s = lines.empty() ? "nothing found" : "";
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// ---------------------------------------------------------------- the checks on small scenes

class LayoutChecks : public EngineTest {
 protected:
  // `canvas` is one or more JSON objects separated by commas, without the brackets around them;
  // they become the children of a UI root named Canvas. Only the reference size is checked, so the
  // positions and sizes in the cases can be read as pixels, each position being the centre of its
  // box. The scene stays open afterwards.
  std::vector<std::string> check(const std::string& canvas, LayoutOptions opt = {}) {
    open(R"({"objects": [{"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 16}},
             {"name": "Canvas", "ui": true, "children": [)" + canvas + "]}]}");
    return check_layout(*engine->scene(), 720, 1280, opt);
  }
  // Nothing found where `finding` is "", else exactly one finding, with `finding` in it.
  static void expect_finding(const std::vector<std::string>& found, const char* finding) {
    // front() is reached only when the expectation fails, which means the list has an entry; with
    // an empty list it is not evaluated.
    if (*finding == 0) {
      EXPECT_TRUE(found.empty()) << found.front();
    } else {
      // Exactly one is asked for, so a case also fails when its fault is reported twice or brings
      // a second one along. The size is asserted before found[0] is read.
      ASSERT_EQ(found.size(), 1u) << joined(found);
      EXPECT_NE(found[0].find(finding), std::string::npos) << found[0];
    }
  }
};

// Many cases come in pairs that differ by one property, to pin down where a fault begins. A at x
// 300, 200 wide, ends at 400: B at 420 begins at 320 and overlaps by 80, B at 500 begins at 400
// and only touches. The button on the panel's border reaches from y 360 to 440 while the panel's
// lower edge is at 640 - 256 = 384, so 24 pixels stick out. The button off the screen ends at 750
// of 720.
TEST_F(LayoutChecks, EachFaultIsFoundAndWhatIsMeantToSitTogetherPasses) {
  struct Case {
    const char* what;
    const char* canvas;
    const char* finding;  // a part of the one finding, or "" for none
  } cases[] = {
      {"a panel and its children", R"({"name": "P", "pos": [360, 640], "size": [500, 500], "sprite": "panel",
          "children": [{"name": "B", "pos": [0, 0], "size": [200, 80], "sprite": "button"}]})", ""},
      {"two siblings on each other", R"({"name": "A", "pos": [300, 640], "size": [200, 80], "sprite": "button"},
          {"name": "B", "pos": [420, 640], "size": [200, 80], "sprite": "button"})", "overlaps"},
      {"siblings that only touch", R"({"name": "A", "pos": [300, 640], "size": [200, 80], "sprite": "button"},
          {"name": "B", "pos": [500, 640], "size": [200, 80], "sprite": "button"})", ""},
      {"a hidden sibling", R"({"name": "A", "pos": [300, 640], "size": [200, 80], "sprite": "button"},
          {"name": "B", "active": false, "pos": [300, 640], "size": [200, 80], "sprite": "button"})", ""},
      {"empty holders", R"({"name": "A", "pos": [300, 640], "size": [200, 80]},
          {"name": "B", "pos": [300, 640], "size": [200, 80], "sprite": "button"})", ""},
      {"a dialog over a backdrop", R"({"name": "A", "pos": [300, 640], "size": [200, 80], "sprite": "button"},
          {"name": "Shade", "pos": [360, 640], "size": [720, 1280], "sprite": "white", "color": "#00000088"},
          {"name": "D", "pos": [300, 640], "size": [300, 200], "sprite": "panel"})", ""},
      {"a button over a panel's border", R"({"name": "P", "pos": [360, 640], "size": [512, 512], "sprite": "panel",
          "children": [{"name": "B", "pos": [0, -240], "size": [200, 80], "sprite": "button"}]})", "leaves its panel"},
      {"off the screen", R"({"name": "A", "pos": [700, 640], "size": [100, 80], "sprite": "button"})", "leaves the screen"},
      {"a title that wraps over two lines", R"({"name": "T", "pos": [360, 640], "size": [200, 50],
          "text": {"text": "Chapter 3: levels 71 to 105", "size": 32}})", "larger than its box"},
      {"a word wider than its box is shrunk, not broken", R"({"name": "T", "pos": [360, 640], "size": [150, 120],
          "text": {"text": "Einstellungen", "size": 32}})", "larger than its box"},
      {"a short title", R"({"name": "T", "pos": [360, 640], "size": [500, 50], "text": {"text": "Chapter 3", "size": 32}})", ""},
      {"a number that may wrap", R"({"name": "N", "pos": [360, 640], "size": [400, 60], "text": {"text": "12345", "size": 40}})",
       "reads as a number"},
      {"a long number on one line shrinks", R"({"name": "N", "pos": [360, 640], "size": [160, 60],
          "text": {"text": "1.234568E+07", "size": 32, "one_line": true}})", ""},
      {"a number shrunk past reading", R"({"name": "N", "pos": [360, 640], "size": [60, 60],
          "text": {"text": "1.234568E+07", "size": 32, "one_line": true}})", "of its size"},
      {"a number too wide for a tile's face", R"({"name": "L", "pos": [360, 640], "size": [100, 100], "sprite": "level_button",
          "text": {"text": "105", "size": 48, "one_line": true}})", "leaves the body"},
      {"a word in a round button's rim", R"({"name": "R", "pos": [360, 640], "size": [84, 84], "sprite": "button_round",
          "text": {"text": "www", "size": 30}})", "leaves the body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto found = check(c.canvas);
    // An ASSERT inside the helper returns from the helper only; this wrapper makes it end the
    // test. A wrong number of findings therefore stops the table, while a finding with the wrong
    // words lets the next cases run.
    ASSERT_NO_FATAL_FAILURE(expect_finding(found, c.finding));
  }
}

// The widget's own text is "0", which is short enough for its box, so a finding here can come only
// from the values handed in through `numbers`. One finding is expected, and it must quote the
// value that was tried, not the text in the scene.
TEST_F(LayoutChecks, NumberWidgetsAreTriedWithTheWidestValues) {
  open(R"({"objects": [{"name": "Canvas", "ui": true, "children": [
      {"name": "N", "pos": [360, 640], "size": [140, 50], "text": {"text": "0", "size": 40, "one_line": true}}]}]})");
  LayoutOptions opt;
  // The entry is keyed by the object itself, not by its path, so the scene has to be open before
  // this line.
  opt.numbers = {{&obj("Canvas/N"), {"0", "9999999", "9.999999E+08"}}};
  auto found = check_layout(*engine->scene(), 720, 1280, opt);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("9.999999E+08"), std::string::npos) << found[0];
}

// World and canvas meet here. The camera's size 16 is half the height, so 32 units fill 1280
// pixels: 40 pixels a unit, with the origin at (360, 640). The goal at (2, -14.3) covers x 360 to
// 520 and y 48 to 88; the ground covers x 0 to 240 and y 100 to 120; the ball at y 12.5 is centred
// on pixel row 1140. The button that passes, x 20 to 220 and y 20 to 60, lies under the ground and
// left of the goal.
TEST_F(LayoutChecks, ButtonsKeepOffTheGoalAndTheGroundAndTheFieldStaysClear) {
  const char* world = R"({"name": "Main Camera", "pos": [0, 0, -10], "camera": {"size": 16}},
      {"name": "Ball", "pos": [0, 12.5], "size": [1, 1], "sprite": "ball"},
      {"name": "Walls", "children": [{"name": "SideL", "pos": [-8.25, 2], "size": [0.5, 36]},
                                     {"name": "SideR", "pos": [8.25, 2], "size": [0.5, 36]}]},
      {"name": "Floor", "children": [{"name": "L", "pos": [-6, -13.25], "size": [6, 0.5], "sprite": "ground"}]},
      {"name": "Goal", "tag": "love", "pos": [2, -14.3], "size": [4, 1], "sprite": "goal"})";
  struct Case {
    const char* what;
    const char* button;
    // Passed on as LayoutOptions::playing. The "Level 3" label appears once with true and once
    // with false at the same place, which shows that the field has to be clear only during play.
    bool playing;
    const char* finding;
    bool until_release = false;  // the widget shows only until the ball is released
  } cases[] = {
      {"a button over the goal", R"({"name": "Go", "pos": [440, 68], "size": [200, 60], "sprite": "button", "button": {}})", false,
       "covers Goal"},
      {"a button over the ground", R"({"name": "Go", "pos": [120, 110], "size": [200, 40], "sprite": "button", "button": {}})", false,
       "covers Floor/L"},
      {"a button beside both", R"({"name": "Go", "pos": [120, 40], "size": [200, 40], "sprite": "button", "button": {}})", false, ""},
      {"a label over the swimming ball", R"({"name": "T", "pos": [360, 1140], "size": [200, 50], "text": "Level 3"})", true,
       "covers the field"},
      {"the same label when the level is over", R"({"name": "T", "pos": [360, 1140], "size": [200, 50], "text": "Level 3"})", false,
       ""},
      {"a label over the field until the release", R"({"name": "T", "pos": [360, 300], "size": [200, 50], "text": "Goal"})", true, "",
       true},
      {"such a label over the waiting ball", R"({"name": "T", "pos": [360, 1130], "size": [200, 50], "text": "Goal"})", true,
       "covers the waiting ball's row", true},
      {"such a label over the goal it points at", R"({"name": "T", "pos": [440, 68], "size": [200, 50], "text": "Goal"})", true,
       "covers Goal", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(std::string(R"({"objects": [)") + world + R"(, {"name": "Canvas", "ui": true, "children": [)" + c.button + "]}]}");
    LayoutOptions opt;
    opt.playing = c.playing;
    // The cases that set until_release name their widget T, which this lookup depends on; a new
    // case of that kind has to do the same.
    if (c.until_release) opt.until_release.push_back(&obj("Canvas/T"));
    auto found = check_layout(*engine->scene(), 720, 1280, opt);
    ASSERT_NO_FATAL_FAILURE(expect_finding(found, c.finding));
  }
}

// ---------------------------------------------------------------- the walk through every scene

// How the player reads: in each language, at the smallest and the largest text size.
struct Reading {
  const char* language;
  int percent;
};
// Eight languages at two text sizes make 16 readings. Each one added here brings one more hub walk
// and three more level walks, one for each chapter.
const Reading kReadings[] = {{"en", 100}, {"en", 150}, {"de", 100}, {"de", 150}, {"fr", 100},    {"fr", 150},
                             {"es", 100}, {"es", 150}, {"pt_BR", 100}, {"pt_BR", 150}, {"it", 100}, {"it", 150},
                             {"pl", 100}, {"pl", 150}, {"ru", 100},    {"ru", 150}};
// The result becomes part of a test name, where GoogleTest takes only letters, digits and
// underscores: "pt_BR_150" is fine, a hyphen or a percent sign would not be.
std::string reading_name(const Reading& r) { return std::string(r.language) + "_" + std::to_string(r.percent); }

// Walks through real scenes and collects what is wrong instead of stopping at the first fault.
// load() names the scene, click() moves to another view, look() checks it and adds to `findings`,
// and report() turns the whole list into one failure. A test that does not end with report() would
// pass whatever it found.
class LayoutWalk : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fixed frame time makes the waits in the walks the same on every machine: frames(30) is
    // half a second, frames(90) one and a half.
    engine->set_real_dt(1.0f / 60.0f);
    // An unset variable and an empty one mean the same: `pictures` stays empty, and neither
    // pictures nor the faults file are written.
    if (const char* d = std::getenv("PINFALL_LAYOUT_PICTURES"); d && *d) pictures = d;
  }
  // The language and the player's settings are set through free functions and are not held by the
  // fixture, so they would carry over into the next test in the same process.
  void TearDown() override {
    use_language("en");
    set_player_settings(PlayerSettings{});
    EngineTest::TearDown();
  }
  void read_as(const Reading& r) {
    std::string error;
    ASSERT_TRUE(use_language(r.language, &error)) << error;
    // Begins from the default settings, so the text size is the only one that differs from them.
    PlayerSettings s;
    s.text_percent = r.percent;
    set_player_settings(s);
  }

  void load(const std::string& name) {
    std::string err;
    ASSERT_TRUE(engine->load(name, &err)) << err;
    // Reached only when the load succeeded. The name then heads each finding and each picture's
    // file name until the next load.
    scene_name = name;
  }
  // The click is given to the object itself, not to a point on the screen, so it does not depend
  // on the window's size. It is only pushed to the input here; the callers run frames afterwards
  // so that the scene can act on it. A missing object or one without a button becomes a finding,
  // and the walk goes on.
  void click(const std::string& path) {
    Object* o = engine->scene()->find(path);
    if (!o || !o->button) {
      findings.push_back(scene_name + ": no button " + path);
      return;
    }
    engine->input().push_click(o);
  }

  // Checks the screen as it is now at both sizes, under the name `view`.
  void look(const std::string& view, const LayoutOptions& opt = {}) {
    // Counts screens, not windows: one call adds 1 although it checks all of kSizes.
    ++views;
    for (auto& sz : kSizes) {
      // Every finding carries where it was seen, for example "level7 (paused, 360x640): " and then
      // the fault.
      std::string at = scene_name + " (" + view + ", " + std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + "): ";
      for (const std::string& f : check_layout(*engine->scene(), sz[0], sz[1], opt)) findings.push_back(at + f);
      // The canvas is drawn at half its reference scale here. The landscape windows are limited by
      // their height and still give 720 / 1280 = 0.56 and 800 / 1280 = 0.63.
      if (sz[0] == 360) {
        // Contrast is judged where text is smallest, on the pictures the player sees.
        auto bare = Renderer::offscreen(sz[0], sz[1]);
        bare->keep_picture(false);
        // With the texts left out, the picture holds what lies behind each of them, and that is
        // what their colours are compared with. The letterbox tells where the canvas sits in the
        // picture.
        draw_without_texts(*engine->scene(), *bare);
        for (const std::string& f : contrast_faults(*engine->scene(), *bare, bare->letterbox())) findings.push_back(at + f);
      }
      if (!pictures.empty()) {
        // The picture to look at needs a drawing of its own, because the one used for contrast has
        // no texts.
        auto r = Renderer::offscreen(sz[0], sz[1]);
        r->draw(*engine->scene());
        r->save_png(pictures + "/" + scene_name + "_" + view + "_" + std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + ".png");
      }
    }
  }

  void report() {
    // A walk that looked at nothing would have no findings either, and must not pass for that
    // reason.
    EXPECT_GT(views, 0);
    if (!pictures.empty()) {
      // The name of a test with a parameter contains a slash, as in "SplashHubAndSettings/de_150",
      // which a path would take for a folder. With underscores each reading gets its own faults
      // file beside the pictures.
      std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      for (char& c : test)
        if (c == '/') c = '_';
      std::ofstream all(pictures + "/faults_" + test + ".txt");
      for (const std::string& f : findings) all << f << "\n";
    }
    std::ostringstream s;
    size_t shown = 0;
    for (const std::string& f : findings)
      if (shown++ < 80) s << "  " << f << "\n";
    if (findings.size() > shown) s << "  ... and " << findings.size() - shown << " more\n";
    EXPECT_TRUE(findings.empty()) << findings.size() << " layout faults in " << views << " screens:\n" << s.str();
  }

  std::string pictures;
  std::string scene_name;
  std::vector<std::string> findings;
  int views = 0;
};

// What a scoreboard can be asked to show: 0 to 10^9, the exponent form from 10^7, the summary.
const std::vector<std::string> kScoreValues = {"0", "9999999", "-9999999", "9.999999E+08", "1E+09", "999.9999k", "999.9999M"};

// The options hold pointers to objects of the scene passed in, so they are built again for each
// look and must not be kept over a load. A scene without a "firstlook" component gets no
// until_release entry, and one without a UIManager gets no numbers.
LayoutOptions scoreboard_numbers(const Scene& s, bool playing) {
  LayoutOptions opt;
  opt.playing = playing;
  if (const Component* first = s.first_component("firstlook")) opt.until_release.push_back(&first->object());
  if (auto* ui = dynamic_cast<UIManager*>(s.first_component("UIManager"))) {
    // This assignment replaces the whole list, so it has to come before the six entries appended
    // below.
    opt.numbers = {{ui->heart_text, {"0", "1"}}};
    for (const Object* o : {ui->score_text, ui->score_text2, ui->score_text_over, ui->Highscore_text, ui->Highscore_text_7,
                            ui->Highscore_over})
      opt.numbers.push_back({o, kScoreValues});
  }
  return opt;
}

class HubWalk : public LayoutWalk, public ::testing::WithParamInterface<Reading> {};

TEST_P(HubWalk, SplashHubAndSettings) {
  read_as(GetParam());
  load("splash");
  frames(1);
  look("splash");

  // Looks the widgets up anew at each call, because hub() loads main_level several times and
  // pointers from an earlier scene would no longer fit.
  auto numbers = [&] {
    LayoutOptions opt;
    opt.numbers = {{engine->scene()->find("Canvas/Banked/Value"), kScoreValues},
                   {engine->scene()->find("Canvas/Refill/Countdown"), {" 20:00", "19:59", " 00 :00"}}};
    return opt;
  };
  // One pass over the hub in the state the store holds at that moment. The label goes in front of
  // each view's name, so that the findings and pictures of the two passes stay apart: "main" and
  // "done_main". The scene is loaded again between groups of views, so that one group does not
  // start with a panel left open by another.
  auto hub = [&](const std::string& label) {
    load("main_level");
    frames(2);
    // The finale is looked at only if it shows after the load, and is then clicked away so that
    // the main view can be checked.
    if (Object* finale = engine->scene()->find("Canvas/Finale"); finale && finale->active()) {
      look(label + "finale", numbers());
      click("Canvas/Finale/Shade");
      frames(2);
    }
    look(label + "main", numbers());
    for (int c = 1; c <= 3; ++c) {
      click("Canvas/Main/Chapter" + std::to_string(c));
      frames(2);
      look(label + "page" + std::to_string(c), numbers());
      if (c <= 2) {
        click("Canvas/Header/Timer");
        frames(2);
        look(label + "page" + std::to_string(c) + "_refill", numbers());
        click("Canvas/Refill/Close");
        frames(2);
      }
      click("Canvas/Main/PageBar/Back");
      frames(2);
    }
    click("Canvas/Header/Gift/Locked/Icon/Info");
    frames(2);
    look(label + "gift_help");
    load("main_level");
    frames(2);
    if (Object* locked = engine->scene()->find("Canvas/Header/Gift/Locked"); locked && locked->active()) {
      // What a take of the gift says.
      UIManager::score = 400000;
      UIManager::score_loaded = true;
      click("Canvas/Header/Gift/Locked");
      frames(2);
      look(label + "gift_taken");
      // Puts the stored values and the static score back to zero after the gift was taken, so that
      // the rest of this pass shows a player who has nothing yet.
      store.set_int("DELgift", 0);
      store.set_int("i", 0);
      store.set_float("score", 0);
      UIManager::score = 0;
    }
    click("Canvas/Main/Chapter1");
    frames(30);
    click("Canvas/Main/Page1/Level5/Lock");
    frames(2);
    // The note is looked at only if the click brought it up; in the second pass every level is
    // open and there may be none.
    if (Object* note = engine->scene()->find("Canvas/Note"); note && note->active()) look(label + "page1_locked");
    load("main_level");
    frames(2);
    click("Canvas/Header/Erase");
    frames(2);
    look(label + "erase");
    load("main_level");
    frames(2);
    click("Canvas/NavBar/Records");
    frames(2);
    look(label + "records");
    load("main_level");
    frames(2);
    click("Canvas/NavBar/SettingsButton");
    frames(2);
    look(label + "settings");
    load("main_level");
    frames(2);
    click("Canvas/NavBar/More");
    frames(2);
    look(label + "more1");
    // The first page was looked at when the panel opened, so the dots start at 2. Each page gets
    // 90 frames, one and a half seconds, before it is checked.
    for (int k = 2; k <= 7; ++k) {
      click("Canvas/More/Panel/PageDots/Dot" + std::to_string(k));
      frames(90);
      look(label + "more" + std::to_string(k));
    }
  };
  hub("");
  // Far into the game: every level open and won with one to three stars, the gift taken, a best
  // score past the exponent form.
  for (int n = 1; n <= 105; ++n) {
    store.set_string("level" + std::to_string(n), "on");
    // Spreads the star counts evenly: levels 1, 2 and 3 get 2, 3 and 1 stars, and so on.
    store.set_int("stars" + std::to_string(n), 1 + n % 3);
  }
  store.set_int("DELgift", 10);
  store.set_int("i", 3);
  // A float of this size moves in steps of 64, so the value held is 999999872. Rounded to seven
  // digits that is 9.999999E+08, one of the wide forms in kScoreValues.
  store.set_float("score", 999999900.0f);
  store.set_float("Highscore", 999999900.0f);
  // The store has to be filled before this call, since the pass begins by loading main_level from
  // it.
  hub("done_");
  report();
}

INSTANTIATE_TEST_SUITE_P(Readings, HubWalk, ::testing::ValuesIn(kReadings),
                         [](const ::testing::TestParamInfo<Reading>& i) { return reading_name(i.param); });

class LevelWalk : public LayoutWalk, public ::testing::WithParamInterface<std::tuple<int, Reading>> {};

// One test walks the 35 levels of a chapter in one reading: chapter 1 has levels 1 to 35, chapter
// 2 has 36 to 70, chapter 3 has 71 to 105. The views of a level follow each other in the same
// scene without a new load, so their order matters.
TEST_P(LevelWalk, PlayedPausedWonAndLost) {
  int chapter = std::get<0>(GetParam());
  read_as(std::get<1>(GetParam()));
  for (int n = chapter * 35 - 34; n <= chapter * 35; ++n) {
    // The level before ended with UIManager's statics changed by hand. Statics and store are
    // cleared before the load, so that each level opens as for a new player and not in the last
    // one's end state.
    Registry::get().reset_statics();
    store.clear();
    load("level" + std::to_string(n));
    frames(2);
    look("play", scoreboard_numbers(*engine->scene(), true));
    if (Object* watching = engine->scene()->find("Canvas/level/Watching")) {  // as a kept run plays back
      // Switched on by hand and looked at without running a frame, so no script can change the
      // scene in between. It is switched off again before the pause, or it would show in the views
      // that follow.
      watching->set_active(true);
      look("watching", scoreboard_numbers(*engine->scene(), true));
      watching->set_active(false);
    } else {
      findings.push_back(scene_name + ": no Canvas/level/Watching");
    }
    click("Canvas/Pause");
    frames(2);
    // From here on `playing` is false, because the panels of a paused or finished level may cover
    // the field.
    look("paused", scoreboard_numbers(*engine->scene(), false));
    if (n == chapter * 35 - 34) {  // the settings view is the same in every level: once a chapter
      click("Canvas/PausePanel/SettingsButton");
      frames(2);
      look("settings");
      click("Canvas/Settings/View/Panel/Done");
      frames(2);
    }
    click("Canvas/PausePanel/Resume");
    frames(2);
    UIManager::score = 600000;  // three stars
    UIManager::sa = 2;
    // The statics are only values until the scene's components run; the frames let the screen
    // change before it is checked.
    frames(2);
    look("won", scoreboard_numbers(*engine->scene(), false));
    UIManager::sa = 0;
    frames(2);
    look("lost", scoreboard_numbers(*engine->scene(), false));
  }
  report();
}

// Three chapters times 16 readings make 48 tests, with names such as "Chapter2_pt_BR_150", so a
// single chapter or language can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Chapters, LevelWalk, ::testing::Combine(::testing::Values(1, 2, 3), ::testing::ValuesIn(kReadings)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Reading>>& i) {
                           return "Chapter" + std::to_string(std::get<0>(i.param)) + "_" + reading_name(std::get<1>(i.param));
                         });

}  // namespace
}  // namespace pf::test
