// The three ways back to the start of a game (the menu's "Н А Ч А Т Ь", the game window's
// "Выход", "OK" on the win window): each brings every collected box and canister back up.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/TestLevel.h"

namespace ukh {
namespace {

using test::TTestLevel;

struct TReset {
  const char* Name;
  platform::IWindow* game::TGameWindows::*Window;
  const char* Button;
};

void PrintTo(const TReset& reset, std::ostream* os) {
  *os << reset.Name;
}

class ResetTest : public ::testing::TestWithParam<TReset> {};

TEST_P(ResetTest, CollectedBoxesAndCanistersComeBackUp) {
  TTestLevel level;
  level.StartDriving();
  level.F().Speed = 0;  // the car stands where it is put
  std::vector<TGLBaseSceneObject*> items = {level.F().Cylinder1, level.F().Cylinder2};
  items.insert(items.end(), level.F().Boxes.begin(), level.F().Boxes.end());
  std::vector<TVector4f> standing;
  for (TGLBaseSceneObject* item : items) standing.push_back(item->Position().AsVector());

  // The canisters first: the last box ends the drive with the win window.
  for (TGLBaseSceneObject* item : items) {
    level.PlaceCar(item->Position().X(), item->Position().Z());
    level.Step(0.02);
  }
  ASSERT_EQ(level.F().BoxNum, 0);
  ASSERT_TRUE(level.F().Windows().Win->Visible());
  for (TGLBaseSceneObject* item : items) ASSERT_EQ(item->Position().Y(), -5.0f) << item->Name();

  // Straight from the collecting game: the other two ways to the menu raise the items
  // themselves, so the menu's own button is clicked without them.
  const TReset& reset = GetParam();
  (level.F().Windows().*reset.Window)->Control(reset.Button).OnClick();

  // Back on the ground at Y = 0, where they stood.
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]->Name());
    const TVector4f p = items[i]->Position().AsVector();
    EXPECT_EQ(p.Y, 0.0f);
    EXPECT_EQ(p.X, standing[i].X);
    EXPECT_EQ(p.Z, standing[i].Z);
  }
}

INSTANTIATE_TEST_SUITE_P(Resets, ResetTest,
                         ::testing::Values(TReset{"NewGame", &game::TGameWindows::Menu, "Button3"},
                                           TReset{"Exit", &game::TGameWindows::Game, "Button1"},
                                           TReset{"WinOk", &game::TGameWindows::Win, "Button1"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ukh
