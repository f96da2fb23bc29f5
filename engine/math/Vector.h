// Vector value types of the engine and the component-wise operations on them.
//
// Conventions: W = 1 marks a point and W = 0 a direction. Arithmetic runs in double and is
// rounded to float when stored; lengths, dot products and norms are rounded to float as well.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/math/Simd.h"

namespace ukh {

// Index 0 is X and 1 is Y; the index is not checked, so only 0 and 1 are valid.
struct TVector2f {
  float X = 0, Y = 0;
  float& operator[](int i) { return reinterpret_cast<float*>(this)[i]; }
  float operator[](int i) const { return reinterpret_cast<const float*>(this)[i]; }
  friend bool operator==(const TVector2f&, const TVector2f&) = default;
};

// Indices 0 to 2 read X, Y and Z by treating the fields as an array; any other index is not
// checked.
struct TVector3f {
  float X = 0, Y = 0, Z = 0;
  float& operator[](int i) { return reinterpret_cast<float*>(this)[i]; }
  float operator[](int i) const { return reinterpret_cast<const float*>(this)[i]; }
  friend bool operator==(const TVector3f&, const TVector3f&) = default;
};

// Indices 0 to 3 read X to W by treating the fields as an array; any other index is not checked.
struct TVector4f {
  float X = 0, Y = 0, Z = 0, W = 0;
  float& operator[](int i) { return reinterpret_cast<float*>(this)[i]; }
  float operator[](int i) const { return reinterpret_cast<const float*>(this)[i]; }
  friend bool operator==(const TVector4f&, const TVector4f&) = default;
};

struct TVector2i {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TVector2i&, const TVector2i&) = default;
};

struct TVector4i {
  int32_t X = 0, Y = 0, Z = 0, W = 0;
  int32_t& operator[](int i) { return reinterpret_cast<int32_t*>(this)[i]; }
  int32_t operator[](int i) const { return reinterpret_cast<const int32_t*>(this)[i]; }
  friend bool operator==(const TVector4i&, const TVector4i&) = default;
};

struct TTexPoint {
  float S = 0, T = 0;
  friend bool operator==(const TTexPoint&, const TTexPoint&) = default;
};

// Load and Store copy a TVector4f as one 16-byte value, and operator[] reads the fields as an
// array, so padding between the fields would break both.
static_assert(sizeof(TVector3f) == 12 && sizeof(TVector4f) == 16, "vectors are packed floats");

// The fixed vectors.
inline constexpr TVector3f XVector{1, 0, 0};
inline constexpr TVector3f YVector{0, 1, 0};
inline constexpr TVector3f ZVector{0, 0, 1};
inline constexpr TVector3f NullVector{0, 0, 0};
inline constexpr TVector4f XHmgVector{1, 0, 0, 0};
inline constexpr TVector4f YHmgVector{0, 1, 0, 0};
inline constexpr TVector4f ZHmgVector{0, 0, 1, 0};
// The origin as a point (W = 1), unlike NullHmgVector, which is the zero direction (W = 0).
inline constexpr TVector4f NullHmgPoint{0, 0, 0, 1};
inline constexpr TVector4f NullHmgVector{0, 0, 0, 0};
inline constexpr TVector4f XYZHmgVector{1, 1, 1, 0};

// Drops W without dividing by it, so a point whose W is not 1 is not brought back to W = 1.
inline TVector3f AffineVector(const TVector4f& v) {
  return {v.X, v.Y, v.Z};
}
inline TVector4f VectorMake(const TVector3f& v, float w) {
  return {v.X, v.Y, v.Z, w};
}
inline TVector4f PointMake(const TVector3f& v) {
  return {v.X, v.Y, v.Z, 1};
}

// ---- component-wise arithmetic ----------------------------------------------------------

inline TVector3f AddVector(const TVector3f& a, const TVector3f& b) {
  // A float sum is rounded once, and it gives the same bits as adding in double and rounding to
  // float, because double has more than twice the precision of float.
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline TVector4f AddVector(const TVector4f& a, const TVector4f& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W};
}
// Goes through AddVector so the in-place and returning forms round identically.
inline void AddVectorInPlace(TVector3f& a, const TVector3f& b) {
  a = AddVector(a, b);
}
inline void AddVectorInPlace(TVector4f& a, const TVector4f& b) {
  a = AddVector(a, b);
}

