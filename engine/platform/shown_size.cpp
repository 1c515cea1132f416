// The size an X server really gives a window, which SDL does not always know: asked to go
// fullscreen where no window manager runs, a window stays as it was while SDL takes it for the
// display's size. Its own file: the X headers' macros (None, Bool, Status) stay out of the rest.
// The game's own header first: the X headers come after it.
#include "engine/platform/backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace pf {

bool backend_shown_size(SDL_Window* win, int& w, int& h) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // The X library SDL loaded; asked by name, so that the game needs no X library of its own.
  using Geometry = decltype(&XGetGeometry);
  static Geometry geometry = [] {
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return lib ? reinterpret_cast<Geometry>(dlsym(lib, "XGetGeometry")) : nullptr;
  }();
  if (!geometry) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!geometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth)) return false;
  w = int(width);
  h = int(height);
  return true;
#else
  return false;
#endif
}

}  // namespace pf
