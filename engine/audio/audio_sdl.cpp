/*
 * Plays sounds and music through SDL2_mixer behind the Audio interface. The factory opens the
 * device before it makes the object, whose destructor closes it again. Effects are loaded on first
 * use and cached by name, and each mixer channel remembers the object that last played on it, so
 * that stopping an object halts just its channels. Music is a single track outside those channels.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/core/paths.h"

namespace pf {

namespace {

// Sizes both the owner table and the mixer's channel allocation, which must agree because channel
// numbers index the table.
constexpr int kChannels = 24;

// A name that would reach outside the asset folder is not loaded (the scene loader refuses it;
// this is for names set in play).
bool refused(const std::string& name) {
  std::string why = asset_name_refusal(name);
  if (!why.empty()) log_line("warning: not loading sound " + quote_input(name) + ": " + why);
  return !why.empty();
}

// NAME.ogg from the asset folder when there is one (the web build ships Ogg Vorbis), else NAME.wav.
std::string sound_file(const std::string& name) {
  std::string ogg = asset_dir() + "/" + name + ".ogg";
  if (SDL_RWops* f = SDL_RWFromFile(ogg.c_str(), "rb")) {
    SDL_RWclose(f);
    return ogg;
  }
  return asset_dir() + "/" + name + ".wav";
}

class SdlAudio : public Audio {
 public:
  SdlAudio() : owners_(kChannels, nullptr) {}
  ~SdlAudio() override {
    // Playback halts first, and chunks and music are freed while the device is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void play(const std::string& sound, bool loop, const Object* owner) override {
    Mix_Chunk* c = chunk(sound);
    if (!c) return;
    // Channel -1 asks for a free one; with all 24 busy the call returns -1 and the sound is
    // dropped.
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch >= 0 && ch < kChannels) owners_[size_t(ch)] = owner;
  }

  void stop(const Object* owner) override {
    if (!owner) return;
    for (int ch = 0; ch < kChannels; ++ch)
      if (owners_[size_t(ch)] == owner) {
        owners_[size_t(ch)] = nullptr;
        // A sound ends with its object, as a sound source would.
        if (Mix_Playing(ch)) Mix_HaltChannel(ch);
      }
  }

  void set_music(const std::string& sound) override {
    if (sound == music_name_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    // Stored before loading, so a refused or missing track is not tried again until another name
    // is set.
    music_name_ = sound;
    if (sound.empty() || refused(sound)) return;
    std::string file = sound_file(sound);
    music_ = Mix_LoadMUS(file.c_str());
    if (!music_) {
      log_line("warning: no music '" + sound + "' (" + file + "): " + Mix_GetError());
      return;
    }
    Mix_PlayMusic(music_, -1);
  }

  void set_volume(float v) override {
    // Rounds to the nearest step: with a maximum of 128, 0.7 gives 89.6 + 0.5, cut to 90.
    int level = int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
    Mix_MasterVolume(level);
    Mix_VolumeMusic(level);
  }

  void set_effects_volume(float v) override {
    // Channel volume multiplies with the master volume, so the two settings stay independent, and
    // music is unaffected.
    Mix_Volume(-1, int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  }

  void suspend(bool on) override {
    if (on) {
      Mix_Pause(-1);
      Mix_PauseMusic();
    } else {
      Mix_Resume(-1);
      Mix_ResumeMusic();
    }
  }

 private:
  Mix_Chunk* chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    if (refused(name)) return chunks_.emplace(name, nullptr).first->second;
    std::string file = sound_file(name);
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    if (!c) log_line("warning: no sound '" + name + "' (" + file + ")");
    // A failed load is cached as null too, so its warning is logged once and the disk is not tried
    // again.
    chunks_.emplace(name, c);
    return c;
  }

  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::vector<const Object*> owners_;
  Mix_Music* music_ = nullptr;
  std::string music_name_;
};

}  // namespace

std::unique_ptr<Audio> open_sdl_audio(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    // Undoes the subsystem start above, since no SdlAudio exists yet to do it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::make_unique<SdlAudio>();
}

}  // namespace pf
