// Inside the renderer (render*.cpp): its parts, one concern each, and how a picture is kept.
//
// A picture is kept from frame to frame. Each frame the scene is turned into a list of entries
// (one per world object, canvas object and advert placeholder, in drawing order); an entry holds
// the copies and fills that draw it and the window pixels they can touch. An entry whose object
// looks as it did last frame (same transform version, sprite, colour, size, text, press state) is
// not worked out again. The pixels of the entries that changed, where they were and where they
// are now, are the damage; only the damage is drawn again, everything that touches it in order,
// clipped to it.
//
// The world (a level's pins, walls, pegs: most of the entries) is not looked at whole each frame.
// The scene notes every object whose look or place may have changed and every change of its tree
// (Scene::changes); each frame a renderer reads what was noted since its last, works out again
// only the world entries of those objects, and adds or drops the entries of objects that came or
// went. Only when it cannot follow (a new scene, too far behind, a change of nothing known, a new
// draw order) does it gather its lists and look at every entry. The canvas, the focus ring and the
// adverts are few and looked at every frame. The world's entries are kept in a grid of screen
// cells, so that drawing a damaged rectangle visits only the entries that lie near it. An entry
// whose picture lies wholly off the screen is set aside (it draws nothing and is in no cell) and
// worked out again once it may show: a camera moving over a field many screens tall works out
// only what it sees.
//
// Copies under a clip land on the same pixels as without one only when they are 1:1, so the
// software renderer draws every scaled, turned or mirrored picture from a copy made once at that
// size and angle (angles in steps of kAngleStep degrees). The accelerated renderer clips exactly
// at any size and draws the pictures as they are.
#pragma once
#include <cassert>
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/letterbox.h"
#include "engine/core/math.h"
#include "engine/render/render.h"

namespace pf {

class Object;
class Scene;

namespace render {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPressScale = 0.94f;
constexpr float kPressShade = 0.8f;
constexpr double kAngleStep = 3.0;  // degrees between the turned copies the software renderer keeps

Uint8 channel(float v);
SDL_Color colour(Color c);
bool same_colour(SDL_Color a, SDL_Color b);

// Where a copy lands once SDL has turned its float rectangle into pixels (it truncates).
SDL_Rect pixel_rect(const SDL_FRect& r);
bool intersects(const SDL_Rect& a, const SDL_Rect& b);
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b);
long long area(const SDL_Rect& r);

// One copy of a picture, or a fill when `tex` is null.
struct Cmd {
  SDL_Texture* tex = nullptr;
  uint32_t tex_id = 0;  // pictures are told apart by id: a freed texture's address comes back
  SDL_FRect dst{};
  double angle = 0;  // degrees clockwise about `centre` (about the middle without one)
  SDL_FPoint centre{};
  bool has_centre = false;
  int flip = 0;
  SDL_Color mod{255, 255, 255, 255};  // tint and alpha, or the fill's colour
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  // The software renderer's 1:1 copy of the same thing, and where it lands.
  SDL_Texture* flat = nullptr;
  SDL_Rect flat_dst{};
  bool outline = false;  // a fill drawn as its outline only
  // Software, tinted: the picture's pixels (flat_dst.w x flat_dst.h), blended by our own loop.
  const Uint32* tint_px = nullptr;
  // The pixels of `tex` itself where the caller has them (a text): tinted 1:1, no copy is made.
  const Uint32* tex_px = nullptr;
  SDL_Rect bounds{};     // the pixels it can touch
};

bool same_cmd(const Cmd& a, const Cmd& b);
// Lands on the same pixels the same way (its picture or colour may differ).
bool same_place(const Cmd& a, const Cmd& b);

// ---------------------------------------------------------------- pictures

// Sprites by name, the built-in white box, and (software) the scaled and turned copies.
struct Pictures {
  SDL_Renderer* r = nullptr;
  bool software = false;
  SDL_Surface* canvas = nullptr;  // software: the surface the frame is drawn on, when known
  struct Picture {
    SDL_Texture* tex = nullptr;  // nullptr: missing (reported once)
    uint32_t id = 0;
    int w = 0, h = 0;
    bool opaque = false;  // no see-through pixel
  };
  std::unordered_map<std::string, Picture> sprites;
  Picture white;
  bool safe_colours = false;  // a sprite NAME is NAME_safe.png where there is one
  uint32_t next_id = 1;

