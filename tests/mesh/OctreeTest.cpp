// The free form's octree and its queries: ray casts against the car model checked ray by ray
// against a plain ray-plane test over every triangle, inside tests, and the octree's life
// (built on request, dropped by a structure change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLFreeForm.h"

namespace ukh {
namespace {

namespace fs = std::filesystem;

// An axis-aligned box mesh of the given corners, 12 outward-facing triangles.
void AddBox(TGLBaseMesh& mesh, const TVector3f& lo, const TVector3f& hi) {
  TGLMeshObject* mo = TGLMeshObject::CreateOwned(mesh.MeshObjects());
  mo->SetMode(TGLMeshObjectMode::momFaceGroups);
  for (int i = 0; i < 8; ++i)
    mo->Vertices().Add((i & 1) ? hi.X : lo.X, (i & 2) ? hi.Y : lo.Y, (i & 4) ? hi.Z : lo.Z);
  auto* g = TFGVertexIndexList::CreateOwned(mo->FaceGroups());
  // Counter-clockwise seen from outside.
  static constexpr int32_t cFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                            {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                            {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : cFaces) g->VertexIndices().Add(f[0], f[1], f[2]);
  mesh.StructureChanged();
}

TEST(OctreeTest, RayCastsAgainstABox) {
  TGLFreeForm ff;
  AddBox(ff, {-1, -1, -1}, {1, 1, 1});
  const struct {
    const char* name;
    TVector4f start, vector;
    bool hit;
    TVector3f point, normal;
  } cases[] = {
      {"from +z towards the box",
       {0.2f, 0.3f, 5, 1},
       {0, 0, -1, 0},
       true,
       {0.2f, 0.3f, 1},
       {0, 0, 1}},
      {"a long vector gives the same hit",
       {0.2f, 0.3f, 5, 1},
       {0, 0, -40, 0},
       true,
       {0.2f, 0.3f, 1},
       {0, 0, 1}},
      {"from -x", {-3, 0.5f, 0.5f, 1}, {1, 0, 0, 0}, true, {-1, 0.5f, 0.5f}, {-1, 0, 0}},
      {"pointing away", {0, 0, 5, 1}, {0, 0, 1, 0}, false, {}, {}},
      {"passing beside", {1.5f, 0, 5, 1}, {0, 0, -1, 0}, false, {}, {}},
      {"from inside, the far face", {0, 0, 0, 1}, {0, 1, 0, 0}, true, {0, 1, 0}, {0, 1, 0}},
  };
  for (int depth : {0, 1, 3, 5}) {
    ff.BuildOctree(depth);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth));
      TVector4f point, normal;
      ASSERT_EQ(ff.OctreeRayCastIntersect(c.start, c.vector, &point, &normal), c.hit);
      ASSERT_EQ(ff.TGLBaseMesh::RayCastIntersect(c.start, c.vector), c.hit);
      if (!c.hit) continue;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(point[k], c.point[k], 1e-6);
        EXPECT_NEAR(normal[k], c.normal[k], 1e-6);
      }
      EXPECT_EQ(point.W, 1);
      EXPECT_EQ(normal.W, 0);
    }
  }
}

TEST(OctreeTest, AHitNamesTheMeshObjectOfItsTriangle) {
  TGLFreeForm ff;
  AddBox(ff, {-1, -1, -1}, {1, 1, 1});
  TGLMeshObject::CreateOwned(ff.MeshObjects());  // no triangles: never the answer
  AddBox(ff, {3, -1, -1}, {5, 1, 1});
  AddBox(ff, {-1, -1, -6}, {1, 1, -4});
  const struct {
    TVector4f Start, Vector;
    int MeshObject;  // -1: no hit
  } cases[] = {
      {{0, 0, 5, 1}, {0, 0, -1, 0}, 0},  // the first box hides the third
      {{0, 0, -9, 1}, {0, 0, 1, 0}, 3},  // from behind, the third is first
      {{4, 0, 5, 1}, {0, 0, -1, 0}, 2},
      {{9, 0, 0, 1}, {-1, 0, 0, 0}, 2},  // the second hides the first
      {{2, 0, 5, 1}, {0, 0, -1, 0}, -1},
  };
  for (const auto& c : cases) {
    TGLMeshObject* hit = nullptr;
    const bool found = ff.OctreeRayCastIntersect(c.Start, c.Vector, nullptr, nullptr, &hit);
    EXPECT_EQ(found, c.MeshObject >= 0);
    if (found) {
      EXPECT_EQ(hit, ff.MeshObjects()[c.MeshObject]) << c.MeshObject;
    }
  }
}

