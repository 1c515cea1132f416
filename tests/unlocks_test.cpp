// The refill countdown, the dialog switch, the refill panels, the gift and the unlock board.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/i18n.h"
#include "game/menus/notice.h"
#include "game/play/UIManager.h"
#include "game/unlocks/Timer15.h"
#include "game/unlocks/openclosesd.h"
#include "game/unlocks/refill_gift.h"
#include "game/unlocks/refill_gift2.h"
#include "game/unlocks/refillsd.h"
#include "game/unlocks/shopping.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf {
namespace {

// Each test builds a small scene from JSON, calls button methods or sets fields, lets frames run,
// and then checks object visibility, class-wide values and the store. This fixture ties a Timer15,
// an openclosesd and four refillsd panels to one dialog; Gift and UnlockBoard build scenes of
// their own. Calls such as open() and close() are given at least one frame before their effect is
// checked. Timer15::mins3 and refillsd<n>::l are class-wide, so the base fixture resets them
// around each test, while the store's DEL entries carry unlocks over to a reopened scene.
class Countdown : public test::EngineTest {
 protected:
  // The countdown, the dialog switch and the refill panels of levels 12, 16, 17 and 40.
  void open_hub(bool with_text = true) {
    std::string panels;
    for (int n : {12, 16, 17, 40}) {
      std::string s = std::to_string(n);
      // Level 17 names its fields differently: level 12 binds "z_12" to P12/ready and "z_1" to
      // P12/wait, but level 17 binds "z" and "z_9".
      std::string ready = n == 17 ? "z" : "z_" + s, waiting = n == 17 ? "z_9" : "z_1";
      // Each piece starts with a comma because it is appended after object T. N12 stands outside
      // P12, so its removal can be checked separately from the panel's.
      panels += R"(, {"name": "P)" + s + R"(", "components": [{"type": "refillsd)" + s + R"(", "fields": {
        ")" + ready + R"(": "P)" + s + R"(/ready", ")" + waiting + R"(": "P)" + s + R"(/wait", "N": "N)" + s +
                R"(", "main": "dialog"}}], "children": [{"name": "ready"}, {"name": "wait"}]},
        {"name": "N)" + s + "\"}";
    }
    // The text starts as "x", which no tick writes, so a test can tell whether the countdown has
    // touched it.
    open(R"({"objects": [{"name": "dialog", "active": false, "children": [{"name": "t", "text": "x"}]},
      {"name": "T", "components": [{"type": "Timer15", "fields": {"timerText": )" +
         std::string(with_text ? "\"dialog/t\"" : "null") + R"(}}, {"type": "openclosesd", "fields": {"main": "dialog"}}]})" +
         panels + "]}");
    // Frames longer than the tick's period, so that every frame ticks once.
    engine->set_real_dt(kDt);
  }
  static constexpr float kDt = 0.02f;
  Timer15& timer() { return comp<Timer15>("T"); }
  openclosesd& sw() { return comp<openclosesd>("T"); }
  std::string text() { return obj("dialog/t").text->text; }
  template <int n>
  refillsd<n>& panel() {
    return comp<refillsd<n>>("P" + std::to_string(n));
  }
  // "W" waiting shown, "R" ready shown, "-" both hidden, "+" both shown, "x" panel gone.
  std::string view(int n) {
    // A panel whose destruction has been requested already counts as gone, and this check comes
    // first because obj() throws on a path it cannot find.
    Object* p = engine->scene()->find("P" + std::to_string(n));
    if (!p || !p->exists() || p->destroy_requested()) return "x";
    bool w = obj("P" + std::to_string(n) + "/wait").active_self(), r = obj("P" + std::to_string(n) + "/ready").active_self();
    return w && r ? "+" : w ? "W" : r ? "R" : "-";
  }
};

TEST_F(Countdown, TextShowsWholeSecondsLeftAndMins3LagsOneTick) {
  open_hub();
  EXPECT_EQ(text(), "x");
  frames(1);
  // The tick copies the time into mins3 before taking the frame off, so mins3 still holds 1200
  // while the text shows 1199.98 seconds as 19:59.
  EXPECT_EQ(Timer15::mins3, 1200);
  EXPECT_EQ(text(), "19:59");  // 1200 - one frame left
  // Adding kDt to a start value cancels the one tick that follows. 754.3 + 0.02 ticks down to
  // 754.3, whose whole seconds are 12 * 60 + 34, hence "12:34"; 60.01 ticks down to 59.99 and
  // shows "00:59", since fractions are dropped.
  struct Case {
    float before;  // time before the tick
    const char* shown;
  } cases[] = {{600.2f + kDt, "10:00"}, {599.6f + kDt, "09:59"}, {59.4f + kDt, "00:59"},
               {754.3f + kDt, "12:34"}, {60.01f, "00:59"}, {59.99f + kDt, "00:59"}, {1.01f, "00:00"}};
  for (const Case& c : cases) {
    timer().time = c.before;
    frames(1);
    EXPECT_EQ(text(), c.shown) << c.before;
    EXPECT_EQ(Timer15::mins3, c.before);
  }
}

// Times no countdown reaches by itself (set from outside) still show a count: the time is
// clamped before it becomes a whole number.
TEST_F(Countdown, TimesPastAnyCountdownShowTheLargestCount) {
  open_hub();
  frames(1);
  // The largest count, 999999:00, stands for 59999940 seconds. 5e7 lies below it and is shown in
  // full: 833333 minutes and 20 seconds. Floats of that size are 4 apart, so taking 0.02 off
  // changes nothing.
  struct Case {
    float time;
    const char* shown;
  } cases[] = {{1e30f, "999999:00"}, {3.4e38f, "999999:00"}, {59999999.0f, "999999:00"}, {5e7f, "833333:20"}};
  for (const Case& c : cases) {
    timer().time = c.time;
    frames(1);
    EXPECT_EQ(text(), c.shown) << c.time;
  }
}

TEST_F(Countdown, RunningOutEndsAtZeroWithItsOwnText) {
  open_hub();
  frames(1);
  // Less than one frame is left, so plain subtraction would go below zero; the time must stop at
  // exactly 0. mins3 shows 0.01 first and reaches 0 a tick later.
  timer().time = 0.01f;
  frames(1);
  EXPECT_EQ(text(), " 00 :00");
  EXPECT_EQ(timer().time, 0);
  EXPECT_EQ(Timer15::mins3, 0.01f);
  frames(1);
  EXPECT_EQ(Timer15::mins3, 0);
  set_time_scale(0);
  timer().time = 100;
  frames(3);
  EXPECT_EQ(timer().time, 100);  // paused: no frame time, no progress
}

TEST_F(Countdown, StartTextAndTheCountdownWithoutText) {
  open_hub(false);
  // Any tick would overwrite this 0 with the time, so finding it unchanged after five frames shows
  // that no tick ran.
  Timer15::mins3 = 0;
  frames(5);
  EXPECT_EQ(Timer15::mins3, 0);  // never scheduled: stays as it was
  EXPECT_EQ(timer().time, 1200);
}

TEST_F(Countdown, ACloseHoldsTheCountdownUntilAPanelOpens) {
  open_hub();
  frames(1);
  timer().time = 0.001f;
  // Two frames are needed: the first copies 0.001 into mins3 and ends the time at 0, the second
  // copies that 0.
  frames(2);
  EXPECT_EQ(Timer15::mins3, 0);
  sw().close();
  frames(1);
  EXPECT_EQ(openclosesd::sd, 1);
  EXPECT_EQ(Timer15::mins3, 0);  // the close's tick still copies the old time
  frames(1);
  EXPECT_EQ(Timer15::mins3, 1200);
  frames(10);
  // mins3 is taken before the subtraction, so a steady 1200 beside the text 19:59 means that every
  // tick starts from 1200 again while sd is 1.
  EXPECT_EQ(Timer15::mins3, 1200);
  EXPECT_EQ(text(), "19:59");
  panel<12>().open();
  frames(2);
  EXPECT_EQ(openclosesd::sd, 0);
  EXPECT_LT(Timer15::mins3, 1200);
}

TEST_F(Countdown, OpenIsServedOnceSoACloseKeepsTheDialogHidden) {
  open_hub();
  frames(1);
  sw().open();
  frames(1);
  EXPECT_TRUE(obj("dialog").active_self());
  // The request flag is cleared once served; left set, it would show the dialog again after the
  // close below.
  EXPECT_FALSE(sw().Button2);
  sw().close();
  frames(2);
  EXPECT_FALSE(obj("dialog").active_self());
}

TEST_F(Countdown, ACloseClearsTheOpenedFlagsOfAllPanels) {
  open_hub();
  frames(1);
  panel<12>().open();
  panel<40>().open();
  frames(1);
  EXPECT_TRUE(refillsd<12>::l);
  EXPECT_TRUE(refillsd<40>::l);
  // No panel 52 is in this scene, so the close has to reach the flag through the class and not
  // through an object.
  refillsd<52>::l = true;
  sw().close();
  frames(1);
  EXPECT_FALSE(refillsd<12>::l);
  EXPECT_FALSE(refillsd<40>::l);
  EXPECT_FALSE(refillsd<52>::l);
}

TEST_F(Countdown, PanelGoesFromNotOpenedToWaitingToReadyToUnlocked) {
  refillsd<12>::l = true;  // left over from an earlier visit
  open_hub();
  frames(1);
  EXPECT_FALSE(refillsd<12>::l);
  EXPECT_EQ(view(12), "W");
  panel<12>().open();
  panel<12>().open();
  frames(1);
  EXPECT_TRUE(refillsd<12>::l);
  EXPECT_TRUE(obj("dialog").active_self());
  EXPECT_EQ(view(12), "W");
  timer().time = 0.001f;
  frames(2);  // mins3 reaches 0 in the tick after the panel's step
  EXPECT_EQ(view(12), "W");
  frames(1);
  EXPECT_EQ(view(12), "R");  // ready, but unlock was never asked for
  EXPECT_EQ(store.get_int("DEL12"), 0);
  // Unlocking takes both a ready panel and this request. The level's number is then stored under
  // its own key, and the panel and its N object go, while N40 stays.
  panel<12>().backrefil();
  frames(1);
  EXPECT_EQ(store.get_int("DEL12"), 12);
  EXPECT_EQ(view(12), "x");
  EXPECT_EQ(engine->scene()->find("N12"), nullptr);
  EXPECT_TRUE(obj("N40").exists());
}

TEST_F(Countdown, BackrefilBeforeOpenWaitsForOpenAndRunOut) {
  open_hub();
  frames(1);
  // The request is kept while the panel is not opened, so no second backrefil() is needed after
  // open().
  panel<12>().backrefil();
  timer().time = 0.001f;
  frames(5);
  EXPECT_EQ(view(12), "W");  // not opened: the run-out countdown does nothing
  EXPECT_EQ(store.get_int("DEL12"), 0);
  panel<12>().open();
  frames(1);
  EXPECT_EQ(store.get_int("DEL12"), 12);  // opened after the run-out: ready and unlocked at once
}

TEST_F(Countdown, OpenedPanelsShareOneCountdown) {
  open_hub();
  frames(1);
  panel<12>().open();
  panel<40>().open();
  panel<12>().backrefil();
  panel<40>().backrefil();
  frames(1);
  timer().time = 0.001f;
  // Frame one leaves 0.001 in mins3, frame two leaves 0 after the panels have already stepped, and
  // in frame three both panels see 0 and unlock.
  frames(3);
  EXPECT_EQ(store.get_int("DEL12"), 12);
  EXPECT_EQ(store.get_int("DEL40"), 40);
  // A panel opened later without a close finds the countdown run out: ready at once.
  panel<17>().open();
  frames(1);
  EXPECT_EQ(view(17), "R");
}

TEST_F(Countdown, Panel16LeavesItsViewsAloneWhileNotOpenedAndRunOut) {
  open_hub();
  frames(1);
  timer().time = 0.001f;
  frames(2);
  ASSERT_EQ(Timer15::mins3, 0);
  // Both shown and both hidden are states that the waiting and ready views never produce, so
  // finding them unchanged proves panel 16 wrote nothing. Panel 12 gets the same start for
  // contrast.
  for (auto [w, r] : {std::pair{true, true}, std::pair{false, false}}) {
    obj("P16/wait").set_active(w);
    obj("P16/ready").set_active(r);
    obj("P12/wait").set_active(w);
    obj("P12/ready").set_active(r);
    frames(1);
    EXPECT_EQ(view(16), w ? "+" : "-");
    EXPECT_EQ(view(12), "W");  // the common step shows waiting
  }
  sw().close();  // held: time left again
  // The first tick after the close still copies 0, the second copies 1200, and only in the third
  // frame does the panel's step see time left and show waiting.
  frames(3);
  EXPECT_EQ(view(16), "W");
  panel<16>().open();
  panel<16>().backrefil();
  frames(1);
  timer().time = 0.001f;
  frames(3);
  EXPECT_EQ(store.get_int("DEL16"), 16);
}

TEST_F(Countdown, Panel17UsesItsOwnFieldNames) {
  const TypeInfo* t = Registry::get().find("refillsd17");
  ASSERT_NE(t, nullptr);
  // Scene JSON names these fields as text, so the registered spelling matters. Level 31 follows
  // the numbered pattern that level 17 departs from.
  for (const char* f : {"z", "z_9", "N", "menus", "backrefill", "main"}) EXPECT_NE(t->field(f), nullptr) << f;
  EXPECT_EQ(t->field("z_17"), nullptr);
  EXPECT_EQ(t->field("menus17"), nullptr);
  EXPECT_NE(t->global("l17"), nullptr);
  const TypeInfo* t31 = Registry::get().find("refillsd31");
  for (const char* f : {"z_31", "z_1", "menus31"}) EXPECT_NE(t31->field(f), nullptr) << f;
  for (int n = 9; n <= 52; ++n) EXPECT_NE(Registry::get().find("refillsd" + std::to_string(n)), nullptr) << n;
  EXPECT_EQ(Registry::get().find("refillsd8"), nullptr);
  EXPECT_EQ(Registry::get().find("refillsd53"), nullptr);
}

class Gift : public test::EngineTest {
 protected:
  // The objects start as "011" in views(), the look of a gift already taken, so "100" after one
  // frame shows that the component set the locked view itself.
  void open_gift() {
    open(R"({"objects": [{"name": "loc", "active": false}, {"name": "unloc"}, {"name": "s3"}, {"name": "info", "active": false},
      {"name": "G", "components": [{"type": "refill_gift", "fields": {"loc": "loc", "unloc": "unloc", "season3": "s3"}},
        {"type": "refill_gift2", "fields": {"N": "info"}}]}]})");
  }
  refill_gift& g() { return comp<refill_gift>("G"); }
  // The banked score in memory, as a level start in this run left it.
  void played(float score) {
    UIManager::score = score;
    // This flag marks the score in memory as the banked one; without it the gift goes by the
    // stored score.
    UIManager::score_loaded = true;
  }
  std::string views() {
    std::string s;
    for (const char* n : {"loc", "unloc", "s3"}) s += obj(n).active_self() ? '1' : '0';
    return s;
  }
};

