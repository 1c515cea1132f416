// Drawing a scene with the SDL2 renderer: the world through the main camera, then the canvas.
//
// World objects with a sprite draw at their position through the orthographic main camera
// (camera size = half the visible height in world units), turned by their z angle, drawn size =
// size x |scale| (a negative x scale mirrors, a negative y flips), tinted by their colour (alpha
// included), back to front by layer, then order, then scene order. The camera's background fills
// the reference screen first; the bars outside it stay black.
//
// Canvas objects (ui) draw after the world in canvas_order() (ui.h): an image (sprite + colour),
// then its text, if it has one. Text is rendered with SDL_ttf (DejaVu Sans / Sans Bold, or the
// font file named by PINFALL_FONT), laid out in the object's rectangle by the rules of textfit.h
// (left / centre / right, centred vertically, broken at the width unless one-line, shrunk to
// fit), drawn with a soft shadow, and re-rendered only when its string, size or
// style changes (the texture is cached per object). A pressed button draws darker and a little
// smaller, with its children; a button that is not interactable draws greyed.
//
// A sprite NAME is NAME.png in the asset folder (asset_dir(), engine/core/paths.h); a missing one draws as a
// tinted box and is reported once. "white" is built in: a plain box in the object's colour.
//
// The picture is kept between frames and only what changed is drawn again (internal.h):
// a frame in which nothing on the screen changed costs a look at each canvas object and no
// drawing; the world's objects are looked at only when their scene says they changed.
// The software renderer draws scaled, turned and mirrored pictures from copies it makes once
// (turns in steps of 3 degrees), so that its frames make no allocations once play has settled.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/letterbox.h"
#include "engine/core/math.h"

namespace pf {

class Object;
class Scene;

// A plain rectangle drawn over everything else (the advert placeholders): reference pixels,
// origin bottom-left; filled, with a one-pixel edge when `edge` is not transparent, and a label
// centred in it when there is one.
struct OverlayRect {
  float x = 0, y = 0, w = 0, h = 0;
  Color fill;
  Color edge{0, 0, 0, 0};
  const char* label = nullptr;  // a text that outlives the picture (a literal)
  float label_px = 0;           // reference pixels
  Color label_color;
  bool operator==(const OverlayRect& o) const;
  bool operator!=(const OverlayRect& o) const { return !(*this == o); }
};

// The rectangles over everything, back to front.
struct Overlay {
  static constexpr int kMax = 6;  // the adverts' three, the notice's two, one spare
  OverlayRect rects[kMax];
  int count = 0;
  void add(const OverlayRect& r) {
    if (count < kMax) rects[count++] = r;
  }
};

// A rectangle of window pixels (x right, y down from the top-left).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct RenderStats {
  long long frames = 0;
  long long text_renders = 0;  // strings turned into textures
  long long sprites = 0;       // copies and fills drawn in the last frame
  long long damaged_px = 0;    // pixels drawn again in the last frame
  long long pictures_made = 0; // scaled, turned or mirrored copies made (software)
  long long sprite_copies = 0; // of them, copies of sprites (a text's are made anew with each new text)
  long long gathered = 0;      // times the scene's lists were gathered whole
  long long looked = 0;        // entries whose objects were looked at in the last frame
  bool changed = true;         // the last frame's picture differs from the one before
  // Something in it moved, turned, came or went (not only a colour, a text or a picture in the
  // same place): what a window must show at full rate.
  bool moved = true;
};

class Renderer {
 public:
  // A software renderer drawing into a w x h picture in memory; needs no display (screenshots,
  // benchmarks, tests). nullptr with `error` if SDL cannot make one.
  static std::unique_ptr<Renderer> offscreen(int w, int h, std::string* error = nullptr);
  // Draws through an SDL_Renderer made by the caller (the window). `sdl_renderer` is an
  // SDL_Renderer*; it stays the caller's.
  static std::unique_ptr<Renderer> on(void* sdl_renderer);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // One picture of the scene: the world, the canvas, the keyboard's and the gamepad's focus ring
  // around `focus` (a button; nullptr: none), and over them the overlay's rectangles (the advert
  // placeholders). Does not present. Only what changed since the last picture is drawn again; the
  // picture is the same as one drawn whole.
  void draw(const Scene& scene, const Overlay* overlay = nullptr, const Object* focus = nullptr);
  // The offscreen picture as a PNG file.
  bool save_png(const std::string& path, std::string* error = nullptr) const;
  // One pixel of the offscreen picture (x right, y down from the top-left), as 0..255 values.
  bool read_pixel(int x, int y, uint8_t rgba[4]) const;
  // How many pixels of two offscreen pictures of one size differ in colour (-1: not comparable).
  long long differing_pixels(const Renderer& other) const;
  // The letterbox of the last draw (window pixels <-> reference pixels).
  const Letterbox& letterbox() const;
  const RenderStats& stats() const;
  // The software renderer (SDL's, in memory or on a window surface)?
  bool software() const;
  // Off: every picture is worked out and drawn whole (for comparing: the picture is the same).
  void keep_picture(bool on);
  // The kept picture is lost (the window's surface was made anew): the next is drawn whole.
  void invalidate();
  // The window lost what it showed (not the kept picture): the next draw puts the kept picture
  // on it again even if nothing changed. Otherwise a draw that changes nothing touches nothing.
  void show_again();
  // Where the last draw changed the picture (what a window needs to show again).
  const std::vector<PixelRect>& changed_rects() const;

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// World draw order: layer, then order, then scene order. Sorts `objs` back to front.
void sort_world(std::vector<Object*>& objs);


}  // namespace pf
