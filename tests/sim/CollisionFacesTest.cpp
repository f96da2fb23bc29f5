// Triangle-exact collision modes: box-faces and faces-faces against free forms, on small cases
// and on random placements checked against every pair of triangles, including the near misses
// that a comparison of boxes would call contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLFreeForm.h"
#include "engine/scene/GLWorld.h"
#include "engine/sim/GLCollisionIntersect.h"
#include "engine/sim/GLCollisionManager.h"

namespace ukh {
namespace {

namespace fs = std::filesystem;
using M = TCollisionBoundingMode;

class TTestBox : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  TVector4f HalfExtents{0.5f, 0.5f, 0.5f, 0};
  TVector4f AxisAlignedDimensionsUnscaled() override { return HalfExtents; }
};

// A mesh object of plain triangles, three vertices each.
void AddTriangles(TGLBaseMesh& mesh, const std::vector<TVector3f>& vertices) {
  TGLMeshObject* mo = TGLMeshObject::CreateOwned(mesh.MeshObjects());
  mo->SetMode(TGLMeshObjectMode::momFaceGroups);
  auto* g = TFGVertexIndexList::CreateOwned(mo->FaceGroups());
  for (const TVector3f& v : vertices) g->Add(mo->Vertices().Add(v));
  mesh.StructureChanged();
}

// A torus about the Y axis: not convex, so boxes overlap where triangles do not.
std::vector<TVector3f> Torus(float major, float minor, int segments, int sides) {
  auto at = [&](int i, int j) {
    const double u = 2 * M_PI * i / segments, v = 2 * M_PI * j / sides;
    const double r = major + minor * std::cos(v);
    return TVector3f{float(r * std::cos(u)), float(minor * std::sin(v)), float(r * std::sin(u))};
  };
  std::vector<TVector3f> t;
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const TVector3f a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      t.insert(t.end(), {a, b, c, a, c, d});
    }
  return t;
}

// ---- an independent reference: edges crossing triangles, in double ------------------------

