#include <clocale>
#include <cstdio>
#include <string>

#include "app/commands.h"

int main(int argc, char** argv) {
  // Numbers on screen follow the user's locale.
  std::setlocale(LC_ALL, "");
  pf::Args args(argv + 1, argv + argc);
  std::string cmd = args.empty() ? "" : args[0];
  if (cmd == "console") return pf::run_console(pf::Args(args.begin() + 1, args.end()));
  if (cmd == "shot") return pf::run_shot(pf::Args(args.begin() + 1, args.end()));
  if (cmd == "playtest") return pf::run_playtest(pf::Args(args.begin() + 1, args.end()));
  if (cmd == "--version") {
    std::printf("pinfall %s\n", PINFALL_VERSION);
    return 0;
  }
  // The game's own list names the other commands too.
  if (cmd == "help") return pf::run_game({"--help"});
  return pf::run_game(args);
}
