// TGLFreeForm: the mesh object of the level, a scene object whose geometry is read from a
// model file. It adds an octree of its triangles, built on request (or by the first query that
// needs it) and dropped on every structure change, for ray casts, inside tests and
// triangle-exact collision.
#pragma once

#include <memory>
#include <vector>

#include "engine/mesh/GLBaseMesh.h"
#include "engine/mesh/GLOctree.h"

namespace ukh {

class TGLFreeForm : public TGLBaseMesh {
 public:
  explicit TGLFreeForm(TComponent* owner = nullptr);
  ~TGLFreeForm() override;
  std::unique_ptr<TGLBaseSceneObject> CreateNew(TComponent* owner) const override {
    return NewLike(*this, owner);
  }

  static constexpr int cDefaultOctreeDepth = 3;
  // (Re)builds the octree over every mesh object's triangles, in the mesh's coordinates.
  void BuildOctree(int treeDepth = cDefaultOctreeDepth);
  // The octree, or none until one is built.
  const TGLOctree* Octree() const { return FOctree.get(); }
  // The octree, built with the default depth when there is none.
  const TGLOctree& EnsureOctree();

  // Ray casts in world coordinates: the nearest triangle the ray start + t * vector (t >= 0)
  // meets, its point, the unit normal of its front face and the mesh object it belongs to.
  // The free form's ray cast is the octree's.
  bool OctreeRayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                              TVector4f* intersectPoint = nullptr,
                              TVector4f* intersectNormal = nullptr,
                              TGLMeshObject** meshObject = nullptr);
  bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                        TVector4f* intersectPoint = nullptr,
                        TVector4f* intersectNormal = nullptr) override;
  // Whether a triangle of the mesh meets `box`, given in the coordinates of the object whose
  // absolute matrix is `objMatrix` (and its inverse `invObjMatrix`).
  bool OctreeAABBIntersect(const TAABB& box, const TMatrix4f& objMatrix,
                           const TMatrix4f& invObjMatrix);
  // Whether the triangle, in world coordinates, meets a triangle of the mesh.
  bool OctreeTriangleIntersect(const TVector3f& a, const TVector3f& b, const TVector3f& c);
  // Whether the world point is inside the mesh as a whole: within its extents and behind an
  // odd number of its triangles along a fixed ray. Meant for closed meshes; PointInObject asks
  // each mesh object instead, which also answers for closed parts that overlap.
  bool OctreePointInMesh(const TVector3f& point);

  void StructureChanged() override;

 private:
  std::unique_ptr<TGLOctree> FOctree;
  // The octree's first triangle of each mesh object, in list order.
  std::vector<int32_t> FOctreeFirstTriangle;
};

}  // namespace ukh
