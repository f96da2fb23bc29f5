// Visual choice for a pixel-format request. The request is what a render buffer asks of a
// window-system pixel format; on GLX it maps to visual attributes as follows:
//   RGBA window with GL          GLX_USE_GL, GLX_RGBA, a TrueColor or DirectColor visual
//   DoubleBuffered, Stereo       GLX_DOUBLEBUFFER, GLX_STEREO, equal
//   ColorBits 8 / 16 / 24        GLX_RED/GREEN/BLUE_SIZE at least 3-3-2 / 5-6-5 / 8-8-8
//   ColorBits 64 / 128 (float)   at least 16 / 32 a channel; X visuals are integer, so these
//                                end in the retries below
//   AlphaBits, StencilBits       GLX_ALPHA_SIZE, GLX_STENCIL_SIZE at least
//   DepthBits                    GLX_DEPTH_SIZE at least, the nearest preferred
//   AccumBits                    GLX_ACCUM_RED/GREEN/BLUE/ALPHA_SIZE at least a quarter each
//   AuxBuffers                   GLX_AUX_BUFFERS at least
//   Samples                      0: a visual without sample buffers preferred; n: GLX_SAMPLE_
//                                BUFFERS and GLX_SAMPLES at least n, the nearest preferred
//   Layer                        GLX_LEVEL equal (0 the main plane, > 0 overlays)
//   hardware acceleration        a visual not marked GLX_SLOW_VISUAL_EXT preferred unless
//                                Software is asked for (GLX names no accelerated visuals as
//                                such; the renderer string tells after creation)
//   DebugContext                 not a visual attribute: the context is made with the debug
//                                flag where GLX_ARB_create_context is offered
#include "platform/fltkgl/GLXVisual.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <array>
#include <cstring>
#include <vector>

namespace ukh::platform {

namespace {

struct TChannels {
  int32_t Red, Green, Blue;
};

TChannels ChannelsOf(int32_t colorBits) {
  switch (colorBits) {
    case 0:
      return {0, 0, 0};
    case 8:
      return {3, 3, 2};
    case 16:
      return {5, 6, 5};
    case 64:
      return {16, 16, 16};
    case 128:
      return {32, 32, 32};
    default:
      return {8, 8, 8};
  }
}

bool HasExtension(Display* display, int screen, const char* name) {
  const char* list = glXQueryExtensionsString(display, screen);
  const size_t n = std::strlen(name);
  for (const char* p = list; p && (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

int32_t Config(Display* display, XVisualInfo& info, int attribute) {
  int value = 0;
  return glXGetConfig(display, &info, attribute, &value) == 0 ? value : 0;
}

std::vector<TGLXVisual> GLVisuals(Display* display, int screen) {
  XVisualInfo pattern{};
  pattern.screen = screen;
  int count = 0;
  XVisualInfo* infos = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
  const bool rating = HasExtension(display, screen, "GLX_EXT_visual_rating");
  std::vector<TGLXVisual> visuals;
  for (int i = 0; i < count; ++i) {
    XVisualInfo& info = infos[i];
    if (info.c_class != TrueColor && info.c_class != DirectColor) continue;
    if (!Config(display, info, GLX_USE_GL) || !Config(display, info, GLX_RGBA)) continue;
    TGLXVisual v;
    v.Info = info;
    v.RedBits = Config(display, info, GLX_RED_SIZE);
    v.GreenBits = Config(display, info, GLX_GREEN_SIZE);
    v.BlueBits = Config(display, info, GLX_BLUE_SIZE);
    v.AlphaBits = Config(display, info, GLX_ALPHA_SIZE);
    v.DepthBits = Config(display, info, GLX_DEPTH_SIZE);
    v.StencilBits = Config(display, info, GLX_STENCIL_SIZE);
    v.AccumBits =
        Config(display, info, GLX_ACCUM_RED_SIZE) + Config(display, info, GLX_ACCUM_GREEN_SIZE) +
        Config(display, info, GLX_ACCUM_BLUE_SIZE) + Config(display, info, GLX_ACCUM_ALPHA_SIZE);
    v.AuxBuffers = Config(display, info, GLX_AUX_BUFFERS);
    v.Samples = Config(display, info, GLX_SAMPLE_BUFFERS) ? Config(display, info, GLX_SAMPLES) : 0;
    v.Level = Config(display, info, GLX_LEVEL);
    v.DoubleBuffered = Config(display, info, GLX_DOUBLEBUFFER) != 0;
    v.Stereo = Config(display, info, GLX_STEREO) != 0;
    v.Slow = rating && Config(display, info, GLX_VISUAL_CAVEAT_EXT) == GLX_SLOW_VISUAL_EXT;
    visuals.push_back(v);
  }
  if (infos) XFree(infos);
  return visuals;
}

bool Meets(const TGLXVisual& v, const TGLPixelFormatRequest& r) {
  const TChannels c = ChannelsOf(r.ColorBits);
  return v.DoubleBuffered == r.DoubleBuffered && v.Stereo == r.Stereo && v.Level == r.Layer &&
         v.RedBits >= c.Red && v.GreenBits >= c.Green && v.BlueBits >= c.Blue &&
         v.AlphaBits >= r.AlphaBits && v.DepthBits >= r.DepthBits &&
         v.StencilBits >= r.StencilBits && v.AccumBits >= r.AccumBits &&
         v.AuxBuffers >= r.AuxBuffers && v.Samples >= r.Samples;
}

// Smaller is better, compared in this order: samples as asked, then the fewest depth,
// stencil, colour, alpha, accumulation bits and auxiliary buffers beyond the request, then a
// fast visual, then the screen's usual 24-bit depth.
std::array<int32_t, 9> Cost(const TGLXVisual& v, const TGLPixelFormatRequest& r) {
  const TChannels c = ChannelsOf(r.ColorBits);
  return {v.Samples - r.Samples,
          v.DepthBits - r.DepthBits,
          v.StencilBits - r.StencilBits,
          (v.RedBits - c.Red) + (v.GreenBits - c.Green) + (v.BlueBits - c.Blue),
          v.AlphaBits - r.AlphaBits,
          v.AccumBits - r.AccumBits,
          v.AuxBuffers - r.AuxBuffers,
          !r.Software && v.Slow ? 1 : 0,
          v.Info.depth == 24 ? 0 : 1};
}

std::optional<TGLXVisual> Best(const std::vector<TGLXVisual>& visuals,
                               const TGLPixelFormatRequest& request) {
  std::optional<TGLXVisual> best;
  for (const TGLXVisual& v : visuals)
    if (Meets(v, request) && (!best || Cost(v, request) < Cost(*best, request))) best = v;
  return best;
}

}  // namespace

std::optional<TGLXVisual> ChooseGLXVisual(Display* display, int screen,
                                          const TGLPixelFormatRequest& request,
                                          std::string* retried) {
  const std::vector<TGLXVisual> visuals = GLVisuals(display, screen);
  if (auto v = Best(visuals, request)) return v;
  TGLPixelFormatRequest fallback = request;
  fallback.DepthBits = 16;
  if (auto v = Best(visuals, fallback)) {
    if (retried) *retried = "16 depth bits";
    return v;
  }
  if (fallback.ColorBits != 0) fallback.ColorBits = 16;
  if (auto v = Best(visuals, fallback)) {
    if (retried) *retried = "16 depth bits and 16 colour bits";
    return v;
  }
  return std::nullopt;
}

}  // namespace ukh::platform
