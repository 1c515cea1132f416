/*
 * Filters links before they leave the game, records what is asked of other apps and of the advert
 * service, and decides from a key whether adverts run. A link goes through LinkOpener::open(),
 * which logs it, puts it through link_refusal() and passes it to the subclass's open_allowed()
 * with a web address that met the same filter. The filter reads one scheme list shared by the
 * whole process, which allow_link_scheme() extends. Services owns one opener, one bridge and one
 * advert service, and puts off the advert decision until adverts() or advert_key() is first
 * called. The placeholder advert service opens nothing itself: it sets flags in display_ for the
 * renderer to read.
 */
#include "engine/services/services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/numparse.h"

namespace pf {

// ---------------------------------------------------------------- links

namespace {

// The list is built on the first call, so a scheme can be added even during static initialisation.
// Callers get a reference to the one list, not a copy, which is how an added scheme reaches
// link_refusal().
std::vector<std::string>& link_schemes() {
  static std::vector<std::string> schemes{"https", "http", "mailto"};
  return schemes;
}

// The code point that starts at s[i] (i moves past it), or -1 for bytes that are not UTF-8:
// a stray continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF.
long next_code_point(const std::string& s, size_t& i) {
  unsigned char c = s[i++];
  if (c < 0x80) return c;
  // The lead byte tells how many continuation bytes follow, and the mask 0x3F >> more keeps its
  // payload bits. For E2 80 A6, more is 2 and the mask 0x0F, so cp goes 0x2, 0x80, 0x2026.
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (more < 0 || c >= 0xF5) return -1;
  long cp = c & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    // The bounds test comes first, so a sequence cut off by the end of the string is refused
    // without reading past it.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // Indexed by the number of continuation bytes: the smallest code point that needs that length.
  // C0 80 decodes to 0, below 0x80, and is refused as overlong.
  static const long kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

// Characters that show nothing or change how the text around them reads.
bool hidden(long cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||  // C0, DEL, C1
         cp == 0xAD ||                                 // soft hyphen
         cp == 0x61C || cp == 0x180E ||                // Arabic letter mark, Mongolian vowel separator
         (cp >= 0x200B && cp <= 0x200F) ||             // zero-width characters, left/right marks
         (cp >= 0x2028 && cp <= 0x202E) ||             // line and paragraph separators, embeddings
         (cp >= 0x2060 && cp <= 0x206F) ||             // word joiner, invisible operators, isolates
         cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB);
}

// http and https: "//", a host (a name, an address or [an IPv6 address]) and an optional port,
// with no user name or password ahead of the host.
std::string web_refusal(const std::string& link, size_t colon) {
  // The caller has found the colon, so colon + 1 is at most the link's size and compare() cannot
  // throw. Passing this test also makes colon + 3 a valid start for the host.
  if (link.compare(colon + 1, 2, "//") != 0) return "a web address needs '//' and a host after its scheme";
  size_t start = colon + 3;
  size_t end = link.find_first_of("/?#", start);
  std::string authority = link.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (authority.find('@') != std::string::npos) return "a web address may not hold a user name or password";
  std::string host = authority, port;
  if (!host.empty() && host[0] == '[') {
    size_t close = host.find(']');
    // Position 1 is just after '['. close == 1 means empty brackets, and the first character
    // outside the hex digits, ':' and '.' has to be the closing bracket itself.
    if (close == std::string::npos || close == 1 ||
        host.find_first_not_of("0123456789abcdefABCDEF:.", 1) != close)
      return "a web address needs a host";
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else {
    size_t c = host.find(':');
    if (c != std::string::npos) {
      port = host.substr(c);
      host = host.substr(0, c);
    }
    // Letters, digits, '.' and '-', and letters beyond ASCII (a name in its own script).
    bool name = !host.empty();
    // Bytes from 0x80 up are accepted without decoding because link_refusal() has already checked
    // the whole link as UTF-8 and ruled out hidden characters. A backslash or a space fails here.
    for (unsigned char ch : host) name = name && (std::isalnum(ch) || ch == '.' || ch == '-' || ch >= 0x80);
    if (!name) return "a web address needs a host";
  }
  // After a host name, port still begins with its ':', so sizes 2 to 6 mean one to five digits.
  // ":8080" has size 5 and passes; a lone ":" is refused.
  if (!port.empty() && (port.size() < 2 || port.size() > 6 || port.find_first_not_of("0123456789", 1) != std::string::npos))
    return "a web address has a port of digits after ':'";
  return "";
}

// mailto: the addresses, then only a subject and a body (no attachment, no other headers).
std::string mail_refusal(const std::string& link, size_t colon) {
  size_t q = link.find('?', colon + 1);
  if (q == std::string::npos) return "";
  for (size_t at = q + 1; at <= link.size();) {
    size_t amp = link.find('&', at);
    if (amp == std::string::npos) amp = link.size();
    // Taking the nearer of '=' and '&' keeps a field without a value from running into the next
    // one: in "subject&body=x" the first name is "subject". Names are not percent-decoded, so
    // "%62ody" is refused.
    std::string field = link.substr(at, std::min(link.find('=', at), amp) - at);
    for (char& c : field) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (field != "subject" && field != "body") return "a mail link takes only a subject and a body";
    at = amp + 1;
  }
  return "";
}

}  // namespace

// A scheme already listed is not added twice. It is stored as given, and link_refusal() compares
// it with a lower-cased scheme, so an entry with capitals would match no link.
void allow_link_scheme(const std::string& scheme) {
  auto& v = link_schemes();
  if (std::find(v.begin(), v.end(), scheme) == v.end()) v.push_back(scheme);
}

// The checks run in a fixed order: size, then characters, then scheme, then the rules of that
// scheme. The later parsers rely on the earlier steps. Schemes added by allow_link_scheme() get no
// check of their own beyond the shared ones.
std::string link_refusal(const std::string& link) {
  if (link.empty()) return "it is empty";
  if (link.size() > kMaxLinkBytes) return "it is longer than " + std::to_string(kMaxLinkBytes) + " bytes";
  // next_code_point() moves i itself, by at least one byte per call, so the loop always ends.
  for (size_t i = 0; i < link.size();) {
    long cp = next_code_point(link, i);
    if (cp < 0) return "it is not UTF-8 text";
    if (hidden(cp)) return "it holds control or invisible characters";
  }
  // The scheme is what comes before the first ':', in any case.
  size_t colon = link.find(':');
  // Without a colon the scheme is empty and refused just below, so web_refusal() and
  // mail_refusal() never receive npos.
  std::string scheme = colon == std::string::npos ? "" : link.substr(0, colon);
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  const auto& v = link_schemes();
  if (scheme.empty() || std::find(v.begin(), v.end(), scheme) == v.end())
    return "its scheme is not one the game uses (" + [&] {
      std::string list;
      for (auto& x : v) list += (list.empty() ? "" : ", ") + x;
      return list;
    }() + ")";
  if (scheme == "http" || scheme == "https") return web_refusal(link, colon);
  if (scheme == "mailto") return mail_refusal(link, colon);
  return "";
}

bool safe_link(const std::string& link) { return link_refusal(link).empty(); }

// Logging comes before the filter, so a refused link still leaves its "open" line, followed by the
// warning with the reason.
void LinkOpener::open(const std::string& link, const std::string& web_address) {
  log_line("open " + link_for_log(link));
  std::string why = link_refusal(link);
  if (!why.empty()) {
    log_line("warning: not opening the link: " + why);
    return;
  }
  std::string web = web_address.empty() ? web_form_of(link) : web_address;
  // A web address that fails the filter is dropped, but the link itself still opens. A refused
  // address from the caller is not replaced by web_form_of(link).
  if (!web.empty() && !safe_link(web)) web.clear();
  open_allowed(link, web);
}

namespace {
// The value after `prefix` when the link is prefix + value and every character of the value is
// one of `allowed` or a letter or digit (digits only when `digits_only`); "" otherwise.
std::string value_after(const std::string& link, const char* prefix, bool digits_only) {
  std::string_view p(prefix);
  // The prefix must match exactly, case included, and the value must be 1 to 64 bytes long. An
  // empty result therefore stands for no match as well as for a bad value.
  if (link.compare(0, p.size(), p) != 0 || link.size() == p.size() || link.size() - p.size() > 64) return "";
  std::string v = link.substr(p.size());
  for (unsigned char c : v) {
    // The test c < 0x80 keeps isalnum() to ASCII whatever the locale. '&', '=', '/' and '%' are
    // all refused, so a value cannot add a parameter or a path to the address it is put into.
    bool ok = digits_only ? std::isdigit(c) != 0 : (c < 0x80 && (std::isalnum(c) || c == '.' || c == '_'));
    if (!ok) return "";
  }
  return v;
}
}  // namespace

std::string web_form_of(const std::string& link) {
  struct Form {
    const char* app;
    bool digits;
    const char* web;
    const char* after;
  };
  static const Form forms[] = {
      {"fb://page/", true, "https://www.facebook.com/", ""},
      {"twitter://user?user_id=", true, "https://twitter.com/intent/user?user_id=", ""},
      {"instagram://user?username=", false, "https://www.instagram.com/", "/"},
      {"market://details?id=", false, "https://play.google.com/store/apps/details?id=", ""},
  };
  for (const Form& f : forms) {
    std::string v = value_after(link, f.app, f.digits);
    if (!v.empty()) return f.web + v + f.after;
  }
  return "";
}

std::string page_address(const std::string& link, const std::string& web_address) {
  return web_address.empty() ? link : web_address;
}

std::string link_for_log(const std::string& link) {
  std::string out;
  out.reserve(link.size());
  for (unsigned char c : link) {
    // Doubling the backslash keeps a link that really contains '\' and 'n' distinct in the log
    // from one whose newline was escaped.
    if (c == '\\') out += "\\\\";
    else append_escaped(out, c);
  }
  return out;
}

// Both lists grow together, so the same index gives a link and its web address. Refused links
// never get here, because open() returns first.
void RecordingLinkOpener::open_allowed(const std::string& link, const std::string& web_address) {
  opened.push_back(link);
  web_addresses.push_back(web_address);
}

// ---------------------------------------------------------------- app bridge

void RecordingAppBridge::record(const std::string& call) {
  log_line("launcher: " + call);
  calls.push_back(call);
}

// Ids start at 1 and are not reused, so 0 stays free to mean no object. The label is kept so that
// release() can name what was given back.
BridgeRef RecordingAppBridge::make(const std::string& what) {
  BridgeRef r{next_++};
  live_.emplace_back(r.id, what);
  return r;
}

BridgeRef RecordingAppBridge::player_class() {
  record("playerClass");
  return make("playerClass");
}

BridgeRef RecordingAppBridge::current_activity(BridgeRef) {
  record("currentActivity");
  return make("activity");
}

BridgeRef RecordingAppBridge::package_manager(BridgeRef) {
  record("getPackageManager");
  return make("packageManager");
}

BridgeRef RecordingAppBridge::launch_intent(BridgeRef, const std::string& package) {
  // Looked up before recording so that the one logged line can carry the outcome. A missing
  // package yields an empty reference, which is not entered in live_ and so does not count as
  // outstanding.
  bool there = installed.count(package) > 0;
  record("getLaunchIntentForPackage " + package + (there ? "" : " -> none"));
  return there ? make("intent") : BridgeRef{};
}

void RecordingAppBridge::start_activity(BridgeRef, BridgeRef) { record("startActivity"); }

// An id that is not live, such as one released twice or the empty reference, is recorded as
// unknown instead of throwing.
void RecordingAppBridge::release(BridgeRef ref) {
  auto it = std::find_if(live_.begin(), live_.end(), [&](const auto& p) { return p.first == ref.id; });
  if (it == live_.end()) {
    record("release unknown reference");
    return;
  }
  // Recorded before the erase, which invalidates the iterator and destroys the label.
  record("release " + it->second);
  live_.erase(it);
}

// ---------------------------------------------------------------- adverts

bool valid_advert_key(const std::string& key) {
  if (key.size() != 86) return false;
  for (unsigned char c : key) {
    // Spelled-out ranges keep the test to ASCII; isalnum() would depend on the locale.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string advert_key_preview(const std::string& key) {
  return key.substr(0, std::min<size_t>(4, key.size())) + "\xE2\x80\xA6";  // "…"
}

void RecordingAdService::record(const std::string& call) {
  log_line("ads: " + call);
  calls.push_back(call);
}
void RecordingAdService::set_key(const std::string& key) { record("set key " + advert_key_preview(key)); }
void RecordingAdService::initialise() { record("initialise"); }
// Marks the banner as up whether or not a key was set, unlike the placeholder service, and leaves
// display() untouched.
void RecordingAdService::show_banner(int32_t h, int32_t v) {
  record("banner " + std::to_string(h) + " " + std::to_string(v));
  banner_up_ = true;
}
void RecordingAdService::hide_banner() {
  record("hide banner");
  banner_up_ = false;
}
void RecordingAdService::preload_interstitial() { record("preload interstitial"); }
void RecordingAdService::show_interstitial() { record("show interstitial"); }

// ---------------------------------------------------------------- the set

Services::Services()
    : Services(std::make_unique<RecordingLinkOpener>(), std::make_unique<RecordingAppBridge>(),
               std::make_unique<RecordingAdService>()) {}

// Takes ownership of all three. None may be null, since links(), apps() and ads() dereference them
// unchecked.
Services::Services(std::unique_ptr<LinkOpener> links, std::unique_ptr<AppBridge> apps,
                   std::unique_ptr<AdService> ads)
    : links_(std::move(links)), apps_(std::move(apps)), ads_(std::move(ads)) {}

// Clearing decided_ makes the next adverts() or advert_key() decide afresh. key_given_ stays true
// from here on, so passing nullopt turns adverts off even when the environment variable holds a
// valid key.
void Services::set_advert_key(std::optional<std::string> key) {
  key_ = std::move(key);
  key_given_ = true;
  decided_ = false;
}

void Services::decide_adverts() {
  if (decided_) return;
  // Set before the outcome is known, so the off case is final too and its log line appears once
  // per decision, until set_advert_key() is called again.
  decided_ = true;
  if (!key_given_) {
    const char* env = std::getenv("PINFALL_ADS_KEY");
    if (env) key_ = std::string(env);
    else key_.reset();
  }
  // Clears the previous outcome first, so that replacing a valid key with an invalid one does not
  // leave adverts on with the old key.
  ads_on_ = false;
  active_key_.clear();
  if (!key_ || key_->empty()) {
    log_line("ads: off (PINFALL_ADS_KEY is not set)");
  } else if (!valid_advert_key(*key_)) {
    // The key itself is never shown, not even in part: it may be a real key pasted wrongly.
    log_line("warning: ads: off (PINFALL_ADS_KEY is not 86 letters, digits, '_' or '-')");
  } else {
    ads_on_ = true;
    active_key_ = *key_;
  }
  key_.reset();  // what is needed is kept in active_key_
}

// Hands out the service only when the key passed, whereas ads() returns it regardless. The key is
// not given to the service here; the caller gets it from advert_key().
AdService* Services::adverts() {
  decide_adverts();
  return ads_on_ ? ads_.get() : nullptr;
}

// The reference is to the member itself, so its text changes if a new key is set and decided on
// later.
const std::string& Services::advert_key() {
  decide_adverts();
  return active_key_;
}

std::unique_ptr<Services> recording_services() { return std::make_unique<Services>(); }

namespace {

// Placeholder adverts, offline: the banner at the bottom centre and a closable full-screen
// interstitial, both drawn by the renderer from display().
class PlaceholderAdService : public AdService {
 public:
  // Only the fact that a key was given is kept, not the key.
  void set_key(const std::string& key) override {
    log_line("ads: set key " + advert_key_preview(key));
    keyed_ = true;
  }
  void initialise() override {
    log_line("ads: initialise");
    initialised_ = true;
  }
  void show_banner(int32_t h, int32_t v) override {
    log_line("ads: banner " + std::to_string(h) + " " + std::to_string(v));
    // Without a key the request is logged and dropped, leaving both the display and banner_up_ as
    // they were.
    if (!keyed_) return;
    display_.banner_visible = true;
    display_.banner_h = h;
    display_.banner_v = v;
    banner_up_ = true;
  }
  void hide_banner() override {
    log_line("ads: hide banner");
    display_.banner_visible = false;
    banner_up_ = false;
  }
  void preload_interstitial() override {
    log_line("ads: preload interstitial");
    if (keyed_ && initialised_) loaded_ = true;  // nothing to fetch offline
  }
  // Each interstitial needs its own preload: set_key, initialise, preload, show puts one up, and a
  // second show without another preload does nothing. Two preloads in a row still allow only one
  // show.
  void show_interstitial() override {
    log_line("ads: show interstitial");
    if (!loaded_) return;  // not ready: nothing is shown
    loaded_ = false;
    display_.interstitial_visible = true;
  }

 private:
  bool keyed_ = false, initialised_ = false, loaded_ = false;
};

}  // namespace

std::unique_ptr<AdService> placeholder_ads() { return std::make_unique<PlaceholderAdService>(); }

// Uses the placeholder adverts because the recording service never fills in display(), which would
// leave the renderer no advert to draw.
std::unique_ptr<Services> screenshot_services() {
  return std::make_unique<Services>(std::make_unique<RecordingLinkOpener>(), std::make_unique<RecordingAppBridge>(),
                                    placeholder_ads());
}

}  // namespace pf