  // How a big picture kept still (a slanted bar) was drawn into its copy, made at its very angle.
  // Not where: SDL drops a turned copy's fraction of a pixel (it truncates the rectangle), so the
  // copy serves it wherever it goes at that angle and size.
  struct Still {
    double angle = 0;
    float w = 0, h = 0, cx = 0, cy = 0;  // size, turning point
    friend bool operator==(const Still& a, const Still& b) {
      return a.angle == b.angle && a.w == b.w && a.h == b.h && a.cx == b.cx && a.cy == b.cy;
    }
  };
  // A copy made once: `src` scaled to w x h, then turned by `angle` about (cx, cy) and mirrored.
  // `off` is where it lands relative to the pixel rectangle of the copy it stands for.
  struct Made {
    uint32_t src;
    int w, h, angle_steps, flip, cx, cy, twin;
    SDL_Texture* tex;
    SDL_Point off;
    int tw, th;
    long long bytes;
    long long last_frame;
    bool opaque;
    std::vector<Uint32> pixels;  // tinted copies: tw x th, for tinted_blend()
    bool still = false;          // a big picture's copy at its very angle (not in steps)
    Still exact;                 // still: how it was drawn
  };
  std::vector<Made> made;
  long long made_bytes = 0;
  long long made_count = 0;
  long long sprite_copies = 0;  // of them, copies of sprites (not of texts)
  long long frame = 0;

  // The turned copies of one picture at one size, mirror and turning point, by angle step. A
  // picture seen at two angles turns: the rest of its angles are made a few a frame while it is
  // drawn, so that once it has turned for a moment no new angle makes a copy (and allocates).
  static constexpr int kTurnSteps = int(360.0 / kAngleStep + 0.5);
  struct Turns {
    uint32_t src;
    int w, h, flip, cx, cy, twin;
    int have;                    // angles made
    int slot[kTurnSteps];        // index in `made`, -1: not made
    long long bytes_each;        // the most a copy takes, for the budget
    bool turning;                // big, and a new angle every few frames: drawn as it is
    long long stills_at[4];      // big: the frames its last still copies were made in
    long long since;             // the frame it was first drawn in
  };
  std::vector<Turns> turns;
  std::vector<Uint32> scratch;  // a turned copy's pixels while it is made
  long long filled_frame = -1;
  int filled = 0;  // angles made ahead in frame `filled_frame`

  ~Pictures() { release(); }
  void release();  // every texture, before the renderer goes
  void init(SDL_Renderer* renderer);
  const Picture& sprite(const std::string& name);
  uint32_t new_id() { return next_id++; }
  // Fills in cmd.flat and cmd.flat_dst (software) and cmd.bounds; may make a copy.
  void settle(Cmd& cmd, bool opaque_source);
  // Forgets the copies made from picture `id` (it is going away).
  void forget(uint32_t id);
  // Drops the least used copies while they take more than their budget; true if any went (the
  // entries that drew from them must be worked out again). Call between frames only.
  bool trim();

