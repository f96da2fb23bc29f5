// Every camera style on real pixels: the edges of a square where the style's projection puts
// them, worked out here from the lens and the buffer's size; what lies beyond the far plane;
// the field of view a keep-FOV camera holds when the buffer changes shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/gl/GLContext.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLWorld.h"
#include "tests/render/HeadlessViewer.h"
#include "tests/render/TestObjects.h"

namespace ukh::test {
namespace {

// Where a lit square shows in a frame: its first and last lit column on the middle row and its
// first and last lit row on the middle column (rows counted from the bottom, as GL does);
// all -1 when nothing is lit.
struct TExtent {
  int Left = -1, Right = -1, Bottom = -1, Top = -1;
};

// An edge at window coordinate e (pixel centres at i + 0.5) lights pixels from floor(e + 0.5)
// on the low side and up to floor(e - 0.5) on the high side.
TExtent ExpectedExtent(double left, double right, double bottom, double top) {
  return {int(std::floor(left + 0.5)), int(std::floor(right - 0.5)), int(std::floor(bottom + 0.5)),
          int(std::floor(top - 0.5))};
}

class CameraStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // At the origin looking down -Z, so eye space is world space.
    camera = scene.Objects().AddNewChild<TGLCamera>();
    square = scene.Objects().AddNewChild<TTestCube>(1.0f);
    square->Material().SetMaterialOptions(moNoLighting);
    square->Material().FrontProperties().Diffuse().SetColor({1, 0, 0, 1});
  }
  // A square of half-width h facing the camera at distance d (a flat box, so its outline is
  // its front face).
  void PlaceSquare(float h, float d, float x = 0, float y = 0) {
    square->Scale().SetVector(2 * h, 2 * h, 0.001f);
    square->Position().SetPoint(x, y, -d);
  }
  // The buffer on the camera, over a blue background (the red channel tells the square).
  void Open(THeadlessViewer& host) {
    host.Buffer().SetCamera(camera);
    host.Buffer().SetBackgroundColor(0x00FF0000);
    host.CreateWindow();
  }
  TExtent Frame(THeadlessViewer& host) {
    host.Paint();
    const int w = host.Viewer().Width(), h = host.Viewer().Height();
    const std::vector<uint8_t> px = host.Context()->ReadPixels(0, 0, w, h);
    auto lit = [&](int x, int y) { return px[(size_t(y) * w + size_t(x)) * 4] > 128; };
    TExtent e;
    for (int x = 0; x < w; ++x) {
      if (!lit(x, h / 2)) continue;
      if (e.Left < 0) e.Left = x;
      e.Right = x;
    }
    for (int y = 0; y < h; ++y) {
      if (!lit(w / 2, y)) continue;
      if (e.Bottom < 0) e.Bottom = y;
      e.Top = y;
    }
    return e;
  }
  static void ExpectExtent(const TExtent& got, const TExtent& want, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(got.Left, want.Left);
    EXPECT_EQ(got.Right, want.Right);
    EXPECT_EQ(got.Bottom, want.Bottom);
    EXPECT_EQ(got.Top, want.Top);
  }
  // The default lens (f = 50) at 96 dpi: the tangent of the perspective's half-angle across
  // a dimension of n pixels is 25.4 n / (4 f dpi).
  static double TanHalf(double pixels) { return 25.4 * pixels / (4 * 50.0 * 96); }
  // Window coordinate of eye-space offset `v` at distance `d` across `pixels` pixels whose
  // half-angle has tangent `tanHalf`.
  static double Perspective(double v, double d, double tanHalf, double pixels) {
    return (v / (d * tanHalf) + 1) * pixels / 2;
  }

  TGLWorld scene;
  TGLCamera* camera = nullptr;
  TTestCube* square = nullptr;
};

TEST_F(CameraStylesTest, PerspectiveAndInfinitePerspectiveEdges) {
  THeadlessViewer host(64, 48);
  Open(host);
  // Near plane at 50 * 2 * 96 / (25.4 * 64) = 5.9, far plane 100 beyond it.
  struct {
    TGLCameraStyle Style;
    float HalfWidth, Distance;
    bool Visible;
  } const cases[] = {
      {TGLCameraStyle::csPerspective, 1, 19, true},
      {TGLCameraStyle::csPerspective, 20, 480, false},  // beyond the far plane
      {TGLCameraStyle::csInfinitePerspective, 1, 19, true},
      {TGLCameraStyle::csInfinitePerspective, 20, 480, true},
      {TGLCameraStyle::csPerspective, 0.2f, 5, false},  // before the near plane
  };
  for (const auto& c : cases) {
    camera->SetCameraStyle(c.Style);
    PlaceSquare(c.HalfWidth, c.Distance);
    const double h = c.HalfWidth, d = c.Distance;
    const TExtent want = c.Visible ? ExpectedExtent(Perspective(-h, d, TanHalf(64), 64),
                                                    Perspective(h, d, TanHalf(64), 64),
                                                    Perspective(-h, d, TanHalf(48), 48),
                                                    Perspective(h, d, TanHalf(48), 48))
                                   : TExtent{};
    ExpectExtent(Frame(host), want,
                 "style " + std::to_string(int(c.Style)) + " at " + std::to_string(d));
  }
}

