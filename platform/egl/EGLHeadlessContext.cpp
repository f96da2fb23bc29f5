// Surfaceless EGL display, context and framebuffer object.
#include "platform/egl/EGLHeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string>

#include "platform/opengl/SystemGL.h"

namespace ukh::platform {

namespace {

// EGL has one display per platform and terminating it would kill every context on it. It is
// initialised once and never terminated: termination unloads the driver, after which the
// driver's own exit-time leaks can no longer be told apart from ours.
EGLDisplay gDisplay = EGL_NO_DISPLAY;

// Reads, and so clears, EGL's pending error, padded to four hex digits: code 12 gives
// "eglInitialize failed (EGL error 0x000C)".
std::string EGLErrorText(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

// Initialises the surfaceless display on the first call and reuses it afterwards; a failure throws
// and leaves gDisplay unset, so the next call tries again.
EGLDisplay AcquireDisplay() {
  if (gDisplay == EGL_NO_DISPLAY) {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) throw EGLContextError(EGLErrorText("eglGetPlatformDisplay"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
      throw EGLContextError(EGLErrorText("eglInitialize"));
    gDisplay = display;
  }
  return gDisplay;
}

}  // namespace

// Sizes below 1 become 1, as in SetSize, so renderbuffer storage never gets a zero or negative
// size.
TEGLHeadlessContext::TEGLHeadlessContext(int32_t width, int32_t height)
    : FWidth(width < 1 ? 1 : width), FHeight(height < 1 ? 1 : height) {}

TEGLHeadlessContext::~TEGLHeadlessContext() {
  DestroyContext();
}

const gl::TGLEntryPoints& TEGLHeadlessContext::EntryPoints() const {
  return SystemGLEntryPoints();
}

// A second create first destroys the existing context. After any failure, the new context is
// destroyed, the context current on entry is restored and the exception is rethrown.
void TEGLHeadlessContext::DoCreateContext(intptr_t) {
  if (FContext) DestroyContext();
  EGLDisplay display = AcquireDisplay();
  EGLContext previous = eglGetCurrentContext();
  try {
    if (!eglBindAPI(EGL_OPENGL_API)) throw EGLContextError(EGLErrorText("eglBindAPI"));
    // The frame buffer is our own, so the config only has to offer desktop GL; the default
    // surface type (windows) would match nothing on the surfaceless platform.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
      throw EGLContextError(EGLErrorText("eglChooseConfig"));
    // When DebugContext is false, EGL_NONE in the third slot ends the list and the trailing
    // EGL_TRUE is never read; when it is true, EGL_CONTEXT_OPENGL_DEBUG is set to EGL_TRUE.
    EGLint contextAttribs[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        PixelFormat().DebugContext ? EGL_CONTEXT_OPENGL_DEBUG : EGL_NONE, EGL_TRUE, EGL_NONE};
    // Shares only with a partner recorded by DoShareLists that already has a context; otherwise
    // the context is created unshared.
    EGLContext share = FShareWith && FShareWith->FContext ? FShareWith->FContext : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, share, contextAttribs);
    if (context == EGL_NO_CONTEXT) throw EGLContextError(EGLErrorText("eglCreateContext"));
    // Stored at once so the catch block can destroy the context if a later step throws.
    FContext = context;

    // The frame buffer object stays bound for the life of the context. Whatever context was
    // current before is current again afterwards.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
      throw EGLContextError(EGLErrorText("eglMakeCurrent"));
    glGenFramebuffers(1, &FFramebuffer);
    glGenRenderbuffers(1, &FColorBuffer);
    glGenRenderbuffers(1, &FDepthBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    // Storage is allocated before the renderbuffers are attached; AllocateStorage leaves no
    // renderbuffer bound.
    AllocateStorage();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FColorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              FDepthBuffer);
    // The status is read while the new context is current but acted on only after the entry
    // context is back, so the throw leaves EGL's binding as it was.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Discards the errors left by setup so a caller's first glGetError reports only its own calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
    if (status != GL_FRAMEBUFFER_COMPLETE)
      throw EGLContextError("Frame buffer object incomplete: status " + std::to_string(status));
  } catch (...) {
    if (FContext) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
      eglDestroyContext(display, FContext);
    }
    FContext = nullptr;
    FFramebuffer = FColorBuffer = FDepthBuffer = 0;
    throw;
  }
}

// Acts on whatever context is current, so FContext must be current; the old contents are lost.
void TEGLHeadlessContext::AllocateStorage() {
  glBindRenderbuffer(GL_RENDERBUFFER, FColorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, FWidth, FHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, FDepthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, FWidth, FHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

// Without a context the size is only stored for the next create; with one, storage is reallocated
// and the attachments keep their names.
void TEGLHeadlessContext::SetSize(int32_t width, int32_t height) {
  FWidth = width < 1 ? 1 : width;
  FHeight = height < 1 ? 1 : height;
  if (!FContext) return;
  Activate();
  AllocateStorage();
  Deactivate();
}

bool TEGLHeadlessContext::DoShareLists(TGLContext& other) {
  // EGL shares only at creation: the share partner is remembered for CreateContext.
  auto* partner = dynamic_cast<TEGLHeadlessContext*>(&other);
  // Refused for a context of another kind, when this one exists already, or when the partner has
  // no context yet.
  if (!partner || FContext || !partner->FContext) return false;
  FShareWith = partner;
  return true;
}

// GL objects are deleted while their own context is current; if it cannot be made current, only
// the context is destroyed. The entry context is restored unless it was this one, in which case
// none is left current.
void TEGLHeadlessContext::DoDestroyContext() {
  if (!FContext) return;
  EGLDisplay display = gDisplay;
  EGLContext previous = eglGetCurrentContext();
  if (previous == FContext) previous = EGL_NO_CONTEXT;
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, FContext)) {
    glDeleteFramebuffers(1, &FFramebuffer);
    glDeleteRenderbuffers(1, &FColorBuffer);
    glDeleteRenderbuffers(1, &FDepthBuffer);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
  }
  const bool destroyed = eglDestroyContext(display, FContext);
  // Cleared before any throw, so IsValid reads false and a second destroy returns early.
  FContext = nullptr;
  FShareWith = nullptr;
  FFramebuffer = FColorBuffer = FDepthBuffer = 0;
  if (!destroyed) throw EPlatformContextError(eglGetError(), "eglDestroyContext failed");
}

void TEGLHeadlessContext::DoActivate() {
  if (!eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, FContext)) {
    const EGLint code = eglGetError();
    throw EPlatformContextError(uint32_t(code), "eglMakeCurrent refused the context");
  }
}

void TEGLHeadlessContext::DoDeactivate() {
  if (!eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
    const EGLint code = eglGetError();
    throw EPlatformContextError(uint32_t(code), "eglMakeCurrent could not release the context");
  }
}

// There is no surface to present; the flush submits pending commands, and the count is read
// through SwapCount.
void TEGLHeadlessContext::DoSwapBuffers() {
  glFlush();
  ++FSwapCount;
}

std::vector<uint8_t> TEGLHeadlessContext::ReadPixels(int32_t x, int32_t y, int32_t width,
                                                     int32_t height) {
  if (!FContext) throw EGLContextError("Context not created");
  if (width < 0 || height < 0) throw EGLContextError("Negative read-back size");
  // Counted in size_t: 40000 by 40000 needs 6,400,000,000 bytes, beyond int32_t. A zero width or
  // height gives an empty vector.
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  Activate();
  // RGBA8 rows are whole 4-byte words, so any pack alignment gives packed rows.
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  Deactivate();
  return pixels;
}

std::array<uint8_t, 4> TEGLHeadlessContext::ReadPixel(int32_t x, int32_t y) {
  std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
  return {p[0], p[1], p[2], p[3]};
}

void* TEGLHeadlessContext::DoGetProcAddress(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace ukh::platform