TEST(OctreeTest, TransformedFreeFormCastsInWorldCoordinates) {
  TGLFreeForm ff;
  AddBox(ff, {-1, -1, -1}, {1, 1, 1});
  ff.Position().SetPoint(10, 0, 0);
  ff.Scale().SetVector(2, 1, 1);
  ff.SetTurnAngle(90);
  // Turned a quarter about Y, the local x axis (scaled 2) lies along world -z or +z; either
  // way the box spans x 9..11 and z -2..2 and the ray from above meets its top at y = 1.
  TVector4f point, normal;
  ASSERT_TRUE(ff.RayCastIntersect({10.5f, 5, 1.5f, 1}, {0, -1, 0, 0}, &point, &normal));
  EXPECT_NEAR(point.X, 10.5, 1e-5);
  EXPECT_NEAR(point.Y, 1, 1e-5);
  EXPECT_NEAR(point.Z, 1.5, 1e-5);
  EXPECT_NEAR(normal.Y, 1, 1e-5);
  // Along world x the scaled side is 1 unit from the centre, not 2.
  ASSERT_TRUE(ff.RayCastIntersect({0, 0, 0, 1}, {1, 0, 0, 0}, &point, &normal));
  EXPECT_NEAR(point.X, 9, 1e-5);
  EXPECT_NEAR(normal.X, -1, 1e-5);
}

TEST(OctreeTest, OctreeIsBuiltOnRequestAndDroppedByAStructureChange) {
  TGLFreeForm ff;
  EXPECT_EQ(ff.Octree(), nullptr);
  EXPECT_FALSE(ff.RayCastIntersect({0, 0, 5, 1}, {0, 0, -1, 0})) << "an empty mesh";
  ASSERT_NE(ff.Octree(), nullptr) << "the query built it";
  EXPECT_EQ(ff.Octree()->Depth(), TGLFreeForm::cDefaultOctreeDepth);
  AddBox(ff, {-1, -1, -1}, {1, 1, 1});
  EXPECT_EQ(ff.Octree(), nullptr) << "the new triangles made it stale";
  EXPECT_TRUE(ff.RayCastIntersect({0, 0, 5, 1}, {0, 0, -1, 0}));
  ff.BuildOctree(2);
  ASSERT_NE(ff.Octree(), nullptr);
  EXPECT_EQ(ff.Octree()->Depth(), 2);
  EXPECT_EQ(ff.Octree()->TriangleCount(), 12);
  // A box's triangles all touch its surface: at depth 2 the 8 inner leaves stay unmade.
  EXPECT_EQ(ff.Octree()->LeafCount(), 64 - 8);
}

TEST(OctreeTest, PointsInsideClosedMeshes) {
  TGLFreeForm ff;
  AddBox(ff, {-1, -1, -1}, {1, 1, 1});
  AddBox(ff, {0, 0, 0}, {3, 0.5f, 0.5f});  // overlaps the first
  ff.Position().SetPoint(0, 10, 0);
  const struct {
    TVector3f point;
    bool inside;  // in a mesh object
    bool inMesh;  // the whole mesh by parity
  } cases[] = {
      {{-0.1f, 9.9f, -0.1f}, true, true}, {{-0.5f, 9.5f, -0.5f}, true, true},
      {{0.5f, 10.2f, 0.2f}, true, false},  // in both boxes: even parity for the whole mesh
      {{2, 10.2f, 0.2f}, true, true},      // the second box's part outside the first
      {{2, 10.8f, 0.2f}, false, false},    // within the extents, in neither box
      {{0, 0, 0}, false, false},          {{0, 11.5f, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.X << ", " << c.point.Y << ", " << c.point.Z);
    EXPECT_EQ(ff.PointInObject(c.point), c.inside);
    EXPECT_EQ(ff.OctreePointInMesh(c.point), c.inMesh);
  }
}

// ---- the car, against every triangle -----------------------------------------------------

struct TRefHit {
  bool Hit = false;
  double T = 0;
  double Margin = 1;  // how far inside its triangle the hit lies, relative to the triangle
  double NextT = INFINITY;
  TVector3f Normal;
};

// The ray against the triangle's plane, then the point against the three edges.
TRefHit ReferenceCast(const std::vector<TVector3f>& world, const TVector3f& o, const TVector3f& d) {
  TRefHit best;
  double minMargin = 1;
  for (size_t i = 0; i < world.size(); i += 3) {
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) a[k] = world[i][k], b[k] = world[i + 1][k], c[k] = world[i + 2][k];
    auto sub = [](const double* p, const double* q, double* r) {
      for (int k = 0; k < 3; ++k) r[k] = p[k] - q[k];
    };
    auto cross = [](const double* p, const double* q, double* r) {
      r[0] = p[1] * q[2] - p[2] * q[1];
      r[1] = p[2] * q[0] - p[0] * q[2];
      r[2] = p[0] * q[1] - p[1] * q[0];
    };
    auto dot = [](const double* p, const double* q) {
      return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
    };
    double ab[3], ac[3], n[3];
    sub(b, a, ab);
    sub(c, a, ac);
    cross(ab, ac, n);
    const double nn = dot(n, n);
    const double dd[3] = {d.X, d.Y, d.Z}, oo[3] = {o.X, o.Y, o.Z};
    const double denom = dot(n, dd);
    if (nn == 0 || std::fabs(denom) < 1e-12 * std::sqrt(nn)) continue;
    double ao[3];
    sub(a, oo, ao);
    const double t = dot(n, ao) / denom;
    if (t < 0) continue;
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = oo[k] + t * dd[k];
    const double* v[3] = {a, b, c};
    double share[3];  // the barycentric weights of the corners opposite the edges
    for (int e = 0; e < 3; ++e) {
      double edge[3], toP[3], w[3];
      sub(v[(e + 1) % 3], v[e], edge);
      sub(p, v[e], toP);
      cross(edge, toP, w);
      share[e] = dot(w, n) / nn;
    }
    const double lowest = std::min({share[0], share[1], share[2]});
    if (lowest > -1e-5)
      minMargin = std::min(
          minMargin, std::min({std::fabs(share[0]), std::fabs(share[1]), std::fabs(share[2])}));
    if (lowest < 0) continue;
    if (!best.Hit || t < best.T) {
      best.NextT = best.Hit ? best.T : best.NextT;
      best.Hit = true;
      best.T = t;
      const double len = std::sqrt(nn);
      best.Normal = {float(n[0] / len), float(n[1] / len), float(n[2] / len)};
    } else {
      best.NextT = std::min(best.NextT, t);
    }
  }
  best.Margin = minMargin;
  return best;
}

