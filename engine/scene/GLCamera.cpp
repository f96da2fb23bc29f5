// The camera's lens settings, its projection and its view.
#include "engine/scene/GLCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Exception.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLTransformation.h"

namespace ukh {

namespace {
// Degrees per radian, used to turn the atan2 and tan results of the field-of-view helpers into
// degrees and back.
constexpr double cRadToDeg = 57.29577951308232;
}

TGLCamera::TGLCamera(TComponent* owner) : TGLBaseSceneObject(owner) {
  // The default view direction is straight down -Z; W is 0 so it is treated as a direction, not a
  // point.
  Direction().SetDirectVector({0, 0, -1, 0});
}

TGLCamera::~TGLCamera() {
  // Drops the free-notification registration made in SetTargetObject so the target no longer
  // reports to a destroyed camera.
  if (FTargetObject) RemoveFreeNotification(FTargetObject);
}

TGLTransformation& TGLCamera::Pipeline() {
  TGLContext* context = TGLContext::CurrentGLContext();
  // Projection and view are written into whichever context is current, so both ApplyPerspective
  // and Apply need one bound first.
  Assert(context != nullptr, "No current rendering context");
  return context->PipelineTransformation();
}

void TGLCamera::SetFocalLength(float value) {
  // The negated test also catches NaN, which fails every comparison and so becomes 1 as well.
  if (!(value > 0)) value = 1;
  if (value == FFocalLength) return;
  FFocalLength = value;
  // Setting FFOVY to -1 makes the next csPerspectiveKeepFOV projection recompute its kept angles
  // from the new lens.
  ResetCachedAngles();
  // During loading, setters only store values; change notification waits until loading ends.
  if (!IsLoading()) TransformationChanged();
}

void TGLCamera::SetDepthOfView(float value) {
  if (value == FDepthOfView) return;
  FDepthOfView = value;
  ResetCachedAngles();
  if (!IsLoading()) TransformationChanged();
}

void TGLCamera::SetSceneScale(float value) {
  // A zero scale would divide by zero in the kx and ky terms of ApplyPerspective.
  if (value == 0) value = 1;
  if (value == FSceneScale) return;
  FSceneScale = value;
  ResetCachedAngles();
  NotifyChange(this);
}

void TGLCamera::SetNearPlaneBias(float value) {
  if (!(value > 0)) value = 1;
  if (value == FNearPlaneBias) return;
  FNearPlaneBias = value;
  ResetCachedAngles();
  NotifyChange(this);
}

void TGLCamera::SetCameraStyle(TGLCameraStyle value) {
  if (value == FCameraStyle) return;
  FCameraStyle = value;
  ResetCachedAngles();
  NotifyChange(this);
}

void TGLCamera::SetKeepFOVMode(TGLCameraKeepFOVMode value) {
  if (value == FKeepFOVMode) return;
  FKeepFOVMode = value;
  ResetCachedAngles();
  // The keep mode only affects csPerspectiveKeepFOV, so other styles get no change notification,
  // though the cache is still reset.
  if (FCameraStyle == TGLCameraStyle::csPerspectiveKeepFOV) NotifyChange(this);
}

void TGLCamera::SetTargetObject(TGLBaseSceneObject* target) {
  // Passing the camera itself acts as clearing the link.
  if (target == this) target = nullptr;
  if (target == FTargetObject) return;
  if (FTargetObject) RemoveFreeNotification(FTargetObject);
  FTargetObject = target;
  // Registering lets Notification clear the link when the target is removed.
  if (FTargetObject) FTargetObject->FreeNotification(this);
  if (!IsLoading()) TransformationChanged();
}

void TGLCamera::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == FTargetObject) {
    FTargetObject = nullptr;
    // A camera that is itself being destroyed skips the change notification.
    if (!IsDestroying()) TransformationChanged();
  }
  TGLBaseSceneObject::Notification(component, operation);
}

void TGLCamera::AssignFrom(const TGLBaseSceneObject& source) {
  // Self-assignment is skipped; going through the setters keeps their clamping, cache reset and
  // notification.
  if (const auto* camera = dynamic_cast<const TGLCamera*>(&source); camera && camera != this) {
    SetFocalLength(camera->FFocalLength);
    SetDepthOfView(camera->FDepthOfView);
    SetSceneScale(camera->FSceneScale);
    SetNearPlaneBias(camera->FNearPlaneBias);
    SetCameraStyle(camera->FCameraStyle);
    SetKeepFOVMode(camera->FKeepFOVMode);
    SetTargetObject(camera->FTargetObject);
    OnCustomPerspective = camera->OnCustomPerspective;
  }
  TGLBaseSceneObject::AssignFrom(source);
}

