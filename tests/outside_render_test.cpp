// The desktop advert placeholders as the renderer draws them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/services/services.h"
#include "tests/offscreen.h"
#include "engine/platform/advert_overlay.h"

namespace pf {
namespace {

class AdvertDrawing : public test::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    if (HasFatalFailure()) return;
    services = desktop_services();
    open(R"({"objects": [{"name": "Main Camera", "camera": {"size": 10, "background": "#000000"}}]})");
  }
  void draw() {
    Overlay over = advert_overlay(services->ads().display());
    renderer->draw(*engine->scene(), &over);
  }
  // Window pixel at reference point (x, y), origin bottom-left.
  std::vector<int> at(int x, int y) {
    uint8_t c[4] = {};
    EXPECT_TRUE(renderer->read_pixel(x, kRefH - 1 - y, c));
    return {c[0], c[1], c[2]};
  }
  std::unique_ptr<Services> services;
};

const std::vector<int> kBlack{0, 0, 0};

TEST_F(AdvertDrawing, BannerAtTheBottomCentreOnlyOnceShown) {
  draw();
  EXPECT_EQ(at(60, 10), kBlack);
  AdService& ads = services->ads();
  ads.set_key(std::string(86, 'a'));
  ads.show_banner(kAdCentre, kAdBottom);
  draw();
  EXPECT_GT(at(60, 10)[0], 200);  // inside the banner, away from its label
  EXPECT_EQ(at(20, 10), kBlack);   // left of it
  EXPECT_EQ(at(360, 140), kBlack); // above it
  take_log();
}

TEST_F(AdvertDrawing, InterstitialCoversTheScreenUntilClosed) {
  AdService& ads = services->ads();
  ads.set_key(std::string(86, 'a'));
  ads.initialise();
  ads.preload_interstitial();
  ads.show_interstitial();
  draw();
  std::vector<int> cover = at(100, 300);
  EXPECT_NE(cover, kBlack);
  EXPECT_LT(cover[0], 60);
  EXPECT_NE(at(630, 1190), cover);  // the close box
  ads.close_interstitial();
  draw();
  EXPECT_EQ(at(100, 300), kBlack);
  take_log();
}

}  // namespace
}  // namespace pf
