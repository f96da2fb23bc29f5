// Drawing with part of the camera's view taken away.
#include "engine/scene/GLCameraInvariantObject.h"

#include "engine/base/Properties.h"
#include "engine/gl/GLTransformation.h"

namespace ukh {

void TGLCameraInvariantObject::AssignFrom(const TGLBaseSceneObject& source) {
  // The mode is copied only from another camera-invariant object, never from itself; the base part
  // is assigned in every case.
  if (const auto* invariant = dynamic_cast<const TGLCameraInvariantObject*>(&source);
      invariant && invariant != this)
    SetCamInvarianceMode(invariant->FCamInvarianceMode);
  TGLImmaterialSceneObject::AssignFrom(source);
}

void TGLCameraInvariantObject::SetCamInvarianceMode(TGLCameraInvarianceMode value) {
  // An unchanged mode sends no change notification.
  if (value == FCamInvarianceMode) return;
  FCamInvarianceMode = value;
  NotifyChange(this);
}

void TGLCameraInvariantObject::DoRender(TGLRenderContextInfo& rci, bool renderSelf,
                                        bool renderChildren) {
  if (FCamInvarianceMode != TGLCameraInvarianceMode::cimNone) {
    // Render pushed a level for this object; the parent's view comes back with its pop.
    TGLTransformation& pipeline = *rci.PipelineTransformation;
    TMatrix4f view = pipeline.ViewMatrix();
    if (FCamInvarianceMode == TGLCameraInvarianceMode::cimPosition) {
      // Zeroing the translation row keeps the camera's rotation but drops its position. The object
      // moves with the eye yet still turns with the view.
      view.W = {0, 0, 0, 1};
    } else {
      const TVector4f translation = view.W;
      // The opposite of cimPosition: the translation is kept, and the rotation is reset to
      // identity so the object does not turn with the camera.
      view = IdentityHmgMatrix;
      view.W = translation;
    }
    // The altered view holds for this object and for the children drawn by the base DoRender
    // below.
    pipeline.SetViewMatrix(view);
  }
  TGLImmaterialSceneObject::DoRender(rci, renderSelf, renderChildren);
}

const TPropertyTable& TGLCameraInvariantObject::Properties() {
  using C = TGLCameraInvariantObject;
  static const TPropertyTable table(
      TGLBaseSceneObject::Properties(),
      {EnumProperty<C>("CamInvarianceMode", &C::SetCamInvarianceMode, &C::CamInvarianceMode,
                       TPropertyEnumNames<TGLCameraInvarianceMode>{
                           {"cimNone", TGLCameraInvarianceMode::cimNone},
                           {"cimPosition", TGLCameraInvarianceMode::cimPosition},
                           {"cimOrientation", TGLCameraInvarianceMode::cimOrientation}})});
  return table;
}

}  // namespace ukh
