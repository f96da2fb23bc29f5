// Loading a model with its material names, and counting what the import made of it.
#include "tools/model-info/ModelSummary.h"

#include <set>

#include "engine/gl/GLMaterialLibrary.h"
#include "engine/mesh/GLBaseMesh.h"

namespace ukh {

void LoadModelWithMaterialNames(TGLBaseMesh& model, const std::string& fileName) {
  // The import writes material names only while the mesh has a library; the library's
  // materials (and any textures they name) are not wanted afterwards.
  TGLMaterialLibrary library;
  const bool ignoredMissingTextures = model.IgnoreMissingTextures();
  model.SetMaterialLibrary(&library);
  model.SetIgnoreMissingTextures(true);
  try {
    model.LoadFromFile(fileName);
  } catch (...) {
    model.SetMaterialLibrary(nullptr);
    model.SetIgnoreMissingTextures(ignoredMissingTextures);
    throw;
  }
  model.SetMaterialLibrary(nullptr);
  model.SetIgnoreMissingTextures(ignoredMissingTextures);
}

TModelSummary SummarizeModel(const TGLBaseMesh& model) {
  TModelSummary summary;
  std::set<std::string> materials;
  const TGLMeshObjectList& list = model.MeshObjects();
  for (int i = 0; i < list.Count(); ++i) {
    const TGLMeshObject& mo = *list[i];
    TModelMeshSummary mesh;
    mesh.Name = mo.Name();
    mesh.Vertices = mo.Vertices().Count();
    mesh.Triangles = mo.TriangleCount();
    for (int g = 0; g < mo.FaceGroups().Count(); ++g) {
      const std::string& name = mo.FaceGroups()[g]->MaterialName();
      mesh.Materials.push_back(name);
      if (!name.empty()) materials.insert(name);
    }
    summary.Vertices += mesh.Vertices;
    summary.Triangles += mesh.Triangles;
    summary.Meshes.push_back(std::move(mesh));
  }
  summary.Materials = int(materials.size());
  if (summary.Vertices > 0) {
    TModelSummary::TExtents extents;
    model.GetExtents(extents.Min, extents.Max);
    summary.Extents = extents;
  }
  return summary;
}

}  // namespace ukh
