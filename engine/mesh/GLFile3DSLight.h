// The lights of a 3DS model: TGLFile3DSLight, the light source hung under the free form,
// and the omni and spot light objects that carry it in the mesh object list.
#pragma once

#include "engine/mesh/GLFile3DSMeshObject.h"
#include "engine/scene/GLLightSource.h"

namespace ukh {

class TGLBaseMesh;

class TGLFile3DSLight : public TGLLightSource {
 public:
  explicit TGLFile3DSLight(TComponent* owner = nullptr) : TGLLightSource(owner) {}
  // A copy of a free form copies its lights as scene objects, with what the file said.
  std::unique_ptr<TGLBaseSceneObject> CreateNew(TComponent* owner) const override {
    return NewLike(*this, owner);
  }
  void AssignFrom(const TGLBaseSceneObject& source) override {
    if (const auto* light = dynamic_cast<const TGLFile3DSLight*>(&source)) {
      FTargetPos = light->FTargetPos;
      FHotSpot = light->FHotSpot;
      FMultipler = light->FMultipler;
    }
    TGLLightSource::AssignFrom(source);
  }
  TVector3f FTargetPos{0, 0, 0};
  float FHotSpot = 1.0f;
  float FMultipler = 1.0f;
};

// Base of the objects that hang a scene object (light, camera) under the owner mesh: the
// scene object belongs to the mesh object until it is loaded and is released with it.
class TGLFile3DSOmniLightObject : public TGLFile3DSDummyObject {
 public:
  TGLFile3DSOmniLightObject();
  ~TGLFile3DSOmniLightObject() override;
  TGLFile3DSLight* LightSrc() const { return FLightSrc; }
  virtual void LoadData(TGLBaseMesh& owner, const TLight3DS& light);
  // `motionRecord` is a TKFOmni3DS.
  void LoadAnimation(const void* motionRecord) override;
  void SetFrame(int frame) override;

 protected:
  TGLFile3DSLight* FLightSrc;

 private:
  std::unique_ptr<TGLFile3DSLight> FLightOwned;
  // The mesh the light was hung under; the light is released only while it is still there,
  // so a light the tree already destroyed is never touched.
  TGLBaseSceneObject* FHost = nullptr;
};

class TGLFile3DSSpotLightObject : public TGLFile3DSOmniLightObject {
 public:
  void LoadData(TGLBaseMesh& owner, const TLight3DS& light) override;
  // `motionRecord` is a TKFSpot3DS.
  void LoadAnimation(const void* motionRecord) override;
  void SetFrame(int frame) override;
};

}  // namespace ukh
