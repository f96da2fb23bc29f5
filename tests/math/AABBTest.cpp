// Axis-aligned boxes: union, scale, transform and the half-extents test.
#include "engine/math/AABB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>

namespace ukh {
namespace {

TEST(AABBTest, TransformByA45DegreeTurn) {
  const TAABB box{{-1, -1, -1}, {1, 1, 1}};
  const TAABB r = AABBTransform(box, AxisRotationMatrix({0, 1, 0}, cPI / 4));
  const float s2 = float(std::sqrt(2.0));
  EXPECT_NEAR(r.Max.X, s2, 1e-6);
  EXPECT_NEAR(r.Min.X, -s2, 1e-6);
  EXPECT_NEAR(r.Max.Z, s2, 1e-6);
  EXPECT_NEAR(r.Min.Z, -s2, 1e-6);
  EXPECT_EQ(r.Max.Y, 1.0f);
  EXPECT_EQ(r.Min.Y, -1.0f);
}

// The box of the transformed corners is taken per row from the lesser and the greater
// product; it must hold the same values as transforming the eight corners one by one, for any
// matrix (turns, mirrors, zeros of either sign, huge values) and for boxes flat or inverted.
// Input that is not finite must give the corners' result to the bit.
TEST(AABBTest, TransformMatchesTheEightCorners) {
  std::mt19937 rng(4242);
  const float kinds[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 3e38f, -3e38f, 1e-40f};
  std::uniform_real_distribution<float> any(-100, 100);
  std::uniform_int_distribution<int> pick(0, int(std::size(kinds)) + 3);
  auto value = [&] {
    const int k = pick(rng);
    return k < int(std::size(kinds)) ? kinds[k] : any(rng);
  };
  auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (int round = 0; round < 20000; ++round) {
    TMatrix4f m;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = value();
    m.W.W = 1;
    TAABB box{{value(), value(), value()}, {value(), value(), value()}};
    if (round % 4 == 0) box.Max = box.Min;  // flat
    const TAABB got = AABBTransform(box, m), want = AABBTransformCorners(box, m);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(same(got.Min[i], want.Min[i]) && same(got.Max[i], want.Max[i]))
          << "round " << round << " axis " << i;
    }
  }
  constexpr float inf = std::numeric_limits<float>::infinity();
  const TAABB unit{{-1, -1, -1}, {1, 1, 1}};
  for (const float bad : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    TMatrix4f m = IdentityHmgMatrix;
    m.Y.X = bad;
    TAABB got = AABBTransform(unit, m), want = AABBTransformCorners(unit, m);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    TAABB box = unit;
    box.Min.Z = bad;
    got = AABBTransform(box, IdentityHmgMatrix);
    want = AABBTransformCorners(box, IdentityHmgMatrix);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
  }
}

TEST(AABBTest, UnionScaleAndCorners) {
  TAABB a{{0, 0, 0}, {1, 1, 1}};
  AABBUnion(a, {{-1, 0.5f, 0}, {0.5f, 3, 1}});
  EXPECT_EQ(a, (TAABB{{-1, 0, 0}, {1, 3, 1}}));
  AABBScale(a, {2, 1, -1});
  EXPECT_EQ(a, (TAABB{{-2, 0, 0}, {2, 3, -1}}));
  const THmgBoundingBox bb = AABBToBB({{-1, -2, -3}, {1, 2, 3}});
  EXPECT_EQ(bb.BBox[0], (TVector4f{-1, -2, -3, 1}));
  EXPECT_EQ(bb.BBox[7], (TVector4f{1, 2, 3, 1}));
  EXPECT_EQ(BBToAABB(bb), (TAABB{{-1, -2, -3}, {1, 2, 3}}));
}

TEST(AABBTest, PointOnAFaceIsInside) {
  const TVector3f e{1, 2, 3};
  EXPECT_TRUE(PointInHalfExtents({1, 0, 0}, e));
  EXPECT_TRUE(PointInHalfExtents({-1, -2, 3}, e));
  EXPECT_FALSE(PointInHalfExtents({1.0001f, 0, 0}, e));
  EXPECT_FALSE(PointInHalfExtents({0, 0, std::nanf("")}, e));
}

}  // namespace
}  // namespace ukh
