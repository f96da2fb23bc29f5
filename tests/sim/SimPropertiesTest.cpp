// The property tables of the cadencer, the navigator and the collision manager: events take
// only handlers of their own type, and the navigator's virtual up reads back as stored.
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "engine/base/Properties.h"
#include "engine/sim/GLCadencer.h"
#include "engine/sim/GLCollisionManager.h"
#include "engine/sim/GLNavigator.h"
#include "platform/headless/HeadlessPlatform.h"

namespace ukh::test {
namespace {

TEST(SimPropertiesTest, AnEventTakesOnlyAHandlerOfItsOwnType) {
  platform::THeadlessPlatform headless;
  TGLCadencer cadencer(nullptr, &headless);
  TGLCollisionManager manager;
  // Find looks the property up by name and As narrows it to event access; the ASSERT_NE lines stop
  // the test before a null pointer is dereferenced.
  auto* progress = TGLCadencer::Properties().Find("OnProgress")->As<TPropertyEventAccess>();
  auto* collision =
      TGLCollisionManager::Properties().Find("OnCollision")->As<TPropertyEventAccess>();
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(collision, nullptr);
  int calls = 0;
  // Each handler is wrapped in std::any, so Accepts can only decide by the type held, not by the
  // callable's signature.
  const std::any onProgress = TGLProgressEvent([&calls](TPersistent*, double, double) { ++calls; });
  const std::any onCollision = TObjectCollisionEvent(
      [&calls](TPersistent*, TGLBaseSceneObject*, TGLBaseSceneObject*) { calls += 10; });
  EXPECT_TRUE(progress->Accepts(onProgress));
  EXPECT_FALSE(progress->Accepts(onCollision));
  EXPECT_FALSE(collision->Accepts(onProgress));
  // A fresh cadencer starts with no OnProgress handler.
  EXPECT_FALSE(progress->Assigned(cadencer));
  progress->Set(cadencer, onProgress);
  collision->Set(manager, onCollision);
  EXPECT_TRUE(progress->Assigned(cadencer));
  // Both events are fired directly: the progress handler adds 1 and the collision handler adds 10,
  // so a total of 11 shows each ran exactly once.
  cadencer.OnProgress(nullptr, 0, 0);
  manager.OnCollision(nullptr, nullptr, nullptr);
  EXPECT_EQ(calls, 11);
}

TEST(SimPropertiesTest, TheNavigatorsVirtualUpIsStoredAsCoordinates) {
  TGLNavigator navigator;
  auto* up = TGLNavigator::Properties().Find("VirtualUp.Coordinates")->As<TPropertyDataAccess>();
  ASSERT_NE(up, nullptr);
  // (0, 1, 0, 1) as the level stores it.
  const std::vector<uint8_t> stored = {0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};
  up->Set(navigator, stored);
  EXPECT_EQ(navigator.VirtualUp().Y(), 1.0f);
  // Reading back gives the same 16 bytes that were stored.
  EXPECT_EQ(up->Get(navigator), stored);
  // A 12-byte payload is shorter than the 16 bytes stored above and is rejected with
  // EPropertyError.
  EXPECT_THROW(up->Set(navigator, std::vector<uint8_t>(12)), EPropertyError);
}

}  // namespace
}  // namespace ukh::test
