// Sound objects and the global volume. The engine plays an object's sound when the object is made
// or activated, and the scene's click sound on every button click, unless sound effects are off
// (Engine::set_effects_volume(0)). Headless, playing a sound is one log line ("sound NAME").
#pragma once
#include <memory>
#include <string>

namespace pf {

class Object;

class Audio {
 public:
  virtual ~Audio() = default;
  virtual void play(const std::string& sound, bool loop, const Object* owner) = 0;
  virtual void stop(const Object* owner) = 0;  // the owner went away or was deactivated
  virtual void set_music(const std::string& sound) = 0;  // "" stops it
  virtual void set_volume(float v) = 0;
  // The volume of sound effects (everything but the scene's music), under the global volume.
  virtual void set_effects_volume(float v) {}
  // The frames stopped (window minimised or in the background): hold every sound; false resumes.
  virtual void suspend(bool on) {}
};

// Logs each sound; plays nothing.
class LogAudio : public Audio {
 public:
  void play(const std::string& sound, bool loop, const Object* owner) override;
  void stop(const Object*) override {}
  void set_music(const std::string&) override {}
  void set_volume(float) override {}
};

// Plays nothing and says nothing: the window game when there is no audio device.
class SilentAudio : public Audio {
 public:
  void play(const std::string&, bool, const Object*) override {}
  void stop(const Object*) override {}
  void set_music(const std::string&) override {}
  void set_volume(float) override {}
};

// Sounds through SDL2_mixer: NAME.wav from the asset folder (loaded once, kept), the scene's music
// looped, the global volume on everything. nullptr with `error` when there is no audio device.
std::unique_ptr<Audio> open_sdl_audio(std::string* error);

}  // namespace pf
