// The viewer's window on FLTK and GLX.
// Fl_X::make_xid, which makes a window's X window on a given visual, is what Fl_Gl_Window
// itself uses; FLTK 1.3 shows it only to code that asks for its internals.
#define FL_INTERNALS 1
#include "platform/fltkgl/FltkGLViewer.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/fltkgl/FltkGLContext.h"

namespace ukh::platform {

TFltkGLViewer::TFltkGLViewer(int x, int y, int w, int h, TGLWorldViewer& viewer)
    : Fl_Window(x, y, w, h), FViewer(viewer) {
  FViewer.SetHost(this);
  FViewer.Buffer().SetContextFactory([this] {
    auto context = std::make_unique<TFltkGLContext>();
    FContext = context.get();
    return context;
  });
  end();
}

TFltkGLViewer::~TFltkGLViewer() {
  Fl::remove_timeout(&ServeSizeMessage, this);
  FViewer.WindowDestroyed();
  FContext = nullptr;
  if (FViewer.Host() == this) {
    FViewer.SetHost(nullptr);
    FViewer.Buffer().SetContextFactory(nullptr);
  }
  // Fl_Window's destructor hides the window; the colormap goes after it.
  hide();
}

void TFltkGLViewer::MakeNativeWindow() {
  fl_open_display();
  FVisualRetry.clear();
  FVisual =
      ChooseGLXVisual(fl_display, fl_screen, FViewer.Buffer().PixelFormatRequest(), &FVisualRetry);
  if (!FVisual) throw EPlatformContextError(0, "No GL visual of this display fits the view");
  Colormap colormap = fl_colormap;
  if (FVisual->Info.visualid != fl_visual->visualid) {
    colormap = XCreateColormap(fl_display, RootWindow(fl_display, fl_screen), FVisual->Info.visual,
                               AllocNone);
    FColormap = colormap;
  }
  Fl_X::make_xid(this, &FVisual->Info, colormap);
}

void TFltkGLViewer::show() {
  if (!shown()) MakeNativeWindow();
  Fl_Window::show();
  if (shown() && !FViewer.IsRenderingContextAvailable()) FViewer.WindowCreated(w(), h());
}

void TFltkGLViewer::hide() {
  Fl::remove_timeout(&ServeSizeMessage, this);
  FViewer.WindowDestroyed();
  FContext = nullptr;
  Fl_Window::hide();
  if (FColormap) {
    XFreeColormap(fl_display, FColormap);
    FColormap = 0;
  }
  FVisual.reset();
}

void TFltkGLViewer::resize(int x, int y, int w, int h) {
  Fl_Window::resize(x, y, w, h);
  FViewer.WindowResized(w, h);
}

void TFltkGLViewer::flush() {
  ++FDrawCount;
  // The context is made on the first paint if the window came up without our show().
  if (!FViewer.IsRenderingContextAvailable() && shown() && FVisual) FViewer.WindowCreated(w(), h());
  FViewer.Paint();
}

void TFltkGLViewer::draw() {
  // Everything is drawn by the buffer in flush(); FLTK must not paint the window's box.
}

void TFltkGLViewer::RecreateWindow() {
  const bool wasShown = shown();
  if (wasShown) hide();
  if (wasShown) show();
}

bool TFltkGLViewer::GetSwapInterval(int32_t& interval) {
  return FContext && FContext->GetSwapInterval(interval);
}

void TFltkGLViewer::SetSwapInterval(int32_t interval) {
  if (FContext) FContext->SetSwapInterval(interval);
}

void TFltkGLViewer::PostSizeMessage() {
  Fl::add_timeout(0.0, &ServeSizeMessage, this);
}

void TFltkGLViewer::ServeSizeMessage(void* self) {
  auto* window = static_cast<TFltkGLViewer*>(self);
  ++window->FSizeMessageCount;
  window->FViewer.WindowResized(window->w(), window->h());
}

}  // namespace ukh::platform
