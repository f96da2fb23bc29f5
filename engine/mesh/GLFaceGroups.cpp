// The face-group list of a mesh object.
#include "engine/mesh/GLFaceGroups.h"

#include <algorithm>

namespace ukh {

// The owning list's mesh object; null for a group that no list holds.
const TGLMeshObject* TGLFaceGroup::MeshObject() const {
  return FOwner ? FOwner->Owner() : nullptr;
}

TGLFaceGroups::~TGLFaceGroups() = default;

// A pointer not in the list changes nothing; erasing a found entry destroys the group through its
// unique_ptr.
void TGLFaceGroups::Remove(TGLFaceGroup* group) {
  const auto it =
      std::find_if(FList.begin(), FList.end(), [group](const auto& g) { return g.get() == group; });
  if (it != FList.end()) FList.erase(it);
}

void TGLFaceGroups::Clear() {
  FList.clear();
}

void TGLFaceGroups::AddToTriangles(TGLAffineVectorList& vertices, TGLAffineVectorList* texCoords,
                                   TGLAffineVectorList* normals) const {
  for (const auto& g : FList) g->AddToTriangles(vertices, texCoords, normals);
}

int TGLFaceGroups::TriangleCount() const {
  int n = 0;
  for (const auto& g : FList) n += g->TriangleCount();
  return n;
}

void TGLFaceGroups::DropMaterialLibraryCache() {
  // Only clears the pointers; nothing is looked up again until the cache is next prepared.
  for (const auto& g : FList) g->SetMaterialCache(nullptr);
}

void TGLFaceGroups::Assign(const TGLFaceGroups& source) {
  // Guarded because Clear would otherwise destroy the very groups about to be copied.
  if (&source == this) return;
  Clear();
  // Add makes this list the owner of each copy.
  for (const auto& g : source.FList) Add(g->CreateCopy());
}

void TGLFaceGroups::DestroyHandles() {
  for (const auto& g : FList) g->DestroyHandles();
}

void TGLFaceGroups::SortByMaterial() {
  // Stable, so groups with the same material keep their drawing order; names compare as
  // std::string, byte by byte.
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
    return a->MaterialName() < b->MaterialName();
  });
}

}  // namespace ukh
