// Properties of the primitives without GL: defaults, "notify only on change", half-extents
// (signs, scale, alignment), the dummy cube's barycentre and ray test, and the box's stored
// "CubeSize" block.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/scene/GLCube.h"
#include "engine/scene/GLCylinder.h"
#include "engine/scene/GLDummyCube.h"
#include "engine/scene/GLWorld.h"

namespace ukh {
namespace {

// Counts each scene-change notification the world sends to this buffer; tests read Changes and set
// it back to 0 to ignore earlier ones.
class TRecordingBuffer : public IGLWorldBufferClient {
 public:
  int Changes = 0;
  void SceneChanged(TPersistent*) override { ++Changes; }
};

// An object in a scene whose buffer counts notifications; the pending structure change of a
// new object is cleared so that the next one can be seen.
template <class T>
struct TInScene {
  TGLWorld Scene;
  TRecordingBuffer Buffer;
  T* Object;
  // The object is added before the buffer is registered, and then both its pending flag and the
  // counter are cleared. A fresh object therefore starts with no structure change pending and zero
  // counted notifications.
  TInScene() {
    Object = Scene.Objects().AddNewChild<T>();
    Scene.AddBuffer(&Buffer);
    Object->ClearStructureChanged();
    Buffer.Changes = 0;
  }
  // Tests only the ocStructure bit, so other change kinds pending on the object do not count as a
  // structure change here.
  bool StructurePending() const { return (Object->Changes() & ocStructure) != 0; }
};

TEST(PrimitivePropertiesTest, Defaults) {
  TGLDummyCube dummy;
  EXPECT_EQ(dummy.CubeSize(), 1.0f);
  EXPECT_EQ(dummy.EdgeColor().Color(), (TVector4f{1, 1, 1, 1}));
  EXPECT_FALSE(dummy.VisibleAtRunTime());
  EXPECT_FALSE(dummy.Amalgamate());
  EXPECT_EQ(dummy.CamInvarianceMode(), TGLCameraInvarianceMode::cimNone);
  EXPECT_TRUE(dummy.ObjectStyle() & osDirectDraw);

  TGLCube cube;
  EXPECT_EQ(cube.CubeSize(), (TVector3f{1, 1, 1}));
  // The setter rows below pass cAllCubeParts as the unchanged value and expect no notification, so
  // this default and cAllCubeParts must agree.
  EXPECT_EQ(cube.Parts(), 63);
  EXPECT_EQ(cube.NormalDirection(), TGLNormalDirection::ndOutside);
  EXPECT_TRUE(cube.ObjectStyle() & osDirectDraw);

  TGLCylinder cylinder;
  EXPECT_EQ(cylinder.Normals(), TGLNormalSmoothing::nsSmooth);
  EXPECT_EQ(cylinder.NormalDirection(), TGLNormalDirection::ndOutside);
  EXPECT_EQ(cylinder.BottomRadius(), 0.5f);
  EXPECT_EQ(cylinder.TopRadius(), 0.5f);
  EXPECT_EQ(cylinder.Height(), 1.0f);
  EXPECT_EQ(cylinder.Slices(), 16);
  EXPECT_EQ(cylinder.Stacks(), 4);
  EXPECT_EQ(cylinder.Loops(), 1);
  // The cylinder's setter row uses 7 as its unchanged Parts value for the same reason.
  EXPECT_EQ(cylinder.Parts(), 7);
  EXPECT_EQ(cylinder.Alignment(), TGLCylinderAlignment::caCenter);
  // Drawn from its display list, not directly.
  EXPECT_FALSE(cylinder.ObjectStyle() & osDirectDraw);
}

// The base class answers TopRadius with its bottom radius. Through a base reference, a cylinder
// still reports its own top radius of 0.75, not the 0.25 bottom radius.
TEST(PrimitivePropertiesTest, TopRadiusQueryOfTheCylinderBase) {
  TGLCylinderBase base;
  base.SetBottomRadius(0.25f);
  EXPECT_EQ(base.TopRadius(), 0.25f);
  TGLCylinder cylinder;
  cylinder.SetBottomRadius(0.25f);
  cylinder.SetTopRadius(0.75f);
  const TGLCylinderBase& asBase = cylinder;
  EXPECT_EQ(asBase.TopRadius(), 0.75f);
}

// Each setter: the current value changes nothing and notifies no one; a new value marks the
// structure and notifies the scene once.
template <class T>
void CheckSetters(const std::vector<std::pair<std::string, std::function<void(T&, bool)>>>& rows) {
  // Each row gets a fresh object and scene, so a change made by one row cannot hide or add a
  // notification in the next.
  for (const auto& [name, set] : rows) {
    SCOPED_TRACE(name);
    TInScene<T> s;
    set(*s.Object, false);
    EXPECT_FALSE(s.StructurePending()) << "same value";
    EXPECT_EQ(s.Buffer.Changes, 0) << "same value";
    set(*s.Object, true);
    // Exactly one notification is expected per changed value, even for setters that take a whole
    // vector.
    EXPECT_TRUE(s.StructurePending()) << "new value";
    EXPECT_EQ(s.Buffer.Changes, 1) << "new value";
  }
}

TEST(PrimitivePropertiesTest, SettersNotifyOnlyOnChange) {
  CheckSetters<TGLDummyCube>({
      {"CubeSize", [](TGLDummyCube& o, bool n) { o.SetCubeSize(n ? 2.0f : 1.0f); }},
      {"VisibleAtRunTime", [](TGLDummyCube& o, bool n) { o.SetVisibleAtRunTime(n); }},
      {"Amalgamate", [](TGLDummyCube& o, bool n) { o.SetAmalgamate(n); }},
  });
  CheckSetters<TGLCube>({
      {"CubeWidth", [](TGLCube& o, bool n) { o.SetCubeWidth(n ? 3.0f : 1.0f); }},
      {"CubeHeight", [](TGLCube& o, bool n) { o.SetCubeHeight(n ? 3.0f : 1.0f); }},
      {"CubeDepth", [](TGLCube& o, bool n) { o.SetCubeDepth(n ? 3.0f : 1.0f); }},
      {"CubeSize",
       [](TGLCube& o, bool n) {
         // Only the Z component differs from the default (1, 1, 1). That is enough for the vector
         // setter to count as a change.
         o.SetCubeSize({1, 1, n ? 78.9f : 1.0f});
       }},
      {"Parts", [](TGLCube& o, bool n) { o.SetParts(n ? CubePartBit(cpTop) : cAllCubeParts); }},
      {"NormalDirection",
       [](TGLCube& o, bool n) {
         o.SetNormalDirection(n ? TGLNormalDirection::ndInside : TGLNormalDirection::ndOutside);
       }},
  });
  CheckSetters<TGLCylinder>({
      {"Normals",
       [](TGLCylinder& o, bool n) {
         o.SetNormals(n ? TGLNormalSmoothing::nsFlat : TGLNormalSmoothing::nsSmooth);
       }},
      {"NormalDirection",
       [](TGLCylinder& o, bool n) {
         o.SetNormalDirection(n ? TGLNormalDirection::ndInside : TGLNormalDirection::ndOutside);
       }},
      {"BottomRadius", [](TGLCylinder& o, bool n) { o.SetBottomRadius(n ? 0.3f : 0.5f); }},
      {"TopRadius", [](TGLCylinder& o, bool n) { o.SetTopRadius(n ? 0.3f : 0.5f); }},
      {"Height", [](TGLCylinder& o, bool n) { o.SetHeight(n ? 2.0f : 1.0f); }},
      {"Slices", [](TGLCylinder& o, bool n) { o.SetSlices(n ? 8 : 16); }},
      {"Stacks", [](TGLCylinder& o, bool n) { o.SetStacks(n ? 1 : 4); }},
      {"Loops", [](TGLCylinder& o, bool n) { o.SetLoops(n ? 3 : 1); }},
      {"Parts", [](TGLCylinder& o, bool n) { o.SetParts(n ? CylinderPartBit(cySides) : 7); }},
      {"Alignment",
       [](TGLCylinder& o, bool n) {
         o.SetAlignment(n ? TGLCylinderAlignment::caTop : TGLCylinderAlignment::caCenter);
       }},
  });
}

// Once Loops is 3, each of 0, -1 and INT32_MIN is dropped without a flag or a notification. 1 is
// still accepted, so it is the lowest value kept.
TEST(PrimitivePropertiesTest, LoopsBelowOneAreIgnored) {
  TInScene<TGLCylinder> s;
  s.Object->SetLoops(3);
  // Clearing after the accepted change means any flag or count seen below can only come from the
  // rejected values.
  s.Object->ClearStructureChanged();
  s.Buffer.Changes = 0;
  for (int32_t bad : {0, -1, INT32_MIN}) {
    s.Object->SetLoops(bad);
    EXPECT_EQ(s.Object->Loops(), 3) << bad;
  }
  EXPECT_FALSE(s.StructurePending());
  EXPECT_EQ(s.Buffer.Changes, 0);
  s.Object->SetLoops(1);
  EXPECT_EQ(s.Object->Loops(), 1);
}

// Setting the edge colour to its current white notifies no one. Changing one channel reaches the
// scene's buffer exactly once through the dummy cube.
TEST(PrimitivePropertiesTest, EdgeColourChangeReachesTheScene) {
  TInScene<TGLDummyCube> s;
  s.Object->EdgeColor().SetColor({1, 1, 1, 1});
  EXPECT_EQ(s.Buffer.Changes, 0);
  s.Object->EdgeColor().SetRed(0.5f);
  EXPECT_EQ(s.Buffer.Changes, 1);
}

// For each shape this checks three things: the unscaled half-extents, the half-extents after
// Scale, and an unscaled bounding box that is symmetric about the origin.
TEST(PrimitivePropertiesTest, HalfExtents) {
  struct {
    const char* name;
    // The factory puts the new object into the holder, which owns it, and points o at it. The
    // row's object is freed when the holder goes out of scope.
    std::function<void(TGLBaseSceneObject*&, std::unique_ptr<TGLBaseSceneObject>&)> make;
    TVector4f unscaled;
    TVector4f scaled;
    TVector3f boxMax;  // of AxisAlignedBoundingBoxUnscaled
  } rows[] = {
      {"wall (81, 1, 1)",
       [](auto& o, auto& holder) {
         auto* c = new TGLCube;
         holder.reset(c);
         // The X size of 81 halves to 40.5. Scale (2, 1, 1) then doubles only X, giving 81 in the
         // scaled row.
         c->SetCubeSize({81, 1, 1});
         c->Scale().SetVector(2, 1, 1);
         o = c;
       },
       {40.5f, 0.5f, 0.5f, 0},
       {81, 0.5f, 0.5f, 0},
       {40.5f, 0.5f, 0.5f}},
      {"negative width keeps its sign",
       [](auto& o, auto& holder) {
         auto* c = new TGLCube;
         holder.reset(c);
         // The cube's half-extents keep the sign of a negative width (-4 gives -2). Its box still
         // runs from -2 to 2.
         c->SetCubeSize({-4, 2, 1});
         o = c;
       },
       {-2, 1, 0.5f, 0},
       {-2, 1, 0.5f, 0},
       {2, 1, 0.5f}},
      {"canister",
       [](auto& o, auto& holder) {
         auto* c = new TGLCylinder;
         holder.reset(c);
         c->SetBottomRadius(0.3f);
         c->SetTopRadius(0.3f);
         c->SetHeight(1);
         o = c;
       },
       {0.3f, 0.5f, 0.3f, 0},
       {0.3f, 0.5f, 0.3f, 0},
       {0.3f, 0.5f, 0.3f}},
      {"cone, larger absolute radius, any alignment",
       [](auto& o, auto& holder) {
         auto* c = new TGLCylinder;
         holder.reset(c);
         // The half-extents use the larger absolute radius: |-0.75| beats 0.25. Height 3 gives
         // 1.5, and scale 2 doubles all three. The caBottom alignment shifts none of these values.
         c->SetBottomRadius(-0.75f);
         c->SetTopRadius(0.25f);
         c->SetHeight(3);
         c->SetAlignment(TGLCylinderAlignment::caBottom);
         c->Scale().SetVector(2, 2, 2);
         o = c;
       },
       {0.75f, 1.5f, 0.75f, 0},
       {1.5f, 3, 1.5f, 0},
       {0.75f, 1.5f, 0.75f}},
      {"dummy cube of negative size",
       [](auto& o, auto& holder) {
         auto* c = new TGLDummyCube;
         holder.reset(c);
         // Unlike the cube, the dummy cube drops the sign: size -3 gives +1.5 on every axis.
         c->SetCubeSize(-3);
         o = c;
       },
       {1.5f, 1.5f, 1.5f, 0},
       {1.5f, 1.5f, 1.5f, 0},
       {1.5f, 1.5f, 1.5f}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TGLBaseSceneObject* o = nullptr;
    std::unique_ptr<TGLBaseSceneObject> holder;
    row.make(o, holder);
    EXPECT_EQ(o->AxisAlignedDimensionsUnscaled(), row.unscaled);
    EXPECT_EQ(o->AxisAlignedDimensions(), row.scaled);
    const TAABB box = o->AxisAlignedBoundingBoxUnscaled(false);
    EXPECT_EQ(box.Max, row.boxMax);
    // Min is always the negation of Max, so every row's unscaled box is centred on the object's
    // origin, the bottom-aligned cone included.
    EXPECT_EQ(box.Min, NegateVector(row.boxMax));
  }
  // The canister's radius is the float nearest 0.3.
  TGLCylinder c;
  c.SetBottomRadius(0.3f);
  c.SetTopRadius(0.3f);
  // Widening 0.3f to double shows that the dimension is exactly the stored float radius, with no
  // rounding applied afterwards.
  EXPECT_EQ(double(c.AxisAlignedDimensionsUnscaled().X), 0.30000001192092896);
}

TEST(PrimitivePropertiesTest, DummyCubeBarycentreAndRay) {
  TGLWorld scene;
  auto* group = scene.Objects().AddNewChild<TGLDummyCube>();
  group->Position().SetPoint(10, 0, 0);
  // With no children, the barycentre is the group's own absolute position, with W = 1.
  EXPECT_EQ(group->BarycenterAbsolutePosition(), (TVector4f{10, 0, 0, 1}));

  // A box child counts by its absolute position: (1, 2, 3) plus the group's (10, 0, 0) gives (11,
  // 2, 3).
  auto* a = group->AddNewChild<TGLCube>();
  a->Position().SetPoint(1, 2, 3);
  auto* b = group->AddNewChild<TGLDummyCube>();
  b->Position().SetPoint(-1, 0, 1);
  // b's own barycentre comes from its child, at b + (0, 4, 0).
  auto* bChild = b->AddNewChild<TGLCube>();
  bChild->Position().SetPoint(0, 4, 0);
  // Children at (11, 2, 3) and (9, 4, 1): the mean of all four components.
  EXPECT_EQ(group->BarycenterAbsolutePosition(), (TVector4f{10, 3, 2, 1}));

  // Straight through the centre, still no hit: a group is not a surface.
  TVector4f hit{7, 7, 7, 7};
  // hit is preset to sevens, so the unchanged value afterwards shows that a miss writes nothing to
  // the output.
  EXPECT_FALSE(group->RayCastIntersect({10, 0, -10, 1}, {0, 0, 1, 0}, &hit, nullptr));
  EXPECT_EQ(hit, (TVector4f{7, 7, 7, 7}));
  // A box answers the ray by the base rule.
  EXPECT_TRUE(a->RayCastIntersect({11, 2, -10, 1}, {0, 0, 1, 0}));
}

TEST(PrimitivePropertiesTest, CubeSizeStoredForm) {
  TGLCube cube;
  // Only a size other than (1, 1, 1) produces a stored block. The default writes nothing.
  EXPECT_FALSE(cube.CubeSizeStoredForm().has_value()) << "(1, 1, 1) is not stored";
  // The level's first wall.
  cube.SetCubeSize({1, 1, 78.9f});
  const auto stored = cube.CubeSizeStoredForm();
  ASSERT_TRUE(stored.has_value());
  const std::array<uint8_t, 12> cube1{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00,
                                      0x80, 0x3F, 0xCD, 0xCC, 0x9D, 0x42};
  EXPECT_EQ(*stored, cube1);
  // Any one component off 1 is stored.
  TGLCube other;
  other.SetCubeHeight(0.5f);
  EXPECT_TRUE(other.CubeSizeStoredForm().has_value());

  TGLCube read;
  // Loading the block written above gives back the size (1, 1, 78.9f), so storing and loading
  // round-trip.
  read.LoadCubeSizeStoredForm(cube1);
  EXPECT_EQ(read.CubeSize(), (TVector3f{1, 1, 78.9f}));
  // Bits come back as stored, negative zero included.
  const std::array<uint8_t, 12> negZero{0, 0, 0, 0x80, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F};
  read.LoadCubeSizeStoredForm(negZero);
  EXPECT_TRUE(std::signbit(read.CubeWidth()));
  // Storing again reproduces the loaded bytes exactly, so a negative-zero width is not normalised
  // on the way.
  EXPECT_EQ(*read.CubeSizeStoredForm(), negZero);

  // Empty, short, long and larger blocks are all rejected with an Exception that names the
  // received size. A zero-length block is not treated as the default.
  for (size_t size : {0u, 11u, 13u, 16u}) {
    std::vector<uint8_t> bytes(size, 0);
    try {
      read.LoadCubeSizeStoredForm(bytes);
      ADD_FAILURE() << size << " bytes accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                "Property \"CubeSize\" holds " + std::to_string(size) + " bytes instead of 12");
    }
    // Height is still what the previous successful load left, so a rejected block changes no
    // component.
    EXPECT_EQ(read.CubeHeight(), 1.0f) << "unchanged by a bad block";
  }
}

TEST(PrimitivePropertiesTest, AssignCopiesOwnProperties) {
  TGLCube a, b;
  a.SetCubeSize({2, 3, 4});
  a.SetParts(CubePartBit(cpLeft));
  a.SetNormalDirection(TGLNormalDirection::ndInside);
  // Assign copies the cube's size, parts and normal direction from a onto b.
  b.Assign(a);
  EXPECT_EQ(b.CubeSize(), (TVector3f{2, 3, 4}));
  EXPECT_EQ(b.Parts(), CubePartBit(cpLeft));
  EXPECT_EQ(b.NormalDirection(), TGLNormalDirection::ndInside);

  TGLCylinder c, d;
  c.SetBottomRadius(0.1f);
  c.SetTopRadius(0.2f);
  c.SetHeight(5);
  c.SetSlices(7);
  c.SetStacks(2);
  c.SetLoops(3);
  c.SetParts(CylinderPartBit(cyTop));
  c.SetNormals(TGLNormalSmoothing::nsNone);
  // Every cylinder property set above is copied, including Loops and a non-default Normals value.
  d.Assign(c);
  EXPECT_EQ(d.BottomRadius(), 0.1f);
  EXPECT_EQ(d.TopRadius(), 0.2f);
  EXPECT_EQ(d.Height(), 5.0f);
  EXPECT_EQ(d.Slices(), 7);
  EXPECT_EQ(d.Stacks(), 2);
  EXPECT_EQ(d.Loops(), 3);
  EXPECT_EQ(d.Parts(), CylinderPartBit(cyTop));
  EXPECT_EQ(d.Normals(), TGLNormalSmoothing::nsNone);
  // Alignment is not among the copied properties.
  c.SetAlignment(TGLCylinderAlignment::caTop);
  d.Assign(c);
  EXPECT_EQ(d.Alignment(), TGLCylinderAlignment::caCenter);

  TGLDummyCube e, f;
  e.SetCubeSize(4);
  e.EdgeColor().SetColor({0, 1, 0, 1});
  e.SetVisibleAtRunTime(true);
  // For the dummy cube, Assign carries over the size, the edge colour and the run-time visibility.
  f.Assign(e);
  EXPECT_EQ(f.CubeSize(), 4.0f);
  EXPECT_EQ(f.EdgeColor().Color(), (TVector4f{0, 1, 0, 1}));
  EXPECT_TRUE(f.VisibleAtRunTime());
}

}  // namespace
}  // namespace ukh
