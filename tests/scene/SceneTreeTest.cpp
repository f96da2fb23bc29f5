// The object tree: order, re-parenting, removal, search, bounds, destruction, and the end of
// loading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/gl/GLMaterialLibrary.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLCube.h"
#include "engine/scene/GLWorld.h"
#include "tests/scene/SceneTestSupport.h"

namespace ukh {
namespace {

using test::TSizedObject;

// Creates a child owned by parent and names it, so ChildNames and the name lookups can find it;
// the raw pointer stays valid while the parent owns it.
TGLBaseSceneObject* Named(TGLBaseSceneObject* parent, const std::string& name) {
  auto* o = parent->AddNewChild<TGLBaseSceneObject>();
  o->SetName(name);
  return o;
}

// Child names in index order, used to check the order that insertions and moves produce.
std::vector<std::string> ChildNames(const TGLBaseSceneObject* o) {
  std::vector<std::string> names;
  for (int i = 0; i < o->Count(); ++i) names.push_back(o->Get(i)->Name());
  return names;
}

// MoveTo takes X out of A and appends it after B's existing child, and the moved object takes its
// scene from the new parent.
TEST(SceneTreeTest, MoveToAppendsUnderTheNewParentOnly) {
  TGLWorld scene;
  auto* a = Named(&scene.Objects(), "A");
  auto* b = Named(&scene.Objects(), "B");
  auto* x = Named(a, "X");
  Named(b, "B1");
  x->MoveTo(b);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"B1", "X"}));
  EXPECT_EQ(x->Parent(), b);
  EXPECT_EQ(x->Scene(), &scene);
  // Moving to the current parent returns null and leaves the count at 2, so no duplicate entry
  // appears.
  EXPECT_EQ(x->MoveTo(b), nullptr);  // already there: nothing happens
  EXPECT_EQ(b->Count(), 2);
}

// MoveTo(nullptr) hands ownership back as a unique_ptr and clears the scene for the whole subtree,
// child included; adding it back restores the scene down to the grandchild.
TEST(SceneTreeTest, MoveToNullDetachesAndHandsTheObjectBack) {
  TGLWorld scene;
  auto* a = Named(&scene.Objects(), "A");
  Named(a, "A1");
  std::unique_ptr<TGLBaseSceneObject> detached = a->MoveTo(nullptr);
  ASSERT_EQ(detached.get(), a);
  EXPECT_EQ(scene.Objects().Count(), 0);
  EXPECT_EQ(a->Scene(), nullptr);
  EXPECT_EQ(a->Get(0)->Scene(), nullptr);
  scene.Objects().AddChild(std::move(detached));
  EXPECT_EQ(a->Get(0)->Scene(), &scene);
}

TEST(SceneTreeTest, MovingBelowItselfIsRefusedAndChangesNothing) {
  TGLBaseSceneObject root;
  auto* a = Named(&root, "A");
  auto* a1 = Named(a, "A1");
  // Moving under a descendant or under itself throws, and the parents checked next stay as they
  // were.
  EXPECT_THROW(a->MoveTo(a1), EAssertionFailed);
  EXPECT_THROW(a->MoveTo(a), EAssertionFailed);
  EXPECT_EQ(a->Parent(), &root);
  EXPECT_EQ(a1->Parent(), a);
}

TEST(SceneTreeTest, InsertShiftsAndLeavesTheChildBoxAlone) {
  TGLBaseSceneObject root;
  auto* first = Named(&root, "first");
  // Computing the children's box clears oBBcChild, so the checks below see only what each later
  // call sets.
  root.BoundingBoxOfChildrenEx();
  EXPECT_FALSE(root.BBChanges() & oBBcChild);
  auto x = std::make_unique<TGLBaseSceneObject>();
  x->SetName("x");
  root.Insert(0, std::move(x));
  EXPECT_EQ(first->Index(), 1);
  EXPECT_EQ(root.Get(0)->Name(), "x");
  EXPECT_FALSE(root.BBChanges() & oBBcChild) << "Insert does not mark the child box";
  Named(&root, "added");
  EXPECT_TRUE(root.BBChanges() & oBBcChild) << "AddChild does";
  root.BoundingBoxOfChildrenEx();
  root.DeleteChildren();
  EXPECT_TRUE(root.BBChanges() & oBBcChild) << "DeleteChildren does";
  // After DeleteChildren the count is 0, so index 5 is past the end and Insert throws.
  EXPECT_THROW(root.Insert(5, std::make_unique<TGLBaseSceneObject>()), EAssertionFailed);
}

