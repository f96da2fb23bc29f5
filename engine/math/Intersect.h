// Exact intersection tests between rays, triangles and axis-aligned boxes, for ray casts and
// triangle-exact collision. Inputs are single precision; the arithmetic runs in double so that
// the answers stay right for thin triangles and near-parallel edges. Every bound is inclusive:
// shapes that only touch intersect.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/AABB.h"

namespace ukh {

namespace intersect_detail {

struct TVec3d {
  double X, Y, Z;
};
inline TVec3d D(const TVector3f& v) {
  return {v.X, v.Y, v.Z};
}
inline TVec3d Sub(const TVec3d& a, const TVec3d& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVec3d Cross(const TVec3d& a, const TVec3d& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline double Dot(const TVec3d& a, const TVec3d& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// True when the projections of the two point sets on `axis` are apart.
template <int N, int M>
bool Separates(const TVec3d& axis, const TVec3d (&p)[N], const TVec3d (&q)[M]) {
  double pMin = Dot(axis, p[0]), pMax = pMin;
  for (int i = 1; i < N; ++i) {
    const double d = Dot(axis, p[i]);
    pMin = std::min(pMin, d);
    pMax = std::max(pMax, d);
  }
  double qMin = Dot(axis, q[0]), qMax = qMin;
  for (int i = 1; i < M; ++i) {
    const double d = Dot(axis, q[i]);
    qMin = std::min(qMin, d);
    qMax = std::max(qMax, d);
  }
  return pMax < qMin || qMax < pMin;
}

}  // namespace intersect_detail

// The direction of the ray that inside tests count crossings along: away from the axes and the
// diagonals, so that from a point of an axis-aligned model it does not run along an edge.
inline constexpr TVector3f cParityRayDirection{0.5773f, 0.5841f, 0.5709f};

// The ray start + t * dir (t >= 0) against triangle (a, b, c), either face. On a hit, `t` is
// the ray parameter of the hit point (in units of `dir`, which need not be of unit length).
inline bool RayTriangleIntersect(const TVector3f& start, const TVector3f& dir, const TVector3f& a,
                                 const TVector3f& b, const TVector3f& c, float& t) {
  using namespace intersect_detail;
  const TVec3d o = D(start), d = D(dir), va = D(a);
  const TVec3d e1 = Sub(D(b), va), e2 = Sub(D(c), va);
  const TVec3d p = Cross(d, e2);
  const double det = Dot(e1, p);
  if (det == 0 || !std::isfinite(det)) return false;  // parallel to the plane, or degenerate
  const double inv = 1 / det;
  const TVec3d s = Sub(o, va);
  const double u = Dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  const TVec3d q = Cross(s, e1);
  const double v = Dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  const double hit = Dot(e2, q) * inv;
  if (hit < 0) return false;
  t = float(hit);
  return true;
}

// Slab test of the ray start + t * dir against `box`: the parameters where the ray enters and
// leaves it (the entry is negative when the start is inside). False when the ray misses the box
// or the box lies wholly behind the start.
inline bool RayAABBIntersect(const TVector3f& start, const TVector3f& dir, const TAABB& box,
                             double& tEnter, double& tExit) {
  tEnter = -INFINITY;
  tExit = INFINITY;
  for (int i = 0; i < 3; ++i) {
    if (dir[i] == 0) {
      if (start[i] < box.Min[i] || start[i] > box.Max[i]) return false;
      continue;
    }
    const double inv = 1.0 / dir[i];
    double t0 = (double(box.Min[i]) - start[i]) * inv;
    double t1 = (double(box.Max[i]) - start[i]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    tEnter = std::max(tEnter, t0);
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return false;
  }
  return tExit >= 0;
}

// Whether triangle (a, b, c) meets `box` (separating axes: the box's three axes, the triangle's
// normal and the nine products of an edge with a box axis).
inline bool TriangleAABBOverlap(const TVector3f& a, const TVector3f& b, const TVector3f& c,
                                const TAABB& box) {
  using namespace intersect_detail;
  const TVec3d centre{(double(box.Min.X) + box.Max.X) / 2, (double(box.Min.Y) + box.Max.Y) / 2,
                      (double(box.Min.Z) + box.Max.Z) / 2};
  const double h[3] = {(double(box.Max.X) - box.Min.X) / 2, (double(box.Max.Y) - box.Min.Y) / 2,
                       (double(box.Max.Z) - box.Min.Z) / 2};
  const TVec3d v[3] = {Sub(D(a), centre), Sub(D(b), centre), Sub(D(c), centre)};
  // The box's axes: the triangle's own box against the box.
  for (int i = 0; i < 3; ++i) {
    const double p0 = (&v[0].X)[i], p1 = (&v[1].X)[i], p2 = (&v[2].X)[i];
    if (std::min({p0, p1, p2}) > h[i] || std::max({p0, p1, p2}) < -h[i]) return false;
  }
  auto separates = [&](const TVec3d& axis) {
    const double r = h[0] * std::fabs(axis.X) + h[1] * std::fabs(axis.Y) + h[2] * std::fabs(axis.Z);
    const double p0 = Dot(axis, v[0]), p1 = Dot(axis, v[1]), p2 = Dot(axis, v[2]);
    return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
  };
  const TVec3d e[3] = {Sub(v[1], v[0]), Sub(v[2], v[1]), Sub(v[0], v[2])};
  static constexpr TVec3d cAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const TVec3d& edge : e)
    for (const TVec3d& axis : cAxes)
      if (separates(Cross(edge, axis))) return false;
  return !separates(Cross(e[0], e[1]));
}

// Whether two triangles meet (separating axes: both normals, the nine products of an edge of
// one with an edge of the other, and for triangles in parallel planes the in-plane normals of
// the edges).
inline bool TrianglesIntersect(const TVector3f& a1, const TVector3f& b1, const TVector3f& c1,
                               const TVector3f& a2, const TVector3f& b2, const TVector3f& c2) {
  using namespace intersect_detail;
  const TVec3d p[3] = {D(a1), D(b1), D(c1)};
  const TVec3d q[3] = {D(a2), D(b2), D(c2)};
  const TVec3d e[3] = {Sub(p[1], p[0]), Sub(p[2], p[1]), Sub(p[0], p[2])};
  const TVec3d f[3] = {Sub(q[1], q[0]), Sub(q[2], q[1]), Sub(q[0], q[2])};
  const TVec3d n1 = Cross(e[0], e[1]), n2 = Cross(f[0], f[1]);
  if (Separates(n1, p, q) || Separates(n2, p, q)) return false;
  for (const TVec3d& ei : e)
    for (const TVec3d& fj : f)
      if (Separates(Cross(ei, fj), p, q)) return false;
  const TVec3d n12 = Cross(n1, n2);
  const double n1n1 = Dot(n1, n1), n2n2 = Dot(n2, n2);
  // Planes not parallel: the eleven axes above decide.
  if (Dot(n12, n12) > 1e-12 * n1n1 * n2n2) return true;
  const TVec3d& n = n1n1 >= n2n2 ? n1 : n2;
  for (const TVec3d& ei : e)
    if (Separates(Cross(n, ei), p, q)) return false;
  for (const TVec3d& fj : f)
    if (Separates(Cross(n, fj), p, q)) return false;
  return true;
}

}  // namespace ukh
