// Mesh objects, the parts of a mesh model: TGLBaseMeshObject holds a name, vertices and
// normals; TGLMeshObject adds texture coordinates, colours, face groups and the drawing mode,
// and caches its extents by the vertex list's revision.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/gl/GLBufferObject.h"
#include "engine/math/AABB.h"
#include "engine/mesh/GLFaceGroups.h"
#include "engine/mesh/GLVectorLists.h"

namespace ukh {

class TGLMeshObjectList;
class TGLMaterialLibrary;
class TGLStateCache;
struct TGLRenderContextInfo;

enum class TGLMeshObjectMode { momTriangles, momTriangleStrip, momFaceGroups };
enum class TGLMeshObjectRenderingOption : uint8_t { moroGroupByMaterial = 1 };

// Which of a mesh object's arrays its buffer objects hold up to date.
enum TGLVBOBuffer : uint8_t {
  vbVertices = 1,
  vbNormals = 2,
  vbColors = 4,
  vbTexCoords = 8,
  vbLightMapTexCoords = 16,
  vbTexCoordsEx = 32,
};
using TGLVBOBuffers = uint8_t;

class TGLBaseMeshObject : public TPersistent {
 public:
  TGLBaseMeshObject() = default;
  ~TGLBaseMeshObject() override = default;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  TGLAffineVectorList& Vertices() { return FVertices; }
  const TGLAffineVectorList& Vertices() const { return FVertices; }
  TGLAffineVectorList& Normals() { return FNormals; }
  const TGLAffineVectorList& Normals() const { return FNormals; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }

  // Adds the sum of the vertices to `sum` and their count to `count`.
  virtual void ContributeToBarycenter(TVector3f& sum, int& count) const;
  virtual void Clear();
  virtual void Translate(const TVector3f& delta);

 protected:
  virtual void Renamed(const std::string& oldName) { (void)oldName; }

 private:
  std::string FName;
  TGLAffineVectorList FVertices, FNormals;
  bool FVisible = true;
};

class TGLMeshObject : public TGLBaseMeshObject {
 public:
  TGLMeshObject();
  ~TGLMeshObject() override;
  // A new mesh object appended to `owner`, which owns it.
  static TGLMeshObject* CreateOwned(TGLMeshObjectList& owner);

  TGLMeshObjectList* Owner() const { return FOwner; }
  TGLAffineVectorList& TexCoords() { return FTexCoords; }
  const TGLAffineVectorList& TexCoords() const { return FTexCoords; }
  TGLAffineVectorList& LightMapTexCoords() { return FLightMapTexCoords; }
  const TGLAffineVectorList& LightMapTexCoords() const { return FLightMapTexCoords; }
  TGLVectorList& Colors() { return FColors; }
  const TGLVectorList& Colors() const { return FColors; }
  TGLFaceGroups& FaceGroups() { return FFaceGroups; }
  const TGLFaceGroups& FaceGroups() const { return FFaceGroups; }
  TGLMeshObjectMode Mode() const { return FMode; }
  void SetMode(TGLMeshObjectMode m) { FMode = m; }
  bool GroupByMaterial() const { return FRenderingOptions & 1; }
  void SetGroupByMaterial(bool on) { FRenderingOptions = on ? 1 : 0; }
  // Extra texture-coordinate sets (4 singles per vertex), set i for texture unit i; the list
  // of `index` is made, with any missing below it, on first access.
  TGLVectorList& TexCoordsEx(int index);
  int TexCoordsExCount() const { return int(FTexCoordsEx.size()); }
  // Binormals and tangents live in extra sets 2 and 1 unless told otherwise.
  TGLVectorList& Binormals() { return TexCoordsEx(FBinormalsTexCoordIndex); }
  TGLVectorList& Tangents() { return TexCoordsEx(FTangentsTexCoordIndex); }
  int BinormalsTexCoordIndex() const { return FBinormalsTexCoordIndex; }
  void SetBinormalsTexCoordIndex(int index);
  int TangentsTexCoordIndex() const { return FTangentsTexCoordIndex; }
  void SetTangentsTexCoordIndex(int index);

  // Buffer objects are used when this holds (it does from construction), the driver offers
  // them and no display list is being compiled; failing the test once clears it for good.
  bool UseVBO() const { return FUseVBO; }
  void SetUseVBO(bool on) { FUseVBO = on; }
  TGLVBOBuffers ValidBuffers() const { return FValidBuffers; }
  // Whether the arrays now declared are in buffer objects (and the face groups' indices too).
  bool BufferObjectsInUse() const { return FArraysDeclared && FVBOInUse; }
  bool ArraysLocked() const { return FArraysLocked; }
  // Deletes the current context's buffer objects of the arrays and of the face groups.
  void DestroyHandles();