// 3 - 3 -> 3
inline TVector3f SubtractVector(const TVector3f& a, const TVector3f& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
// 4 - 4 -> 4, all four components
inline TVector4f SubtractVector(const TVector4f& a, const TVector4f& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, a.W - b.W};
}
// 4 - 3 -> 4, keeping a.W
inline TVector4f SubtractVector(const TVector4f& a, const TVector3f& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, a.W};
}
// 3 - 3 -> 4 with W := 0
inline TVector4f SubtractVectorHmg(const TVector3f& a, const TVector3f& b) {
  // The difference of two points is a direction, hence W is 0.
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, 0};
}
// 4 - 4 -> 3
inline TVector3f SubtractVectorAffine(const TVector4f& a, const TVector4f& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

inline TVector3f ScaleVector(const TVector3f& v, float f) {
  return {v.X * f, v.Y * f, v.Z * f};
}
inline TVector4f ScaleVector(const TVector4f& v, float f) {
  // One four-lane float multiply; each lane is the same IEEE product as the scalar v.X * f, so the
  // result matches the 3-component form bit for bit in X, Y and Z.
  return simd::Store<TVector4f>(simd::Load(v) * f);
}
inline void ScaleVectorInPlace(TVector3f& v, float f) {
  v = ScaleVector(v, f);
}
inline void ScaleVectorInPlace(TVector4f& v, float f) {
  v = ScaleVector(v, f);
}

inline TVector3f NegateVector(const TVector3f& v) {
  return {-v.X, -v.Y, -v.Z};
}
inline TVector4f NegateVector(const TVector4f& v) {
  return {-v.X, -v.Y, -v.Z, -v.W};
}

// v := v + f*w
inline void CombineVector(TVector3f& v, const TVector3f& w, float f) {
  // The product and the sum are taken in double and rounded to float once, not once per operation.
  v.X = float(v.X + double(f) * w.X);
  v.Y = float(v.Y + double(f) * w.Y);
  v.Z = float(v.Z + double(f) * w.Z);
}
inline void CombineVector(TVector4f& v, const TVector4f& w, float f) {
  v.X = float(v.X + double(f) * w.X);
  v.Y = float(v.Y + double(f) * w.Y);
  v.Z = float(v.Z + double(f) * w.Z);
  v.W = float(v.W + double(f) * w.W);
}
// 4-component v with a 3-component w: only X, Y, Z change.
inline void CombineVector(TVector4f& v, const TVector3f& w, float f) {
  // W is left untouched, so a point stays a point.
  v.X = float(v.X + double(f) * w.X);
  v.Y = float(v.Y + double(f) * w.Y);
  v.Z = float(v.Z + double(f) * w.Z);
}

// Plain float products, W included, written back into a.
inline void MultiplyVectors(TVector4f& a, const TVector4f& b) {
  a.X *= b.X;
  a.Y *= b.Y;
  a.Z *= b.Z;
  a.W *= b.W;
}

inline TVector3f LerpVector(const TVector3f& a, const TVector3f& b, float t) {
  // With finite inputs, t = 0 gives a exactly; for a = 2, b = 4 and t = 0.5, the result is 2 + 2 *
  // 0.5 = 3.
  return {float(a.X + (double(b.X) - a.X) * t), float(a.Y + (double(b.Y) - a.Y) * t),
          float(a.Z + (double(b.Z) - a.Z) * t)};
}
inline TVector4f LerpVector(const TVector4f& a, const TVector4f& b, float t) {
  return {float(a.X + (double(b.X) - a.X) * t), float(a.Y + (double(b.Y) - a.Y) * t),
          float(a.Z + (double(b.Z) - a.Z) * t), float(a.W + (double(b.W) - a.W) * t)};
}

// ---- products, lengths and distances ----------------------------------------------------

inline float DotProduct(const TVector3f& a, const TVector3f& b) {
  // Each product of two floats is exact in double (24 + 24 bits fit in 53), so only the sums and
  // the final conversion round.
  return float(double(a.X) * b.X + double(a.Y) * b.Y + double(a.Z) * b.Z);
}
// All four components.
inline float DotProduct(const TVector4f& a, const TVector4f& b) {
  // W takes part, so a direction (W = 0) dotted with anything gives the 3-component result, while
  // two points with W = 1 add an extra 1.
  return float(double(a.X) * b.X + double(a.Y) * b.Y + double(a.Z) * b.Z + double(a.W) * b.W);
}

inline TVector3f CrossProduct(const TVector3f& a, const TVector3f& b) {
  // The products are exact in double; each difference rounds once to double and then to float.
  return {float(double(a.Y) * b.Z - double(a.Z) * b.Y),
          float(double(a.Z) * b.X - double(a.X) * b.Z),
          float(double(a.X) * b.Y - double(a.Y) * b.X)};
}
// W := 0. The same differences of products, two lanes at a time.
inline TVector4f CrossProduct(const TVector4f& a, const TVector4f& b) {
  using namespace simd;
  const TF4 va = Load(a), vb = Load(b);
  // a1 is (aY, aZ, aX, aW) and b2 is (bZ, bX, bY, bW), and a2 and b1 rotate the other way. Lane 0
  // is then aY*bZ - aZ*bY, lane 1 is aZ*bX - aX*bZ and lane 2 is aX*bY - aY*bX, the same double
  // operations as the 3-component form.
  const TF4 a1 = RotateLeft(va), b2 = RotateRight(vb), a2 = RotateRight(va), b1 = RotateLeft(vb);
  // Lane 3 holds aW*bW - aW*bW, which can be NaN; WithW replaces it with 0. Example: X axis × Y
  // axis gives lane 2 = 1*1 - 0*0, that is (0, 0, 1, 0).
  return Store<TVector4f>(WithW(
      Join(Low(a1) * Low(b2) - Low(a2) * Low(b1), High(a1) * High(b2) - High(a2) * High(b1)), 0));
}

// The squared length of X, Y and Z in double, not rounded; the products are exact.
inline double NormExt(float x, float y, float z) {
  return double(x) * x + double(y) * y + double(z) * z;
}
// The squared length rounded to float, not the length; the 4-component form ignores W.
inline float VectorNorm(const TVector3f& v) {
  return float(NormExt(v.X, v.Y, v.Z));
}
inline float VectorNorm(const TVector4f& v) {
  return float(NormExt(v.X, v.Y, v.Z));
}
// The square root is taken on the double sum and rounded once, not on the float-rounded norm.
inline float VectorLength(const TVector3f& v) {
  return float(std::sqrt(NormExt(v.X, v.Y, v.Z)));
}
inline float VectorLength(const TVector4f& v) {
  return float(std::sqrt(NormExt(v.X, v.Y, v.Z)));
}

// The differences are computed in float (the arguments are float), so they are rounded before they
// are widened and squared.
inline float VectorDistance2(const TVector3f& a, const TVector3f& b) {
  return float(NormExt(b.X - a.X, b.Y - a.Y, b.Z - a.Z));
}
inline float VectorDistance2(const TVector4f& a, const TVector4f& b) {
  return float(NormExt(b.X - a.X, b.Y - a.Y, b.Z - a.Z));
}
inline float VectorDistance(const TVector3f& a, const TVector3f& b) {
  return float(std::sqrt(NormExt(b.X - a.X, b.Y - a.Y, b.Z - a.Z)));
}
inline float VectorDistance(const TVector4f& a, const TVector4f& b) {
  return float(std::sqrt(NormExt(b.X - a.X, b.Y - a.Y, b.Z - a.Z)));
}

// Undefined (NaN or infinite) for zero vectors.
inline float VectorAngleCosine(const TVector3f& a, const TVector3f& b) {
  // Built from the float-rounded dot product and lengths, so the quotient carries those roundings.
  return float(double(DotProduct(a, b)) / (double(VectorLength(a)) * VectorLength(b)));
}

// Comparisons are strict: ties and -0 versus +0 keep the earlier argument, and a NaN in y or z is
// skipped. MaxXYZ(1, NaN, 2) is 2, while MaxXYZ(NaN, 1, 2) is NaN.
inline float MaxXYZ(float x, float y, float z) {
  float r = x;
  if (y > r) r = y;
  if (z > r) r = z;
  return r;
}
inline float MaxXYZ(const TVector3f& v) {
  return MaxXYZ(v.X, v.Y, v.Z);
}
inline float MaxXYZ(const TVector4f& v) {
  return MaxXYZ(v.X, v.Y, v.Z);
}
// fabs clears each sign, so the result is never negative unless it is NaN.
inline float MaxAbsXYZ(const TVector3f& v) {
  return MaxXYZ(std::fabs(v.X), std::fabs(v.Y), std::fabs(v.Z));
}
inline float MaxAbsXYZ(const TVector4f& v) {
  return MaxXYZ(std::fabs(v.X), std::fabs(v.Y), std::fabs(v.Z));
}

// ---- normalisation ----------------------------------------------------------------------

// A zero vector stays zero; the 4-component form sets W := 0 in every case.
inline void NormalizeVector(TVector3f& v) {
  // The test uses the float-rounded squared length. A NaN norm fails it, and so does a tiny vector
  // whose norm underflows, such as (1e-23, 1e-23, 1e-23): both are left unchanged.
  const float norm = VectorNorm(v);
  if (norm > 0) {
    // The reciprocal is rounded to float before scaling. Example: (3, 0, 4) has norm 25, f =
    // float(0.2), and the result is the float products (0.6, 0, 0.8).
    const float f = float(1.0 / std::sqrt(double(norm)));
    v = ScaleVector(v, f);
  }
}
// Only X, Y and Z are scaled, by float multiplications; W is cleared even when the norm test
// fails.
inline void NormalizeVector(TVector4f& v) {
  const float norm = VectorNorm(v);
  if (norm > 0) {
    const float f = float(1.0 / std::sqrt(double(norm)));
    v.X *= f;
    v.Y *= f;
    v.Z *= f;
  }
  v.W = 0;
}
// Unlike NormalizeVector, only an exactly zero norm is left alone (a NaN norm scales).
inline TVector3f Normalized(const TVector3f& v) {
  const float norm = VectorNorm(v);
  // Returned as is, so a negative zero component keeps its sign.
  if (norm == 0) return v;
  return ScaleVector(v, float(1.0 / std::sqrt(double(norm))));
}
// Same scaling as the 3-component form, with W cleared on both paths.
inline TVector4f Normalized(const TVector4f& v) {
  const float norm = VectorNorm(v);
  TVector4f r = v;
  if (norm != 0) {
    const float f = float(1.0 / std::sqrt(double(norm)));
    r.X *= f;
    r.Y *= f;
    r.Z *= f;
  }
  r.W = 0;
  return r;
}

}  // namespace ukh
