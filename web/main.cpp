// The page's program: the game only. The desktop's other commands (the console reading script
// files, screenshots, the playtest bot) never run in a page, so the browser build leaves them out.
#include <clocale>

#include "app/commands.h"

int main(int argc, char** argv) {
  // Numbers on screen follow the user's locale.
  std::setlocale(LC_ALL, "");
  return pf::run_game(pf::Args(argv + 1, argv + argc));
}