 private:
  const Made* find_made(uint32_t src, int w, int h, int angle_steps, int flip, int cx, int cy, int twin);
  const Made* find_still(uint32_t src, int w, int h, int flip, int cx, int cy, int twin, const Still& still);
  // `exact`: a big still picture's one copy, drawn as SDL would draw it (see Still).
  const Made* make(SDL_Texture* src, uint32_t src_id, int w, int h, int angle_steps, int flip, int cx, int cy, int twin,
                   bool opaque, const Still* exact = nullptr);
  Turns& turns_of(uint32_t src, int w, int h, int flip, int cx, int cy, int twin);
  Turns* find_turns(const Made& m);
  // Makes a few more of the missing angles of `t` (whose picture is `src`), within the budget.
  void fill(Turns& t, SDL_Texture* src);
  // Takes copy i out of `made` (the last one takes its place).
  void remove_made(size_t i);
  // Draws one pixel of a new copy on the canvas and puts the pixel back: SDL readies (and
  // allocates) what blends a picture onto a surface the first time it is drawn there, so that
  // happens now, with the copy, and not when it is first drawn.
  void ready(SDL_Texture* t);
};

// Blends `src` (w x h pixels, ARGB) tinted by `mod` onto `dst` at `at`, clipped, exactly as SDL's
// own tinted blend; false if `dst` is of a kind it does not draw on (the caller lets SDL draw).
bool tinted_blend(SDL_Surface* dst, const Uint32* src, int w, int h, SDL_Rect at, const SDL_Rect& clip, SDL_Color mod);

// ---------------------------------------------------------------- texts

// A white text broken into lines at `wrap` pixels (0: only at line breaks), aligned by `align`
// (< 0 left, 0 centre, > 0 right); nullptr if SDL_ttf cannot make it.
SDL_Surface* render_white(TTF_Font* f, const std::string& text, int wrap, int align);
// The width `text` is broken at for a box `wrap` pixels wide: wider where one word is, so that a
// text breaks only between words (textfit.h).
int word_wrap(TTF_Font* f, const std::string& text, int wrap);

struct Texts {
  SDL_Renderer* r = nullptr;
  Pictures* pictures = nullptr;
  RenderStats* stats = nullptr;
  std::map<std::pair<bool, int>, TTF_Font*> fonts;
  bool font_missing_reported = false;
  struct Entry {
    uint32_t version = 0;
    std::string text;
    int px = 0, wrap = 0, align = 0;
    bool bold = false;
    SDL_Texture* tex = nullptr;
    uint32_t id = 0;
    int w = 0, h = 0;
    long long last_frame = 0;
    std::vector<Uint32> pixels;  // w x h, ARGB (empty if SDL_ttf gave another kind)
    // Textures of the other sizes it had lately: a number that grows a digit and shrinks back
    // takes one of them again instead of making one.
    struct Spare {
      SDL_Texture* tex = nullptr;
      int w = 0, h = 0;
    };
    Spare spare[3];
  };
  std::unordered_map<const Object*, Entry> per_object;
  std::map<std::pair<std::string, int>, Entry> labels;

  ~Texts() { release(); }
  void release();  // every texture and font
  TTF_Font* font(bool bold, int px);
  // The texture of an object's text at px pixels broken at `wrap` (made again only on a change).
  Entry* of(const Object& o, int px, int wrap, long long frame);
  // A plain white text texture, made once per string and size.
  Entry* label(const std::string& s, int px);
  // Makes the entry's texture from a rendered surface (nullptr: the text could not be made) and frees it.
  void keep(Entry& e, SDL_Surface* s);
  void forget_objects();
  void purge(long long frame, long long keep_frames);

