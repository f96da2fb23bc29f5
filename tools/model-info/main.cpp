// ukhabitsa-model-info FILE.3ds: loads the model into a free form and prints one JSON object with
// the file name, every mesh object (name, vertices and triangles after import, material names), the
// totals and the extents. A file that cannot be loaded: its error on stderr, exit 1.
#include <nlohmann/json.hpp>

#include <iostream>

#include "engine/mesh/GLFreeForm.h"
#include "tools/model-info/ModelSummary.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ukhabitsa-model-info FILE.3ds\n";
    return 2;
  }
  ukh::TGLFreeForm ff;
  try {
    ukh::LoadModelWithMaterialNames(ff, argv[1]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const ukh::TModelSummary summary = ukh::SummarizeModel(ff);
  nlohmann::json out;
  out["file"] = argv[1];
  nlohmann::json meshes = nlohmann::json::array();
  for (const ukh::TModelMeshSummary& mesh : summary.Meshes)
    meshes.push_back({{"name", mesh.Name},
                      {"vertices", mesh.Vertices},
                      {"triangles", mesh.Triangles},
                      {"materials", mesh.Materials}});
  out["meshes"] = meshes;
  out["totals"] = {{"meshes", summary.Meshes.size()},
                   {"vertices", summary.Vertices},
                   {"triangles", summary.Triangles}};
  if (summary.Extents) {
    const auto& [min, max] = *summary.Extents;
    out["extents"] = {{"min", {min.X, min.Y, min.Z}}, {"max", {max.X, max.Y, max.Z}}};
  } else {
    out["extents"] = nullptr;
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}
