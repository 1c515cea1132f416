// Where the game's own files are, wherever it was built or installed.
//
// The data folder holds scenes/ and assets/ (sprites, sounds, the font). It is looked for, in
// this order, and every folder that is there is kept:
//   1. the program's own folder: a build tree, or a game unpacked into one folder;
//   2. the data folder as an install lays it out, relative to the program (<prefix>/games/pinfall
//      -> <prefix>/share/games/pinfall), so that an installed tree moved elsewhere still works;
//   3. the data folder chosen when the game was built.
// PINFALL_SCENES and PINFALL_ASSETS name a folder of scenes or of assets that is looked in before
// all of these. Neither the source nor the build tree is ever named in the program.
#pragma once
#include <string>
#include <vector>

namespace pf {

// The data folders found (1 to 3 above), best first, each ending without '/'. Found once.
const std::vector<std::string>& data_dirs();

// The folders to look for scene files in: $PINFALL_SCENES, then each data folder's scenes/.
std::vector<std::string> scene_search_dirs();

// The folder of sprites and sounds: $PINFALL_ASSETS, else the first data folder that has
// assets/. "" when there is none.
std::string find_asset_dir();

// Why `name` cannot name a sprite or a sound (a file in the asset folder), "" if it can: a '..'
// step, an absolute path or a backslash would reach outside the folder (or read as one on another
// system), and control characters have no place in a file name.
std::string asset_name_refusal(const std::string& name);

// Where sprites, sounds and the font are: find_asset_dir(), found once.
const std::string& asset_dir();
// The font files: $PINFALL_FONT (used for both) or DejaVu Sans and Sans Bold in the assets' fonts/.
// "" when none is found.
std::string font_file(bool bold);

// The candidates for the data folder, before looking at the disk: `base` is the program's folder
// (ending in '/' or empty), `relative` the data folder as seen from an installed program,
// `built_in` the data folder chosen at build time. Duplicates are dropped.
std::vector<std::string> data_dir_candidates(const std::string& base, const std::string& relative,
                                             const std::string& built_in);

// ---------------------------------------------------------------- the user's folders
//
// One spelling for both: the data folder ($XDG_DATA_HOME/pinfall, else ~/.local/share/pinfall)
// holds the progress store, the run logs and crashes/; the config folder ($XDG_CONFIG_HOME/
// pinfall, else ~/.config/pinfall) the window's size and the settings. A relative XDG variable is
// invalid by the XDG rules and is ignored. "" when neither it nor HOME is set.
std::string user_data_dir();
std::string user_config_dir();

// Where versions up to 1.0 kept the store (SDL's pref path for "Pinfall", "pinfall"):
// $XDG_DATA_HOME/Pinfall/pinfall, else ~/.local/share/Pinfall/pinfall.
std::string old_user_data_dir();

// What became of a data folder at the old place.
struct DataMove {
  enum class Kind {
    None,       // nothing at the old place
    Moved,      // its files are in the new folder now
    KeptAside,  // the new folder has a store of its own: the old folder is kept whole inside it
    Failed,     // it could not be moved: it is where it was, untouched
  } kind = Kind::None;
  std::string aside;    // KeptAside: where the old folder is now
  std::string use;      // the folder whose store the game opens: `to`, or `from` when it stayed
                        // there; "" when a move is stuck half-way (the game keeps no progress)
  std::string message;  // one line for the log; "" for None
};

// Moves the old data folder `from` to `to`, once, before the store opens, never losing a file.
// When `to` does not exist the folder is renamed whole (one atomic step). When it exists but has
// no store, the old folder is first renamed into it as `.moving` (atomic), then its files are
// renamed out one by one; a move cut short is finished by the next call. When `to` has a store
// of its own, the old folder is renamed to `to`/old-store (old-store-2, ...) and both are kept.
// Nothing is ever copied or deleted, but for the empty folders left behind.
DataMove move_old_data(const std::string& from, const std::string& to);

}  // namespace pf
