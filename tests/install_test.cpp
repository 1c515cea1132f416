// Where the game finds its files once built or installed, and the small settings file of its
// window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/platform/window_settings.h"
#include "tests/support.h"

namespace pf {
namespace {

using Dirs = std::vector<std::string>;

// ---------------------------------------------------------------- the data folder

TEST(DataFolder, IsLookedForNextToTheProgramThenAsInstalledThenWhereTheBuildPutIt) {
  // The base folder comes first, then the relative folder joined to it, then the built-in one.
  // With "/usr/games/", "../share/games/pinfall" resolves to /usr/share/games/pinfall, which is
  // also the built-in folder, so it is listed once.
  struct Case {
    const char* what;
    std::string base, relative, built_in;
    Dirs want;
  };
  // Paths are tidied before duplicates are dropped: in the last row "/a//b/./games/" and
  // "../share//x/" give /a/b/share/x, and the built-in "/a/b/share/x/" is the same folder once its
  // end slash is gone, so two entries remain. Without a base, the relative folder has nothing to
  // be joined to and only the built-in one is left.
  const Case cases[] = {
      {"installed where it was built for: the two install places are one",
       "/usr/games/", "../share/games/pinfall", "/usr/share/games/pinfall",
       {"/usr/games", "/usr/share/games/pinfall"}},
      {"an installed tree moved to another prefix finds its own data first",
       "/opt/pf/games/", "../share/games/pinfall", "/usr/share/games/pinfall",
       {"/opt/pf/games", "/opt/pf/share/games/pinfall", "/usr/share/games/pinfall"}},
      {"a build tree is a data folder of its own",
       "/home/me/pinfall/build/", "../share/games/pinfall", "/usr/local/share/games/pinfall",
       {"/home/me/pinfall/build", "/home/me/pinfall/share/games/pinfall", "/usr/local/share/games/pinfall"}},
      {"the program's folder is not known", "", "../share/games/pinfall", "/usr/share/games/pinfall",
       {"/usr/share/games/pinfall"}},
      {"an absolute data folder is taken as it is", "/usr/games/", "/srv/pinfall", "/usr/share/games/pinfall",
       {"/usr/games", "/srv/pinfall", "/usr/share/games/pinfall"}},
      {"dots and doubled slashes are tidied", "/a//b/./games/", "../share//x/", "/a/b/share/x/",
       {"/a/b/games", "/a/b/share/x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole lists are compared, so a wrong order or a repeated folder fails as well as a missing
    // one.
    EXPECT_EQ(data_dir_candidates(c.base, c.relative, c.built_in), c.want);
  }
}

// The test program lives in the build tree, which holds scenes/ (a link to the source's) and
// the generated assets/ with the font that ships with them.
TEST(DataFolder, TheBuildTreeHasScenesAssetsAndTheFont) {
  // The fatal form is used where a later line depends on the result: scenes[0] below may only be
  // read once the list is known to hold something.
  ASSERT_FALSE(data_dirs().empty());
  // A variable set in the shell that runs the tests would come before the build tree's folders, so
  // both are removed first.
  unsetenv("PINFALL_SCENES");
  unsetenv("PINFALL_ASSETS");
  Dirs scenes = scene_search_dirs();
  ASSERT_FALSE(scenes.empty());
  struct stat st {};
  // stat returns 0 only for a path that exists. Only the first folder is tried, so the build tree
  // itself must hold the scenes and not a later candidate.
  EXPECT_EQ(stat((scenes[0] + "/level1.json").c_str(), &st), 0) << scenes[0];
  std::string assets = find_asset_dir();
  for (const char* f : {"ball.png", "appicon_48.png", "appicon_128.png", "appicon_256.png", "fonts/DejaVuSans.ttf",
                        "fonts/DejaVuSans-Bold.ttf", "fonts/DejaVu-LICENSE.txt"})
    EXPECT_EQ(stat((assets + "/" + f).c_str(), &st), 0) << assets << "/" << f;
}

TEST(DataFolder, TheVariablesComeFirst) {
  setenv("PINFALL_SCENES", "/somewhere/scenes", 1);
  setenv("PINFALL_ASSETS", "/somewhere/assets", 1);
  // Both results are taken while the variables are set, and the variables are removed before the
  // first check: a failed ASSERT leaves the test at once and would pass them on to the tests that
  // follow in the same process.
  Dirs scenes = scene_search_dirs();
  std::string assets = find_asset_dir();
  unsetenv("PINFALL_SCENES");
  unsetenv("PINFALL_ASSETS");
  ASSERT_GE(scenes.size(), 2u);  // the variable's folder, then the usual ones
  EXPECT_EQ(scenes[0], "/somewhere/scenes");
  EXPECT_EQ(assets, "/somewhere/assets");
}

// ---------------------------------------------------------------- the version

using test::read_file;

// The version has one place (project() in CMakeLists.txt): the program, the metainfo's release and
// the man page all say the same.
TEST(Version, TheProgramTheMetainfoAndTheManPageAgree) {
  test::TempDir dir;
  std::string out = dir.file("version");
  // A result of 0 means that the shell ran and the program ended with status 0.
  ASSERT_EQ(std::system((std::string(PINFALL_BIN) + " --version > " + out).c_str()), 0);
  std::string said = read_file(out);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the name. It also proves the text is not empty, which back() needs.
  ASSERT_EQ(said.rfind("pinfall ", 0), 0u) << said;
  ASSERT_EQ(said.back(), '\n');
  // The prefix has 8 characters and the newline 1: "pinfall 1.2\n" has 12, so 12 - 9 = 3 are kept,
  // "1.2".
  std::string version = said.substr(8, said.size() - 9);
  ASSERT_FALSE(version.empty());
  for (char c : version) EXPECT_TRUE((c >= '0' && c <= '9') || c == '.') << version;
  std::string meta = read_file(std::string(PINFALL_DIST) + "/example.pinfall.Pinfall.metainfo.xml");
  // The closing quote is part of the search, so that 1.2 is not found in a release 1.20.
  EXPECT_NE(meta.find("<release version=\"" + version + "\""), std::string::npos) << meta;
  std::string man = read_file(std::string(PINFALL_DIST) + "/pinfall.6");
  EXPECT_NE(man.find("\"pinfall " + version + "\""), std::string::npos);
}

// Every release of dist/changelog is in the metainfo, newest first; the address for reports is
// the one setting everywhere it is shown.
TEST(Version, TheReleasesAndTheBugAddressComeFromOnePlace) {
  std::string log = read_file(std::string(PINFALL_SOURCE_DIR) + "/dist/changelog");
  std::string meta = read_file(std::string(PINFALL_DIST) + "/example.pinfall.Pinfall.metainfo.xml");
  std::string man = read_file(std::string(PINFALL_DIST) + "/pinfall.6");
  // One position walks through the changelog; the other holds where the previous release was found
  // in the metainfo.
  size_t at = 0, in_meta = 0;
  int releases = 0;
  while ((at = log.find("pinfall (", at)) != std::string::npos) {
    // Steps over the 9 characters of "pinfall (", which leaves the position on the version's first
    // character and lets the next search move on.
    at += 9;
    std::string v = log.substr(at, log.find(')', at) - at);
    size_t here = meta.find("<release version=\"" + v + "\"");
    ASSERT_NE(here, std::string::npos) << v;
    // Positions must strictly rise, so two releases swapped in the metainfo fail, and so does a
    // version listed twice in the changelog, as it is found at the same place again.
    EXPECT_GT(here, in_meta) << v << " is not in the changelog's order";
    in_meta = here;
    ++releases;
  }
  // With fewer than two releases the loop would have compared no pair, and an empty changelog
  // would pass unnoticed.
  EXPECT_GE(releases, 2);
  // The address is joined to its neighbours by the preprocessor's rules for adjacent literals, so
  // PINFALL_BUG_URL has to be defined as a quoted string.
  EXPECT_NE(meta.find("<url type=\"bugtracker\">" PINFALL_BUG_URL "</url>"), std::string::npos) << meta;
  EXPECT_NE(man.find(PINFALL_BUG_URL), std::string::npos);
  EXPECT_NE(meta.find("<content_attribute id=\"money-advertising\">"), std::string::npos) << meta;
}

// ---------------------------------------------------------------- the window's settings file

TEST(WindowSettingsFile, ReadsWhatItCanAndLeavesTheRestUnset) {
  // A width and height of 0 stand for no size.
  struct Case {
    const char* what;
    std::string text;
    int w, h;
    bool fullscreen;
  };
  // The size counts only as a pair: one missing, unreadable or out-of-range side clears both,
  // while fullscreen is kept on its own. 180 x 320 is still accepted. The junk row gives its
  // length, 12 bytes, because a plain literal would end at its leading zero byte; the count stops
  // just after "width=700".
  const Case cases[] = {
      {"as written", "width=800\nheight=1000\nfullscreen=true\n", 800, 1000, true},
      {"empty", "", 0, 0, false},
      {"comments, spaces and CRLF", "# mine\r\n  width = 640 \r\nheight=960\r\n\r\nfullscreen = false\r\n", 640, 960, false},
      {"a width alone is no size", "width=800\nfullscreen=true\n", 0, 0, true},
      {"too small", "width=100\nheight=1000\n", 0, 0, false},
      {"the smallest window", "width=180\nheight=320\n", 180, 320, false},
      {"too large", "width=800\nheight=99999\n", 0, 0, false},
      {"negative", "width=-800\nheight=1000\n", 0, 0, false},
      {"not a number", "width=80x\nheight=1000\n", 0, 0, false},
      {"a number too long to read", "width=80000000000000000000\nheight=1000\n", 0, 0, false},
      {"only true is true", "fullscreen=yes\n", 0, 0, false},
      {"unknown keys and lines without '='", "colour=blue\nwidth\n=5\nwidth=700\nheight=900\n", 700, 900, false},
      {"the last of a key wins", "width=700\nheight=900\nwidth=720\n", 720, 900, false},
      {"binary junk", std::string("\0\xff\x01width=700\n\0", 12), 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowSettings s = parse_window_settings(c.text);
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
    EXPECT_EQ(s.fullscreen, c.fullscreen);
  }
}

TEST(WindowSettingsFile, SavedIsWhatIsLoadedNextTime) {
  test::TempDir dir;
  std::string path = dir.file("config/pinfall/window.ini");  // the folders are made
  EXPECT_EQ(load_window_settings(path).width, 0);             // none yet
  WindowSettings s;
  s.width = 810;
  s.height = 1440;
  s.fullscreen = true;
  std::string error;
  // The load below means nothing unless this save worked, hence the fatal check.
  ASSERT_TRUE(save_window_settings(path, s, &error)) << error;
  WindowSettings back = load_window_settings(path);
  EXPECT_EQ(back.width, 810);
  EXPECT_EQ(back.height, 1440);
  EXPECT_TRUE(back.fullscreen);
  struct stat st {};
  EXPECT_NE(stat((path + ".new").c_str(), &st), 0);  // no temporary file left
  // Without a known size only the choice is kept.
  ASSERT_TRUE(save_window_settings(path, WindowSettings{}, &error));
  // The second save replaces the whole file: the 810 x 1440 and the fullscreen of the first must
  // not show through.
  back = load_window_settings(path);
  EXPECT_FALSE(back.has_size());
  EXPECT_FALSE(back.fullscreen);
}

TEST(WindowSettingsFile, AFileThatCannotBeWrittenIsReportedNotFatal) {
  test::TempDir dir;
  // The unnamed stream closes at the end of the statement, so the file is on disk before the save.
  // A plain file in the folder's place stops the save even for root, whom missing write permission
  // would not stop.
  std::ofstream(dir.file("in_the_way")) << "a file where a folder should be";
  std::string error;
  EXPECT_FALSE(save_window_settings(dir.file("in_the_way/window.ini"), WindowSettings{}, &error));
  EXPECT_NE(error.find("in_the_way"), std::string::npos) << error;
  // Cleared so that the next check cannot pass on the message of the first failure.
  error.clear();
  // An empty path is what user_config_file gives when neither variable is set, so saving has to
  // cope with it.
  EXPECT_FALSE(save_window_settings("", WindowSettings{}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(load_window_settings(dir.file("in_the_way/window.ini")).has_size());
}

TEST(WindowSettingsFile, LivesInTheUsersConfigFolder) {
  // A null pointer means the variable is unset, which is a different case from one set to an empty
  // text.
  struct Case {
    const char* xdg;
    const char* home;
    std::string want;
  };
  const Case cases[] = {
      {"/x/config", "/home/me", "/x/config/pinfall/window.ini"},
      {nullptr, "/home/me", "/home/me/.config/pinfall/window.ini"},
      {"", "/home/me", "/home/me/.config/pinfall/window.ini"},
      {"relative/config", "/home/me", "/home/me/.config/pinfall/window.ini"},  // not valid by the XDG rules
      {nullptr, nullptr, ""},
  };
  // The values are copied into strings because setenv and unsetenv below may invalidate the
  // pointers getenv returns.
  std::string old_xdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  std::string old_home = getenv("HOME") ? getenv("HOME") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    // Not a fatal check: leaving the loop early would skip the lines that put the user's own
    // variables back.
    EXPECT_EQ(user_config_file("pinfall", "window.ini"), c.want);
  }
  old_xdg.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
  old_home.empty() ? unsetenv("HOME") : setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

// ---------------------------------------------------------------- the dependency script

// Runs scripts/install-deps.sh with only the stand-in tools of `bin` on PATH; returns its exit
// status and what it said.
struct DepsRun {
  // Stays -1 when the shell did not end by itself, for example when a signal killed it.
  int status = -1;
  std::string said;
};

class InstallDeps : public ::testing::Test {
 public:
  // A stand-in program NAME that runs the shell text `body`.
  void tool(const std::string& name, const std::string& body) {
    std::string f = dir.file("bin/" + name);
    // Opening the file truncates it, so a second call with the same name replaces the tool. The
    // stream is closed at the end of this statement, before the script can run the file; the mode
    // is set afterwards, as a new file is not executable.
    std::ofstream(f) << "#!/bin/sh\n" << body << "\n";
    chmod(f.c_str(), 0755);
  }
  // Tools every run has: grep and tr of the machine, a log of what apt-get was asked.
  void SetUp() override {
    mkdir(dir.file("bin").c_str(), 0755);
    for (const char* t : {"grep", "cat"}) symlink(("/bin/" + std::string(t)).c_str(), dir.file("bin/" + std::string(t)).c_str());
    // Whatever its arguments, this id answers 0, so a run is root's unless a test replaces it.
    tool("id", "echo 0");
  }
  DepsRun run(const std::string& groups) {
    std::string out = dir.file("said");
    // The assignment in front changes PATH for this one command, which is why the shell is named
    // by its full path. The groups stay unquoted so that "run test" arrives as two arguments.
    // Errors go to the same file as the normal output.
    std::string cmd = "PATH='" + dir.file("bin") + "' /bin/sh '" + test::source_dir() + "/scripts/install-deps.sh' " +
                      groups + " > '" + out + "' 2>&1";
    DepsRun r;
    int rc = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code itself, and WEXITSTATUS has a meaning only
    // after a normal exit.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.said = read_file(out);
    return r;
  }
  // dpkg-query that knows the packages in `installed` (space-separated) as installed.
  void dpkg_knows(const std::string& installed) {
    // The package is compared with the third argument, so the script must pass exactly two before
    // it. An empty list skips the loop and ends with 1, as for an unknown package.
    tool("dpkg-query", "for p in " + installed + "; do [ \"$p\" = \"$3\" ] && { printf 'install ok installed'; exit 0; }; done; exit 1");
  }
  std::string apt_log() { return read_file(dir.file("apt")); }
  test::TempDir dir{"pinfall_deps"};
};

TEST_F(InstallDeps, WhenItCannotInstallItSaysWhatAndWhyAndTheBuildGoesOn) {
  struct Case {
    const char* what;
    std::function<void(InstallDeps&)> machine;
    const char* because;
  };
  // The rows go one obstacle further each time: no dpkg-query, no apt-get, no root, a sudo that
  // refuses, and an apt-get that fails with 100. The two rows without root log the calls of
  // apt-get, which the check after the loop needs.
  const Case cases[] = {
      {"not Debian", [](InstallDeps&) {}, "not a Debian system"},
      {"no apt-get", [](InstallDeps& t) { t.dpkg_knows(""); }, "there is no apt-get"},
      {"not root, no sudo",
       [](InstallDeps& t) {
         t.dpkg_knows("");
         t.tool("apt-get", "echo \"$@\" >> " + t.dir.file("apt"));
         t.tool("id", "echo 1000");
       },
       "not root"},
      {"not root, sudo wants a password",
       [](InstallDeps& t) {
         t.dpkg_knows("");
         t.tool("apt-get", "echo \"$@\" >> " + t.dir.file("apt"));
         t.tool("id", "echo 1000");
         t.tool("sudo", "exit 1");
       },
       "not root"},
      {"no network",
       [](InstallDeps& t) {
         t.dpkg_knows("");
         t.tool("apt-get", "exit 100");
       },
       "apt-get update failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one folder, so the tools of the row before are taken away and id is set back
    // to root; a missing file just makes unlink fail, which does no harm here.
    for (const char* t : {"dpkg-query", "apt-get", "sudo"}) unlink(dir.file(std::string("bin/") + t).c_str());
    tool("id", "echo 0");
    c.machine(*this);
    DepsRun r = run("run");
    // Status 0 although nothing was installed: a caller that stops on errors carries on, and the
    // reason is only in the text.
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_NE(r.said.find("would install"), std::string::npos) << r.said;
    EXPECT_NE(r.said.find("libsdl2-dev"), std::string::npos) << r.said;
    EXPECT_NE(r.said.find(c.because), std::string::npos) << r.said;
  }
  EXPECT_EQ(apt_log(), "");  // never asked to install as a user
}

TEST_F(InstallDeps, InstallsOnlyWhatIsMissingForTheGroupsAsked) {
  tool("apt-get", "echo \"$@\" >> " + dir.file("apt"));
  // Of the packages for playing, this list lacks just xdg-utils and gettext, the two the first run
  // must ask for.
  dpkg_knows("build-essential cmake pkg-config libbox2d-dev libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev "
             "libsdl2-mixer-dev libharfbuzz-dev libfreetype-dev nlohmann-json3-dev libsqlite3-dev fonts-dejavu-core");
  DepsRun r = run("run");
  EXPECT_EQ(r.status, 0) << r.said;
  // The whole log is compared, so any further call of apt-get, an update for instance, would fail
  // here.
  EXPECT_EQ(apt_log(), "install -y --no-install-recommends xdg-utils gettext\n");  // playing needs no test tools

  unlink(dir.file("apt").c_str());
  r = run("run test");
  EXPECT_EQ(r.status, 0) << r.said;
  std::string asked = apt_log();
  for (const char* p : {"libgtest-dev", "libbenchmark-dev", "desktop-file-utils", "appstream", "xdg-utils"})
    EXPECT_NE(asked.find(p), std::string::npos) << p << " in " << asked;
  EXPECT_EQ(asked.find("libsdl2-dev"), std::string::npos) << asked;  // already there
  EXPECT_EQ(asked.find("clang"), std::string::npos) << asked;        // the sanitizers' group only
}

TEST_F(InstallDeps, AMachineWithEverythingIsLeftAloneAndAnUnknownGroupIsAnError) {
  // Reports any package as installed, whatever its name.
  tool("dpkg-query", "printf 'install ok installed'");
  tool("apt-get", "echo \"$@\" >> " + dir.file("apt"));
  DepsRun r = run("run test sanitize package desktop");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.said, "");
  EXPECT_EQ(apt_log(), "");
  r = run("everything");
  // A wrong group name ends with 2, unlike a machine that cannot install, which ends with 0: only
  // the mistake in the call stops a build.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.said.find("unknown group 'everything'"), std::string::npos) << r.said;
}

}  // namespace
}  // namespace pf
