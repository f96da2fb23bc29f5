// The render buffer: context creation, buffer settings, the frame sequence and the scene
// render that hands the object tree to the traversal.
#include "engine/render/GLWorldBuffer.h"

#include <chrono>
#include <cstring>
#include <string>

#include "engine/base/Exception.h"
#include "engine/gl/GLApi.h"
#include "engine/gl/GLLog.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/GLTransformation.h"
#include "engine/scene/GLCamera.h"

namespace ukh {

namespace {

// The performance counter: steady_clock in nanoseconds.
int64_t PerformanceCounter() {
  // Measured from steady_clock's epoch, so only the difference between two calls means anything;
  // cPerformanceFrequency turns it into seconds.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
constexpr int64_t cPerformanceFrequency = 1'000'000'000;

// Sets a flag for the length of a scope, also when an error leaves it.
class TFlagGuard {
 public:
  // Sets the flag on entry and clears it to false on exit, even if it was already set before.
  explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
};

// Keeps the context current for a scope. FUncaught counts the exceptions in flight at
// construction, so the destructor can tell whether it runs during unwinding; only outside
// unwinding may a failed deactivation throw.
class TActivation {
 public:
  explicit TActivation(TGLContext& context) : FContext(context) { FContext.Activate(); }
  ~TActivation() noexcept(false) {
    // An error already unwinding wins over a failing deactivation.
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        FContext.Deactivate();
      } catch (...) {
      }
    } else {
      FContext.Deactivate();
    }
  }
  TActivation(const TActivation&) = delete;
  TActivation& operator=(const TActivation&) = delete;

