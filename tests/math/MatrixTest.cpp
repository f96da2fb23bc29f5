// Matrix construction, products, inversion and the view matrices.
#include "engine/math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <utility>

namespace ukh {
namespace {

void ExpectNear(const TMatrix4f& a, const TMatrix4f& b, float tol) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(a[i][j], b[i][j], tol) << "at [" << i << "][" << j << "]";
}

TEST(MatrixTest, TransformVectorKeepsOrDropsTranslationByW) {
  const TMatrix4f t = TranslationMatrix({10, 0, 0});
  EXPECT_EQ(TransformVector({1, 2, 3, 1}, t), (TVector4f{11, 2, 3, 1}));
  EXPECT_EQ(TransformVector({1, 2, 3, 0}, t), (TVector4f{1, 2, 3, 0}));
  EXPECT_EQ(TransformPoint({1, 2, 3}, t), (TVector3f{11, 2, 3}));
}

TEST(MatrixTest, ProductAppliesTheLeftMatrixFirst) {
  const TMatrix4f s = ScalingMatrix({2, 2, 2});
  const TMatrix4f t = TranslationMatrix({1, 0, 0});
  EXPECT_EQ(TransformPoint({1, 0, 0}, MultiplyMatrices(s, t)), (TVector3f{3, 0, 0}));
  EXPECT_EQ(TransformPoint({1, 0, 0}, MultiplyMatrices(t, s)), (TVector3f{4, 0, 0}));
  EXPECT_EQ(ScaleTranslationMatrix({2, 3, 4}, {5, 6, 7}),
            MultiplyMatrices(ScalingMatrix({2, 3, 4}), TranslationMatrix({5, 6, 7})));
}

// The product written out: four products summed in double in row order, then rounded.
TMatrix4f ProductOfFour(const TMatrix4f& a, const TMatrix4f& b) {
  TMatrix4f r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i][j] = float(double(a[i].X) * b.X[j] + double(a[i].Y) * b.Y[j] + double(a[i].Z) * b.Z[j] +
                      double(a[i].W) * b.W[j]);
  return r;
}

// A product with the identity skips the arithmetic; it must still give every bit the full
// product gives: the sign of a zero element, and the not-a-number that an infinity times
// zero makes of its whole row.
TEST(MatrixTest, ProductWithTheIdentityKeepsEveryBit) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const TMatrix4f cases[] = {
      {{1, 2, 3, 0}, {-4, 5, -6, 0}, {0.5f, 0.25f, -0.125f, 0}, {10, 20, 30, 1}},
      // negative zeros: a row of negatives keeps its -0, a row with a positive loses it
      {{-0.0f, -1, -2, -0.0f}, {-0.0f, 1, -2, -0.0f}, {-0.0f, -0.0f, -0.0f, -0.0f}, {0, 0, 0, 1}},
      {{inf, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}},
      {{1, 0, 0, 0}, {0, nan, 0, 0}, {0, 0, 1, 0}, {-inf, 2, 3, 1}},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const TMatrix4f& m = cases[k];
    for (const auto& [a, b] : {std::pair{m, IdentityHmgMatrix}, std::pair{IdentityHmgMatrix, m}}) {
      const TMatrix4f got = MultiplyMatrices(a, b), want = ProductOfFour(a, b);
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "case " << k;
    }
  }
  // An identity whose zeros are negative is no identity to the bit: the products are taken.
  TMatrix4f negativeZeros = IdentityHmgMatrix;
  negativeZeros.W.X = -0.0f;
  const TMatrix4f got = MultiplyMatrices(cases[1], negativeZeros);
  const TMatrix4f want = ProductOfFour(cases[1], negativeZeros);
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
}

