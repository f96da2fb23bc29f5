// Building the octree and walking it for ray casts, box tests and triangle tests.
#include "engine/mesh/GLOctree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/math/Intersect.h"

namespace ukh {

namespace {

// Each axis is compared as a closed interval, so boxes that only touch count as meeting, for
// example a.Max.x = 1 against b.Min.x = 1.
bool BoxesMeet(const TAABB& a, const TAABB& b) {
  for (int i = 0; i < 3; ++i)
    if (a.Max[i] < b.Min[i] || b.Max[i] < a.Min[i]) return false;
  return true;
}

TAABB TriangleBox(const TVector3f& a, const TVector3f& b, const TVector3f& c) {
  TAABB box{a, a};
  AABBUnion(box, {b, b});
  AABBUnion(box, {c, c});
  return box;
}

// Bit i of `octant` picks the upper half along axis i. Octant 5 (binary 101) is the upper half in
// x and z and the lower half in y; octant 0 is the lower half on every axis.
TAABB Octant(const TAABB& box, int octant) {
  TAABB r;
  for (int i = 0; i < 3; ++i) {
    const float mid = box.Min[i] + (box.Max[i] - box.Min[i]) * 0.5f;
    const bool high = (octant >> i) & 1;
    r.Min[i] = high ? mid : box.Min[i];
    r.Max[i] = high ? box.Max[i] : mid;
  }
  return r;
}

}  // namespace

TGLOctree::TGLOctree(std::vector<TVector3f> triangles, int depth)
    : FDepth(std::clamp(depth, 0, cMaxDepth)), FTriangles(std::move(triangles)) {
  // The vertex list is cut to whole triangles, so 10 vertices keep 9.
  FTriangles.resize(FTriangles.size() / 3 * 3);
  const float inf = std::numeric_limits<float>::infinity();
  // An inverted infinite box lets the first union take the first triangle's box exactly.
  FBounds = {{inf, inf, inf}, {-inf, -inf, -inf}};
  std::vector<int32_t> all;
  all.reserve(FTriangles.size() / 3);
  for (size_t i = 0; i < FTriangles.size(); i += 3) {
    const TAABB box = TriangleBox(FTriangles[i], FTriangles[i + 1], FTriangles[i + 2]);
    // A triangle with a coordinate that is not finite can meet nothing; leaving it out keeps
    // the bounds finite.
    bool finite = true;
    for (int k = 0; k < 3; ++k) finite &= std::isfinite(box.Min[k]) && std::isfinite(box.Max[k]);
    if (!finite) continue;
    AABBUnion(FBounds, box);
    all.push_back(int32_t(i / 3));
  }
  if (all.empty()) {
    // With no usable triangle, the root becomes an empty leaf and FIndices stays empty, which
    // every query checks first.
    FBounds = {{0, 0, 0}, {0, 0, 0}};
  } else {
    // Padded so that triangles in the bounding planes lie inside the leaves' boxes even after
    // the rounding of the octant midpoints.
    for (int k = 0; k < 3; ++k) {
      // For x from 0 to 10, pad = 10 * 1e-4 + 1e-6 * 10 + 1e-30 ≈ 0.00101. The 1e-30 term keeps
      // the pad positive for a flat axis lying at zero.
      const float pad = (FBounds.Max[k] - FBounds.Min[k]) * 1e-4f +
                        1e-6f * std::max(std::fabs(FBounds.Min[k]), std::fabs(FBounds.Max[k])) +
                        1e-30f;
      FBounds.Min[k] -= pad;
      FBounds.Max[k] += pad;
    }
  }
  FNodes.push_back(TNode{FBounds});
  Build(0, all, 0);
}

void TGLOctree::Build(int32_t node, std::vector<int32_t>& candidates, int level) {
  // Each leaf's triangles are appended as one run, so FirstIndex and IndexCount address them. Only
  // the root can arrive here with no candidates, because children are made only for non-empty
  // octants.
  if (level == FDepth || candidates.empty()) {
    FNodes[size_t(node)].FirstIndex = int32_t(FIndices.size());
    FNodes[size_t(node)].IndexCount = int32_t(candidates.size());
    FIndices.insert(FIndices.end(), candidates.begin(), candidates.end());
    return;
  }
  // The box is copied by value because the push_backs below can reallocate FNodes.
  const TAABB box = FNodes[size_t(node)].Box;
  std::vector<int32_t> parts[8];
  uint8_t mask = 0;
  for (int o = 0; o < 8; ++o) {
    const TAABB child = Octant(box, o);
    for (const int32_t t : candidates) {
      const TVector3f* v = &FTriangles[size_t(t) * 3];
      // A triangle crossing an octant border is filed in every octant it overlaps.
      if (TriangleAABBOverlap(v[0], v[1], v[2], child)) parts[o].push_back(t);
    }
    if (!parts[o].empty()) mask = uint8_t(mask | (1u << o));
  }
  // The parent's list is freed before recursing, so at most one level's lists per path are held at
  // once.
  candidates.clear();
  candidates.shrink_to_fit();
  const int32_t first = int32_t(FNodes.size());
  FNodes[size_t(node)].FirstChild = first;
  FNodes[size_t(node)].ChildMask = mask;
  // All siblings are appended as one block before any recursion, so FirstChild plus a count of set
  // mask bits reaches each child. Grandchildren go after the whole block.
  for (int o = 0; o < 8; ++o)
    if (mask & (1u << o)) FNodes.push_back(TNode{Octant(box, o)});
  int32_t child = first;
  for (int o = 0; o < 8; ++o)
    if (mask & (1u << o)) Build(child++, parts[o], level + 1);
}

int TGLOctree::LeafCount() const {
  return int(
      std::count_if(FNodes.begin(), FNodes.end(), [](const TNode& n) { return n.FirstChild < 0; }));
}

template <class F>
void TGLOctree::ForEachLeafMeeting(const TAABB& box, F&& f) const {
  if (FIndices.empty()) return;
  // Depth first, each level of the current path leaves at most eight pending entries, so 8 *
  // (cMaxDepth + 1) entries bound the stack.
  int32_t stack[8 * (cMaxDepth + 1)];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const TNode& n = FNodes[size_t(stack[--top])];
    if (!BoxesMeet(n.Box, box)) continue;
    if (n.FirstChild < 0) {
      f(n);
      continue;
    }
    // The number of set mask bits equals the number of children made.
    const int children = std::popcount(unsigned(n.ChildMask));
    for (int c = 0; c < children; ++c) stack[top++] = n.FirstChild + c;
  }
}

