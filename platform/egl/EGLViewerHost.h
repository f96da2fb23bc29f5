// TEGLViewerHost: a scene viewer hosted by a headless EGL context that renders into a frame
// buffer object of the viewer's size, with a paint queue standing in for the window system:
// an invalidation marks one paint pending, ProcessPaint runs it. For programs that draw
// without a display (snapshots), tests and benchmarks.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/GLWorldViewer.h"
#include "platform/egl/EGLHeadlessContext.h"

namespace ukh::platform {

class TEGLViewerHost : public IGLViewerHost {
 public:
  TEGLViewerHost(int32_t width, int32_t height);
  ~TEGLViewerHost();
  TEGLViewerHost(const TEGLViewerHost&) = delete;
  TEGLViewerHost& operator=(const TEGLViewerHost&) = delete;

  TGLWorldViewer& Viewer() { return *FViewer; }
  TGLWorldBuffer& Buffer() { return FViewer->Buffer(); }
  // Null until the window is created.
  TEGLHeadlessContext* Context() { return FContext; }

  // The window comes into existence: size, then the context.
  void CreateWindow() { FViewer->WindowCreated(FWidth, FHeight); }
  void Resize(int32_t width, int32_t height);

  // Runs the pending paint, as the window system would; false when none was pending.
  bool ProcessPaint();
  // A paint without an invalidation (the window was exposed).
  void Paint();
  int32_t InvalidateCount() const { return FInvalidateCount; }
  int32_t PaintCount() const { return FPaintCount; }
  int32_t RecreateCount() const { return FRecreateCount; }

  // IGLViewerHost
  intptr_t NativeHandle() override { return 0; }
  void Invalidate() override;
  void RecreateWindow() override;

 private:
  int32_t FWidth, FHeight;
  std::unique_ptr<TGLWorldViewer> FViewer;
  TEGLHeadlessContext* FContext = nullptr;  // owned by the viewer's buffer
  bool FPaintPending = false;
  int32_t FInvalidateCount = 0;
  int32_t FPaintCount = 0;
  int32_t FRecreateCount = 0;
};

}  // namespace ukh::platform