 private:
  void drop(Entry& e);
  // Puts the entry's texture among its spares and takes out one of w x h, if it has one.
  void swap_texture(Entry& e, int w, int h);
};

// ---------------------------------------------------------------- the entries of a scene

// What an object looked like when its entry was last worked out. If it still looks so, the
// entry's copies are still right.
struct Look {
  uint32_t transform = 0;
  std::string sprite;
  Color color;
  Vec2 size;
  int layer = 0, order = 0;
  bool ui = false;
  bool has_text = false;
  uint32_t text_version = 0;
  std::string text;
  float text_size = 0;
  Color text_color;
  int text_align = 0;
  bool text_bold = false, text_one_line = false;
  bool pressed = false, interactable = true;
  const Object* pressed_above = nullptr;
};

struct Entry {
  enum Kind : uint8_t { World, Canvas, Focus, Rect };  // Rect: one of the overlay's, by part
  Kind kind = World;
  const Object* obj = nullptr;  // nullptr: the focus ring or an advert placeholder
  int part = 0;                 // which of them
  Look look;
  bool worked_out = false;
  bool listed = false;   // in the renderer's lists now
  bool touched = false;  // world: to be looked at this frame
  // World: its picture lies wholly off the screen; it draws nothing, is in no grid cell, and is
  // worked out again once it may show (its look is taken then).
  bool aside = false;
  // World: where it stands in the draw order (layer, order, scene order) as it was put in.
  int key_layer = 0, key_order = 0, key_index = 0;
  int gx0 = 0, gy0 = 0, gx1 = -1, gy1 = -1;  // world: the grid cells it is in (none: gx1 < gx0)
  uint32_t stamp = 0;  // the last paint that took it
  int drawn_layer = 0, drawn_order = 0;  // where it stood in the order it was gathered in
  bool drawn_ui = false;
  int ncmd = 0;
  Cmd cmds[6];
  SDL_Rect bounds{};  // all its copies' pixels; empty: draws nothing
  Texts::Entry* text = nullptr;
};

// The camera and the screen the world is seen through this frame.
struct View {
  Letterbox lb;
  float ppu = 1;  // reference pixels per world unit
  Vec3 cam;
  Color background;
  SDL_Rect rect{};  // the reference screen in window pixels
  int out_w = 0, out_h = 0;
  friend bool operator==(const View& a, const View& b) {
    return a.out_w == b.out_w && a.out_h == b.out_h && a.ppu == b.ppu && a.cam == b.cam &&
           a.background == b.background && a.lb.scale == b.lb.scale && a.lb.off_x == b.lb.off_x &&
           a.lb.off_y == b.lb.off_y;
  }
};

// Works out entries: the world's sprites through the camera, the canvas, the adverts.
struct Layout {
  Pictures* pictures = nullptr;
  Texts* texts = nullptr;
  long long frame = 0;
  // Takes o's look now; true if it differs from `old`.
  static bool look_changed(const Object& o, bool canvas, Look& look);
  // Whether world() would put o's picture wholly off the screen (an estimate that errs on the
  // side of the screen).
  static bool out_of_view(const Object& o, const View& v);
  void world(Entry& e, const View& v);
  void canvas(Entry& e, const View& v);
  void overlay_rect(Entry& e, const View& v, const OverlayRect* r);
  void focus(Entry& e, const View& v, const Object* button);

 private:
  void image(Entry& e, const std::string& name, float cx, float cy, float w, float h, double angle, int flip, Color c);
  void text(Entry& e, const Object& o, float cx, float cy, float w, float h, double angle, float press, const View& v);
  void fill(Entry& e, const SDL_FRect& rc, Color c, bool outline);
  void label(Entry& e, const std::string& s, float ref_px, const SDL_FRect& box, Color c, const View& v);
  void frame_around(Entry& e, float cx, float cy, float w, float h, float gap, float t, Color c, const View& v);
  Cmd& add(Entry& e);
};

// World entries in the order they draw.
inline bool drawn_before(const Entry* a, const Entry* b) {
  if (a->key_layer != b->key_layer) return a->key_layer < b->key_layer;
  if (a->key_order != b->key_order) return a->key_order < b->key_order;
  return a->key_index < b->key_index;
}

// The world's entries by the screen cells their pixels touch.
struct Grid {
  static constexpr int kCell = 64;
  int w = 0, h = 0, cols = 0, rows = 0;
  std::vector<std::vector<Entry*>> cells;
  void reset(int width, int height);  // every cell empty (the entries' cells are the caller's)
  void place(Entry& e);               // in the cells of its bounds now
  void remove(Entry& e);
  std::vector<Entry*>& cell(int x, int y) {
    assert(x >= 0 && x < cols && y >= 0 && y < rows && "a grid cell outside the grid");
    return cells[size_t(y) * size_t(cols) + size_t(x)];
  }
};

// ---------------------------------------------------------------- damage

// The window pixels to draw again: a few rectangles, merged when they come close.
struct Damage {
  std::vector<SDL_Rect> rects;
  bool full = false;
  Damage() { rects.reserve(32); }
  void clear() {
    rects.clear();
    full = false;
  }
  void add(const SDL_Rect& r);
  // Merges rectangles that overlap or nearly touch, and gives up for the whole screen when they
  // cover most of it.
  void settle(const SDL_Rect& screen);
  bool empty() const { return !full && rects.empty(); }
};

}  // namespace render

