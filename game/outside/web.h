// The links menu: the studio's social pages and web site, the store pages of the sibling games,
// back to the hub, quit; and two buttons that start another app, falling back to a web address
// when the app is not there.
//
// The account values and the store links are settings of the scene; the link forms of the
// social pages are fixed here. Where the platform has nothing to quit to (a web page), the Quit
// button is hidden and Exit goes back to the hub instead.
#pragma once
#include <string>

#include "engine/scene/component.h"

namespace pf {

class AppBridge;
class LinkOpener;

class web : public Component {
 public:
  // Settings (account values).
  std::string page_id;           // fb://page/<page_id>
  std::string user_id;           // twitter://user?user_id=<user_id>
  std::string web_site;          // the studio's web site
  std::string account_name;      // instagram://user?username=<account_name>
  std::string page_web_address;  // the page on the web, when the page's app is missing
  std::string web_address2;      // where LaunchApp2 goes when its app is missing
  std::string sibling_game_link = "market://details?id=com.Brantoq.murrafen";  // This_Game01/02
  std::string rate_link = "market://details?id=com.Brantoq.tolvistars";        // Rates
  std::string second_app = "com.google.playstore";                              // LaunchApp2's app
  std::string report_link = PINFALL_BUG_URL;  // "Report a problem": the build's one address for it
  Object* quit_button = nullptr;  // hidden where the platform cannot quit
  Object* hub_button = nullptr;   // Quit's neighbour, then alone in the row: moved to its middle
  Object* report_hint = nullptr;  // what to send with a report: the crash logs' folder, in a page the version

  // Request flags, raised by the buttons and served by the next frame step in this order.
  bool faceboo = false;
  bool twitter = false;
  bool info = false;
  bool insta = false;
  bool This_Game01s = false;
  bool This_Game02s = false;
  bool Rate = false;
  bool main_levels = false;
  bool Exit = false;
  bool report = false;

  std::string page_link() const { return "fb://page/" + page_id; }
  std::string twitter_link() const { return "twitter://user?user_id=" + user_id; }
  std::string insta_link() const { return "instagram://user?username=" + account_name; }

  void start() override;
  void update() override;

  static std::string home_as_tilde(const std::string& path, const char* home);

  // Acting at once, not at the next frame step.
  void LaunchApp();
  void LaunchApp2();

  // Starts the app `package` through the bridge; if it is not there or the bridge fails, opens
  // `fallback` instead. Then releases whatever it obtained from the bridge (also after a
  // fallback: open first, release after). True if the app started.
  static bool launch_or_open(AppBridge& bridge, LinkOpener& links, const std::string& package,
                             const std::string& fallback);

 private:
  void show_crash_folder();
  unsigned shown_settings_ = ~0u;
};

}  // namespace pf
