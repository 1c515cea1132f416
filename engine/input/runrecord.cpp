/*
 * Turns a RunRecord into a single line of text and back. run_text() writes the fields in a fixed
 * order through the put_ helpers, and parse_run() cuts the line at ';' and reads each field
 * through the matching get_ helper, so a change to one side needs the same change on the other.
 * Floats travel as their raw bits, which keeps them exact. run_from_link() strips a link's prefix
 * and hands the rest to parse_run(). While recording, add_other_frame() takes the frames that the
 * inline add_frame() cannot simply count onto the last run.
 */
#include "engine/input/runrecord.h"

#include <cstdio>
#include <cstring>

namespace pf {

namespace {

constexpr const char* kMagic = "pfrun1";

// Copies the bits instead of converting the number, so 0.5f becomes 0x3f000000 and comes back
// identical through float_of().
uint32_t bits_of(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float float_of(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Highest digit first, and only the low `digits` hex digits of v: 0x1ab with 2 digits gives "ab".
void put_hex(std::string& out, uint64_t v, int digits) {
  static const char* hex = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += hex[(v >> (4 * i)) & 15];
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly `digits` hex digits from s at i.
bool get_hex(const std::string& s, size_t& i, int digits, uint64_t& v) {
  // Checking the length first keeps the loop inside s. On failure i stays where it was, but v may
  // already hold part of a number.
  if (i + size_t(digits) > s.size()) return false;
  v = 0;
  for (int k = 0; k < digits; ++k) {
    int d = hex_digit(s[i + size_t(k)]);
    if (d < 0) return false;
    v = v << 4 | uint64_t(d);
  }
  i += size_t(digits);
  return true;
}

// None of the format's separators (; = , : *) nor the escape sign ~ may be added here: split() and
// unescape() rely on names never containing them raw.
bool plain(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// "a b" becomes "a~20b", and a ~ in the name becomes ~7e, so a ~ in the text can only start an
// escape.
void put_escaped(std::string& out, const std::string& s) {
  for (char c : s) {
    if (plain(c)) {
      out += c;
    } else {
      out += '~';
      put_hex(out, uint8_t(c), 2);
    }
  }
}

// Strict: a raw character that put_escaped() would have escaped, or a ~ without two hex digits
// after it, fails. `out` may then hold the part read so far.
bool unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '~') {
      ++i;
      uint64_t v;
      if (!get_hex(s, i, 2, v)) return false;
      out += char(v);
    } else if (plain(s[i])) {
      out += s[i++];
    } else {
      return false;
    }
  }
  return true;
}

bool get_count(const std::string& s, uint64_t& v, uint64_t max) {
  // Twelve digits stay far below the limit of 64 bits, so the sum cannot overflow before it is
  // compared with max. Signs and spaces fail too.
  if (s.empty() || s.size() > 12) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  return v <= max;
}

// Returns at least one part: an empty string gives one empty part, and "a,,b" gives three. Callers
// for which empty means no entries must test for that themselves.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// Indexed by the numeric value of TouchPhase when writing and searched for that index when
// reading, so reordering the letters or the enum changes what stored runs mean.
const char kPhases[] = "bmsec";  // Began, Moved, Stationary, Ended, Canceled

void put_event(std::string& out, const RunEvent& e) {
  out += char(e.kind);
  switch (e.kind) {
    case RunEvent::Touch:
      out += char('0' + e.id);
      out += kPhases[int(e.phase)];
      put_hex(out, bits_of(e.pos.x), 8);
      put_hex(out, bits_of(e.pos.y), 8);
      break;
    case RunEvent::Pad:
      out += e.down ? 'd' : 'u';
      put_escaped(out, e.name);
      break;
    case RunEvent::Axis:
      put_hex(out, bits_of(e.value), 8);
      put_escaped(out, e.name);
      break;
    case RunEvent::PadGone: break;
    // KeyDown, KeyUp and FocusLost are just the kind's letter and the name.
    default: put_escaped(out, e.name); break;
  }
}

bool get_event(const std::string& s, RunEvent& e) {
  if (s.empty()) return false;
  size_t i = 1;
  uint64_t v = 0;
  switch (s[0]) {
    case 'T': {
      // The kind, the id digit, the phase letter and two floats of 8 digits: 1 + 1 + 1 + 8 + 8 =
      // 19.
      if (s.size() != 19 || s[1] < '0' || s[1] > '9') return false;
      e.kind = RunEvent::Touch;
      e.id = s[1] - '0';
      const char* p = std::strchr(kPhases, s[2]);
      // strchr also finds the terminating zero, so a zero character in s would pass as a sixth
      // phase without the test of *p.
      if (!p || !*p) return false;
      e.phase = TouchPhase(p - kPhases);
      i = 3;
      if (!get_hex(s, i, 8, v)) return false;
      e.pos.x = float_of(uint32_t(v));
      if (!get_hex(s, i, 8, v)) return false;
      e.pos.y = float_of(uint32_t(v));
      return true;
    }
    case 'K':
    case 'U':
      e.kind = RunEvent::Kind(s[0]);
      return unescape(s.substr(1), e.name) && !e.name.empty();
    case 'P':
      if (s.size() < 3 || (s[1] != 'd' && s[1] != 'u')) return false;
      e.kind = RunEvent::Pad;
      e.down = s[1] == 'd';
      return unescape(s.substr(2), e.name) && !e.name.empty();
    case 'A':
      e.kind = RunEvent::Axis;
      // i starts at 1, after the kind, and get_hex() moves it to 9, where the name begins.
      if (!get_hex(s, i, 8, v)) return false;
      e.value = float_of(uint32_t(v));
      return unescape(s.substr(i), e.name) && !e.name.empty();
    case 'G':
      e.kind = RunEvent::PadGone;
      return s.size() == 1;
    case 'F':
      e.kind = RunEvent::FocusLost;
      // Digits are never escaped, so the text is taken as it is. Unlike the other names this one
      // may be empty.
      e.name = s.substr(1);
      for (char c : e.name)
        if (c < '0' || c > '9') return false;
      return true;
    default: return false;
  }
}

}  // namespace

void RunRecord::add_other_frame(float real_dt) {
  if (overflow) return;
  // The frame after number kMaxFrames sets the flag; from then on neither frames nor dt grows, so
  // their totals still agree.
  if (frames >= kMaxFrames) {
    overflow = true;
    return;
  }
  ++frames;
  uint32_t b = bits_of(real_dt);
  // Compares bits, not values, so 0.0 and -0.0 start separate runs and a NaN can still match
  // itself.
  if (!dt.empty() && dt.back().first == b) ++dt.back().second;
  else dt.push_back({b, 1});
}

// Walks the runs, taking each one's length off k. With runs of 3 and 2 frames, k = 4 passes the
// first, becomes 1 and lands in the second.
float RunRecord::frame_dt(uint32_t k) const {
  for (const auto& [b, n] : dt) {
    if (k < n) return float_of(b);
    k -= n;
  }
  return 1.0f / 60.0f;
}

std::string run_text(const RunRecord& r) {
  std::string out = kMagic;
  out += ";s=";
  put_escaped(out, r.scene);
  out += ";f=";
  put_hex(out, r.file_id, 16);
  out += ";r=";
  for (uint32_t w : r.random.s) put_hex(out, w, 8);
  out += ";c=";
  put_hex(out, bits_of(r.scale), 8);
  // A held of -1 is written as "-1", which parse_run() refuses because get_count() takes digits
  // only.
  out += ";h=" + std::to_string(r.held);
  out += ";n=" + std::to_string(r.frames);
  out += ";d=";
  for (size_t i = 0; i < r.dt.size(); ++i) {
    if (i) out += ',';
    put_hex(out, r.dt[i].first, 8);
    out += '*' + std::to_string(r.dt[i].second);
  }
  out += ";e=";
  uint32_t at = 0;
  for (size_t i = 0; i < r.events.size(); ++i) {
    if (i) out += ',';
    // Events at frames 3, 3 and 10 are written with 3, 0 and 7. They must be in frame order: the
    // subtraction is unsigned and would wrap to a huge number.
    out += std::to_string(r.events[i].frame - at) + ':';
    at = r.events[i].frame;
    put_event(out, r.events[i]);
  }
  out += ";x=";
  put_escaped(out, r.note);
  return out;
}

bool parse_run(const std::string& text, RunRecord& out, std::string& error) {
  // Everything is read into r and moved to `out` at the end, so a failed parse leaves the caller's
  // record as it was.
  RunRecord r;
  std::vector<std::string> parts = split(text, ';');
  if (parts.empty() || parts[0] != kMagic) {
    error = text.compare(0, 5, "pfrun") == 0 ? "a run of another version (this game reads " + std::string(kMagic) + ")"
                                             : "not a recorded run (it does not start with " + std::string(kMagic) + ")";
    return false;
  }
  // n must come before d and e, whose checks compare against r.frames.
  const char* order = "sfrchndex";
  if (parts.size() != 10) {
    error = "a run has 9 fields after " + std::string(kMagic) + ", this one " + std::to_string(parts.size() - 1);
    return false;
  }
  for (size_t k = 1; k < parts.size(); ++k) {
    const std::string& p = parts[k];
    if (p.size() < 2 || p[0] != order[k - 1] || p[1] != '=') {
      error = std::string("field ") + std::to_string(k) + " must be " + order[k - 1] + "=...";
      return false;
    }
    std::string v = p.substr(2);
    size_t i = 0;
    uint64_t n = 0;
    bool ok = true;
    switch (p[0]) {
      case 's': ok = unescape(v, r.scene) && !r.scene.empty(); break;
      case 'f': ok = v.size() == 16 && get_hex(v, i, 16, r.file_id); break;
      case 'r':
        ok = v.size() == 32;
        // The comma expression stores n even when get_hex() fails; that does no harm, as the
        // failure ends the loop and r is dropped.
        for (int w = 0; ok && w < 4; ++w) ok = get_hex(v, i, 8, n), r.random.s[w] = uint32_t(n);
        break;
      case 'c': ok = v.size() == 8 && get_hex(v, i, 8, n), r.scale = float_of(uint32_t(n)); break;
      case 'h': ok = get_count(v, n, 7), r.held = int(n); break;
      case 'n': ok = get_count(v, n, RunRecord::kMaxFrames), r.frames = uint32_t(n); break;
      case 'd': {
        uint64_t total = 0;
        for (const std::string& run : split(v, ',')) {
          // A run of no frames has an empty list, which split() returns as one empty part. The
          // total then stays 0 and must still match n.
          if (v.empty()) break;
          size_t star = run.find('*');
          size_t j = 0;
          uint64_t b = 0, c = 0;
          // The star must sit right after 8 digits, so the count starts at 9. A count of 0 is
          // refused.
          ok = star == 8 && get_hex(run, j, 8, b) && get_count(run.substr(9), c, RunRecord::kMaxFrames) && c > 0;
          if (!ok) break;
          total += c;
          r.dt.push_back({uint32_t(b), uint32_t(c)});
        }
        // Runs of 3 and 2 frames need n=5.
        if (ok && total != r.frames) {
          error = "the frame times cover " + std::to_string(total) + " frames, not the run's " + std::to_string(r.frames);
          return false;
        }
        break;
      }
      case 'e': {
        uint64_t at = 0;
        if (v.empty()) break;
        for (const std::string& ev : split(v, ',')) {
          size_t colon = ev.find(':');
          RunEvent e;
          ok = colon != std::string::npos && get_count(ev.substr(0, colon), n, RunRecord::kMaxFrames) &&
               get_event(ev.substr(colon + 1), e);
          at += n;
          // Equal is allowed: an event's frame counts the frames run before it, so one that came
          // after the last frame has at == r.frames.
          if (ok && at > r.frames) {
            error = "event " + std::to_string(r.events.size() + 1) + " comes after the run's last frame";
            return false;
          }
          if (!ok) {
            error = "event " + std::to_string(r.events.size() + 1) + " (" + ev.substr(0, 40) + ") is not an event";
            return false;
          }
          e.frame = uint32_t(at);
          r.events.push_back(std::move(e));
        }
        break;
      }
      case 'x': ok = unescape(v, r.note); break;
    }
    if (!ok) {
      error = std::string("field ") + p[0] + " is damaged";
      return false;
    }
  }
  out = std::move(r);
  return true;
}

namespace {
KeptRunFinder g_finder = nullptr;
}
void set_kept_run_finder(KeptRunFinder f) { g_finder = f; }
bool find_kept_run(const std::string& level, KeptRunPlace& out, std::string& error) {
  if (!g_finder) {
    error = "this game keeps no runs";
    return false;
  }
  return g_finder(level, out, error);
}

bool run_from_link(const std::string& fragment, RunRecord& out, std::string& error) {
  // compare() on an empty fragment is well defined and simply does not match, so it ends in the
  // error below.
  std::string f = fragment.compare(0, 1, "#") == 0 ? fragment.substr(1) : fragment;
  if (f.compare(0, 7, "replay=") != 0) {
    error = "the link holds no replay (#replay=...)";
    return false;
  }
  return parse_run(f.substr(7), out, error);
}

uint64_t file_identity(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return 0;
  uint64_t h = 1469598103934665603ull;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
    for (size_t i = 0; i < n; ++i) {
      // Without the cast, a byte above 127 would be sign-extended where char is signed and flip
      // the upper bits of h, giving different identities on different platforms.
      h ^= uint8_t(buf[i]);
      h *= 1099511628211ull;
    }
  std::fclose(in);
  return h;
}

}  // namespace pf
