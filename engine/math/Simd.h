// Four floats and two doubles as one value (the vector extensions of GCC and Clang), for the
// hot loops of the math. Each lane does the IEEE operations of the scalar code it stands for,
// in the same order, so results are the same to the bit on any target. The conversions and
// min/max go through SSE2 where there is SSE2: the compilers lower the generic forms of those
// lane by lane.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ukh::simd {

#if defined(__SSE2__)
using TF4 = __m128;
using TD2 = __m128d;
#else
using TF4 = float __attribute__((vector_size(16)));
using TD2 = double __attribute__((vector_size(16)));
using TF2 = float __attribute__((vector_size(8)));
#endif

// A four-float value (a vector, a matrix row) in and out.
template <class T>
inline TF4 Load(const T& v) {
  static_assert(sizeof(T) == sizeof(TF4));
  TF4 r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}
// Whole, never lane by lane: a value stored in parts and loaded whole stalls the load.
template <class T>
inline T Store(TF4 v) {
  static_assert(sizeof(T) == sizeof(TF4) && std::is_trivially_copyable_v<T>);
  T r;
  std::memcpy(static_cast<void*>(&r), &v, sizeof r);
  return r;
}
inline TD2 Splat(double x) {
  return TD2{x, x};
}

#if defined(__SSE2__)
// (x, y, z, w) of (x, y, z, any), in registers (setting one lane goes through memory).
inline TF4 WithW(TF4 v, float w) {
  return _mm_shuffle_ps(v, _mm_unpackhi_ps(v, _mm_set1_ps(w)), _MM_SHUFFLE(1, 0, 1, 0));
}
// Lanes 0 and 1, and lanes 2 and 3, widened.
inline TD2 Low(TF4 v) {
  return _mm_cvtps_pd(v);
}
inline TD2 High(TF4 v) {
  return _mm_cvtps_pd(_mm_movehl_ps(v, v));
}
// Rounded to float and put side by side.
inline TF4 Join(TD2 low, TD2 high) {
  return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}
// std::min(a, b) and std::max(a, b) lane by lane, ties and all: minpd(x, y) is x < y ? x : y.
inline TD2 Min(TD2 a, TD2 b) {
  return _mm_min_pd(b, a);
}
inline TD2 Max(TD2 a, TD2 b) {
  return _mm_max_pd(b, a);
}
inline TF4 Min(TF4 a, TF4 b) {
  return _mm_min_ps(b, a);
}
inline TF4 Max(TF4 a, TF4 b) {
  return _mm_max_ps(b, a);
}
// The lanes (Y, Z, X, W) and (Z, X, Y, W).
inline TF4 RotateLeft(TF4 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
}
inline TF4 RotateRight(TF4 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2));
}
// Whether a < b in some lane (a comparison with not-a-number is false).
inline bool AnyLess(TF4 a, TF4 b) {
  return _mm_movemask_ps(_mm_cmplt_ps(a, b)) != 0;
}
// (-c, -d, -a, -b) of (a, b, c, d).
inline TF4 SwapHalvesNegated(TF4 v) {
  return _mm_xor_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)), _mm_set1_ps(-0.0f));
}
inline TF4 Sqrt(TF4 v) {
  return _mm_sqrt_ps(v);
}
// Lanes that are finite, as a two-bit mask.
inline int Finite(TD2 v) {
  return _mm_movemask_pd(_mm_cmpeq_pd(_mm_mul_pd(v, _mm_setzero_pd()), _mm_setzero_pd()));
}
// Rows to columns.
inline void Transpose(TF4& a, TF4& b, TF4& c, TF4& d) {
  _MM_TRANSPOSE4_PS(a, b, c, d);
}
// Lanes where low <= v <= high (false with not-a-number), as a four-bit mask.
inline int InBounds(TF4 v, TF4 low, TF4 high) {
  return _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(v, low), _mm_cmple_ps(v, high)));
}
// Lanes whose bits equal b's; lanes that are finite (x times 0 is 0); lanes whose sign bit
// is set; as four-bit masks.
inline int SameBits(TF4 a, TF4 b) {
  return _mm_movemask_ps(
      _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))));
}
inline int Finite(TF4 v) {
  return _mm_movemask_ps(_mm_cmpeq_ps(_mm_mul_ps(v, _mm_setzero_ps()), _mm_setzero_ps()));
}
inline int Signs(TF4 v) {
  return _mm_movemask_ps(v);
}
// The sign bits common to all four.
inline TF4 CommonSigns(TF4 a, TF4 b, TF4 c, TF4 d) {
  return _mm_and_ps(_mm_and_ps(_mm_and_ps(a, b), _mm_and_ps(c, d)), _mm_set1_ps(-0.0f));
}
#else
inline TF4 WithW(TF4 v, float w) {
  v[3] = w;
  return v;
}
inline TF4 RotateLeft(TF4 v) {
  return __builtin_shufflevector(v, v, 1, 2, 0, 3);
}
inline TF4 RotateRight(TF4 v) {
  return __builtin_shufflevector(v, v, 2, 0, 1, 3);
}
inline bool AnyLess(TF4 a, TF4 b) {
  return a[0] < b[0] || a[1] < b[1] || a[2] < b[2] || a[3] < b[3];
}
inline TF4 SwapHalvesNegated(TF4 v) {
  return -__builtin_shufflevector(v, v, 2, 3, 0, 1);
}
inline int Finite(TD2 v) {
  return (v[0] * 0.0 == 0) | (v[1] * 0.0 == 0) << 1;
}
inline TF4 Sqrt(TF4 v) {
  return TF4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
}
inline void Transpose(TF4& a, TF4& b, TF4& c, TF4& d) {
  const TF4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5),
            t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const TF4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5),
            t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
inline int InBounds(TF4 v, TF4 low, TF4 high) {
  int m = 0;
  for (int i = 0; i < 4; ++i) m |= (v[i] >= low[i] && v[i] <= high[i]) << i;
  return m;
}
inline int SameBits(TF4 a, TF4 b) {
  int m = 0;
  for (int i = 0; i < 4; ++i) m |= (std::memcmp(&a[i], &b[i], 4) == 0) << i;
  return m;
}
inline int Finite(TF4 v) {
  int m = 0;
  for (int i = 0; i < 4; ++i) m |= (v[i] * 0.0f == 0) << i;
  return m;
}
inline int Signs(TF4 v) {
  int m = 0;
  for (int i = 0; i < 4; ++i) m |= std::signbit(v[i]) << i;
  return m;
}
inline TF4 CommonSigns(TF4 a, TF4 b, TF4 c, TF4 d) {
  TF4 r;
  for (int i = 0; i < 4; ++i)
    r[i] = std::signbit(a[i]) && std::signbit(b[i]) && std::signbit(c[i]) && std::signbit(d[i])
               ? -0.0f
               : 0.0f;
  return r;
}
inline TD2 Low(TF4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1), TD2);
}
inline TD2 High(TF4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 2, 3), TD2);
}
inline TF4 Join(TD2 low, TD2 high) {
  return __builtin_shufflevector(__builtin_convertvector(low, TF2),
                                 __builtin_convertvector(high, TF2), 0, 1, 2, 3);
}
inline TD2 Min(TD2 a, TD2 b) {
  return b < a ? b : a;
}
inline TD2 Max(TD2 a, TD2 b) {
  return a < b ? b : a;
}
inline TF4 Min(TF4 a, TF4 b) {
  return b < a ? b : a;
}
inline TF4 Max(TF4 a, TF4 b) {
  return a < b ? b : a;
}
#endif

}  // namespace ukh::simd
