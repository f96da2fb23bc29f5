// Loading, extents and drawing of a mesh scene object.
#include "engine/mesh/GLBaseMesh.h"

#include <fstream>
#include <limits>

#include "engine/gl/GLMaterialLibrary.h"
#include "engine/gl/GLStateCache.h"
#include "engine/math/Intersect.h"
#include "engine/scene/GLWorld.h"

namespace ukh {

TGLBaseMesh::TGLBaseMesh(TComponent* owner)
    : TGLWorldObject(owner),
      FAutoScaling(std::make_unique<TGLCoordinates3>(this, TVector4f{1, 1, 1, 0},
                                                     TGLCoordinatesStyle::csPoint)),
      FMeshObjects(std::make_unique<TGLMeshObjectList>(this)) {}

TGLBaseMesh::~TGLBaseMesh() {
  DropMaterialLibraryCache();
  if (FMaterialLibrary) FMaterialLibrary->RemoveFreeNotification(this);
  if (FLightmapLibrary) FLightmapLibrary->RemoveFreeNotification(this);
  // Mesh objects release the lights and cameras they hung under this object while the
  // object is still whole.
  FMeshObjects->Clear();
}

// The name is cleared first and set only after LoadFromStream returns, so a failed open or import
// leaves LastLoadedFilename empty.
void TGLBaseMesh::LoadFromFile(const std::string& fileName) {
  FLastLoadedFilename.clear();
  if (fileName.empty()) return;
  std::ifstream in(fileName, std::ios::binary);
  // Throws before anything is cleared, so a file that cannot be opened keeps the current mesh
  // objects (only the name is lost).
  if (!in) throw Exception("Cannot open file \"" + fileName + "\"");
  LoadFromStream(fileName, in);
  FLastLoadedFilename = fileName;
}

void TGLBaseMesh::LoadFromStream(const std::string& fileName, std::istream& stream) {
  FLastLoadedFilename.clear();
  if (fileName.empty()) return;
  // The model is emptied and the cached dimensions and barycenter offset are reset before the
  // importer fills the list, so the import starts from nothing.
  FMeshObjects->Clear();
  StructureChanged();
  // Created after the clear: if no format matches the extension and this throws, the model is left
  // empty.
  std::unique_ptr<TGLVectorFile> file = NewVectorFile(fileName);
  TGLWorld* scene = Scene();
  // Scene updates are batched for the import, and each way out of the try below calls EndUpdate
  // exactly once.
  if (scene) scene->BeginUpdate();
  try {
    file->LoadFromStream(stream);
  } catch (...) {
    // Nothing half-built stays behind: the model is empty after a failed load.
    FMeshObjects->Clear();
    if (scene) scene->EndUpdate();
    StructureChanged();
    throw;
  }
  FLastLoadedFilename = fileName;
  if (scene) scene->EndUpdate();
  // The importer is released before post-processing, which works only on the mesh objects.
  file.reset();
  // Order matters: scaling runs first, so centering measures the scaled extents; e.g. scale
  // (2,2,2) turns X extents [1,3] into [2,6], and centering then moves X by -4. PrepareMesh comes
  // last so the caches are rebuilt from the moved vertices.
  PerformAutoScaling();
  PerformAutoCentering();
  PrepareMesh();
}

// The format is picked from the file name's extension, and PrepareVectorFile hands over this
// mesh's settings (the normals orientation) before any load or save.
std::unique_ptr<TGLVectorFile> TGLBaseMesh::NewVectorFile(const std::string& fileName) {
  std::unique_ptr<TGLVectorFile> file =
      GetVectorFileFormats().FindFromFileName(fileName).Create(this);
  file->SetResourceName(fileName);
  PrepareVectorFile(*file);
  return file;
}

void TGLBaseMesh::SaveToFile(const std::string& fileName) {
  if (fileName.empty()) return;
  // The exporter lives only for this statement and is destroyed once the file is written.
  NewVectorFile(fileName)->SaveToFile(fileName);
}

void TGLBaseMesh::SaveToStream(const std::string& fileName, std::ostream& stream) {
  if (fileName.empty()) return;
  NewVectorFile(fileName)->SaveToStream(stream);
}

void TGLBaseMesh::AddDataFromFile(const std::string& fileName) {
  if (fileName.empty()) return;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw Exception("Cannot open file \"" + fileName + "\"");
  // Unlike LoadFromFile, the last loaded file name is left as it was.
  AddDataFromStream(fileName, in);
}

void TGLBaseMesh::AddDataFromStream(const std::string& fileName, std::istream& stream) {
  if (fileName.empty()) return;
  std::unique_ptr<TGLVectorFile> file = NewVectorFile(fileName);
  // The count before the import marks where the appended objects begin, so a rollback removes only
  // those.
  const int before = FMeshObjects->Count();
  TGLWorld* scene = Scene();
  if (scene) scene->BeginUpdate();
  try {
    file->LoadFromStream(stream);
  } catch (...) {
    // Removes from the end back down to `before`; e.g. with 3 objects before and 2 appended before
    // the failure, indices 4 and then 3 are removed.
    while (FMeshObjects->Count() > before)
      FMeshObjects->Remove((*FMeshObjects)[FMeshObjects->Count() - 1]);
    if (scene) scene->EndUpdate();
    StructureChanged();
    throw;
  }
  if (scene) scene->EndUpdate();
  // Appended data gets no auto-scaling or auto-centering; only the caches are reset.
  StructureChanged();
}

void TGLBaseMesh::AssignFrom(const TGLBaseSceneObject& source) {
  const auto* mesh = dynamic_cast<const TGLBaseMesh*>(&source);
  // For self-assignment the mesh part is skipped, but the base part below still runs. Setters are
  // used where they carry side effects (free notifications, cache drops); plain fields are copied
  // directly.
  if (mesh && mesh != this) {
    SetNormalsOrientation(mesh->FNormalsOrientation);
    SetMaterialLibrary(mesh->FMaterialLibrary);
    SetLightmapLibrary(mesh->FLightmapLibrary);
    SetUseMeshMaterials(mesh->FUseMeshMaterials);
    FIgnoreMissingTextures = mesh->FIgnoreMissingTextures;
    FAutoCentering = mesh->FAutoCentering;
    FAutoScaling->Assign(*mesh->FAutoScaling);
    FMeshObjects->Assign(*mesh->FMeshObjects);
    StructureChanged();
  }
  // Runs for any source, mesh or not.
  TGLWorldObject::AssignFrom(source);
}

void TGLBaseMesh::PrepareVectorFile(TGLVectorFile& file) {
  file.SetNormalsOrientation(FNormalsOrientation);
}

void TGLBaseMesh::PerformAutoScaling() {
  const TVector4f& s = FAutoScaling->AsVector();
  // An exact (1,1,1) means no scaling, so unscaled models skip the vertex pass; W is not used.
  if (s.X == 1 && s.Y == 1 && s.Z == 1) return;
  for (int i = 0; i < FMeshObjects->Count(); ++i)
    (*FMeshObjects)[i]->Vertices().Scale({s.X, s.Y, s.Z});
}

void TGLBaseMesh::PerformAutoCentering() {
  TVector3f delta{0, 0, 0};
  // The barycenter flag takes precedence: all three axes move by the negated barycenter, and the
  // per-axis flags are not read.
  if (FAutoCentering & macUseBarycenter) {
    const TVector3f c = GetBarycenter();
    delta = {-c.X, -c.Y, -c.Z};
  } else {
    // With no axis flag the function returns before translating, so macRestorePosition alone does
    // nothing.
    if (!(FAutoCentering & (macCenterX | macCenterY | macCenterZ))) return;
    TVector3f min, max;
    GetExtents(min, max);
    // Moves the box's middle to 0; e.g. min.X = 2 and max.X = 6 give delta.X = -4.
    if (FAutoCentering & macCenterX) delta.X = -(min.X + max.X) * 0.5f;
    if (FAutoCentering & macCenterY) delta.Y = -(min.Y + max.Y) * 0.5f;
    if (FAutoCentering & macCenterZ) delta.Z = -(min.Z + max.Z) * 0.5f;
  }
  FMeshObjects->Translate(delta);
  // Position moves by -delta (e.g. +4 for delta.X = -4), so the geometry stays where it was in
  // world space.
  if (FAutoCentering & macRestorePosition) {
    const TVector3f p = Position().AsAffineVector();
    Position().SetPoint(p.X - delta.X, p.Y - delta.Y, p.Z - delta.Z);
  }
}

void TGLBaseMesh::SetNormalsOrientation(TGLMeshNormalsOrientation value) {
  // An unchanged value returns early, avoiding a structure change and a re-prepare of the mesh
  // objects.
  if (value == FNormalsOrientation) return;
  FNormalsOrientation = value;
  StructureChanged();
}

void TGLBaseMesh::SetMaterialLibrary(TGLMaterialLibrary* value) {
  if (value == FMaterialLibrary) return;
  // The cached materials point into the old library, so they are dropped first. DestroyHandle runs
  // while FMaterialLibrary is still the old library, so that library's handles are the ones
  // destroyed.
  DropMaterialLibraryCache();
  DestroyHandle();
  if (FMaterialLibrary) FMaterialLibrary->RemoveFreeNotification(this);
  FMaterialLibrary = value;
  if (FMaterialLibrary) FMaterialLibrary->FreeNotification(this);
  StructureChanged();
}

void TGLBaseMesh::SetLightmapLibrary(TGLMaterialLibrary* value) {
  if (value == FLightmapLibrary) return;
  // As with the material library, handles are destroyed while the old lightmap library is still
  // set; lightmaps have no material cache to drop.
  DestroyHandle();
  if (FLightmapLibrary) FLightmapLibrary->RemoveFreeNotification(this);
  FLightmapLibrary = value;
  if (FLightmapLibrary) FLightmapLibrary->FreeNotification(this);
  StructureChanged();
}

void TGLBaseMesh::SetUseMeshMaterials(bool value) {
  if (value == FUseMeshMaterials) return;
  FUseMeshMaterials = value;
  // Turning the flag off drops the cache; turning it on rebuilds nothing here, since DoRender
  // prepares the cache when it is needed.
  if (!value) DropMaterialLibraryCache();
  StructureChanged();
}

void TGLBaseMesh::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) {
    // The library is going away, so the pointer is cleared directly rather than through the
    // setter, which would call DestroyHandles on it and remove its notification.
    if (component == FMaterialLibrary) {
      DropMaterialLibraryCache();
      FMaterialLibrary = nullptr;
      StructureChanged();
    }
    // Checked separately from the material library, since one library can fill both roles.
    if (component == FLightmapLibrary) {
      FLightmapLibrary = nullptr;
      StructureChanged();
    }
  }
  TGLWorldObject::Notification(component, operation);
}

