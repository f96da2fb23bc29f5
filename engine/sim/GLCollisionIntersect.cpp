// Pair tests by bounding mode. Scale reaches the point and box tests only through the
// absolute matrices; the half-extents compared against are the unscaled ones.
#include "engine/sim/GLCollisionIntersect.h"

#include <cmath>

#include <vector>

#include "engine/mesh/GLFreeForm.h"
#include "engine/scene/GLBaseSceneObject.h"

namespace ukh {
namespace {

using M = TCollisionBoundingMode;

// `a`'s absolute position in `b`'s local frame, all four components.
TVector4f PositionIn(TGLBaseSceneObject& a, TGLBaseSceneObject& b) {
  // Only the X, Y and Z of the result are read by the tests below; the ellipsoid test zeroes W
  // itself.
  return TransformVector(a.AbsolutePosition(), b.InvAbsoluteMatrix());
}

TVector4f Divide(const TVector4f& v, const TVector4f& d) {
  // Floating-point exceptions are masked: a zero extent gives an infinity or not-a-number,
  // which the callers' comparisons handle as each test states.
  return {v.X / d.X, v.Y / d.Y, v.Z / d.Z, v.W / d.W};
}

float Radius(TGLBaseSceneObject& o) {
  // The bounding radius is the length of the object's scaled dimension vector, so it grows with
  // the box's diagonal and not with its largest side.
  return VectorLength(o.AxisAlignedDimensions());
}

double Sqr(double x) {
  return x * x;
}

// Between the two bounds inclusive, whichever of them is the larger.
bool Between(float v, float bound1, float bound2) {
  // Order-free range check: v = 2 with bounds 3 and 1 passes on the second clause; a not-a-number
  // v fails both clauses.
  return (v >= bound1 && v <= bound2) || (v >= bound2 && v <= bound1);
}

// For each axis the edge spans, finds where it meets the box's two face planes on that axis and
// checks that the crossing lies within that face. For example, p0 = (-2,0,0) and p1 = (2,0,0)
// against the box [-1,1] on every axis: plane 1 gives t = 3/4 at (1,0,0), which is inside, so the
// result is true.
bool EdgeCrossesBox(const TVector3f& p0, const TVector3f& p1, const TAABB& b) {
  const TVector3f d = SubtractVector(p1, p0);
  for (int i = 0; i < 3; ++i) {
    // An edge with no extent on this axis runs parallel to its planes, so it cannot cross them,
    // and skipping it also avoids dividing by zero.
    if (d[i] == 0) continue;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    for (const float plane : {b.Max[i], b.Min[i]}) {
      const float t = float((double(plane) - p0[i]) / d[i]);
      // Written negated so that a not-a-number t is skipped along with crossings beyond either end
      // of the edge.
      if (!(t >= 0 && t <= 1)) continue;
      const float sj = float(p0[j] + double(t) * d[j]);
      const float sk = float(p0[k] + double(t) * d[k]);
      if (Between(sj, b.Min[j], b.Max[j]) && Between(sk, b.Min[k], b.Max[k])) return true;
    }
  }
  return false;
}

TAABB HalfExtentsBox(const TVector4f& h) {
  return {{-h.X, -h.Y, -h.Z}, {h.X, h.Y, h.Z}};
}

// Both directions are needed. When b lies wholly inside a, no corner or edge of a reaches b, but
// b's corners lie in a.
bool BoxesThroughCrossMatrices(TGLBaseSceneObject& a, TGLBaseSceneObject& b, const TAABB& boxA,
                               const TAABB& boxB) {
  return OneSidedBoxTest(boxA, MultiplyMatrices(a.AbsoluteMatrix(), b.InvAbsoluteMatrix()), boxB) ||
         OneSidedBoxTest(boxB, MultiplyMatrices(b.AbsoluteMatrix(), a.InvAbsoluteMatrix()), boxA);
}

}  // namespace

// The corners are transformed as TransformVector takes a point: three products and the
// translation summed in double, rounded once. A corner's products are those of its bounds on
// each axis, so the six products serve all eight corners; the result is the same to the bit.
bool OneSidedBoxTest(const TAABB& a, const TMatrix4f& aToB, const TAABB& b) {
  using namespace simd;
  const TF4 mx = Load(aToB.X), my = Load(aToB.Y), mz = Load(aToB.Z), mw = Load(aToB.W);
  // Index 0 is the min bound and 1 is the max bound; each entry holds that bound times the matrix
  // row, split into its low and high halves.
  const TD2 x[2][2] = {{Splat(a.Min.X) * Low(mx), Splat(a.Min.X) * High(mx)},
                       {Splat(a.Max.X) * Low(mx), Splat(a.Max.X) * High(mx)}};
  const TD2 y[2][2] = {{Splat(a.Min.Y) * Low(my), Splat(a.Min.Y) * High(my)},
                       {Splat(a.Max.Y) * Low(my), Splat(a.Max.Y) * High(my)}};
  const TD2 z[2][2] = {{Splat(a.Min.Z) * Low(mz), Splat(a.Min.Z) * High(mz)},
                       {Splat(a.Max.Z) * Low(mz), Splat(a.Max.Z) * High(mz)}};
  const TD2 w[2] = {Low(mw), High(mw)};
  // Corner order: (min,min,min), (max,min,min), (max,max,min), (min,max,min), then at max Z.
  static constexpr int cX[8] = {0, 1, 1, 0, 0, 1, 1, 0}, cY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  const TF4 low = {b.Min.X, b.Min.Y, b.Min.Z, 0}, high = {b.Max.X, b.Max.Y, b.Max.Z, 0};
  TVector3f p[8];
  for (int c = 0; c < 8; ++c) {
    // c = 6 gives i = 1, j = 1, k = 1, the corner (max,max,max); corners 0 to 3 take min Z and 4
    // to 7 take max Z.
    const int i = cX[c], j = cY[c], k = c >> 2;
    const TF4 q = Join(x[i][0] + y[j][0] + z[k][0] + w[0], x[i][1] + y[j][1] + z[k][1] + w[1]);
    // Only the X, Y and Z lanes must be in bounds; the fourth lane is masked off. A corner inside
    // ends the test before the edges are built.
    if ((InBounds(q, low, high) & 7) == 7) return true;
    p[c] = {q[0], q[1], q[2]};
  }
  static constexpr int cEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : cEdges)
    if (EdgeCrossesBox(p[e[0]], p[e[1]], b)) return true;
  return false;
}