TEST(OctreeTest, CarRaysHitWhereEveryTriangleSaysSo) {
  const fs::path car = fs::path(UKH_ASSET_DIR) / "Car_02.3ds";
  if (!fs::exists(car)) GTEST_SKIP() << "the game's models are not generated yet (ukh_assets)";
  TGLFreeForm ff;
  ff.LoadFromFile(car.string());
  ff.Position().SetPoint(3, -1, 7);
  ff.Scale().SetVector(0.2f, 0.25f, 0.3f);
  ff.SetTurnAngle(33);
  ff.SetPitchAngle(-12);

  const std::unique_ptr<TGLAffineVectorList> local = ff.MeshObjects().ExtractTriangles();
  ASSERT_GT(local->Count(), 300);
  std::vector<TVector3f> world;
  TAABB box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (int i = 0; i < local->Count(); ++i) {
    world.push_back(ff.LocalToAbsolute((*local)[i]));
    AABBUnion(box, {world.back(), world.back()});
  }
  const TVector3f centre = ScaleVector(AddVector(box.Min, box.Max), 0.5f);
  const float radius = 2 * VectorDistance(box.Min, box.Max);

  std::mt19937 rng(17);
  std::uniform_real_distribution<float> unit(0, 1), sym(-1, 1);
  int hits = 0, skipped = 0;
  const int cRays = 10000;
  for (int r = 0; r < cRays; ++r) {
    const TVector3f from =
        AddVector(centre, ScaleVector(Normalized(TVector3f{sym(rng), sym(rng), sym(rng)}), radius));
    // Four rays in five aim at a point of the model's box, the rest anywhere.
    TVector3f dir;
    if (r % 5) {
      const TVector3f target{box.Min.X + unit(rng) * (box.Max.X - box.Min.X),
                             box.Min.Y + unit(rng) * (box.Max.Y - box.Min.Y),
                             box.Min.Z + unit(rng) * (box.Max.Z - box.Min.Z)};
      dir = SubtractVector(target, from);
    } else {
      dir = {sym(rng), sym(rng), sym(rng)};
    }
    const TRefHit ref = ReferenceCast(world, from, dir);
    // A ray through an edge, within rounding, may fall on either side of it.
    if (ref.Margin < 1e-5) {
      ++skipped;
      continue;
    }
    SCOPED_TRACE("ray " + std::to_string(r));
    TVector4f point, normal;
    const bool hit = ff.RayCastIntersect(PointMake(from), VectorMake(dir, 0), &point, &normal);
    ASSERT_EQ(hit, ref.Hit);
    if (!hit) continue;
    ++hits;
    const double scale = VectorLength(dir);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(point[k], from[k] + ref.T * dir[k], 1e-5 * scale * (1 + ref.T));
    // Two triangles at the same distance (the hit on a shared edge is skipped above; this is
    // overlapping geometry) may give either normal.
    if (ref.NextT - ref.T > 1e-5 * (1 + ref.T)) {
      EXPECT_GT(DotProduct(AffineVector(normal), ref.Normal), 0.9999f);
    }
  }
  EXPECT_GT(hits, cRays / 4) << "most rays aim at the model";
  EXPECT_LT(skipped, cRays / 100);
}

}  // namespace
}  // namespace ukh
