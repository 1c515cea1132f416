/*
 * Converts the renderer setting to and from its word, and supplies what the automatic choice rests
 * on: the environment value and device nodes before OpenGL is tried, then the driver's name once a
 * renderer exists.
 */
#include "engine/platform/renderer_choice.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pf {

// An unknown word, or one in other case such as "Auto", returns false and leaves `out` as it was.
bool parse_renderer_choice(const std::string& s, RendererChoice& out) {
  if (s == "auto") out = RendererChoice::Auto;
  else if (s == "software") out = RendererChoice::Software;
  else if (s == "accelerated") out = RendererChoice::Accelerated;
  else return false;
  return true;
}

const char* renderer_choice_name(RendererChoice c) {
  switch (c) {
    case RendererChoice::Software: return "software";
    case RendererChoice::Accelerated: return "accelerated";
    case RendererChoice::Auto: break;
  }
  return "auto";
}

bool cpu_gl_renderer(const std::string& name) {
  std::string s = name;
  // The list below is in lower case; unsigned char keeps bytes above 127 valid for tolower.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "lavapipe",
                          "microsoft basic render"})
    if (s.find(cpu) != std::string::npos) return true;
  return false;
}

RendererChoice auto_guess(const char* libgl_always_software, bool gpu_device) {
  // Empty counts as unset; any other value but exactly "0", even "false", forces software.
  if (libgl_always_software && *libgl_always_software && std::strcmp(libgl_always_software, "0") != 0)
    return RendererChoice::Software;
  return gpu_device ? RendererChoice::Accelerated : RendererChoice::Software;
}

bool gpu_device_present(const std::string& dri) {
  DIR* d = opendir(dri.c_str());
  // A folder that cannot be opened counts as no GPU, which auto_guess turns into software.
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, "renderD", 7) == 0 || std::strncmp(e->d_name, "card", 4) == 0) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace pf
