// The real window on a real X server (Xvfb, no window manager): fullscreen that does not take
// falls back to a window and is not kept; a display that cannot be opened is named with SDL's
// own reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) { return test::read_file(p.string()); }

bool on_path(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// An X server of our own on a free display, without a window manager.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // It writes its display number once it takes connections.
    char buf[32] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 20000) > 0) {
      ssize_t n = read(fds[0], buf, sizeof buf - 1);
      if (n > 0) display = ":" + std::string(buf, size_t(n)).substr(0, std::string(buf).find('\n'));
    }
    close(fds[0]);
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The game on `display` with its config in `home`; returns its pid and its stderr's read end.
pid_t start_game(const std::string& display, const fs::path& home, const char* extra, int& err_fd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (extra)
      execl(PINFALL_BIN, PINFALL_BIN, "--memory", "--renderer", "software", extra, static_cast<char*>(nullptr));
    else
      execl(PINFALL_BIN, PINFALL_BIN, "--memory", "--renderer", "software", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  err_fd = fds[0];
  return pid;
}

// Reads `fd` until a line holds `want` or it ends (or nothing comes for 20 s); all it read.
std::string read_until(int fd, const std::string& want) {
  std::string got;
  char buf[1024];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, size_t(n));
    if (got.find(want) != std::string::npos) break;
  }
  return got;
}

TEST(WindowOpen, FullscreenThatDoesNotTakeFallsBackToAWindowAndIsNotKept) {
  if (!on_path("Xvfb")) GTEST_SKIP() << "no Xvfb (scripts/install-deps.sh test installs it)";
  Xvfb x;
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  struct Case {
    const char* what;
    const char* flag;         // on the command line
    bool kept_fullscreen;     // in window.ini from the run before
  } cases[] = {
      {"asked for by --fullscreen", "--fullscreen", false},
      {"kept from the last run", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir home("pinfall_window");
    fs::path ini = home.path / ".config/pinfall/window.ini";
    fs::create_directories(ini.parent_path());
    std::ofstream(ini) << "width=600\nheight=1000\nfullscreen=" << (c.kept_fullscreen ? "true" : "false") << "\n";
    int err = -1;
    pid_t pid = start_game(x.display, home.path, c.flag, err);
    ASSERT_GT(pid, 0);
    std::string said = read_until(err, "fullscreen did not take");
    EXPECT_NE(said.find("warning: fullscreen did not take"), std::string::npos) << said;
    // Closed as a desktop closes it; it keeps its window as it was.
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    close(err);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    std::string kept = slurp(ini);
    EXPECT_NE(kept.find("fullscreen=false"), std::string::npos) << kept;
    EXPECT_NE(kept.find("width=600\nheight=1000\n"), std::string::npos) << kept;
  }
}

TEST(WindowOpen, ADisplayThatCannotBeOpenedIsNamedWithSdlsReason) {
  test::TempDir home("pinfall_window");
  // No server listens on this display.
  std::string cmd = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4071 HOME=" + home.path.string() +
                    " SDL_AUDIODRIVER=dummy " + PINFALL_BIN + " --memory 2>" + (home.path / "err").string();
  int st = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
  std::string said = slurp(home.path / "err");
  EXPECT_NE(said.find("pinfall: no display: DISPLAY=:4071: "), std::string::npos) << said;
  EXPECT_EQ(said.find("set DISPLAY"), std::string::npos) << said;
}

}  // namespace
}  // namespace pf
