// The scene: notifications to buffers, update brackets, light slots, the progress walk and
// links cleared on destruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/scene/GLBehaviours.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"
#include "tests/scene/SceneTestSupport.h"

namespace ukh {
namespace {

using test::TRecordingBuffer;

// A single coordinate write reaches each registered buffer once, with the scene as sender.
TEST(WorldTest, OnePositionWriteIsOneSceneNotification) {
  TGLWorld scene;
  auto* o = scene.Objects().AddNewChild<TGLBaseSceneObject>();
  TRecordingBuffer buffer;
  scene.AddBuffer(&buffer);
  // Adding the same buffer twice leaves it listed once, so it is still told only once.
  scene.AddBuffer(&buffer);  // listed once
  o->Position().SetCoordinate(0, 3);
  ASSERT_EQ(buffer.Count(), 1);
  EXPECT_EQ(buffer.Senders[0], &scene);
  scene.RemoveBuffer(&buffer);
  o->Position().SetCoordinate(0, 4);
  EXPECT_EQ(buffer.Count(), 1) << "no buffer, no notification";
}

// Inside an object's update bracket, notifications are held back and sent once at EndUpdate.
TEST(WorldTest, UpdateBracketsCollapseChangesIntoOne) {
  TGLWorld scene;
  auto* o = scene.Objects().AddNewChild<TGLBaseSceneObject>();
  TRecordingBuffer buffer;
  scene.AddBuffer(&buffer);
  o->BeginUpdate();
  for (int i = 0; i < 10; ++i) o->Position().SetCoordinate(0, float(i));
  o->SetVisible(false);
  EXPECT_EQ(buffer.Count(), 0);
  o->EndUpdate();
  EXPECT_EQ(buffer.Count(), 1);

  // The scene's brackets nest: only the outer EndUpdate notifies, so the count goes from 1 to 2
  // just there.
  scene.BeginUpdate();
  scene.BeginUpdate();
  o->Position().SetCoordinate(1, 1);
  o->SetVisible(true);
  scene.EndUpdate();
  EXPECT_EQ(buffer.Count(), 1);
  scene.EndUpdate();
  EXPECT_EQ(buffer.Count(), 2);
  // A third EndUpdate is unbalanced; the scene throws with the generic assertion message.
  try {
    scene.EndUpdate();
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Assertion failure");
  }
}

TEST(WorldTest, SettersNotifyOnlyOnChange) {
  TGLWorld scene;
  auto* o = scene.Objects().AddNewChild<TGLBaseSceneObject>();
  TRecordingBuffer buffer;
  scene.AddBuffer(&buffer);
  // Both calls set the value the object already holds, so neither notifies.
  o->SetVisible(true);
  o->SetPickable(true);
  EXPECT_EQ(buffer.Count(), 0);
  o->SetVisible(false);
  o->SetShowAxes(true);
  o->StructureChanged();  // a new object's structure is stale already: quiet
  o->ClearStructureChanged();
  o->StructureChanged();
  o->StructureChanged();  // stale again: quiet, as the object is drawn from a display list
  // The count of 3 comes from SetVisible(false), SetShowAxes(true) and the StructureChanged that
  // followed ClearStructureChanged.
  EXPECT_EQ(buffer.Count(), 3);
  // The inherited settings resolve to osRenderBlendedLast and vcNone, which the scene already
  // holds, so the count stays 3; setting osNone is a real change and makes it 4.
  scene.SetObjectsSorting(TGLObjectsSorting::osInherited);
  EXPECT_EQ(scene.ObjectsSorting(), TGLObjectsSorting::osRenderBlendedLast);
  scene.SetVisibilityCulling(TGLVisibilityCulling::vcInherited);
  EXPECT_EQ(scene.VisibilityCulling(), TGLVisibilityCulling::vcNone);
  EXPECT_EQ(buffer.Count(), 3);
  scene.SetObjectsSorting(TGLObjectsSorting::osNone);
  EXPECT_EQ(buffer.Count(), 4);
  // The root is drawn directly: each structure change of it reaches the buffer.
  scene.Objects().StructureChanged();
  scene.Objects().StructureChanged();
  EXPECT_EQ(buffer.Count(), 6);
}

// Each light takes the lowest free slot when it joins the scene's tree and gives the slot up when
// it leaves.
TEST(WorldTest, LightSlots) {
  TGLWorld scene;
  auto* l1 = scene.Objects().AddNewChild<TGLLightSource>();
  auto* group = scene.Objects().AddNewChild<TGLBaseSceneObject>();
  auto* l2 = group->AddNewChild<TGLLightSource>();
  EXPECT_EQ(l1->LightID(), 0);
  EXPECT_EQ(l2->LightID(), 1);
  // Removing l1 frees slot 0 while gone keeps the object alive; l3 then takes slot 0 as the lowest
  // free one.
  std::unique_ptr<TGLBaseSceneObject> gone = scene.Objects().Remove(l1, false);
  EXPECT_EQ(scene.Lights()[0], nullptr);
  EXPECT_EQ(scene.Lights()[1], l2);
  auto* l3 = scene.Objects().AddNewChild<TGLLightSource>();
  EXPECT_EQ(l3->LightID(), 0);
  EXPECT_EQ(scene.Lights()[0], l3);

  // Slots fill up to eight; a ninth light has none and keeps its ID.
  for (int i = 0; i < 6; ++i) scene.Objects().AddNewChild<TGLLightSource>();
  // Slots 0 to 7 are all taken, so the ninth light gets none; its LightID of 0 matches l3's, and
  // LightID alone cannot tell whether a light holds a slot.
  auto* ninth = scene.Objects().AddNewChild<TGLLightSource>();
  EXPECT_EQ(ninth->LightID(), 0);
  EXPECT_EQ(std::count(scene.Lights().begin(), scene.Lights().end(), ninth), 0);

  // A subtree with a light registers when it joins a scene's tree.
  auto sub = std::make_unique<TGLBaseSceneObject>();
  sub->AddNewChild<TGLLightSource>();
  // Destroying l2 frees slot 1, which the light in sub takes when sub is added.
  group->DeleteChildren();  // frees slot 1
  group->AddChild(std::move(sub));
  EXPECT_NE(scene.Lights()[1], nullptr);
  scene.ShutdownAllLights();
  EXPECT_FALSE(l3->Shining());
}

// Removing is taking ownership: the subtree leaves the scene entirely.
TEST(WorldTest, RemovedSubtreeLeavesTheScene) {
  // Declared outside the block so that the removed subtree outlives the scene.
  std::unique_ptr<TGLBaseSceneObject> removed;
  TGLBaseSceneObject* leaf = nullptr;
  {
    TGLWorld scene;
    auto* group = scene.Objects().AddNewChild<TGLBaseSceneObject>();
    leaf = group->AddNewChild<TGLBaseSceneObject>();
    group->AddNewChild<TGLLightSource>();
    TRecordingBuffer buffer;
    scene.AddBuffer(&buffer);
    removed = scene.Objects().Remove(group, false);
    ASSERT_EQ(removed.get(), group);
    const int afterRemove = buffer.Count();
    EXPECT_EQ(group->Scene(), nullptr);
    EXPECT_EQ(leaf->Scene(), nullptr);
    EXPECT_EQ(scene.Lights()[0], nullptr);
    leaf->Position().SetCoordinate(0, 5);
    group->SetVisible(false);
    EXPECT_EQ(buffer.Count(), afterRemove) << "a detached subtree no longer notifies the scene";
    // The buffer is destroyed before the scene at the end of the block, so it is taken off the
    // scene's list first.
    scene.RemoveBuffer(&buffer);
  }
  // Changed and destroyed after the scene is gone (ASan sees any use of the freed scene).
  leaf->Position().SetCoordinate(1, 2);
  removed.reset();
}

// Logs its owner's name with ".behaviour" on each progress step; Log is not owned and must outlive
// the behaviour.
class TRecordingBehaviour : public TGLBehaviour {
 public:
  TRecordingBehaviour(TGLBehaviours* owner, std::vector<std::string>* log)
      : TGLBehaviour(owner), Log(log) {}
  void DoProgress(const TGLProgressTimes&) override {
    Log->push_back(OwnerBaseSceneObject()->Name() + ".behaviour");
  }
  std::vector<std::string>* Log;
};

// Progress runs OnBeforeProgress, then the children from last to first, each child's subtree
// before its own behaviours and event, then the root, and finally the scene's OnProgress.
TEST(WorldTest, ProgressWalksLastChildFirstThenBehavioursThenTheEvent) {
  TGLWorld scene;
  std::vector<std::string> log;
  auto track = [&](TGLBaseSceneObject* o, const std::string& name) {
    o->SetName(name);
    o->Behaviours().Add(std::make_unique<TRecordingBehaviour>(&o->Behaviours(), &log));
    // name is copied into the handler, because track's parameter is gone by the time Progress
    // runs; log is shared by reference.
    o->OnProgress = [&log, name](TPersistent*, double dt, double t) {
      EXPECT_EQ(dt, 0.25);
      EXPECT_EQ(t, 2.0);
      log.push_back(name + ".event");
    };
  };
  auto* a = scene.Objects().AddNewChild<TGLBaseSceneObject>();
  auto* a1 = a->AddNewChild<TGLBaseSceneObject>();
  auto* b = scene.Objects().AddNewChild<TGLBaseSceneObject>();
  track(a, "A");
  track(a1, "A1");
  track(b, "B");
  track(&scene.Objects(), "root");
  scene.OnBeforeProgress = [&](TPersistent*, double, double) { log.push_back("before"); };
  scene.OnProgress = [&](TPersistent*, double, double) { log.push_back("after"); };
  scene.Progress(0.25, 2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "B.behaviour", "B.event", "A1.behaviour",
                                           "A1.event", "A.behaviour", "A.event", "root.behaviour",
                                           "root.event", "after"}));
  // The scene keeps the last dt it was given.
  EXPECT_EQ(scene.CurrentDeltaTime(), 0.25);
}

