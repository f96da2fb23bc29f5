// The cameras of a 3DS model: TGLFile3DSCamera and its target hung under the free form, and
// the camera object that carries them in the mesh object list.
#pragma once

#include <memory>

#include "engine/mesh/GLFile3DSMeshObject.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLDummyCube.h"

namespace ukh {

class TGLBaseMesh;

class TGLFile3DSCamera : public TGLCamera {
 public:
  explicit TGLFile3DSCamera(TComponent* owner = nullptr) : TGLCamera(owner) {}
  // A copy of a free form copies its cameras as scene objects.
  std::unique_ptr<TGLBaseSceneObject> CreateNew(TComponent* owner) const override {
    return NewLike(*this, owner);
  }
};

class TGLFile3DSCameraObject : public TGLFile3DSDummyObject {
 public:
  TGLFile3DSCameraObject();
  ~TGLFile3DSCameraObject() override;
  TGLFile3DSCamera* CameraSrc() const { return FCameraSrc; }
  TGLDummyCube* TargetObj() const { return FTargetObj; }
  void LoadData(TGLBaseMesh& owner, const TCamera3DS& camera);
  // `motionRecord` is a TKFCamera3DS.
  void LoadAnimation(const void* motionRecord) override;
  void SetFrame(int frame) override;

 private:
  TGLFile3DSCamera* FCameraSrc;
  TGLDummyCube* FTargetObj;
  std::unique_ptr<TGLFile3DSCamera> FCameraOwned;
  std::unique_ptr<TGLDummyCube> FTargetOwned;
  TGLBaseSceneObject* FHost = nullptr;
};

}  // namespace ukh
