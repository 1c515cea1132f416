// The hub's links menu, level guide strip, colour effects and banner, as a player meets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services.h"
#include "game/outside/web.h"
#include "game/panels/slide.h"
#include "tests/support.h"

namespace pf {
namespace {

using Lines = std::vector<std::string>;

class HubOutside : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto s = recording_services();
    s->set_advert_key(std::string(86, 'k'));
    engine->set_services(std::move(s));
    ASSERT_TRUE(engine->load("main_level"));
  }
  void click(const std::string& path) {
    engine->input().push_click(&obj(path));
    frames(1);
  }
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
  click(b + "Quit");
  EXPECT_TRUE(engine->quit_requested);
}

TEST_F(HubOutside, WebAndTheBannerLiveOnAnObjectActiveFromTheStart) {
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
  click("Canvas/More/Panel/PageDots/Dot3");  // page 2
  frames(60);
  // Stopped within one frame's move past -552, with card 3 about centred.
  EXPECT_LT(strip.position().x, -552);
  EXPECT_GT(strip.position().x, -552 - 1000.0f / 60 - 0.01f);
  float card3 = obj("Canvas/More/Panel/PageStrip/Card3").position().x;
  EXPECT_NEAR(card3, 360, 17);
  EXPECT_FALSE(obj("Canvas/More/Panel/PageDots/Dot1/On").active_self());
  EXPECT_FALSE(obj("Canvas/More/Panel/PageDots/Dot2/On").active_self());
  EXPECT_TRUE(obj("Canvas/More/Panel/PageDots/Dot3/On").active_self());
}

TEST_F(HubOutside, WelcomeToastGoesAfterFiveSecondsAndTheLogoCycles) {
  Object& toast = obj("Canvas/Main/Chapter1/Welcome");
  Color before = obj("Canvas/Header/Logo").color;
  frames(60);
  EXPECT_FALSE(obj("Canvas/Header/Logo").color == before);
  EXPECT_TRUE(toast.exists());
  frames(5 * 60);
  EXPECT_FALSE(toast.exists());
}

}  // namespace
}  // namespace pf