void TGLBaseMesh::DropMaterialLibraryCache() {
  // The flag makes dropping and preparing idempotent; preparing with a null library still marks
  // the cache as prepared.
  if (!FMaterialLibraryCachesPrepared) return;
  FMeshObjects->DropMaterialLibraryCache();
  FMaterialLibraryCachesPrepared = false;
}

void TGLBaseMesh::PrepareMaterialLibraryCache() {
  if (FMaterialLibraryCachesPrepared) return;
  FMeshObjects->PrepareMaterialLibraryCache(FMaterialLibrary);
  FMaterialLibraryCachesPrepared = true;
}

void TGLBaseMesh::DestroyHandle() {
  if (FMaterialLibrary) FMaterialLibrary->DestroyHandles();
  if (FLightmapLibrary) FLightmapLibrary->DestroyHandles();
  for (int i = 0; i < FMeshObjects->Count(); ++i) (*FMeshObjects)[i]->DestroyHandles();
  // Derived handles are destroyed first, then the base's.
  TGLWorldObject::DestroyHandle();
}

void TGLBaseMesh::GetExtents(TVector3f& min, TVector3f& max) const {
  // Starts from +inf/-inf so that the first mesh object sets both bounds; an empty list leaves min
  // at +inf and max at -inf.
  const float inf = std::numeric_limits<float>::infinity();
  min = {inf, inf, inf};
  max = {-inf, -inf, -inf};
  for (int i = 0; i < FMeshObjects->Count(); ++i) {
    TVector3f a, b;
    (*FMeshObjects)[i]->GetExtents(a, b);
    for (int k = 0; k < 3; ++k) {
      if (a[k] < min[k]) min[k] = a[k];
      if (b[k] > max[k]) max[k] = b[k];
    }
  }
}

