// The links menu, the app launcher and its fallback, the advert components and the outside
// services they call.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/services/services.h"
#include "engine/scene/ui.h"
#include "game/outside/web.h"
#include "game/play/UIManager.h"
#include "tests/support.h"

namespace pf {
namespace {

using Lines = std::vector<std::string>;

// The closing brackets matter: the store link test looks for them to insert more fields just
// before the end of this component.
const char* kWebScene = R"({"objects": [{"name": "Links", "components": [{"type": "web", "fields": {
  "page_id": "123", "user_id": "456", "web_site": "https://studio.example/",
  "account_name": "studio", "page_web_address": "https://social.example/studio",
  "web_address2": "https://www.example/"}}]}]})";

// Opens scenes holding one web component and works it by operation name. links() looks the
// component up on each call, so it stays right after another scene is opened.
class Links : public test::EngineTest {
 protected:
  web& links() { return comp<web>("Links"); }
  // Finds the operation by name in the component's type and calls it on the component. The result
  // is dereferenced unchecked, so the name has to exist.
  void press(const std::string& op) { (*links().type().op(op))(links()); }
};

// Most operations only raise a flag, and the next frame acts on the flags in a fixed order.
// Pressing them backwards shows that the order comes from the component and not from the presses.
TEST_F(Links, EveryRaisedFlagIsServedInOneFrameInItsOrder) {
  open(kWebScene);
  frames(1);
  take_log();
  // Raised in the reverse of the order they are served in.
  for (const char* op : {"Exits", "Rates", "This_Game02", "This_Game01", "instas", "infos", "twitters", "faceboos"})
    press(op);
  EXPECT_TRUE(take_log().empty());  // nothing acts at once
  frames(1);
  EXPECT_EQ(take_log(), (Lines{"open fb://page/123", "open twitter://user?user_id=456",
                               "open https://studio.example/", "open instagram://user?username=studio",
                               "open market://details?id=com.Brantoq.murrafen",
                               "open market://details?id=com.Brantoq.murrafen",
                               "open market://details?id=com.Brantoq.tolvistars", "quit"}));
  EXPECT_TRUE(engine->quit_requested);
  web& w = links();
  // Each flag must be lowered once it has been served, or the same links would open again on the
  // next frame.
  for (bool f : {w.faceboo, w.twitter, w.info, w.insta, w.This_Game01s, w.This_Game02s, w.Rate, w.Exit})
    EXPECT_FALSE(f);
  frames(1);
  EXPECT_TRUE(take_log().empty());  // served once
}

// Where no app answers, the page link gives way to the page's web address setting (as "Open in
// app" does), the other app links to their own web forms.
TEST_F(Links, AppLinksCarryTheWebAddressOfTheSamePage) {
  auto svc = recording_services();
  auto* rec = static_cast<RecordingLinkOpener*>(&svc->links());
  engine->set_services(std::move(svc));
  open(kWebScene);
  frames(1);
  for (const char* op : {"faceboos", "twitters", "infos", "instas", "Rates"}) press(op);
  frames(1);
  EXPECT_EQ(rec->web_addresses, (Lines{"https://social.example/studio", "https://twitter.com/intent/user?user_id=456", "",
                                      "https://www.instagram.com/studio/",
                                      "https://play.google.com/store/apps/details?id=com.Brantoq.tolvistars"}));
  take_log();
}

// Puts a tiny hub scene in a folder of its own and points PINFALL_SCENES at it, so that going back
// to the hub does not load the real one.
TEST_F(Links, BackToTheHubComesAfterTheRateLinkAndAnEarlierRequestIsDroppedAtStart) {
  std::string dir = ::testing::TempDir() + "/links_hub_" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/main_level.json") << R"({"objects": [{"name": "Hub"}]})";
  ::setenv("PINFALL_SCENES", dir.c_str(), 1);

  open(kWebScene);
  press("main_levelss");  // before the first frame: start lowers it
  // The first frame runs start, which clears the early request, so the scene must still be the one
  // opened here.
  frames(1);
  EXPECT_EQ(engine->scene()->name(), "test");
  take_log();
  press("main_levelss");
  press("Rates");
  // The scene change happens inside this frame, so the variable may be unset only after it.
  frames(1);
  ::unsetenv("PINFALL_SCENES");
  EXPECT_EQ(take_log(), (Lines{"open market://details?id=com.Brantoq.tolvistars", "scene main_level"}));
  EXPECT_EQ(engine->scene()->name(), "main_level");
}

// A bridge that records its calls and fails where it is told to.
struct FakeBridge : AppBridge {
  // Throw raises a BridgeError, Empty returns a reference that holds nothing. The launcher has to
  // treat both as a failed step.
  enum class Fail { None, Throw, Empty };
  std::string fail_at;  // the call that fails
  Fail how = Fail::None;
  bool installed = true;
  bool release_throws = false;
  Lines calls;
  // Ids are handed out in call order from 1, so in a full run the player class is 1, the activity
  // 2, the package manager 3 and the intent 4. The expected release lines rely on this.
  uint64_t next = 1;

