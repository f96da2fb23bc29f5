// Cameras of the 3DS import: the camera and its target are hung under the free form when the
// record is loaded, and follow the keyframer's frame 0.
#include "engine/mesh/GLFile3DSCamera.h"

#include "engine/mesh/GLBaseMesh.h"

namespace ukh {

// The camera and its target start out owned by this object, and the camera is aimed at the target
// before either is hung anywhere.
TGLFile3DSCameraObject::TGLFile3DSCameraObject()
    : FCameraOwned(std::make_unique<TGLFile3DSCamera>()),
      FTargetOwned(std::make_unique<TGLDummyCube>()) {
  FCameraSrc = FCameraOwned.get();
  FTargetObj = FTargetOwned.get();
  FCameraSrc->SetTargetObject(FTargetObj);
}

TGLFile3DSCameraObject::~TGLFile3DSCameraObject() {
  if (!FHost) return;  // never hung: the owned members go with the object
  // Each child is looked up first, so one the host no longer holds is skipped.
  if (FHost->IndexOfChild(FCameraSrc) >= 0) FHost->Remove(FCameraSrc, false);
  if (FHost->IndexOfChild(FTargetObj) >= 0) FHost->Remove(FTargetObj, false);
}

void TGLFile3DSCameraObject::LoadData(TGLBaseMesh& owner, const TCamera3DS& camera) {
  // The owned pointers are set only before the first call. Ownership passes to the mesh, while
  // FCameraSrc and FTargetObj keep pointing at the same objects, so later calls only update
  // values.
  if (FCameraOwned) {
    owner.AddChild(std::move(FCameraOwned));
    owner.AddChild(std::move(FTargetOwned));
    FHost = &owner;
  }
  FCameraSrc->SetName(camera.NameStr);
  // This object and its camera both take the record's name.
  SetName(camera.NameStr);
  FCameraSrc->Position().SetPoint(camera.Position.X, camera.Position.Y, camera.Position.Z);
  FTargetObj->Position().SetPoint(camera.Target.X, camera.Target.Y, camera.Target.Z);
  FCameraSrc->SetRollAngle(camera.Roll);
  FCameraSrc->SetFocalLength(camera.FOV);
}

void TGLFile3DSCameraObject::LoadAnimation(const void* motionRecord) {
  // The base record is loaded first; the camera then adds its position, roll and target tracks.
  TGLFile3DSDummyObject::LoadAnimation(motionRecord);
  const TKFCamera3DS& m = *static_cast<const TKFCamera3DS*>(motionRecord);
  auto pos = std::make_unique<TGLFile3DSPositionAnimationKeys>();
  pos->LoadData(m.PKeys, m.Pos);
  auto roll = std::make_unique<TGLFile3DSRollAnimationKeys>();
  roll->LoadData(m.RKeys, m.Roll);
  auto target = std::make_unique<TTGLFile3DSPositionAnimationKeys>();
  target->LoadData(m.TKeys, m.TPos);
  FAnimList.Add(std::move(pos));
  FAnimList.Add(std::move(roll));
  FAnimList.Add(std::move(target));
  // Applies the loaded transform at once, so the camera starts at frame 0.
  SetFrame(0);
}

void TGLFile3DSCameraObject::SetFrame(int) {
  // The frame number is not read; the position comes from the translation (W) row of the model
  // matrix.
  const TVector4f& t = FAnimTransf.ModelMatrix.W;
  FCameraSrc->Position().SetPoint(t.X, t.Y, t.Z);
  FCameraSrc->SetRollAngle(FAnimTransf.Roll);
  const TVector3f& p = FAnimTransf.TargetPos;
  FTargetObj->Position().SetPoint(p.X, p.Y, p.Z);
}

}  // namespace ukh
