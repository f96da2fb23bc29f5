// Axis-aligned boxes and the eight-corner oriented boxes built from them.
#pragma once

#include "engine/math/Matrix.h"

namespace ukh {

struct TAABB {
  TVector3f Min, Max;
  friend bool operator==(const TAABB&, const TAABB&) = default;
};

// An oriented box given by its eight corners (points, W = 1).
struct THmgBoundingBox {
  TVector4f BBox[8];
};

struct TQuaternion {
  TVector3f ImagPart;
  float RealPart = 0;
};

// Bounds included.
inline bool PointInHalfExtents(const TVector3f& p, const TVector3f& e) {
  return p.X >= -e.X && p.X <= e.X && p.Y >= -e.Y && p.Y <= e.Y && p.Z >= -e.Z && p.Z <= e.Z;
}

inline void AABBUnion(TAABB& a, const TAABB& b) {
  for (int i = 0; i < 3; ++i) {
    if (b.Min[i] < a.Min[i]) a.Min[i] = b.Min[i];
    if (b.Max[i] > a.Max[i]) a.Max[i] = b.Max[i];
  }
}

inline void AABBScale(TAABB& box, const TVector3f& s) {
  for (int i = 0; i < 3; ++i) {
    box.Min[i] *= s[i];
    box.Max[i] *= s[i];
  }
}

// Corner i takes Max on axis k when bit k of i is set.
inline void AABBToCorners(const TAABB& box, TVector3f corners[8]) {
  for (int i = 0; i < 8; ++i)
    corners[i] = {(i & 1) ? box.Max.X : box.Min.X, (i & 2) ? box.Max.Y : box.Min.Y,
                  (i & 4) ? box.Max.Z : box.Min.Z};
}

inline THmgBoundingBox AABBToBB(const TAABB& box) {
  TVector3f c[8];
  AABBToCorners(box, c);
  THmgBoundingBox r;
  for (int i = 0; i < 8; ++i) r.BBox[i] = PointMake(c[i]);
  return r;
}

inline TAABB BBToAABB(const THmgBoundingBox& bb) {
  TAABB r{AffineVector(bb.BBox[0]), AffineVector(bb.BBox[0])};
  for (int i = 1; i < 8; ++i) AABBUnion(r, {AffineVector(bb.BBox[i]), AffineVector(bb.BBox[i])});
  return r;
}

// The box around the eight transformed corners, corner by corner.
inline TAABB AABBTransformCorners(const TAABB& box, const TMatrix4f& m) {
  TVector3f c[8];
  AABBToCorners(box, c);
  TVector3f p = TransformPoint(c[0], m);
  TAABB r{p, p};
  for (int i = 1; i < 8; ++i) {
    p = TransformPoint(c[i], m);
    AABBUnion(r, {p, p});
  }
  return r;
}

// The box around the eight transformed corners. A corner's coordinate is a rounded sum of
// three products and a translation (as TransformPoint takes it), which never decreases when one
// product grows; so the least (greatest) over the corners is the sum of the lesser (greater)
// product of each row: the same value as from the corners one by one (a zero may differ in
// sign). Input that is not finite goes corner by corner, as the corners' order then decides;
// it shows as a product or translation that is not finite (finite floats never multiply to
// an infinite double).
inline TAABB AABBTransform(const TAABB& box, const TMatrix4f& m) {
  using namespace simd;
  const TF4 x = Load(m.X), y = Load(m.Y), z = Load(m.Z), w = Load(m.W);
  const TD2 x0 = Splat(box.Min.X), x1 = Splat(box.Max.X), y0 = Splat(box.Min.Y),
            y1 = Splat(box.Max.Y), z0 = Splat(box.Min.Z), z1 = Splat(box.Max.Z);
  TD2 lo[2], hi[2];
  int finite = 0;
  for (int h = 0; h < 2; ++h) {
    const TD2 mx = h ? High(x) : Low(x), my = h ? High(y) : Low(y), mz = h ? High(z) : Low(z),
              mw = h ? High(w) : Low(w);
    const TD2 px0 = x0 * mx, px1 = x1 * mx, py0 = y0 * my, py1 = y1 * my, pz0 = z0 * mz,
              pz1 = z1 * mz;
    finite |= Finite(px0 + px1 + py0 + py1 + pz0 + pz1 + mw) << 2 * h;
    lo[h] = Min(px0, px1) + Min(py0, py1) + Min(pz0, pz1) + mw;
    hi[h] = Max(px0, px1) + Max(py0, py1) + Max(pz0, pz1) + mw;
  }
  if ((finite & 7) != 7) return AABBTransformCorners(box, m);  // the fourth column is unused
  const TF4 rlo = Join(lo[0], lo[1]), rhi = Join(hi[0], hi[1]);
  return {{rlo[0], rlo[1], rlo[2]}, {rhi[0], rhi[1], rhi[2]}};
}

}  // namespace ukh
