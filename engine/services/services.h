// Services outside the game: opening links, starting other apps, adverts. Each is an interface
// with a desktop implementation and a recording one (headless: the console, tests, the playtest);
// the engine holds one set. Every call is written to the diagnostic log, so the console's `log`
// shows what the game asked of the outside world.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pf {

// ---------------------------------------------------------------- links

// Opens a link with the app registered for its scheme (fb://, twitter://, market://, https://...).
// Every opener logs "open LINK" (escaped), then opens only a link that link_refusal() lets through
// and logs a warning for any other. Where nothing on the device opens the link (a desktop has no
// app for fb:// or market://), an opener that can tell opens `web_address` instead: the same page
// on the web, by default the link's web_form_of(). A failed open is logged as a warning.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  void open(const std::string& link, const std::string& web_address = "");
  // Hears how the opens since the last call ended, where the platform tells it later (a desktop's
  // xdg-open answers by its exit), and logs a failure or opens the web address. `wait`: until
  // every open has ended (tests); otherwise it never blocks.
  virtual void poll(bool wait = false) { (void)wait; }

 protected:
  // A link the filter let through; `web_address` is "" or also let through.
  virtual void open_allowed(const std::string& link, const std::string& web_address) = 0;
};

// Logs "open LINK" and keeps the links it would open, each with the web address it would give
// way to ("" for none); opens nothing.
class RecordingLinkOpener : public LinkOpener {
 public:
  std::vector<std::string> opened, web_addresses;

 protected:
  void open_allowed(const std::string& link, const std::string& web_address) override;
};

// Why a link may not be handed to the system, "" if it may: it must be valid UTF-8 with a scheme
// the game uses (https, http, mailto, and those added by allow_link_scheme), and hold no control
// characters (C0, DEL, C1), no bidirectional controls and no invisible format characters (a
// soft hyphen, zero-width characters), which could make a link read as another or hide an option.
// A web address must have "//" and a host and no user name or password; a mail link takes no
// query but a subject and a body; no link is longer than kMaxLinkBytes.
std::string link_refusal(const std::string& link);
constexpr size_t kMaxLinkBytes = 2048;
bool safe_link(const std::string& link);  // link_refusal(link).empty()
// Adds a scheme (lower case, as in "market") to those links may have.
void allow_link_scheme(const std::string& scheme);
// The https address of the page an app link shows, "" for any other link: fb://page/ID,
// twitter://user?user_id=ID, instagram://user?username=NAME and market://details?id=PACKAGE, with
// values only of the characters such values have (digits; letters, digits, '.' and '_'), so that
// no link can make it another address.
std::string web_form_of(const std::string& link);
// What a browser page opens for a link the filter let through, with the web address open() gave
// it: that address where there is one, else the link. A page cannot tell whether the device has
// an app for an app link (a desktop browser ignores fb:// or market://), and a phone hands the
// https address of an app's page to the app where it has one.
std::string page_address(const std::string& link, const std::string& web_address);
// A link as the log shows it: control characters and '\' written as escapes (\n, \t, \x1b,
// \\), so that no link can write a line of its own into the log.
std::string link_for_log(const std::string& link);

// ---------------------------------------------------------------- app launcher bridge

// A reference to an object on the far side of the bridge (a Java object reference on Android).
// Zero is no object.
struct BridgeRef {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// A call across the bridge failed (a Java exception on Android).
struct BridgeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The calls the app launcher makes, one per method, in the order it makes them. Any call may throw
// BridgeError or return an empty reference. Everything obtained is handed back with release().
class AppBridge {
 public:
  virtual ~AppBridge() = default;
  // The engine's player class.
  virtual BridgeRef player_class() = 0;
  // Its static field currentActivity: the running activity.
  virtual BridgeRef current_activity(BridgeRef player_class) = 0;
  // activity.getPackageManager()
  virtual BridgeRef package_manager(BridgeRef activity) = 0;
  // packageManager.getLaunchIntentForPackage(package); empty when no such app is installed.
  virtual BridgeRef launch_intent(BridgeRef package_manager, const std::string& package) = 0;
  // activity.startActivity(intent)
  virtual void start_activity(BridgeRef activity, BridgeRef intent) = 0;
  // Gives back a reference obtained above.
  virtual void release(BridgeRef ref) = 0;
};

// A bridge whose package manager knows only the packages in `installed` (none unless a test adds
// some). Logs every call as "launcher: ..." and keeps them in `calls`. The desktop uses it with no
// packages, so launches fall back to their web addresses.
class RecordingAppBridge : public AppBridge {
 public:
  BridgeRef player_class() override;
  BridgeRef current_activity(BridgeRef player_class) override;
  BridgeRef package_manager(BridgeRef activity) override;
  BridgeRef launch_intent(BridgeRef package_manager, const std::string& package) override;
  void start_activity(BridgeRef activity, BridgeRef intent) override;
  void release(BridgeRef ref) override;

