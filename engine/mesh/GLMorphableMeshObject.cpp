// Morph targets and the blending of a morphable mesh object between them.
#include "engine/mesh/GLMorphableMeshObject.h"

namespace ukh {

TGLMeshMorphTarget* TGLMeshMorphTarget::CreateOwned(TGLMeshMorphTargetList& owner) {
  return owner.Add(std::make_unique<TGLMeshMorphTarget>());
}

TGLMeshMorphTarget* TGLMeshMorphTargetList::Add(std::unique_ptr<TGLMeshMorphTarget> target) {
  TGLMeshMorphTarget* t = target.get();
  // The back pointer is set before ownership moves into the list. The returned raw pointer stays
  // valid after later Adds, because the vector holds unique_ptrs and growth moves only the
  // pointers, not the targets.
  t->FOwner = this;
  FList.push_back(std::move(target));
  return t;
}

void TGLMeshMorphTargetList::Translate(const TVector3f& delta) {
  for (const auto& t : FList) t->Translate(delta);
}

std::unique_ptr<TGLMeshObject> TGLMorphableMeshObject::CreateCopy() const {
  auto copy = std::make_unique<TGLMorphableMeshObject>();
  copy->CopyFrom(*this);
  return copy;
}

void TGLMorphableMeshObject::CopyFrom(const TGLMeshObject& source) {
  TGLMeshObject::CopyFrom(source);
  const auto* m = dynamic_cast<const TGLMorphableMeshObject*>(&source);
  // A source that is a plain mesh object copies only the base data, and this object keeps its
  // existing targets.
  if (!m) return;
  // Clearing first makes a copy replace the targets rather than append to them. Each copy is made
  // through CreateOwned, so its owner is this object's list, not the source's.
  FMorphTargets.Clear();
  for (int i = 0; i < m->FMorphTargets.Count(); ++i) {
    const TGLMeshMorphTarget& from = *m->FMorphTargets[i];
    TGLMeshMorphTarget* to = TGLMeshMorphTarget::CreateOwned(FMorphTargets);
    to->SetName(from.Name());
    to->Vertices().Assign(from.Vertices());
    to->Normals().Assign(from.Normals());
    to->SetVisible(from.Visible());
  }
}

void TGLMorphableMeshObject::Clear() {
  TGLMeshObject::Clear();
  FMorphTargets.Clear();
}

void TGLMorphableMeshObject::Translate(const TVector3f& delta) {
  TGLMeshObject::Translate(delta);
  // The targets move with the mesh, so a later MorphTo puts the shape at the translated place.
  FMorphTargets.Translate(delta);
}

void TGLMorphableMeshObject::MorphTo(int index) {
  if (index == 0 && FMorphTargets.Count() == 0) return;
  if (index < 0 || index >= FMorphTargets.Count()) throw EAssertionFailed();
  const TGLMeshMorphTarget* t = FMorphTargets[index];
  Vertices().Assign(t->Vertices());
  // A target without normals leaves the current normals in place.
  if (t->Normals().Count() > 0) Normals().Assign(t->Normals());
}

void TGLMorphableMeshObject::Lerp(int index1, int index2, float lerpFactor) {
  if (index1 == 0 && FMorphTargets.Count() == 0) return;
  const int n = FMorphTargets.Count();
  if (index1 < 0 || index1 >= n || index2 < 0 || index2 >= n) throw EAssertionFailed();
  // Factors of exactly 0 or 1 become plain copies with no renormalisation; for example, Lerp(2, 5,
  // 0) is MorphTo(2).
  if (lerpFactor == 0) return MorphTo(index1);
  if (lerpFactor == 1) return MorphTo(index2);
  const TGLMeshMorphTarget* a = FMorphTargets[index1];
  const TGLMeshMorphTarget* b = FMorphTargets[index2];
  Vertices().Lerp(a->Vertices(), b->Vertices(), lerpFactor);
  // Only the first target's normal count decides whether normals are blended.
  if (a->Normals().Count() > 0) {
    Normals().Lerp(a->Normals(), b->Normals(), lerpFactor);
    // A linear blend of unit normals is shorter than unit: halfway between (1,0,0) and (0,1,0)
    // gives (0.5,0.5,0), of length about 0.707.
    Normals().Normalize();
  }
}

}  // namespace ukh
