// The free form's octree and the queries that run on it.
#include "engine/mesh/GLFreeForm.h"

#include <algorithm>

#include "engine/math/Intersect.h"

namespace ukh {

TGLFreeForm::TGLFreeForm(TComponent* owner) : TGLBaseMesh(owner) {
  // A free form uses the materials of its mesh objects by default.
  SetUseMeshMaterials(true);
}

TGLFreeForm::~TGLFreeForm() = default;

void TGLFreeForm::BuildOctree(int treeDepth) {
  // The mesh objects' triangles one after another, as the list extracts them, remembering
  // where each object's start so a hit can name its object.
  std::vector<TVector3f> vertices;
  // Start indices count triangles, not vertices.
  FOctreeFirstTriangle.clear();
  for (int i = 0; i < MeshObjects().Count(); ++i) {
    // An object starts at the number of triangles before it: if object 0 has 4 triangles, object 1
    // starts at 4.
    FOctreeFirstTriangle.push_back(int32_t(vertices.size() / 3));
    const std::unique_ptr<TGLAffineVectorList> part = MeshObjects()[i]->ExtractTriangles();
    // Trailing vertices that do not complete a triangle are dropped, so each object's start index
    // stays a whole triangle count.
    vertices.insert(vertices.end(), part->List(),
                    part->List() + (part->Count() - part->Count() % 3));
  }
  FOctree = std::make_unique<TGLOctree>(std::move(vertices), treeDepth);
}

const TGLOctree& TGLFreeForm::EnsureOctree() {
  // The octree is built on first use and then reused until StructureChanged drops it.
  if (!FOctree) BuildOctree();
  return *FOctree;
}

void TGLFreeForm::StructureChanged() {
  // Dropping the octree makes the next query rebuild it from the new geometry.
  FOctree.reset();
  TGLBaseMesh::StructureChanged();
}

bool TGLFreeForm::OctreeRayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                         TVector4f* intersectPoint, TVector4f* intersectNormal,
                                         TGLMeshObject** meshObject) {
  const TGLOctree& octree = EnsureOctree();
  const TMatrix4f& inv = InvAbsoluteMatrix();
  // The ray is moved into the mesh's local space; its direction is given w 0, so the translation
  // does not apply to it.
  const TVector3f start = TransformPoint(AffineVector(rayStart), inv);
  const TVector3f vector =
      AffineVector(TransformVector(VectorMake(AffineVector(rayVector), 0), inv));
  TGLOctree::THit hit;
  if (!octree.RayCastIntersect(start, vector, &hit)) return false;
  // The hit is moved back to world space with the absolute matrix, and the normal with the inverse
  // matrix.
  if (intersectPoint) *intersectPoint = PointMake(TransformPoint(hit.Point, AbsoluteMatrix()));
  if (intersectNormal) *intersectNormal = VectorMake(NormalToAbsolute(hit.Normal, inv), 0);
  if (meshObject) {
    // The last object starting at or before the triangle; objects without any are passed over.
    const auto after =
        std::upper_bound(FOctreeFirstTriangle.begin(), FOctreeFirstTriangle.end(), hit.Triangle);
    *meshObject = MeshObjects()[int(after - FOctreeFirstTriangle.begin()) - 1];
  }
  return true;
}

bool TGLFreeForm::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                   TVector4f* intersectPoint, TVector4f* intersectNormal) {
  return OctreeRayCastIntersect(rayStart, rayVector, intersectPoint, intersectNormal);
}

bool TGLFreeForm::OctreeAABBIntersect(const TAABB& box, const TMatrix4f& objMatrix,
                                      const TMatrix4f& invObjMatrix) {
  const TGLOctree& octree = EnsureOctree();
  // The box's matrix is carried into the mesh's local space and back, so the octree can test
  // against it in its own coordinates.
  return octree.AABBIntersect(box, MultiplyMatrices(objMatrix, InvAbsoluteMatrix()),
                              MultiplyMatrices(AbsoluteMatrix(), invObjMatrix));
}

bool TGLFreeForm::OctreeTriangleIntersect(const TVector3f& a, const TVector3f& b,
                                          const TVector3f& c) {
  const TGLOctree& octree = EnsureOctree();
  const TMatrix4f& inv = InvAbsoluteMatrix();
  return octree.TriangleIntersect(TransformPoint(a, inv), TransformPoint(b, inv),
                                  TransformPoint(c, inv));
}

bool TGLFreeForm::OctreePointInMesh(const TVector3f& point) {
  const TGLOctree& octree = EnsureOctree();
  const TVector3f p = AbsoluteToLocal(point);
  const TAABB& b = octree.Bounds();
  // A point outside the octree's bounds is rejected before any ray is cast.
  for (int i = 0; i < 3; ++i)
    if (!(p[i] >= b.Min[i] && p[i] <= b.Max[i])) return false;
  // An odd number of crossings along the fixed direction means the point is inside the mesh.
  return octree.RayCastCount(p, cParityRayDirection) % 2 == 1;
}

}  // namespace ukh
