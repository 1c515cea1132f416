// The progress store as the console's user meets it: options that pick the file, values the
// console refuses, and what happens to pending changes at the end of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;  // exit code, or 128 + signal
  std::string out, err;
};

// `pinfall console ARGS` in folder `cwd` with HOME and XDG_DATA_HOME there too (so the default
// store file lands inside the test's folder), `script` on standard input.
Ran console(const std::vector<std::string>& args, const std::string& script, const std::string& cwd) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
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
  close(out[1]);
  close(err[1]);
  if (write(in[1], script.data(), script.size()) != ssize_t(script.size())) {}
  close(in[1]);
  Ran r;
  auto drain = [](int fd, std::string& to) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) to.append(buf, size_t(n));
    close(fd);
  };
  drain(out[0], r.out);
  drain(err[0], r.err);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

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

}  // namespace
}  // namespace pf