float TGLCamera::GetFieldOfView(float viewportDimension) const {
  if (FFocalLength == 0) return 0;
  // Worked example: focal length 50 over 100 pixels gives 2 * atan2(50, 50) = pi/2, which is 90
  // degrees.
  return float(2 * std::atan2(double(viewportDimension) / 2, double(FFocalLength)) * cRadToDeg);
}

void TGLCamera::SetFieldOfView(float fieldOfView, float viewportDimension) {
  // Inverse of GetFieldOfView: 90 degrees over 100 pixels gives 100 / (2 * tan 45°) = 50.
  SetFocalLength(
      float(double(viewportDimension) / (2 * std::tan(double(fieldOfView) / 2 / cRadToDeg))));
}

void TGLCamera::ApplyPerspective(const TVector4i& viewport, int32_t width, int32_t height,
                                 int32_t dpi) {
  // A zero or negative buffer size returns before touching the pipeline, so the projection stays
  // as it was.
  if (width < 1 || height < 1) return;
  TGLTransformation& pipeline = Pipeline();
  const double w = width, h = height;

  if (FCameraStyle == TGLCameraStyle::csOrtho2D) {
    FNearPlane = -1;
    pipeline.SetProjectionMatrix(
        MultiplyMatrices(OrthoMatrix(0, w, 0, h, -1, 1), pipeline.ProjectionMatrix()));
    // Half the pixel diagonal; for 640x480 this is sqrt(640² + 480²) / 2 = 400.
    FViewPortRadius = float(std::sqrt(w * w + h * h) / 2);
    return;
  }
  if (FCameraStyle == TGLCameraStyle::csCustom) {
    FViewPortRadius = float(std::sqrt(w * w + h * h) / 2);
    // With no handler assigned, csCustom leaves the projection unchanged.
    if (OnCustomPerspective) OnCustomPerspective(this, viewport, width, height, dpi);
    return;
  }

  // Both extents are divided by the larger side, so the longer side of the buffer spans the same
  // range whatever its orientation.
  const double maxDim = width >= height ? w : h;
  double kx, ky;
  switch (FCameraStyle) {
    case TGLCameraStyle::csPerspective:
    case TGLCameraStyle::csInfinitePerspective:
    case TGLCameraStyle::csPerspectiveKeepFOV:
      kx = double(FNearPlaneBias) / (w * double(FSceneScale));
      ky = double(FNearPlaneBias) / (h * double(FSceneScale));
      break;
    case TGLCameraStyle::csOrthogonal:
      // The orthogonal extents also shrink as the focal length grows, so a longer lens zooms in
      // the same way it narrows a perspective.
      kx = 100 * double(FNearPlaneBias) / (w * double(FFocalLength) * double(FSceneScale));
      ky = 100 * double(FNearPlaneBias) / (h * double(FFocalLength) * double(FSceneScale));
      break;
    default:
      throw EAssertionFailed();
  }
  const double left = viewport.X, top = viewport.Y, vw = viewport.Z, vh = viewport.W;
  // Viewport offsets shift the window asymmetrically. For a full 100x100 viewport at (0, 0), with
  // bias 1 and scale 1 (kx = 0.01), xmax = 100*0.01*100/200 = 0.5 and xmin = -0.5.
  const float xmax = float(w * kx * (2 * left + 2 * vw - w) / (2 * maxDim));
  const float xmin = float(-w * kx * (w - 2 * left) / (2 * maxDim));
  const float ymax = float(h * ky * (2 * top + 2 * vh - h) / (2 * maxDim));
  const float ymin = float(-h * ky * (h - 2 * top) / (2 * maxDim));
  // The focal length is read in millimetres and turned into pixels through dpi and 25.4 mm per
  // inch. For focal 50, dpi 96 and maxDim 100: 50*2*96/2540 ≈ 3.78.
  const float zNear =
      float(double(FNearPlaneBias) * (double(FFocalLength) * 2 * dpi / (25.4 * maxDim)));
  FNearPlane = zNear;
  // The far plane is set by the depth of view, measured from the near plane rather than from the
  // eye.
  const float zFar = zNear + FDepthOfView;

  TMatrix4f m;
  switch (FCameraStyle) {
    case TGLCameraStyle::csPerspective:
      m = FrustumMatrix(xmin, xmax, ymin, ymax, zNear, zFar);
      break;
    case TGLCameraStyle::csOrthogonal:
      m = OrthoMatrix(xmin, xmax, ymin, ymax, zNear, zFar);
      break;
    case TGLCameraStyle::csInfinitePerspective: {
      const double e = cInfinitePerspectiveEpsilon;
      m = IdentityHmgMatrix;
      m.X.X = float(2 * double(zNear) / (double(xmax) - xmin));
      m.Y.Y = float(2 * double(zNear) / (double(ymax) - ymin));
      m.Z.X = float((double(xmax) + xmin) / (double(xmax) - xmin));
      m.Z.Y = float((double(ymax) + ymin) / (double(ymax) - ymin));
      // This is the frustum matrix with the far plane taken to infinity; e keeps the depth scale
      // just short of -1 so far points still map inside the depth range.
      m.Z.Z = float(e - 1);
      m.Z.W = -1;
      m.W.Z = float((e - 2) * zNear);
      m.W.W = 0;
      break;
    }
    case TGLCameraStyle::csPerspectiveKeepFOV: {
      // A negative FFOVY marks the cache as reset by a setter or by the constructor's default.
      if (FFOVY < 0) {
        // The full angles of the frustum the plain perspective would use now: tan of half
        // an angle is half the extent over the near distance. So the first frame matches the
        // plain perspective, and later ones keep its angle as the buffer changes shape.
        FFOVY = 2 * std::atan2(double(ymax) - ymin, 2 * double(zNear));
        FFOVX = 2 * std::atan2(double(xmax) - xmin, 2 * double(zNear));
      }
      double x, y;
      switch (FKeepFOVMode) {
        case TGLCameraKeepFOVMode::ckmHorizontalFOV:
          // Horizontal mode fixes the width angle and derives height from the buffer aspect. If
          // FFOVX is 90°, x = zNear, and a 200x100 buffer gives y = x / 2.
          x = std::tan(FFOVX / 2) * zNear;
          y = h * x / w;
          break;
        case TGLCameraKeepFOVMode::ckmVerticalFOV:
          y = std::tan(FFOVY / 2) * zNear;
          x = w * y / h;
          break;
        default:
          throw EAssertionFailed("Unknown keep camera angle mode");
      }
      // This frustum is symmetric, so in this mode the viewport offsets used for xmin..ymax only
      // affect the first angle capture.
      m = FrustumMatrix(-x, x, -y, y, zNear, zFar);
      break;
    }
    default:
      throw EAssertionFailed();
  }
  pipeline.SetProjectionMatrix(MultiplyMatrices(m, pipeline.ProjectionMatrix()));
  // The near window's half-diagonal over the near distance; for perspective styles this is the
  // tangent of half the diagonal view angle.
  FViewPortRadius = float(std::sqrt(double(ymax) * ymax + double(xmax) * xmax) / double(zNear));
}

