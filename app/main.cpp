/*
 * Runs the command that the first argument names and hands its result back as the process's exit
 * code. Each command parses the rest of the arguments itself.
 */
#include <clocale>
#include <cstdio>
#include <string>

#include "app/commands.h"

int main(int argc, char** argv) {
  // Numbers on screen follow the user's locale.
  std::setlocale(LC_ALL, "");
  pf::Args args(argv + 1, argv + argc);
  std::string cmd = args.empty() ? "" : args[0];
  // The command word is cut off, so the command's own parser does not meet it as a stray word.
  if (cmd == "console") return pf::run_console(pf::Args(args.begin() + 1, args.end()));
  if (cmd == "shot") return pf::run_shot(pf::Args(args.begin() + 1, args.end()));
  if (cmd == "playtest") return pf::run_playtest(pf::Args(args.begin() + 1, args.end()));
  if (cmd == "--version") {
    std::printf("pinfall %s\n", PINFALL_VERSION);
    return 0;
  }
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::printf(
        "usage: pinfall [--scene NAME] [--store PATH | --memory] [--seed N] [--fullscreen] [--renderer software|accelerated|auto]   play in a window\n"
        "       pinfall console [--store PATH | --memory] [--seed N] [--dt S] [SCRIPT]\n"
        "       pinfall shot --scene NAME [--frames N] [--seed S] [--touch X,Y@FRAME ...] [--key NAME@FRAME ...] [--size WxH] [--store PATH | --memory] --out FILE.png\n"
        "       pinfall playtest [--levels A-B] [--tries N] [--seeds A-B | --seed S] [--jobs J] [--out DIR]\n"
        "       pinfall --version\n");
    return 0;
  }
  // Game options follow no command word, so the list goes on whole; a mistyped command also lands
  // here and run_game's parser refuses it.
  return pf::run_game(args);
}
