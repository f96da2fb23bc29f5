// Vertex data, triangle extraction and cached extents of mesh objects.
#include "engine/mesh/GLMeshObject.h"

#include <utility>

#include "engine/math/Intersect.h"
#include "engine/mesh/GLMeshObjectList.h"

namespace ukh {

// Returns early on an unchanged name, so Renamed, and with it the owning list's name index, only
// runs on a real change; std::exchange keeps the old name to hand over.
void TGLBaseMeshObject::SetName(const std::string& name) {
  if (name == FName) return;
  const std::string old = std::exchange(FName, name);
  Renamed(old);
}

// Keeps the owning list's name index in step; a mesh object not yet added to a list has no owner
// and nothing to update.
void TGLMeshObject::Renamed(const std::string& oldName) {
  if (FOwner) FOwner->MeshRenamed(this, oldName);
}

// Neither argument is reset, so callers can add up several mesh objects before dividing.
void TGLBaseMeshObject::ContributeToBarycenter(TVector3f& sum, int& count) const {
  for (int i = 0; i < FVertices.Count(); ++i) AddVectorInPlace(sum, FVertices[i]);
  count += FVertices.Count();
}

void TGLBaseMeshObject::Clear() {
  FNormals.Clear();
  FVertices.Clear();
}

void TGLBaseMeshObject::Translate(const TVector3f& delta) {
  FVertices.Translate(delta);
}

TGLMeshObject::TGLMeshObject() : FFaceGroups(this) {}
TGLMeshObject::~TGLMeshObject() = default;

// The list's Add sets the owner and, if the name index is built, enters the new object under its
// current name.
TGLMeshObject* TGLMeshObject::CreateOwned(TGLMeshObjectList& owner) {
  return owner.Add(std::make_unique<TGLMeshObject>());
}

std::unique_ptr<TGLMeshObject> TGLMeshObject::CreateCopy() const {
  auto copy = std::make_unique<TGLMeshObject>();
  copy->CopyFrom(*this);
  return copy;
}

// TexCoordsEx(i) grows this object's extra sets, and their buffer objects, up to the source's
// count; sets past that count are left as they are. The extent cache and its revision are not
// copied.
void TGLMeshObject::CopyFrom(const TGLMeshObject& source) {
  SetName(source.Name());
  Vertices().Assign(source.Vertices());
  Normals().Assign(source.Normals());
  SetVisible(source.Visible());
  FTexCoords.Assign(source.FTexCoords);
  FLightMapTexCoords.Assign(source.FLightMapTexCoords);
  FColors.Assign(source.FColors);
  FFaceGroups.Assign(source.FFaceGroups);
  FMode = source.FMode;
  FRenderingOptions = source.FRenderingOptions;
  for (size_t i = 0; i < source.FTexCoordsEx.size(); ++i)
    TexCoordsEx(int(i)).Assign(*source.FTexCoordsEx[i]);
  FBinormalsTexCoordIndex = source.FBinormalsTexCoordIndex;
  FTangentsTexCoordIndex = source.FTangentsTexCoordIndex;
  FUseVBO = source.FUseVBO;
}

// The extra texture-coordinate lists are emptied but kept, as are their buffer objects; the mode
// and rendering options stay.
void TGLMeshObject::Clear() {
  TGLBaseMeshObject::Clear();
  FFaceGroups.Clear();
  FColors.Clear();
  FTexCoords.Clear();
  FLightMapTexCoords.Clear();
  for (auto& t : FTexCoordsEx) t->Clear();
}

// No cache needs dropping: moving the vertices moves their revision, and GetExtents recomputes on
// that.
void TGLMeshObject::Translate(const TVector3f& delta) {
  TGLBaseMeshObject::Translate(delta);
}

std::unique_ptr<TGLAffineVectorList> TGLMeshObject::ExtractTriangles(
    TGLAffineVectorList* texCoords, TGLAffineVectorList* normals) const {
  auto out = std::make_unique<TGLAffineVectorList>();
  const TGLAffineVectorList& v = Vertices();
  // Texture coordinates and normals are only appended when their list is exactly as long as the
  // vertex list, so a short or long list adds nothing rather than entries that do not match.
  const bool tex = texCoords && FTexCoords.Count() == v.Count();
  const bool nrm = normals && Normals().Count() == v.Count();
  auto emit = [&](int i) {
    out->Add(v[i]);
    if (tex) texCoords->Add(FTexCoords[i]);
    if (nrm) normals->Add(Normals()[i]);
  };
  switch (FMode) {
    case TGLMeshObjectMode::momTriangles:
      // Leftover vertices past the last full triple are ignored: 8 vertices give the triangles
      // 0-1-2 and 3-4-5, and vertices 6 and 7 are dropped.
      for (int i = 0; i + 2 < v.Count(); i += 3) {
        emit(i);
        emit(i + 1);
        emit(i + 2);
      }
      break;
    case TGLMeshObjectMode::momTriangleStrip:
      // Every odd triangle swaps its first two vertices to keep one winding: 5 vertices give
      // 0-1-2, 2-1-3 and 2-3-4.
      for (int i = 0; i + 2 < v.Count(); ++i) {
        if (i & 1) {
          emit(i + 1);
          emit(i);
        } else {
          emit(i);
          emit(i + 1);
        }
        emit(i + 2);
      }
      break;
    case TGLMeshObjectMode::momFaceGroups:
      // In face-group mode the face groups write the triangles and fill the optional lists
      // themselves.
      FFaceGroups.AddToTriangles(*out, texCoords, normals);
      break;
    default:
      throw EAssertionFailed();
  }
  return out;
}

// Agrees with ExtractTriangles: 8 vertices in triangle mode give 2, and 5 in strip mode give 3.
int TGLMeshObject::TriangleCount() const {
  switch (FMode) {
    case TGLMeshObjectMode::momTriangles:
      return Vertices().Count() / 3;
    case TGLMeshObjectMode::momTriangleStrip:
      return Vertices().Count() > 2 ? Vertices().Count() - 2 : 0;
    case TGLMeshObjectMode::momFaceGroups:
      return FFaceGroups.TriangleCount();
    default:
      throw EAssertionFailed();
  }
}

void TGLMeshObject::GetExtents(TVector3f& min, TVector3f& max) {
  // Non-const because it refills the cache. A revision that differs from the stored one, up or
  // down, triggers a recompute.
  if (Vertices().Revision() != FExtentCacheRevision) {
    Vertices().GetExtents(FExtentCache.Min, FExtentCache.Max);
    FExtentCacheRevision = Vertices().Revision();
  }
  min = FExtentCache.Min;
  max = FExtentCache.Max;
}

TAABB TGLMeshObject::GetExtents() {
  TAABB box;
  GetExtents(box.Min, box.Max);
  return box;
}

// Afterwards no buffer is marked valid; ArrayData sets each bit again as it uploads that array.
template <class F>
void TGLMeshObject::ForEachArrayBuffer(F f) {
  for (TGLBufferObject* b :
       {&FVerticesVBO, &FNormalsVBO, &FColorsVBO, &FTexCoordsVBO, &FLightmapTexCoordsVBO})
    f(*b);
  for (auto& b : FTexCoordsExVBO) f(*b);
  FValidBuffers = 0;
}

void TGLMeshObject::Prepare() {
  // Marking every array buffer stale makes the next declaration upload again. The face groups
  // prepare their own index buffers.
  ForEachArrayBuffer([](TGLBufferObject& b) { b.MarkStale(); });
  for (int i = 0; i < FFaceGroups.Count(); ++i) FFaceGroups[i]->Prepare();
}

void TGLMeshObject::DestroyHandles() {
  ForEachArrayBuffer([](TGLBufferObject& b) { b.DestroyHandles(); });
  FFaceGroups.DestroyHandles();
}

// FTexCoordsEx and FTexCoordsExVBO grow together and stay the same length. Asking for set 3 on an
// object with none makes sets 0 to 3.
TGLVectorList& TGLMeshObject::TexCoordsEx(int index) {
  Assert(index >= 0 && index < 32, "Texture coordinate set out of range");
  while (int(FTexCoordsEx.size()) <= index) {
    FTexCoordsEx.push_back(std::make_unique<TGLVectorList>());
    FTexCoordsExVBO.push_back(std::make_unique<TGLBufferObject>());
  }
  return *FTexCoordsEx[size_t(index)];
}

void TGLMeshObject::SetBinormalsTexCoordIndex(int index) {
  // Only the lower bound is checked here; an index of 32 or more fails later, in TexCoordsEx, when
  // Binormals() is called.
  Assert(index >= 0, "Texture coordinate set out of range");
  FBinormalsTexCoordIndex = index;
}

void TGLMeshObject::SetTangentsTexCoordIndex(int index) {
  Assert(index >= 0, "Texture coordinate set out of range");
  FTangentsTexCoordIndex = index;
}

bool TGLMeshObject::PointInObject(const TVector3f& point) {
  TVector3f min, max;
  GetExtents(min, max);
  for (int i = 0; i < 3; ++i)
    if (!(point[i] >= min[i] && point[i] <= max[i])) return false;
  const std::unique_ptr<TGLAffineVectorList> t = ExtractTriangles();
  int crossings = 0;
  // A point inside a closed cube meets one face along the ray: one crossing, odd, so inside. A
  // point outside but within the box meets the surface 0 or 2 times. The hit distance is not used.
  for (int i = 0; i + 2 < t->Count(); i += 3) {
    float hit;
    crossings +=
        RayTriangleIntersect(point, cParityRayDirection, (*t)[i], (*t)[i + 1], (*t)[i + 2], hit);
  }
  return crossings % 2 == 1;
}

TVector3f TGLMeshObject::GetBarycenter() const {
  TVector3f sum;
  int count = 0;
  ContributeToBarycenter(sum, count);
  // With no vertices the result is NullVector, and there is no division by zero.
  return count ? ScaleVector(sum, 1.0f / float(count)) : NullVector;
}

}  // namespace ukh