// ---- ray casts ---------------------------------------------------------------------------

void TGLOctree::RayWalk(int32_t node, const TVector3f& start, const TVector3f& vector,
                        THit& best) const {
  const TNode& n = FNodes[size_t(node)];
  if (n.FirstChild < 0) {
    for (int32_t i = 0; i < n.IndexCount; ++i) {
      const int32_t tri = FIndices[size_t(n.FirstIndex + i)];
      const TVector3f* v = &FTriangles[size_t(tri) * 3];
      float t;
      if (RayTriangleIntersect(start, vector, v[0], v[1], v[2], t) &&
          (best.Triangle < 0 || t < best.T)) {
        best.T = t;
        best.Triangle = tri;
      }
    }
    return;
  }
  // Children nearest first, so that a hit ends the walk of every child entered beyond it.
  struct TEntry {
    double T;
    int32_t Node;
  } entries[8];
  int count = 0;
  const int children = std::popcount(unsigned(n.ChildMask));
  for (int c = 0; c < children; ++c) {
    double tIn, tOut;
    if (RayAABBIntersect(start, vector, FNodes[size_t(n.FirstChild + c)].Box, tIn, tOut))
      entries[count++] = {std::max(tIn, 0.0), n.FirstChild + c};
  }
  for (int i = 1; i < count; ++i)  // eight at most: an insertion sort
    for (int j = i; j > 0 && entries[j].T < entries[j - 1].T; --j)
      std::swap(entries[j], entries[j - 1]);
  for (int i = 0; i < count; ++i) {
    // A triangle may reach past its leaf's box, so only children entered beyond the best hit are
    // skipped. Children entered before it are still walked.
    if (best.Triangle >= 0 && entries[i].T > best.T) break;
    RayWalk(entries[i].Node, start, vector, best);
  }
}

