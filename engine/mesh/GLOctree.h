// TGLOctree: a free form's triangles filed by place, so that ray casts and collision tests
// look only at the triangles near the ray or the other shape. Built over a copy of the
// triangles in the mesh's own coordinates; each leaf lists the triangles that meet its box (a
// triangle may sit in several leaves). Nodes without triangles are not made.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/AABB.h"

namespace ukh {

class TGLOctree {
 public:
  // The nearest hit of a ray cast, in the octree's coordinates.
  struct THit {
    float T = 0;            // ray parameter (in units of the ray's vector)
    TVector3f Point;        // start + T * vector
    TVector3f Normal;       // unit normal of the triangle hit, from its winding
    int32_t Triangle = -1;  // index into Triangles()
  };

  // `triangles` holds three vertices per triangle (a trailing partial triangle is ignored).
  // A depth of 0 makes the root the only leaf; depths above cMaxDepth are clamped to it.
  TGLOctree(std::vector<TVector3f> triangles, int depth);
  static constexpr int cMaxDepth = 8;

  int Depth() const { return FDepth; }
  // The box the root covers: the triangles' box, padded a little.
  const TAABB& Bounds() const { return FBounds; }
  int TriangleCount() const { return int(FTriangles.size() / 3); }
  const std::vector<TVector3f>& Triangles() const { return FTriangles; }
  int NodeCount() const { return int(FNodes.size()); }
  int LeafCount() const;

  // The nearest triangle the ray start + t * vector (t >= 0) meets.
  bool RayCastIntersect(const TVector3f& start, const TVector3f& vector, THit* hit) const;
  // How many distinct triangles the ray (t >= 0) crosses, for inside tests by parity.
  int RayCastCount(const TVector3f& start, const TVector3f& vector) const;
  // The triangles of every leaf whose box meets `box`, each once, in ascending order.
  void GetTrianglesFromNodesIntersectingAABB(const TAABB& box, std::vector<int32_t>& out) const;
  // Whether a triangle of the octree meets `box`, a box given in the coordinates of another
  // object: `boxToOctree` carries that object's coordinates into the octree's and
  // `octreeToBox` back. Exact for any affine pair (scaled, rotated or sheared boxes).
  bool AABBIntersect(const TAABB& box, const TMatrix4f& boxToOctree,
                     const TMatrix4f& octreeToBox) const;
  // Whether the triangle (in the octree's coordinates) meets one of the octree's.
  bool TriangleIntersect(const TVector3f& a, const TVector3f& b, const TVector3f& c) const;

 private:
  struct TNode {
    TAABB Box;
    int32_t FirstChild = -1;  // children are consecutive; -1 for a leaf
    uint8_t ChildMask = 0;    // which of the eight octants exist, in octant order
    int32_t FirstIndex = 0;   // a leaf's range in FIndices
    int32_t IndexCount = 0;
  };
  void Build(int32_t node, std::vector<int32_t>& candidates, int level);
  template <class F>
  void ForEachLeafMeeting(const TAABB& box, F&& f) const;
  void RayWalk(int32_t node, const TVector3f& start, const TVector3f& vector, THit& best) const;

  int FDepth;
  TAABB FBounds;
  std::vector<TVector3f> FTriangles;
  std::vector<TNode> FNodes;
  std::vector<int32_t> FIndices;
};

}  // namespace ukh
