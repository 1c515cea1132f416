// Which SDL renderer the window draws with (pinfall --renderer software|accelerated|auto).
//
// Accelerated is SDL's GPU renderer with vsync. Software is SDL's own renderer, drawing straight
// into the window's picture with SDL's framebuffer acceleration off (no texture upload). Auto
// takes the accelerated one unless OpenGL here is only a rasteriser on the CPU (Mesa's llvmpipe
// and the like, as on a machine without a GPU), where the software renderer costs a fraction:
// with no GPU device at all, or LIBGL_ALWAYS_SOFTWARE set, it does not even try OpenGL.
#pragma once
#include <string>

namespace pf {

enum class RendererChoice { Auto, Software, Accelerated };

bool parse_renderer_choice(const std::string& s, RendererChoice& out);
const char* renderer_choice_name(RendererChoice c);

// An OpenGL driver's name (GL_RENDERER) that is a rasteriser on the CPU.
bool cpu_gl_renderer(const std::string& gl_renderer);

// What auto takes before trying OpenGL: Software when LIBGL_ALWAYS_SOFTWARE asks for it (set and
// not "0") or no GPU device is there; else Accelerated, to be checked by its driver's name.
RendererChoice auto_guess(const char* libgl_always_software, bool gpu_device);

// A GPU device node under `dri` (renderD* or card*).
bool gpu_device_present(const std::string& dri = "/dev/dri");

}  // namespace pf