struct TD {
  double X, Y, Z;
};
TD D(const TVector3f& v) {
  return {v.X, v.Y, v.Z};
}
TD Sub(const TD& a, const TD& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
TD Cross(const TD& a, const TD& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(const TD& a, const TD& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Whether segment p-q crosses triangle (a, b, c): the end points on either side of its plane
// (or on it) and the crossing point inside the three edges.
bool SegmentCrossesTriangle(const TD& p, const TD& q, const TD& a, const TD& b, const TD& c) {
  const TD n = Cross(Sub(b, a), Sub(c, a));
  const double dp = Dot(n, Sub(p, a)), dq = Dot(n, Sub(q, a));
  if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq) return false;
  const double t = dp / (dp - dq);
  const TD x{p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y), p.Z + t * (q.Z - p.Z)};
  return Dot(Cross(Sub(b, a), Sub(x, a)), n) >= 0 && Dot(Cross(Sub(c, b), Sub(x, b)), n) >= 0 &&
         Dot(Cross(Sub(a, c), Sub(x, c)), n) >= 0;
}

bool TrianglesMeet(const TD* s, const TD* t) {
  for (int e = 0; e < 3; ++e)
    if (SegmentCrossesTriangle(s[e], s[(e + 1) % 3], t[0], t[1], t[2]) ||
        SegmentCrossesTriangle(t[e], t[(e + 1) % 3], s[0], s[1], s[2]))
      return true;
  return false;
}

// Whether segment p-q meets the box (slabs, in the box's frame).
bool SegmentMeetsBox(const TD& p, const TD& q, const TD& h) {
  double t0 = 0, t1 = 1;
  const double from[3] = {p.X, p.Y, p.Z}, d[3] = {q.X - p.X, q.Y - p.Y, q.Z - p.Z},
               half[3] = {h.X, h.Y, h.Z};
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0) {
      if (std::fabs(from[k]) > half[k]) return false;
      continue;
    }
    double a = (-half[k] - from[k]) / d[k], b = (half[k] - from[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// A triangle (in the box's frame) meets the box when one of its edges does, or one of the
// box's twelve edges crosses it.
bool TriangleMeetsBox(const TD* t, const TD& h) {
  for (int e = 0; e < 3; ++e)
    if (SegmentMeetsBox(t[e], t[(e + 1) % 3], h)) return true;
  TD corner[8];
  for (int i = 0; i < 8; ++i)
    corner[i] = {(i & 1) ? h.X : -h.X, (i & 2) ? h.Y : -h.Y, (i & 4) ? h.Z : -h.Z};
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit) && SegmentCrossesTriangle(corner[i], corner[i | bit], t[0], t[1], t[2]))
        return true;
  return false;
}

std::vector<TD> WorldTriangles(TGLFreeForm& ff) {
  const auto local = ff.MeshObjects().ExtractTriangles();
  std::vector<TD> out;
  for (int i = 0; i < local->Count(); ++i) out.push_back(D(ff.LocalToAbsolute((*local)[i])));
  return out;
}

bool ReferenceFacesFaces(TGLFreeForm& a, TGLFreeForm& b) {
  const std::vector<TD> ta = WorldTriangles(a), tb = WorldTriangles(b);
  // Triangles whose boxes are apart cannot meet: only a short cut.
  auto boxOf = [](const TD* t) {
    std::array<double, 6> r{t[0].X, t[0].Y, t[0].Z, t[0].X, t[0].Y, t[0].Z};
    for (int k = 1; k < 3; ++k) {
      r[0] = std::min(r[0], t[k].X), r[1] = std::min(r[1], t[k].Y), r[2] = std::min(r[2], t[k].Z);
      r[3] = std::max(r[3], t[k].X), r[4] = std::max(r[4], t[k].Y), r[5] = std::max(r[5], t[k].Z);
    }
    return r;
  };
  std::vector<std::array<double, 6>> boxesB;
  for (size_t j = 0; j < tb.size(); j += 3) boxesB.push_back(boxOf(&tb[j]));
  for (size_t i = 0; i < ta.size(); i += 3) {
    const auto p = boxOf(&ta[i]);
    for (size_t j = 0; j < tb.size(); j += 3) {
      const auto& q = boxesB[j / 3];
      if (p[3] < q[0] || q[3] < p[0] || p[4] < q[1] || q[4] < p[1] || p[5] < q[2] || q[5] < p[2])
        continue;
      if (TrianglesMeet(&ta[i], &tb[j])) return true;
    }
  }
  return false;
}

bool ReferenceBoxFaces(TTestBox& box, TGLFreeForm& ff) {
  const std::vector<TD> world = WorldTriangles(ff);
  const TMatrix4f& toBox = box.InvAbsoluteMatrix();
  const TD h{box.HalfExtents.X, box.HalfExtents.Y, box.HalfExtents.Z};
  for (size_t i = 0; i < world.size(); i += 3) {
    TD t[3];
    for (int k = 0; k < 3; ++k) {
      // The inverse matrix applied in double.
      const TD& p = world[i + k];
      t[k] = {p.X * toBox.X.X + p.Y * toBox.Y.X + p.Z * toBox.Z.X + toBox.W.X,
              p.X * toBox.X.Y + p.Y * toBox.Y.Y + p.Z * toBox.Z.Y + toBox.W.Y,
              p.X * toBox.X.Z + p.Y * toBox.Y.Z + p.Z * toBox.Z.Z + toBox.W.Z};
    }
    if (TriangleMeetsBox(t, h)) return true;
  }
  return false;
}

// What the two objects' boxes alone would say.
bool BoxesSay(TGLBaseSceneObject& a, TGLBaseSceneObject& b) {
  const TAABB boxA = a.AxisAlignedBoundingBoxUnscaled(true),
              boxB = b.AxisAlignedBoundingBoxUnscaled(true);
  return OneSidedBoxTest(boxA, MultiplyMatrices(a.AbsoluteMatrix(), b.InvAbsoluteMatrix()), boxB) ||
         OneSidedBoxTest(boxB, MultiplyMatrices(b.AbsoluteMatrix(), a.InvAbsoluteMatrix()), boxA);
}

// ---- small cases ----------------------------------------------------------------------------

TEST(CollisionFacesTest, BoxAgainstOneTriangle) {
  // The triangle spans x and z from 0 to 2 at y = 0, its long edge on the diagonal x + z = 2.
  const struct {
    const char* name;
    TVector3f boxAt, half;
    float turn;
    bool contact;
  } cases[] = {
      {"box around a corner", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, 0, true},
      {"box above the plane", {0.5f, 0.3f, 0.5f}, {0.2f, 0.2f, 0.2f}, 0, false},
      {"box resting on the plane", {0.5f, 0.2f, 0.5f}, {0.2f, 0.2f, 0.2f}, 0, true},
      // 0.36 from the long edge: a corner reaches 0.42 towards it, a face only 0.3.
      {"square to the long edge, its corner over it",
       {1.255f, 0, 1.255f},
       {0.3f, 0.3f, 0.3f},
       0,
       true},
      {"turned 45 degrees, a face short of the long edge",
       {1.255f, 0, 1.255f},
       {0.3f, 0.3f, 0.3f},
       45,
       false},
      {"flat box under the whole triangle", {1, -0.05f, 1}, {3, 0.05f, 3}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGLWorld world;
    auto* ff = world.Objects().AddNewChild<TGLFreeForm>();
    AddTriangles(*ff, {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}});
    auto* box = world.Objects().AddNewChild<TTestBox>();
    box->Position().SetPoint(c.boxAt);
    box->HalfExtents = VectorMake(c.half, 0);
    box->SetTurnAngle(c.turn);
    EXPECT_EQ(CheckCollisionPair(M::cbmCube, M::cbmFaces, *box, *ff), c.contact);
    EXPECT_EQ(CheckCollisionPair(M::cbmFaces, M::cbmCube, *ff, *box), c.contact) << "swapped";
    EXPECT_EQ(ReferenceBoxFaces(*box, *ff), c.contact) << "the reference";
  }
}

TEST(CollisionFacesTest, FacesAgainstFaces) {
  TGLWorld world;
  auto* a = world.Objects().AddNewChild<TGLFreeForm>();
  AddTriangles(*a, {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 0}});
  auto* b = world.Objects().AddNewChild<TGLFreeForm>();
  AddTriangles(*b, {{0, -1, 0}, {0, 1, 0}, {0.5f, 0, 3}});
  EXPECT_TRUE(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *a, *b)) << "b pierces a";
  // b crosses a's plane along the segment from its origin to (0.5, 0, 3); a's tip is (1, 0, 0).
  b->Position().SetPoint(1.05f, 0, 0);
  EXPECT_FALSE(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *a, *b)) << "b past a's tip";
  EXPECT_TRUE(BoxesSay(*a, *b)) << "though their boxes overlap";
  b->Position().SetPoint(1, 0, 0);
  EXPECT_TRUE(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *a, *b)) << "b's edge on a's tip";
  // Not a free form: faces-faces tests it as a box against the free form's triangles.
  auto* box = world.Objects().AddNewChild<TTestBox>();
  box->Position().SetPoint(0, 0.3f, 0);
  box->HalfExtents = {0.2f, 0.2f, 0.2f, 0};
  EXPECT_FALSE(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *a, *box));
  EXPECT_FALSE(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *box, *a));
  box->Position().SetPoint(0, 0.1f, 0);
  EXPECT_TRUE(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *a, *box));
  EXPECT_TRUE(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *box, *a));
}

