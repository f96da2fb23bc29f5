// GLX contexts on the windows of TFltkGLViewer.
#include "platform/fltkgl/FltkGLContext.h"

#include <FL/x.H>
#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fltkgl/FltkGLViewer.h"
#include "platform/opengl/SystemGL.h"

namespace ukh::platform {

namespace {

// Finds `name` as a whole word in the screen's GLX extension list: a match must start the list or
// follow a space, and end at a space or the end. So "GLX_EXT_swap_control" does not match inside
// "GLX_EXT_swap_control_tear", and a null list gives false.
bool HasExtension(const char* name) {
  const char* list = glXQueryExtensionsString(fl_display, fl_screen);
  const size_t n = std::strlen(name);
  for (const char* p = list; p && (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

template <class F>
F Proc(const char* name) {
  // Casts the address GLX returns to the function type F; callers check for null before calling.
  return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// X errors of a context creation (a BadMatch for a share context of another screen, say) are
// caught here instead of reaching FLTK's handler, which would only print them.
int gXError = 0;
// Keeps the code of the latest X error and returns 0 so Xlib goes on; it is installed only while
// DoCreateContext makes a context.
int RecordXError(Display*, XErrorEvent* e) {
  gXError = e->error_code;
  return 0;
}

// The FBConfig behind a visual, for glXCreateContextAttribsARB.
GLXFBConfig ConfigOfVisual(VisualID visual) {
  // Walks every FBConfig of the screen for the one whose GLX_VISUAL_ID is the window's visual;
  // null when none matches.
  int count = 0;
  GLXFBConfig* configs = glXGetFBConfigs(fl_display, fl_screen, &count);
  GLXFBConfig found = nullptr;
  for (int i = 0; i < count && !found; ++i) {
    int id = 0;
    if (glXGetFBConfigAttrib(fl_display, configs[i], GLX_VISUAL_ID, &id) == 0 &&
        VisualID(id) == visual)
      found = configs[i];
  }
  if (configs) XFree(configs);
  return found;
}

}  // namespace

// Releases the GLX context through the base class's DestroyContext.
TFltkGLContext::~TFltkGLContext() {
  DestroyContext();
}

const gl::TGLEntryPoints& TFltkGLContext::EntryPoints() const {
  return SystemGLEntryPoints();
}

unsigned long TFltkGLContext::Drawable() const {
  return FWindow ? fl_xid(FWindow) : 0;
}

void TFltkGLContext::DoCreateContext(intptr_t nativeHandle) {
  auto* window = reinterpret_cast<TFltkGLViewer*>(nativeHandle);
  if (!window) throw EPlatformContextError(0, "No window to create the context on");
  if (!window->shown() || !window->Visual())
    throw EPlatformContextError(0, "The window is not shown");
  XVisualInfo* visual = const_cast<XVisualInfo*>(&window->Visual()->Info);
  GLXContext share = FShareWith ? static_cast<GLXContext>(FShareWith->FContext) : nullptr;

  // Flushes earlier requests first, so their errors reach the previous handler and are not taken
  // for this creation's.
  XSync(fl_display, False);
  gXError = 0;
  XErrorHandler previous = XSetErrorHandler(&RecordXError);
  GLXContext context = nullptr;
  using TCreate = PFNGLXCREATECONTEXTATTRIBSARBPROC;
  GLXFBConfig config =
      HasExtension("GLX_ARB_create_context") ? ConfigOfVisual(visual->visualid) : nullptr;
  if (config) {
    // A compatibility profile: the engine draws with the fixed-function pipeline.
    std::vector<int> attributes = {GLX_CONTEXT_PROFILE_MASK_ARB,
                                   GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB};
    if (PixelFormat().DebugContext)
      attributes.insert(attributes.end(), {GLX_CONTEXT_FLAGS_ARB, GLX_CONTEXT_DEBUG_BIT_ARB});
    attributes.push_back(None);
    if (auto create = Proc<TCreate>("glXCreateContextAttribsARB"))
      context = create(fl_display, config, share, True, attributes.data());
    // XSync makes any error of the request arrive while RecordXError is still installed.
    XSync(fl_display, False);
  }
  if (!context) {
    // Cleared so that a thrown code comes from the fallback attempt, not the ARB one.
    gXError = 0;
    context = glXCreateContext(fl_display, visual, share, True);
    XSync(fl_display, False);
  }
  // The previous handler is restored before any throw, so FLTK's handler never stays replaced.
  XSetErrorHandler(previous);
  if (!context)
    throw EPlatformContextError(uint32_t(gXError), "GLX could not create a rendering context");
  FContext = context;
  FWindow = window;
  // Swap control support is read once here; the swap-interval methods only consult these flags.
  FExtSwapControl = HasExtension("GLX_EXT_swap_control");
  FMesaSwapControl = HasExtension("GLX_MESA_swap_control");
}

bool TFltkGLContext::DoShareLists(TGLContext& other) {
  // GLX shares only at creation: the partner is remembered for DoCreateContext.
  auto* partner = dynamic_cast<TFltkGLContext*>(&other);
  // Sharing is possible only before this context exists and after the partner's does, since GLX
  // fixes the share context at creation.
  if (!partner || FContext || !partner->FContext) return false;
  FShareWith = partner;
  return true;
}

void TFltkGLContext::DoDestroyContext() {
  if (!FContext) return;
  // The context is released first when current, so the thread is not left with a destroyed current
  // context.
  if (glXGetCurrentContext() == static_cast<GLXContext>(FContext))
    glXMakeCurrent(fl_display, None, nullptr);
  glXDestroyContext(fl_display, static_cast<GLXContext>(FContext));
  FContext = nullptr;
  FWindow = nullptr;
  // Cleared so a later creation shares only after another ShareLists call.
  FShareWith = nullptr;
}

void TFltkGLContext::DoActivate() {
  if (!FWindow || !FWindow->shown()) throw EPlatformContextError(0, "The window is not shown");
  if (!glXMakeCurrent(fl_display, Drawable(), static_cast<GLXContext>(FContext)))
    throw EPlatformContextError(0, "glXMakeCurrent refused the context");
}

void TFltkGLContext::DoDeactivate() {
  if (!glXMakeCurrent(fl_display, None, nullptr))
    throw EPlatformContextError(0, "glXMakeCurrent could not release the context");
}

void TFltkGLContext::DoSwapBuffers() {
  // Does nothing while the window is hidden, rather than swapping a drawable that is not shown.
  if (FWindow && FWindow->shown()) glXSwapBuffers(fl_display, Drawable());
}

// GLX_EXT_swap_control keeps the interval per drawable; GLX_MESA_swap_control per context.
bool TFltkGLContext::GetSwapInterval(int32_t& interval) {
  if (!FContext || !FWindow || !FWindow->shown()) return false;
  // EXT is preferred; its query reads the interval of this window's drawable.
  if (FExtSwapControl) {
    unsigned int value = 0;
    glXQueryDrawable(fl_display, Drawable(), GLX_SWAP_INTERVAL_EXT, &value);
    interval = int32_t(value);
    return true;
  }
  if (FMesaSwapControl) {
    if (auto get = Proc<PFNGLXGETSWAPINTERVALMESAPROC>("glXGetSwapIntervalMESA")) {
      interval = get();
      return true;
    }
  }
  return false;
}

bool TFltkGLContext::SetSwapInterval(int32_t interval) {
  if (!FContext || !FWindow || !FWindow->shown()) return false;
  if (FExtSwapControl) {
    // glXSwapIntervalEXT returns nothing, so finding it counts as success; the MESA setter below
    // reports success by returning 0.
    if (auto set = Proc<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT")) {
      set(fl_display, Drawable(), interval);
      return true;
    }
  }
  if (FMesaSwapControl) {
    if (auto set = Proc<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA"))
      return set(unsigned(interval)) == 0;
  }
  return false;
}

// The viewer's windows are GLX windows.
void* TFltkGLContext::DoGetProcAddress(const char* name) {
  // The same lookup as Proc, returned untyped for the engine's loader.
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace ukh::platform
