// The game under a locale that writes a decimal comma: what machines read and write (the console,
// the command line's options, scene files, the log) keeps its decimal point; only what the player
// reads follows the locale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

}  // namespace
}  // namespace pf