TEST(WorldTest, RootIsNamedAndOnlyAWorldMayOwnIt) {
  TGLWorld scene;
  EXPECT_EQ(scene.Objects().Name(), "ObjectRoot");
  EXPECT_EQ(scene.Objects().Scene(), &scene);
  EXPECT_TRUE(scene.Objects().ObjectStyle() & osDirectDraw);
  TComponent notAScene;
  // A root object accepts only a scene as its owner; any other owner throws.
  EXPECT_THROW(TGLWorldRootObject root(&notAScene), EAssertionFailed);
}

// A component that links to a scene object and must see the link cleared when it dies.
class TWatcher : public TComponent {
 public:
  TGLBaseSceneObject* Target = nullptr;
  void Watch(TGLBaseSceneObject* o) {
    Target = o;
    // Registers the watcher so that it receives Notification with opRemove when o is destroyed.
    o->FreeNotification(this);
  }
  ~TWatcher() override { BeginDestruction(); }

 protected:
  // Clears the link only when the component going away is the watched one.
  void Notification(TComponent* c, TOperation op) override {
    if (op == TOperation::opRemove && c == Target) Target = nullptr;
  }
};

// The watcher outlives the scene, so it can check links cleared both by DeleteChildren and by the
// scene's own destruction.
TEST(WorldTest, DestroyingObjectsClearsEveryLink) {
  TWatcher watcher;
  {
    TGLWorld scene;
    TRecordingBuffer buffer;
    scene.AddBuffer(&buffer);
    auto* a = scene.Objects().AddNewChild<TGLBaseSceneObject>();
    auto* a1 = a->AddNewChild<TGLBaseSceneObject>();
    watcher.Watch(a1);
    // Destroying a1 notifies the watcher, so Target is null before a is watched next.
    a->DeleteChildren();
    EXPECT_EQ(watcher.Target, nullptr);
    watcher.Watch(a);
  }  // the scene dies with its tree; no buffer is told while it does
  EXPECT_EQ(watcher.Target, nullptr);
}

}  // namespace
}  // namespace ukh