// The operations run two or four lanes at a time; each lane must do exactly the scalar
// arithmetic written out here (double products and sums in this order, rounded once), for
// any values: zeros of both signs, huge and tiny ones, infinities and not-a-number.
TEST(MatrixTest, LaneArithmeticMatchesTheScalarFormulas) {
  std::mt19937 rng(77);
  const float kinds[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         3e38f,
                         -1e-40f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  std::uniform_real_distribution<float> any(-50, 50);
  std::uniform_int_distribution<int> pick(0, 40);
  auto value = [&] {
    const int k = pick(rng);
    return k < int(std::size(kinds)) ? kinds[k] : any(rng);
  };
  // The same bits, or both not a number (which one depends on the order of the operands).
  auto bits = [](const auto& a, const auto& b) {
    static_assert(sizeof a % 4 == 0);
    float x[sizeof a / 4], y[sizeof a / 4];
    std::memcpy(x, &a, sizeof a);
    std::memcpy(y, &b, sizeof a);
    for (size_t i = 0; i < std::size(x); ++i)
      if (std::memcmp(&x[i], &y[i], 4) != 0 && !(std::isnan(x[i]) && std::isnan(y[i])))
        return false;
    return true;
  };
  for (int round = 0; round < 5000; ++round) {
    TMatrix4f m, n;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        m[i][j] = value();
        n[i][j] = value();
      }
    const TVector4f v{value(), value(), value(), value()};
    const TVector4f u{value(), value(), value(), value()};

    TVector4f tv;
    for (int c = 0; c < 4; ++c)
      tv[c] = float(double(v.X) * m.X[c] + double(v.Y) * m.Y[c] + double(v.Z) * m.Z[c] +
                    double(v.W) * m.W[c]);
    ASSERT_TRUE(bits(TransformVector(v, m), tv)) << "round " << round;
    TVector3f tp;
    for (int c = 0; c < 3; ++c)
      tp[c] = float(double(v.X) * m.X[c] + double(v.Y) * m.Y[c] + double(v.Z) * m.Z[c] + m.W[c]);
    ASSERT_TRUE(bits(TransformPoint(AffineVector(v), m), tp)) << "round " << round;
    const TVector4f cross{float(double(v.Y) * u.Z - double(v.Z) * u.Y),
                          float(double(v.Z) * u.X - double(v.X) * u.Z),
                          float(double(v.X) * u.Y - double(v.Y) * u.X), 0};
    ASSERT_TRUE(bits(CrossProduct(v, u), cross)) << "round " << round;
    const TMatrix4f product = ProductOfFour(m, n);
    ASSERT_TRUE(bits(MultiplyMatrices(m, n), product)) << "round " << round;

    TMatrix4f rigid = IdentityHmgMatrix;
    const float s = VectorNorm(m.X);
    if (!(std::fabs(s) < cMatrixEpsilon)) {
      const double inv = 1.0 / s;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rigid[i][j] = float(m[j][i] * inv);
      rigid.X.W = rigid.Y.W = rigid.Z.W = 0;
      for (int i = 0; i < 3; ++i)
        rigid.W[i] = float(-(double(m.W.X) * rigid.X[i] + double(m.W.Y) * rigid.Y[i] +
                             double(m.W.Z) * rigid.Z[i]));
      rigid.W.W = 1;
    }
    ASSERT_TRUE(bits(InvertRigidMatrix(m), rigid)) << "round " << round;
  }
}

TEST(MatrixTest, AxisRotationTurnsClockwiseSeenFromTheAxisTip) {
  const TMatrix4f m = AxisRotationMatrix({0, 1, 0}, cPI / 2);
  const TVector4f r = TransformVector({0, 0, 1, 0}, m);
  EXPECT_NEAR(r.X, -1, 1e-7);
  EXPECT_NEAR(r.Y, 0, 1e-7);
  EXPECT_NEAR(r.Z, 0, 1e-7);
  // A zero axis leaves cos(theta) on the diagonal.
  const TMatrix4f z = AxisRotationMatrix({0, 0, 0}, 1.0);
  EXPECT_EQ(z.X.X, float(std::cos(1.0)));
  EXPECT_EQ(z.X.Y, 0.0f);
  EXPECT_EQ(z.W, (TVector4f{0, 0, 0, 1}));
}

TEST(MatrixTest, DeterminantAndGeneralInverse) {
  TMatrix4f m = ScaleTranslationMatrix({2, 4, 8}, {1, 2, 3});
  EXPECT_EQ(MatrixDeterminant(m), 64.0f);
  TMatrix4f inv = m;
  InvertMatrix(inv);
  ExpectNear(MultiplyMatrices(m, inv), IdentityHmgMatrix, 1e-6f);
  EXPECT_EQ(inv.X.X, 0.5f);
  EXPECT_EQ(inv.W.X, -0.5f);
}

