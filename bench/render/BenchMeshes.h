// Triangle meshes the frame benchmarks draw, the same through the engine and through their
// plain-GL floors: boxes of bulged quads, capped cylinders, and the scene object that draws
// one from the display list the render pass compiles.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/GLWorldObject.h"

namespace ukh::bench {

// Triangles with one normal each, as the display lists get them.
struct TMesh {
  std::vector<TVector3f> Normals;   // one per triangle
  std::vector<TVector3f> Vertices;  // three per triangle
  size_t Triangles() const { return Normals.size(); }
  // Half the size of the box around the vertices, which sits on the origin.
  TVector3f HalfExtents() const;
};

// A box of half-extents h whose faces are split into n x n quads, bulged outwards by `bulge`
// so that the normals vary like those of a model.
TMesh MakeBox(TVector3f h, int n, float bulge);
// A capped cylinder along Y, as the canisters: 16 slices, 4 stacks.
TMesh MakeCylinder(float radius, float height);
// The triangles in immediate mode, one normal each.
void EmitMesh(const TMesh& mesh);
// The plain-GL floors' fixed state on the current context: the viewport, the projection of the
// engine's default camera (focal length 50 at 96 dpi, 100 units deep), lighting, depth test,
// back faces culled, the viewer's grey background.
void SetUpFloorState(int32_t width, int32_t height);

// A mesh drawn from a display list compiled by the render pass; its bounds are the mesh's.
class TBenchMesh : public TGLWorldObject {
 public:
  TBenchMesh(TComponent* owner, const TMesh* mesh)
      : TGLWorldObject(owner), FMesh(mesh), FHalfExtents(VectorMake(mesh->HalfExtents(), 0)) {}
  void BuildList(TGLRenderContextInfo&) override { EmitMesh(*FMesh); }
  TVector4f AxisAlignedDimensionsUnscaled() override { return FHalfExtents; }

 private:
  const TMesh* FMesh;
  TVector4f FHalfExtents;
};

}  // namespace ukh::bench
