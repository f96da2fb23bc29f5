// TFltkGLContext: the engine's face of a GLX context made on the window of a TFltkGLViewer,
// with the visual the window was made with. Its share partner (ShareLists before creation)
// becomes the GLX share context, so display lists and textures of one scene serve all its
// viewers; swap control goes through GLX_EXT_swap_control or GLX_MESA_swap_control where the
// driver offers one.
#pragma once

#include "engine/gl/GLContext.h"

namespace ukh::platform {

class TFltkGLViewer;

class TFltkGLContext : public TGLContext {
 public:
  TFltkGLContext() = default;
  ~TFltkGLContext() override;

  bool IsValid() const override { return FContext != nullptr; }
  const gl::TGLEntryPoints& EntryPoints() const override;
  TFltkGLViewer* Window() const { return FWindow; }

  // The swap interval of the window; false when the driver offers no swap control.
  bool GetSwapInterval(int32_t& interval);
  // Sets it where the driver offers swap control (the context must be current); false else.
  bool SetSwapInterval(int32_t interval);

 protected:
  // `nativeHandle` is the TFltkGLViewer*, which must be shown.
  void DoCreateContext(intptr_t nativeHandle) override;
  bool DoShareLists(TGLContext& other) override;
  void DoDestroyContext() override;
  void DoActivate() override;
  void DoDeactivate() override;
  void DoSwapBuffers() override;
  void* DoGetProcAddress(const char* name) override;

 private:
  unsigned long Drawable() const;

  TFltkGLViewer* FWindow = nullptr;
  void* FContext = nullptr;  // GLXContext
  TFltkGLContext* FShareWith = nullptr;
  // What the driver offers for swap control, read at creation.
  bool FExtSwapControl = false, FMesaSwapControl = false;
};

}  // namespace ukh::platform