  // Records the call before it fails, so a failing call still appears in the expected list.
  BridgeRef give(const std::string& call) {
    calls.push_back(call);
    if (call == fail_at && how == Fail::Throw) throw BridgeError(call + " threw");
    if (call == fail_at && how == Fail::Empty) return {};
    return {next++};
  }
  BridgeRef player_class() override { return give("playerClass"); }
  BridgeRef current_activity(BridgeRef p) override { return give("currentActivity"); }
  BridgeRef package_manager(BridgeRef a) override { return give("getPackageManager"); }
  BridgeRef launch_intent(BridgeRef pm, const std::string& package) override {
    // The query is recorded and uses up an id even when the app is not installed; only the
    // returned reference is then empty.
    BridgeRef r = give("getLaunchIntentForPackage " + package);
    return installed ? r : BridgeRef{};
  }
  void start_activity(BridgeRef a, BridgeRef i) override { give("startActivity " + std::to_string(a.id) + " " + std::to_string(i.id)); }
  void release(BridgeRef r) override {
    // Recorded before the throw, so a test can see that a release was tried.
    calls.push_back("release " + std::to_string(r.id));
    if (release_throws) throw BridgeError("release threw");
  }
};

// Each case breaks the chain at another step. What was obtained up to then must be released,
// newest first, and nothing else. In startActivity 2 4 the numbers are the ids of the activity and
// the intent.
TEST(Launcher, CallOrderFallbackAndRelease) {
  using F = FakeBridge::Fail;
  const std::string pkg = "fb://page/123";
  const std::string q = "getLaunchIntentForPackage " + pkg;
  struct Case {
    const char* name;
    std::string fail_at;
    F how;
    bool installed;
    Lines calls;
    bool started;
  } cases[] = {
      {"installed", "", F::None, true,
       {"playerClass", "currentActivity", "getPackageManager", q, "startActivity 2 4", "release 4", "release 3",
        "release 2", "release 1"},
       true},
      {"not installed", "", F::None, false,
       {"playerClass", "currentActivity", "getPackageManager", q, "release 3", "release 2", "release 1"}, false},
      {"query throws", q, F::Throw, true,
       {"playerClass", "currentActivity", "getPackageManager", q, "release 3", "release 2", "release 1"}, false},
      {"no activity", "currentActivity", F::Empty, true, {"playerClass", "currentActivity", "release 1"}, false},
      {"activity throws", "currentActivity", F::Throw, true, {"playerClass", "currentActivity", "release 1"}, false},
      {"no player class", "playerClass", F::Empty, true, {"playerClass"}, false},
      {"package manager throws", "getPackageManager", F::Throw, true,
       {"playerClass", "currentActivity", "getPackageManager", "release 2", "release 1"}, false},
      {"start throws", "startActivity 2 4", F::Throw, true,
       {"playerClass", "currentActivity", "getPackageManager", q, "startActivity 2 4", "release 4", "release 3",
        "release 2", "release 1"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBridge bridge;
    bridge.fail_at = c.fail_at;
    bridge.how = c.how;
    bridge.installed = c.installed;
    RecordingLinkOpener opener;
    set_log_quiet(true);
    EXPECT_EQ(web::launch_or_open(bridge, opener, pkg, "https://social.example/studio"), c.started);
    EXPECT_EQ(bridge.calls, c.calls);
    // The web page is the fallback for every way of failing, and it must not open when the app was
    // started.
    EXPECT_EQ(opener.opened, c.started ? Lines{} : Lines{"https://social.example/studio"});
    take_log();
  }
}

// Every release throws here. All three references must still be tried, and the web page must still
// open.
TEST(Launcher, AFailingReleaseDoesNotStopTheOthersOrTheFallback) {
  FakeBridge bridge;
  bridge.installed = false;
  bridge.release_throws = true;
  RecordingLinkOpener opener;
  set_log_quiet(true);
  EXPECT_FALSE(web::launch_or_open(bridge, opener, "com.google.playstore", "https://www.example/"));
  // Looks at the last three calls only, since the order of the queries before them is covered by
  // the test above.
  EXPECT_EQ(Lines(bridge.calls.end() - 3, bridge.calls.end()), (Lines{"release 3", "release 2", "release 1"}));
  EXPECT_EQ(opener.opened, Lines{"https://www.example/"});
  take_log();
}

// Unlike the flag operations, this one does its work inside the press, so no frame is run before
// the log is read.
TEST_F(Links, LaunchAppActsAtOnceThroughTheEnginesBridgeAndFallsBack) {
  open(kWebScene);
  frames(1);
  take_log();
  press("LaunchApp");
  EXPECT_EQ(take_log(), (Lines{"launcher: playerClass", "launcher: currentActivity", "launcher: getPackageManager",
                               "launcher: getLaunchIntentForPackage fb://page/123 -> none",
                               "open https://social.example/studio", "launcher: release packageManager",
                               "launcher: release activity", "launcher: release playerClass"}))
      << "the fallback is opened first, the bridge's references are released after";
  press("LaunchApp2");
  Lines l = take_log();
  // Four queries, the fallback and three releases make 8. No intent was obtained, so there is none
  // to release.
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[3], "launcher: getLaunchIntentForPackage com.google.playstore -> none");
  EXPECT_EQ(l[4], "open https://www.example/");
}

TEST_F(Links, AnInstalledAppIsStartedAndNothingIsOpened) {
  auto s = recording_services();
  // The pointer is taken before the services move into the engine. Moving the owner leaves the
  // bridge where it is, so the pointer holds for as long as the engine keeps these services.
  auto* bridge = static_cast<RecordingAppBridge*>(&s->apps());
  bridge->installed.insert("com.google.playstore");
  engine->set_services(std::move(s));
  open(kWebScene);
  take_log();
  press("LaunchApp2");
  Lines l = take_log();
  // Four queries, the start and four releases make 9; the intent is now among the things to
  // release.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[3], "launcher: getLaunchIntentForPackage com.google.playstore");
  EXPECT_EQ(l[4], "launcher: startActivity");
  EXPECT_EQ(l[5], "launcher: release intent");
  // Zero means that each reference given out has been returned.
  EXPECT_EQ(bridge->outstanding(), 0);
}

// ---------------------------------------------------------------- adverts

const std::string kKey = "abcd" + std::string(80, 'x') + "_-";  // 86 characters

// Length is counted in bytes. The accented letter takes two, so 84 plus 2 gives the right length
// and the key fails on its characters alone. The one ending in a zero byte also has 86 bytes.
TEST(AdvertKey, EightySixLettersDigitsUnderscoresOrDashes) {
  struct Case {
    std::string key;
    bool valid;
  } cases[] = {
      {kKey, true},
      {std::string(86, '-'), true},
      {"Zz09_-" + std::string(80, 'Q'), true},
      {std::string(85, 'a'), false},
      {std::string(87, 'a'), false},
      {"", false},
      {std::string(85, 'a') + ".", false},
      {std::string(85, 'a') + " ", false},
      {std::string(85, 'a') + "=", false},
      {std::string(84, 'a') + "\xC3\xA9", false},  // 86 bytes, one of them not ASCII
      {std::string(85, 'a') + '\0', false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_advert_key(c.key), c.valid) << c.key.size();
  EXPECT_EQ(advert_key_preview(kKey), "abcd\xE2\x80\xA6");
}

// Gives the engine recording services with a chosen key, then reads back the log lines that
// concern adverts.
class Adverts : public test::EngineTest {
 protected:
  // The key is set before the engine receives the services, so that a scene opened afterwards
  // already sees it. An empty optional stands for a variable that is not set.
  void with_key(std::optional<std::string> key) {
    auto s = recording_services();
    s->set_advert_key(std::move(key));
    engine->set_services(std::move(s));
  }
  // take_log hands over the lines and empties the log, so each call reports only what came since
  // the last one. Lines without ads in them are dropped for good.
  Lines ads_lines() {
    Lines out;
    for (auto& l : take_log())
      if (l.find("ads") != std::string::npos) out.push_back(l);
    return out;
  }
};

const char* kBannerScene = R"({"objects": [{"name": "Ads", "components": [{"type": "AdManager"}]}]})";
// The panel starts inactive, so its component is not made until a test activates it.
const char* kInterstitialScene = R"({"objects": [{"name": "Panel", "active": false,
  "components": [{"type": "AdS2"}]}]})";

