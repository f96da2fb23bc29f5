// Triangle walks, extents and conversions of the indexed face groups.
#include "engine/mesh/FGVertexIndexList.h"

#include <algorithm>
#include <limits>

#include "engine/mesh/GLMeshObject.h"

namespace ukh {

namespace {

// The item of `list` at `index`, after checking that it is there: indices come from files.
const TVector3f& At(const TGLAffineVectorList& list, int32_t index) {
  // Throws EAssertionFailed for a negative index or one at or past Count, for example -1.
  if (index < 0 || index >= list.Count())
    throw EAssertionFailed("Face group index out of range of its mesh object");
  return list[index];
}

void ReverseList(TGLIntegerList& l) {
  // The reversal writes through the raw buffer, so the list's revision is bumped by hand
  // afterwards.
  std::reverse(l.List(), l.List() + l.Count());
  l.IncRevision();
}

}  // namespace

// Passes positions into FVertexIndices, not vertex indices; a trailing incomplete group is
// skipped. In triangle mode, n = 7 gives 2 triangles and ignores the last index.
template <class F>
void TFGVertexIndexList::ForEachTriangle(F f) const {
  const int n = FVertexIndices.Count();
  switch (FMode) {
    case TGLFaceGroupMeshMode::fgmmTriangles:
    case TGLFaceGroupMeshMode::fgmmFlatTriangles:
      for (int i = 0; i + 2 < n; i += 3) f(i, i + 1, i + 2);
      break;
    case TGLFaceGroupMeshMode::fgmmTriangleStrip:
      // Every other triangle of a strip is wound the other way round.
      for (int i = 0; i + 2 < n; ++i) {
        // Odd triangles swap their first two corners to keep the winding. With n = 5 the calls are
        // (0,1,2), (2,1,3) and (2,3,4).
        if (i & 1)
          f(i + 1, i, i + 2);
        else
          f(i, i + 1, i + 2);
      }
      break;
    case TGLFaceGroupMeshMode::fgmmTriangleFan:
      // Every triangle shares position 0. With n = 5 the calls are (0,1,2), (0,2,3) and (0,3,4).
      for (int i = 1; i + 1 < n; ++i) f(0, i, i + 1);
      break;
    case TGLFaceGroupMeshMode::fgmmQuads:
      // Each quad is split along its diagonal from i to i + 2.
      for (int i = 0; i + 3 < n; i += 4) {
        f(i, i + 1, i + 2);
        f(i, i + 2, i + 3);
      }
      break;
    default:
      throw EAssertionFailed();
  }
}

std::unique_ptr<TGLFaceGroup> TFGVertexIndexList::CreateCopy() const {
  auto copy = std::make_unique<TFGVertexIndexList>();
  copy->CopyFrom(*this);
  copy->FVertexIndices.Assign(FVertexIndices);
  copy->FMode = FMode;
  return copy;
}

int TFGVertexIndexList::TriangleCount() const {
  const int n = FVertexIndices.Count();
  switch (FMode) {
    case TGLFaceGroupMeshMode::fgmmTriangles:
    case TGLFaceGroupMeshMode::fgmmFlatTriangles:
      return n / 3;
    case TGLFaceGroupMeshMode::fgmmTriangleStrip:
    case TGLFaceGroupMeshMode::fgmmTriangleFan:
      return n > 2 ? n - 2 : 0;
    case TGLFaceGroupMeshMode::fgmmQuads:
      // Two triangles for every four indices.
      return n / 2;
    default:
      throw EAssertionFailed();
  }
}

// Appends three entries per triangle. Texture coordinates and normals are added only when an
// output list is given and the mesh has that data; without a mesh object nothing is added.
void TFGVertexIndexList::AddToTriangles(TGLAffineVectorList& vertices,
                                        TGLAffineVectorList* texCoords,
                                        TGLAffineVectorList* normals) const {
  const TGLMeshObject* mo = MeshObject();
  if (!mo) return;
  const bool tex = texCoords && mo->TexCoords().Count() > 0;
  const bool nrm = normals && mo->Normals().Count() > 0;
  ForEachTriangleCorner([&](int32_t v, int32_t n, int32_t t) {
    vertices.Add(At(mo->Vertices(), v));
    if (tex) texCoords->Add(At(mo->TexCoords(), t));
    if (nrm) normals->Add(At(mo->Normals(), n));
  });
}

void TFGVertexIndexList::ForEachTriangleCorner(const TCornerFunction& corner) const {
  const int32_t* idx = FVertexIndices.List();
  ForEachTriangle([&](int a, int b, int c) {
    // One index list serves as vertex, normal and texture index alike.
    for (int k : {a, b, c}) corner(idx[k], idx[k], idx[k]);
  });
}

void TFGVertexIndexList::GetExtents(TVector3f& min, TVector3f& max) const {
  // Starting at +inf and -inf means an empty list or a missing mesh yields min > max. The strict
  // comparisons leave NaN coordinates out.
  const float inf = std::numeric_limits<float>::infinity();
  min = {inf, inf, inf};
  max = {-inf, -inf, -inf};
  const TGLMeshObject* mo = MeshObject();
  if (!mo) return;
  for (int i = 0; i < FVertexIndices.Count(); ++i) {
    const TVector3f& p = At(mo->Vertices(), FVertexIndices[i]);
    for (int k = 0; k < 3; ++k) {
      if (p[k] < min[k]) min[k] = p[k];
      if (p[k] > max[k]) max[k] = p[k];
    }
  }
}

// Only strips and fans are rewritten; quads and triangle lists keep their mode and data.
void TFGVertexIndexList::ConvertToList() {
  if (FMode != TGLFaceGroupMeshMode::fgmmTriangleStrip &&
      FMode != TGLFaceGroupMeshMode::fgmmTriangleFan)
    return;
  // The triangles are gathered in a separate list because the walk reads FVertexIndices through
  // idx, which must not change until it ends.
  TGLIntegerList list;
  const int32_t* idx = FVertexIndices.List();
  ForEachTriangle([&](int a, int b, int c) { list.Add(idx[a], idx[b], idx[c]); });
  FVertexIndices.Clear();
  FVertexIndices.SetCapacity(list.Count());
  for (int i = 0; i < list.Count(); ++i) FVertexIndices.Add(list[i]);
  FMode = TGLFaceGroupMeshMode::fgmmTriangles;
}

TVector3f TFGVertexIndexList::GetNormal() const {
  const TGLMeshObject* mo = MeshObject();
  // The normal comes from the first three indices only; a degenerate first triangle normalises to
  // the zero vector.
  if (!mo || FVertexIndices.Count() < 3) return NullVector;
  const TGLAffineVectorList& v = mo->Vertices();
  const TVector3f& p0 = At(v, FVertexIndices[0]);
  TVector3f n = CrossProduct(SubtractVector(At(v, FVertexIndices[1]), p0),
                             SubtractVector(At(v, FVertexIndices[2]), p0));
  NormalizeVector(n);
  return n;
}

void TFGVertexIndexList::Reverse() {
  // In triangle mode, reversing the order flips each triangle's winding: [0,1,2] becomes [2,1,0].
  ReverseList(FVertexIndices);
}

std::unique_ptr<TGLFaceGroup> TFGVertexNormalTexIndexList::CreateCopy() const {
  auto copy = std::make_unique<TFGVertexNormalTexIndexList>();
  copy->CopyFrom(*this);
  copy->VertexIndices().Assign(VertexIndices());
  copy->SetMode(Mode());
  copy->FNormalIndices.Assign(FNormalIndices);
  copy->FTexCoordIndices.Assign(FTexCoordIndices);
  return copy;
}

void TFGVertexNormalTexIndexList::ForEachTriangleCorner(const TCornerFunction& corner) const {
  const int n = VertexIndices().Count();
  // An extra list must be empty or at least as long as the vertex list, since ni[k] and ti[k] are
  // read for every position k; an empty list falls back to the vertex indices.
  if ((FNormalIndices.Count() > 0 && FNormalIndices.Count() < n) ||
      (FTexCoordIndices.Count() > 0 && FTexCoordIndices.Count() < n))
    throw EAssertionFailed();
  const int32_t* vi = VertexIndices().List();
  const int32_t* ni = FNormalIndices.Count() ? FNormalIndices.List() : vi;
  const int32_t* ti = FTexCoordIndices.Count() ? FTexCoordIndices.List() : vi;
  ForEachTriangle([&](int a, int b, int c) {
    for (int k : {a, b, c}) corner(vi[k], ni[k], ti[k]);
  });
}

void TFGVertexNormalTexIndexList::Reverse() {
  // All three lists are reversed together so that the corners at each position stay aligned.
  TFGVertexIndexList::Reverse();
  ReverseList(FNormalIndices);
  ReverseList(FTexCoordIndices);
}

}  // namespace ukh
