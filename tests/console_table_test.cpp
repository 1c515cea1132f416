// The console's table of commands and docs/console.md's command table say the same: every form
// the document lists is a row of the table, and every row's forms are in the document.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "tests/support.h"

namespace pf {
namespace {

// The cells of a Markdown table row, split at the pipes that are not escaped, with `\|` read as
// a pipe.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      out.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return out;
}

// The code spans of a cell: `get REF` / `set REF VALUE` gives both forms.
std::vector<std::string> spans(const std::string& cell) {
  std::vector<std::string> out;
  for (size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a + 1)) {
    size_t b = cell.find('`', a + 1);
    if (b == std::string::npos) break;
    out.push_back(cell.substr(a + 1, b - a - 1));
    a = b;
  }
  return out;
}

// Every form in the first column of the document's command table (the one headed "| command |").
std::multiset<std::string> documented_forms() {
  std::ifstream in(test::source_dir() + "/docs/console.md");
  EXPECT_TRUE(in) << "docs/console.md cannot be read";
  std::multiset<std::string> forms;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.rfind("| command |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.empty() || line[0] != '|') break;
    if (line.rfind("|---", 0) == 0) continue;
    auto c = cells(line);
    if (c.empty()) continue;
    for (auto& f : spans(c[0])) forms.insert(f);
  }
  return forms;
}

TEST(ConsoleTable, EveryFormIsInTheDocumentAndEveryDocumentedFormIsARow) {
  std::multiset<std::string> table;
  for (const ConsoleCommand& c : console_commands())
    for (const char* f : c.forms) table.insert(*f ? std::string(c.name) + " " + f : std::string(c.name));
  std::multiset<std::string> doc = documented_forms();
  ASSERT_FALSE(doc.empty()) << "no command table found in docs/console.md";
  for (auto& f : doc) EXPECT_EQ(table.count(f), 1u) << "docs/console.md lists `" << f << "`, which no row of the table has";
  for (auto& f : table) EXPECT_EQ(doc.count(f), 1u) << "the table's `" << f << "` is not listed once in docs/console.md";
}

TEST(ConsoleTable, RowsHaveOneNameEachAndOneLineOfHelp) {
  std::set<std::string> names;
  for (const ConsoleCommand& c : console_commands()) {
    EXPECT_TRUE(names.insert(c.name).second) << "two rows for " << c.name;
    EXPECT_EQ(std::string(c.name).find_first_of(" \t"), std::string::npos) << c.name;
    EXPECT_FALSE(c.forms.empty()) << c.name;
    ASSERT_NE(c.run, nullptr) << c.name;
    std::string help = c.help ? c.help : "";
    EXPECT_FALSE(help.empty()) << c.name << " has no help";
    EXPECT_EQ(help.find('\n'), std::string::npos) << c.name << "'s help is more than one line";
  }
}

}  // namespace
}  // namespace pf