TVector4f TGLBaseMesh::AxisAlignedDimensionsUnscaled() {
  // A negative X marks the cache as stale; StructureChanged sets it to -1. E.g. X extents [-2,4]
  // cache a half-size of 3.
  if (FAxisAlignedDimensionsCache.X >= 0) return FAxisAlignedDimensionsCache;
  TVector3f min, max;
  FMeshObjects->GetExtents(min, max);
  FAxisAlignedDimensionsCache = {(max.X - min.X) / 2, (max.Y - min.Y) / 2, (max.Z - min.Z) / 2, 0};
  return FAxisAlignedDimensionsCache;
}

TVector4f TGLBaseMesh::BarycenterOffset() {
  // Stays cached until StructureChanged sets the flag again.
  if (FBaryCenterOffsetChanged) {
    TVector3f min, max;
    FMeshObjects->GetExtents(min, max);
    FBaryCenterOffset = {(min.X + max.X) / 2, (min.Y + max.Y) / 2, (min.Z + max.Z) / 2, 0};
    FBaryCenterOffsetChanged = false;
  }
  return FBaryCenterOffset;
}

TVector4f TGLBaseMesh::BarycenterPosition() {
  const TVector4f o = BarycenterOffset();
  const TVector4f& p = Position().AsVector();
  // The offset is added to the local position without rotation or scale; W comes from the
  // position.
  return {p.X + o.X, p.Y + o.Y, p.Z + o.Z, p.W};
}

