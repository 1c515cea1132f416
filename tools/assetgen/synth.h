// Tiny synthesiser for the game's sound effects and music loop.
//
// Sounds are float buffers at 44100 Hz mixed by adding voices. A voice is an
// oscillator (sine, soft FM bell, plucked tone or filtered noise) shaped by an
// envelope. The music loop is mixed into a circular buffer so that notes
// ringing past the end wrap around to the start, which makes the loop point
// seamless. Output is 16-bit mono PCM WAV.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ag {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double midi(double n) { return 440.0 * std::pow(2.0, (n - 69.0) / 12.0); }

struct Sound {
  std::vector<float> s;
  bool loop = false;  // mix past the end wraps around
  explicit Sound(double seconds, bool looping = false)
      : s(static_cast<size_t>(seconds * kRate + 0.5), 0.f), loop(looping) {}
  void add(long i, float v) {
    long n = static_cast<long>(s.size());
    if (loop) {
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      return;
    }
    s[static_cast<size_t>(i)] += v;
  }
};

// Attack / exponential decay envelope; `hold` keeps full level before decay,
// `release` fades the tail to exact silence at `dur`.
struct Env {
  double attack = 0.005, hold = 0, decay = 0.2, dur = 0.5, release = 0.02;
  double at(double t) const {
    if (t < 0 || t >= dur) return 0;
    double v;
    if (t < attack)
      v = t / attack;
    else if (t < attack + hold)
      v = 1;
    else
      v = std::exp(-(t - attack - hold) / decay);
    double tail = dur - t;
    if (tail < release) v *= tail / release;
    // ease the attack so it does not click
    if (t < attack) v = v * v * (3 - 2 * v);
    return v;
  }
};

// Sine with optional pitch glide (ratio at the end of the note) and vibrato.
struct Tone {
  double freq = 440, glide = 1, gain = 0.3;
  double vibRate = 0, vibDepth = 0;  // depth in semitones
  double fmRatio = 0, fmIndex = 0, fmDecay = 0.1;  // soft FM bell when fmRatio > 0
  double harm2 = 0, harm3 = 0;  // added harmonics
  Env env;
};

inline void play(Sound& snd, double start, const Tone& t) {
  long i0 = static_cast<long>(start * kRate + 0.5);
  long n = static_cast<long>(t.env.dur * kRate);
  double phase = 0, mphase = 0;
  for (long i = 0; i < n; ++i) {
    double time = static_cast<double>(i) / kRate;
    double u = time / t.env.dur;
    double f = t.freq * std::pow(t.glide, u);
    if (t.vibDepth > 0) f *= std::pow(2.0, t.vibDepth / 12.0 * std::sin(kTau * t.vibRate * time));
    double mod = 0;
    if (t.fmRatio > 0) {
      mphase += kTau * f * t.fmRatio / kRate;
      mod = t.fmIndex * std::exp(-time / t.fmDecay) * std::sin(mphase);
    }
    phase += kTau * f / kRate;
    double v = std::sin(phase + mod) + t.harm2 * std::sin(2 * phase) + t.harm3 * std::sin(3 * phase);
    snd.add(i0 + i, static_cast<float>(v * t.gain * t.env.at(time)));
  }
}

// Band-limited-ish noise burst: white noise through a one-pole low-pass and
// a one-pole high-pass, for clicks and shakers.
inline void noise(Sound& snd, double start, double dur, double gain, double lowpass, double highpass,
                  double decay, uint32_t seed) {
  long i0 = static_cast<long>(start * kRate + 0.5);
  long n = static_cast<long>(dur * kRate);
  double lp = 0, hpPrev = 0, hp = 0;
  double al = 1 - std::exp(-kTau * lowpass / kRate);
  double ah = std::exp(-kTau * highpass / kRate);
  uint32_t s = seed * 2654435761u + 1;
  for (long i = 0; i < n; ++i) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    double w = (s & 0xffff) / 32767.5 - 1.0;
    lp += al * (w - lp);
    hp = ah * (hp + lp - hpPrev);
    hpPrev = lp;
    double t = static_cast<double>(i) / kRate;
    double e = std::exp(-t / decay) * std::min(1.0, t / 0.001) * std::min(1.0, (dur - t) / 0.005);
    snd.add(i0 + i, static_cast<float>(hp * gain * e));
  }
}

// Scale so the loudest sample sits at `peak` (never above full scale).
inline void normalise(Sound& snd, float peak) {
  float m = 0;
  for (float v : snd.s) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  float k = peak / m;
  for (float& v : snd.s) v *= k;
}

inline bool writeWav(const std::string& path, const Sound& snd) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  uint32_t bytes = static_cast<uint32_t>(snd.s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::vector<unsigned char> buf(bytes);
  for (size_t i = 0; i < snd.s.size(); ++i) {
    float v = std::max(-1.f, std::min(1.f, snd.s[i]));
    auto q = static_cast<int16_t>(std::lround(v * 32767.f));
    buf[i * 2] = static_cast<unsigned char>(q & 0xff);
    buf[i * 2 + 1] = static_cast<unsigned char>((q >> 8) & 0xff);
  }
  std::fwrite(buf.data(), 1, buf.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace ag
