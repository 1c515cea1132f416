// Where the player's presses go, driven through the console as a player's fingers and keys would
// drive the game: a press on a button or an open panel never reaches the field, an open panel
// takes every press, Escape pauses, resumes and goes back, the end panels lead on, and the game
// pauses itself when the window loses focus.
//
// Each case is a small console script; a line "#= ANSWER" checks the answer of the command before.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/console/console.h"
#include "engine/input/router.h"
#include "engine/services/services.h"
#include "engine/scene/ui.h"
#include "game/play/UIManager.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf {
namespace {

// One scripted case as plain data: the label goes into the failure trace, the text is handed to
// the console line by line.
struct Script {
  const char* what;
  const char* text;
};

// Fixture for the scripted cases. Its run() is the whole harness, so a test only lists scripts,
// and each script has to load its own scene before it touches anything.
class Routing : public test::EngineTest {
 protected:
  // Each script on a fresh game: nothing of the last one stays.
  void run(const Script& s) {
    // The trace stays in scope for the whole script, so a failed answer inside run_script is
    // reported with the name of the case it belongs to.
    SCOPED_TRACE(s.what);
    fresh();
    // The console holds on to the engine it is given, so it is made after fresh() and lives only
    // for this script.
    Console c(*engine);
    test::run_script(c, s.text);
  }
};

// Screen places (reference pixels, origin bottom-left) of the level's buttons, as the scenes put
// them: Pause at the top right, Launch at the bottom, the pause panel's Resume and Levels, and
// the win panel's Levels, Again and Next.
//   Pause 660 1215 | Launch 360 44 | Resume 360 710 | pause panel Levels 242 595, Settings 478 595
//   win: Levels 180 420, Again 360 420, Next 530 408 | game over: Levels 230 503, Again 490 420

TEST_F(Routing, APressOnAButtonNeverReachesTheField) {
  // The first two scripts check that nothing moves: movingfish.enabled stays true through pause
  // and resume, and the paddle keeps its position although the finger is held for five frames. The
  // last two are the counterpart: a touch at 360 640 does turn movingfish.enabled false, and the
  // Launch button does set bounciess22.shoot. Without them a game that ignored all touches would
  // pass.
  const Script cases[] = {
      {"drop level: pausing and resuming leaves the ball on its carrier", R"(
        load level2
        frames 3
        touch 0 begin 660 1215
        frames 1
        touch 0 end 660 1215
        frames 2
        get menu.panel.active
        #= true
        get movingfish.enabled
        #= true
        touch 0 begin 360 710
        frames 1
        touch 0 end 360 710
        frames 2
        get menu.panel.active
        #= false
        frames 30
        get movingfish.enabled
        #= true
        get audiobutton.Button7
        #= true
      )"},
      {"paddle level: the paddle does not run to the pause button", R"(
        load level3
        frames 3
        get DragFingerMove.self.pos
        #= [0, -11.3999996, 0]
        touch 0 begin 660 1215
        frames 5
        touch 0 end 660 1215
        frames 2
        get DragFingerMove.self.pos
        #= [0, -11.3999996, 0]
      )"},
      {"a finger on the field still drops the ball", R"(
        load level2
        frames 3
        touch 0 begin 360 640
        frames 1
        get movingfish.enabled
        #= false
        touch 0 end 360 640
        frames 2
        get menu.panel.active
        #= false
      )"},
      {"the launch button launches, and its press is no touch of the field", R"(
        load level1
        frames 3
        touch 0 begin 360 44
        frames 1
        get audiobutton.Button7
        #= true
        touch 0 end 360 44
        frames 2
        get bounciess22.shoot
        #= true
      )"},
  };
  for (const Script& s : cases) run(s);
}

TEST_F(Routing, AnOpenPanelTakesEveryPress) {
  // Wins and losses are forced by writing UIManager.sa, 2 for won and 0 for lost, and then giving
  // the game two frames to show the end panel. In the first script shoot is read again after
  // Resume with the timescale back at 1, so a press swallowed by the panel must not be kept and
  // acted on later. In the last, Timer15.time is cut to 0.01 so that the countdown runs out within
  // three frames instead of being waited for.
  const Script cases[] = {
      {"Launch under the pause panel is not pressed", R"(
        load level1
        frames 3
        touch 0 begin 660 1215
        frames 1
        touch 0 end 660 1215
        frames 2
        touch 1 begin 360 44
        frames 1
        touch 1 end 360 44
        frames 2
        get bounciess22.shoot
        #= false
        touch 0 begin 360 710
        frames 1
        touch 0 end 360 710
        frames 5
        timescale
        #= 1
        get bounciess22.shoot
        #= false
      )"},
      {"the pause panel swallows a press on the field too", R"(
        load level2
        frames 3
        key Escape
        frames 2
        touch 0 begin 100 300
        frames 1
        touch 0 end 100 300
        key Escape
        frames 3
        get menu.panel.active
        #= false
        get movingfish.enabled
        #= true
      )"},
      {"won: the pause button goes, and Escape goes back to the levels, never to the pause panel", R"(
        load level1
        frames 1
        get endpause.pausebtn.active
        #= true
        set UIManager.sa 2
        frames 2
        get endpause.pausebtn.active
        #= false
        touch 0 begin 660 1215
        frames 1
        touch 0 end 660 1215
        frames 2
        get menu.panel.active
        #= false
        get UIManager.winner.active
        #= true
        key Escape
        frames 2
        get menu.panel.active
        #= false
        frames 30
        scene
        #= "main_level"
      )"},
      {"lost: the same", R"(
        load level4
        frames 1
        set UIManager.sa 0
        frames 2
        get endpause.pausebtn.active
        #= false
        touch 0 begin 660 1215
        frames 1
        touch 0 end 660 1215
        frames 2
        get menu.panel.active
        #= false
        get UIManager.gameover.active
        #= true
        key Escape
        frames 2
        get menu.panel.active
        #= false
        frames 30
        scene
        #= "main_level"
      )"},
      {"hub: the erase dialog keeps the chapter buttons from being pressed", R"(
        load main_level
        frames 2
        click Canvas/Header/Erase
        frames 2
        touch 0 begin 360 820
        frames 1
        touch 0 end 360 820
        frames 2
        get menu_mainlevel.levels1.active
        #= false
        get menu.panel.active
        #= true
      )"},
      {"hub: one press on a refill strip is enough, the countdown band open meanwhile", R"(
        load main_level
        frames 2
        click Canvas/Main/Chapter1
        frames 2
        touch 0 begin 120 286
        frames 1
        touch 0 end 120 286
        frames 2
        get openclosesd.main.active
        #= true
        get refillsd31.l31
        #= true
        set Timer15.time 0.01
        frames 3
        store get int DEL31
        #= 31
        get shopping.LEV31.exists
        #= false
      )"},
  };
  for (const Script& s : cases) run(s);
}

// What Escape does depends on what is open: each script opens one thing, presses the key and
// checks that just this was closed. The erase dialog is the delicate one, since its other answer
// would lose progress; the stored level1 must still read "on" afterwards.
TEST_F(Routing, EscapePausesResumesAndGoesBack) {
  // In the hub script the frame number shows that the game is still running: 2 frames after the
  // load, 2 after the key and 1 more make 5. Neither the load nor the key command advances it, so
  // an extra frames line there changes the expected number.
  const Script cases[] = {
      {"in a level: pause, then resume", R"(
        load level1
        frames 3
        key Escape
        frames 1
        get menu.panel.active
        #= true
        timescale
        #= 0
        key Escape
        frames 1
        get menu.panel.active
        #= false
        timescale
        #= 1
      )"},
      {"hub main view: nothing, and no quit", R"(
        load main_level
        frames 2
        key Escape
        frames 2
        scene
        #= "main_level"
        get menu_mainlevel.btn1.active
        #= true
        get main_menu_asli.chapter1.active
        #= true
        frames 1
        frame
        #= 5
      )"},
      {"hub: from a chapter page back to the chapter buttons", R"(
        load main_level
        frames 2
        click Canvas/Main/Chapter2
        frames 2
        get menu_mainlevel.levels2.active
        #= true
        key Escape
        frames 2
        get menu_mainlevel.levels2.active
        #= false
        get menu_mainlevel.btn2.active
        #= true
      )"},
      {"hub: from the More view back to the main view", R"(
        load main_level
        frames 2
        click Canvas/NavBar/More
        frames 2
        get main_menu_asli.chapter2.active
        #= true
        key Escape
        frames 2
        get main_menu_asli.chapter2.active
        #= false
        get main_menu_asli.chapter1.active
        #= true
      )"},
      {"hub: Escape keeps the progress the erase dialog asks about", R"(
        load main_level
        frames 2
        click Canvas/Header/Erase
        frames 2
        key Escape
        frames 3
        get menu.panel.active
        #= false
        store get string level1
        #= "on"
      )"},
      {"hub: Escape closes the refill dialog, then does nothing more", R"(
        load main_level
        frames 2
        click Canvas/Header/Timer
        frames 2
        key Escape
        frames 2
        get openclosesd.main.active
        #= false
        get main_menu_asli.chapter1.active
        #= true
      )"},
      {"hub: Escape closes the gift's help card", R"(
        load main_level
        frames 2
        click Canvas/Header/Gift/Locked/Icon/Info
        frames 2
        get refill_gift2.N.active
        #= true
        key Escape
        frames 2
        get refill_gift2.N.active
        #= false
      )"},
      {"hub: a press beside the gift's help closes it", R"(
        load main_level
        frames 2
        click Canvas/Header/Gift/Locked/Icon/Info
        frames 2
        touch 0 begin 360 1111
        frames 1
        touch 0 end 360 1111
        frames 2
        get refill_gift2.N.active
        #= false
      )"},
  };
  for (const Script& s : cases) run(s);
}

// Leaving a level must land on the right page of the hub, whichever way it is left. The scripts
// pin levels 12 to page 1, 47 to page 2, and 80 and 105 to page 3, while arriving from the splash
// opens no page at all.
TEST_F(Routing, TheWaysOutOfALevel) {
  // Three frames pass after the lift before the scene is asked for, because the change of scene is
  // not expected at once. The pause panel case also reads the timescale: pausing set it to 0, and
  // the hub would stand still if leaving did not put it back to 1.
  const Script cases[] = {
      {"won: Next opens the level the win opened", R"(
        load level1
        frames 1
        set UIManager.sa 2
        frames 2
        touch 0 begin 530 408
        frames 1
        touch 0 end 530 408
        frames 3
        scene
        #= "level2"
      )"},
      {"won the last level: Next goes to the hub, on the last chapter's page", R"(
        load level105
        frames 1
        set UIManager.sa 2
        frames 2
        touch 0 begin 530 408
        frames 1
        touch 0 end 530 408
        frames 3
        scene
        #= "main_level"
        get menu_mainlevel.levels3.active
        #= true
      )"},
      {"lost level 47: Levels shows the chapter 2 page", R"(
        load level47
        frames 1
        set UIManager.sa 0
        frames 2
        touch 0 begin 230 503
        frames 1
        touch 0 end 230 503
        frames 3
        scene
        #= "main_level"
        get menu_mainlevel.levels2.active
        #= true
        get menu_mainlevel.btn1.active
        #= false
        get menu_mainlevel.panel.active
        #= true
      )"},
      {"the pause panel's Levels button goes to the level's page", R"(
        load level12
        frames 3
        key Escape
        frames 2
        touch 0 begin 242 595
        frames 1
        touch 0 end 242 595
        frames 3
        scene
        #= "main_level"
        get menu_mainlevel.levels1.active
        #= true
        timescale
        #= 1
      )"},
      {"the completion key D also comes back to the level's page", R"(
        load level80
        frames 2
        key D
        frames 2
        get menu_mainlevel.levels3.active
        #= true
      )"},
      {"from the splash the hub opens on the chapter buttons", R"(
        load splash
        frames 1
        load main_level
        frames 2
        get menu_mainlevel.btn1.active
        #= true
        get menu_mainlevel.levels1.active
        #= false
      )"},
  };
  for (const Script& s : cases) run(s);
}

// The window's focus loss, as the window hands it to the router.
TEST_F(Routing, LosingFocusInALevelPausesWithThePanelOpen) {
  // One situation in which focus is lost. The last field is both the expected return value of
  // focus_lost and, in a level, the expected state of the pause panel.
  struct Case {
    const char* what;
    const char* scene;
    int sa;  // the level state set before focus goes (1: playing)
    bool pauses;
  };
  const Case cases[] = {
      {"playing", "level2", 1, true},
      {"won: the end panel stays, no pause behind it", "level1", 2, false},
      {"lost", "level3", 0, false},
      {"the hub has nothing to pause", "main_level", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    Console con(*engine);
    // An assertion, not an expectation: with no scene loaded the checks below would mean nothing.
    // It returns from the test, so the remaining cases are not run either.
    ASSERT_EQ(con.run(std::string("load ") + c.scene), "ok");
    frames(1);
    // For a playing case the state is left as the load set it. This also keeps the hub case from
    // writing to UIManager.
    if (c.sa != 1) con.run("set UIManager.sa " + std::to_string(c.sa));
    // A finger is down on the field when the window goes.
    con.run("touch 1 begin 300 500");
    // Two frames let the game take in the written state and show its end panel, and register the
    // finger, before focus goes.
    frames(2);
    // The list names the finger still held, the same id 1 as in the touch command above. The
    // answer tells whether losing focus led to a pause.
    bool clicked = engine->router().focus_lost(*engine, {1});
    EXPECT_EQ(clicked, c.pauses);
    frames(1);
    // In the hub only the return value is checked: there menu.panel is the erase dialog, not a
    // pause panel.
    if (std::string(c.scene) != "main_level") {
      // Checked first, since touch(0) below needs an entry to read. The 0 is a position in the
      // list, not the finger's id, which is 1.
      ASSERT_EQ(engine->input().touch_count(), 1);
      EXPECT_EQ(engine->input().touch(0).phase, TouchPhase::Canceled) << "the held finger is cancelled";
      // The console answers in text, so the flag is compared as a word.
      EXPECT_EQ(con.run("get menu.panel.active"), c.pauses ? "true" : "false");
      if (c.pauses) {
        EXPECT_EQ(con.run("timescale"), "0");
      }
    }
  }
}

// The full-screen advert (shown when a level is lost, with an advert key) takes every press
// until it is closed by its close box or the back key.
TEST_F(Routing, TheFullScreenAdvertTakesEveryPressUntilClosed) {
  // The same sequence runs for both ways of closing: lose, tap under the advert, close it, then
  // tap the same place again.
  struct Case {
    const char* what;
    bool close_by_key;
  } cases[] = {{"closed by its close box", false}, {"closed by Escape", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // The key is set before the services are handed over, because the move gives them to the
    // engine and svc must not be used afterwards. The level is loaded only after that, so it runs
    // with these services from its first frame.
    auto svc = screenshot_services();
    svc->set_advert_key(std::string(86, 'k'));
    engine->set_services(std::move(svc));
    Console con(*engine);
    // A finger down at "X Y" for one frame, then lifted.
    auto tap = [&](const std::string& x_y) {
      con.run("touch 0 begin " + x_y);
      con.run("frames 1");
      // No frame runs after the lift. Callers that need the effect of the release run their own
      // frames, and a check right after tap() sees the state as the press left it.
      con.run("touch 0 end " + x_y);
    };
    ASSERT_EQ(con.run("load level1"), "ok");
    frames(1);
    // Losing is forced by writing the static member itself, after the level has run a frame.
    UIManager::sa = 0;
    frames(2);
    // The advert has to be up before the first tap, or that tap would simply press the button and
    // prove nothing.
    ASSERT_TRUE(engine->services().ads().display().interstitial_visible);
    tap("490 503");
    con.run("frames 3");
    EXPECT_EQ(con.run("scene"), "\"level1\"") << "Again under the advert is not pressed";
    if (c.close_by_key) {
      // The check after this branch runs no frame in between, so the key must have closed the
      // advert by the time the command returns.
      con.run("key Escape");
    } else {
      tap("660 1220");
    }
    EXPECT_FALSE(engine->services().ads().display().interstitial_visible);
    con.run("frames 2");
    // On a game-over panel Escape normally leads back to the hub, so one key press must not be
    // used twice. The panel still being up also shows that the earlier tap did not start the level
    // again.
    EXPECT_EQ(con.run("get UIManager.gameover.active"), "true") << "the key closed only the advert";
    // The very same place as before: what was blocked under the advert must work once it is gone.
    tap("490 503");
    con.run("frames 3");
    EXPECT_EQ(con.run("scene"), "\"level1\"");
    // The scene is called level1 before and after a replay, so it is the state going from 0 back
    // to 1 that shows the restart.
    EXPECT_EQ(con.run("get UIManager.sa"), "1") << "played again: a fresh start";
  }
}

TEST(RouterKeys, BackIsEscapeOrTheAndroidBackKey) {
  // The names come from SDL itself here, which ties the accepted words to what SDL reports for
  // these keys.
  EXPECT_TRUE(InputRouter::is_back_key(SDL_GetKeyName(SDLK_ESCAPE)));
  EXPECT_TRUE(InputRouter::is_back_key(SDL_GetKeyName(SDLK_AC_BACK)));
  // Letter case does not matter for Escape, as the lower-case spelling is accepted too.
  for (const char* k : {"Escape", "escape", "AC Back"}) EXPECT_TRUE(InputRouter::is_back_key(k)) << k;
  // The whole name has to match: neither a shortened "Esc", a longer "Escape2" nor "Backspace",
  // which merely begins with Back, may count.
  for (const char* k : {"D", "Esc", "Escape2", "Backspace", ""}) EXPECT_FALSE(InputRouter::is_back_key(k)) << k;
}

// Hit-testing with an open panel, on a tiny canvas.
class PanelHits : public test::EngineTest {};

TEST_F(PanelHits, OnlyTheFrontPanelsButtonsAnswer) {
  // Later siblings lie in front of earlier ones, so Plate covers Covered. Children are placed from
  // their parent's centre: Off at 0, 100 inside Panel at 360, 640 is hit at 360, 740. Under and Ok
  // are both back buttons, so that the choice between them can be tested, and Top starts inactive
  // to be brought up later.
  open(R"({"objects": [{"name": "Canvas", "ui": true, "children": [
    {"name": "Under", "pos": [100, 100], "size": [100, 100], "sprite": "button", "button": {"back": true}},
    {"name": "Text", "pos": [600, 600], "size": [100, 100], "text": {"text": "hud"}},
    {"name": "Covered", "pos": [600, 400], "size": [100, 100], "sprite": "button", "button": {}},
    {"name": "Plate", "pos": [600, 400], "size": [100, 100], "sprite": "white"},
    {"name": "Caption", "passthrough": true, "pos": [160, 100], "size": [200, 40], "sprite": "white", "text": {"text": "replay"}},
    {"name": "Panel", "modal": true, "pos": [360, 640], "size": [300, 300], "sprite": "panel", "children": [
      {"name": "Ok", "pos": [0, 0], "size": [100, 60], "sprite": "button", "button": {"back": true}},
      {"name": "Off", "pos": [0, 100], "size": [100, 60], "sprite": "button", "button": {"interactable": false}}]},
    {"name": "Top", "active": false, "modal": true, "pos": [100, 1000], "size": [100, 100], "sprite": "panel",
     "children": [{"name": "Yes", "size": [50, 50], "sprite": "button", "button": {}}]}
  ]}]})");
  Scene& s = *engine->scene();
  struct Case {
    const char* what;
    Vec2 at;
    const char* button;  // "" for none
    // Whether the press belongs to the interface. When false, it is left to the field.
    bool ui;
  };
  // Runs a table of points against the scene as it stands at that moment, so the same helper
  // serves before and after the panels are switched.
  auto check = [&](const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.what);
      PressTarget t = press_target(s, c.at);
      // No button at all is turned into an empty text, so it can be compared with the table
      // without following a null pointer.
      EXPECT_EQ(t.button ? t.button->path() : std::string(), c.button);
      EXPECT_EQ(t.ui, c.ui);
    }
  };
  // With a modal panel open, ui is true at every point, even at 600, 200 where nothing is drawn.
  // The panel spans 210 to 510 across and 490 to 790 up, so 250, 550 hits its plate but none of
  // its buttons, and the button that is not interactable still holds the press without being
  // returned.
  const Case with_panel[] = {
      {"the panel's own button", {360, 640}, "Canvas/Panel/Ok", true},
      {"an inert button on the panel", {360, 740}, "", true},
      {"the panel itself", {250, 550}, "", true},
      {"a button outside the panel", {100, 100}, "", true},
      {"the field, anywhere else", {600, 200}, "", true},
  };
  check(with_panel, std::size(with_panel));
  EXPECT_EQ(open_panel(s), &obj("Canvas/Panel"));
  // Under is a back button too, but it lies outside the open panel and is passed over.
  EXPECT_EQ(back_button(s), &obj("Canvas/Panel/Ok"));

  // Now two modal panels are active at once, and Top, the later sibling, is in front. Ok at 360,
  // 640 answered a moment ago and must no longer do so.
  obj("Canvas/Top").set_active(true);
  EXPECT_EQ(open_panel(s), &obj("Canvas/Top")) << "the panel in front is the one that answers";
  EXPECT_EQ(button_at(s, {360, 640}), nullptr);
  EXPECT_EQ(button_at(s, {100, 1000}), &obj("Canvas/Top/Yes"));
  // The search does not fall through to Ok in the panel behind.
  EXPECT_EQ(back_button(s), nullptr) << "the front panel has no back button: Escape does nothing";

  // Both panels have to go, since either one alone would still claim every press.
  obj("Canvas/Top").set_active(false);
  obj("Canvas/Panel").set_active(false);
  // With no panel open only a reachable button makes ui true. Plate hides the button beneath it,
  // yet the press still goes to the field. Caption spans 60 to 260 across and Under 50 to 150, so
  // 100, 100 lies on both and reaches the button through the caption, while 230, 100 is on the
  // caption alone and counts as field.
  const Case without_panel[] = {
      {"a button", {100, 100}, "Canvas/Under", true},
      {"a text of the HUD is the field's", {600, 600}, "", false},
      {"the field", {600, 200}, "", false},
      {"a button under a plate is out of reach", {600, 400}, "", false},
      {"a button under a plate that lets presses through", {100, 100}, "Canvas/Under", true},
      {"the field under that plate", {230, 100}, "", false},
  };
  check(without_panel, std::size(without_panel));
  // With no panel limiting the search, the back button of the canvas itself is found.
  EXPECT_EQ(back_button(s), &obj("Canvas/Under"));
}

}  // namespace
}  // namespace pf