TVector4f TGLBaseMesh::BarycenterAbsolutePosition() {
  const TVector4f o = BarycenterOffset();
  // W = 1 so that the object's translation applies to the offset.
  return LocalToAbsolute(TVector4f{o.X, o.Y, o.Z, 1});
}

TVector3f TGLBaseMesh::GetBarycenter() const {
  TVector3f sum{0, 0, 0};
  int n = 0;
  for (int i = 0; i < FMeshObjects->Count(); ++i)
    (*FMeshObjects)[i]->ContributeToBarycenter(sum, n);
  // With no contributing vertices the origin is returned instead of dividing by zero.
  if (n == 0) return {0, 0, 0};
  return {sum.X / float(n), sum.Y / float(n), sum.Z / float(n)};
}

TVector3f NormalToAbsolute(const TVector3f& n, const TMatrix4f& inv) {
  // Each component is a dot product with the first three components of one of the inverse matrix's
  // vectors; the result is normalized because scaling changes the normal's length.
  return Normalized(TVector3f{DotProduct(n, AffineVector(inv.X)),
                              DotProduct(n, AffineVector(inv.Y)),
                              DotProduct(n, AffineVector(inv.Z))});
}

bool TGLBaseMesh::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                   TVector4f* intersectPoint, TVector4f* intersectNormal) {
  // The ray is moved into local space so the triangles need no transform; the direction goes
  // through with W = 0, so translation does not touch it.
  const TMatrix4f& inv = InvAbsoluteMatrix();
  const TVector3f start = TransformPoint(AffineVector(rayStart), inv);
  const TVector3f vector =
      AffineVector(TransformVector(VectorMake(AffineVector(rayVector), 0), inv));
  // A flat list of three vertices per triangle; the loop ignores a trailing group of fewer than
  // three.
  const std::unique_ptr<TGLAffineVectorList> t = FMeshObjects->ExtractTriangles();
  int best = -1;
  float bestT = 0;
  for (int i = 0; i + 2 < t->Count(); i += 3) {
    float hit;
    // The strict < keeps the nearest hit, and at equal t the first triangle found.
    if (RayTriangleIntersect(start, vector, (*t)[i], (*t)[i + 1], (*t)[i + 2], hit) &&
        (best < 0 || hit < bestT)) {
      best = i;
      bestT = hit;
    }
  }
  if (best < 0) return false;
  // The hit point is built in local space from the ray parameter and then taken back to world
  // space.
  const TVector3f local{float(start.X + double(bestT) * vector.X),
                        float(start.Y + double(bestT) * vector.Y),
                        float(start.Z + double(bestT) * vector.Z)};
  if (intersectPoint) *intersectPoint = PointMake(TransformPoint(local, AbsoluteMatrix()));
  if (intersectNormal) {
    // The normal follows the triangle's winding, (v1 - v0) x (v2 - v0), so flipping the winding
    // flips the normal.
    const TVector3f n = CrossProduct(SubtractVector((*t)[best + 1], (*t)[best]),
                                     SubtractVector((*t)[best + 2], (*t)[best]));
    *intersectNormal = VectorMake(NormalToAbsolute(Normalized(n), inv), 0);
  }
  return true;
}