struct Renderer::Impl {
  SDL_Renderer* r = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target, owned
  SDL_Surface* drawn_on = nullptr; // software: the surface SDL draws into (offscreen or window)
  bool owns_renderer = false;
  bool software = false;
  bool retained = true;
  SDL_Texture* frame_tex = nullptr;  // accelerated: the kept picture, copied to the window each frame
  int frame_w = 0, frame_h = 0;
  RenderStats stats;
  render::Pictures pictures;
  render::Texts texts;
  render::Layout layout;
  render::Damage damage;
  std::vector<PixelRect> changed;
  render::View view, last_view;
  bool have_view = false;
  bool invalid = true;
  bool show_again = false;  // copy the kept picture to the window although nothing changed

  // The scene's lists: gathered whole when the scene's changes cannot be followed, else kept up
  // to date by them.
  const Scene* scene = nullptr;
  uint64_t scene_serial = 0;
  unsigned settings_seen = 0;  // the player's settings the pictures and texts were made for
  uint64_t read_at = 0;  // the scene's changes read so far
  bool regather = true;
  bool reorder = false;
  std::vector<Object*> world_objs, canvas_objs;
  // The world in draw order; the canvas, then the focus ring and the adverts. Entries that go
  // wait in `spare` to be used again.
  std::vector<std::unique_ptr<render::Entry>> world, overlay, old_entries, spare;
  std::vector<render::Entry*> entry_of;  // world entries by their object's scene_index
  std::vector<render::Entry*> touched, candidates;
  render::Grid grid;
  uint32_t stamp = 0;
  Overlay overlay_seen;
  const Object* focus_seen = nullptr;
  float focus_rect_seen[4] = {0, 0, 0, 0};

  ~Impl();
  void init();
  void draw(const Scene& s, const Overlay* over, const Object* focus);
  const Letterbox& letterbox() const { return view.lb; }

 private:
  void take_view(const Scene& s);
  void gather(const Scene& s);
  void gather_overlay(const Scene& s);
  bool follow_changes(const Scene& s);
  void sync_tree(const Scene& s, const Object* o);
  render::Entry* world_entry(const Object* o) const;
  void add_world(const Object* o);
  void remove_world(render::Entry& e);
  void touch(render::Entry& e);
  std::unique_ptr<render::Entry> reuse(const Object* o, render::Entry::Kind kind, int part);
  // The entries left in `left` are no longer drawn: their pixels are drawn again and they wait in
  // `spare`. Empties `left`.
  void retire(std::vector<std::unique_ptr<render::Entry>>& left);
  void refresh(const Overlay& over, const Object* focus, bool all);
  void refresh_entry(render::Entry& e, const Overlay& over, const Object* focus, bool over_changed, bool focus_changed);
  // A world entry whose picture went off the screen: its pixels are drawn again, it draws nothing.
  void set_aside(render::Entry& e);
  void paint(const SDL_Rect& area, bool whole);
  // The bars beside the reference screen inside `area`, in the scene's own background.
  void paint_bars(const SDL_Rect& area);
  void issue(const render::Cmd& c, const SDL_Rect& clip);
  void issue2(const render::Cmd& c, const SDL_Rect& clip);
  SDL_Rect screen() const { return {0, 0, view.out_w, view.out_h}; }
};

}  // namespace pf
