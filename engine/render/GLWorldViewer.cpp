// The viewer: host callbacks, field of view and the buffer's hooks.
#include "engine/render/GLWorldViewer.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/GLCamera.h"

namespace ukh {

namespace {
constexpr double cRadToDeg = 57.29577951308232;
}

TGLWorldViewer::TGLWorldViewer(TComponent* owner, IGLViewerHost* host)
    : TComponent(owner), FHost(host), FBuffer(std::make_unique<TGLWorldBuffer>(this)) {
  // Changes reported while the buffer is rendering a frame are ignored, so work done inside a
  // frame does not queue another paint; every other change without a missing host counts once in
  // InvalidateCount and asks the host for one paint.
  FBuffer->OnChange = [this](TGLWorldBuffer* buffer) {
    if (buffer->Rendering() || !FHost) return;
    ++FInvalidateCount;
    FHost->Invalidate();
  };
  // The host destroys and rebuilds the window, and its callbacks then run WindowDestroyed and
  // WindowCreated, which make the context anew.
  FBuffer->OnStructuralChange = [this](TGLWorldBuffer*) {
    if (FHost) FHost->RecreateWindow();
  };
  FBuffer->ViewerBeforeRender = [this](TGLWorldBuffer*) { ApplyVSync(); };
}

TGLWorldViewer::~TGLWorldViewer() {
  BeginDestruction();
  // The hooks are cleared before the buffer is freed, so that nothing the buffer does while it is
  // destroyed can reach back into this half-destroyed viewer or its host.
  FBuffer->OnChange = nullptr;
  FBuffer->OnStructuralChange = nullptr;
  FBuffer.reset();
}

float TGLWorldViewer::FieldOfView() const {
  const TGLCamera* camera = Camera();
  // A zero focal length returns 0 rather than dividing by zero.
  if (!camera || camera->FocalLength() == 0) return 0;
  const double d = FWidth < FHeight ? FWidth : FHeight;
  // Example: a 200 x 100 window with focal length 50 gives d = 100, atan(100 / 2 / 50) = 45
  // degrees, so the field of view is 90.
  return float(2 * std::atan(d / 2 / double(camera->FocalLength())) * cRadToDeg);
}

void TGLWorldViewer::SetFieldOfView(float degrees) {
  TGLCamera* camera = Camera();
  if (!camera) return;
  const double d = FWidth < FHeight ? FWidth : FHeight;
  // The inverse of FieldOfView: 90 degrees on a 200 x 100 window gives 100 / (2 * tan 45) = 50.
  camera->SetFocalLength(float(d / (2 * std::tan(double(degrees) / 2 / cRadToDeg))));
}

std::string TGLWorldViewer::FramesPerSecondText(int decimals) const {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f FPS", decimals, double(FramesPerSecond()));
  return text;
}

bool TGLWorldViewer::IsRenderingContextAvailable() const {
  const TGLContext* context = FBuffer->RenderingContext();
  return context && context->IsValid();
}

void TGLWorldViewer::WindowCreated(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
  FBuffer->Resize(0, 0, width, height);
  // The size is taken before the context is made; without a host the handle passed is 0.
  FBuffer->CreateRC(FHost ? FHost->NativeHandle() : 0, false, 1);
}

void TGLWorldViewer::WindowDestroyed() {
  FBuffer->DestroyRC();
}

void TGLWorldViewer::WindowResized(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
  FBuffer->Resize(0, 0, width, height);
}

void TGLWorldViewer::Paint() {
  if (FHost) {
    const TVector2i origin = FHost->ClientOrigin();
    // Before the first paint the optional holds nothing and compares unequal, so the first paint
    // also records the origin.
    if (origin != FLastScreenPosition) {
      if (FBuffer->RCInstantiated()) FHost->PostSizeMessage();
      FLastScreenPosition = origin;
    }
  }
  if (IsRenderingContextAvailable() && FWidth > 0 && FHeight > 0) FBuffer->Render();
}

void TGLWorldViewer::ApplyVSync() {
  int32_t interval = 0;
  if (!FHost || !FHost->GetSwapInterval(interval)) return;
  const int32_t wanted = FVSync == TGLVSyncMode::vsmSync ? 1 : 0;
  // The interval is written only when it differs, because this runs before every frame.
  if (interval != wanted) FHost->SetSwapInterval(wanted);
}

}  // namespace ukh
