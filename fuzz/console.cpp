// The console's parser and executor: each input is a command script run against a small scene
// with a few of the game's real components (fuzz/console_scene.json), over a real progress file
// (SQLite, made fresh for each input). Scene loads by name and by path go through, as in a real
// run. Every line answers one line, and nothing crashes, hangs or leaks.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/console/console.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace {

const std::string& fixture() {
  static const std::string text = [] {
    std::ifstream in(std::string(PINFALL_SOURCE_DIR) + "/fuzz/console_scene.json", std::ios::binary);
    std::string t((std::istreambuf_iterator<char>(in)), {});
    if (t.empty()) std::abort();
    return t;
  }();
  return text;
}

// Lines that would only make the run long: many frames (a budget per input). Counts the console
// refuses go through, so that its refusals are fuzzed too.
bool too_slow(const std::string& line, int& frames_left) {
  std::istringstream in(line);
  std::string cmd, arg;
  in >> cmd >> arg;
  long long n = 0;
  if (cmd != "frames" || !pf::parse_whole(arg, 0, pf::kMaxFrames, n)) return false;
  if (n > frames_left) return true;
  frames_left -= int(n);
  return false;
}

// This process's folder, for the progress file. (Scene paths that `load` may name are those of
// the source tree: the fuzzer runs from its root.)
const std::string& folder() {
  static const std::string dir = [] {
    std::string d = "/tmp/pinfall_fuzz_console_" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  pf::set_log_quiet(true);
  pf::Registry::get().reset_statics();
  pf::random_seed(1);
  const std::string db = folder() + "/progress.db";
  for (const char* end : {"", "-wal", "-shm", "-journal"}) unlink((db + end).c_str());
  {
    pf::Store store(pf::sqlite_backend(db));
    pf::Engine engine(store);
    engine.open(pf::load_scene_text(fixture(), "console_scene.json", "console_scene"));
    pf::Console console(engine);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    int frames_left = 300;
    while (!console.quit() && std::getline(in, line)) {
      if (too_slow(line, frames_left)) continue;
      std::string answer = console.run(line);
      if (answer.find('\n') != std::string::npos) __builtin_trap();  // one line per command
      size_t first = 0;
      while (first < line.size() && std::isspace((unsigned char)line[first])) ++first;
      bool blank = first == line.size() || line[first] == '#';
      if (answer.empty() != blank) __builtin_trap();
    }
    store.flush();
    store.checkpoint();
  }
  pf::take_log();
  pf::Registry::get().reset_statics();
  return 0;
}
