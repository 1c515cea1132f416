// A changed number is composed from glyphs kept once instead of being rendered by SDL_ttf afresh:
// the picture must be SDL_ttf's own, byte for byte, and whatever cannot be composed so must be
// left to it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/core/paths.h"
#include "engine/render/render.h"
#include "engine/render/internal.h"

namespace pf {
namespace {

struct Font {
  TTF_Font* f = nullptr;
  render::Glyphs* g = nullptr;
  Font(bool bold, int px) {
    std::string file = font_file(bold);
    f = TTF_OpenFont(file.c_str(), px);
    if (f) g = render::open_glyphs(file, px, f);
  }
  ~Font() {
    render::close_glyphs(g);
    if (f) TTF_CloseFont(f);
  }
};

class TextGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (font_file(true).empty()) GTEST_SKIP() << "no font";
    ASSERT_EQ(TTF_Init(), 0);
  }
  void TearDown() override {
    if (TTF_WasInit()) TTF_Quit();
  }
};

// SDL_ttf's picture of `s`, as w x h ARGB pixels without its rows' padding.
std::vector<Uint32> rendered(TTF_Font* f, const std::string& s, int& w, int& h) {
  std::vector<Uint32> px;
  SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surf) return px;
  EXPECT_EQ(surf->format->format, SDL_PIXELFORMAT_ARGB8888);
  w = surf->w;
  h = surf->h;
  px.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(px.data() + size_t(y) * size_t(w), static_cast<const char*>(surf->pixels) + size_t(y) * surf->pitch,
                size_t(w) * 4);
  SDL_FreeSurface(surf);
  return px;
}

TEST_F(TextGlyphs, ANumberComposedIsTheVeryPictureSdlTtfRenders) {
  // Every digit alone, numbers as the game writes them (scores, big scores, multipliers, a
  // clock), spaces inside, before and after, and single glyphs of every kind.
  const char* texts[] = {"0",   "1",     "2",         "3",     "4",      "5",    "6",   "7",    "8",   "9",
                         "10",  "9999999", "9.999999E+08", "1E+09", " 00 :00", "+100", "x3",  "-250", "1,000", "50%",
                         "3/5", "1 2",   "  5",       "7  ",   " ",      "  ",   "+",   "-",    ".",   ",",
                         ":",   "x",     "E",         "%",     "/",      "11111", "4747", "7.7", "x10", "0123456789"};
  const int sizes[] = {6, 9, 12, 17, 20, 24, 30, 36, 41, 48, 64, 97};
#if PINFALL_HAVE_SHAPER
  const bool expect_composed = true;
#else
  const bool expect_composed = false;
#endif
  int compared = 0;
  for (bool bold : {false, true}) {
    for (int px : sizes) {
      Font font(bold, px);
      ASSERT_NE(font.f, nullptr);
      EXPECT_EQ(font.g != nullptr, expect_composed) << "px " << px;
      if (!font.g) continue;
      std::vector<Uint32> out;
      for (const char* t : texts) {
        SCOPED_TRACE(std::string(bold ? "bold " : "") + std::to_string(px) + "px \"" + t + "\"");
        int w = 0, h = 0, cw = -1, ch = -1;
        std::vector<Uint32> want = rendered(font.f, t, w, h);
        ASSERT_FALSE(want.empty());
        ASSERT_TRUE(render::compose(*font.g, font.f, t, out, cw, ch));
        ASSERT_EQ(cw, w);
        ASSERT_EQ(ch, h);
        ASSERT_EQ(out.size(), want.size());
        size_t first = 0;
        while (first < want.size() && out[first] == want[first]) ++first;
        EXPECT_EQ(first, want.size()) << "first different pixel at " << first % size_t(w) << "," << first / size_t(w);
        ++compared;
      }
    }
  }
  if (expect_composed) {
    EXPECT_GT(compared, 0);
  }
}

TEST_F(TextGlyphs, WhatMayBeShapedOtherwiseIsLeftToSdlTtf) {
  Font font(true, 30);
  if (!font.g) GTEST_SKIP() << "nothing is composed in this build";
  // Letters (which may join or kern in context), characters beyond ASCII, line breaks, nothing.
  const char* texts[] = {"Level 1", "fi", "AV", "x3!", "1\n2", "\xc3\xa9", ("12\xe2\x80\xaf" "3"), "", "1\t2"};
  std::vector<Uint32> out;
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    int w = 0, h = 0;
    EXPECT_FALSE(render::compose(*font.g, font.f, t, out, w, h));
  }
  // A text longer than it composes is SDL_ttf's too, and a number after it is composed again.
  int w = 0, h = 0;
  EXPECT_FALSE(render::compose(*font.g, font.f, std::string(200, '1'), out, w, h));
  EXPECT_TRUE(render::compose(*font.g, font.f, "1234", out, w, h));
}

// A score that gains a digit and loses it again, and one that is broken into lines: each
// picture is SDL_ttf's, and a size it had lately takes the texture it had then.
TEST_F(TextGlyphs, AChangedNumberKeepsATexturePerSizeItHadLately) {
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas);
  ASSERT_TRUE(r);
  {
    render::Pictures pictures;
    pictures.init(r);
    RenderStats stats;
    render::Texts texts;
    texts.r = r;
    texts.pictures = &pictures;
    texts.stats = &stats;
    Font font(true, 30);
    ASSERT_TRUE(font.f);
    Object o(nullptr);
    o.text = std::make_unique<TextWidget>();
    struct Step {
      const char* text;
      int wrap;
      int same_texture_as;  // the step whose texture it takes again, -1: none asked
    } steps[] = {{"9", 0, -1},   {"10", 0, -1}, {"9", 0, 0},    {"10", 0, 1},  {"11", 0, 3}, {"100", 0, -1},
                 {"1000", 0, -1}, {"9", 0, 2},  {"5 000", 0, -1}, {"10", 0, -1}, {"Best 10", 300, -1}};
    std::vector<SDL_Texture*> had;
    long long frame = 0;
    for (const Step& st : steps) {
      SCOPED_TRACE(st.text);
      o.text->set(st.text);
      render::Texts::Entry* e = texts.of(o, 30, st.wrap, ++frame);
      ASSERT_TRUE(e && e->tex);
      int w = 0, h = 0;
      std::vector<Uint32> want = rendered(font.f, st.text, w, h);
      if (st.wrap) {
        TTF_SetFontWrappedAlign(font.f, TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* s = render::render_white(texts.font(true, 30), st.text, st.wrap, 0);
        ASSERT_TRUE(s);
        w = s->w;
        h = s->h;
        SDL_FreeSurface(s);
      } else {
        EXPECT_EQ(e->pixels, want);
      }
      EXPECT_EQ(e->w, w);
      EXPECT_EQ(e->h, h);
      int tw = 0, th = 0;
      SDL_QueryTexture(e->tex, nullptr, nullptr, &tw, &th);
      EXPECT_EQ(tw, w);
      EXPECT_EQ(th, h);
#if PINFALL_HAVE_SHAPER
      if (st.same_texture_as >= 0) {
        EXPECT_EQ(e->tex, had[size_t(st.same_texture_as)]);
      }
#endif
      had.push_back(e->tex);
    }
    texts.release();
    pictures.release();
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(canvas);
}

}  // namespace
}  // namespace pf
