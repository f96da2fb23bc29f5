// Line drawings the model viewer lays over a model: its vertex normals as short lines and its
// bounding box. Each is a child of the free form it describes, so it follows the model's
// transform, and reads the mesh again whenever it is told the model changed.
#pragma once

#include "engine/gl/GLColor.h"
#include "engine/scene/GLBaseSceneObject.h"

namespace ukh {

class TGLBaseMesh;

// Unlit lines of one colour; the parent must be a TGLBaseMesh (else nothing is drawn).
class TGLMeshLines : public TGLBaseSceneObject {
 public:
  explicit TGLMeshLines(TComponent* owner = nullptr);
  ~TGLMeshLines() override;

  TGLColor& LineColor() { return *FLineColor; }
  void BuildList(TGLRenderContextInfo& rci) override;
  bool RayCastIntersect(const TVector4f&, const TVector4f&, TVector4f* = nullptr,
                        TVector4f* = nullptr) override {
    return false;
  }

 protected:
  // The line ends between gl::Begin(GL_LINES) and gl::End().
  virtual void EmitLines(const TGLBaseMesh& mesh) = 0;

 private:
  std::unique_ptr<TGLColor> FLineColor;
};

// A line from every vertex of every visible mesh object along its normal.
class TGLNormalsLines : public TGLMeshLines {
 public:
  using TGLMeshLines::TGLMeshLines;

  float Length() const { return FLength; }
  void SetLength(float value);

 protected:
  void EmitLines(const TGLBaseMesh& mesh) override;

 private:
  float FLength = 1;
};

// The twelve edges of the mesh's extents.
class TGLBoundingBoxLines : public TGLMeshLines {
 public:
  using TGLMeshLines::TGLMeshLines;

 protected:
  void EmitLines(const TGLBaseMesh& mesh) override;
};

}  // namespace ukh