TEST_F(Adverts, BannerIsAskedForWhenMadeAndAgainBeforeTheFirstFrame) {
  with_key(kKey);
  open(kBannerScene);
  EXPECT_EQ(ads_lines(), (Lines{"ads: set key abcd\xE2\x80\xA6", "ads: banner -10000 -50000"}));
  // Three frames bring one more pair of lines and not three: the second request belongs to the
  // start of the component, not to each frame.
  frames(3);
  EXPECT_EQ(ads_lines(), (Lines{"ads: set key abcd\xE2\x80\xA6", "ads: banner -10000 -50000"}));
}

TEST_F(Adverts, InterstitialCallsRunInOrderWhenItsObjectIsMade) {
  with_key(kKey);
  open(kInterstitialScene);
  frames(1);
  EXPECT_TRUE(ads_lines().empty());  // its panel is not shown yet
  // Activating the panel makes its component, and all four calls run within this statement, before
  // any frame.
  obj("Panel").set_active(true);
  EXPECT_EQ(ads_lines(), (Lines{"ads: set key abcd\xE2\x80\xA6", "ads: initialise", "ads: preload interstitial",
                                "ads: show interstitial"}));
  frames(2);
  EXPECT_TRUE(ads_lines().empty());
}

TEST_F(Adverts, TheKeyIsNeverLoggedInFull) {
  with_key(kKey);
  open(kBannerScene);
  open(kInterstitialScene);
  obj("Panel").set_active(true);
  frames(1);
  // The preview shows four characters, so finding five in a row would mean that more of the key
  // had leaked into a line.
  for (auto& l : take_log()) EXPECT_EQ(l.find(kKey.substr(0, 5)), std::string::npos) << l;
}