void TGLCamera::Apply() {
  if (FDeferredApply) {
    // The hook replaces the whole view computation, so LastDirection is not updated on this path.
    FDeferredApply(this);
    return;
  }
  TGLTransformation& pipeline = Pipeline();
  const TVector4f eye = AbsolutePosition();
  TVector4f center, up;
  if (FTargetObject) {
    center = FTargetObject->AbsolutePosition();
    // Aiming at a target ignores Direction. The unit vector from eye to target becomes the view
    // direction, and Up is used as stored.
    TVector4f d = SubtractVector(center, eye);
    d.W = 0;
    NormalizeVector(d);
    FLastDirection = d;
    up = Up().AsVector();
  } else {
    // Direction and Up are local to the parent, so its absolute matrix brings them into world
    // space; a root camera uses them unchanged.
    const TMatrix4f& p = Parent() ? Parent()->AbsoluteMatrix() : IdentityHmgMatrix;
    const TVector4f d = TransformVector(Direction().AsVector(), p);
    FLastDirection = d;
    up = TransformVector(Up().AsVector(), p);
    center = AddVector(eye, d);
  }
  pipeline.SetViewMatrix(MultiplyMatrices(LookAtMatrix(eye, center, up), pipeline.ViewMatrix()));
  ClearStructureChanged();
}

void TGLCamera::DoRender(TGLRenderContextInfo& rci, bool, bool renderChildren) {
  // The camera has no geometry of its own; only its children, the whole range, are drawn.
  if (renderChildren) RenderChildren(0, Count() - 1, rci);
}

const TPropertyTable& TGLCamera::Properties() {
  using C = TGLCamera;
  // Built once on first call; the base class's entries come before the camera's own lens and
  // target entries.
  static const TPropertyTable table(
      TGLBaseSceneObject::Properties(),
      {FloatProperty<C>("DepthOfView", &C::SetDepthOfView, &C::DepthOfView),
       FloatProperty<C>("FocalLength", &C::SetFocalLength, &C::FocalLength),
       FloatProperty<C>("SceneScale", &C::SetSceneScale, &C::SceneScale),
       FloatProperty<C>("NearPlaneBias", &C::SetNearPlaneBias, &C::NearPlaneBias),
       LinkProperty<C, TGLBaseSceneObject>("TargetObject", "scene object", &C::SetTargetObject,
                                           &C::TargetObject)});
  return table;
}

}  // namespace ukh