TEST_F(Gift, PriceBoundaries) {
  // The price of 400000 is inclusive: exactly that much leaves 0, and 1000000 leaves 600000.
  // 399999.9f is still a distinct float below the price.
  struct Case {
    float score;
    bool taken;
    float after;
  } cases[] = {{399999.9f, false, 399999.9f}, {400000, true, 0}, {1000000, true, 600000}, {0, false, 0}};
  for (const Case& c : cases) {
    store.clear();
    open_gift();
    frames(1);
    EXPECT_EQ(views(), "100");
    EXPECT_EQ(g().i, 0);
    played(c.score);
    // Two presses before one frame count as one purchase; charging twice would leave 200000 of the
    // 1000000.
    g().openbtn();
    g().openbtn();
    frames(1);
    EXPECT_EQ(views(), c.taken ? "011" : "100") << c.score;
    EXPECT_EQ(UIManager::score, c.after) << c.score;
    EXPECT_EQ(store.get_int("DELgift"), c.taken ? 10 : 0);
    EXPECT_EQ(store.get_int("i"), c.taken ? 3 : 0);
    frames(2);
    EXPECT_EQ(UIManager::score, c.after) << "spent once";
    // A purchase also writes the reduced score to the store, whereas a refusal leaves the store
    // with no entries at all.
    if (c.taken) EXPECT_EQ(store.get_float("score"), c.after);
    else EXPECT_EQ(store.entries().size(), 0u);
  }
}

