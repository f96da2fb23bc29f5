// Whole-list operations on affine vectors.
#include "engine/mesh/GLVectorLists.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/math/Simd.h"

namespace ukh {

void TGLAffineVectorList::Lerp(const TGLAffineVectorList& a, const TGLAffineVectorList& b,
                               float t) {
  if (a.Count() != b.Count()) throw EAssertionFailed("Lerp between lists of different counts");
  SetCount(a.Count());
  TVector3f* v = List();
  for (int i = 0; i < a.Count(); ++i) v[i] = LerpVector(a[i], b[i], t);
  IncRevision();
}

void TGLAffineVectorList::Normalize() {
  TVector3f* v = List();
  for (int i = 0; i < Count(); ++i) NormalizeVector(v[i]);
  IncRevision();
}

void TGLAffineVectorList::Translate(const TVector3f& delta) {
  TVector3f* v = List();
  for (int i = 0; i < Count(); ++i) AddVectorInPlace(v[i], delta);
  IncRevision();
}

void TGLAffineVectorList::Scale(const TVector3f& factors) {
  TVector3f* v = List();
  for (int i = 0; i < Count(); ++i) {
    v[i].X *= factors.X;
    v[i].Y *= factors.Y;
    v[i].Z *= factors.Z;
  }
  IncRevision();
}

void TGLAffineVectorList::GetExtents(TVector3f& min, TVector3f& max) const {
  const float inf = std::numeric_limits<float>::infinity();
  // Kept in locals: through the references every step went to memory and back, as they might
  // point into the list. A NaN coordinate compares false and changes nothing.
  TVector3f lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  const TVector3f* v = List();
  const int n = Count();
  int i = 0;
  // Four vectors are three lanes of four floats, (x y z x) (y z x y) (z x y z): the bounds of
  // each lane kept apart, gathered per axis at the end.
  if (n >= 4) {
    using simd::TF4;
    const TF4 up{inf, inf, inf, inf}, down{-inf, -inf, -inf, -inf};
    TF4 l0 = up, l1 = up, l2 = up, h0 = down, h1 = down, h2 = down;
    const float* f = &v[0].X;
    for (; i + 4 <= n; i += 4, f += 12) {
      TF4 p[3];
      std::memcpy(p, f, sizeof p);
      l0 = simd::Min(l0, p[0]);
      l1 = simd::Min(l1, p[1]);
      l2 = simd::Min(l2, p[2]);
      h0 = simd::Max(h0, p[0]);
      h1 = simd::Max(h1, p[1]);
      h2 = simd::Max(h2, p[2]);
    }
    auto min4 = [](float a, float b, float c, float d) {
      return std::min(std::min(a, b), std::min(c, d));
    };
    auto max4 = [](float a, float b, float c, float d) {
      return std::max(std::max(a, b), std::max(c, d));
    };
    lo = {min4(l0[0], l0[3], l1[2], l2[1]), min4(l0[1], l1[0], l1[3], l2[2]),
          min4(l0[2], l1[1], l2[0], l2[3])};
    hi = {max4(h0[0], h0[3], h1[2], h2[1]), max4(h0[1], h1[0], h1[3], h2[2]),
          max4(h0[2], h1[1], h2[0], h2[3])};
  }
  for (; i < n; ++i) {
    const TVector3f p = v[i];
    lo = {p.X < lo.X ? p.X : lo.X, p.Y < lo.Y ? p.Y : lo.Y, p.Z < lo.Z ? p.Z : lo.Z};
    hi = {p.X > hi.X ? p.X : hi.X, p.Y > hi.Y ? p.Y : hi.Y, p.Z > hi.Z ? p.Z : hi.Z};
  }
  min = lo;
  max = hi;
}

}  // namespace ukh
