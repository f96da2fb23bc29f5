// The headless viewer host: the viewer's window is a frame buffer object of an EGL context.
#include "platform/egl/EGLViewerHost.h"

namespace ukh::platform {

TEGLViewerHost::TEGLViewerHost(int32_t width, int32_t height)
    : FWidth(width), FHeight(height), FViewer(std::make_unique<TGLWorldViewer>(nullptr, this)) {
  // The factory keeps a non-owning pointer to each context it makes; the viewer's buffer owns the
  // context itself.
  FViewer->Buffer().SetContextFactory([this] {
    auto context = std::make_unique<TEGLHeadlessContext>(FWidth, FHeight);
    FContext = context.get();
    return context;
  });
}

TEGLViewerHost::~TEGLViewerHost() {
  FViewer->WindowDestroyed();
}

// The frame buffer is resized before the viewer hears of the new size, and only once a context
// exists.
void TEGLViewerHost::Resize(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
  if (FContext) FContext->SetSize(width, height);
  FViewer->WindowResized(width, height);
}

bool TEGLViewerHost::ProcessPaint() {
  if (!FPaintPending) return false;
  FPaintPending = false;
  Paint();
  return true;
}

void TEGLViewerHost::Paint() {
  ++FPaintCount;
  FViewer->Paint();
}

void TEGLViewerHost::Invalidate() {
  ++FInvalidateCount;
  FPaintPending = true;
}

// FContext is cleared, so Context() reads null until the factory makes another context.
void TEGLViewerHost::RecreateWindow() {
  ++FRecreateCount;
  FViewer->WindowDestroyed();
  FContext = nullptr;
  CreateWindow();
}

}  // namespace ukh::platform
