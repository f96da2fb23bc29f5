// The mesh object list: ownership, lookup by name and the merged extents.
#include "engine/mesh/GLMeshObjectList.h"

#include <algorithm>

namespace ukh {

TGLMeshObjectList::~TGLMeshObjectList() {
  Clear();
}

void TGLMeshObjectList::Remove(TGLMeshObject* mo) {
  const auto it =
      std::find_if(FList.begin(), FList.end(), [mo](const auto& p) { return p.get() == mo; });
  if (it == FList.end()) return;
  FList.erase(it);
  FIndexed = false;
  FByName.clear();
}

void TGLMeshObjectList::Clear() {
  // Last first: the scene objects an import hung under the mesh go in the reverse order of
  // their adding, each from the end of the mesh's children.
  while (!FList.empty()) FList.pop_back();
  FIndexed = false;
  FByName.clear();
}

void TGLMeshObjectList::Assign(const TGLMeshObjectList& source) {
  if (&source == this) return;
  Clear();
  for (const auto& mo : source.FList) Add(mo->CreateCopy());
  for (const auto& mo : FList) mo->ListCopied();
}

TGLMeshObject* TGLMeshObjectList::FindMeshByName(const std::string& name) const {
  if (!FIndexed) {
    FByName.clear();
    for (const auto& mo : FList) FByName.emplace(mo->Name(), mo.get());
    FIndexed = true;
  }
  const auto it = FByName.find(name);
  return it == FByName.end() ? nullptr : it->second;
}

void TGLMeshObjectList::MeshRenamed(TGLMeshObject* mo, const std::string& oldName) {
  if (!FIndexed) return;
  // The last object is the common case (named right after it is added) and stays cheap:
  // every other holder of either name comes before it, so the index's answers stand.
  if (FList.empty() || FList.back().get() != mo) {
    FIndexed = false;
    FByName.clear();
    return;
  }
  if (const auto it = FByName.find(oldName); it != FByName.end() && it->second == mo)
    FByName.erase(it);
  FByName.emplace(mo->Name(), mo);
}

void TGLMeshObjectList::GetExtents(TVector3f& min, TVector3f& max) const {
  min = {1e30f, 1e30f, 1e30f};
  max = {-1e30f, -1e30f, -1e30f};
  for (const auto& mo : FList) {
    TVector3f lo, hi;
    mo->GetExtents(lo, hi);
    for (int k = 0; k < 3; ++k) {
      if (lo[k] < min[k]) min[k] = lo[k];
      if (hi[k] > max[k]) max[k] = hi[k];
    }
  }
}

void TGLMeshObjectList::Translate(const TVector3f& delta) {
  for (const auto& mo : FList) mo->Translate(delta);
}

void TGLMeshObjectList::Prepare() {
  for (const auto& mo : FList) mo->Prepare();
}

int TGLMeshObjectList::TriangleCount() const {
  int n = 0;
  for (const auto& mo : FList) n += mo->TriangleCount();
  return n;
}

std::unique_ptr<TGLAffineVectorList> TGLMeshObjectList::ExtractTriangles(
    TGLAffineVectorList* texCoords, TGLAffineVectorList* normals) const {
  auto out = std::make_unique<TGLAffineVectorList>();
  for (const auto& mo : FList) {
    const auto part = mo->ExtractTriangles(texCoords, normals);
    for (int i = 0; i < part->Count(); ++i) out->Add((*part)[i]);
  }
  return out;
}

void TGLMeshObjectList::DropMaterialLibraryCache() {
  for (const auto& mo : FList) mo->DropMaterialLibraryCache();
}

}  // namespace ukh