TEST(MatrixTest, SingularAndNaNMatricesInvertToIdentity) {
  TMatrix4f cases[3] = {};
  cases[1] = ScalingMatrix({1, 1, 0});
  cases[2] = IdentityHmgMatrix;
  cases[2].X.X = std::numeric_limits<float>::quiet_NaN();
  for (TMatrix4f m : cases) {
    InvertMatrix(m);
    EXPECT_EQ(m, IdentityHmgMatrix);
  }
  // A tiny but regular determinant (1e-30) is inverted, not treated as singular.
  TMatrix4f tiny = ScalingMatrix({1e-10f, 1e-10f, 1e-10f});
  InvertMatrix(tiny);
  EXPECT_NEAR(tiny.X.X, 1e10f, 1e4f);
}

TEST(MatrixTest, RigidInverse) {
  TMatrix4f m = ScalingMatrix({2, 2, 2});
  m.W = {4, 0, 0, 1};
  TMatrix4f expected = ScalingMatrix({0.5f, 0.5f, 0.5f});
  expected.W = {-2, 0, 0, 1};
  EXPECT_EQ(InvertRigidMatrix(m), expected);
  EXPECT_EQ(InvertRigidMatrix(TMatrix4f{}), IdentityHmgMatrix);
  // Rotation plus translation: the rigid and general inverses agree.
  TMatrix4f r = AxisRotationMatrix({1, 2, 3}, 0.7);
  r.W = {1, -2, 5, 1};
  TMatrix4f g = r;
  InvertMatrix(g);
  ExpectNear(InvertRigidMatrix(r), g, 1e-6f);
}

TEST(MatrixTest, AdjointAndTranspose) {
  TMatrix4f m{{1, 2, 0, 0}, {3, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  AdjointMatrix(m);
  // adj of [[1,2],[3,4]] block is [[4,-2],[-3,1]]
  EXPECT_EQ(m.X, (TVector4f{4, -2, 0, 0}));
  EXPECT_EQ(m.Y, (TVector4f{-3, 1, 0, 0}));
  EXPECT_EQ(m.Z, (TVector4f{0, 0, -2, 0}));
  TransposeInPlace(m);
  EXPECT_EQ(m.X, (TVector4f{4, -3, 0, 0}));
}

TEST(MatrixTest, NormalizeMatrixRebuildsAnOrthonormalFrame) {
  TMatrix4f m{{2, 0, 0, 5}, {0, 3, 0, 5}, {9, 9, 9, 9}, {1, 2, 3, 4}};
  NormalizeMatrix(m);
  EXPECT_EQ(m, IdentityHmgMatrix);
}

TEST(MatrixTest, LookAtMapsTheTargetOntoTheNegativeZAxis) {
  const TVector4f eye{0, 15, 4, 1}, center{0, 0, 0, 1}, up{0, 1, 0, 0};
  const TMatrix4f v = LookAtMatrix(eye, center, up);
  const TVector4f c = TransformVector(center, v);
  EXPECT_NEAR(c.X, 0, 1e-6);
  EXPECT_NEAR(c.Y, 0, 1e-6);
  EXPECT_NEAR(c.Z, -std::sqrt(15.0 * 15 + 4 * 4), 1e-5);
  const TVector4f e = TransformVector(eye, v);
  EXPECT_NEAR(e.X, 0, 1e-6);
  EXPECT_NEAR(e.Y, 0, 1e-6);
  EXPECT_NEAR(e.Z, 0, 1e-5);
  EXPECT_EQ(v.X.W, 0.0f);
  EXPECT_EQ(v.W.W, 1.0f);
}

TEST(MatrixTest, FrustumAndOrtho) {
  const TMatrix4f f = FrustumMatrix(-1, 1, -1, 1, 1, 3);
  EXPECT_EQ(f.X, (TVector4f{1, 0, 0, 0}));
  EXPECT_EQ(f.Z, (TVector4f{0, 0, -2, -1}));
  EXPECT_EQ(f.W, (TVector4f{0, 0, -3, 0}));
  const TMatrix4f o = OrthoMatrix(0, 2, 0, 4, -1, 1);
  EXPECT_EQ(o.X.X, 1.0f);
  EXPECT_EQ(o.Y.Y, 0.5f);
  EXPECT_EQ(o.W, (TVector4f{-1, -1, 0, 1}));
}

}  // namespace
}  // namespace ukh
