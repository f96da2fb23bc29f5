// An imported model drawn through the render pass on a headless context: a 3DS cube loaded
// into a free form covers the screen square the camera's projection gives it, through both
// normal orientations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/gl/GLStateCache.h"
#include "engine/mesh/GLFreeForm.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"
#include "tests/formats/Fixture3DS.h"
#include "tests/render/DefaultProjection.h"
#include "tests/render/HeadlessViewer.h"

// LeakSanitizer ignores leaks reported inside swrast_dri.so, so leak checks still report those
// from the test and the engine.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n";
}

namespace ukh {
namespace {

using TRGBA8 = std::array<uint8_t, 4>;
constexpr int32_t cW = 160, cH = 120;
constexpr uint32_t cBackground = 0x00402010;
// This must agree with cBackground: the packed colour's lowest byte 0x10 is the first channel read
// back and 0x40 the third, and the test expects alpha to read back as 0xFF even though the packed
// high byte is 0.
constexpr TRGBA8 cBackgroundPixel{0x10, 0x20, 0x40, 0xFF};

// Turns a coordinate at a given distance from the camera into a pixel coordinate along an axis
// `size` pixels long, using the default projection for the cW by cH viewport.
double Screen(double x, double depth, int size) {
  return test::DefaultProjectionScreen(x, depth, size, cW, cH);
}

class FreeFormPixelTest : public ::testing::TestWithParam<TGLMeshNormalsOrientation> {
 protected:
  // The camera sits at z = 5 and the parallel light points along +z. Camera and background are
  // handed to the buffer before the window is created.
  void SetUp() override {
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->Position().SetPoint(0, 0, 5);
    auto* light = scene.Objects().AddNewChild<TGLLightSource>();
    light->SetLightStyle(TGLLightStyle::lsParallel);
    light->SpotDirection().SetVector(0, 0, 1);
    host.Buffer().SetCamera(camera);
    host.Buffer().SetBackgroundColor(cBackground);
    host.CreateWindow();
  }
  // All four channels are compared, so a pixel with the background's RGB but a different alpha
  // does not count as background.
  bool IsBackground(int x, int y) { return host.Context()->ReadPixel(x, y) == cBackgroundPixel; }

  TGLWorld scene;
  test::THeadlessViewer host{cW, cH};
  TGLCamera* camera = nullptr;
};

TEST_P(FreeFormPixelTest, AnImportedCubeCoversItsProjectedSquare) {
  auto* ff = scene.Objects().AddNewChild<TGLFreeForm>();
  // Centring puts the cube's centre at the origin, so its front face lies at z = 0.5, which is 5 -
  // 0.5 = 4.5 from the camera.
  ff->SetAutoCentering(macCenterX | macCenterY | macCenterZ);
  ff->SetNormalsOrientation(GetParam());
  const test3ds::Bytes file = test3ds::MeshFile({test3ds::BoxObject("box")});
  std::istringstream in(std::string(file.begin(), file.end()));
  ff->LoadFromStream("cube.3ds", in);
  host.Paint();
  // The front face, at z = 0.5 (depth 4.5), spans x and y from -0.5 to 0.5.
  const double l = Screen(-0.5, 4.5, cW), r = Screen(0.5, 4.5, cW);
  const double b = Screen(-0.5, 4.5, cH), t = Screen(0.5, 4.5, cH);
  // Each edge is probed 2 pixels inside and 2 pixels outside, so the result does not depend on
  // which pixel the edge itself falls in.
  const int cx = cW / 2, cy = cH / 2;
  EXPECT_FALSE(IsBackground(cx, cy));
  EXPECT_FALSE(IsBackground(int(l) + 2, cy));
  EXPECT_FALSE(IsBackground(int(r) - 2, cy));
  EXPECT_FALSE(IsBackground(cx, int(b) + 2));
  EXPECT_FALSE(IsBackground(cx, int(t) - 2));
  EXPECT_TRUE(IsBackground(int(l) - 2, cy));
  EXPECT_TRUE(IsBackground(int(r) + 2, cy));
  EXPECT_TRUE(IsBackground(cx, int(b) - 2));
  EXPECT_TRUE(IsBackground(cx, int(t) + 2));
  // The state cache must show counter-clockwise front faces after the paint, for both
  // orientations.
  EXPECT_EQ(host.Context()->GLStates().FrontFace(), fwCounterClockWise)
      << "the winding is restored after the mesh";
}

// The same covered square is expected whether the normals keep their default orientation or are
// inverted.
INSTANTIATE_TEST_SUITE_P(Orientations, FreeFormPixelTest,
                         ::testing::Values(TGLMeshNormalsOrientation::mnoDefault,
                                           TGLMeshNormalsOrientation::mnoInvert));

}  // namespace
}  // namespace ukh