bool TGLBaseMesh::PointInObject(const TVector3f& point) {
  const TVector3f local = AbsoluteToLocal(point);
  for (int i = 0; i < FMeshObjects->Count(); ++i)
    if ((*FMeshObjects)[i]->PointInObject(local)) return true;
  return false;
}

void TGLBaseMesh::StructureChanged() {
  // Marks both cached extents as stale and drops the material cache, then re-prepares the mesh
  // objects before the base is notified.
  FAxisAlignedDimensionsCache.X = -1;
  FBaryCenterOffsetChanged = true;
  DropMaterialLibraryCache();
  FMeshObjects->Prepare();
  TGLWorldObject::StructureChanged();
}

void TGLBaseMesh::StructureChangedNoPrepare() {
  // Notifies only the base: the caches and the mesh object preparation stay as they were.
  TGLWorldObject::StructureChanged();
}

void TGLBaseMesh::PrepareBuildList(TGLRenderContextInfo& rci) {
  FMeshObjects->PrepareBuildList(rci);
  // Lightmap materials are readied together with the mesh objects' build lists.
  if (FLightmapLibrary)
    for (const auto& m : FLightmapLibrary->Materials()) m->Material().PrepareBuildList();
}

void TGLBaseMesh::BuildList(TGLRenderContextInfo& rci) {
  FMeshObjects->BuildList(rci);
}

namespace {

// Keeps regular textures off the second unit while a mesh's lightmaps use it.
class TSecondUnitReservation {
 public:
  // Reserves the unit only when a lightmap library is set. Because the release is in the
  // destructor, it also happens when rendering exits early.
  TSecondUnitReservation(TGLStateCache& states, bool reserve)
      : FLayer(reserve ? &states.Multitexture() : nullptr) {
    if (FLayer) FLayer->ForbidSecondTextureUnit();
  }
  ~TSecondUnitReservation() {
    if (FLayer) FLayer->AllowSecondTextureUnit();
  }
  TSecondUnitReservation(const TSecondUnitReservation&) = delete;
  TSecondUnitReservation& operator=(const TSecondUnitReservation&) = delete;

 private:
  // Null when nothing was reserved.
  TGLMultitexture* FLayer;
};

}  // namespace

void TGLBaseMesh::DoRender(TGLRenderContextInfo& rci, bool renderSelf, bool renderChildren) {
  if (renderSelf) {
    TSecondUnitReservation reservation(*rci.GLStates, FLightmapLibrary != nullptr);
    TGLStateCache& states = *rci.GLStates;
    // The current winding is saved so that it can be restored after drawing.
    const TGLFaceWinding winding = states.FrontFace();
    const bool invert = FNormalsOrientation == TGLMeshNormalsOrientation::mnoInvert;
    if (invert)
      states.SetFrontFace(winding == fwCounterClockWise ? fwClockWise : fwCounterClockWise);
    // With materials ignored, neither library is put into the context and no material is applied.
    if (rci.IgnoreMaterials) {
      RenderSelf(rci);
    } else {
      if (FUseMeshMaterials && FMaterialLibrary) {
        PrepareMaterialLibraryCache();
        rci.MaterialLibrary = FMaterialLibrary;
      } else {
        rci.MaterialLibrary = nullptr;
      }
      rci.LightMapLibrary = FLightmapLibrary;
      // The build list is prepared when amalgamating, or when there is no list handle yet and the
      // object is not drawn directly.
      if (rci.Amalgamating || (!ListHandleAllocated() && !(FObjectStyle & osDirectDraw)))
        PrepareBuildList(rci);
      Material().Apply(rci);
      // Material().UnApply returning true asks for another pass, so the geometry is drawn once per
      // material pass.
      do {
        if ((FObjectStyle & osDirectDraw) || rci.Amalgamating || FUseMeshMaterials)
          BuildList(rci);
        else
          RenderSelf(rci);
      } while (Material().UnApply(rci));
      // Reset so that objects rendered afterwards do not inherit this mesh's library.
      rci.MaterialLibrary = nullptr;
    }
    if (invert) states.SetFrontFace(winding);
  }
  // Children are drawn after the winding has been restored and the second unit released.
  if (renderChildren) RenderChildren(0, Count() - 1, rci);
}

}  // namespace ukh
