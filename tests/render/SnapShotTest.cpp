// Snapshots of the view: the frame read back before the swap, as a 24-bit picture of the
// viewport with rows top to bottom, equal to what glReadPixels gives for the same frame, and
// saved as a PNG file that reads back the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/GLCamera.h"
#include "engine/scene/GLWorld.h"
#include "engine/formats/PngWriter.h"
#include "tests/render/HeadlessViewer.h"
#include "tests/render/TestObjects.h"

namespace ukh::test {
namespace {

constexpr int32_t cWidth = 64, cHeight = 48;

class SnapShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = scene.Objects().AddNewChild<TGLCamera>();
    // Beyond the near plane, which lies 5.9 units ahead at this buffer size.
    camera->Position().SetPoint(0, 0, 20);
    cube = scene.Objects().AddNewChild<TTestCube>(0.8f);
    cube->Material().SetMaterialOptions(moNoLighting);
    cube->Material().FrontProperties().Diffuse().SetColor({1, 0, 0, 1});
    host.Buffer().SetCamera(camera);
    host.Buffer().SetBackgroundColor(0x00FF0000);  // blue
    host.Buffer().SetBackgroundAlpha(0);           // the frame buffer keeps alpha 0 there
    host.CreateWindow();
  }
  // The pixel (x, y) of a picture, y counted from the top.
  static std::array<uint8_t, 4> At(const TRGBAImage& p, int x, int y) {
    const size_t i = (size_t(y) * size_t(p.Width) + size_t(x)) * 4;
    return {p.Pixels[i], p.Pixels[i + 1], p.Pixels[i + 2], p.Pixels[i + 3]};
  }

  TGLWorld scene;
  THeadlessViewer host{cWidth, cHeight};
  TGLCamera* camera = nullptr;
  TTestCube* cube = nullptr;
};

TEST_F(SnapShotTest, EqualsTheFrameReadBackFromGL) {
  // Up in the view (rows 1 to 16), so that a picture upside down would show it.
  cube->Position().SetPoint(0, 0.8f, 0);
  const int32_t frames = host.Buffer().FrameCount();
  const TRGBAImage shot = host.Viewer().CreateSnapShotBitmap();
  EXPECT_EQ(host.Buffer().FrameCount(), frames + 1);
  EXPECT_EQ(host.Context()->SwapCount(), 1);
  ASSERT_EQ(shot.Width, cWidth);
  ASSERT_EQ(shot.Height, cHeight);
  EXPECT_FALSE(shot.HasAlpha);

  // The frame buffer still holds the frame (a headless swap only flushes).
  const std::vector<uint8_t> gl = host.Context()->ReadPixels(0, 0, cWidth, cHeight);
  for (int y = 0; y < cHeight; ++y)
    for (int x = 0; x < cWidth; ++x) {
      const size_t i = (size_t(cHeight - 1 - y) * cWidth + size_t(x)) * 4;
      const std::array<uint8_t, 4> want{gl[i], gl[i + 1], gl[i + 2], 255};
      ASSERT_EQ(At(shot, x, y), want) << x << "," << y;
    }
  EXPECT_EQ(gl[3], 0);  // alpha as the frame buffer has it; the picture is opaque
  EXPECT_EQ(At(shot, cWidth / 2, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(At(shot, cWidth / 2, cHeight - 9), (std::array<uint8_t, 4>{0, 0, 255, 255}));

  // The scene as it is now, without a paint in between.
  cube->Position().SetPoint(0, -0.8f, 0);
  const TRGBAImage moved = host.Viewer().CreateSnapShotBitmap();
  EXPECT_EQ(At(moved, cWidth / 2, 8), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(At(moved, cWidth / 2, cHeight - 9), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(SnapShotTest, SavedAsPngItReadsBackTheSame) {
  const TRGBAImage shot = host.Viewer().CreateSnapShotBitmap();
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("ukh_snapshot_" + std::to_string(::getpid()) + ".png"))
                               .string();
  SavePng(shot, file);
  const TRGBAImage back = LoadPicture(file);
  std::filesystem::remove(file);
  EXPECT_EQ(back.Width, cWidth);
  EXPECT_EQ(back.Height, cHeight);
  EXPECT_EQ(back.Pixels, shot.Pixels);
}

TEST_F(SnapShotTest, WithoutAContextOrInsideAFrameThereIsNone) {
  host.Viewer().WindowDestroyed();
  try {
    host.Viewer().CreateSnapShotBitmap();
    FAIL() << "a snapshot without a context";
  } catch (const EGLContextError& e) {
    EXPECT_STREQ(e.what(), "No snapshot: the view has no rendering context");
  }
  host.CreateWindow();
  std::string inside;
  cube->OnBuild = [&](TGLRenderContextInfo&) {
    try {
      host.Viewer().CreateSnapShotBitmap();
    } catch (const EGLContextError& e) {
      inside = e.what();
    }
  };
  host.Paint();
  EXPECT_EQ(inside, "No snapshot: a frame is being drawn");
}

}  // namespace
}  // namespace ukh::test
