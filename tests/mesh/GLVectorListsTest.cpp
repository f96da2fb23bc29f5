// The mesh model's typed lists: growth by the delta, revisions, zero-filling and the vector
// operations.
#include "engine/mesh/GLVectorLists.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ukh {
namespace {

// Capacity grows in steps of GrowthDelta (16). The 1st Add allocates 16, the 17th (index 16)
// raises it to 32, and the 33rd to 48. ItemSize 12 is three 4-byte floats.
TEST(GLVectorLists, AppendGrowsTheCapacityByTheDeltaAndCountsRevisions) {
  TGLAffineVectorList l;
  EXPECT_EQ(l.Capacity(), 0);
  EXPECT_EQ(l.GrowthDelta(), 16);
  EXPECT_EQ(l.ItemSize(), 12);
  EXPECT_EQ(l.Revision(), 0u);
  std::vector<int> capacities;
  for (int i = 0; i < 33; ++i) {
    const uint32_t before = l.Revision();
    EXPECT_EQ(l.Add(float(i), 0, 0), i);
    EXPECT_GT(l.Revision(), before);
    capacities.push_back(l.Capacity());
  }
  EXPECT_EQ(capacities[0], 16);
  EXPECT_EQ(capacities[15], 16);
  EXPECT_EQ(capacities[16], 32);
  EXPECT_EQ(capacities[32], 48);
  EXPECT_EQ(l.Count(), 33);
  EXPECT_EQ(l[32].X, 32.0f);

  const uint32_t r = l.Revision();
  EXPECT_EQ(l.Get(5).X, 5.0f);
  EXPECT_EQ(l.Revision(), r);  // reading changes nothing
  l.Set(5, {7, 7, 7});
  // Set raises the revision by exactly one, while Get leaves it unchanged.
  EXPECT_EQ(l.Revision(), r + 1);
  // Indices outside 0..Count-1 throw. Here Count is 33, so 33 is just past the end.
  EXPECT_THROW(l.Get(33), EAssertionFailed);
  EXPECT_THROW(l.Set(-1, {}), EAssertionFailed);

  // Clear releases the storage, bringing capacity to 0, and still counts as a revision.
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Capacity(), 0);
  EXPECT_GT(l.Revision(), r + 1);
}

// The option is on by default. Without it, shrinking to 1 and growing back to 3 exposes the 22 and
// 33 still in storage. Shrinking keeps the capacity at 16.
TEST(GLVectorLists, RaisingTheCountZeroFillsOnlyWithTheOption) {
  for (bool reset : {true, false}) {
    TGLIntegerList l;
    EXPECT_TRUE(l.HasOption(TGLBaseListOption::bloSetCountResetsMemory));
    l.SetOption(TGLBaseListOption::bloSetCountResetsMemory, reset);
    l.Add(11, 22, 33);
    l.SetCount(1);
    EXPECT_EQ(l.Capacity(), 16);
    l.SetCount(3);
    EXPECT_EQ(l[1], reset ? 0 : 22) << reset;
    EXPECT_EQ(l[2], reset ? 0 : 33) << reset;
  }
  TGLTexPointList t;
  t.Add({1, 2});
  // AddNulls appends zeroed items whatever the option says.
  t.AddNulls(3);
  ASSERT_EQ(t.Count(), 4);
  EXPECT_EQ(t[3], (TTexPoint{0, 0}));
  EXPECT_EQ(t[0], (TTexPoint{1, 2}));
}

TEST(GLVectorLists, AddingAnItemOfTheSameListWhileItGrows) {
  TGLAffineVectorList l;
  for (int i = 0; i < 16; ++i) l.Add(float(i), 1, 2);
  ASSERT_EQ(l.Count(), l.Capacity());
  // l[3] refers into the full storage, so the item's value must be taken before the list
  // reallocates for the new item.
  l.Add(l[3]);  // the storage moves while the item is copied
  EXPECT_EQ(l[16], (TVector3f{3, 1, 2}));
}

TEST(GLVectorLists, AffineOperations) {
  TGLAffineVectorList l;
  // Two-component items get z = 0.
  l.Add(TTexPoint{0.25f, 0.5f});
  l.Add(TVector2f{3, 4});
  EXPECT_EQ(l[0], (TVector3f{0.25f, 0.5f, 0}));
  l.Add(0, 0, 0);
  // (3,4,0) + (1,-1,2) = (4,3,2). Scaling by (2,0.5,-1) then gives (8,1.5,-2), and the zero item
  // becomes (2,-0.5,-2).
  l.Translate({1, -1, 2});
  EXPECT_EQ(l[1], (TVector3f{4, 3, 2}));
  l.Scale({2, 0.5f, -1});
  EXPECT_EQ(l[1], (TVector3f{8, 1.5f, -2}));
  EXPECT_EQ(l[2], (TVector3f{2, -0.5f, -2}));

  TVector3f lo, hi;
  l.GetExtents(lo, hi);
  EXPECT_EQ(lo, (TVector3f{2, -0.5f, -2}));
  EXPECT_EQ(hi, (TVector3f{8, 1.5f, -2}));

  TGLAffineVectorList n;
  n.Add(3, 4, 0);
  n.Add(0, 0, 0);
  n.Add(0, 0, -2);
  const uint32_t r = n.Revision();
  // (3,4,0) divided by its length 5 is (0.6,0.8,0). The zero vector stays zero.
  n.Normalize();
  EXPECT_GT(n.Revision(), r);
  EXPECT_FLOAT_EQ(n[0].X, 0.6f);  // tolerance: the scale factor is rounded to single first
  EXPECT_FLOAT_EQ(n[0].Y, 0.8f);
  EXPECT_EQ(n[1], (TVector3f{0, 0, 0}));
  EXPECT_EQ(n[2], (TVector3f{0, 0, -1}));

  // An empty list gives inverted bounds: lo at +inf and hi at -inf.
  TGLAffineVectorList empty;
  empty.GetExtents(lo, hi);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(lo, (TVector3f{inf, inf, inf}));
  EXPECT_EQ(hi, (TVector3f{-inf, -inf, -inf}));
}

// Four vectors at a time and the rest one by one: each bound is found wherever it lies among
// the lanes or in the tail, and a NaN coordinate changes nothing.
TEST(GLVectorLists, ExtentsFindEveryBoundWhereverItLies) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int n = 1; n <= 11; ++n)
    for (int at = 0; at < n; ++at) {
      SCOPED_TRACE("count " + std::to_string(n) + ", least at " + std::to_string(at));
      TGLAffineVectorList l;
      // The filler coordinates lie in 0..2, inside -5..5, so only the placed vectors can set the
      // bounds.
      for (int i = 0; i < n; ++i) l.Add(float(i % 3), float(i % 2), 1);
      l.List()[at] = {-5, -6, -7};
      if (n > 1) l.List()[(at + 1) % n] = {5, 6, 7};
      if (n > 2) l.List()[(at + 2) % n] = {nan, 1, nan};
      TVector3f lo, hi;
      l.GetExtents(lo, hi);
      EXPECT_EQ(lo, (TVector3f{-5, -6, -7}));
      // With a single item, that item is both the lower and the upper bound.
      EXPECT_EQ(hi, (n > 1 ? TVector3f{5, 6, 7} : TVector3f{-5, -6, -7}));
    }
}

}  // namespace
}  // namespace ukh