bool FastCheckPointVsPoint(TGLBaseSceneObject& a, TGLBaseSceneObject& b) {
  const float d2 = b.SqrDistanceTo(a.AbsoluteAffinePosition());
  // Touching means within 0.001 (the root of 1e-6). A not-a-number distance also counts as
  // contact.
  return !(d2 > 1e-6f);
}

bool FastCheckPointVsSphere(TGLBaseSceneObject& p, TGLBaseSceneObject& s) {
  const float r = Radius(s);
  // Only the sphere has a radius. A point at distance 2 from a sphere of radius 2 touches, because
  // the bound is inclusive.
  return s.SqrDistanceTo(p.AbsoluteAffinePosition()) <= Sqr(r);
}

bool FastCheckPointVsEllipsoid(TGLBaseSceneObject& p, TGLBaseSceneObject& e) {
  // The inverse matrix takes out e's scale, so the unscaled dimensions are the right divisor.
  TVector4f v = Divide(PositionIn(p, e), e.AxisAlignedDimensionsUnscaled());
  v.W = 0;
  return NormExt(v.X, v.Y, v.Z) <= 1;
}

bool FastCheckPointVsCube(TGLBaseSceneObject& p, TGLBaseSceneObject& c) {
  const TVector4f v = Divide(PositionIn(p, c), c.AxisAlignedDimensionsUnscaled());
  // A point at local (0.5,-2,0) with half-extents (1,1,1) gives a largest ratio of 2, so it is
  // outside. A 0/0 ratio is not-a-number and passes as inside.
  return !(MaxAbsXYZ(v) > 1);
}

bool FastCheckSphereVsSphere(TGLBaseSceneObject& s1, TGLBaseSceneObject& s2) {
  // The radii are summed in double. Radii 1 and 2 with centres 3 apart give 9 <= 9, which counts
  // as contact.
  const double r = double(Radius(s1)) + Radius(s2);
  return s1.SqrDistanceTo(s2.AbsoluteAffinePosition()) <= r * r;
}

