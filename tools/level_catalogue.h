// The level catalogue: one CSV row per level (tools/levels.csv). The level generator expands each
// row into a scene; the tests read the same rows to check the levels against them.
//
// Columns (in this order, a header line first; '#' lines and blank lines are skipped):
//   level     1..105
//   chapter   1..3 (levels 1-35, 36-70, 71-105)
//   kind      launcher | drop | paddle
//   layout    the layout family (see kLayouts)
//   rows      pin rows (density)
//   gap       horizontal distance between neighbouring pins of a row, world units
//   pin_r     pin radius
//   pegs      coloured pegs: letters of the mix and a count, "rgb:6" ('r' red, 'g' green,
//             'b' blue, 'y' yellow, 'x' bluered, 's' soorati, 'v' banafsh); "-" for none
//   z         carrier speed (its sign is the first direction)
//   goal_x    centre of the goal's mouth in the floor
//   goal_w    width of the goal's mouth
//   sec       seconds from the goal contact to the win
//   props     "-" or '+'-joined items: bars=N@TURN (rotating bars), shake=N (shaking clusters),
//             house=N (houses), lips (shaking lips at the goal), wheel=TURN (a turning pin wheel),
//             fall=K (gravity K times the usual, 1..3), kick=N (roofs over a paddle's lane),
//             bumpers=N (springy posts), springy (every pin throws the ball back harder),
//             dead (the boards take the ball's bounce)
//   gain      paddle follow gain, at least 6 (paddle levels; 0 elsewhere)
//   paddle_w  paddle width, 1.2 to 6 (paddle levels; 0 elsewhere)
//   wobble    paddle wobble in degrees (paddle levels; 0 elsewhere)
//   bg        background sprite of the chapter (bg1, bg2, bg3)
//   tint      pin tint "#RRGGBB"
#pragma once
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pf::levels {

inline const std::vector<std::string> kLayouts = {
    "lattice",    // staggered rows
    "grid",       // aligned columns: the ball drops down channels
    "funnel",     // two boards from the walls down to a mouth, then pins
    "arcs",       // umbrellas that throw the ball sideways
    "columns",    // walls of pins with gaps
    "bars",       // a lattice broken by rotating bars
    "shakers",    // a lattice with clusters of pins that shake
    "split",      // a divider splits the field in two
    "diamond",    // diamond-shaped clusters
    "zigzag",     // long ramps from alternate walls
    "rings",      // rings of pins
    "wheel",      // a turning wheel of pins above a lattice
    "pyramid",    // one apex, each row a pin wider
    "thinning",   // close pins at the top, ever fewer lower down
    "spiral",     // a spiral of pins round the middle
    "hourglass",  // the walls close in to a waist and open out again
    "stairs",     // short steps down across the field and back
    "maze",       // short bars at alternating slants
    "channels",   // a roof splits the ball into lanes, a funnel merges them
    "bins",       // bins low in the field with turning gates
    "guarded",    // pins each under a bar that guards it from above
    "bunker",     // the goal under a roof: the ball comes in from the side
    "bumpers",    // big springy posts among sparse pins
};

// Paddles: wider than the ball (0.9 across) with room to spare, and a follow gain that keeps up
// with a finger (at 6 the paddle closes half the distance to it in about 0.12 s).
constexpr float kMinPaddleWidth = 1.2f;
constexpr float kMinPaddleGain = 6.0f;

struct LevelRow {
  int level = 0;
  int chapter = 0;
  std::string kind;
  std::string layout;
  int rows = 0;
  float gap = 0;
  float pin_r = 0;
  std::string pegs;
  float z = 0;
  float goal_x = 0;
  float goal_w = 0;
  float sec = 0;
  std::string props;
  float gain = 0;
  float paddle_w = 0;
  float wobble = 0;
  std::string bg;
  std::string tint;
  // The row's cells after the level number, as written: what makes two levels the same.
  std::string signature;
};

inline int chapter_of(int level) { return level <= 35 ? 1 : level <= 70 ? 2 : 3; }

inline std::vector<std::string> split_csv_line(const std::string& line) {
  std::vector<std::string> cells;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      cells.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  cells.push_back(cur);
  for (auto& s : cells) {
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }
  return cells;
}

inline bool parse_number(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return end && *end == 0;
}

inline bool parse_int(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  out = int(v);
  return end && *end == 0;
}

// Items of the props cell: name and value ("bars=2@90" gives {"bars", "2@90"}; "lips" gives
// {"lips", ""}).
inline std::vector<std::pair<std::string, std::string>> prop_items(const std::string& props) {
  std::vector<std::pair<std::string, std::string>> items;
  if (props.empty() || props == "-") return items;
  std::string cur;
  std::istringstream in(props);
  while (std::getline(in, cur, '+')) {
    size_t eq = cur.find('=');
    if (eq == std::string::npos) items.emplace_back(cur, "");
    else items.emplace_back(cur.substr(0, eq), cur.substr(eq + 1));
  }
  return items;
}

// Parses the whole catalogue; false with `error` ("line N: ...") on the first bad row. Rows must
// number the levels 1, 2, 3, ... in order.
inline bool parse_catalogue(const std::string& text, std::vector<LevelRow>& out, std::string& error) {
  static const char* kColumns[] = {"level", "chapter", "kind",  "layout", "rows",     "gap",    "pin_r",
                                   "pegs",  "z",       "goal_x", "goal_w", "sec",     "props",  "gain",
                                   "paddle_w", "wobble", "bg",  "tint"};
  constexpr size_t kCount = sizeof kColumns / sizeof kColumns[0];
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  bool header = false;
  out.clear();
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto cells = split_csv_line(line);
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_no) + ": " + what;
      return false;
    };
    if (!header) {
      if (cells.size() != kCount) return fail("the header must name " + std::to_string(kCount) + " columns");
      for (size_t i = 0; i < kCount; ++i)
        if (cells[i] != kColumns[i]) return fail("column " + std::to_string(i + 1) + " must be '" + kColumns[i] + "'");
      header = true;
      continue;
    }
    if (cells.size() != kCount) return fail("expected " + std::to_string(kCount) + " cells, found " + std::to_string(cells.size()));
    LevelRow r;
    bool ok = parse_int(cells[0], r.level) && parse_int(cells[1], r.chapter) && parse_int(cells[4], r.rows) &&
              parse_number(cells[5], r.gap) && parse_number(cells[6], r.pin_r) && parse_number(cells[8], r.z) &&
              parse_number(cells[9], r.goal_x) && parse_number(cells[10], r.goal_w) &&
              parse_number(cells[11], r.sec) && parse_number(cells[13], r.gain) &&
              parse_number(cells[14], r.paddle_w) && parse_number(cells[15], r.wobble);
    if (!ok) return fail("a number cell does not hold a number");
    r.kind = cells[2];
    r.layout = cells[3];
    r.pegs = cells[7];
    r.props = cells[12];
    r.bg = cells[16];
    r.tint = cells[17];
    if (r.level != int(out.size()) + 1) return fail("expected level " + std::to_string(out.size() + 1));
    if (r.chapter != chapter_of(r.level)) return fail("level " + std::to_string(r.level) + " belongs to chapter " + std::to_string(chapter_of(r.level)));
    if (r.kind != "launcher" && r.kind != "drop" && r.kind != "paddle") return fail("kind must be launcher, drop or paddle");
    bool known = false;
    for (auto& l : kLayouts) known = known || l == r.layout;
    if (!known) return fail("unknown layout '" + r.layout + "'");
    if (r.rows < 0 || r.rows > 24) return fail("rows must be 0..24");
    if (r.gap < 1.0f || r.gap > 6.0f) return fail("gap must be 1..6");
    if (r.pin_r < 0.1f || r.pin_r > 0.6f) return fail("pin_r must be 0.1..0.6");
    // The mouth between its two rims must let the ball (0.9 across) fall through.
    if (r.goal_w < 1.6f || r.goal_w > 15.0f) return fail("goal_w must be 1.6..15");
    if (r.goal_x - r.goal_w / 2 < -8.01f || r.goal_x + r.goal_w / 2 > 8.01f) return fail("the goal must lie inside the field (x -8..8)");
    if (r.sec < 0) return fail("sec must not be negative");
    if (r.kind != "launcher" && r.pegs != "-") return fail("only launcher levels have pegs");
    if (r.kind == "paddle" && (r.gain <= 0 || r.paddle_w <= 0)) return fail("paddle levels need gain and paddle_w");
    // A player's finger must be able to bring the paddle under the ball, and the paddle must be
    // wider than the ball.
    if (r.kind == "paddle" && r.gain < kMinPaddleGain) return fail("gain must be at least 6 (the paddle keeps up with a finger)");
    if (r.kind == "paddle" && r.paddle_w < kMinPaddleWidth)
      return fail("paddle_w must be at least 1.2 (wider than the ball)");
    if (r.kind == "paddle" && r.paddle_w > 6) return fail("paddle_w must be at most 6");
    if (r.tint.size() != 7 || r.tint[0] != '#') return fail("tint must be #RRGGBB");
    for (auto& [name, value] : prop_items(r.props)) {
      float k = 0;
      if (name == "fall" && (!parse_number(value, k) || k < 1 || k > 3)) return fail("fall must be 1..3 (times the usual gravity)");
    }
    for (size_t i = 2; i < kCount; ++i) r.signature += cells[i] + ",";
    out.push_back(r);
  }
  if (!header) {
    error = "no header line";
    return false;
  }
  return true;
}

}  // namespace pf::levels
