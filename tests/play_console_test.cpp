// Level 1 driven through the console, as outside scripts drive it: the checks live in the
// script fixture (tests/fixtures/level1_play.txt) next to the commands they follow.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/console/console.h"
#include "tests/support.h"

namespace pf {
namespace {

// "[x, y, z]" -> its numbers.
bool vec(const std::string& s, float& x, float& y) {
  return std::sscanf(s.c_str(), "[%f, %f", &x, &y) == 2;
}

class PlayConsole : public test::EngineTest {};

TEST_F(PlayConsole, LevelOneScriptHoldsEveryCheck) {
  std::ifstream in(test::source_dir() + "/tests/fixtures/level1_play.txt");
  ASSERT_TRUE(in) << "missing fixture";
  Console c(*engine);
  std::map<std::string, std::string> last;  // command -> its previous answer
  std::string line, cmd, answer, before;
  int n = 0, checks = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.rfind("#", 0) == 0) {
      std::string where = "line " + std::to_string(n) + " after '" + cmd + "'";
      float x0, y0, x1, y1;
      if (line.rfind("#= ", 0) == 0) {
        EXPECT_EQ(answer, line.substr(3)) << where;
        ++checks;
      } else if (line == "#moved" || line == "#still-x" || line == "#fell") {
        ASSERT_TRUE(vec(before, x0, y0) && vec(answer, x1, y1)) << where << ": " << before << " / " << answer;
        if (line == "#moved") {
          EXPECT_NE(x0, x1) << where;
        } else if (line == "#still-x") {
          EXPECT_EQ(x0, x1) << where;
        } else {
          EXPECT_LT(y1, y0) << where;
        }
        ++checks;
      }
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    cmd = line;
    answer = c.run(line);
    EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << "line " << n << ": " << line << " -> " << answer;
    before = last[cmd];
    last[cmd] = answer;
  }
  EXPECT_GT(checks, 0) << "the fixture holds no checks";
  EXPECT_FALSE(c.failed());
}

}  // namespace
}  // namespace pf
