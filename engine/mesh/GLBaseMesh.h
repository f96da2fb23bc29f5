// TGLBaseMesh: the scene object that owns a mesh model (its mesh object list), loads it
// through the model-format registry, reports its extents and draws it inside its material.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "engine/mesh/GLMeshObjectList.h"
#include "engine/mesh/GLVectorFile.h"
#include "engine/scene/GLWorldObject.h"

namespace ukh {

class TGLMaterialLibrary;

enum TGLMeshAutoCentering : uint8_t {
  macCenterX = 1,
  macCenterY = 2,
  macCenterZ = 4,
  macUseBarycenter = 8,
  macRestorePosition = 16,
};
using TGLMeshAutoCenterings = uint8_t;

// World-space normal of a normal in an object's coordinates: through the inverse transpose of
// the absolute matrix, so that it stays perpendicular to the surface under any scale.
TVector3f NormalToAbsolute(const TVector3f& localNormal, const TMatrix4f& invAbsoluteMatrix);

class TGLBaseMesh : public TGLWorldObject {
 public:
  explicit TGLBaseMesh(TComponent* owner = nullptr);
  ~TGLBaseMesh() override;

  TGLMeshObjectList& MeshObjects() { return *FMeshObjects; }
  const TGLMeshObjectList& MeshObjects() const { return *FMeshObjects; }

  // ---- loading ----------------------------------------------------------------------------
  // Replaces the model with the file's; an empty name does nothing. A failed load leaves the
  // model empty and LastLoadedFilename empty.
  virtual void LoadFromFile(const std::string& fileName);
  // The file name selects the importer by its extension.
  virtual void LoadFromStream(const std::string& fileName, std::istream& stream);
  const std::string& LastLoadedFilename() const { return FLastLoadedFilename; }
  // Exports the model through the format of the name's extension (one that can write: OBJ;
  // any other gives "Export for <importer> to TStream not available."). An empty name does
  // nothing; a failed export leaves any earlier file as it was.
  virtual void SaveToFile(const std::string& fileName);
  virtual void SaveToStream(const std::string& fileName, std::ostream& stream);
  // Appends the file's model to the mesh objects already there. A failed import takes out
  // what it appended and leaves the rest.
  virtual void AddDataFromFile(const std::string& fileName);
  virtual void AddDataFromStream(const std::string& fileName, std::istream& stream);

  // Assign's part of a mesh: its properties, libraries (linked, not copied) and a deep copy of
  // its mesh objects, then the base's part. Lights and cameras a 3DS file hung under the
  // source are copied with the other children; their mesh objects are copied as their
  // keyframer data alone.
  void AssignFrom(const TGLBaseSceneObject& source) override;
  std::unique_ptr<TGLBaseSceneObject> CreateNew(TComponent* owner) const override {
    return NewLike(*this, owner);
  }

  virtual void PerformAutoCentering();
  virtual void PerformAutoScaling();

  // ---- properties -------------------------------------------------------------------------
  TGLMeshNormalsOrientation NormalsOrientation() const { return FNormalsOrientation; }
  void SetNormalsOrientation(TGLMeshNormalsOrientation value);
  TGLMaterialLibrary* MaterialLibrary() const { return FMaterialLibrary; }
  void SetMaterialLibrary(TGLMaterialLibrary* value);
  TGLMaterialLibrary* LightmapLibrary() const { return FLightmapLibrary; }
  void SetLightmapLibrary(TGLMaterialLibrary* value);
  bool UseMeshMaterials() const { return FUseMeshMaterials; }
  void SetUseMeshMaterials(bool value);
  bool IgnoreMissingTextures() const { return FIgnoreMissingTextures; }
  void SetIgnoreMissingTextures(bool value) { FIgnoreMissingTextures = value; }
  TGLMeshAutoCenterings AutoCentering() const { return FAutoCentering; }
  void SetAutoCentering(TGLMeshAutoCenterings value) { FAutoCentering = value; }
  TGLCoordinates3& AutoScaling() { return *FAutoScaling; }

  // ---- extents ----------------------------------------------------------------------------
  // Merge of the mesh objects' extents from +inf and -inf.
  void GetExtents(TVector3f& min, TVector3f& max) const;
  // Half-sizes of the list extents, cached until the next structure change.
  TVector4f AxisAlignedDimensionsUnscaled() override;
  TVector4f BarycenterOffset();
  TVector4f BarycenterPosition();
  TVector4f BarycenterAbsolutePosition() override;
  TVector3f GetBarycenter() const;

  // ---- geometric queries (world coordinates) ----------------------------------------------
  // The nearest triangle of any mesh object that the ray start + t * vector (t >= 0) meets,
  // tested one by one; the free form answers through its octree.
  bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                        TVector4f* intersectPoint = nullptr,
                        TVector4f* intersectNormal = nullptr) override;
  // Whether the point is inside one of the mesh objects (each taken as a closed surface).
  bool PointInObject(const TVector3f& point) override;

  // ---- rendering --------------------------------------------------------------------------
  void BuildList(TGLRenderContextInfo& rci) override;
  void DoRender(TGLRenderContextInfo& rci, bool renderSelf, bool renderChildren) override;
  void StructureChanged() override;
  void StructureChangedNoPrepare();
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  virtual void PrepareVectorFile(TGLVectorFile& file);
  virtual void PrepareMesh() { StructureChanged(); }
  virtual void PrepareBuildList(TGLRenderContextInfo& rci);
  void DestroyHandle() override;

 private:
  void DropMaterialLibraryCache();
  void PrepareMaterialLibraryCache();
  // A new importer for the name's extension, ready for this mesh.
  std::unique_ptr<TGLVectorFile> NewVectorFile(const std::string& fileName);

  TGLMeshNormalsOrientation FNormalsOrientation = TGLMeshNormalsOrientation::mnoDefault;
  TGLMaterialLibrary* FMaterialLibrary = nullptr;
  TGLMaterialLibrary* FLightmapLibrary = nullptr;
  TVector4f FAxisAlignedDimensionsCache{-1, 0, 0, 0};
  bool FBaryCenterOffsetChanged = true;
  TVector4f FBaryCenterOffset{};
  bool FUseMeshMaterials = true;
  bool FIgnoreMissingTextures = false;
  TGLMeshAutoCenterings FAutoCentering = 0;
  std::unique_ptr<TGLCoordinates3> FAutoScaling;
  bool FMaterialLibraryCachesPrepared = false;
  std::string FLastLoadedFilename;
  std::unique_ptr<TGLMeshObjectList> FMeshObjects;
};

}  // namespace ukh
