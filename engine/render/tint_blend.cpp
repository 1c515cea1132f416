// The software renderer's tinted copies, drawn by our own loop. SDL blends a tinted or faded
// picture with its general blitter, four to five times slower than a plain one; this is the same
// arithmetic, to the last bit, in a loop the compiler can make wide.
#include "engine/render/internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pf::render {

namespace {

// x / 255 for x <= 255 * 255, exactly.
inline Uint32 div255(Uint32 x) { return (x + 1 + (x >> 8)) >> 8; }

#if defined(__SSE2__)
// The same, in eight 16-bit lanes (x + 1 + (x >> 8) stays below 65536).
inline __m128i div255_16(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels, their channels in 16-bit lanes (b, g, r, a, b, g, r, a).
inline __m128i blend_two(__m128i s, __m128i d, __m128i mod) {
  __m128i t = div255_16(_mm_mullo_epi16(s, mod));                 // tinted; lane 3 is the alpha
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xff), 0xff);  // the alpha in every lane
  __m128i pre = div255_16(_mm_mullo_epi16(t, a));                  // colours times alpha
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  pre = _mm_or_si128(_mm_andnot_si128(alpha_lanes, pre), _mm_and_si128(alpha_lanes, t));
  __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return _mm_add_epi16(pre, div255_16(_mm_mullo_epi16(k, d)));
}
#endif

template <bool kAlpha>
void blend_rows(Uint8* dst_row, int dst_pitch, const Uint32* src_row, int src_pitch, int w, int h, SDL_Color m) {
  const Uint32 mr = m.r, mg = m.g, mb = m.b, ma = m.a;
#if defined(__SSE2__)
  const __m128i mod = _mm_set_epi16(short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb));
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = kAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
#endif
  for (int y = 0; y < h; ++y) {
    Uint32* d = reinterpret_cast<Uint32*>(dst_row + size_t(y) * dst_pitch);
    const Uint32* s = src_row + size_t(y) * src_pitch;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= w; x += 4) {
      // Four clear pixels leave the picture as it is (where SDL would write what is there).
      if (((s[x] | s[x + 1] | s[x + 2] | s[x + 3]) >> 24) == 0 &&
          (kAlpha || ((d[x] | d[x + 1] | d[x + 2] | d[x + 3]) >> 24) == 0))
        continue;
      __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      __m128i lo = blend_two(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), mod);
      __m128i hi = blend_two(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), mod);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
#endif
    for (; x < w; ++x) {
      Uint32 sp = s[x], dp = d[x];
      Uint32 a = div255((sp >> 24) * ma);
      Uint32 r = div255(div255(((sp >> 16) & 0xff) * mr) * a);
      Uint32 g = div255(div255(((sp >> 8) & 0xff) * mg) * a);
      Uint32 b = div255(div255((sp & 0xff) * mb) * a);
      Uint32 k = 255 - a;
      Uint32 out = ((r + div255(k * ((dp >> 16) & 0xff))) << 16) | ((g + div255(k * ((dp >> 8) & 0xff))) << 8) |
                   (b + div255(k * (dp & 0xff)));
      if (kAlpha) out |= (a + div255(k * (dp >> 24))) << 24;
      d[x] = out;
    }
  }
}

}  // namespace

bool tinted_blend(SDL_Surface* dst, const Uint32* src, int src_w, int src_h, SDL_Rect at, const SDL_Rect& clip, SDL_Color mod) {
  if (!dst || !src || dst->format->BytesPerPixel != 4) return false;
  Uint32 f = dst->format->format;
  if (f != SDL_PIXELFORMAT_ARGB8888 && f != SDL_PIXELFORMAT_RGB888) return false;
  SDL_Rect full{0, 0, dst->w, dst->h}, c, box{at.x, at.y, src_w, src_h};
  if (!SDL_IntersectRect(&clip, &full, &c) || !SDL_IntersectRect(&box, &c, &c)) return true;
  bool locked = SDL_MUSTLOCK(dst);
  if (locked && SDL_LockSurface(dst) != 0) return false;
  Uint8* row = static_cast<Uint8*>(dst->pixels) + size_t(c.y) * dst->pitch + size_t(c.x) * 4;
  const Uint32* from = src + size_t(c.y - at.y) * src_w + (c.x - at.x);
  if (f == SDL_PIXELFORMAT_ARGB8888) blend_rows<true>(row, dst->pitch, from, src_w, c.w, c.h, mod);
  else blend_rows<false>(row, dst->pitch, from, src_w, c.w, c.h, mod);
  if (locked) SDL_UnlockSurface(dst);
  return true;
}

}  // namespace pf::render
