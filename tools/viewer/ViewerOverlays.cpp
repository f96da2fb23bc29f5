// The normals and the bounding box drawn as lines over a model.
#include "tools/viewer/ViewerOverlays.h"

#include <cmath>

#include "engine/gl/GLApi.h"
#include "engine/gl/GLStateCache.h"
#include "engine/mesh/GLBaseMesh.h"

namespace ukh {

TGLMeshLines::TGLMeshLines(TComponent* owner)
    : TGLBaseSceneObject(owner),
      FLineColor(std::make_unique<TGLColor>(this, TVector4f{1, 1, 0, 1})) {}

TGLMeshLines::~TGLMeshLines() = default;

// Draws nothing when the parent is not a mesh. Every state change is made between PushAttrib and
// PopAttrib, so what is drawn after the lines keeps its lighting and texture.
void TGLMeshLines::BuildList(TGLRenderContextInfo& rci) {
  const auto* mesh = dynamic_cast<const TGLBaseMesh*>(Parent());
  if (!mesh) return;
  TGLStateCache& states = *rci.GLStates;
  // Lines take neither the light nor the model's texture, and leave both as they found them.
  states.PushAttrib(StateTypeBit(sttEnable) | StateTypeBit(sttCurrent) | StateTypeBit(sttLine) |
                    StateTypeBit(sttLighting) | StateTypeBit(sttTexture));
  states.Disable(stLighting);
  states.SetActiveTextureEnabled(ttTexture2D, false);
  states.SetLineWidth(1);
  gl::Color4fv(FLineColor->AsAddress());
  gl::Begin(GL_LINES);
  EmitLines(*mesh);
  gl::End();
  states.PopAttrib();
}

// Setting the same length again does not mark the structure changed, so the lines are not emitted
// again for nothing.
void TGLNormalsLines::SetLength(float value) {
  if (value == FLength) return;
  FLength = value;
  StructureChanged();
}

void TGLNormalsLines::EmitLines(const TGLBaseMesh& mesh) {
  const TGLMeshObjectList& list = mesh.MeshObjects();
  for (int i = 0; i < list.Count(); ++i) {
    const TGLMeshObject& mo = *list[i];
    // Normals belong to vertices only when there is one for each.
    if (!mo.Visible() || mo.Normals().Count() != mo.Vertices().Count()) continue;
    for (int v = 0; v < mo.Vertices().Count(); ++v) {
      const TVector3f& p = mo.Vertices()[v];
      const TVector3f& n = mo.Normals()[v];
      gl::Vertex3f(p.X, p.Y, p.Z);
      // The normal is scaled as it stands, so an unnormalised normal gives a longer line. For
      // p=(0,0,0), n=(0,1,0) and length 0.5 the line ends at (0,0.5,0).
      gl::Vertex3f(p.X + n.X * FLength, p.Y + n.Y * FLength, p.Z + n.Z * FLength);
    }
  }
}

void TGLBoundingBoxLines::EmitLines(const TGLBaseMesh& mesh) {
  TVector3f lo, hi;
  mesh.GetExtents(lo, hi);
  // The test also fails when any bound is NaN.
  if (!(lo.X <= hi.X && lo.Y <= hi.Y && lo.Z <= hi.Z)) return;  // no vertices
  const float x[2] = {lo.X, hi.X}, y[2] = {lo.Y, hi.Y}, z[2] = {lo.Z, hi.Z};
  // Each of the four (a,b) pairs gives one edge along each axis, 4×3 = 12 edges. For a=1, b=0 the
  // X edge runs at y=hi.Y, z=lo.Z.
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      gl::Vertex3f(x[0], y[a], z[b]);
      gl::Vertex3f(x[1], y[a], z[b]);
      gl::Vertex3f(x[a], y[0], z[b]);
      gl::Vertex3f(x[a], y[1], z[b]);
      gl::Vertex3f(x[a], y[b], z[0]);
      gl::Vertex3f(x[a], y[b], z[1]);
    }
}

}  // namespace ukh
