// The progress store as the console's user meets it: options that pick the file, values the
// console refuses, and what happens to pending changes at the end of a run.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/store/store.h"
#include "tests/sqlite_check.h"
#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;  // exit code, or 128 + signal
  std::string out, err;
};

// A running `pinfall console ARGS` in folder `cwd`, with HOME and XDG_DATA_HOME there too (so
// the default store file lands inside the test's folder); `script` went to its standard input.
struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string err_seen;  // standard error read so far

  Child(const std::vector<std::string>& args, const std::string& script, const std::string& cwd) {
    int in[2], o[2], e[2];
    if (pipe(in) || pipe(o) || pipe(e)) return;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(o[1], 1);
      dup2(e[1], 2);
      for (int fd : {in[0], in[1], o[0], o[1], e[0], e[1]}) close(fd);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      setenv("HOME", cwd.c_str(), 1);
      setenv("XDG_DATA_HOME", (cwd + "/data").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(PINFALL_BIN), const_cast<char*>("console")};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(PINFALL_BIN, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(o[1]);
    close(e[1]);
    if (write(in[1], script.data(), script.size()) != ssize_t(script.size())) {}
    close(in[1]);
    out = o[0];
    err = e[0];
  }
  // Reads standard error until it holds `text` (true) or ends (false).
  bool err_shows(const std::string& text) {
    char buf[4096];
    ssize_t n;
    while (err_seen.find(text) == std::string::npos) {
      if ((n = read(err, buf, sizeof buf)) <= 0) return false;
      err_seen.append(buf, size_t(n));
    }
    return true;
  }
  Ran finish() {
    Ran r;
    auto drain = [](int fd, std::string& to) {
      char buf[4096];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) to.append(buf, size_t(n));
      close(fd);
    };
    drain(out, r.out);
    r.err = err_seen;
    drain(err, r.err);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
  }
};

Ran console(const std::vector<std::string>& args, const std::string& script, const std::string& cwd) {
  return Child(args, script, cwd).finish();
}

// Another process's connection in a write transaction on the file.
struct WriteLock : test::HeldTransaction {
  explicit WriteLock(const std::string& path) : HeldTransaction(path, "BEGIN IMMEDIATE") {}
};

// Every file below `dir`, as paths relative to it.
std::vector<std::string> files_under(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).string());
  return out;
}

TEST(StoreConsoleTest, StoreOptionThatNamesNoFileIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--store", ""}, "--store needs a file path, not ''"},
      {{"--store", "--memory"}, "--store needs a file path, not '--memory'"},
      {{"--store", "--seed", "3"}, "--store needs a file path, not '--seed'"},
      {{"--store"}, "--store needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    test::TempDir dir("pinfall_store_options");
    Ran r = console(c.args, "store set int a 1\n", dir.path.string());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Neither the default file nor a file named after the option was made.
    EXPECT_EQ(files_under(dir.path), std::vector<std::string>{});
  }
}