TEST(CollisionFacesTest, AManagerReportsOnlyTouchingTriangles) {
  TGLWorld world;
  TGLCollisionManager manager;
  int hits = 0;
  manager.OnCollision = [&](TPersistent*, TGLBaseSceneObject*, TGLBaseSceneObject*) { ++hits; };
  auto* ff = world.Objects().AddNewChild<TGLFreeForm>();
  AddTriangles(*ff, Torus(1, 0.3f, 24, 12));
  auto* box = world.Objects().AddNewChild<TTestBox>();
  box->HalfExtents = {0.3f, 0.3f, 0.3f, 0};  // in the torus's hole
  for (TGLBaseSceneObject* o : std::initializer_list<TGLBaseSceneObject*>{ff, box}) {
    auto* c = o->Behaviours().AddNew<TGLBCollision>();
    c->SetBoundingMode(o == ff ? M::cbmFaces : M::cbmCube);
    c->SetManager(&manager);
  }
  manager.CheckCollisions();
  EXPECT_EQ(hits, 0);
  box->Position().SetPoint(0.5f, 0, 0);  // into the ring
  manager.CheckCollisions();
  EXPECT_EQ(hits, 1);
}

// ---- random placements against every pair of triangles --------------------------------------

struct TTally {
  int Contacts = 0, NearMisses = 0, Apart = 0;
};