TEST_F(CameraStylesTest, OrthogonalKeepsSizesAtEveryDistance) {
  THeadlessViewer host(64, 48);
  Open(host);
  camera->SetCameraStyle(TGLCameraStyle::csOrthogonal);
  // The view is 100 W / (f max) units wide: 2 x 1.5 units for the default lens.
  for (float d : {10.0f, 60.0f}) {
    PlaceSquare(0.5f, d, 0.25f, 0);
    ExpectExtent(Frame(host), ExpectedExtent(24, 56, 8, 40), "at " + std::to_string(d));
  }
  // A longer lens narrows the view: f = 100 shows 1 x 0.75 units (and moves the near plane
  // out to 11.8).
  camera->SetFocalLength(100);
  PlaceSquare(0.25f, 20);
  ExpectExtent(Frame(host), ExpectedExtent(16, 48, 8, 40), "f = 100");
}

TEST_F(CameraStylesTest, Ortho2DMapsWorldUnitsToPixels) {
  THeadlessViewer host(64, 48);
  Open(host);
  camera->SetCameraStyle(TGLCameraStyle::csOrtho2D);
  // x 10..40 and y 5..40 of the world are those pixels; depth within -1..1.
  square->Scale().SetVector(30, 35, 0.5f);
  square->Position().SetPoint(25, 22.5f, 0);
  ExpectExtent(Frame(host), ExpectedExtent(10, 40, 5, 40), "ortho 2D");
}

TEST_F(CameraStylesTest, KeepFOVHoldsTheAngleWhenTheBufferChangesShape) {
  PlaceSquare(0.4f, 19);
  for (const auto mode :
       {TGLCameraKeepFOVMode::ckmHorizontalFOV, TGLCameraKeepFOVMode::ckmVerticalFOV}) {
    const bool horizontal = mode == TGLCameraKeepFOVMode::ckmHorizontalFOV;
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    THeadlessViewer host(64, 48);
    Open(host);
    camera->SetCameraStyle(TGLCameraStyle::csPerspectiveKeepFOV);
    camera->SetKeepFOVMode(mode);
    // The first frame fixes the angles; they are those of the plain perspective.
    ExpectExtent(Frame(host),
                 ExpectedExtent(
                     Perspective(-0.4, 19, TanHalf(64), 64), Perspective(0.4, 19, TanHalf(64), 64),
                     Perspective(-0.4, 19, TanHalf(48), 48), Perspective(0.4, 19, TanHalf(48), 48)),
                 "the first frame");
    // Twice as wide (horizontal) or twice as tall (vertical): the kept angle spans the new
    // dimension, the other follows the buffer's shape.
    const int w = horizontal ? 128 : 64, h = horizontal ? 48 : 128;
    host.Resize(w, h);
    const double tanX = horizontal ? TanHalf(64) : TanHalf(48) * w / h;
    const double tanY = horizontal ? TanHalf(64) * h / w : TanHalf(48);
    ExpectExtent(Frame(host),
                 ExpectedExtent(Perspective(-0.4, 19, tanX, w), Perspective(0.4, 19, tanX, w),
                                Perspective(-0.4, 19, tanY, h), Perspective(0.4, 19, tanY, h)),
                 "after the resize");
  }
}

TEST_F(CameraStylesTest, CustomProjectionComesFromTheEvent) {
  THeadlessViewer host(64, 48);
  Open(host);
  camera->SetCameraStyle(TGLCameraStyle::csCustom);
  TVector4i viewport{};
  int calls = 0;
  camera->OnCustomPerspective = [&](TGLCamera*, const TVector4i& vp, int32_t w, int32_t h,
                                    int32_t dpi) {
    ++calls;
    viewport = vp;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(dpi, 96);
    TGLTransformation& t = TGLContext::CurrentGLContext()->PipelineTransformation();
    t.SetProjectionMatrix(OrthoMatrix(-4, 4, -3, 3, 0, 50));
  };
  PlaceSquare(1, 20);
  ExpectExtent(Frame(host), ExpectedExtent(24, 40, 16, 32), "custom");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(viewport, (TVector4i{0, 0, 64, 48}));
  EXPECT_NEAR(camera->ViewPortRadius(), 40, 1e-4);  // half the buffer's diagonal
}

}  // namespace
}  // namespace ukh::test
