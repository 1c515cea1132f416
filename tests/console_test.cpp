// The console's command language: one answer line per command, exact forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/console/console.h"
#include "tests/support.h"

namespace pf {
namespace {

// The fixture runs a whole script through a new Console on the fixture's engine. The answers come
// back as one string, and run_all's result stays in rc for the test to check. Each call to run
// makes and drops its own Console, so whatever must last from one call to the next, such as a
// loaded scene or stored values, has to live in the engine.
class ConsoleTest : public test::EngineTest {
 protected:
  // Runs script lines; returns the answers joined by newlines.
  std::string run(const std::string& script) {
    Console c(*engine);
    std::istringstream in(script);
    std::ostringstream out;
    rc = c.run_all(in, out);
    return out.str();
  }
  // Holds the result of the latest run only. It starts at 0, which is also the success value, so
  // it means nothing until run has been called.
  int rc = 0;
};

// Takes a stored score through to the scene: 9999 is stored before the load, and after one frame
// the score text shows it. With sa set to 2 and one more frame run, star1 and winner are active,
// star2 is not, and the store holds "on" under level2.
TEST_F(ConsoleTest, ScoreboardScriptOnLevelOne) {
  EXPECT_EQ(run("store set float score 9999\n"
                "load level1\n"
                "frames 1\n"
                "get UIManager.score_text.text\n"
                "set UIManager.sa 2\n"
                "frames 1\n"
                "get UIManager.star1.active\n"
                "get UIManager.star2.active\n"
                "get UIManager.winner.active\n"
                "store get string level2\n"),
            "ok\nok\nok\n\"9999\"\nok\nok\ntrue\nfalse\ntrue\n\"on\"\n");
  EXPECT_EQ(rc, 0);
}

// The rows run in order on one engine and lean on each other, so moving or adding one can change
// later answers. The store dump row lists only n and s because the refused write to big left
// nothing behind, and n set as an int reads as 0 when asked for as a float. The integers past the
// range are ones that would look valid if cut to 32 bits: 4294967296 would become 0, and
// 18446744073709551615 would become -1.
TEST_F(ConsoleTest, AnswersAndErrorsAreOneLineEach) {
  struct Case {
    const char* line;
    const char* answer;
  } cases[] = {
      {"scene", "null"},
      {"frames 2", "error: no scene is loaded (use: load NAME)"},
      {"load no_such_scene", "error: no scene 'no_such_scene' (looked for no_such_scene.json in the scene folders)"},
      {"bogus", "error: unknown command 'bogus'"},
      {"store get int missing", "0"},
      {"store get float missing", "0"},
      {"store get string missing", "\"\""},
      {"store get bool x", "error: store types are int, float and string, not 'bool'"},
      {"store set int n 12", "ok"},
      {"store get float n", "0"},
      {"store set string s hello world", "ok"},
      {"store get string s", "\"hello world\""},
      {"store set int big 99999999999", "error: VALUE is outside the 32-bit range"},
      {"store dump", R"({"n": {"type": "int", "value": 12}, "s": {"type": "string", "value": "hello world"}})"},
      {"store clear", "ok"},
      {"store dump", "{}"},
      {"timescale", "1"},
      {"timescale 0", "0"},
      {"volume 0.5", "0.5"},
      {"volume 0", "0"},
      {"volume 1", "1"},
      {"volume -1", "error: the volume is from 0 to 1, not '-1'"},
      {"volume 2", "error: the volume is from 0 to 1, not '2'"},
      {"volume 1.0000001", "error: the volume is from 0 to 1, not '1.0000001'"},
      {"volume", "1"},  // a refused volume leaves the last one
      {"touch 12 begin 1 2", "error: touch ids are 0 to 9"},
      {"touch 0 press 1 2", "error: the phase is begin, move, end or cancel, not 'press'"},
      {"get UIManager.sa", "3"},
      {"get Nope.x", "error: unknown component type 'Nope'"},
      {"get UIManager.score_text", "error: no UIManager in the scene"},
      {"count UIManager", "0"},
      {"frame", "0"},
      {"  # a comment", ""},
      {"\v\v \f", ""},  // white space of every kind is a blank line (found by fuzzing: it crashed)
      // Numbers are read strictly and never wrap.
      {"set UIManager.sa 18446744073709551615", "error: integer out of 32-bit range"},
      {"set UIManager.sa 4294967296", "error: integer out of 32-bit range"},
      {"set UIManager.sa -2147483648", "ok"},
      {"get UIManager.sa", "-2147483648"},
      {"frames 9223372036854775807", "error: N must be from 0 to 100000000"},
      {"frames 99999999999999999999", "error: N must be from 0 to 100000000"},
      {"frames 1e3", "error: N must be a whole number, not '1e3'"},
      {"timescale -1", "error: the time scale is from 0 to 100, not '-1'"},
      {"timescale 1e39", "error: S is outside the 32-bit float range"},
      {"timescale 1e30", "error: the time scale is from 0 to 100, not '1e30'"},
      {"timescale inf", "error: S must be a number, not 'inf'"},
      {"timescale 100", "100"},
      {"timescale", "100"},
      {"seed -1", "error: N must be a whole number from 0 to 18446744073709551615, not '-1'"},
      {"seed 18446744073709551615", "ok"},
      {"dt 0,5", "error: SECONDS must be a number, not '0,5'"},
      {"touch 0 begin nan 5", "error: X must be a number, not 'nan'"},
      {"touch 0 begin 1e39 5", "error: X is outside the 32-bit float range"},
      {"touch 99999999999999999999 begin 1 2", "error: touch ids are 0 to 9"},
      {"store set float k 3.5e38", "error: VALUE is outside the 32-bit float range"},
      {"store set int k 99999999999999999999", "error: VALUE is outside the 32-bit range"},
      {"store get float k", "0"},
  };
  for (auto& c : cases) {
    // A new Console for each row shows that no answer depends on state kept in the Console itself;
    // the volume, time scale and store values carry over through the engine.
    Console con(*engine);
    EXPECT_EQ(con.run(c.line), c.answer) << c.line;
  }
}

TEST_F(ConsoleTest, ReferencesReachFieldsObjectsAndFlags) {
  // The answers are dropped here, so a failed load shows up only in the checks below. The scene
  // outlives the Console that loaded it.
  run("load level1\nframes 1\n");
  Console c(*engine);
  EXPECT_EQ(c.run("get UIManager.nextlevel"), "\"level2\"");
  // The number after # counts from zero, so with one UIManager in the scene #0 finds it and #1 is
  // an error.
  EXPECT_EQ(c.run("get UIManager#0.thislevel"), "\"level1\"");
  EXPECT_EQ(c.run("get UIManager#1.thislevel"), "error: no UIManager#1 in the scene");
  EXPECT_EQ(c.run("get UIManager.enabled"), "true");
  EXPECT_EQ(c.run("set UIManager.star3.active true"), "ok");
  EXPECT_EQ(c.run("get UIManager.star3.active"), "true");
  EXPECT_EQ(c.run("get UIManager.star3.exists"), "true");
  EXPECT_EQ(c.run("get UIManager.sa.active"), "error: 'sa' does not hold an object, so it has no '.active'");
  EXPECT_EQ(c.run("set UIManager.sa two"), "error: expected integer, got string");
  EXPECT_EQ(c.run("set UIManager.score 1.5"), "ok");
  EXPECT_EQ(c.run("get UIManager.score"), "1.5");
  EXPECT_EQ(c.run("set UIManager.Mega k"), "ok");
  EXPECT_EQ(c.run("get UIManager.Mega"), "\"k\"");
  EXPECT_EQ(c.run("get UIManager.self.name"), "\"GameManager\"");
  EXPECT_EQ(c.run("count UIManager"), "1");
  EXPECT_EQ(c.run("scene"), "\"level1\"");
  EXPECT_EQ(c.run("frame"), "1");
  EXPECT_EQ(c.run("contact UIManager touch red"), "error: the kind is trigger or collision, not 'touch'");
}

TEST_F(ConsoleTest, AfterTheGameQuitsFramesSaySo) {
  open(R"({"objects": [{"name": "links", "components": [{"type": "web"}]}]})");
  // Empties the log of what opening the scene put there, so the last check can expect the quit
  // entry alone.
  take_log();
  Console c(*engine);
  EXPECT_EQ(c.run("frames 2"), "ok");
  EXPECT_EQ(c.run("call web Exits"), "ok");
  EXPECT_EQ(c.run("frames 5"), "ok");  // the quit comes in its first frame; the rest do not run
  // Two frames from the first command plus the one in which the quit came make 3, although five
  // more were asked for.
  EXPECT_EQ(c.run("frame"), "3");
  EXPECT_EQ(c.run("frames 1"), "error: the game has quit");
  EXPECT_EQ(c.run("frames 0"), "error: the game has quit");
  EXPECT_EQ(c.run("frame"), "3");
  EXPECT_EQ(c.run("log"), "[\"quit\"]");
}

TEST_F(ConsoleTest, ScenePathsWithControlCharactersAreRefusedWhole) {
  // The system would stop reading the path at the NUL and open /etc/passwd.
  const char line[] = "load /etc/passwd\0.json";
  // The length is given because building the string from the pointer alone would stop at the NUL
  // and test only "load /etc/passwd". Subtracting 1 drops just the terminator the compiler adds.
  const std::string nul(line, sizeof line - 1);
  EXPECT_EQ(Console(*engine).run(nul),
            "error: scene names and paths may not hold control characters: '/etc/passwd\\x00.json'");
  EXPECT_EQ(Console(*engine).run("load level1\x1b[2J"),
            "error: scene names and paths may not hold control characters: 'level1\\x1b[2J'");
  EXPECT_EQ(engine->scene(), nullptr);
  std::string err;
  // The same refusal is checked below the console, in the engine and in the file loader. The
  // length 7 is the six characters of level1 plus the NUL.
  EXPECT_FALSE(engine->load(std::string("level1\0", 7), &err));
  EXPECT_NE(err.find("'level1\\x00'"), std::string::npos) << err;
  // Dropping the first 5 characters, "load ", leaves the bare path.
  EXPECT_THROW(load_scene_file(nul.substr(5), "x"), SceneError);
}

TEST_F(ConsoleTest, LogCollectsSceneLoadsAndFailedCommandsSetTheExitCode) {
  // Reading the log empties it, so the second log answers with an empty list. The unknown command
  // does not stop the script, but quit does, so scene gets no answer.
  std::string out = run("load level1\nlog\nlog\nfoo\nquit\nscene\n");
  // level1's waiting song is a sound object that plays as the scene is made.
  EXPECT_EQ(out, "ok\n[\"scene level1\",\"sound singing\"]\n[]\nerror: unknown command 'foo'\nok\n");
  // One failed command is enough for 1, even though the quit after it succeeded.
  EXPECT_EQ(rc, 1);
}

TEST(ConsoleBinary, RunsAScriptFileAndExitsOneOnAnyError) {
  // Named by process: other test runs on this machine share the temp folder.
  std::string script = ::testing::TempDir() + "/console_script_" + std::to_string(::getpid()) + ".txt";
  {
    // The inner block closes the stream, which flushes the script to disk before the program opens
    // it.
    std::ofstream f(script);
    f << "load level1\nframes 1\nget UIManager.score\nnope\n";
  }
  std::string cmd = std::string(PINFALL_BIN) + " console --memory " + script + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256];
  std::string out;
  while (fgets(buf, sizeof buf, p)) out += buf;
  // pclose waits for the program and returns a wait status, from which WEXITSTATUS takes the exit
  // code.
  int status = pclose(p);
  EXPECT_EQ(out, "ok\nok\n0\nerror: unknown command 'nope'\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

// Runs the program on a script and returns its standard output; the exit status is not reported.
// The script and error files have fixed names within a process and are overwritten by each call,
// so err holds the messages of that call alone. If the program can't be started, the result is an
// empty string.
std::string run_binary(const std::string& args, const std::string& script, std::string* err = nullptr) {
  std::string dir = ::testing::TempDir();
  const std::string pid = std::to_string(::getpid());
  std::string sf = dir + "/bin_script_" + pid + ".txt", ef = dir + "/bin_err_" + pid + ".txt";
  {
    std::ofstream f(sf);
    f << script;
  }
  std::string cmd = std::string(PINFALL_BIN) + " console " + args + " " + sf + " 2>" + ef;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  if (err) *err = test::read_file(ef);
  return out;
}

// Each run_binary call is a separate process, so values can pass between them only through the
// store file. The dump lists keys in sorted order, not in the order they were written. The score
// 2500000.5 checks precision as well: floats of that size are 0.25 apart, so it must come back
// exactly.
TEST(ConsoleBinary, StoreFileSurvivesARestartAndRandomBytesAreKeptAside) {
  std::string dir = ::testing::TempDir() + "/store_restart_" + std::to_string(::getpid());
  // Clears the folder first, since a file left by an earlier process with the same id would change
  // the results.
  std::string cmd = "rm -rf " + dir + " && mkdir -p " + dir;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string file = dir + "/progress.db";
  EXPECT_EQ(run_binary("--store " + file, "store set float score 2500000.5\nstore set string level7 on\nstore set int music1on 1\n"),
            "ok\nok\nok\n");
  EXPECT_EQ(run_binary("--store " + file, "store dump\n"),
            "{\"level7\": {\"type\": \"string\", \"value\": \"on\"}, \"music1on\": {\"type\": \"int\", \"value\": 1}, "
            "\"score\": {\"type\": \"float\", \"value\": 2500000.5}}\n");

  {
    std::ofstream junk(file, std::ios::binary | std::ios::trunc);
    // The bytes come from a formula, so the damaged file is the same on every run and a failure
    // can be repeated.
    for (int i = 0; i < 4096; ++i) junk.put(char((i * 7919) ^ (i >> 3)));
  }
  std::string err;
  EXPECT_EQ(run_binary("--store " + file, "store dump\nload level1\nframes 2\nstore get float score\n", &err),
            "{}\nok\nok\n0\n");
  int warnings = 0;
  // Counts every occurrence of the word, so a warning repeated by a later command or frame would
  // fail the test.
  for (size_t at = err.find("warning"); at != std::string::npos; at = err.find("warning", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1) << err;
  std::ifstream kept(file + ".damaged-1", std::ios::binary);
  EXPECT_TRUE(kept.good());
  // The fresh file works: what this run wrote is there next time.
  EXPECT_EQ(run_binary("--store " + file, "store get float score\n"), "0\n");
}

}  // namespace
}  // namespace pf
