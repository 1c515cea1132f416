// Hostile assets: names that would reach outside the asset folder, and pictures whose header asks
// for more pixels than any sprite needs. Each is refused with a warning; the game goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "tests/support.h"

namespace pf {
namespace {

TEST(AssetNames, StayInsideTheAssetFolder) {
  struct Case {
    const char* name;
    const char* refusal;  // "" when the name is taken
  } cases[] = {
      {"ball", ""},
      {"pins/red", ""},  // a folder inside is fine
      {"a..b", ""},
      {"..ball", ""},
      {"", ""},
      {"..", "'..' step"},
      {"../x", "'..' step"},
      {"a/../../x", "'..' step"},
      {"a/..", "'..' step"},
      {"/etc/passwd", "absolute path"},
      {"a\\b", "backslash"},
      {"..\\x", "backslash"},
      {"a\nb", "control characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why = asset_name_refusal(c.name);
    EXPECT_EQ(why.empty(), *c.refusal == 0) << why;
    EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
  }
}

// ---------------------------------------------------------------- pictures

uint32_t crc32(const std::string& bytes) {
  uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return ~c;
}

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string chunk(const std::string& type, const std::string& data) {
  return be32(uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

// A PNG file as far as its header goes: the signature and an IHDR chunk of w x h pixels in RGBA.
// That is all that is read before deciding; the pixels are never asked for.
std::string png_header(uint32_t w, uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5)) +
         chunk("IEND", "");
}

struct Shot {
  int status;
  std::string err;
};

// `pinfall shot` of a scene whose sprites come from `assets`.
Shot shot(const test::TempDir& t, const std::string& scene) {
  const std::string file = t.file("scene.json"), err = t.file("err.txt");
  std::ofstream(file) << scene;
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy PINFALL_ASSETS=" +
                    t.file("assets") + " " + PINFALL_BIN + " shot --memory --scene " + file + " --out " + t.file("x.png") +
                    " 2>" + err;
  int st = std::system(cmd.c_str());
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, test::read_file(err)};
}

TEST(AssetPictures, OneLargerThanTheCapIsAPlainBoxWithAWarning) {
  test::TempDir t("pinfall_assets");
  namespace fs = std::filesystem;
  const fs::path assets = t.path / "assets";
  fs::create_directories(assets);
  fs::create_directory_symlink(fs::absolute(fs::path(PINFALL_BIN).parent_path() / "assets" / "fonts"), assets / "fonts");
  fs::copy_file(fs::path(PINFALL_BIN).parent_path() / "assets" / "ball.png", assets / "ball.png");
  std::ofstream(assets / "huge.png", std::ios::binary) << png_header(16384, 16384);
  std::ofstream(assets / "wide.png", std::ios::binary) << png_header(4097, 1);
  std::ofstream(assets / "edge.png", std::ios::binary) << png_header(4096, 4096);
  // A picture of another format under a .png name, whose own header would ask for 16384x16384.
  std::ofstream(assets / "bitmap.png", std::ios::binary)
      << std::string("BM") + std::string(16, '\0') + be32(0x00400000) + be32(0x00400000) + std::string(32, '\0');
  Shot s = shot(t, R"({"objects": [
      {"name": "cam", "camera": {"size": 5}},
      {"name": "a", "sprite": "huge", "size": [1, 1]}, {"name": "b", "sprite": "wide", "size": [1, 1]},
      {"name": "c", "sprite": "edge", "size": [1, 1]}, {"name": "d", "sprite": "bitmap", "size": [1, 1]},
      {"name": "e", "sprite": "ball", "size": [1, 1]}]})");
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.err.find("warning: sprite 'huge' (" + t.file("assets") + "/huge.png) is 16384x16384, larger than 4096x4096; drawn as a plain box"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.err.find("sprite 'wide' (" + t.file("assets") + "/wide.png) is 4097x1, larger than 4096x4096"), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("sprite 'bitmap' (" + t.file("assets") + "/bitmap.png) is not a PNG picture"), std::string::npos) << s.err;
  // At the cap it is decoded (this one has no pixels, so the decoder says it is no sprite).
  EXPECT_EQ(s.err.find("'edge' (" + t.file("assets") + "/edge.png) is"), std::string::npos) << s.err;
  EXPECT_EQ(s.err.find("'ball'"), std::string::npos) << s.err;
}

}  // namespace
}  // namespace pf