TEST(CollisionFacesTest, RandomPlacementsMatchEveryTrianglePair) {
  TGLWorld world;
  auto* torus = world.Objects().AddNewChild<TGLFreeForm>();
  AddTriangles(*torus, Torus(1, 0.3f, 20, 10));
  auto* other = world.Objects().AddNewChild<TGLFreeForm>();
  const fs::path car = fs::path(UKH_ASSET_DIR) / "Car_02.3ds";
  const bool haveCar = fs::exists(car);
  if (haveCar) {
    other->LoadFromFile(car.string());
    other->Scale().SetVector(0.2f, 0.2f, 0.2f);  // as in the level: about 1 x 0.6 x 2
  } else {
    AddTriangles(*other, Torus(0.8f, 0.4f, 16, 8));
  }
  auto* box = world.Objects().AddNewChild<TTestBox>();

  std::mt19937 rng(1717);
  std::uniform_real_distribution<float> unit(0, 1), sym(-1, 1);
  auto turn = [&](TGLBaseSceneObject& o) {
    o.SetTurnAngle(unit(rng) * 360);
    o.SetPitchAngle(unit(rng) * 360);
    o.SetRollAngle(unit(rng) * 360);
  };
  TTally facesFaces, boxFaces;
  for (int n = 0; n < 300; ++n) {
    SCOPED_TRACE("placement " + std::to_string(n));
    torus->Position().SetPoint(sym(rng) * 1.6f, sym(rng) * 1.6f, sym(rng) * 1.6f);
    torus->Scale().SetVector(0.7f + unit(rng) * 0.6f, 0.7f + unit(rng) * 0.6f, 1);
    turn(*torus);
    turn(*other);
    const bool exact = CheckCollisionPair(M::cbmFaces, M::cbmFaces, *torus, *other);
    const bool ref = ReferenceFacesFaces(*torus, *other);
    ASSERT_EQ(exact, ref) << "faces-faces";
    EXPECT_EQ(CheckCollisionPair(M::cbmFaces, M::cbmFaces, *other, *torus), ref) << "swapped";
    TTally& f = facesFaces;
    (ref ? f.Contacts : BoxesSay(*torus, *other) ? f.NearMisses : f.Apart)++;

    box->Position().SetPoint(sym(rng) * 1.2f, sym(rng) * 1.2f, sym(rng) * 1.2f);
    box->HalfExtents = {0.05f + unit(rng) * 0.4f, 0.05f + unit(rng) * 0.4f,
                        0.05f + unit(rng) * 0.4f, 0};
    box->Scale().SetVector(0.5f + unit(rng), 0.5f + unit(rng), 0.5f + unit(rng));
    turn(*box);
    const bool boxRef = ReferenceBoxFaces(*box, *other);
    ASSERT_EQ(CheckCollisionPair(M::cbmCube, M::cbmFaces, *box, *other), boxRef) << "box-faces";
    EXPECT_EQ(CheckCollisionPair(M::cbmFaces, M::cbmCube, *other, *box), boxRef) << "swapped";
    TTally& b = boxFaces;
    (boxRef ? b.Contacts : BoxesSay(*box, *other) ? b.NearMisses : b.Apart)++;
  }
  // The placements must exercise both answers, and above all the boxes' false alarms.
  for (const TTally* t : {&facesFaces, &boxFaces}) {
    SCOPED_TRACE(t == &facesFaces ? "faces-faces" : "box-faces");
    EXPECT_GE(t->Contacts, 30);
    EXPECT_GE(t->NearMisses, 30);
  }
}

}  // namespace
}  // namespace ukh
