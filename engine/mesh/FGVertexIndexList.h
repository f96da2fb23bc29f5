// Face groups that index the vertices of their mesh object: TFGVertexIndexList, one primitive
// stream drawn with one glDrawElements, and TFGVertexNormalTexIndexList, which indexes normals
// and texture coordinates separately.
#pragma once

#include <functional>
#include <memory>

#include "engine/gl/GLBufferObject.h"
#include "engine/mesh/GLFaceGroups.h"

namespace ukh {

enum class TGLFaceGroupMeshMode {
  fgmmTriangles,
  fgmmTriangleStrip,
  fgmmFlatTriangles,
  fgmmTriangleFan,
  fgmmQuads
};

class TFGVertexIndexList : public TGLFaceGroup {
 public:
  TFGVertexIndexList() = default;
  static TFGVertexIndexList* CreateOwned(TGLFaceGroups& owner) {
    return owner.Add(std::make_unique<TFGVertexIndexList>());
  }

  TGLIntegerList& VertexIndices() { return FVertexIndices; }
  const TGLIntegerList& VertexIndices() const { return FVertexIndices; }
  TGLFaceGroupMeshMode Mode() const { return FMode; }
  void SetMode(TGLFaceGroupMeshMode m) { FMode = m; }
  void Add(int32_t index) { FVertexIndices.Add(index); }

  // Extents of the vertices the group uses (min = +inf, max = -inf when it uses none).
  void GetExtents(TVector3f& min, TVector3f& max) const;
  // Rewrites a strip or a fan as plain triangles of the same winding.
  void ConvertToList();
  // Unit normal of the first three vertices; zero when there are fewer.
  TVector3f GetNormal() const;

  std::unique_ptr<TGLFaceGroup> CreateCopy() const override;
  void AddToTriangles(TGLAffineVectorList& vertices, TGLAffineVectorList* texCoords,
                      TGLAffineVectorList* normals) const override;
  int TriangleCount() const override;
  void Reverse() override;
  // The three corners of every triangle in order, as indices into the mesh object's vertices,
  // normals and texture coordinates (the vertex's own unless the group keeps separate ones).
  using TCornerFunction = std::function<void(int32_t vertex, int32_t normal, int32_t texCoord)>;
  virtual void ForEachTriangleCorner(const TCornerFunction& corner) const;
  // One glDrawElements over the owner's arrays, the indices from the group's element buffer
  // when the owner draws from buffer objects; an empty list draws nothing. An index outside
  // the owner's vertices is an internal error (GL would read past the arrays).
  void BuildList(TGLRenderContextInfo& rci) override;
  // The element buffer's data is stale (a change of the indices marks it so by itself).
  void Prepare() override { FIndexVBO.MarkStale(); }
  void DestroyHandles() override { FIndexVBO.DestroyHandles(); }

 protected:
  // Calls f(a, b, c) with the positions (into the index list) of every triangle in order.
  template <class F>
  void ForEachTriangle(F f) const;

 private:
  void CheckIndices(int vertexCount);

  TGLIntegerList FVertexIndices;
  TGLBufferObject FIndexVBO;
  TGLFaceGroupMeshMode FMode = TGLFaceGroupMeshMode::fgmmTriangles;
  // The index list's revision and vertex count last found within bounds.
  uint32_t FCheckedRevision = 0;
  int FCheckedVertexCount = -1;
};

class TFGVertexNormalTexIndexList : public TFGVertexIndexList {
 public:
  TFGVertexNormalTexIndexList() = default;
  static TFGVertexNormalTexIndexList* CreateOwned(TGLFaceGroups& owner) {
    return owner.Add(std::make_unique<TFGVertexNormalTexIndexList>());
  }

  // Empty: the vertex indices serve for normals (or texture coordinates) too.
  TGLIntegerList& NormalIndices() { return FNormalIndices; }
  const TGLIntegerList& NormalIndices() const { return FNormalIndices; }
  TGLIntegerList& TexCoordIndices() { return FTexCoordIndices; }
  const TGLIntegerList& TexCoordIndices() const { return FTexCoordIndices; }
  void Add(int32_t vertex, int32_t normal, int32_t texCoord) {
    VertexIndices().Add(vertex);
    FNormalIndices.Add(normal);
    FTexCoordIndices.Add(texCoord);
  }

  std::unique_ptr<TGLFaceGroup> CreateCopy() const override;
  void Reverse() override;
  void ForEachTriangleCorner(const TCornerFunction& corner) const override;
  // Immediate mode, normals and texture coordinates through their own indices.
  void BuildList(TGLRenderContextInfo& rci) override;

 private:
  TGLIntegerList FNormalIndices, FTexCoordIndices;
};

}  // namespace ukh
