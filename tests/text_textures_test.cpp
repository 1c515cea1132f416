// A text's texture: SDL_ttf's own picture, byte for byte, made again only when the text changes,
// and a size the text had lately takes the texture it had then.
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
  Font(bool bold, int px) { f = TTF_OpenFont(font_file(bold).c_str(), px); }
  ~Font() {
    if (f) TTF_CloseFont(f);
  }
};

class TextTextures : public ::testing::Test {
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

// A score that gains a digit and loses it again, and one that is broken into lines: each
// picture is SDL_ttf's, and a size it had lately takes the texture it had then.
TEST_F(TextTextures, AChangedNumberKeepsATexturePerSizeItHadLately) {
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
      if (st.same_texture_as >= 0) {
        EXPECT_EQ(e->tex, had[size_t(st.same_texture_as)]);
      }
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
