// The buffer's fog and clear options on real pixels: linear, exponential and squared
// exponential fog at two depths as the fog formula gives them, a material that ignores fog,
// and what each clear option keeps from the frame before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gl/GLApi.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLWorld.h"
#include "tests/render/HeadlessViewer.h"
#include "tests/render/TestObjects.h"

namespace ukh::test {
namespace {

using TRGBA8 = std::array<uint8_t, 4>;

class BufferOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = scene.Objects().AddNewChild<TGLCamera>();  // at the origin, looking down -Z
    near = AddSquare({1, 1, 1, 1});
    host.Buffer().SetCamera(camera);
    host.Buffer().SetBackgroundColor(0x00000000);
  }
  // An unlit flat square of `colour`, one unit wide, facing the camera.
  TTestCube* AddSquare(const TVector4f& colour) {
    auto* square = scene.Objects().AddNewChild<TTestCube>(1.0f);
    square->Material().SetMaterialOptions(moNoLighting);
    square->Material().FrontProperties().Diffuse().SetColor(colour);
    square->Scale().SetVector(1, 1, 0.001f);
    return square;
  }
  TRGBA8 Centre() { return host.Context()->ReadPixel(32, 24); }

  TGLWorld scene;
  TGLCamera* camera = nullptr;
  TTestCube* near = nullptr;
  THeadlessViewer host{64, 48};
};

TEST_F(BufferOptionsTest, FogAtTwoDepthsAsTheFogFormulaGivesIt) {
  host.Buffer().SetFogEnable(true);
  TGLFogEnvironment& fog = host.Buffer().FogEnvironment();
  fog.SetFogColor({0, 0, 0, 1});
  fog.SetFogStart(5);
  fog.SetFogEnd(45);
  fog.SetDensity(0.05f);
  host.CreateWindow();
  // White squares seen through black fog: the pixel is 255 times the fog factor f of the eye
  // distance z, f = (end - z) / (end - start), exp(-density z) or exp(-(density z)^2).
  struct {
    TFogMode Mode;
    const char* Name;
    double (*Factor)(double z);
  } const modes[] = {
      {TFogMode::fmLinear, "linear", [](double z) { return (45 - z) / (45 - 5); }},
      {TFogMode::fmExp, "exp", [](double z) { return std::exp(-0.05 * z); }},
      {TFogMode::fmExp2, "exp2", [](double z) { return std::exp(-std::pow(0.05 * z, 2)); }},
  };
  for (const auto& m : modes) {
    fog.SetFogMode(m.Mode);
    for (double z : {15.0, 35.0}) {
      near->Position().SetPoint(0, 0, -float(z));
      host.Paint();
      const double want = 255 * std::clamp(m.Factor(z), 0.0, 1.0);
      const TRGBA8 got = Centre();
      EXPECT_NEAR(got[0], want, 2.5) << m.Name << " at " << z;
      EXPECT_EQ(got[0], got[2]) << m.Name << " at " << z;
    }
  }
  // A material that ignores fog, and a buffer without fog, show the square as it is.
  near->Material().SetMaterialOptions(moNoLighting | moIgnoreFog);
  host.Paint();
  EXPECT_EQ(Centre(), (TRGBA8{255, 255, 255, 255}));
  near->Material().SetMaterialOptions(moNoLighting);
  host.Buffer().SetFogEnable(false);
  host.Paint();
  EXPECT_EQ(Centre(), (TRGBA8{255, 255, 255, 255}));
}

TEST_F(BufferOptionsTest, EachClearOptionKeepsWhatItNames) {
  // Frame 1: the white square at 20 over blue. Frame 2: red background, the white square gone
  // and a green one at 30 behind where it was (smaller on the screen, so within its outline).
  auto* far = AddSquare({0, 1, 0, 1});
  const TRGBA8 white{255, 255, 255, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      red{255, 0, 0, 255};
  struct {
    TGLContextOptions Extra;
    TRGBA8 Centre, Corner;  // after frame 2
  } const cases[] = {
      {0, green, red},
      // The colour buffer keeps frame 1 where nothing is drawn; the green square still wins
      // the depth test against the cleared depth.
      {roNoColorBufferClear, green, blue},
      // The depth of the white square stays: the green one behind it fails the depth test;
      // the colour is cleared.
      {roNoDepthBufferClear, red, red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("options " + std::to_string(c.Extra));
    THeadlessViewer h(64, 48);
    h.Buffer().SetCamera(camera);
    h.Buffer().SetContextOptions(TGLWorldBuffer::cDefaultContextOptions | c.Extra);
    h.CreateWindow();
    // What was on the screen before: blue, at the far depth (a frame that clears neither
    // would otherwise draw into whatever the new frame buffer holds).
    h.Buffer().RenderingContext()->Activate();
    glClearColor(0, 0, 1, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    h.Buffer().RenderingContext()->Deactivate();
    near->SetVisible(true);
    near->Position().SetPoint(0, 0, -20);
    far->SetVisible(false);
    far->Position().SetPoint(0, 0, -30);
    h.Buffer().SetBackgroundColor(0x00FF0000);
    h.Paint();
    EXPECT_EQ(h.Context()->ReadPixel(32, 24), white);
    near->SetVisible(false);
    far->SetVisible(true);
    h.Buffer().SetBackgroundColor(0x000000FF);
    h.Paint();
    EXPECT_EQ(h.Context()->ReadPixel(32, 24), c.Centre);
    EXPECT_EQ(h.Context()->ReadPixel(1, 1), c.Corner);
  }
}

TEST_F(BufferOptionsTest, TheStencilBufferIsClearedOnlyWhenAskedFor) {
  for (const bool stencil : {false, true}) {
    SCOPED_TRACE(stencil ? "roStencilBuffer" : "without");
    THeadlessViewer h(64, 48);
    h.Buffer().SetCamera(camera);
    h.Buffer().SetContextOptions(TGLWorldBuffer::cDefaultContextOptions |
                                 (stencil ? roStencilBuffer : 0));
    h.CreateWindow();
    EXPECT_EQ(h.Buffer().RenderingContext()->PixelFormat().StencilBits, stencil ? 8 : 0);
    // Something left 7 in the stencil buffer (the headless frame buffer always has one).
    h.Buffer().RenderingContext()->Activate();
    glClearStencil(7);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    h.Buffer().RenderingContext()->Deactivate();
    h.Paint();
    h.Buffer().RenderingContext()->Activate();
    GLubyte value = 0;
    glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    h.Buffer().RenderingContext()->Deactivate();
    EXPECT_EQ(value, stencil ? 0 : 7);
  }
}

}  // namespace
}  // namespace ukh::test
