// The console's parser and executor: each input is a command script run against a small scene
// with a few of the game's real components (fuzz/console_scene.json). Every line answers one line,
// and nothing crashes, hangs or leaks.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/scene.h"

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

// Lines that would only make the run long: many frames (a budget per input), or scene files
// from outside the scene folders.
bool too_slow(const std::string& line, int& frames_left) {
  std::istringstream in(line);
  std::string cmd, arg;
  in >> cmd >> arg;
  if (cmd == "frames") {
    long n = std::strtol(arg.c_str(), nullptr, 10);
    if (arg.size() > 3 || n > frames_left) return true;
    if (n > 0) frames_left -= int(n);
    return false;
  }
  if (cmd == "load") return arg.find('/') != std::string::npos;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  pf::set_log_quiet(true);
  pf::Registry::get().reset_statics();
  pf::random_seed(1);
  {
    pf::Store store;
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
  }
  pf::take_log();
  pf::Registry::get().reset_statics();
  return 0;
}
