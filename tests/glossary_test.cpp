// game/README.md is the glossary of the game's components: every component type the game
// registers has a row there, and the row names every field and class-wide variable the type has
// (a row for a family written with "…" names its fields by pattern and is not held to each one).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/scene/registry.h"
#include "tests/support.h"

namespace pf {
namespace {

// The types this test program registers for itself (tests/*.cpp), which the game does not have.
std::set<std::string> registered_by_tests() {
  std::set<std::string> out;
  static const std::regex reg(R"(PF_REGISTER\((\w+)|Registry::get\(\)\.add\("(\w+)\"\))");
  for (const auto& e : std::filesystem::directory_iterator(test::source_dir() + "/tests")) {
    if (e.path().extension() != ".cpp") continue;
    std::string text = test::read_file(e.path().string());
    for (std::sregex_iterator it(text.begin(), text.end(), reg), end; it != end; ++it)
      out.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  }
  return out;
}

TEST(Glossary, EveryRegisteredComponentHasARowNamingItsFields) {
  std::string readme = test::read_file(test::source_dir() + "/game/README.md");
  ASSERT_FALSE(readme.empty()) << "game/README.md cannot be read";
  // The rows of the glossary's tables, by the component names in their first cell.
  std::map<std::string, std::string> rows;
  std::istringstream in(readme);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    std::string first = line.substr(1, line.find(" | ", 1));
    for (size_t a = first.find('`'); a != std::string::npos; a = first.find('`', a + 1)) {
      size_t b = first.find('`', a + 1);
      if (b == std::string::npos) break;
      rows[first.substr(a + 1, b - a - 1)] = line;
      a = b;
    }
  }
  std::set<std::string> skip = registered_by_tests();
  int checked = 0;
  for (const auto& [name, type] : Registry::get().types()) {
    if (skip.count(name)) continue;
    ++checked;
    auto row = rows.find(name);
    if (row == rows.end()) {
      ADD_FAILURE() << "component '" << name << "' is not in game/README.md";
      continue;
    }
    if (row->second.find("…") != std::string::npos) continue;
    for (const FieldInfo& f : type->fields)
      EXPECT_NE(row->second.find("`" + f.name + "`"), std::string::npos)
          << "game/README.md's row of " << name << " does not name its field " << f.name;
    for (const StaticInfo& g : type->statics)
      EXPECT_NE(row->second.find("`" + g.name + "`"), std::string::npos)
          << "game/README.md's row of " << name << " does not name its class-wide " << g.name;
  }
  EXPECT_GT(checked, 50) << "the game's components are not in this test program";
}

}  // namespace
}  // namespace pf
