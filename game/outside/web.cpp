#include "game/outside/web.h"

#include <cstdlib>
#include <exception>

#include "engine/engine.h"
#include "engine/core/crash.h"
#include "engine/core/i18n.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/scene/registry.h"
#include "engine/services/services.h"

namespace pf {

// The path as a player types it: the home folder as "~".
std::string web::home_as_tilde(const std::string& path, const char* home) {
  std::string h = home ? home : "";
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  if (h.size() > 1 && path.compare(0, h.size(), h) == 0 && (path.size() == h.size() || path[h.size()] == '/'))
    return "~" + path.substr(h.size());
  return path;
}

// On the desktop a report carries the crash log (which names the version), from the folder the
// hint names. The line is put together here (no catalogue holds the path), so it is set again
// when the language changes.
void web::show_crash_folder() {
  shown_settings_ = player_settings_version();
  std::string folder = crash_folder();
  if (report_hint && report_hint->text && !folder.empty())
    report_hint->text->set(translate(N_("Crash logs:")) + " " + home_as_tilde(folder, std::getenv("HOME")));
}

void web::start() {
  main_levels = false;
  if (engine().services().can_quit()) {
    show_crash_folder();
    return;
  }
  // A page: nothing to quit to, and neither crash logs nor a command line for a report, which
  // needs the version alone.
  if (quit_button) quit_button->set_active(false);
  if (hub_button) {
    Vec3 p = hub_button->local_position();
    hub_button->set_local_position({0, p.y, p.z});
  }
  if (report_hint && report_hint->text) report_hint->text->set("Pinfall " PINFALL_VERSION);
}

void web::update() {
  if (engine().services().can_quit() && shown_settings_ != player_settings_version()) show_crash_folder();
  LinkOpener& links = engine().services().links();
  // Where no app opens the page link, the page's own web address (as "Open in app" falls back to).
  if (faceboo) {
    links.open(page_link(), page_web_address);
    faceboo = false;
  }
  if (twitter) {
    links.open(twitter_link());
    twitter = false;
  }
  if (info) {
    links.open(web_site);
    info = false;
  }
  if (insta) {
    links.open(insta_link());
    insta = false;
  }
  if (This_Game01s) {
    links.open(sibling_game_link);
    This_Game01s = false;
  }
  if (This_Game02s) {
    links.open(sibling_game_link);
    This_Game02s = false;
  }
  if (Rate) {
    links.open(rate_link);
    Rate = false;
  }
  if (report) {
    links.open(report_link);
    report = false;
  }
  if (main_levels) {
    load_scene("main_level");
    main_levels = false;
  }
  if (Exit) {
    if (engine().services().can_quit()) quit();
    else load_scene("main_level");
    Exit = false;
  }
}

namespace {
// Gives back every reference obtained, whatever way the launch ends.
struct Held {
  AppBridge& bridge;
  // Room for exactly the four references launch_or_open can obtain: player class, activity,
  // package manager and intent. keep does not check the bound, so a further query there needs a
  // larger array.
  BridgeRef refs[4];
  int n = 0;
  BridgeRef keep(BridgeRef r) {
    // An empty reference is passed through but not stored, so the destructor releases only what
    // was really obtained.
    if (r) refs[n++] = r;
    return r;
  }
  ~Held() {
    // Releases in reverse order of obtaining. Each release has its own try, so one failure does
    // not keep the remaining references from being given back, and the exception does not leave
    // the destructor, which would end the program.
    for (int i = n - 1; i >= 0; --i) {
      try {
        bridge.release(refs[i]);
      } catch (const std::exception& e) {
        log_line(std::string("warning: launcher: release failed: ") + e.what());
      }
    }
  }
};
}  // namespace

bool web::launch_or_open(AppBridge& bridge, LinkOpener& links, const std::string& package,
                         const std::string& fallback) {
  bool started = false;
  // Must stand outside the try block: declared inside, it would release the references before the
  // fallback is opened.
  Held held{bridge, {}};  // released on the way out, after the fallback is opened
  try {
    BridgeRef player = held.keep(bridge.player_class());
    // Each query needs the result of the one before. An empty result makes all later ones empty
    // too, so a single test of intent covers the whole chain.
    BridgeRef activity = player ? held.keep(bridge.current_activity(player)) : BridgeRef{};
    BridgeRef pm = activity ? held.keep(bridge.package_manager(activity)) : BridgeRef{};
    BridgeRef intent = pm ? held.keep(bridge.launch_intent(pm, package)) : BridgeRef{};
    if (intent) {
      bridge.start_activity(activity, intent);
      // Set only after start_activity has returned; if that call throws, started is still false
      // and the fallback opens.
      started = true;
    }
  } catch (const std::exception&) {
    started = false;  // a failing query is not reported: the web address is opened instead
  }
  if (!started) links.open(fallback);
  return started;
}

void web::LaunchApp() {
  Services& s = engine().services();
  launch_or_open(s.apps(), s.links(), page_link(), page_web_address);
}

void web::LaunchApp2() {
  Services& s = engine().services();
  launch_or_open(s.apps(), s.links(), second_app, web_address2);
}

PF_REGISTER(web, [](TypeBuilder<web>& t) {
  // The app schemes of the links above (web addresses are allowed anyway).
  for (const char* scheme : {"fb", "twitter", "instagram", "market"}) allow_link_scheme(scheme);
  t.field("page_id", &web::page_id).field("user_id", &web::user_id).field("web_site", &web::web_site);
  t.field("account_name", &web::account_name).field("page_web_address", &web::page_web_address);
  t.field("web_address2", &web::web_address2).field("sibling_game_link", &web::sibling_game_link);
  t.field("rate_link", &web::rate_link).field("second_app", &web::second_app);
  t.field("quit_button", &web::quit_button).field("hub_button", &web::hub_button);
  t.field("report_hint", &web::report_hint);
  t.field("faceboo", &web::faceboo).field("twitter", &web::twitter).field("info", &web::info);
  t.field("insta", &web::insta).field("This_Game01s", &web::This_Game01s);
  t.field("This_Game02s", &web::This_Game02s).field("Rate", &web::Rate);
  t.field("main_levels", &web::main_levels).field("Exit", &web::Exit);
  t.field("report_link", &web::report_link).field("report", &web::report);
  t.op("faceboos", [](web& w) { w.faceboo = true; });
  t.op("twitters", [](web& w) { w.twitter = true; });
  t.op("infos", [](web& w) { w.info = true; });
  t.op("instas", [](web& w) { w.insta = true; });
  t.op("This_Game01", [](web& w) { w.This_Game01s = true; });
  t.op("This_Game02", [](web& w) { w.This_Game02s = true; });
  t.op("Rates", [](web& w) { w.Rate = true; });
  t.op("main_levelss", [](web& w) { w.main_levels = true; });
  t.op("Exits", [](web& w) { w.Exit = true; });
  t.op("reports", [](web& w) { w.report = true; });
  t.op("LaunchApp", &web::LaunchApp);
  t.op("LaunchApp2", &web::LaunchApp2);
});

}  // namespace pf