bool TGLOctree::RayCastIntersect(const TVector3f& start, const TVector3f& vector, THit* hit) const {
  if (FIndices.empty()) return false;
  double tIn, tOut;
  if (!RayAABBIntersect(start, vector, FBounds, tIn, tOut)) return false;
  THit best;
  RayWalk(0, start, vector, best);
  if (best.Triangle < 0) return false;
  if (hit) {
    const TVector3f* v = &FTriangles[size_t(best.Triangle) * 3];
    // The point is formed in double from T, then rounded once to float.
    best.Point = {float(start.X + double(best.T) * vector.X),
                  float(start.Y + double(best.T) * vector.Y),
                  float(start.Z + double(best.T) * vector.Z)};
    // The normal follows the winding: (v1 - v0) × (v2 - v0).
    best.Normal = Normalized(CrossProduct(SubtractVector(v[1], v[0]), SubtractVector(v[2], v[0])));
    *hit = best;
  }
  return true;
}

int TGLOctree::RayCastCount(const TVector3f& start, const TVector3f& vector) const {
  std::vector<int32_t> hits;
  int32_t stack[8 * (cMaxDepth + 1)];
  int top = 0;
  if (!FIndices.empty()) stack[top++] = 0;
  while (top > 0) {
    const TNode& n = FNodes[size_t(stack[--top])];
    double tIn, tOut;
    if (!RayAABBIntersect(start, vector, n.Box, tIn, tOut)) continue;
    if (n.FirstChild >= 0) {
      const int children = std::popcount(unsigned(n.ChildMask));
      for (int c = 0; c < children; ++c) stack[top++] = n.FirstChild + c;
      continue;
    }
    for (int32_t i = 0; i < n.IndexCount; ++i) {
      const int32_t tri = FIndices[size_t(n.FirstIndex + i)];
      const TVector3f* v = &FTriangles[size_t(tri) * 3];
      float t;
      if (RayTriangleIntersect(start, vector, v[0], v[1], v[2], t)) hits.push_back(tri);
    }
  }
  // A triangle filed in several leaves is counted once per leaf it is found in. For example, hits
  // {4, 7, 4} sort to {4, 4, 7} and count 2.
  std::sort(hits.begin(), hits.end());
  return int(std::unique(hits.begin(), hits.end()) - hits.begin());
}

// ---- boxes and triangles -----------------------------------------------------------------

void TGLOctree::GetTrianglesFromNodesIntersectingAABB(const TAABB& box,
                                                      std::vector<int32_t>& out) const {
  out.clear();
  ForEachLeafMeeting(box, [&](const TNode& n) {
    out.insert(out.end(), FIndices.begin() + n.FirstIndex,
               FIndices.begin() + n.FirstIndex + n.IndexCount);
  });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool TGLOctree::AABBIntersect(const TAABB& box, const TMatrix4f& boxToOctree,
                              const TMatrix4f& octreeToBox) const {
  TVector3f corners[8];
  AABBToCorners(box, corners);
  // The box of the eight transformed corners contains the transformed box, so the leaf search
  // cannot miss a candidate.
  TAABB local{TransformPoint(corners[0], boxToOctree), TransformPoint(corners[0], boxToOctree)};
  for (int i = 1; i < 8; ++i) {
    const TVector3f p = TransformPoint(corners[i], boxToOctree);
    AABBUnion(local, {p, p});
  }
  std::vector<int32_t> candidates;
  GetTrianglesFromNodesIntersectingAABB(local, candidates);
  for (const int32_t tri : candidates) {
    const TVector3f* v = &FTriangles[size_t(tri) * 3];
    // The exact test runs in the box's own coordinates, with the candidate triangles carried back
    // there.
    if (TriangleAABBOverlap(TransformPoint(v[0], octreeToBox), TransformPoint(v[1], octreeToBox),
                            TransformPoint(v[2], octreeToBox), box))
      return true;
  }
  return false;
}

bool TGLOctree::TriangleIntersect(const TVector3f& a, const TVector3f& b,
                                  const TVector3f& c) const {
  bool found = false;
  ForEachLeafMeeting(TriangleBox(a, b, c), [&](const TNode& n) {
    // Traversal tests only the query triangle's bounding box; this finer test skips leaves that
    // the triangle itself misses.
    if (found || !TriangleAABBOverlap(a, b, c, n.Box)) return;
    for (int32_t i = 0; i < n.IndexCount && !found; ++i) {
      const TVector3f* v = &FTriangles[size_t(FIndices[size_t(n.FirstIndex + i)]) * 3];
      found = TrianglesIntersect(a, b, c, v[0], v[1], v[2]);
    }
  });
  return found;
}

}  // namespace ukh