bool FastCheckSphereVsEllipsoid(TGLBaseSceneObject& s, TGLBaseSceneObject& e) {
  const float r = Radius(s);
  const TVector4f d = e.AxisAlignedDimensions();
  const TVector4f v = PositionIn(s, e);
  const TVector4f scale = e.Scale().AsVector();
  double sum = 0;
  // Per axis, the local offset is divided by the scaled dimension plus the sphere's radius and
  // multiplied by the scale. With scale 1, d.X = 2 and r = 1, a centre at local (3,0,0) sums
  // exactly 1 and touches.
  for (int i = 0; i < 3; ++i) sum += Sqr(float(v[i] / (double(d[i]) + r)) * double(scale[i]));
  return sum <= 1;
}

bool FastCheckSphereVsCube(TGLBaseSceneObject& s, TGLBaseSceneObject& c) {
  const TVector4f p = PositionIn(s, c);
  const TVector4f scale = c.Scale().AsVector();
  const TVector4f d = c.AxisAlignedDimensions();
  float v[3];
  // The distance beyond the cube's scaled face on each axis; a positive value means the centre is
  // outside on that axis.
  for (int i = 0; i < 3; ++i) v[i] = float(std::fabs(double(p[i])) * scale[i] - d[i]);
  const double r = Radius(s);
  double sum = 0;
  int outside = 0;
  for (float x : v)
    if (x > 0) {
      ++outside;
      sum += Sqr(x);
    }
  // Two or three axes outside means the nearest feature is an edge or a corner, measured as a
  // Euclidean distance. One axis means a face, measured by that axis alone. None means the centre
  // is inside. For example, v = (1,1,-1) with r = 1.5 gives 2 <= 2.25, so they touch.
  switch (outside) {
    case 3:
    case 2:
      return sum <= r * r;
    case 1:
      for (float x : v)
        if (x > 0) return x <= r;
      return false;
    default:
      return true;
  }
}

bool FastCheckEllipsoidVsEllipsoid(TGLBaseSceneObject& e1, TGLBaseSceneObject& e2) {
  const TVector4f p = Divide(PositionIn(e1, e2), e2.AxisAlignedDimensions());
  const TVector4f q = Divide(PositionIn(e2, e1), e1.AxisAlignedDimensions());
  // Each centre is taken in the other's frame and scaled by the other's dimensions; the two
  // results together must not exceed 2.
  return NormExt(p.X, p.Y, p.Z) + NormExt(q.X, q.Y, q.Z) <= 2;
}

bool FastCheckEllipsoidVsCube(TGLBaseSceneObject& e, TGLBaseSceneObject& c) {
  const float r = Radius(e);
  const TVector4f d = c.AxisAlignedDimensionsUnscaled();
  const TVector4f v = PositionIn(e, c);
  double sum = 0;
  // The ellipsoid counts as a sphere of its radius, and the cube's unscaled extents grow by that
  // radius. With d = (1,1,1) and r = 1, a centre at (2,0,0) sums exactly 1.
  for (int i = 0; i < 3; ++i) sum += Sqr(float(v[i] / (double(d[i]) + r)));
  return sum <= 1;
}

bool FastCheckCubeVsCube(TGLBaseSceneObject& a, TGLBaseSceneObject& b) {
  // Half-extents without scale; scale enters only through the cross matrices.
  const TAABB boxA = HalfExtentsBox(a.AxisAlignedDimensionsUnscaled());
  const TAABB boxB = HalfExtentsBox(b.AxisAlignedDimensionsUnscaled());
  return BoxesThroughCrossMatrices(a, b, boxA, boxB);
}

bool FastCheckCubeVsFace(TGLBaseSceneObject& c, TGLBaseSceneObject& f) {
  // Uses the free form's octree against c's box in c's own frame, with both of c's matrices passed
  // along.
  if (auto* ff = dynamic_cast<TGLFreeForm*>(&f))
    return ff->OctreeAABBIntersect(c.AxisAlignedBoundingBoxUnscaled(true), c.AbsoluteMatrix(),
                                   c.InvAbsoluteMatrix());
  return BoxesThroughCrossMatrices(c, f, c.AxisAlignedBoundingBoxUnscaled(true),
                                   f.AxisAlignedBoundingBoxUnscaled(true));
}

