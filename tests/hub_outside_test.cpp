// The hub's links menu, level guide strip, colour effects and banner, as a player meets them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/crash.h"
#include "engine/services/services.h"
#include "game/outside/web.h"
#include "tests/support.h"

namespace pf {
namespace {

using Lines = std::vector<std::string>;

// Drives the hub with recorded outside services, so a test checks which link or advert calls were
// asked for by reading log lines; nothing is opened for real.
class HubOutside : public test::EngineTest {
 protected:
  // The recording services go in before the load because the scene makes its advert calls while
  // loading. A failed assertion here also keeps the test body from running without a scene.
  void SetUp() override {
    EngineTest::SetUp();
    auto s = recording_services();
    s->set_advert_key(std::string(86, 'k'));
    engine->set_services(std::move(s));
    ASSERT_TRUE(engine->load("main_level"));
  }
  // Queues the press and runs one frame, so the button has been handled when this returns. A link
  // it asks for comes a frame later.
  void click(const std::string& path) {
    engine->input().push_click(&obj(path));
    frames(1);
  }
  // Taking the log empties it, so lines that do not match are dropped too, and a second call sees
  // only what was logged since.
  Lines lines_with(const std::string& part) {
    Lines out;
    for (auto& l : take_log())
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
};

TEST_F(HubOutside, LinksMenuButtonsOpenTheirLinksFromTheMoreView) {
  frames(1);
  take_log();
  click("Canvas/NavBar/More");
  ASSERT_TRUE(obj("Canvas/More").active());
  const std::string b = "Canvas/More/Panel/Links/LinkButtons/";
  struct Case {
    const char* button;
    const char* opened;
  } cases[] = {
      {"Facebook", "open fb://page/"},
      {"Twitter", "open twitter://user?user_id="},
      {"Instagram", "open instagram://user?username="},
      {"Web", "open https://"},
      {"OtherGame", "open market://details?id=com.Brantoq.murrafen"},
      {"Rate", "open market://details?id=com.Brantoq.tolvistars"},
      {"PageApp", "open https://"},
      {"Store", "open https://"},
  };
  for (const Case& c : cases) {
    click(b + c.button);
    frames(1);  // the request is served by the frame step after the click
    Lines l = lines_with("open ");
    ASSERT_EQ(l.size(), 1u) << c.button;
    EXPECT_EQ(l[0].rfind(c.opened, 0), 0u) << c.button << ": " << l[0];
  }
  click("Canvas/More/Panel/PageStrip/Card7/Sibling");
  frames(1);
  EXPECT_EQ(lines_with("open "), Lines{"open market://details?id=com.Brantoq.murrafen"});
  // "Report a problem" opens the build's bug tracker, through the same filter as every link.
  click("Canvas/More/Panel/Report");
  frames(1);
  EXPECT_EQ(lines_with("open "), Lines{"open " PINFALL_BUG_URL});
  // A report address the filter refuses is not opened.
  obj("Outside").get<web>()->report_link = "javascript:alert(1)";
  click("Canvas/More/Panel/Report");
  frames(1);
  Lines refused = lines_with("link");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].rfind("warning: not opening the link", 0), 0u) << refused[0];
  click(b + "Quit");
  EXPECT_TRUE(engine->quit_requested);
}

// Where there is nothing to quit to (a browser page), Quit is hidden and "Reload hub" takes the
// middle of their row rather than leaving a hole beside it; on the desktop both keep their places.
TEST_F(HubOutside, APageCentresReloadHubAndAsksOnlyForTheVersion) {
  const std::string b = "Canvas/More/Panel/Links/LinkButtons/";
  for (bool can_quit : {true, false}) {
    SCOPED_TRACE(can_quit ? "desktop" : "page");
    auto s = recording_services();
    s->set_can_quit(can_quit);
    engine->set_services(std::move(s));
    ASSERT_TRUE(engine->load("main_level"));
    frames(1);
    click("Canvas/NavBar/More");
    float row = obj(b.substr(0, b.size() - 1)).position().x;
    EXPECT_EQ(obj(b + "Quit").active(), can_quit);
    EXPECT_FLOAT_EQ(obj(b + "Hub").position().x - row, can_quit ? -150 : 0);
    EXPECT_FLOAT_EQ(obj(b + "Quit").position().x - row, 150);
    // The desktop names the folder the crash logs go to (each names the version); a page has no
    // crash log file and no command line to ask for: its hint is the version.
    EXPECT_EQ(obj("Canvas/More/Panel/ReportHint").text->text,
              can_quit ? "Crash logs: " + web::home_as_tilde(crash_folder(), std::getenv("HOME")) : "Pinfall " PINFALL_VERSION);
  }
}

TEST(ReportHint, TheCrashFolderIsWrittenAsThePlayerTypesIt) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  } cases[] = {
      {"/home/ann/.local/share/pinfall/crashes", "/home/ann", "~/.local/share/pinfall/crashes"},
      {"/home/ann/.local/share/pinfall/crashes", "/home/ann/", "~/.local/share/pinfall/crashes"},
      {"/home/anna/.local/share/pinfall/crashes", "/home/ann", "/home/anna/.local/share/pinfall/crashes"},  // not a folder of it
      {"/data/pinfall/crashes", "/home/ann", "/data/pinfall/crashes"},  // XDG_DATA_HOME elsewhere
      {"/pinfall/crashes", "/", "/pinfall/crashes"},
      {"/pinfall/crashes", nullptr, "/pinfall/crashes"},
  };
  for (const Case& c : cases) EXPECT_EQ(web::home_as_tilde(c.path, c.home), c.shown) << c.path << " " << (c.home ? c.home : "-");
}