// Covers both ways of being off. A key that is missing or empty gives a plain notice, and a
// malformed one gives a warning. Dropping the first character leaves 85, and adding an exclamation
// mark restores the length but not the alphabet.
TEST_F(Adverts, NoKeyOrABadKeySwitchesAdvertsOffWithOneLinePerRun) {
  struct Case {
    std::optional<std::string> key;
    std::string line;
  } cases[] = {
      {std::nullopt, "ads: off (PINFALL_ADS_KEY is not set)"},
      {std::string(""), "ads: off (PINFALL_ADS_KEY is not set)"},
      {kKey.substr(1), "warning: ads: off (PINFALL_ADS_KEY is not 86 letters, digits, '_' or '-')"},
      {kKey.substr(1) + "!", "warning: ads: off (PINFALL_ADS_KEY is not 86 letters, digits, '_' or '-')"},
  };
  for (const Case& c : cases) {
    // New services for each case also start the once-only notice afresh, which is why each case
    // can expect its own line.
    with_key(c.key);
    // Six scene openings in all, with both advert components, must still leave a single line.
    for (int i = 0; i < 3; ++i) {
      open(kBannerScene);
      frames(1);
      open(kInterstitialScene);
      obj("Panel").set_active(true);
      frames(1);
    }
    Lines l = ads_lines();
    EXPECT_EQ(l, Lines{c.line});
    // Without a key, or with an empty one, there is nothing that could leak, so the search is
    // skipped.
    if (c.key && !c.key->empty()) {
      for (auto& x : l) EXPECT_EQ(x.find(c.key->substr(0, 6)), std::string::npos);
    }
  }
}

TEST_F(Adverts, TheKeyComesFromTheEnvironmentUnlessSet) {
  ::setenv("PINFALL_ADS_KEY", kKey.c_str(), 1);
  // No key is given to these services, so they have to take it from the environment. The variable
  // is removed once the scene is open.
  engine->set_services(recording_services());
  open(kBannerScene);
  ::unsetenv("PINFALL_ADS_KEY");
  EXPECT_EQ(ads_lines().size(), 2u);
  // The variable is gone by now, so this also shows that the key was kept and is not read again.
  EXPECT_EQ(engine->services().advert_key(), kKey);
}

// Walks the desktop placeholder through its states. A banner needs a key first, and an
// interstitial needs a preload, which one showing uses up.
TEST(DesktopAdverts, PlaceholderBannerAndClosableInterstitial) {
  set_log_quiet(true);
  auto s = desktop_services();
  AdService& ads = s->ads();
  EXPECT_FALSE(ads.display().banner_visible);
  ads.show_banner(kAdCentre, kAdBottom);
  EXPECT_FALSE(ads.display().banner_visible);  // no key yet
  ads.set_key(kKey);
  ads.show_banner(kAdCentre, kAdBottom);
  EXPECT_TRUE(ads.display().banner_visible);
  EXPECT_EQ(ads.display().banner_v, kAdBottom);

  ads.show_interstitial();  // nothing preloaded: nothing to show
  EXPECT_FALSE(ads.display().interstitial_visible);
  ads.initialise();
  ads.preload_interstitial();
  ads.show_interstitial();
  EXPECT_TRUE(ads.display().interstitial_visible);
  ads.close_interstitial();
  EXPECT_FALSE(ads.display().interstitial_visible);
  // The earlier preload has been spent, so asking again without a new one shows nothing.
  ads.show_interstitial();  // one preload, one showing
  EXPECT_FALSE(ads.display().interstitial_visible);
  EXPECT_TRUE(AdDisplay::close_rect.contains(660, 1220));
  EXPECT_FALSE(AdDisplay::close_rect.contains(100, 100));
  take_log();
}

// ---------------------------------------------------------------- the desktop link opener

class DesktopLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_quiet(true);
    take_log();
    dir = ::testing::TempDir() + "/xdg_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::mkdir(dir.c_str(), 0755);
    ::unlink((dir + "/args").c_str());
    ::unlink((dir + "/xdg-open").c_str());
    const char* p = std::getenv("PATH");
    old_path = p ? p : "";
  }
  void TearDown() override {
    ::setenv("PATH", old_path.c_str(), 1);
    take_log();
  }
  // A stand-in xdg-open that writes its argument count and arguments to `out`.
  void fake_xdg_open() {
    std::string script = dir + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
                          << dir << "/args.tmp\nmv " << dir << "/args.tmp " << dir << "/args\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
  }
  // A stand-in xdg-open with an app for each scheme in `handled` (and for web addresses, when
  // `browser`): it adds its argument to `opened` and exits 0 when it has one, 3 (nothing opens
  // it) when not.
  void fake_desktop(const std::string& handled, bool browser) {
    std::string script = dir + "/xdg-open", cases = handled;
    if (browser) cases += (cases.empty() ? "" : "|") + std::string("https:*|http:*");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << dir << "/opened\ncase \"$1\" in "
                          << (cases.empty() ? std::string("-") : cases) << ") exit 0;; esac\nexit 3\n";
    ::chmod(script.c_str(), 0755);
    ::unlink((dir + "/opened").c_str());
    ::setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
  }
  std::string read(const std::string& name) {
    std::ifstream f(dir + "/" + name);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  // Waits until every xdg-open started has ended, then what the stand-in wrote.
  std::string wait_for_args(Services& s) {
    s.links().poll(true);
    return read("args");
  }
  std::string dir, old_path;
};

TEST_F(DesktopLinks, TheLinkIsOneArgumentAndNoShellSeesIt) {
  fake_xdg_open();
  auto s = desktop_services();
  const std::string link = "https://x.example/?a=1&b=2;touch " + dir + "/pwned $(id) `id` \"q\" 'q'";
  s->links().open(link);
  EXPECT_EQ(wait_for_args(*s), "1\n" + link + "\n");
  EXPECT_NE(::access((dir + "/pwned").c_str(), F_OK), 0);
  EXPECT_EQ(take_log(), Lines{"open " + link});
}

