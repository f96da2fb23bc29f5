// TFltkGLViewer: the FLTK window that hosts a TGLWorldViewer. It is made on the GLX visual
// that fits the buffer's pixel-format request (GLXVisual.h) instead of FLTK's own choice, and
// its context is a TFltkGLContext made and made current by us. Showing the window makes the
// context, flush() is the viewer's paint, resize() its size message, hiding destroys the
// context first; an invalidation from the buffer becomes redraw(), which FLTK folds into one
// flush however many arrive before the next pass of its loop. A posted size message is a
// zero timeout, served by FLTK's loop after the events already queued.
#pragma once

#include <FL/Fl_Window.H>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/GLWorldViewer.h"
#include "platform/fltkgl/GLXVisual.h"

namespace ukh::platform {

class TFltkGLContext;

class TFltkGLViewer : public Fl_Window, public IGLViewerHost {
 public:
  // `viewer` is not owned and must outlive the window.
  TFltkGLViewer(int x, int y, int w, int h, TGLWorldViewer& viewer);
  ~TFltkGLViewer() override;
  TFltkGLViewer(const TFltkGLViewer&) = delete;
  TFltkGLViewer& operator=(const TFltkGLViewer&) = delete;

  TGLWorldViewer& Viewer() { return FViewer; }
  // Paints run (flushes of the window) and size messages served.
  int32_t DrawCount() const { return FDrawCount; }
  int32_t SizeMessageCount() const { return FSizeMessageCount; }
  // The visual the window was made on; null while it is not shown.
  const TGLXVisual* Visual() const { return FVisual ? &*FVisual : nullptr; }
  // Which retry found the visual, when the request itself matched none.
  const std::string& VisualRetry() const { return FVisualRetry; }

  // Fl_Window
  void show() override;
  void hide() override;
  void resize(int x, int y, int w, int h) override;
  void flush() override;
  void draw() override;

  // IGLViewerHost
  intptr_t NativeHandle() override { return reinterpret_cast<intptr_t>(this); }
  void Invalidate() override { redraw(); }
  void RecreateWindow() override;
  bool GetSwapInterval(int32_t& interval) override;
  void SetSwapInterval(int32_t interval) override;
  TVector2i ClientOrigin() override { return {x_root(), y_root()}; }
  void PostSizeMessage() override;

 private:
  // Makes the X window on the chosen visual; FLTK's show() then maps it.
  void MakeNativeWindow();
  static void ServeSizeMessage(void* self);

  TGLWorldViewer& FViewer;
  TFltkGLContext* FContext = nullptr;  // owned by the buffer
  std::optional<TGLXVisual> FVisual;
  std::string FVisualRetry;
  unsigned long FColormap = 0;  // made for a visual other than FLTK's
  int32_t FDrawCount = 0;
  int32_t FSizeMessageCount = 0;
};

}  // namespace ukh::platform
