// Sound objects and the global volume. The engine plays an object's sound when the object is made
// or activated. Headless, playing a sound is one log line ("sound NAME").
#pragma once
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
};

// Logs each sound; plays nothing.
class LogAudio : public Audio {
 public:
  void play(const std::string& sound, bool loop, const Object* owner) override;
  void stop(const Object*) override {}
  void set_music(const std::string&) override {}
  void set_volume(float) override {}
};

}  // namespace pf
