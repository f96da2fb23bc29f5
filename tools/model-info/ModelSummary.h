// What a modder checks in a model: its mesh objects with their counts after import and their
// material names, the totals and the extents. Printed by ukhabitsa-model-info and shown on the
// viewer's status line, so both give the same numbers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace ukh {

class TGLBaseMesh;

struct TModelMeshSummary {
  std::string Name;
  long Vertices = 0;
  long Triangles = 0;
  std::vector<std::string> Materials;  // of its face groups, in order
};

struct TModelSummary {
  std::vector<TModelMeshSummary> Meshes;
  long Vertices = 0;
  long Triangles = 0;
  // Distinct non-empty material names over all meshes.
  int Materials = 0;
  struct TExtents {
    TVector3f Min, Max;
  };
  std::optional<TExtents> Extents;  // none for a model without vertices
};

// Loads `fileName` into `model` keeping the file's material names on the face groups (their
// textures are not read and need not exist). The model is left without a material library,
// so it draws with its own material, as the game draws its models. Throws what the reader
// throws.
void LoadModelWithMaterialNames(TGLBaseMesh& model, const std::string& fileName);

TModelSummary SummarizeModel(const TGLBaseMesh& model);

}  // namespace ukh