TEST(SceneTreeTest, RemoveKeepingChildrenAppendsThemInReverse) {
  TGLBaseSceneObject root;
  Named(&root, "other");
  auto* a = Named(&root, "a");
  Named(a, "c1");
  Named(a, "c2");
  // With true the removed object's children stay in the tree; they are appended to root in
  // reverse, giving other, c2, c1.
  std::unique_ptr<TGLBaseSceneObject> removed = root.Remove(a, true);
  ASSERT_EQ(removed.get(), a);
  EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"other", "c2", "c1"}));
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(a->Parent(), nullptr);
  // A second Remove of an object that is no longer a child returns null rather than throwing.
  EXPECT_EQ(root.Remove(a, false), nullptr) << "not a child any more";
}

TEST(SceneTreeTest, IndexSetterClampsAndReorders) {
  TGLWorld scene;
  auto* a = Named(&scene.Objects(), "a");
  Named(&scene.Objects(), "b");
  Named(&scene.Objects(), "c");
  // 99 is clamped to the last index, 2, and -3 to 0, moving a to the end and back to the front.
  a->SetIndex(99);
  EXPECT_EQ(ChildNames(&scene.Objects()), (std::vector<std::string>{"b", "c", "a"}));
  a->SetIndex(-3);
  EXPECT_EQ(ChildNames(&scene.Objects()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(scene.Objects().IndexOfChild(nullptr), -1);
}

// Name matching ignores case: "Car" matches both "car" and "CAR".
TEST(SceneTreeTest, FindChildSearchesSubtreesFirstIgnoringCase) {
  TGLWorld scene;
  auto* a = Named(&scene.Objects(), "A");
  auto* deep = Named(a, "car");
  auto* direct = Named(&scene.Objects(), "CAR");
  // true finds the direct child CAR; false searches A's subtree before moving to A's later
  // sibling, so the deeper car under A wins.
  EXPECT_EQ(scene.Objects().FindChild("Car", true), direct);
  EXPECT_EQ(scene.Objects().FindChild("Car", false), deep);
  EXPECT_EQ(scene.FindSceneObject("a"), a);
  EXPECT_EQ(scene.FindSceneObject("none"), nullptr);
}

// The child's half-extents of 1 at x = 10 span x from 9 to 11; joined with the dummy's ±0.5 this
// gives x from -0.5 to 11 and y and z from -1 to 1.
TEST(SceneTreeTest, BoundingBoxIncludesChildrenThroughTheirMatrices) {
  TGLBaseSceneObject dummy;  // half-extents (0.5, 0.5, 0.5)
  auto* cube = dummy.AddChild(std::make_unique<TSizedObject>(nullptr, TVector4f{1, 1, 1, 0}));
  cube->Position().SetPoint(10, 0, 0);
  EXPECT_EQ(dummy.AxisAlignedBoundingBoxUnscaled(true), (TAABB{{-0.5f, -1, -1}, {11, 1, 1}}));
  EXPECT_EQ(dummy.AxisAlignedBoundingBoxUnscaled(false),
            (TAABB{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}));
  // Doubling x scales the scaled box to x from -1 to 22 and the dimensions to 0.5·2 = 1.
  dummy.Scale().SetVector(2, 1, 1);
  EXPECT_EQ(dummy.AxisAlignedBoundingBox(true), (TAABB{{-1, -1, -1}, {22, 1, 1}}));
  EXPECT_EQ(dummy.AxisAlignedDimensions(), (TVector4f{1, 0.5f, 0.5f, 0}));
  // The radius is the length of the half-extent vector (1, 1, 1), √3.
  EXPECT_FLOAT_EQ(cube->BoundingSphereRadius(), std::sqrt(3.0f));

  // The homogeneous box, converted with BBToAABB, must equal the unscaled box with children.
  const THmgBoundingBox bb = dummy.BoundingBoxIncludingChildrenEx();
  const TAABB box = BBToAABB(bb);
  EXPECT_EQ(box, (TAABB{{-0.5f, -1, -1}, {11, 1, 1}}));
}

TEST(SceneTreeTest, PointInObjectAndRayCast) {
  TSizedObject o(nullptr, {1, 2, 3, 0});
  o.Position().SetPoint(10, 0, 0);
  // The box spans x 9..11, y -2..2 and z -3..3; the corner (11, 2, -3) counts as inside, so the
  // bounds are inclusive.
  EXPECT_TRUE(o.PointInObject({11, 2, -3}));
  EXPECT_FALSE(o.PointInObject({11.5f, 0, 0}));
  TVector4f hit, normal;
  ASSERT_TRUE(o.RayCastIntersect({0, 0, 0, 1}, {1, 0, 0, 0}, &hit, &normal));
  // The hit lies at 10 − √14, where √14 = √(1+4+9) is the bounding-sphere radius, not at the face
  // x = 9.
  EXPECT_NEAR(hit.X, 10 - std::sqrt(14.0), 1e-5);
  EXPECT_NEAR(normal.X, -1, 1e-6);
  EXPECT_EQ(normal.W, 0.0f);
  // A ray pointing away from the object misses.
  EXPECT_FALSE(o.RayCastIntersect({0, 0, 0, 1}, {-1, 0, 0, 0}));
}

TEST(SceneTreeTest, CamerasAreTakenOutBeforeChildrenDie) {
  TGLBaseSceneObject root;
  auto* holder = Named(&root, "holder");
  auto* camera = holder->AddNewChild<TGLCamera>();
  auto* target = Named(camera, "target");
  std::vector<std::string> parentsOfTarget;
  // Records the name of the target's new parent each time it is added to a parent; the lambda
  // keeps parentsOfTarget by reference.
  target->OnAddedToParent = [&](TPersistent* sender) {
    parentsOfTarget.push_back(static_cast<TGLBaseSceneObject*>(sender)->Parent()->Name());
  };
  holder->DeleteChildren();
  // The camera's children moved up to the camera's parent before everything died.
  EXPECT_EQ(parentsOfTarget, (std::vector<std::string>{"holder"}));
  EXPECT_EQ(holder->Count(), 0);
}

// An EndUpdate without a BeginUpdate throws, and the update counter stays at zero instead of going
// negative.
TEST(SceneTreeTest, UnbalancedEndUpdateFailsAndKeepsTheCounter) {
  TGLBaseSceneObject o;
  try {
    o.EndUpdate();
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Unbalanced Begin/EndUpdate");
  }
  EXPECT_FALSE(o.IsUpdating());
}

TEST(SceneTreeTest, LoadedLetsTheMaterialLinkToItsLibrary) {
  // Read from stored form, the material names a library material the library gets only
  // later in the reading; the object's Loaded makes the link.
  TGLMaterialLibrary library;
  TGLCube cube;
  // While loading, naming a library material does not link it, so the material can be added to the
  // library afterwards.
  cube.SetLoading(true);
  cube.Material().SetMaterialLibrary(&library);
  cube.Material().SetLibMaterialName("Stone");
  EXPECT_FALSE(cube.Material().MaterialIsLinkedToLib());
  TGLLibMaterial& stone = library.AddMaterial("Stone");
  // W is set to 0 so the check below shows that the base's Loaded step restored it to 1.
  cube.Position().SetW(0);
  cube.Loaded();
  EXPECT_EQ(cube.Material().GetLibMaterial(), &stone);
  EXPECT_EQ(cube.Position().W(), 1.0f);  // the base's step ran as well
  EXPECT_FALSE(cube.IsLoading());
}

}  // namespace
}  // namespace ukh
