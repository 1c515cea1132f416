// Console scripts over the hub: links, quit, the app launcher and the advert key setting, run
// through the real program with the environment it would get.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support.h"

// The environment of this test process, which console() copies and adjusts for the child.
extern char** environ;

namespace pf {
namespace {

using Lines = std::vector<std::string>;

// The scene the scripts open: the hub.
std::string hub() { return "main_level"; }

// status is the raw value from waitpid, so read it through WEXITSTATUS. It stays -1, with no
// answers, when the program could not be started.
struct ConsoleRun {
  Lines answers;  // one per command
  int status = -1;
};

// Runs `pinfall console --memory SCRIPT` with PINFALL_ADS_KEY set to `key`, or unset.
ConsoleRun console(const std::string& script, const char* key) {
  // The process id and this counter together keep the script and output names apart, both between
  // calls and between test processes running at once.
  static int n = 0;
  std::string dir = ::testing::TempDir();
  std::string sf = dir + "/outside_script_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".txt";
  // The unnamed stream is closed at the end of this statement, so the whole script is on disk
  // before the program starts.
  std::ofstream(sf) << script;
  std::string of = sf + ".out";

  // An inherited key is dropped first, so that a null key really means unset, whatever the machine
  // running the tests has set.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("PINFALL_ADS_KEY=", 0) != 0) env.emplace_back(*e);
  if (key) env.push_back(std::string("PINFALL_ADS_KEY=") + key);
  // These pointers lead into the strings of env, so env must be complete by now: adding to it
  // later could move the strings.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string bin = PINFALL_BIN, a1 = "console", a2 = "--memory";
  char* argv[] = {bin.data(), a1.data(), a2.data(), sf.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Output goes to a file and not to a pipe, so the child cannot block on a full pipe while
  // waitpid waits for it.
  posix_spawn_file_actions_addopen(&fa, 1, of.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ConsoleRun r;
  if (posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv, envp.data()) == 0) waitpid(pid, &r.status, 0);
  posix_spawn_file_actions_destroy(&fa);
  std::ifstream out(of);
  for (std::string line; std::getline(out, line);) r.answers.push_back(line);
  return r;
}

// The log command answers with one JSON array of strings. Anything else makes the parser throw,
// which fails the test.
Lines log_of(const std::string& answer) { return nlohmann::json::parse(answer).get<Lines>(); }

int index_of(const Lines& l, const std::string& line) {
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == line) return int(i);
  return -1;
}

const std::string kKey = "Ab3_" + std::string(80, 'k') + "-Z";  // 86 characters

TEST(OutsideConsole, PageLinkOpensBeforeTheQuitInOneFrame) {
  // The first log empties what loading left behind, so the last one holds just the two lines of
  // the frame. Six commands must give six answers.
  ConsoleRun r = console("load " + hub() + "\nlog\ncall web faceboos\ncall web Exits\nframes 1\nlog\n", nullptr);
  ASSERT_EQ(r.answers.size(), 6u);
  EXPECT_EQ(r.answers[2], "ok");
  Lines l = log_of(r.answers[5]);
  ASSERT_EQ(l.size(), 2u) << r.answers[5];
  EXPECT_EQ(l[0].rfind("open fb://page/", 0), 0u) << l[0];
  EXPECT_EQ(l[1], "quit");
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
}

TEST(OutsideConsole, LaunchAppAsksThePackageManagerThenOpensThePageOnTheWeb) {
  ConsoleRun r = console("load " + hub() + "\nframes 1\nlog\ncall web LaunchApp\nlog\n", nullptr);
  ASSERT_EQ(r.answers.size(), 5u);
  Lines l = log_of(r.answers[4]);
  // Checked first because the lines below index up to 4. Whatever follows those five may only be
  // releases.
  ASSERT_GE(l.size(), 5u) << r.answers[4];
  EXPECT_EQ(l[0], "launcher: playerClass");
  EXPECT_EQ(l[1], "launcher: currentActivity");
  EXPECT_EQ(l[2], "launcher: getPackageManager");
  EXPECT_EQ(l[3].rfind("launcher: getLaunchIntentForPackage fb://page/", 0), 0u) << l[3];
  // Open the page on the web, then release what the bridge gave.
  EXPECT_EQ(l[4].rfind("open https://", 0), 0u) << l[4];
  for (size_t i = 5; i < l.size(); ++i) EXPECT_EQ(l[i].rfind("launcher: release ", 0), 0u) << l[i];
}

// The hub is loaded twice in one run, and the notice may still appear only once.
TEST(OutsideConsole, WithoutAKeyTheHubRunsAndSaysOnceThatAdvertsAreOff) {
  ConsoleRun r = console("load " + hub() + "\nframes 3\nload " + hub() + "\nframes 3\nlog\n", nullptr);
  ASSERT_EQ(r.answers.size(), 5u);
  EXPECT_EQ(r.answers[1], "ok");
  Lines l = log_of(r.answers[4]);
  int off = 0, calls = 0;
  for (auto& x : l) {
    off += x == "ads: off (PINFALL_ADS_KEY is not set)";
    // The notice itself starts with this prefix too, so a total of 1 means that no other advert
    // call was logged.
    calls += x.rfind("ads: ", 0) == 0;
  }
  EXPECT_EQ(off, 1) << r.answers[4];
  EXPECT_EQ(calls, 1) << r.answers[4];
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
}

TEST(OutsideConsole, WithAValidKeyTheBannerGoesCentredAtTheBottomAndTheKeyStaysHidden) {
  ConsoleRun r = console("load " + hub() + "\nframes 2\nlog\n", kKey.c_str());
  ASSERT_EQ(r.answers.size(), 3u);
  Lines l = log_of(r.answers[2]);
  // The preview is the first four characters of the key and an ellipsis, written here as its UTF-8
  // bytes.
  int key = index_of(l, "ads: set key Ab3_\xE2\x80\xA6");
  int banner = index_of(l, "ads: banner -10000 -50000");
  EXPECT_GE(key, 0) << r.answers[2];
  // index_of gives -1 for a missing line, so this checks that the banner was asked for and that
  // the key was set before it.
  EXPECT_GT(banner, key);
  EXPECT_EQ(r.answers[2].find(kKey.substr(0, 8)), std::string::npos);
}

TEST(OutsideConsole, AMalformedKeyIsOneWarningAndNoAdverts) {
  // One character too many: 87 instead of 86.
  ConsoleRun r = console("load " + hub() + "\nframes 2\nload " + hub() + "\nlog\n", (kKey + "x").c_str());
  ASSERT_EQ(r.answers.size(), 4u);
  Lines l = log_of(r.answers[3]);
  int ads = 0;
  // Searches the whole line, because the warning carries the text after its own prefix.
  for (auto& x : l) ads += x.find("ads: ") != std::string::npos;
  EXPECT_EQ(ads, 1) << r.answers[3];
  EXPECT_GE(index_of(l, "warning: ads: off (PINFALL_ADS_KEY is not 86 letters, digits, '_' or '-')"), 0);
  EXPECT_EQ(r.answers[3].find(kKey.substr(0, 8)), std::string::npos);
}

}  // namespace
}  // namespace pf
