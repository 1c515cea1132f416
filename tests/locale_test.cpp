// The game under a locale that writes a decimal comma: what machines read and write (the console,
// the command line's options, scene files, the log) keeps its decimal point; only what the player
// reads follows the locale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace pf {
namespace {

// LOCPATH for a de_DE.UTF-8 locale ("" if the system has it, "-" if it cannot be had): built from
// the locale sources into a folder of the test's own when the system has none installed.
std::string german_locale_path(const std::string& dir) {
  if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") == 0) return "";
  std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return "-";
  return dir;
}

struct Answer {
  std::string out;
  int status = -1;
};

Answer run_german(const std::string& locpath, const std::string& args, const std::string& script_file) {
  std::string env = "LC_ALL=de_DE.UTF-8 ";
  if (!locpath.empty()) env += "LOCPATH='" + locpath + "' ";
  std::string cmd = env + PINFALL_BIN + " " + args + (script_file.empty() ? "" : " '" + script_file + "'") + " 2>&1";
  Answer r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

TEST(DecimalCommaLocale, ConsoleOptionsAndScenesKeepTheirPoint) {
  test::TempDir dir("pinfall_locale");
  std::string locpath = german_locale_path(dir.file("locales"));
  if (locpath == "-") GTEST_SKIP() << "no de_DE locale and no locale sources on this machine";
  // The locale really writes a comma: the player's number text shows it.
  std::string script = dir.file("script.txt");
  std::ofstream(script) << "store set float score 1.5\n"
                           "store get float score\n"
                           "dt 0.5\n"
                           "load level1\n"
                           "frames 1\n"
                           "clock\n"
                           "set UIManager.score 1234.5\n"
                           "frames 1\n"
                           "get UIManager.score_text.text\n"
                           "get UIManager.score\n"
                           "set bounciess22.sec 2.5\n"
                           "get bounciess22.sec\n"
                           "get bounciess22.ss.scale\n"
                           "timescale 0.25\n"
                           "store get float score\n";
  Answer r = run_german(locpath, "console --memory --dt 0.5", script);
  EXPECT_EQ(r.out,
            "ok\n1.5\nok\nok\nok\n"
            "0.333333343\n"  // the frame time is clamped to a third of a second
            "ok\nok\n"
            "\"1234,5\"\n"  // what the player reads follows the locale
            "1234.5\nok\n2.5\n[-19, 19, 0]\n0.25\n1234.5\n");
  EXPECT_EQ(WEXITSTATUS(r.status), 0);

  // Options read and report with a point; a comma is refused as it is in any locale.
  r = run_german(locpath, "console --memory --dt 0,5", "");
  EXPECT_NE(WEXITSTATUS(r.status), 0);
  EXPECT_NE(r.out.find("a number from 0 to 3600, not '0,5'"), std::string::npos) << r.out;
  r = run_german(locpath, "shot --scene level1 --touch 360.5,44.25@1 --frames 3 --memory --out " + dir.file("s.png"), "");
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
}


// The playtest's report is for machines and charts: its CSV and SVG numbers take a point, and the
// charts stay well-formed XML with numeric coordinates (x="144,0" is no SVG).
TEST(DecimalCommaLocale, PlaytestReportKeepsItsPoint) {
  test::TempDir dir("pinfall_locale_pt");
  std::string locpath = german_locale_path(dir.file("locales"));
  if (locpath == "-") GTEST_SKIP() << "no de_DE locale and no locale sources on this machine";
  Answer r = run_german(locpath, "playtest --levels 1-2 --tries 3 --seeds 5-6 --out " + dir.file("pt"), "");
  ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.out;
  EXPECT_NE(r.out.find("run time: "), std::string::npos) << r.out;
  // Every row keeps its 15 cells, and the rates read as C numbers.
  std::istringstream csv(test::read_file(dir.file("pt/report.csv")));
  std::string line;
  std::getline(csv, line);
  int rows = 0;
  while (std::getline(csv, line)) {
    ++rows;
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 14) << line;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, ',');) cells.push_back(c);
    ASSERT_GE(cells.size(), 5u) << line;
    EXPECT_EQ(cells[4].size(), 5u) << line;  // "0.667"
    EXPECT_EQ(cells[4][1], '.') << line;
  }
  EXPECT_EQ(rows, 2);
  for (const char* chart : {"pt/report.svg", "pt/report_play.svg"}) {
    std::string svg = test::read_file(dir.file(chart));
    ASSERT_FALSE(svg.empty()) << chart;
    // Coordinates and sizes are plain numbers; the band's points are "x,y" pairs of them.
    std::regex attr(R"re(\b(x|y|x1|x2|y1|y2|width|height)="([^"]*)")re");
    int numbers = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), attr), end; it != end; ++it) {
      std::string v = (*it)[2];
      if (v.find('%') != std::string::npos) continue;  // width="100%"
      EXPECT_TRUE(std::regex_match(v, std::regex(R"(-?[0-9]+(\.[0-9]+)?)"))) << chart << ": " << it->str();
      ++numbers;
    }
    EXPECT_GT(numbers, 20) << chart;
    std::smatch m;
    if (std::regex_search(svg, m, std::regex(R"re(points="([^"]*)")re"))) {
      EXPECT_TRUE(std::regex_match(std::string(m[1]), std::regex(R"((-?[0-9.]+,-?[0-9.]+ )+)"))) << m[1];
    }
    // A real XML parser reads it (xmllint, when the machine has it).
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(("xmllint --noout '" + dir.file(chart) + "'").c_str()), 0) << chart;
    }
  }
}

}  // namespace
}  // namespace pf
