// Dummy and mesh objects of the 3DS import: extents and triangles through the animation
// transform, and the keyframer's tracks and parent link.
#include "engine/mesh/GLFile3DSMeshObject.h"

#include <cmath>
#include <limits>

#include "engine/gl/GLApi.h"
#include "engine/mesh/GLMeshObjectList.h"

namespace ukh {

// Only the pointer to the record is kept; nothing is copied out of it here.
void TGLFile3DSDummyObject::LoadAnimation(const void* motionRecord) {
  FAnimList.Clear();
  FAnimData = motionRecord;
}

void TGLFile3DSDummyObject::SetParentByName(const std::string& name) {
  // The stored name is cut to 64 characters, while the lookup below uses the name as given.
  FParentName = name.substr(0, 64);
  FParent = nullptr;
  // With an empty name or no owning list the parent stays null; a match that is not a
  // TGLFile3DSDummyObject also gives null through the dynamic_cast.
  if (name.empty() || !Owner()) return;
  FParent = dynamic_cast<TGLFile3DSDummyObject*>(Owner()->FindMeshByName(name));
}

std::unique_ptr<TGLMeshObject> TGLFile3DSDummyObject::CreateCopy() const {
  auto copy = std::make_unique<TGLFile3DSDummyObject>();
  copy->CopyFrom(*this);
  return copy;
}

void TGLFile3DSDummyObject::CopyFrom(const TGLMeshObject& source) {
  TGLMorphableMeshObject::CopyFrom(source);
  const auto* d = dynamic_cast<const TGLFile3DSDummyObject*>(&source);
  if (!d) return;
  FRefTranf = d->FRefTranf;
  FAnimTransf = d->FAnimTransf;
  // A copy keeps the parent's name rather than its pointer, since that pointer refers to an object
  // in the source list; ListCopied later looks the name up in the new list.
  FParentName = d->FParent ? d->FParent->Name() : d->FParentName;
  FParent = nullptr;
  FStatic = d->FStatic;
}

// This runs once the whole list has been copied, so a parent that sits later in the list can still
// be found.
void TGLFile3DSDummyObject::ListCopied() {
  if (!FParentName.empty()) SetParentByName(FParentName);
}

std::unique_ptr<TGLMeshObject> TGLFile3DSMeshObject::CreateCopy() const {
  auto copy = std::make_unique<TGLFile3DSMeshObject>();
  copy->CopyFrom(*this);
  return copy;
}

void TGLFile3DSDummyObject::GetExtents(TVector3f& min, TVector3f& max) {
  TGLMorphableMeshObject::GetExtents(min, max);
  // Static objects report the extents of the plain mesh, without the animation transform.
  if (FStatic) return;
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite corner is left as it is, because passing it through the matrix would mix the
  // infinity into the other coordinates.
  auto finite = [inf](const TVector3f& v) {
    return std::fabs(v.X) != inf && std::fabs(v.Y) != inf && std::fabs(v.Z) != inf;
  };
  if (finite(min)) min = TransformPoint(min, FAnimTransf.ModelMatrix);
  if (finite(max)) max = TransformPoint(max, FAnimTransf.ModelMatrix);
}

TAABB TGLFile3DSDummyObject::GetExtents() {
  TAABB box;
  GetExtents(box.Min, box.Max);
  return box;
}

std::unique_ptr<TGLAffineVectorList> TGLFile3DSDummyObject::ExtractTriangles(
    TGLAffineVectorList* texCoords, TGLAffineVectorList* normals) const {
  auto tris = TGLMorphableMeshObject::ExtractTriangles(texCoords, normals);
  // An identity transform is skipped, so the list is not rewritten; IncRevision marks the list as
  // changed after the points are moved.
  if (!FStatic && !(FAnimTransf.ModelMatrix == IdentityHmgMatrix)) {
    for (int i = 0; i < tris->Count(); ++i)
      tris->List()[i] = TransformPoint(tris->List()[i], FAnimTransf.ModelMatrix);
    tris->IncRevision();
  }
  return tris;
}

void TGLFile3DSMeshObject::LoadAnimation(const void* motionRecord) {
  TGLFile3DSDummyObject::LoadAnimation(motionRecord);
  const TKFMesh3DS& m = *static_cast<const TKFMesh3DS*>(motionRecord);
  auto scale = std::make_unique<TGLFile3DSScaleAnimationKeys>();
  scale->LoadData(m.SKeys, m.Scale);
  auto rot = std::make_unique<TGLFile3DSRotationAnimationKeys>();
  rot->LoadData(m.RKeys, m.Rot);
  auto pos = std::make_unique<TGLFile3DSPositionAnimationKeys>();
  pos->LoadData(m.PKeys, m.Pos);
  FAnimList.Add(std::move(scale));
  FAnimList.Add(std::move(rot));
  FAnimList.Add(std::move(pos));
  if (!m.ParentStr.empty()) SetParentByName(m.ParentStr);
  // The pivot is subtracted from the reference translation: a W.X of 5 with a pivot X of 2 becomes
  // 3.
  FRefTranf.ModelMatrix.W.X -= m.Pivot.X;
  FRefTranf.ModelMatrix.W.Y -= m.Pivot.Y;
  FRefTranf.ModelMatrix.W.Z -= m.Pivot.Z;
  SetFrame(0);
}

void TGLFile3DSMeshObject::BuildList(TGLRenderContextInfo& rci) {
  // The identity transform of playback-off models draws exactly as a plain mesh object.
  if (FStatic || FAnimTransf.ModelMatrix == IdentityHmgMatrix) {
    TGLFile3DSDummyObject::BuildList(rci);
    return;
  }
  // The push and pop keep the animation matrix from carrying over to whatever is drawn after this
  // object.
  gl::PushMatrix();
  // MultMatrixf reads 16 floats starting at X.X, so it relies on the matrix's rows lying one after
  // another in memory.
  gl::MultMatrixf(&FAnimTransf.ModelMatrix.X.X);
  TGLFile3DSDummyObject::BuildList(rci);
  gl::PopMatrix();
}

}  // namespace ukh
