// Whole-list operations on affine vectors.
#include "engine/mesh/GLVectorLists.h"

#include <limits>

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
  for (int i = 0; i < n; ++i) {
    const TVector3f p = v[i];
    lo = {p.X < lo.X ? p.X : lo.X, p.Y < lo.Y ? p.Y : lo.Y, p.Z < lo.Z ? p.Z : lo.Z};
    hi = {p.X > hi.X ? p.X : hi.X, p.Y > hi.Y ? p.Y : hi.Y, p.Z > hi.Z ? p.Z : hi.Z};
  }
  min = lo;
  max = hi;
}

}  // namespace ukh
