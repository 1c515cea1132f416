// The user's folders: one spelling, and a store left at the old place moving in once, never lost.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/core/paths.h"
#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string got(const fs::path& p) { return test::read_file(p.string()); }

// Every file under `dir` with its contents, by path relative to `dir`.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = got(e.path());
  return out;
}

TEST(UserFolders, OneSpellingForDataAndConfig) {
  struct Case {
    const char* data_home;
    const char* config_home;
    const char* home;
    std::string data, config, old;
  } cases[] = {
      {nullptr, nullptr, "/home/me", "/home/me/.local/share/pinfall", "/home/me/.config/pinfall",
       "/home/me/.local/share/Pinfall/pinfall"},
      {"/x/data/", "/x/config", "/home/me", "/x/data/pinfall", "/x/config/pinfall", "/x/data/Pinfall/pinfall"},
      {"relative", "", "/home/me", "/home/me/.local/share/pinfall", "/home/me/.config/pinfall",
       "/home/me/.local/share/Pinfall/pinfall"},
      {nullptr, nullptr, nullptr, "", "", ""},
  };
  auto keep = [](const char* v) { return getenv(v) ? std::string(getenv(v)) : std::string("\x01"); };
  auto restore = [](const char* v, const std::string& s) { s == "\x01" ? unsetenv(v) : setenv(v, s.c_str(), 1); };
  std::string d = keep("XDG_DATA_HOME"), c = keep("XDG_CONFIG_HOME"), h = keep("HOME");
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.data_home ? k.data_home : "-") + " " + (k.home ? k.home : "-"));
    k.data_home ? setenv("XDG_DATA_HOME", k.data_home, 1) : unsetenv("XDG_DATA_HOME");
    k.config_home ? setenv("XDG_CONFIG_HOME", k.config_home, 1) : unsetenv("XDG_CONFIG_HOME");
    k.home ? setenv("HOME", k.home, 1) : unsetenv("HOME");
    EXPECT_EQ(user_data_dir(), k.data);
    EXPECT_EQ(user_config_dir(), k.config);
    EXPECT_EQ(old_user_data_dir(), k.old);
  }
  restore("XDG_DATA_HOME", d);
  restore("XDG_CONFIG_HOME", c);
  restore("HOME", h);
}

// The old folder as versions up to 1.0 left it: a store with the changes still in its journal,
// and a damaged store set aside.
void old_store(const fs::path& dir) {
  put(dir / "progress.db", "old store");
  put(dir / "progress.db-wal", "old journal");
  put(dir / "progress.db.damaged-1", "old damaged");
}
const std::map<std::string, std::string> kOld = {
    {"progress.db", "old store"}, {"progress.db-wal", "old journal"}, {"progress.db.damaged-1", "old damaged"}};