TEST_F(DesktopLinks, MissingXdgOpenIsOneWarning) {
  ::setenv("PATH", dir.c_str(), 1);  // holds no xdg-open
  auto s = desktop_services();
  s->links().open("fb://page/1");
  s->links().open("fb://page/2");
  int warnings = 0;
  for (auto& l : take_log()) warnings += l.rfind("warning", 0) == 0;
  // Both opens fail, yet the missing program is reported only the first time.
  EXPECT_EQ(warnings, 1);
}

TEST_F(DesktopLinks, LinksThatCouldPassForOptionsAreNotHandedOver) {
  fake_xdg_open();
  auto s = desktop_services();
  const std::vector<std::string> bad = {"--help", "-x", "", "https://a.example/\nsecond", "\xC2\xAD-x",
                                       "https://a.example/\xC2\x9B", "https://a.example/\xE2\x80\xAE", "file:///etc/passwd"};
  for (const std::string& b : bad) s->links().open(b);
  s->links().open("https://ok.example/");
  EXPECT_EQ(wait_for_args(*s), "1\nhttps://ok.example/\n");
  int warnings = 0;
  for (auto& l : take_log()) warnings += l.rfind("warning", 0) == 0;
  EXPECT_EQ(warnings, int(bad.size()));
}

// An app link opens in its app where the desktop has one; where none answers, the same page on
// the web; and an open that fails is logged as a failure, never only as "open".
TEST_F(DesktopLinks, AppLinksFallBackToTheirWebAddressAndFailuresAreLogged) {
  struct Case {
    const char* handled;  // the schemes the desktop has an app for
    bool browser;
    std::string link, web;  // the link, and the web address given with it ("": its own web form)
    std::string opened;     // what xdg-open was handed, in order
    Lines log;
  } cases[] = {
      {"fb:*", true, "fb://page/123", "", "fb://page/123\n", {"open fb://page/123"}},
      {"", true, "fb://page/123", "https://social.example/studio", "fb://page/123\nhttps://social.example/studio\n",
       {"open fb://page/123", "nothing here opens fb://page/123 (xdg-open exit status 3); opening its web address",
        "open https://social.example/studio"}},
      {"", true, "market://details?id=com.Brantoq.murrafen", "",
       "market://details?id=com.Brantoq.murrafen\nhttps://play.google.com/store/apps/details?id=com.Brantoq.murrafen\n",
       {"open market://details?id=com.Brantoq.murrafen",
        "nothing here opens market://details?id=com.Brantoq.murrafen (xdg-open exit status 3); opening its web address",
        "open https://play.google.com/store/apps/details?id=com.Brantoq.murrafen"}},
      // No browser either: the web address fails too, and says so.
      {"", false, "twitter://user?user_id=456", "", "twitter://user?user_id=456\nhttps://twitter.com/intent/user?user_id=456\n",
       {"open twitter://user?user_id=456",
        "nothing here opens twitter://user?user_id=456 (xdg-open exit status 3); opening its web address",
        "open https://twitter.com/intent/user?user_id=456",
        "warning: could not open https://twitter.com/intent/user?user_id=456 (xdg-open exit status 3)"}},
      {"", false, "https://studio.example/", "", "https://studio.example/\n",
       {"open https://studio.example/", "warning: could not open https://studio.example/ (xdg-open exit status 3)"}},
      // An app link with no web form of its own has nothing to fall back to.
      {"", true, "fb://page/12;x", "", "fb://page/12;x\n",
       {"open fb://page/12;x", "warning: could not open fb://page/12;x (xdg-open exit status 3)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " with apps for '" + c.handled + "'" + (c.browser ? " and a browser" : ""));
    fake_desktop(c.handled, c.browser);
    auto s = desktop_services();
    take_log();
    s->links().open(c.link, c.web);
    s->links().poll(true);
    EXPECT_EQ(read("opened"), c.opened);
    EXPECT_EQ(take_log(), c.log);
  }
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

// Runs the real first level. The interstitial belongs to the game-over panel, so it must stay out
// of the log until the level is lost.
TEST_F(Adverts, LevelOneShowsItsInterstitialOnlyWhenTheGameOverPanelOpens) {
  with_key(kKey);
  ASSERT_TRUE(engine->load("level1"));
  frames(3);
  for (auto& l : ads_lines()) EXPECT_EQ(l.find("interstitial"), std::string::npos) << l;
  // Setting the shared value by hand ends the level without playing it; the frames after it let
  // the panel open.
  UIManager::sa = 0;  // lost
  frames(2);
  EXPECT_EQ(ads_lines(), (Lines{"ads: set key abcd\xE2\x80\xA6", "ads: initialise", "ads: preload interstitial",
                                "ads: show interstitial"}));
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

// The store links are settings of web, today's values unless the scene gives others.
TEST_F(Links, StoreLinksAreSettingsWithTheirUsualValues) {
  // One row leaves the fields out and expects the built-in links, the other sets them in the
  // scene. Both sibling buttons share one link, so it is expected twice.
  struct Case {
    const char* what;
    const char* fields;  // extra fields of web in the scene
    Lines opened;        // by This_Game01, This_Game02, Rates and LaunchApp2's fallback
    const char* asked;   // the app LaunchApp2 asks the package manager for
  } cases[] = {
      {"unset: the usual links", "",
       {"market://details?id=com.Brantoq.murrafen", "market://details?id=com.Brantoq.murrafen",
        "market://details?id=com.Brantoq.tolvistars", "https://www.example/"},
       "com.google.playstore"},
      {"set in the scene",
       R"(, "sibling_game_link": "market://details?id=a.b", "rate_link": "market://details?id=c.d",
          "second_app": "com.example.store")",
       {"market://details?id=a.b", "market://details?id=a.b", "market://details?id=c.d", "https://www.example/"},
       "com.example.store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto svc = recording_services();
    // Both pointers are taken while the services are still held here, since they move into the
    // engine just below.
    auto* opener = static_cast<RecordingLinkOpener*>(&svc->links());
    auto* bridge = static_cast<RecordingAppBridge*>(&svc->apps());
    engine->set_services(std::move(svc));
    std::string scene = kWebScene;
    // Puts the extra fields behind the last one in the component, which is why the text in the
    // table starts with a comma. With no extra text the scene stays as it was.
    scene.insert(scene.find("}}]}]}"), c.fields);
    open(scene);
    frames(1);
    for (const char* op : {"This_Game01", "This_Game02", "Rates"}) press(op);
    frames(1);
    // This acts at once, after the frame has served the three flags, so its fallback is the fourth
    // and last link opened.
    press("LaunchApp2");
    EXPECT_EQ(opener->opened, c.opened);
    // Index 3 is the package query, after the player class, the activity and the package manager.
    // Nothing is installed in the recording bridge, hence the none at the end.
    EXPECT_EQ(bridge->calls[3], std::string("getLaunchIntentForPackage ") + c.asked + " -> none");
    take_log();
  }
}

// A link is logged as one line whatever it holds, before it is opened or refused.
TEST(LinkLog, ControlCharactersAreWrittenAsEscapes) {
  // The backslash is escaped as well, so a real newline and a typed backslash with an n do not
  // look the same in the log. The zero byte is added on its own because a plain literal would end
  // there.
  struct Case {
    std::string link, logged;
  } cases[] = {
      {"https://a.example/", "https://a.example/"},
      {"https://a.example/\nwarning: forged", "https://a.example/\\nwarning: forged"},
      {"https://a.example/\nforged", "https://a.example/\\nforged"},
      {std::string("a\r\tb\x1b[0m\x7f") + '\0' + "c\\d", "a\\r\\tb\\x1b[0m\\x7f\\x00c\\\\d"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // bytes above ASCII stay as they are
  };
  for (const Case& c : cases) EXPECT_EQ(link_for_log(c.link), c.logged);
  set_log_quiet(true);
  take_log();
  RecordingLinkOpener rec;
  // Without the escape, the second half of this link would read as a log line of its own, just
  // like the one a scene change writes.
  rec.open("https://a.example/\nscene level1");
  // The recording opener filters as every opener does: logged as one line, then refused.
  EXPECT_EQ(take_log(), (Lines{"open https://a.example/\\nscene level1",
                               "warning: not opening the link: it holds control or invisible characters"}));
  EXPECT_EQ(rec.opened, Lines{});
}

// One filter in front of every opener: the game's schemes only, and plain text only.
TEST(LinkFilter, LetsThroughOnlyTheGamesSchemesAndPlainText) {
  struct Case {
    std::string link;
    const char* refusal;  // "" when the link goes through
  } cases[] = {
      {"https://a.example/", ""},
      {"HTTP://a.example/x?y=1&z=2", ""},  // a scheme in any case
      {"mailto:studio@example.com", ""},
      {"fb://page/123456", ""},
      {"twitter://user?user_id=42", ""},
      {"instagram://user?username=studio", ""},
      {"market://details?id=com.Brantoq.murrafen", ""},
      {"https://a.example/caf\xC3\xA9", ""},  // letters beyond ASCII are text
      {"", "it is empty"},
      {"-oProxyCommand=x", "its scheme is not one the game uses"},
      {"\xC2\xAD-oProxyCommand=x", "control or invisible"},  // a soft hyphen ahead of an option
      {"https://a.example/\xC2\x85next", "control or invisible"},  // C1: next line
      {"https://a.example/\xC2\x9B" "2J", "control or invisible"},    // C1: control sequence introducer
      {"https://a.example/\xE2\x80\xAE" "exe.txt", "control or invisible"},  // right-to-left override
      {"https://a.example/\xE2\x81\xA6x\xE2\x81\xA9", "control or invisible"},  // isolates
      {"https://a\xE2\x80\x8B.example/", "control or invisible"},  // zero-width space
      {"\xEF\xBB\xBFhttps://a.example/", "control or invisible"},  // byte order mark
      {"https://a.example/\xE2\x80\xA8", "control or invisible"},  // line separator
      {"https://a.example/\x1b[2J", "control or invisible"},
      {std::string("https://a.example/\0x", 20), "control or invisible"},
      {"https://a.example/\xC0\xAF", "not UTF-8"},  // an overlong '/'
      {"https://a.example/\xED\xA0\x80", "not UTF-8"},  // a surrogate
      {"https://a.example/\xFF", "not UTF-8"},
      {"https://a.example/\xE2\x80", "not UTF-8"},  // cut short
      {"file:///etc/passwd", "its scheme is not one the game uses"},
      {"javascript:alert(1)", "its scheme is not one the game uses"},
      {"intent://scan/#Intent;scheme=zxing;end", "its scheme is not one the game uses"},
      {"sms:+123", "its scheme is not one the game uses"},
      {"a.example/no-scheme", "its scheme is not one the game uses"},
      // Web addresses: "//", a host, no user name or password.
      {"https://a.example", ""},
      {"https://a.example:8443/x#top", ""},
      {"http://192.0.2.1/", ""},
      {"https://[2001:db8::1]:443/", ""},
      {"https://b\xC3\xBC" "cher.example/", ""},
      {"https:javascript:alert(1)", "needs '//' and a host"},
      {"https:/a.example/", "needs '//' and a host"},
      {"https://", "needs a host"},
      {"https:///etc/passwd", "needs a host"},
      {"https://?q=1", "needs a host"},
      {"https://a.example\\@b.example/", "user name or password"},
      {"https://user:pass@a.example/", "user name or password"},
      {"https://user@a.example/", "user name or password"},
      {"https://a.example:80x/", "a port of digits"},
      {"https://a.example:/", "a port of digits"},
      {"https://a%2eexample/", "needs a host"},
      {"https://[nothing/", "needs a host"},
      // Mail: a subject and a body, nothing else.
      {"mailto:a@b.c?subject=Hello&body=Hi%20there", ""},
      {"mailto:a@b.c?Subject=x", ""},
      {"mailto:a@b.c?attach=/etc/passwd", "only a subject and a body"},
      {"mailto:a@b.c?subject=x&attachment=/etc/passwd", "only a subject and a body"},
      {"mailto:a@b.c?cc=c@d.e", "only a subject and a body"},
      {"mailto:a@b.c?", "only a subject and a body"},
      // Length: 2 KiB at most.
      {"https://a.example/" + std::string(2048 - 18, 'x'), ""},
      {"https://a.example/" + std::string(2048 - 17, 'x'), "it is longer than 2048 bytes"},
      {"https://a.example/" + std::string(300000, 'x'), "it is longer than 2048 bytes"},
      // The social apps' links keep their own forms.
      {"fb://page/" + std::string(20, '7'), ""},
      {"market://details?id=com.Brantoq.tolvistars", ""},
  };
  set_log_quiet(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(link_for_log(c.link));
    std::string why = link_refusal(c.link);
    EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    EXPECT_EQ(why.empty(), *c.refusal == 0) << why;
    // The console's opener (a recording one) refuses what the desktop's refuses.
    take_log();
    RecordingLinkOpener rec;
    rec.open(c.link);
    EXPECT_EQ(rec.opened.size(), why.empty() ? 1u : 0u);
    Lines log = take_log();
    EXPECT_EQ(log.size(), why.empty() ? 1u : 2u);
    if (!why.empty() && log.size() == 2) {
      EXPECT_EQ(log[1], "warning: not opening the link: " + why);
    }
  }
}

// The web address of the page an app link shows: built only from values of the form the app
// link has, so that no value can lead anywhere else.
TEST(LinkFilter, AnAppLinksWebFormIsTheSamePageOrNothing) {
  struct Case {
    std::string link, web;
  } cases[] = {
      {"fb://page/104729000000001", "https://www.facebook.com/104729000000001"},
      {"twitter://user?user_id=7919000000001", "https://twitter.com/intent/user?user_id=7919000000001"},
      {"instagram://user?username=pinfall.game", "https://www.instagram.com/pinfall.game/"},
      {"market://details?id=com.Brantoq.tolvistars", "https://play.google.com/store/apps/details?id=com.Brantoq.tolvistars"},
      {"https://a.example/", ""},
      {"fb://page/", ""},
      {"fb://page/12a", ""},            // a page id is digits
      {"fb://page/1/../../evil", ""},
      {"twitter://user?user_id=1&x=2", ""},
      {"instagram://user?username=a/../b", ""},
      {"instagram://user?username=a@evil.example", ""},
      {"instagram://user?username=caf\xC3\xA9", ""},
      {"market://details?id=com.x#y", ""},
      {"market://details?id=com.x&referrer=y", ""},
      {"FB://page/1", ""},
      {"fb://page/" + std::string(65, '1'), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web_form_of(c.link), c.web) << c.link;
    if (!c.web.empty()) {
      EXPECT_TRUE(safe_link(c.web)) << c.web;
    }
  }
}

// A browser page cannot tell whether an app would take an app link: it opens the web address
// the opener gives it (the page link's own one, or the link's web form), and a web link as it is.
TEST(LinkFilter, ThePageOpensAnAppLinksWebAddress) {
  struct PageOpener : LinkOpener {
    std::vector<std::string> opened;
    void open_allowed(const std::string& link, const std::string& web) override { opened.push_back(page_address(link, web)); }
  };
  struct Case {
    std::string link, given, page;
  } cases[] = {
      {"fb://page/104729000000001", "", "https://www.facebook.com/104729000000001"},
      {"fb://page/104729000000001", "https://pinfall.example/page/", "https://pinfall.example/page/"},
      {"market://details?id=com.Brantoq.tolvistars", "", "https://play.google.com/store/apps/details?id=com.Brantoq.tolvistars"},
      {"https://pinfall.example/issues/", "", "https://pinfall.example/issues/"},
      {"fb://page/12a", "", "fb://page/12a"},  // no web form: the app link is all there is
      {"fb://page/1", "javascript:alert(1)", "fb://page/1"},  // a refused address never reaches the page
  };
  set_log_quiet(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " / " + c.given);
    PageOpener page;
    page.open(c.link, c.given);
    EXPECT_EQ(page.opened, std::vector<std::string>{c.page});
  }
  take_log();
}

// The same two lines as from the recording opener, this time through the desktop one: the attempt
// with its newline escaped, then the refusal.
TEST_F(DesktopLinks, ARefusedLinkIsLoggedEscapedOnOneLine) {
  fake_xdg_open();
  auto s = desktop_services();
  s->links().open("https://a.example/\nscene level1");
  Lines l = take_log();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "open https://a.example/\\nscene level1");
  EXPECT_EQ(l[1].rfind("warning: not opening", 0), 0u) << l[1];
}

// With an advert key the hub shows its banner; a level takes it off the screen, so that nothing
// playable lies under it, and the hub shows it again.
TEST_F(Adverts, TheBannerNeverCoversALevel) {
  auto svc = screenshot_services();
  svc->set_advert_key(kKey);
  engine->set_services(std::move(svc));
  AdService& ads = engine->services().ads();
  ASSERT_TRUE(engine->load("main_level"));
  frames(1);
  // Has to hold before the first overlap check, which would pass without comparing anything if the
  // banner were hidden.
  ASSERT_TRUE(ads.display().banner_visible);
  // Lists what lies under the banner, by place and object path, so that a failure names the
  // culprit. With the banner hidden the answer is empty at once, and the geometry below is not
  // reached.
  auto covered = [&](const std::string& where) {
    // Every shown button of the canvas, and the goal seen through the camera.
    Lines under;
    if (!ads.display().banner_visible) return under;
    const AdDisplay::Rect& b = AdDisplay::banner_rect;
    // The tested box is given by its centre, the banner by its lower corner. The comparisons are
    // strict, so boxes that only touch do not overlap: one centred at 100 and 40 wide ends at 120
    // and is clear of a banner starting there.
    auto overlaps = [&](float cx, float cy, float w, float h) {
      return cx + w / 2 > b.x && cx - w / 2 < b.x + b.w && cy + h / 2 > b.y && cy - h / 2 < b.y + b.h;
    };
    std::vector<Object*> order;
    canvas_order(*engine->scene(), order);
    for (Object* o : order) {
      UiRect r = ui_rect(*o);
      if (o->button && overlaps(r.cx, r.cy, r.w, r.h)) under.push_back(where + ": " + o->path());
    }
    // Scenes without a goal or a main camera skip this part.
    if (Object* goal = engine->scene()->find("Goal"); goal && main_camera()) {
      Vec3 p = goal->position();
      // The goal lives in world units, so two opposite corners are projected and turned back into
      // a centre and a size. Corners at 100 and 180 across give a centre of 140 and a width of 80.
      Vec2 lo = world_to_screen(*main_camera(), {p.x - goal->size.x / 2, p.y - goal->size.y / 2, 0});
      Vec2 hi = world_to_screen(*main_camera(), {p.x + goal->size.x / 2, p.y + goal->size.y / 2, 0});
      if (overlaps((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, hi.x - lo.x, hi.y - lo.y)) under.push_back(where + ": the goal");
    }
    return under;
  };
  EXPECT_EQ(covered("main_level"), Lines{});
  for (int n = 1; n <= 105; ++n) {
    std::string level = "level" + std::to_string(n);
    SCOPED_TRACE(level);
    // Loading must succeed before anything is checked, so a level that cannot be loaded ends the
    // whole test here.
    ASSERT_TRUE(engine->load(level));
    frames(2);
    EXPECT_FALSE(ads.display().banner_visible);
    EXPECT_EQ(covered(level), Lines{});
    // Losing opens the panel, which brings in buttons that were not shown while playing, so the
    // check is made a second time.
    UIManager::sa = 0;  // lost: the game-over panel and its buttons too
    frames(2);
    EXPECT_EQ(covered(level + " lost"), Lines{});
    // Closes an interstitial that the panel may have put up, so that it does not carry over into
    // the next level.
    ads.close_interstitial();
  }
  ASSERT_TRUE(engine->load("main_level"));
  frames(1);
  EXPECT_TRUE(ads.display().banner_visible) << "back in the hub the banner shows again";
  Lines hides;
  // The log was not emptied during this test, so it covers the whole run. Moving from level to
  // level must not hide a banner that is already hidden.
  for (auto& l : take_log())
    if (l == "ads: hide banner") hides.push_back(l);
  EXPECT_EQ(hides.size(), 1u) << "hidden once, as the first level opened";
}

}  // namespace
}  // namespace pf