TEST_F(HubOutside, WebAndTheBannerLiveOnAnObjectActiveFromTheStart) {
  // No frame has run yet, so these lines come from the load alone. The 86-character key is logged
  // as its first four characters and an ellipsis.
  Lines ads = lines_with("ads: ");
  EXPECT_EQ(ads, (Lines{"ads: set key kkkk\xE2\x80\xA6", "ads: banner -10000 -50000"}));
  web* w = obj("Outside").get<web>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(obj("Outside").active());
  EXPECT_EQ(engine->scene()->first_component("web"), w);  // the one the buttons reach
  EXPECT_FALSE(w->page_id.empty());
  EXPECT_FALSE(w->page_web_address.empty());
  frames(1);
  EXPECT_EQ(lines_with("ads: ").size(), 2u);  // and again before the first frame
}

TEST_F(HubOutside, LevelGuideDotsSlideTheStripAndLightTheirDot) {
  click("Canvas/NavBar/More");
  auto& strip = obj("Canvas/More/Panel/PageStrip");
  EXPECT_FLOAT_EQ(strip.position().x, 240);
  EXPECT_TRUE(obj("Canvas/More/Panel/PageDots/Dot1/On").active_self());
  // Joins the numbers of all lit dots, so comparing with "3" also proves the others are dark; dots
  // 2 and 3 lit together would give "23".
  auto lit = [&] {
    std::string on;
    for (int k = 1; k <= 7; ++k)
      if (obj("Canvas/More/Panel/PageDots/Dot" + std::to_string(k) + "/On").active_self()) on += std::to_string(k);
    return on;
  };
  // Forth to card 3, back to card 2, back to the first: each stops with its card centred.
  struct Step {
    int dot;
    float strip_x;
  } steps[] = {{3, 240 - 800}, {2, 240 - 400}, {1, 240}, {7, 240 - 2400}, {7, 240 - 2400}};
  // Cards stand 400 apart, so card n is centred with the strip at 240 - 400 * (n - 1): card 3
  // gives -560. The repeated 7 checks that pressing the current dot moves nothing.
  for (const Step& st : steps) {
    SCOPED_TRACE("dot " + std::to_string(st.dot));
    click("Canvas/More/Panel/PageDots/Dot" + std::to_string(st.dot));
    frames(1);
    EXPECT_EQ(lit(), std::to_string(st.dot)) << "the dot lights as the strip sets off";
    frames(150);  // 2400 units at 1000 a second is 144 frames
    EXPECT_FLOAT_EQ(strip.position().x, st.strip_x);
    float card = obj("Canvas/More/Panel/PageStrip/Card" + std::to_string(st.dot)).position().x;
    EXPECT_NEAR(card, 360, 0.01);
  }
}

// The card in view is a button too: a tap brings the next card (the last brings the first back).
// The cards keep to the chapters: none holds levels of two, and each wears its chapter's colour,
// as the level tiles do.
TEST_F(HubOutside, LevelGuideCardsTakeATapAndKeepToTheChapters) {
  click("Canvas/NavBar/More");
  auto& strip = obj("Canvas/More/Panel/PageStrip");
  for (int k : {1, 2, 7}) {
    SCOPED_TRACE("card " + std::to_string(k));
    click("Canvas/More/Panel/PageDots/Dot" + std::to_string(k));
    frames(150);
    click("Canvas/More/Panel/PageStrip/Card" + std::to_string(k));
    frames(150);
    int next = k % 7 + 1;
    EXPECT_FLOAT_EQ(strip.position().x, 240 - 400 * (next - 1));
    EXPECT_TRUE(obj("Canvas/More/Panel/PageDots/Dot" + std::to_string(next) + "/On").active_self());
  }
  int expect_first = 1;
  for (int k = 1; k <= 6; ++k) {
    Object& card = obj("Canvas/More/Panel/PageStrip/Card" + std::to_string(k));
    int first = 0, last = 0;
    ASSERT_EQ(std::sscanf(card.text->text.c_str(), "Levels %d to %d", &first, &last), 2) << card.text->text;
    EXPECT_EQ(first, expect_first) << card.text->text;
    int chapter = (first - 1) / 35 + 1;
    EXPECT_EQ((last - 1) / 35 + 1, chapter) << card.text->text;
    Color tile = obj("Canvas/Main/Page" + std::to_string(chapter) + "/Level" + std::to_string(first)).color;
    EXPECT_TRUE(card.color.r == tile.r && card.color.g == tile.g && card.color.b == tile.b) << card.text->text;
    expect_first = last + 1;
  }
  EXPECT_EQ(expect_first, 106);
}

TEST_F(HubOutside, WelcomeToastGoesAfterFiveSecondsAndTheLogoCycles) {
  Object& toast = obj("Canvas/Main/Chapter1/Welcome");
  // A copy, not a reference: a reference would follow the changing colour and always compare
  // equal.
  Color before = obj("Canvas/Header/Logo").color;
  frames(60);
  EXPECT_FALSE(obj("Canvas/Header/Logo").color == before);
  EXPECT_TRUE(toast.exists());
  // With the 60 frames above this makes 360, six seconds at 60 a second, one more than the toast's
  // five.
  frames(5 * 60);
  EXPECT_FALSE(toast.exists());
}

}  // namespace
}  // namespace pf