TEST(UserFolders, AStoreAtTheOldPlaceMovesInOnce) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> new_before;  // what the new folder holds first (absent: none)
    bool new_exists;
    std::map<std::string, std::string> new_after;
  } cases[] = {
      {"no new folder yet: renamed whole", {}, false, kOld},
      {"a new folder without a store (logs only)",
       {{"pinfall.log", "a log"}},
       true,
       {{"pinfall.log", "a log"}, {"progress.db", "old store"}, {"progress.db-wal", "old journal"},
        {"progress.db.damaged-1", "old damaged"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir t("pinfall_folders");
    fs::path from = t.path / "Pinfall" / "pinfall", to = t.path / "pinfall";
    old_store(from);
    if (c.new_exists) fs::create_directories(to);
    for (auto& [name, text] : c.new_before) put(to / name, text);
    DataMove m = move_old_data(from.string(), to.string());
    EXPECT_EQ(m.kind, DataMove::Kind::Moved) << m.message;
    EXPECT_EQ(m.use, to.string());
    EXPECT_EQ(tree(to), c.new_after);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_FALSE(fs::exists(t.path / "Pinfall")) << "the empty old parent goes too";
    // Once: the next start finds nothing to move and touches nothing.
    DataMove again = move_old_data(from.string(), to.string());
    EXPECT_EQ(again.kind, DataMove::Kind::None);
    EXPECT_EQ(tree(to), c.new_after);
  }
}

TEST(UserFolders, BothPlacesHoldingAStoreKeepBoth) {
  test::TempDir t("pinfall_folders");
  fs::path from = t.path / "Pinfall" / "pinfall", to = t.path / "pinfall";
  old_store(from);
  put(to / "progress.db", "new store");
  // A folder of that name from an earlier such start is not overwritten.
  put(to / "old-store" / "progress.db", "older still");
  DataMove m = move_old_data(from.string(), to.string());
  EXPECT_EQ(m.kind, DataMove::Kind::KeptAside) << m.message;
  EXPECT_EQ(m.use, to.string());
  EXPECT_EQ(m.aside, (to / "old-store-2").string());
  EXPECT_NE(m.message.find(m.aside), std::string::npos) << m.message;
  EXPECT_EQ(got(to / "progress.db"), "new store");
  EXPECT_EQ(got(to / "old-store" / "progress.db"), "older still");
  EXPECT_EQ(tree(to / "old-store-2"), kOld);
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(move_old_data(from.string(), to.string()).kind, DataMove::Kind::None);
}

TEST(UserFolders, AMoveCutShortIsFinishedBeforeTheStoreOpens) {
  test::TempDir t("pinfall_folders");
  fs::path from = t.path / "Pinfall" / "pinfall", to = t.path / "pinfall";
  // Cut short after the journal went across: the store and the rest still wait in .moving.
  put(to / "progress.db-wal", "old journal");
  put(to / ".moving" / "progress.db", "old store");
  put(to / ".moving" / "progress.db.damaged-1", "old damaged");
  DataMove m = move_old_data(from.string(), to.string());
  EXPECT_EQ(m.kind, DataMove::Kind::Moved) << m.message;
  EXPECT_EQ(tree(to), kOld);
  EXPECT_FALSE(fs::exists(to / ".moving"));
}

TEST(UserFolders, AFolderThatCannotMoveStaysWhereItIs) {
  // A rename cannot cross file systems: an old folder on another one stays, untouched, and is
  // the one used.
  test::TempDir t("pinfall_folders");
  fs::path other = "/dev/shm";
  struct stat a {}, b {};
  if (stat(other.c_str(), &a) != 0 || stat(t.path.c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system at " << other;
  std::string tmpl = (other / "pinfall_folders_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  fs::path elsewhere = tmpl, from = elsewhere / "Pinfall" / "pinfall", to = t.path / "pinfall";
  old_store(from);
  DataMove m = move_old_data(from.string(), to.string());
  EXPECT_EQ(m.kind, DataMove::Kind::Failed);
  EXPECT_EQ(m.use, from.string());
  EXPECT_NE(m.message.find("warning: "), std::string::npos);
  EXPECT_EQ(tree(from), kOld);
  fs::remove_all(elsewhere);
}

// Through the program: a store made by an older version at the old place is the one the game
// goes on with.
TEST(UserFolders, TheGameGoesOnWithTheStoreFromTheOldPlace) {
  test::TempDir t("pinfall_folders");
  auto console = [&](const std::string& script) {
    std::string cmd = "cd " + t.path.string() + " && printf '" + script + "' | env -u XDG_DATA_HOME HOME=" + t.path.string() +
                      " SDL_AUDIODRIVER=dummy " + PINFALL_BIN + " console 2>" + (t.path / "err").string();
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
      char buf[512];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
      pclose(f);
    }
    return out;
  };
  fs::path old_file = t.path / ".local/share/Pinfall/pinfall/progress.db";
  ASSERT_EQ(console("store set int kept 7\\n"), "ok\n");  // made at the new place...
  fs::create_directories(old_file.parent_path());
  fs::rename(t.path / ".local/share/pinfall/progress.db", old_file);  // ...and put where 1.0 kept it
  fs::remove_all(t.path / ".local/share/pinfall");
  EXPECT_EQ(console("store get int kept\\n"), "7\n");
  EXPECT_TRUE(fs::exists(t.path / ".local/share/pinfall/progress.db"));
  EXPECT_FALSE(fs::exists(t.path / ".local/share/Pinfall"));
}

}  // namespace
}  // namespace pf