  std::set<std::string> installed;
  std::vector<std::string> calls;
  // References handed out and not yet released.
  int outstanding() const { return int(live_.size()); }

 private:
  BridgeRef make(const std::string& what);
  void record(const std::string& call);
  uint64_t next_ = 1;
  std::vector<std::pair<uint64_t, std::string>> live_;
};

// ---------------------------------------------------------------- adverts

// What an advert service wants on screen, in reference pixels (720 x 1280, origin bottom-left).
// The window draws it over everything (as overlay rectangles: engine/platform/advert_overlay.h);
// its input closes the interstitial through
// AdService::close_interstitial() when the close box is clicked.
struct AdDisplay {
  bool banner_visible = false;
  int32_t banner_h = 0, banner_v = 0;  // the position codes the banner was asked for
  bool interstitial_visible = false;

  struct Rect {
    float x, y, w, h;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  };
  // The placeholder banner at the bottom centre, the full-screen interstitial and its close box.
  static constexpr Rect banner_rect{40, 0, 640, 100};
  static constexpr Rect interstitial_rect{0, 0, 720, 1280};
  static constexpr Rect close_rect{620, 1180, 80, 80};
};

// Banner position codes of the advert service.
constexpr int32_t kAdCentre = -10000;
constexpr int32_t kAdBottom = -50000;

// The advert service, in its own terms. The game calls set_key first; the service loads and
// shows on its own and reports nothing back.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void set_key(const std::string& key) = 0;
  virtual void initialise() = 0;
  virtual void show_banner(int32_t horizontal, int32_t vertical) = 0;
  virtual void preload_interstitial() = 0;
  virtual void show_interstitial() = 0;
  // Takes the banner off the screen. The engine calls it when a scene opens, if a banner was
  // asked for since the last hide: a banner belongs to the scene that showed it, so it never
  // covers a level's buttons or goal (the hub asks for it again as it opens).
  virtual void hide_banner() = 0;
  bool banner_up() const { return banner_up_; }

  const AdDisplay& display() const { return display_; }
  void close_interstitial() { display_.interstitial_visible = false; }

 protected:
  AdDisplay display_;
  bool banner_up_ = false;  // a banner was asked for (and shown, where the service shows one)
};

// Logs every call ("ads: set key abcd…", "ads: banner -10000 -50000", "ads: hide banner", ...) and keeps them in
// `calls`; shows nothing.
class RecordingAdService : public AdService {
 public:
  void set_key(const std::string& key) override;
  void initialise() override;
  void show_banner(int32_t horizontal, int32_t vertical) override;
  void preload_interstitial() override;
  void show_interstitial() override;
  void hide_banner() override;
  std::vector<std::string> calls;

 private:
  void record(const std::string& call);
};

// An advert key has 86 characters, each a letter, a digit, '_' or '-'.
bool valid_advert_key(const std::string& key);
// What may be shown of a key: its first 4 characters and an ellipsis.
std::string advert_key_preview(const std::string& key);

// ---------------------------------------------------------------- the set

class Services {
 public:
  // The recording set: logs everything, opens and shows nothing.
  Services();
  Services(std::unique_ptr<LinkOpener> links, std::unique_ptr<AppBridge> apps,
           std::unique_ptr<AdService> ads);
  virtual ~Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  LinkOpener& links() { return *links_; }
  AppBridge& apps() { return *apps_; }
  AdService& ads() { return *ads_; }

  // False where the game has nothing to quit to (a web page): the game offers no Quit there.
  bool can_quit() const { return can_quit_; }
  void set_can_quit(bool can) { can_quit_ = can; }

  // The advert key setting. Unless set here, it is read from the environment variable
  // PINFALL_ADS_KEY the first time adverts are asked for. nullopt: no key.
  void set_advert_key(std::optional<std::string> key);
  // The advert service when adverts are on (a valid key), else nullptr. The first call that finds
  // them off logs one line saying why; later calls are silent.
  AdService* adverts();
  // The key adverts run with ("" while they are off).
  const std::string& advert_key();

 private:
  void decide_adverts();
  std::unique_ptr<LinkOpener> links_;
  std::unique_ptr<AppBridge> apps_;
  std::unique_ptr<AdService> ads_;
  std::optional<std::string> key_;
  bool key_given_ = false;
  bool can_quit_ = true;
  bool decided_ = false;
  bool ads_on_ = false;
  std::string active_key_;
};

// The set for headless runs (the console, tests, the playtest).
std::unique_ptr<Services> recording_services();
// Placeholder adverts, offline: the banner and a closable full-screen interstitial, both drawn by
// the renderer from display(). The desktop and the page use them.
std::unique_ptr<AdService> placeholder_ads();
// The set for the game in a desktop window: SDL_OpenURL for links (after safe_link), a package
// manager that knows no apps, and placeholder adverts drawn by the renderer.
std::unique_ptr<Services> desktop_services();
// The set for screenshots: adverts drawn as the window draws them, links and apps only recorded.
std::unique_ptr<Services> screenshot_services();

}  // namespace pf