// `pinfall ARGS` (any command) in `cwd`, with nothing on its standard input.
Ran pinfall(const std::vector<std::string>& args, const std::string& cwd) {
  const std::string err_file = cwd + "/.err", out_file = cwd + "/.out";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY), out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
        err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("HOME", cwd.c_str(), 1);
    setenv("XDG_DATA_HOME", (cwd + "/data").c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(PINFALL_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PINFALL_BIN, argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  Ran r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = test::read_file(out_file);
  r.err = test::read_file(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return r;
}

// A device, a pipe or a folder is no progress file, for every command that takes --store; nothing
// is made beside it (run as root, SQLite would make /dev/null-journal).
TEST(StoreConsoleTest, StoreOptionNamingWhatIsNoPlainFileIsAUsageError) {
  test::TempDir dir("pinfall_store_devices");
  const std::string cwd = dir.path.string();
  const std::string fifo = dir.file("pipe"), folder = dir.file("folder");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(folder);
  struct Place {
    std::string path;
    const char* kind;
  } places[] = {{"/dev/null", "a character device"}, {"/dev/full", "a character device"},
                {fifo, "a pipe"}, {folder, "a folder"}};
  const std::vector<std::vector<std::string>> commands = {
      {"console"}, {"shot", "--scene", "level1", "--out", dir.file("shot.png")}, {}};
  for (const Place& p : places) {
    for (const auto& command : commands) {
      std::vector<std::string> args = command;
      args.push_back("--store");
      args.push_back(p.path);
      SCOPED_TRACE(::testing::PrintToString(args));
      Ran r = pinfall(args, cwd);
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_NE(r.err.find("--store needs a regular file, not '" + p.path + "' (" + p.kind + ")"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(p.path + "-journal"));
      EXPECT_FALSE(fs::exists(p.path + ".lock"));
    }
  }
  EXPECT_FALSE(fs::exists(dir.file("shot.png")));
  EXPECT_FALSE(fs::exists(dir.file("data")));
}

// Two runs on one file: the second reads it, writes nothing into it, says so, and keeps its own
// progress beside it; the first's progress stands.
TEST(StoreConsoleTest, SecondRunOnAFileInUseWritesNothingIntoIt) {
  test::TempDir dir("pinfall_store_second");
  const std::string cwd = dir.path.string(), file = dir.file("progress.db");
  auto first = open_store(file);
  first->set_float("Highscore", 300000.0f);
  ASSERT_TRUE(first->flush());
  Ran r = console({"--store", file}, "store get float Highscore\nstore set float Highscore 1200\n", cwd);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "300000\nerror: the change is made in this run but not saved (Pinfall is already running with this "
            "progress file)\n");
  EXPECT_NE(r.err.find("Pinfall is already running with this progress file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("this run's progress is kept in " + file + ".unsaved-1"), std::string::npos) << r.err;
  first->set_string("level3", "on");
  ASSERT_TRUE(first->flush());
  first.reset();
  EXPECT_EQ(console({"--store", file}, "store dump\n", cwd).out,
            "{\"Highscore\": {\"type\": \"float\", \"value\": 300000}, \"level3\": {\"type\": \"string\", \"value\": \"on\"}}\n");
  EXPECT_EQ(console({"--store", file + ".unsaved-1"}, "store dump\n", cwd).out,
            "{\"Highscore\": {\"type\": \"float\", \"value\": 1200}}\n");
}

// A file that can be read but not written (a read-only folder, a read-only file) is read and
// played from; what the run changes is kept and saved once the place takes writes. The console
// runs as a user of its own (nobody, when the tests run as root: root writes anywhere).
TEST(StoreConsoleTest, FileThatCanBeReadButNotWrittenIsPlayedFromAndSavedOnceItCanBe) {
  const uid_t uid = geteuid() == 0 ? 65534 : geteuid();
  const gid_t gid = geteuid() == 0 ? 65534 : getegid();
  struct Case {
    const char* name;
    void (*lock)(const std::string& folder, const std::string& file);  // as the user cannot write it
    void (*unlock)(const std::string& folder, const std::string& file);
    bool needs_root;
  } cases[] = {
      {"a read-only folder",
       [](const std::string& folder, const std::string&) { fs::permissions(folder, fs::perms(0555)); },
       [](const std::string& folder, const std::string&) { fs::permissions(folder, fs::perms(0755)); }, false},
      {"a file of another user",
       [](const std::string&, const std::string& file) { EXPECT_EQ(chown(file.c_str(), 0, 0), 0); },
       [](const std::string&, const std::string& file) { EXPECT_EQ(chown(file.c_str(), 65534, 65534), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && geteuid() != 0) continue;
    test::TempDir dir("pinfall_store_readonly");
    fs::permissions(dir.path, fs::perms(0755));
    const std::string folder = dir.file("place"), file = folder + "/progress.db";
    fs::create_directory(folder);
    ASSERT_EQ(console({"--store", file}, "store set float score 5000\nstore set string level2 on\n", dir.path.string()).status, 0);
    for (const auto& e : fs::recursive_directory_iterator(folder)) ASSERT_EQ(chown(e.path().c_str(), uid, gid), 0);
    ASSERT_EQ(chown(folder.c_str(), uid, gid), 0);
    c.lock(folder, file);

    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int err = open("/dev/null", O_WRONLY);
      dup2(err, 2);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      if (setgid(gid) != 0 || setuid(uid) != 0) _exit(125);
      execl(PINFALL_BIN, PINFALL_BIN, "console", "--store", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    FILE* answers = fdopen(out[0], "r");
    auto ask = [&](const std::string& line) {
      const std::string l = line + "\n";
      EXPECT_EQ(write(in[1], l.data(), l.size()), ssize_t(l.size()));
      char buf[4096] = {};
      if (!fgets(buf, sizeof buf, answers)) return std::string("(no answer)");
      std::string a = buf;
      if (!a.empty() && a.back() == '\n') a.pop_back();
      return a;
    };
    EXPECT_EQ(ask("store get float score"), "5000") << "the file was read";
    EXPECT_EQ(ask("store set float score 6000").rfind("error: the change is made in this run but not saved", 0), 0u);
    c.unlock(folder, file);
    EXPECT_EQ(ask("store set string level3 on"), "ok");
    close(in[1]);
    fclose(answers);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(console({"--store", file}, "store dump\n", dir.path.string()).out,
              "{\"level2\": {\"type\": \"string\", \"value\": \"on\"}, \"level3\": {\"type\": \"string\", \"value\": "
              "\"on\"}, \"score\": {\"type\": \"float\", \"value\": 6000}}\n");
  }
}

TEST(StoreConsoleTest, ChangesPendingAtTheEndWaitForALockAndSayWhenTheyAreLost) {
  test::TempDir dir("pinfall_store_exit");
  const std::string cwd = dir.path.string(), file = dir.file("progress.db");
  ASSERT_EQ(console({"--store", file}, "store set int before 1\n", cwd).status, 0);
  const std::vector<std::string> args = {"--store", file};
  const std::string script = "store set int a 7\nstore set string level2 on\n";
  const std::string dump_after =
      "{\"a\": {\"type\": \"int\", \"value\": 7}, \"before\": {\"type\": \"int\", \"value\": 1}, "
      "\"level2\": {\"type\": \"string\", \"value\": \"on\"}}\n";
  {
    SCOPED_TRACE("the lock goes away while the console waits");
    WriteLock other(file);
    Child c(args, script, cwd);
    // The first try at the end has failed: now let go.
    ASSERT_TRUE(c.err_shows("will retry")) << c.err_seen;
    other.release();
    Ran r = c.finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\nok\n");
    EXPECT_EQ(r.err.find("gave up"), std::string::npos) << r.err;
    EXPECT_EQ(console(args, "store dump\n", cwd).out, dump_after);
  }
  {
    SCOPED_TRACE("the lock stays");
    ASSERT_EQ(console(args, "store clear\nstore set int before 1\n", cwd).status, 0);
    WriteLock other(file);
    Ran r = console(args, script, cwd);
    EXPECT_EQ(r.status, 1);
    // Not on disk, so not `ok`; what the run made is kept beside the file at its end.
    EXPECT_EQ(r.out,
              "error: the change is made in this run but not saved (database is locked)\n"
              "error: the change is made in this run but not saved (database is locked)\n");
    EXPECT_NE(r.err.find("warning: progress store: gave up saving to " + file +
                         " (database is locked); this run's progress is kept in " + file + ".unsaved-1"),
              std::string::npos)
        << r.err;
    other.release();
    EXPECT_EQ(console(args, "store dump\n", cwd).out, "{\"before\": {\"type\": \"int\", \"value\": 1}}\n");
    EXPECT_EQ(console({"--store", file + ".unsaved-1"}, "store dump\n", cwd).out, dump_after);
  }
}

class StoreConsoleValueTest : public test::EngineTest {};

TEST_F(StoreConsoleValueTest, TextsPastTheLimitAreRefusedWithAClearErrorAndNothingStored) {
  Console c(*engine);
  const std::string limit = std::to_string(Store::kMaxText);
  const std::string refused = "error: KEY and VALUE hold at most " + limit + " bytes each; nothing was stored";
  EXPECT_EQ(c.run("store set string s before"), "ok");
  EXPECT_EQ(c.run("store set string s " + std::string(Store::kMaxText + 1, 'x')), refused);
  EXPECT_EQ(c.run("store get string s"), "\"before\"");
  // As JSON text the limit is on the string it stands for.
  EXPECT_EQ(c.run("store set string s \"" + std::string(Store::kMaxText, 'x') + "\""), "ok");
  EXPECT_EQ(store.get_string("s").size(), Store::kMaxText);
  EXPECT_EQ(c.run("store set int " + std::string(Store::kMaxText + 1, 'k') + " 1"), refused);
  EXPECT_EQ(store.entries().size(), 1u);
  EXPECT_TRUE(c.failed());
}

}  // namespace
}  // namespace pf
