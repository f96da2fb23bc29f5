// The mesh objects the 3DS import makes: TGLFile3DSDummyObject, a morphable mesh object with
// the keyframer's transforms, tracks and parent link (also the base of the light and camera
// objects), and TGLFile3DSMeshObject, one per 3DS mesh or keyframer object node.
#pragma once

#include <memory>
#include <string>

#include "engine/mesh/GLFile3DSAnimationKeys.h"
#include "engine/mesh/GLMorphableMeshObject.h"

namespace ukh {

class TGLFile3DSDummyObject : public TGLMorphableMeshObject {
 public:
  TGLFile3DSDummyObject() = default;
  TGLFile3DSAnimationKeyList& AnimList() { return FAnimList; }
  const TGLFile3DSAnimationData& RefTransf() const { return FRefTranf; }
  TGLFile3DSAnimationData& RefTransf() { return FRefTranf; }
  const TGLFile3DSAnimationData& AnimTransf() const { return FAnimTransf; }
  TGLFile3DSDummyObject* Parent() const { return FParent; }
  bool Static() const { return FStatic; }
  const void* AnimData() const { return FAnimData; }

  virtual void LoadAnimation(const void* motionRecord);
  // Playback is off: the animation transform stays as constructed.
  virtual void SetFrame(int) {}

  // The copy keeps the transforms and the parent (found again by name in the copied list);
  // the key tracks, never played here, are not copied.
  std::unique_ptr<TGLMeshObject> CreateCopy() const override;
  void ListCopied() override;

  void GetExtents(TVector3f& min, TVector3f& max) override;
  TAABB GetExtents() override;
  std::unique_ptr<TGLAffineVectorList> ExtractTriangles(
      TGLAffineVectorList* texCoords = nullptr,
      TGLAffineVectorList* normals = nullptr) const override;

 protected:
  void SetParentByName(const std::string& name);
  void CopyFrom(const TGLMeshObject& source) override;

  TGLFile3DSAnimationKeyList FAnimList;
  const void* FAnimData = nullptr;
  TGLFile3DSAnimationData FRefTranf, FAnimTransf;
  TGLFile3DSDummyObject* FParent = nullptr;
  std::string FParentName;
  bool FStatic = false;
};

class TGLFile3DSMeshObject : public TGLFile3DSDummyObject {
 public:
  TGLFile3DSMeshObject() = default;
  // `motionRecord` is a TKFMesh3DS.
  void LoadAnimation(const void* motionRecord) override;
  void BuildList(TGLRenderContextInfo& rci) override;
  std::unique_ptr<TGLMeshObject> CreateCopy() const override;
};

}  // namespace ukh
