// Console scripts as the tests write them: one command a line, a line "#= ANSWER" checks the
// answer of the command before, other lines starting with "#" are notes.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/console/console.h"

namespace pf::test {

// Runs every command of `text` on `c`: none may answer with an error, and every "#= ANSWER"
// must match. Failures name the script's line.
inline void run_script(Console& c, const std::string& text) {
  std::istringstream in(text);
  std::string line, cmd, answer;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    line = line.substr(b);
    if (line.rfind("#= ", 0) == 0) {
      EXPECT_EQ(answer, line.substr(3)) << "line " << n << ", after '" << cmd << "'";
      continue;
    }
    if (line[0] == '#') continue;
    cmd = line;
    answer = c.run(line);
    EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << "line " << n << ": " << line << " -> " << answer;
  }
}

}  // namespace pf::test