  // A new, unowned mesh object of this class with the same data and face groups.
  virtual std::unique_ptr<TGLMeshObject> CreateCopy() const;
  // Called on every copy once the whole list is copied, to resolve links by name.
  virtual void ListCopied() {}

  void Clear() override;
  void Translate(const TVector3f& delta) override;
  // The vertices of every triangle, three per triangle; texture coordinates and normals go to
  // the given lists where the mesh object has them.
  virtual std::unique_ptr<TGLAffineVectorList> ExtractTriangles(
      TGLAffineVectorList* texCoords = nullptr, TGLAffineVectorList* normals = nullptr) const;
  virtual int TriangleCount() const;
  // The box of the vertices, recomputed when the vertex list's revision has moved on since the
  // last call; a vertex list that never changed gives the zero box.
  virtual void GetExtents(TVector3f& min, TVector3f& max);
  virtual TAABB GetExtents();
  virtual void Prepare();
  // Whether the point (in the mesh's coordinates) is inside the mesh object: within its
  // extents and behind an odd number of its triangles along a fixed ray. Meant for closed
  // meshes; an open one answers for the volume its surface would close.
  virtual bool PointInObject(const TVector3f& point);
  TVector3f GetBarycenter() const;
  void DropMaterialLibraryCache() { FFaceGroups.DropMaterialLibraryCache(); }
  void PrepareMaterialLibraryCache(TGLMaterialLibrary* library) {
    FFaceGroups.PrepareMaterialLibraryCache(library);
  }

  // ---- drawing ----------------------------------------------------------------------------
  // Lets the face groups' library materials prepare themselves before a list is compiled.
  virtual void PrepareBuildList(TGLRenderContextInfo& rci);
  virtual void BuildList(TGLRenderContextInfo& rci);
  // Points GL's arrays at the lists, in buffer objects or client memory (once per BuildList
  // unless forced).
  void DeclareArraysToOpenGL(TGLRenderContextInfo& rci, bool force = false);
  void DisableOpenGLArrays(TGLRenderContextInfo& rci);
  bool ArraysDeclared() const { return FArraysDeclared; }
  // A face group's lightmap: a negative index switches the lightmap unit off, another binds
  // that material of the record's lightmap library to unit 1; nothing when it is the last one.
  void SwitchLightMap(TGLRenderContextInfo& rci, int32_t lightMapIndex);

 protected:
  void Renamed(const std::string& oldName) override;
  // Takes over `source`'s data; each class adds its own fields.
  virtual void CopyFrom(const TGLMeshObject& source);

 private:
  friend class TGLMeshObjectList;
  const void* ArrayData(TGLBufferObject& buffer, const TGLBaseList& list, TGLVBOBuffers bit);
  // Calls f on the buffer of every array; none holds valid data afterwards.
  template <class F>
  void ForEachArrayBuffer(F f);
  void SetLightMapUnit(TGLStateCache& states, bool on);
  TGLMeshObjectList* FOwner = nullptr;
  uint32_t FExtentCacheRevision = 0;
  TGLAffineVectorList FTexCoords, FLightMapTexCoords;
  TGLVectorList FColors;
  TGLFaceGroups FFaceGroups;
  TGLMeshObjectMode FMode = TGLMeshObjectMode::momTriangles;
  uint8_t FRenderingOptions = 0;
  bool FArraysDeclared = false, FArraysLocked = false, FLightMapArrayEnabled = false;
  int32_t FLastLightMapIndex = -1;
  std::vector<std::unique_ptr<TGLVectorList>> FTexCoordsEx;
  int FBinormalsTexCoordIndex = 2, FTangentsTexCoordIndex = 1;
  uint32_t FLastXOpenGLTexMapping = 0;
  bool FUseVBO = true;
  TGLBufferObject FVerticesVBO, FNormalsVBO, FColorsVBO, FTexCoordsVBO, FLightmapTexCoordsVBO;
  std::vector<std::unique_ptr<TGLBufferObject>> FTexCoordsExVBO;
  TGLVBOBuffers FValidBuffers = 0;
  TAABB FExtentCache;
  // What the declaration in effect switched on, for the release.
  bool FVBOInUse = false;
  bool FNormalsArray = false, FColorsArray = false, FLightMapArray = false;
  uint32_t FTexCoordUnits = 0;  // bit per texture unit
  int FTexCoordsExArrays = 0;
};

}  // namespace ukh