 private:
  TGLContext& FContext;
  int FUncaught = std::uncaught_exceptions();
};

// Looks for known software rasterizer names in GL_RENDERER; a context must be current, and a null
// string counts as hardware.
bool IsSoftwareRenderer() {
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

// Sample count requested from the pixel format: aaDefault and aaNone request none, and each HQ or
// csa variant requests the count in its name, e.g. csa16xHQ gives 16.
int32_t SamplesOf(TGLAntiAliasing aa) {
  switch (aa) {
    case TGLAntiAliasing::aaDefault:
    case TGLAntiAliasing::aaNone:
      return 0;
    case TGLAntiAliasing::aa2x:
    case TGLAntiAliasing::aa2xHQ:
      return 2;
    case TGLAntiAliasing::aa4x:
    case TGLAntiAliasing::aa4xHQ:
      return 4;
    case TGLAntiAliasing::aa6x:
      return 6;
    case TGLAntiAliasing::aa8x:
    case TGLAntiAliasing::csa8x:
    case TGLAntiAliasing::csa8xHQ:
      return 8;
    case TGLAntiAliasing::aa16x:
    case TGLAntiAliasing::csa16x:
    case TGLAntiAliasing::csa16xHQ:
      return 16;
  }
  return 0;
}

}  // namespace

// Only removals matter. A removed camera goes through SetCamera(nullptr), which stops watching it,
// leaves its scene and raises OnChange.
void TGLWorldBuffer::TCameraWatch::Notification(TComponent* component, TOperation operation) {
  if (operation != TOperation::opRemove) return;
  if (component == FBuffer.FCameraScene) {
    // The scene dies with its tree; it forgets its buffers itself.
    FBuffer.FCameraScene = nullptr;
  }
  if (component == FBuffer.FCamera) FBuffer.SetCamera(nullptr);
}

TGLWorldBuffer::TGLWorldBuffer(TPersistent* owner)
    : TGLUpdateAbleObject(owner),
      FAmbientColor(std::make_unique<TGLColor>(this, TVector4f{0.2f, 0.2f, 0.2f, 1})),
      FFogEnvironment(std::make_unique<TGLFogEnvironment>(this)) {
  FAmbientColor->SetDirectColor({0.2f, 0.2f, 0.2f, 1});
}

TGLWorldBuffer::~TGLWorldBuffer() {
  // Handlers are cleared first so the NotifyChange in SetCamera no longer reaches the viewer being
  // torn down. DestroyRC runs before the camera is dropped because it finds the scene whose
  // handles it releases through the camera.
  OnChange = nullptr;
  OnStructuralChange = nullptr;
  DestroyRC();
  SetCamera(nullptr);
  // SetCamera does not reset FCameraScene, so the scene joined last is left and unwatched here.
  if (FCameraScene) {
    FCameraScene->RemoveBuffer(this);
    FCameraWatch.RemoveFreeNotification(FCameraScene);
  }
}

// ---- context ------------------------------------------------------------------------------

TGLPixelFormatRequest TGLWorldBuffer::PixelFormatRequest() const {
  TGLPixelFormatRequest r;
  // Indexed by enum value: cdDefault gives 24 colour bits, cd8bits 8, cdFloat128bits 128; likewise
  // dpDefault gives 24 depth bits.
  static constexpr int32_t cColorBits[] = {24, 8, 16, 24, 64, 128};
  static constexpr int32_t cDepthBits[] = {24, 16, 24, 32};
  r.ColorBits = (FContextOptions & roNoColorBuffer) ? 0 : cColorBits[int(FColorDepth)];
  r.DepthBits = cDepthBits[int(FDepthPrecision)];
  r.StencilBits = (FContextOptions & roStencilBuffer) ? 8 : 0;
  r.AlphaBits = (FContextOptions & roDestinationAlpha) ? 8 : 0;
  r.AccumBits = FAccumBufferBits;
  r.AuxBuffers = 0;
  r.Samples = SamplesOf(FAntiAliasing);
  // Offset from the main plane: clMainPlane gives 0, clUnderlay2 gives 0 - 2 = -2, clOverlay1
  // gives 1.
  r.Layer = int32_t(FLayer) - int32_t(TGLContextLayer::clMainPlane);
  r.DoubleBuffered = (FContextOptions & roDoubleBuffer) != 0;
  r.Stereo = (FContextOptions & roStereo) != 0;
  r.Software = (FContextOptions & roSoftwareMode) != 0;
  r.DebugContext = (FContextOptions & roDebugContext) != 0;
  return r;
}

// The scene the camera hangs in now. It can differ from FCameraScene, the scene last joined;
// RenderFrame brings the two into line.
TGLWorld* TGLWorldBuffer::CameraScene() const {
  return FCamera ? FCamera->Scene() : nullptr;
}

void TGLWorldBuffer::CreateRC(intptr_t nativeHandle, bool, int32_t) {
  // Any previous context is destroyed first, so the buffer holds at most one.
  DestroyRC();
  // FRendering stays set during creation, so settings changed in OnPrepareGLContext or during
  // setup raise no OnChange, and Render returns at once.
  TFlagGuard rendering(FRendering);

  std::unique_ptr<TGLContext> context = FContextFactory ? FContextFactory() : nullptr;
  if (!context) throw EGLContextError("Failed to create RenderingContext.");

  // The pixel format is set before the native context exists. The context is stored before
  // OnPrepareGLContext so the handler can reach it through RenderingContext().
  context->SetPixelFormat(PixelFormatRequest());
  FRenderingContext = std::move(context);
  if (OnPrepareGLContext) OnPrepareGLContext(this);

  // The scene is joined before creation. If CreateContext throws, the half-made context is
  // dropped, the scene forgets the buffer and the error passes on.
  TGLWorld* scene = CameraScene();
  if (scene) {
    scene->AddBuffer(this);
    if (FCameraScene != scene) {
      FCameraScene = scene;
      FCameraWatch.FreeNotification(scene);
    }
  }
  try {
    FRenderingContext->CreateContext(nativeHandle);
  } catch (...) {
    FRenderingContext.reset();
    if (scene) scene->RemoveBuffer(this);
    throw;
  }

  // Current until the function returns, also when EAbort is thrown below.
  TActivation active(*FRenderingContext);
  if (!FRenderingContext->Features().VersionAtLeast(1, 1)) {
    GLLogFatal("Need at least OpenGL version 1.1");
    throw EAbort();
  }
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  GLLogInfo(std::string("OpenGL ") + (version ? version : "?") + " on " +
            (renderer ? renderer : "?"));
  if (!(FContextOptions & roSoftwareMode) && IsSoftwareRenderer())
    GLLogWarning(
        "Unable to create rendering context with hardware acceleration - down to software");
  TGLStateCache& states = FRenderingContext->GLStates();
  states.SetViewPort(FViewPort);
  // The clear colour here is opaque; frames set it with FBackgroundAlpha in DoClearBuffers.
  ApplyBufferSettings();
  states.SetColorClearValue(ConvertWinColor(FBackgroundColor, 1.0f));
  // Drops errors raised during setup, so the first frame's CheckGLError reports only its own.
  gl::ClearGLError();
}

void TGLWorldBuffer::DestroyRC() {
  if (!FRenderingContext) return;
  // The context's lists die with it, unless another context shares them: the objects must
  // not keep names that mean nothing.
  if (TGLWorld* scene = CameraScene();
      scene && FRenderingContext->IsValid() && !FRenderingContext->SharesWithOthers()) {
    // Only an Exception from activation is swallowed; the context is still destroyed below.
    try {
      TActivation active(*FRenderingContext);
      scene->Objects().DestroyHandles();
    } catch (const Exception&) {
      // A context that cannot be made current has nothing left to release.
    }
  }
  FRenderingContext->DestroyContext();
  FRenderingContext.reset();
  // FCameraScene keeps its value and its watch, so a later CreateRC on the same scene rejoins it
  // without a second watch.
  if (FCameraScene) FCameraScene->RemoveBuffer(this);
}

// ---- settings -----------------------------------------------------------------------------

void TGLWorldBuffer::SetCamera(TGLCamera* camera) {
  if (camera && !camera->Scene()) camera = nullptr;
  if (camera != FCamera) {
    // The old camera is unwatched and the buffer leaves the scene it joined; FCameraScene itself
    // is kept so the next frame can compare against it.
    if (FCamera) {
      FCameraWatch.RemoveFreeNotification(FCamera);
      if (FCameraScene) FCameraScene->RemoveBuffer(this);
    }
    FCamera = camera;
    if (FCamera) {
      FCamera->FreeNotification(&FCameraWatch);
      FCamera->TransformationChanged();
    }
  }
  NotifyChange(this);
}

void TGLWorldBuffer::SetBackgroundColor(uint32_t winColor) {
  SetNotifying(FBackgroundColor, winColor);
}
void TGLWorldBuffer::SetBackgroundAlpha(float value) {
  SetNotifying(FBackgroundAlpha, value);
}

void TGLWorldBuffer::NotifyChange(TPersistent*) {
  // Suppressed during a frame, so changes made while drawing do not invalidate the window again
  // and start another repaint.
  if (FRendering) return;
  if (OnChange) OnChange(this);
}

// With FFrameCount at 0, the next frame takes a fresh FFirstPerfCounter.
void TGLWorldBuffer::ResetPerformanceMonitor() {
  FFramesPerSecond = 0;
  FFrameCount = 0;
  FFirstPerfCounter = 0;
}

// ---- frame --------------------------------------------------------------------------------

void TGLWorldBuffer::Resize(int32_t left, int32_t top, int32_t width, int32_t height) {
  // E.g. a minimised window reporting 0 x 0 is stored as 1 x 1. It is stored even without a
  // context, so CreateRC can send it later.
  FViewPort = {left, top, width < 1 ? 1 : width, height < 1 ? 1 : height};
  if (!FRenderingContext || !FRenderingContext->IsValid()) return;
  TActivation active(*FRenderingContext);
  FRenderingContext->GLStates().SetViewPort(FViewPort);
}

void TGLWorldBuffer::SetViewPort(int32_t x, int32_t y, int32_t width, int32_t height) {
  FViewPort = {x, y, width, height};
  NotifyChange(this);
}

// Runs at context creation and at the start of every frame; the context must be current.
void TGLWorldBuffer::ApplyBufferSettings() {
  TGLStateCache& states = FRenderingContext->GLStates();
  // Fixed-function lighting, the perspective hint and the shade model are skipped with
  // roForwardContext.
  if (!(FContextOptions & roForwardContext)) {
    states.SetLightModelAmbient(FAmbientColor->Color());
    states.SetLightModelTwoSide((FContextOptions & roTwoSideLighting) != 0);
    states.SetPerspectiveCorrectionHint(GL_NICEST);
    switch (FShadeModel) {
      case TGLShadeModel::smDefault:
      case TGLShadeModel::smSmooth:
        states.SetShadeModel(GL_SMOOTH);
        break;
      case TGLShadeModel::smFlat:
        states.SetShadeModel(GL_FLAT);
        break;
      default:
        throw EAssertionFailed("Error: Unknown type!");
    }
  }
  states.Enable(stNormalize);
  // Forced every frame so that a mirror that drifted from GL is corrected.
  FDepthTest ? states.PerformEnable(stDepthTest) : states.PerformDisable(stDepthTest);
  FFaceCulling ? states.PerformEnable(stCullFace) : states.PerformDisable(stCullFace);
  FLighting ? states.PerformEnable(stLighting) : states.PerformDisable(stLighting);
  FFogEnable ? states.PerformEnable(stFog) : states.PerformDisable(stFog);
  if (FRenderingContext->Features().ARB_depth_clamp) states.Disable(stDepthClamp);
  if (!(FContextOptions & roForwardContext)) {
    // Read once per context, since the serial changes with a new context. A frame buffer with
    // fewer than 8 blue bits, e.g. 5, gets dithering.
    if (FBlueBitsSerial != FRenderingContext->Serial()) {
      GLint bits = 0;
      gl::GetIntegerv(GL_BLUE_BITS, &bits);
      FBlueBits = bits;
      FBlueBitsSerial = FRenderingContext->Serial();
    }
    FBlueBits < 8 ? states.PerformEnable(stDither) : states.PerformDisable(stDither);
  }
  states.ResetAllGLTextureMatrix();
}

void TGLWorldBuffer::DoClearBuffers(bool setClearColor) {
  TGLStateCache& states = FRenderingContext->GLStates();
  // Frames pass true to clear with the background alpha; ClearBuffers keeps the clear colour that
  // was last set.
  if (setClearColor) states.SetColorClearValue(ConvertWinColor(FBackgroundColor, FBackgroundAlpha));
  GLbitfield mask = 0;
  // Write masks also limit glClear, so writing is switched on first; a depth mask left off by an
  // object would leave the depth buffer uncleared.
  if (!(FContextOptions & roNoDepthBufferClear)) {
    states.SetDepthWriteMask(true);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (!(FContextOptions & (roNoColorBuffer | roNoColorBufferClear))) {
    states.SetGLColorWriting(true);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  // The stencil buffer is cleared whenever one was requested; its write mask is left as it is.
  if (FContextOptions & roStencilBuffer) mask |= GL_STENCIL_BUFFER_BIT;
  if (mask) gl::Clear(mask);
}

void TGLWorldBuffer::ClearBuffers() {
  if (!FRenderingContext) return;
  TActivation active(*FRenderingContext);
  DoClearBuffers(false);
}

void TGLWorldBuffer::Render(TGLBaseSceneObject* baseObject) {
  // Returns at once during a frame or context creation, so a handler that calls Render cannot nest
  // a frame.
  if (FRendering || !FRenderingContext) return;
  RenderFrame(baseObject, nullptr);
}

TRGBAImage TGLWorldBuffer::CreateSnapShot() {
  if (!FRenderingContext || !FRenderingContext->IsValid())
    throw EGLContextError("No snapshot: the view has no rendering context");
  if (FRendering) throw EGLContextError("No snapshot: a frame is being drawn");
  TRGBAImage picture;
  RenderFrame(nullptr, &picture);
  return picture;
}

TRGBAImage TGLWorldBuffer::ReadViewPort() {
  const TVector4i& vp = FViewPort;
  TRGBAImage picture;
  // Clamped to at least 1 x 1 as in Resize, so a zero-size viewport from SetViewPort still gives a
  // picture.
  picture.Width = vp.Z < 1 ? 1 : vp.Z;
  picture.Height = vp.W < 1 ? 1 : vp.W;
  const size_t row = size_t(picture.Width) * 4;
  std::vector<uint8_t> bottomUp(row * size_t(picture.Height));
  // RGBA rows are whole words, so they arrive packed whatever the pack alignment.
  gl::ReadPixels(vp.X, vp.Y, picture.Width, picture.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                 bottomUp.data());
  picture.Pixels.resize(bottomUp.size());
  // GL returns the bottom row first, so the rows are flipped: with Height 480, output row 0 is
  // source row 479.
  for (int32_t y = 0; y < picture.Height; ++y)
    std::memcpy(&picture.Pixels[size_t(y) * row], &bottomUp[size_t(picture.Height - 1 - y) * row],
                row);
  // What the window shows has no transparency, whatever the frame buffer keeps as alpha.
  for (size_t i = 3; i < picture.Pixels.size(); i += 4) picture.Pixels[i] = 255;
  picture.HasAlpha = false;
  return picture;
}

void TGLWorldBuffer::RenderFrame(TGLBaseSceneObject* baseObject, TRGBAImage* snapshot) {
  // Timing starts before the scene join, so LastFrameTime includes it.
  const int64_t start = PerformanceCounter();
  if (TGLWorld* scene = CameraScene()) {
    FCamera->AbsoluteMatrix();
    // When the camera has moved to another scene, the buffer leaves and unwatches the old scene
    // and watches the new one; AddBuffer is called on every frame.
    if (FCameraScene != scene) {
      if (FCameraScene) {
        FCameraScene->RemoveBuffer(this);
        FCameraWatch.RemoveFreeNotification(FCameraScene);
      }
      FCameraScene = scene;
      FCameraWatch.FreeNotification(scene);
    }
    scene->AddBuffer(this);
  }
  {
    // Because of this order, the context is deactivated before FRendering clears, and both end
    // before AfterRender.
    TFlagGuard rendering(FRendering);
    TActivation active(*FRenderingContext);
    // The first frame after creation or a reset starts the frames-per-second window.
    if (FFrameCount == 0) FFirstPerfCounter = PerformanceCounter();

    FRenderDPI = cRenderDPI;
    gl::ClearGLError();
    ApplyBufferSettings();
    DoClearBuffers(true);
    gl::CheckGLError();

    RenderFromCamera(FViewPort, cRenderDPI, baseObject, TGLDrawState::dsRendering);
    // The back buffer is the frame just drawn; after the swap its contents are undefined.
    if (snapshot) *snapshot = ReadViewPort();
    if (!(FContextOptions & roNoSwapBuffers)) FRenderingContext->SwapBuffers();

    ++FFrameCount;
    const int64_t end = PerformanceCounter();
    // In seconds: e.g. 16,000,000 ns gives 0.016.
    FLastFrameTime = float(double(end - start) / cPerformanceFrequency);
    // Average over all frames since FFirstPerfCounter: e.g. 120 frames over 2,000,000,000 ns give
    // 60. The check keeps the divisor above zero.
    if (end > FFirstPerfCounter)
      FFramesPerSecond =
          float(double(FFrameCount) * cPerformanceFrequency / double(end - FFirstPerfCounter));
    gl::CheckGLError();
  }
  // Outside the frame: what AfterRender changes is drawn by the next one.
  if (AfterRender) AfterRender(this);
}

void TGLWorldBuffer::RenderFromCamera(const TVector4i& viewport, int32_t dpi,
                                      TGLBaseSceneObject* baseObject, TGLDrawState drawState) {
  TGLTransformation& pipeline = FRenderingContext->PipelineTransformation();
  TGLStateCache& states = FRenderingContext->GLStates();
  // The camera's matrices are worked out first and GL is given only the result (and only
  // where it differs from what GL already holds), instead of identity followed by them.
  pipeline.SetLoadMatricesEnabled(false);
  // After IdentityAll the projection is identity, and that is kept as the base projection.
  pipeline.IdentityAll();
  FBaseProjectionMatrix = pipeline.ProjectionMatrix();

  TGLWorld* scene = CameraScene();
  if (FCamera) {
    if (scene) scene->SetCurrentGLCamera(FCamera);
    FCamera->ApplyPerspective(viewport, viewport.Z, viewport.W, dpi);
    FCamera->Apply();
    // The W vector of the absolute matrix is the camera's position.
    FCameraAbsolutePosition = FCamera->AbsoluteMatrix().W;
  }
  pipeline.SetLoadMatricesEnabled(true);
  pipeline.LoadMatrices();
  // ViewerBeforeRender is skipped when printing; BeforeRender always runs.
  if (drawState != TGLDrawState::dsPrinting && ViewerBeforeRender) ViewerBeforeRender(this);
  if (BeforeRender) BeforeRender(this);

  if (scene) {
    scene->SetupLights(states.MaxLights());
    // Fog is switched and its parameters are sent every frame.
    if (FFogEnable) {
      states.Enable(stFog);
      FFogEnvironment->ApplyFog(states);
    } else {
      states.Disable(stFog);
    }
    RenderScene(*scene, viewport.Z, viewport.W, drawState, baseObject);
  }
  if (PostRender) PostRender(this);
  // Each push of a view or projection matrix during the frame must be matched by a pop before the
  // frame ends.
  Assert(FViewMatrixStack.empty(), "Unbalance Push/PopViewMatrix.");
  Assert(FProjectionMatrixStack.empty(), "Unbalance Push/PopProjectionMatrix.");
}

void TGLWorldBuffer::RenderScene(TGLWorld& scene, int32_t viewportWidth, int32_t viewportHeight,
                                 TGLDrawState drawState, TGLBaseSceneObject* baseObject) {
  FAfterRenderEffects.clear();
  scene.SetCurrentBuffer(this);

  TGLRenderContextInfo rci;
  rci.Scene = &scene;
  rci.Buffer = this;
  rci.CameraPosition = FCameraAbsolutePosition;
  if (FCamera) {
    rci.CameraDirection = FCamera->LastDirection();
    NormalizeVector(rci.CameraDirection);
    rci.CameraDirection.W = 0;
    // (d × up) × d with unit d equals up − d(d·up), the part of up orthogonal to the view
    // direction. E.g. d = (0,0,-1) and up = (0,1,1) give (0,1,0).
    TVector4f up =
        CrossProduct(CrossProduct(rci.CameraDirection, FCamera->AbsoluteUp()), rci.CameraDirection);
    NormalizeVector(up);
    up.W = 0;
    rci.CameraUp = up;
  }
  rci.ViewPortSize.cx = viewportWidth;
  rci.ViewPortSize.cy = viewportHeight;
  rci.RenderDPI = FRenderDPI;
  rci.FogDisabledCounter = 0;
  rci.DrawState = drawState;
  rci.ObjectsSorting = scene.ObjectsSorting();
  rci.VisibilityCulling = scene.VisibilityCulling();
  rci.GLStates = &FRenderingContext->GLStates();
  rci.PipelineTransformation = &FRenderingContext->PipelineTransformation();
  rci.Rcci.Origin = rci.CameraPosition;
  rci.Rcci.ClippingDirection = rci.CameraDirection;
  if (FCamera) {
    rci.Rcci.ViewPortRadius = FCamera->ViewPortRadius();
    rci.Rcci.NearClippingDistance = FCamera->NearPlane();
    // E.g. a near plane of 1 and a depth of view of 100 give a far clipping distance of 101.
    rci.Rcci.FarClippingDistance = FCamera->NearPlane() + FCamera->DepthOfView();
  }
  const TFrustum& frustum = rci.PipelineTransformation->Frustum();
  // The six planes are copied after the camera has been applied to the pipeline.
  for (int i = 0; i < 6; ++i) rci.Rcci.Frustum[i] = frustum[i];
  rci.SceneAmbientColor = FAmbientColor->Color();
  rci.BufferFaceCull = FFaceCulling;
  rci.BufferLighting = FLighting;
  rci.BufferFog = FFogEnable;
  rci.BufferDepthTest = FDepthTest;
  // Picking, or having no colour buffer, draws without materials, and colour writes stay off
  // during the traversal.
  rci.IgnoreMaterials =
      (FContextOptions & roNoColorBuffer) != 0 || drawState == TGLDrawState::dsPicking;
  rci.Amalgamating = drawState == TGLDrawState::dsPicking;
  rci.AfterRenderEffects = &FAfterRenderEffects;
  rci.CurrentMaterialLevel = TGLMaterialLevel::mlAuto;
  rci.PrimitiveMask = 0x1FFE;

  TGLStateCache& states = *rci.GLStates;
  states.SetGLColorWriting(!rci.IgnoreMaterials);
  if (InitiateRendering) InitiateRendering(this, rci);
  (baseObject ? baseObject : &scene.Objects())->Render(rci);
  // Loads the pipeline's matrices into GL again after the traversal; colour writing is restored
  // before WrapUpRendering.
  rci.PipelineTransformation->LoadMatrices();
  states.SetGLColorWriting(true);
  if (WrapUpRendering) WrapUpRendering(this, rci);
}

}  // namespace ukh