TEST_F(Gift, TakenOnceAndShownAtEveryLaterVisit) {
  played(400000);
  open_gift();
  frames(1);
  g().openbtn();
  frames(1);
  open_gift();
  frames(1);
  EXPECT_EQ(views(), "011");
  EXPECT_EQ(g().i, 3);
  // One score is below the price and one above it, so neither the refusal nor the purchase path
  // may run once the gift is taken.
  for (float score : {100.0f, 900000.0f}) {
    played(score);
    g().openbtn();
    frames(1);
    EXPECT_EQ(views(), "011") << score;  // neither a second charge nor the locked view
    EXPECT_EQ(UIManager::score, score);
    EXPECT_FALSE(g().menus100);
  }
}

// Right after the game starts no level has loaded the banked score yet: the gift reads the
// stored one. Once a level has started, the scoreboard's score is the banked score.
TEST_F(Gift, BeforeAnyLevelTheStoredScoreIsBanked) {
  struct Case {
    const char* what;
    float stored;
    bool level_played;
    float in_memory;
    bool taken;
    float after;  // the banked score afterwards, in memory and in the store
  } cases[] = {
      {"fresh start, 450000 banked", 450000, false, 0, true, 50000},
      {"fresh start, just too little banked", 399999, false, 0, false, 399999},
      {"fresh start, nothing banked", 0, false, 0, false, 0},
      {"after a level, the scoreboard's score counts", 450000, true, 450000, true, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Class-wide values go back to their load values, as at a program start, so only the store can
    // carry a score into the cases without a level played.
    Registry::get().reset_statics();
    store.clear();
    // With nothing banked the key is left out, so this case also covers reading a score that was
    // never stored.
    if (c.stored != 0) store.set_float("score", c.stored);
    if (c.level_played) played(c.in_memory);
    open_gift();
    frames(1);
    g().openbtn();
    frames(1);
    EXPECT_EQ(views(), c.taken ? "011" : "100");
    EXPECT_EQ(store.get_int("DELgift"), c.taken ? 10 : 0);
    EXPECT_FLOAT_EQ(UIManager::score, c.after);
    EXPECT_FLOAT_EQ(store.get_float("score"), c.after);
  }
}

TEST_F(Gift, InfoPanelOpensOnly) {
  open_gift();
  frames(1);
  comp<refill_gift2>("G").open();
  frames(1);
  EXPECT_TRUE(obj("info").active_self());
  EXPECT_FALSE(comp<refill_gift2>("G").menus10);
}

// What a tap on the hub's gift says, in the hub's note band: what the gift needs when too little
// is banked (nothing stored), what it opened and cost when it is taken (exactly the gift's keys).
class GiftNotice : public test::EngineTest {
 protected:
  void TearDown() override {
    use_language("en");
    EngineTest::TearDown();
  }
  std::string run(Console& c, const std::string& cmd) {
    std::string a = c.run(cmd);
    EXPECT_EQ(a.rfind("error", 0), std::string::npos) << cmd << " -> " << a;
    return a;
  }
  std::string note(Console& c) { return run(c, "get refill_gift.note.active") + " " + run(c, "get refill_gift.note.text"); }
};

TEST_F(GiftNotice, ARefusedTapShowsNothingAndATakeSaysWhatItCostAndGave) {
  struct Case {
    const char* language;
    const char* taken;
  } cases[] = {
      {"en", "Gift taken: 400k points spent. The gift star is yours."},
      {"de", "Geschenk erhalten: 400k Punkte bezahlt. Der Geschenkstern gehört dir."},
      {"ru", "Подарок взят: потрачено 400k очков. Звезда-подарок ваша."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    fresh();
    Console c(*engine);
    std::string error;
    ASSERT_TRUE(use_language(k.language, &error)) << error;
    run(c, "store set float score 12345");
    run(c, "load main_level");
    run(c, "frames 2");
    const std::string before = run(c, "store dump");
    run(c, "click Canvas/Header/Gift/Locked");
    run(c, "frames 1");
    EXPECT_EQ(run(c, "get refill_gift.note.active"), "false") << "a refused tap shows no message";
    EXPECT_EQ(run(c, "store dump"), before) << "a refused tap stores nothing";

    run(c, "set UIManager.score 500000");
    run(c, "click Canvas/Header/Gift/Locked");
    run(c, "frames 1");
    EXPECT_EQ(note(c), std::string("true \"") + k.taken + "\"");
    nlohmann::json want = nlohmann::json::parse(before);
    want["DELgift"] = {{"type", "int"}, {"value", 10}};
    want["i"] = {{"type", "int"}, {"value", 3}};
    want["score"] = {{"type", "float"}, {"value", 100000}};
    EXPECT_EQ(nlohmann::json::parse(run(c, "store dump")), want);
    // A few seconds later it is gone by itself; a tap takes it away sooner.
    run(c, "frames 200");
    EXPECT_EQ(run(c, "get refill_gift.note.active"), "true");
    run(c, "frames 20");
    EXPECT_EQ(run(c, "get refill_gift.note.active"), "false");
  }
}

// The note band is shared with the locked levels' covers: whoever spoke last keeps it, so a
// cover's time running out does not take away the gift's words shown after it (nor the reverse).
TEST_F(GiftNotice, TheNoteBandBelongsToWhoeverSpokeLast) {
  Console c(*engine);
  test::run_script(c, R"(
    store set float score 500000
    load main_level
    frames 2
    click Canvas/Main/Chapter1
    frames 30
    click Canvas/Main/Page1/Level5/Lock
    frames 60
    click Canvas/Header/Gift/Locked
    frames 100
    get refill_gift.note.text
    #= "Gift taken: 400k points spent. The gift star is yours."
    get refill_gift.note.active
    #= true
    click Canvas/Main/Page1/Level5/Lock
    frames 120
    get lockednote#4.note.text
    #= "Win level 4 first"
    get lockednote#4.note.active
    #= true
    frames 40
    get lockednote#4.note.active
    #= false)");
}

TEST(ShortPoints, AsTheHubWritesPricesCutNotRounded) {
  struct Case {
    float v;
    const char* en;
    const char* de;
  } cases[] = {{0, "0", "0"},           {950, "950", "950"},       {1000, "1k", "1k"},
               {12345, "12.3k", "12,3k"}, {399999, "399.9k", "399,9k"}, {400000, "400k", "400k"},
               {1500000, "1.5M", "1,5M"}, {999999, "999.9k", "999,9k"}};
  for (const Case& c : cases) {
    use_catalog("en", {});
    EXPECT_EQ(short_points(c.v), c.en) << c.v;
    use_catalog("de", {});
    EXPECT_EQ(short_points(c.v), c.de) << c.v;
  }
  use_catalog("en", {});
}

class UnlockBoard : public test::EngineTest {
 protected:
  void open_board() {
    std::string objs, fields;
    // Every entry in objs ends with a comma because S follows it, while fields needs one only
    // between levels, hence from 17 on.
    for (int n = 16; n <= 52; ++n) {
      std::string s = std::to_string(n);
      objs += R"({"name": "LEV)" + s + R"("}, {"name": "BTN)" + s + R"("},)";
      fields += std::string(n > 16 ? "," : "") + R"("LEV)" + s + R"(": "LEV)" + s + R"(", "REFILBTTN)" + s + R"(": "BTN)" + s + "\"";
    }
    open(R"({"objects": [)" + objs + R"({"name": "S", "components": [{"type": "shopping", "fields": {)" + fields + "}}]}]}");
  }
  // A level counts as there only while both its LEV and its BTN object exist.
  bool there(int n) {
    Object* a = engine->scene()->find("LEV" + std::to_string(n));
    Object* b = engine->scene()->find("BTN" + std::to_string(n));
    return a && a->exists() && b && b->exists();
  }
};

TEST_F(UnlockBoard, RemovesALevelOnlyForItsOwnNumber) {
  // The value must equal the number in the key: 31 under DEL30 and 310 under DEL20 remove nothing.
  // 16 and 52 are the ends of the board, and 12 lies outside it.
  store.set_int("DEL31", 31);
  store.set_int("DEL30", 31);
  store.set_int("DEL20", 310);
  store.set_int("DEL16", 16);
  store.set_int("DEL52", 52);
  store.set_int("DEL12", 12);
  open_board();
  frames(1);
  for (int n = 16; n <= 52; ++n) EXPECT_EQ(there(n), n != 31 && n != 16 && n != 52) << n;
}

TEST_F(UnlockBoard, RechecksLevel17EveryFrameButNoOther) {
  open_board();
  frames(2);
  // Both keys are set after the board's first frames. Level 17 goes in the next frame, but level
  // 20 stays until the scene is opened again with the same store.
  store.set_int("DEL17", 17);
  store.set_int("DEL20", 20);
  frames(1);
  EXPECT_FALSE(there(17));
  EXPECT_TRUE(there(20));
  frames(2);
  EXPECT_TRUE(there(20));
  open_board();
  frames(1);
  EXPECT_FALSE(there(20));
}

}  // namespace
}  // namespace pf
