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
// sign). Input that is not finite goes corner by corner, as the corners' order then decides.
inline TAABB AABBTransform(const TAABB& box, const TMatrix4f& m) {
  using namespace simd;
  const TF4 x = Load(m.X), y = Load(m.Y), z = Load(m.Z), w = Load(m.W);
  const TF4 bounds = {box.Min.X + box.Max.X, box.Min.Y + box.Max.Y, box.Min.Z + box.Max.Z, 0};
  const TF4 check = (x + y + z + w + bounds) * 0.0f;
  if (!(check[0] == 0 && check[1] == 0 && check[2] == 0)) return AABBTransformCorners(box, m);
  const TD2 x0 = Splat(box.Min.X), x1 = Splat(box.Max.X), y0 = Splat(box.Min.Y),
            y1 = Splat(box.Max.Y), z0 = Splat(box.Min.Z), z1 = Splat(box.Max.Z);
  TD2 lo[2], hi[2];
  for (int h = 0; h < 2; ++h) {
    const TD2 mx = h ? High(x) : Low(x), my = h ? High(y) : Low(y), mz = h ? High(z) : Low(z),
              mw = h ? High(w) : Low(w);
    lo[h] = Min(x0 * mx, x1 * mx) + Min(y0 * my, y1 * my) + Min(z0 * mz, z1 * mz) + mw;
    hi[h] = Max(x0 * mx, x1 * mx) + Max(y0 * my, y1 * my) + Max(z0 * mz, z1 * mz) + mw;
  }
  const TF4 rlo = Join(lo[0], lo[1]), rhi = Join(hi[0], hi[1]);
  return {{rlo[0], rlo[1], rlo[2]}, {rhi[0], rhi[1], rhi[2]}};
}

}  // namespace ukh
