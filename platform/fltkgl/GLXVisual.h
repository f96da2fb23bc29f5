// The X visual for the pixel format a render buffer requests, chosen among the screen's GL
// visuals through GLX directly: FLTK's mode flags can ask for neither a depth size nor a
// sample count, and glXChooseVisual always prefers the deepest depth buffer.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>

#include "engine/gl/GLContext.h"

namespace ukh::platform {

// A GL visual and what its frame buffer holds.
struct TGLXVisual {
  XVisualInfo Info{};
  int32_t RedBits = 0, GreenBits = 0, BlueBits = 0, AlphaBits = 0;
  int32_t DepthBits = 0, StencilBits = 0, AccumBits = 0, AuxBuffers = 0, Samples = 0;
  int32_t Level = 0;
  bool DoubleBuffered = false, Stereo = false, Slow = false;
};

// The visual that fits `request` best: every minimum met, then the fewest bits beyond them
// (see the .cpp for the mapping and the order). When none meets the request it is retried
// with 16 depth bits and then also with 16 colour bits; `retried` (when given) then tells
// which. nullopt when not even that matches.
std::optional<TGLXVisual> ChooseGLXVisual(Display* display, int screen,
                                          const TGLPixelFormatRequest& request,
                                          std::string* retried = nullptr);

}  // namespace ukh::platform
