// The 105 generated level scenes: they are what the generator makes of the catalogue, they load,
// every reference is bound, and every level holds what play needs. Also the catalogue's own rules,
// the playtest's target checks, and a short run of the playtest bot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/playtest.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "tests/support.h"
#include "tools/level_catalogue.h"

namespace pf {
namespace {

using test::read_file;

std::string temp_dir(const std::string& tag) {
  std::string d = std::string("/tmp/pinfall-") + tag + "-" + std::to_string(::getpid());
  std::system(("rm -rf '" + d + "' && mkdir -p '" + d + "'").c_str());
  return d;
}

std::vector<levels::LevelRow> catalogue() {
  std::vector<levels::LevelRow> rows;
  std::string error;
  EXPECT_TRUE(levels::parse_catalogue(read_file(test::source_dir() + "/tools/levels.csv"), rows, error)) << error;
  return rows;
}

TEST(LevelCatalogue, HasEveryLevelInItsChapterWithVarietyAndNoTwoAlike) {
  auto rows = catalogue();
  ASSERT_EQ(rows.size(), 105u);
  std::set<std::string> layouts, signatures;
  std::map<int, std::set<std::string>> kinds_by_chapter, bg_by_chapter;
  std::map<std::string, std::set<std::string>> kinds_by_layout;
  for (const auto& r : rows) {
    EXPECT_EQ(r.chapter, r.level <= 35 ? 1 : r.level <= 70 ? 2 : 3) << "level " << r.level;
    layouts.insert(r.layout);
    kinds_by_layout[r.layout].insert(r.kind);
    EXPECT_TRUE(signatures.insert(r.signature).second) << "level " << r.level << " repeats another level";
    kinds_by_chapter[r.chapter].insert(r.kind);
    bg_by_chapter[r.chapter].insert(r.bg);
  }
  EXPECT_GE(layouts.size(), 10u);
  int shared = 0;  // layout families that appear in more than one kind of level
  for (auto& [layout, kinds] : kinds_by_layout) shared += kinds.size() > 1;
  EXPECT_GE(shared, 8);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(kinds_by_chapter[c].size(), 3u) << "chapter " << c;
    ASSERT_EQ(bg_by_chapter[c].size(), 1u) << "chapter " << c << " has one background";
  }
  EXPECT_NE(*bg_by_chapter[1].begin(), *bg_by_chapter[2].begin());
  EXPECT_NE(*bg_by_chapter[2].begin(), *bg_by_chapter[3].begin());
  EXPECT_NE(*bg_by_chapter[1].begin(), *bg_by_chapter[3].begin());
}

TEST(LevelCatalogue, RejectsBadRows) {
  const std::string header =
      "level,chapter,kind,layout,rows,gap,pin_r,pegs,z,goal_x,goal_w,sec,props,gain,paddle_w,wobble,bg,tint\n";
  const std::string good = "1,1,launcher,lattice,8,2.2,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1,#AABBCC\n";
  struct Case {
    std::string text;
    std::string error;  // part of the message; empty: must parse
  } cases[] = {
      {header + good, ""},
      {"# comment\n\n" + header + good, ""},
      {good, "column 1 must be 'level'"},
      {header + "2,1,launcher,lattice,8,2.2,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1,#AABBCC\n", "expected level 1"},
      {header + "1,2,launcher,lattice,8,2.2,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1,#AABBCC\n", "belongs to chapter 1"},
      {header + "1,1,cannon,lattice,8,2.2,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1,#AABBCC\n", "kind must be"},
      {header + "1,1,launcher,labyrinth,8,2.2,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1,#AABBCC\n", "unknown layout"},
      {header + "1,1,launcher,lattice,8,2.2,0.25,rgb:4,5,7,6,3,-,0,0,0,bg1,#AABBCC\n", "inside the field"},
      {header + "1,1,drop,lattice,8,2.2,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1,#AABBCC\n", "only launcher levels have pegs"},
      {header + "1,1,paddle,lattice,8,2.2,0.25,-,5,0,6,3,-,0,0,0,bg1,#AABBCC\n", "need gain and paddle_w"},
      {header + "1,1,paddle,lattice,8,2.2,0.25,-,5,0,6,3,fall=1.5,6,1.2,5,bg1,#AABBCC\n", ""},
      // A paddle no wider than the ball, or one that crawls after the finger.
      {header + "1,1,paddle,lattice,8,2.2,0.25,-,5,0,6,3,-,10,0.9,5,bg1,#AABBCC\n", "paddle_w must be at least 1.2"},
      {header + "1,1,paddle,lattice,8,2.2,0.25,-,5,0,6,3,-,1,2,5,bg1,#AABBCC\n", "gain must be at least 6"},
      {header + "1,1,drop,lattice,8,2.2,0.25,-,5,0,6,3,house=2+fall=4,0,0,0,bg1,#AABBCC\n", "fall must be 1..3"},
      {header + "1,1,launcher,lattice,8,x,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1,#AABBCC\n", "does not hold a number"},
      {header + "1,1,launcher,lattice,8,2.2,0.25,rgb:4,5,0,6,3,-,0,0,0,bg1\n", "expected 18 cells"},
  };
  for (const auto& c : cases) {
    std::vector<levels::LevelRow> rows;
    std::string error;
    bool ok = levels::parse_catalogue(c.text, rows, error);
    if (c.error.empty()) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(rows.size(), 1u);
    } else {
      EXPECT_FALSE(ok) << c.error;
      EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
  }
}

TEST(LevelScenes, AreExactlyWhatTheGeneratorMakesOfTheCatalogue) {
  std::string dir = temp_dir("gen");
  std::string cmd = std::string(PINFALL_BUILD_DIR) + "/pinfall_gen_levels --out '" + dir + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (int n = 1; n <= 105; ++n) {
    std::string name = "/level" + std::to_string(n) + ".json";
    std::string made = read_file(dir + name);
    ASSERT_FALSE(made.empty()) << name;
    EXPECT_TRUE(made == read_file(test::source_dir() + "/scenes" + name))
        << "scenes" << name << " differs from the generator's output: run build/pinfall_gen_levels";
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

class LevelScene : public test::EngineTest {};

// Every reference field of every component in the scene is bound to something.
void expect_bound(const Scene& s, const std::string& level) {
  for (Component* c : s.components()) {
    for (const FieldInfo& f : c->type().fields) {
      void* p = f.addr(*c);
      std::string where = level + ": " + c->object().path() + " " + c->type().name + "." + f.name;
      if (f.kind == Kind::Object) {
        EXPECT_NE(*static_cast<Object**>(p), nullptr) << where;
      } else if (f.kind == Kind::Template) {
        EXPECT_NE(*static_cast<const Template**>(p), nullptr) << where;
      } else if (f.kind == Kind::ObjectList) {
        for (Object* o : *static_cast<std::vector<Object*>*>(p)) EXPECT_NE(o, nullptr) << where;
      }
    }
  }
}

TEST_F(LevelScene, EveryLevelLoadsWithItsPartsBoundAndNamed) {
  auto rows = catalogue();
  ASSERT_EQ(rows.size(), 105u);
  const std::set<std::string> peg_tags = {"red", "green", "blue", "yellow", "bluered", "soorati", "banafsh"};
  for (const auto& row : rows) {
    std::string key = "level" + std::to_string(row.level);
    std::string next = "level" + std::to_string(row.level < 105 ? row.level + 1 : 105);
    std::string err;
    ASSERT_TRUE(engine->load(key, &err)) << err;
    Scene& s = *engine->scene();
    SCOPED_TRACE(key);
    EXPECT_EQ(s.name(), key);
    frames(1);  // some references are taken when the components start
    expect_bound(s, key);

    auto* ui = s.first_component("UIManager");
    ASSERT_NE(ui, nullptr);
    auto str = [](Component* c, const char* field) { return *static_cast<std::string*>(c->type().field(field)->addr(*c)); };
    EXPECT_EQ(str(ui, "nextlevel"), next);
    EXPECT_EQ(str(ui, "thislevel"), key);
    ASSERT_NE(s.first_component("levels_controller"), nullptr);
    EXPECT_EQ(str(s.first_component("levels_controller"), "nextlevel"), next);
    // The ways out: the pause panel's, the win panel's (with the level a win opens) and the
    // game-over panel's.
    ASSERT_EQ(s.count("mainorrestlevel"), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(str(s.first_component("mainorrestlevel", k), "thislevel"), key);
    auto* win_way = s.find("Canvas/winner")->get("mainorrestlevel");
    ASSERT_NE(win_way, nullptr);
    EXPECT_EQ(str(win_way, "nextlevel"), row.level < 105 ? next : "main_level");
    ASSERT_NE(s.first_component("menu"), nullptr);

    // The ball: kinematic until released, its carrier, the kind's component.
    Object* ball = s.find("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(is_kinematic(*ball));
    ASSERT_NE(ball->get("movingfish"), nullptr);
    ASSERT_FALSE(ball->colliders.empty());
    EXPECT_EQ(ball->colliders[0].shape, ColliderDef::Shape::Circle);
    EXPECT_EQ(ball->colliders[0].material, "ball");
    bool launcher = row.kind == "launcher", paddle = row.kind == "paddle";
    EXPECT_EQ(ball->get("bounciess22") != nullptr, launcher);
    EXPECT_EQ(ball->get("bounciess2") != nullptr, !launcher);
    Object* launch = s.find("Canvas/Launch");
    EXPECT_EQ(launch != nullptr, launcher);
    if (launch) {
      ASSERT_NE(launch->button, nullptr);
      ASSERT_EQ(launch->button->ops.size(), 1u);
      EXPECT_EQ(launch->button->ops[0], (std::pair<std::string, std::string>{"bounciess22", "shooti"}));
    }
    EXPECT_EQ(s.find("Paddle") != nullptr, paddle);
    if (paddle) {
      EXPECT_NE(s.find("Paddle")->get("DragFingerMove"), nullptr);
      ASSERT_NE(s.find("Ball/Catch"), nullptr);
      EXPECT_EQ(s.find("Ball/Catch")->tag, "sa7");
    }
    Object* cam = s.main_camera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->name, "Main Camera");
    ASSERT_NE(cam->get("CameraMovement"), nullptr);

    // Goal, ground, the carrier's walls and the solid sides.
    struct Want {
      const char* path;
      const char* tag;
      bool trigger;
    } wants[] = {{"Goal", "love", true},           {"Ground", "zamin", true},       {"Walls/Left", "divarechap", true},
                 {"Walls/Right", "divarerast", true}, {"Walls/SideL", "", false},   {"Walls/SideR", "", false}};
    for (const Want& w : wants) {
      Object* o = s.find(w.path);
      ASSERT_NE(o, nullptr) << w.path;
      EXPECT_EQ(o->tag, w.tag) << w.path;
      ASSERT_FALSE(o->colliders.empty()) << w.path;
      for (const ColliderDef& c : o->colliders) EXPECT_EQ(c.trigger, w.trigger) << w.path;
    }
    ASSERT_NE(s.find("women"), nullptr);
    ASSERT_NE(s.find("Sound"), nullptr);
    EXPECT_NE(s.find("Sound")->get("audiobutton"), nullptr);
    for (const char* p : {"Canvas/winner", "Canvas/gameover", "Canvas/Pause", "Canvas/PausePanel"})
      EXPECT_NE(s.find(p), nullptr) << p;
    EXPECT_FALSE(s.find("Canvas/winner")->active_self());
    EXPECT_FALSE(s.find("Canvas/gameover")->active_self());

    // Pins are tagged pin; pegs carry the peg tags, and only launcher levels have them.
    Object* pins = s.find("Pins");
    ASSERT_NE(pins, nullptr);
    int pin_count = 0;
    std::vector<Object*> stack(pins->children().begin(), pins->children().end());
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      if (!o->colliders.empty()) {
        EXPECT_EQ(o->tag, "pin") << o->path();
        ++pin_count;
      }
      for (Object* c : o->children()) stack.push_back(c);
    }
    EXPECT_GE(pin_count, 8);
    Object* pegs = s.find("Pegs");
    if (pegs) {
      EXPECT_TRUE(launcher);
      for (Object* p : pegs->children()) EXPECT_TRUE(peg_tags.count(p->tag)) << p->path();
    }
  }
}

// Two frames of each level: the scoreboard starts, nothing is lost or won by itself, the carrier
// moves the ball.
TEST_F(LevelScene, EveryLevelStartsPlayingAndTheBallSwims) {
  int32_t* sa = static_cast<int32_t*>(Registry::get().find("UIManager")->global("sa")->addr);
  for (int n = 1; n <= 105; ++n) {
    Registry::get().reset_statics();
    std::string err;
    ASSERT_TRUE(engine->load("level" + std::to_string(n), &err)) << err;
    Object* ball = engine->scene()->find("Ball");
    float x0 = ball->position().x;
    frames(30);
    EXPECT_EQ(*sa, 1) << "level" << n;
    EXPECT_NE(ball->position().x, x0) << "level" << n;
    EXPECT_FLOAT_EQ(time_scale(), 1.0f) << "level" << n;
  }
}

// What a row asks for is in its level: the props it names and what its family puts there, even
// where the family's boards leave a prop little room (a house in a maze, a bar on a staircase).
TEST_F(LevelScene, EveryLevelHoldsThePropsAndMaterialsItsRowNames) {
  auto rows = catalogue();
  ASSERT_EQ(rows.size(), 105u);
  for (const auto& row : rows) {
    std::string key = "level" + std::to_string(row.level);
    SCOPED_TRACE(key + " (" + row.layout + ", " + row.props + ")");
    Registry::get().reset_statics();
    std::string err;
    ASSERT_TRUE(engine->load(key, &err)) << err;
    Scene& s = *engine->scene();
    int bumpers = 0, dead = 0;
    for (const auto& o : s.objects())
      for (const ColliderDef& c : o->colliders) {
        bumpers += c.material == "bouncy";
        dead += c.material == "dead";
      }
    std::map<std::string, int> want;
    for (auto& [name, value] : levels::prop_items(row.props)) want[name] = value.empty() ? 1 : std::atoi(value.c_str());
    if (want.count("house")) EXPECT_NE(s.find("Props/house1"), nullptr) << "no house";
    if (want.count("bars") || row.layout == "bins") EXPECT_NE(s.find("Props/bar1"), nullptr) << "no rotating bar";
    if (want.count("shake")) EXPECT_NE(s.find("Pins/shake1"), nullptr) << "no shaking cluster";
    if (want.count("wheel") || row.layout == "wheel") EXPECT_NE(s.find("Pins/wheel1"), nullptr) << "no wheel";
    if (want.count("bumpers") || row.layout == "bumpers") EXPECT_GT(bumpers, 0) << "no bumper";
    if (want.count("dead")) EXPECT_GT(dead, 0) << "no dead board";
    if (!want.count("bumpers") && row.layout != "bumpers") EXPECT_EQ(bumpers, 0);
  }
}

// ------------------------------------------------------------------ the playtest report

// A level's report from its wins at each seed (seeds 101, 102, ...), `tries` attempts at each.
LevelReport rep(int level, std::vector<int> wins, int tries = 100, int stuck = 0) {
  LevelReport r;
  r.level = level;
  for (size_t i = 0; i < wins.size(); ++i) r.seeds.push_back({101 + i, tries, wins[i], i == 0 ? stuck : 0});
  return r;
}

TEST(PlaytestTargets, FlagsEachMissedTarget) {
  std::vector<LevelReport> flat_start;  // levels 1-10, each inside its band, 58% on average
  for (int n = 1; n <= 10; ++n) flat_start.push_back(rep(n, {58, 58}));
  struct Case {
    std::vector<LevelReport> levels;
    std::vector<std::string> expect;  // parts of the failure lines, in order
  } cases[] = {
      {{rep(1, {70, 68}), rep(2, {69, 70})}, {}},
      {{rep(1, {98, 99})}, {"level 1: win rate 98% (95%: 96-99%), target 70% +- 15"}},
      {{rep(1, {20, 20})}, {"level 1: win rate 20%"}},
      // Pooled, level 105 is in its band; one seed alone hardly wins it.
      {{rep(105, {4, 30})}, {"level 105: won 4 of 100 at seed 101 (every seed needs 5%)"}},
      {{rep(105, {5, 30})}, {}},
      {{rep(1, {70, 70}, 100, 2)}, {"level 1: 2 attempts stuck"}},
      // Both in their bands: a fall of 21 points is too much inside a chapter, 20 is not...
      {{rep(30, {65, 65}), rep(31, {44, 44})}, {"level 31: win rate jumps -21 points from level 30"}},
      {{rep(30, {65, 65}), rep(31, {45, 45})}, {}},
      // ...and any jump is allowed where a chapter starts.
      {{rep(35, {62, 62}), rep(36, {40, 40})}, {}},
      // The curve's start: every level in its band, but the first ten are too hard together.
      {flat_start, {"first 10 levels: mean win rate 58%, about 70% wanted"}},
  };
  for (const auto& c : cases) {
    auto got = check_targets(c.levels);
    ASSERT_EQ(got.size(), c.expect.size()) << (got.empty() ? "" : got[0]);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NE(got[i].find(c.expect[i]), std::string::npos) << got[i];
    for (size_t i = 0; i < c.levels.size(); ++i)
      if (c.expect.empty()) {
        EXPECT_TRUE(level_meets_targets(c.levels, i));
      }
  }
}

TEST(PlaytestTargets, PooledRateHasAWilsonInterval) {
  struct Case {
    std::vector<int> wins;
    int tries;
    double low, high;
  } cases[] = {
      {{50}, 100, 0.404, 0.596},
      {{0}, 100, 0.0, 0.037},     // never won: the interval still says how sure
      {{100}, 100, 0.963, 1.0},
      {{25, 35}, 50, 0.502, 0.691},  // two seeds pool to 60 of 100
      {{3}, 5, 0.231, 0.882},
  };
  for (const auto& c : cases) {
    LevelReport r = rep(40, c.wins, c.tries);
    EXPECT_NEAR(r.rate_low(), c.low, 0.002) << c.wins[0] << " of " << c.tries;
    EXPECT_NEAR(r.rate_high(), c.high, 0.002) << c.wins[0] << " of " << c.tries;
  }
}

TEST(PlaytestTargets, ReportHasARowPerLevelAndChartsWithBandIntervalsAndChapters) {
  std::vector<LevelReport> levels;
  for (int n = 30; n <= 40; ++n) levels.push_back(rep(n, {25, 30}));
  levels[0].points = 3000;
  std::string csv = report_csv(levels);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "level,kind,tries,wins,win_rate,mean_points,mean_frames,stuck,winnable,target,win_rate_low,win_rate_high,seeds,"
            "worst_seed,worst_seed_rate");
  EXPECT_NE(csv.find("\n30,launcher,200,55,0.275,15.0,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",2,101,0.250\n"), std::string::npos) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 12);
  std::string seeds = seeds_csv(levels);
  EXPECT_EQ(seeds.substr(0, seeds.find('\n')), "level,seed,tries,wins,win_rate,stuck");
  EXPECT_NE(seeds.find("\n30,102,100,30,0.300,0\n"), std::string::npos) << seeds;
  EXPECT_EQ(std::count(seeds.begin(), seeds.end(), '\n'), 23);
  // The win-rate chart has a bar per level; the other one a bar for points and one for time.
  for (auto& [svg, per_level] : {std::pair<std::string, size_t>{report_svg(levels), 1}, {report_play_svg(levels), 2}}) {
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    size_t bars = 0;
    for (size_t p = svg.find("<title>level "); p != std::string::npos; p = svg.find("<title>level ", p + 1)) ++bars;
    EXPECT_EQ(bars, levels.size() * per_level);
  }
  std::string svg = report_svg(levels);
  EXPECT_NE(svg.find("<polygon"), std::string::npos);  // the band
  EXPECT_NE(svg.find("Chapter 1"), std::string::npos);
  EXPECT_NE(svg.find("Chapter 2"), std::string::npos);
  EXPECT_NE(svg.find("seeds 101-102, 100 tries a seed"), std::string::npos);
  EXPECT_NE(svg.find("(95%: 21.8-34.1%)"), std::string::npos);
}
// A short run of the real bot: three levels, two seeds of five tries each, on two jobs.
TEST(PlaytestBot, ShortRunWritesAReportThatParses) {
  std::string dir = temp_dir("playtest");
  std::string cmd = std::string(PINFALL_BIN) + " playtest --levels 1-3 --tries 5 --jobs 2 --seeds 3-4 --out '" + dir +
                    "' > '" + dir + "/summary.txt' 2> '" + dir + "/progress.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string summary = read_file(dir + "/summary.txt");
  EXPECT_NE(summary.find("levels meeting targets:"), std::string::npos) << summary;
  EXPECT_NE(summary.find("seeds 3-4, 5 tries at each seed"), std::string::npos) << summary;
  EXPECT_NE(summary.find("run time:"), std::string::npos) << summary;
  // Not a terminal: a line for every tenth of the work, no bar redrawn with carriage returns.
  std::string progress = read_file(dir + "/progress.txt");
  EXPECT_EQ(progress.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 10) << progress;
  EXPECT_NE(progress.find("playtest: 100% (30/30 attempts"), std::string::npos) << progress;
  std::istringstream csv(read_file(dir + "/report.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(line.rfind("level,kind,tries,wins,win_rate,", 0), 0u);
  const char* kinds[] = {"launcher", "drop", "paddle"};
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(std::getline(csv, line)) << "no row for level " << n;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 15u) << line;
    EXPECT_EQ(std::stoi(cells[0]), n);
    EXPECT_EQ(cells[1], kinds[n - 1]);
    EXPECT_EQ(std::stoi(cells[2]), 10);
    int wins = std::stoi(cells[3]);
    EXPECT_GE(wins, 0);
    EXPECT_LE(wins, 10);
    EXPECT_NEAR(std::stod(cells[4]), wins / 10.0, 1e-9);
    EXPECT_GT(std::stod(cells[6]), 0.0);  // frames to the outcome
    EXPECT_EQ(std::stoi(cells[7]), 0);    // nothing stuck
    EXPECT_EQ(cells[12], "2");            // seeds pooled
  }
  EXPECT_FALSE(std::getline(csv, line));
  std::string seeds = read_file(dir + "/seeds.csv");
  EXPECT_EQ(std::count(seeds.begin(), seeds.end(), '\n'), 7) << seeds;
  for (const char* chart : {"/report.svg", "/report_play.svg"}) {
    std::string svg = read_file(dir + chart);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u) << chart;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << chart;
  }
  // The same seeds give the same report, whatever the number of jobs; a seed's attempts are its
  // own, whichever seeds are pooled with it.
  std::string again = dir + "/again", one = dir + "/one";
  ASSERT_EQ(std::system((std::string(PINFALL_BIN) + " playtest --levels 1-3 --tries 5 --jobs 1 --seeds 3-4 --out '" + again +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_EQ(read_file(again + "/report.csv"), read_file(dir + "/report.csv"));
  ASSERT_EQ(std::system((std::string(PINFALL_BIN) + " playtest --levels 1-3 --tries 5 --seed 4 --out '" + one +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  std::string pooled = read_file(dir + "/seeds.csv"), alone = read_file(one + "/seeds.csv");
  for (int n = 1; n <= 3; ++n) {
    std::string key = "\n" + std::to_string(n) + ",4,";
    size_t a = pooled.find(key), b = alone.find(key);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(pooled.substr(a, pooled.find('\n', a + 1) - a), alone.substr(b, alone.find('\n', b + 1) - b));
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// The bot's rest test measures the ball's move as hypot does, to the last bit of the decision: on
// the reach and a float either side, at the ends of the floats, and over a fine sweep across the
// reach at every angle (where a shortcut taken too close to the reach would decide otherwise).
TEST(PlaytestBot, RestDistanceDecidesAsHypotDoes) {
  const double reach = kRestReach;
  const float r = float(reach);
  std::vector<std::pair<float, float>> moves = {
      {0, 0}, {r, 0}, {0, -r}, {std::nextafter(r, 1.0f), 0}, {std::nextafter(r, 0.0f), 0}, {0.03f, 0.04f},
      {-0.03f, -0.04f}, {3e38f, 3e38f}, {1e-45f, 0}, {INFINITY, 0}, {0, -INFINITY}, {NAN, 0}, {0, NAN}};
  for (int a = 0; a < 64; ++a) {
    double turn = a * 2 * 3.141592653589793 / 64;
    for (int k = -300; k <= 300; ++k) {
      double length = reach * (1 + k * 1e-8);
      moves.push_back({float(length * std::cos(turn)), float(length * std::sin(turn))});
    }
  }
  int wrong = 0;
  for (auto [dx, dy] : moves)
    if (farther_than(dx, dy, reach) != (std::hypot(dx, dy) > reach) && ++wrong <= 5)
      ADD_FAILURE() << "move " << dx << ", " << dy << ": hypot " << std::hypot(dx, dy);
  EXPECT_EQ(wrong, 0);
}

// The bot's hand stays within a person's: presses and the pauses between them last at least
// 80 ms, the finger moves no faster than 2000 reference pixels a second, and what it acts on is
// at least 150 ms old, whoever the seed draws (a reckless person included).
TEST(PlaytestBot, PlaysWithinAHandsLimits) {
  set_log_quiet(true);
  for (int n : {1, 2, 3, 72}) {
    PlaytestLevel lv;
    std::string error;
    ASSERT_TRUE(open_level(n, lv, error)) << error;
    for (int t = 0; t < 12; ++t) {
      uint64_t seed = attempt_seed(9, n, t);
      Person p = draw_person(lv, seed);
      EXPECT_GE(p.reaction, kMinReaction);
      EXPECT_LE(p.finger_speed, kMaxFingerSpeed);
      if (t == 0) {
        // Faster than allowed in every way: the hand still keeps to the limits.
        p.reaction = 0.01;
        p.finger_speed = 10000;
        p.hold = p.regrip = 0.001;
      }
      AttemptResult a = play_attempt(lv, p, seed);
      ASSERT_TRUE(a.error.empty()) << a.error;
      SCOPED_TRACE("level " + std::to_string(n) + " try " + std::to_string(t));
      EXPECT_LE(a.finger_top_speed, kMaxFingerSpeed + 1);
      if (lv.kind != LevelKind::Launcher) {
        EXPECT_GE(a.shortest_press, kMinTap - 1e-6);
      }
      if (lv.kind == LevelKind::Paddle) {
        EXPECT_GE(a.shortest_gap, kMinTap - 1e-6);
        if (a.frames > 120) {
          EXPECT_GT(a.finger_top_speed, 0);  // it did follow the ball
        }
      }
    }
  }
}

TEST(PlaytestBot, RejectsBadOptions) {
  for (const char* bad : {"--levels 0-3", "--levels 5-2", "--levels 3-", "--tries 0", "--tries -4", "--jobs 0", "--seed x",
                          "--seed 1-3", "--seeds 5-2", "--seeds 1-", "--seeds -1", "--seeds 1-99999", "--frobnicate"}) {
    std::string cmd = std::string(PINFALL_BIN) + " playtest " + bad + " --out /tmp/pinfall-never > /dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << bad;
  }
}

}  // namespace
}  // namespace pf