bool FastCheckFaceVsFace(TGLBaseSceneObject& f1, TGLBaseSceneObject& f2) {
  auto* a = dynamic_cast<TGLFreeForm*>(&f1);
  auto* b = dynamic_cast<TGLFreeForm*>(&f2);
  // With exactly one free form, the other object becomes the box. With none, a is null, so the
  // call with f2 as the face falls back to comparing the two boxes.
  if (!a || !b) return a ? FastCheckCubeVsFace(f2, f1) : FastCheckCubeVsFace(f1, f2);
  const TGLOctree& octreeA = a->EnsureOctree();
  // Only a's triangles near b's can meet them: those of a's leaves that meet b's triangles'
  // box carried into a's frame. b's own bounds, not its box about the origin, because a
  // model need not be centred on its origin.
  TVector3f corners[8];
  AABBToCorners(b->EnsureOctree().Bounds(), corners);
  const TMatrix4f bToA = MultiplyMatrices(b->AbsoluteMatrix(), a->InvAbsoluteMatrix());
  // The box starts at the first carried corner, so the union needs no empty-box sentinel.
  TAABB near{TransformPoint(corners[0], bToA), TransformPoint(corners[0], bToA)};
  for (const TVector3f& corner : corners) {
    const TVector3f p = TransformPoint(corner, bToA);
    AABBUnion(near, {p, p});
  }
  std::vector<int32_t> candidates;
  octreeA.GetTrianglesFromNodesIntersectingAABB(near, candidates);
  // a's triangles are stored in a's frame and carried to world coordinates before b's test.
  const TMatrix4f& toWorld = a->AbsoluteMatrix();
  for (const int32_t t : candidates) {
    // Three vertices per triangle; the size_t cast keeps t*3 from overflowing int32.
    const TVector3f* v = &octreeA.Triangles()[size_t(t) * 3];
    if (b->OctreeTriangleIntersect(TransformPoint(v[0], toWorld), TransformPoint(v[1], toWorld),
                                   TransformPoint(v[2], toWorld)))
      return true;
  }
  return false;
}

// Each test takes the simpler mode first, so a reversed pair swaps its objects. Faces behave as
// cube, except when paired with cube or faces.
bool CheckCollisionPair(TCollisionBoundingMode mode1, TCollisionBoundingMode mode2,
                        TGLBaseSceneObject& o1, TGLBaseSceneObject& o2) {
  switch (mode1) {
    case M::cbmPoint:
      switch (mode2) {
        case M::cbmPoint:
          return FastCheckPointVsPoint(o1, o2);
        case M::cbmSphere:
          return FastCheckPointVsSphere(o1, o2);
        case M::cbmEllipsoid:
          return FastCheckPointVsEllipsoid(o1, o2);
        case M::cbmCube:
        case M::cbmFaces:
          return FastCheckPointVsCube(o1, o2);
      }
      break;
    case M::cbmSphere:
      switch (mode2) {
        case M::cbmPoint:
          return FastCheckPointVsSphere(o2, o1);
        case M::cbmSphere:
          return FastCheckSphereVsSphere(o1, o2);
        case M::cbmEllipsoid:
          return FastCheckSphereVsEllipsoid(o1, o2);
        case M::cbmCube:
        case M::cbmFaces:
          return FastCheckSphereVsCube(o1, o2);
      }
      break;
    case M::cbmEllipsoid:
      switch (mode2) {
        case M::cbmPoint:
          return FastCheckPointVsEllipsoid(o2, o1);
        case M::cbmSphere:
          return FastCheckSphereVsEllipsoid(o2, o1);
        case M::cbmEllipsoid:
          return FastCheckEllipsoidVsEllipsoid(o1, o2);
        case M::cbmCube:
        case M::cbmFaces:
          return FastCheckEllipsoidVsCube(o1, o2);
      }
      break;
    case M::cbmCube:
    case M::cbmFaces:
      switch (mode2) {
        case M::cbmPoint:
          return FastCheckPointVsCube(o2, o1);
        case M::cbmSphere:
          return FastCheckSphereVsCube(o2, o1);
        case M::cbmEllipsoid:
          return FastCheckEllipsoidVsCube(o2, o1);
        case M::cbmCube:
          // Faces against cube tests o2 as the box against o1's triangles.
          return mode1 == M::cbmCube ? FastCheckCubeVsCube(o1, o2) : FastCheckCubeVsFace(o2, o1);
        case M::cbmFaces:
          // Cube against faces keeps the order; two face clients go to the triangle-by-triangle
          // test.
          return mode1 == M::cbmCube ? FastCheckCubeVsFace(o1, o2) : FastCheckFaceVsFace(o1, o2);
      }
      break;
  }
  return false;  // modes outside the enumeration never get here: the reader refuses them
}

}  // namespace ukh
