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

}  // namespace pf
